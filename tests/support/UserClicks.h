#pragma once
// A user's hand on the programs' own controls: mouse clicks where the
// control takes them, typing into a box, a choice from a popup menu.

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

namespace olvo::test {

inline void Click(SkinLabel* label)
{
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
}
inline void Click(ButtonBase* button) { Click(button->Label1()); }
inline void DoubleClick(SkinLabel* label)
{
    QTest::mouseDClick(label, Qt::LeftButton, {}, label->rect().center());
}
inline void Click(ComboBase* combo) { Click(combo->LabelCombo()); }

// The box's text replaced by `text`, then Enter.
inline void TypeAndEnter(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Clicks the first item of the shown `menu` that `wanted` takes (its text,
// its place); false when the menu is not shown or no item fits.
inline bool PickFromMenu(QMenu* menu, const std::function<bool(const QString&, int)>& wanted)
{
    if (menu == nullptr || !menu->isVisible()) {
        return false;
    }
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (wanted(items.at(i)->text(), i)) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(items.at(i)).center());
            return true;
        }
    }
    return false;
}

} // namespace olvo::test
