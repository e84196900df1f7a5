/*
 * Builds one shared Qt pop-up of six plot-kind items and forwards a chosen item to a per-family
 * callback. Popup records which family and plot opened it. Each item's triggered signal reaches
 * MenuPopUpItemClick with its index, which calls that family's route with the recorded plot index.
 */
#include "wizard/plots/PlotKindMenu.h"

#include "common/Services.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace olvo {

QString PlotKindNameKey(int kind)
{
    static const char* const kKeys[] = {"StrUcMenu_0", "StrMAGNITUDE", "StrPHASE",
                                        "StrUcMenu_3", "StrUcMenu_4",  "StrUcMenu_5"};
    // Kinds outside 0..5 give an empty key, which PlotKindName turns into empty text without a
    // language lookup.
    if (kind < 0 || kind > 5)
        return QString();
    return QString::fromLatin1(kKeys[kind]);
}

QString PlotKindName(int kind)
{
    const QString key = PlotKindNameKey(kind);
    return key.isEmpty() ? QString() : GetLanguageText(key);
}

// The QMenu is a child of `parent`, so Qt deletes it with that widget, not with this object.
PlotKindMenu::PlotKindMenu(QWidget* parent) : QObject(parent), menu_(new QMenu(parent))
{
    for (int i = 0; i < 6; ++i) {
        QAction* item = menu_->addAction(PlotKindName(i));
        connect(item, &QAction::triggered, this, [this, i] { MenuPopUpItemClick(i); });
        items_[static_cast<size_t>(i)] = item;
    }
}

PlotKindMenu::~PlotKindMenu() = default;

void PlotKindMenu::SetRoute(int owner, Route route)
{
    if (owner >= 0 && owner < static_cast<int>(routes_.size()))
        routes_[static_cast<size_t>(owner)] = std::move(route);
}

void PlotKindMenu::Popup(int owner, int plotIndex, const QPoint& globalPosition)
{
    for (int i = 0; i < 6; ++i) {
        QAction* item = items_[static_cast<size_t>(i)];
        // Captions are set again on every pop-up, so a language change since construction shows.
        item->setText(PlotKindName(i));
        item->setVisible(i != 5);
        item->setCheckable(false);
    }
    owner_ = owner;
    plotIndex_ = plotIndex;
    menu_->popup(globalPosition);
}

void PlotKindMenu::MenuPopUpItemClick(int index)
{
    // Owners outside 0..3, or without a route, are ignored.
    if (owner_ < 0 || owner_ >= static_cast<int>(routes_.size()) || !routes_[static_cast<size_t>(owner_)])
        return;
    routes_[static_cast<size_t>(owner_)](plotIndex_, index);
}

} // namespace olvo
