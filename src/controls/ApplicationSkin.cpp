/*
 * Builds one dark palette from the skin colours and installs it, with the Fusion style, for the
 * whole application and for its tool tips. It also makes Qt draw its own dialogs, so those take
 * the palette as well.
 */
#include "controls/ApplicationSkin.h"

#include "controls/SkinCommon.h"

#include <QApplication>
#include <QStyleFactory>
#include <QToolTip>

namespace olvo {

QPalette SkinPalette()
{
    const QColor field(32, 32, 32);       // list and text fields, a step above the background
    const QColor raised(50, 50, 54);      // buttons and headers
    const QColor alternate(36, 39, 49);
    QPalette p;
    // Active and Inactive get the same colours, so a window that loses focus keeps its look; only
    // Disabled differs, in its text and highlight.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? skin::kIdleFace : skin::kText;
        p.setColor(group, QPalette::Window, skin::kBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, alternate);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, skin::kIdleFace);
        p.setColor(group, QPalette::Button, raised);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, skin::kActive);
        p.setColor(group, QPalette::Highlight, disabled ? skin::kIdleFace : skin::kActive);
        // Black text stands on the active-colour highlight, which stays readable where silver
        // would not.
        p.setColor(group, QPalette::HighlightedText, Qt::black);
        p.setColor(group, QPalette::ToolTipBase, alternate);
        p.setColor(group, QPalette::ToolTipText, skin::kText);
        p.setColor(group, QPalette::Link, skin::kActive);
        p.setColor(group, QPalette::LinkVisited, skin::kActive.darker(130));
        p.setColor(group, QPalette::Light, skin::kIdleFace);
        p.setColor(group, QPalette::Midlight, QColor(70, 70, 70));
        p.setColor(group, QPalette::Mid, QColor(60, 60, 60));
        p.setColor(group, QPalette::Dark, QColor(12, 12, 12));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

void ApplyApplicationSkin(QApplication& app)
{
    // A style that draws with the palette on every platform.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // When Fusion cannot be created, the platform style stays in place and only the palette
        // below is applied.
        QApplication::setStyle(fusion);
    }
    const QPalette palette = SkinPalette();
    QApplication::setPalette(palette);
    // Tool tips keep a palette of their own, so it has to be set apart from the application's.
    QToolTip::setPalette(palette);
    // Native dialogs would be drawn by the system and ignore this palette.
    app.setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

} // namespace olvo
