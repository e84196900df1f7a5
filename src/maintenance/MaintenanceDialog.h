#pragma once
// The frame every maintenance window shares: the skinned dialog of the
// settings windows, and the few controls the windows build themselves from,
// placed in twips in the dark look.

#include "maintenance/SettingsWidgets.h"

#include <QColor>
#include <QPixmap>

#include <initializer_list>
#include <vector>

class QProgressBar;

namespace olvo {

class SkinLabel;
class UCButton;

class MaintenanceDialog : public SkinnedDialog {
    Q_OBJECT
public:
    MaintenanceDialog(QWidget* parent, int widthTwips, int heightTwips);

    // The picture buttons of the firmware and restore windows.
    enum class Glyph { Open, Load };
    static QPixmap GlyphPicture(Glyph glyph);

protected:
    // A caption label, light grey on the dark face unless told otherwise.
    SkinLabel* Caption(int left, int top, int width, int height = 240, const QColor& colour = QColor(192, 192, 192),
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    UCButton* Button(const QString& caption, int left, int top, int width = 1125, int height = 330);
    QProgressBar* Progress(int left, int top, int width, int height = 180);
    SkinLabel* PictureButton(Glyph glyph, int left, int top, int size = 450);
    // One row per title key from `top` on: the title on the left, an empty
    // value label from `valueLeft` to the right margin; the value labels.
    std::vector<SkinLabel*> ValueRows(std::initializer_list<const char*> titleKeys, int top, int pitch, int valueLeft);

private:
    int widthTwips_;
};

} // namespace olvo
