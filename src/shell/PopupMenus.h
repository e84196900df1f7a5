#pragma once
// The main window's shared pop-up menus hand the chosen item to the window
// that opened them; MenuOwner tells which that was.

#include <cstdint>
#include <functional>

namespace olvo {

enum class PopupMenu { Generic, Peq, Plot, Preset1, Preset2, Preset3 };

// The opening windows' public methods; each receives the item index. The
// response plot and the import window pop up menus of their own. Optional by
// nature: a window joins while it is open and leaves when it closes, and a
// click for a target that has no window open belongs to no one.
struct MenuTargets {
    using Target = std::function<void(int index)>;  // optional: see above
    Target deviceListItemSelected;   // add-device dialog, device type
    Target deviceListItemId;         // add-device dialog, RS-485 id
    Target eqModeSelectedItem;       // editor, input EQ mode
    Target outXoverModeItemSelected; // editor, output crossover mode
    Target hpLpItemSelected;         // editor, crossover filter lists
    Target genModeItemSelected;      // signal generator
    Target peqMenuItemSelected;      // editor, input PEQ band type
    Target peqOutMenuItemSelected;   // editor, output PEQ band type
    Target plotViewAllSelected;      // overview window's plot
    Target presetMenuItemSelected;   // store window, program 0-based
};

// Routes one click; owners a menu does not serve are ignored, as are targets
// that have not joined yet.
void RoutePopupChoice(PopupMenu menu, int16_t menuOwner, int index, const MenuTargets& targets);

} // namespace olvo
