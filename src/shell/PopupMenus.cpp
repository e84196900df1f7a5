/*
 * Routes a click on one of the main window's shared pop-up menus to the open window that asked for
 * it. RoutePopupChoice picks a MenuTargets member from the menu and its owner number and passes
 * the item index on, and Call drops the click when that member is empty.
 */
#include "shell/PopupMenus.h"

namespace olvo {

namespace {

// An empty std::function means no window has joined for this target; calling it would throw
// std::bad_function_call, so the click is dropped.
void Call(const MenuTargets::Target& target, int index)
{
    if (target) {
        target(index);
    }
}

} // namespace

void RoutePopupChoice(PopupMenu menu, int16_t menuOwner, int index, const MenuTargets& t)
{
    switch (menu) {
    case PopupMenu::Generic:
        switch (menuOwner) {
        case 0: Call(t.deviceListItemSelected, index); break;
        case 1: Call(t.deviceListItemId, index); break;
        case 3: Call(t.eqModeSelectedItem, index); break;
        case 4: Call(t.outXoverModeItemSelected, index); break;
        // Owners 5 and 6 share one target; owners 2 and 7 to 9 reach nothing here.
        case 5:
        case 6: Call(t.hpLpItemSelected, index); break;
        case 10: Call(t.genModeItemSelected, index); break;
        default: break;
        }
        break;
    case PopupMenu::Peq:
        if (menuOwner == 0) {
            Call(t.peqMenuItemSelected, index);
        } else if (menuOwner == 1) {
            Call(t.peqOutMenuItemSelected, index);
        }
        break;
    case PopupMenu::Plot:
        if (menuOwner == 2) {
            Call(t.plotViewAllSelected, index);
        }
        break;
    case PopupMenu::Preset1: Call(t.presetMenuItemSelected, index); break;
    // The three preset menus each list ten programs, so their index is offset into one 0-based
    // program number: item 4 of Preset2 becomes program 14, item 0 of Preset3 becomes 20.
    case PopupMenu::Preset2: Call(t.presetMenuItemSelected, index + 10); break;
    case PopupMenu::Preset3: Call(t.presetMenuItemSelected, index + 20); break;
    }
}

} // namespace olvo
