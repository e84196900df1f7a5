/*
 * Builds the item lists for the editor's EQ pop-ups and connects the form's EQ mode combos,
 * crossover slope and mode combos and PEQ type labels so that a click opens them. Each click
 * resolves the shown slot at that moment, reads the stored value from its parameters, writes which
 * opener is active into the shared owner word (0 or 1 for input or output PEQ, 3 EQ mode, 4
 * crossover mode, 5 or 6 slope side), then fills and pops up the shared menu. InstallEqMenuTargets
 * reads that same owner word and band back when the main window reports the chosen item, so both
 * must be written before the popup.
 */
#include "editor/EditorEqMenus.h"

#include "channel/ChannelFields.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "editor/EditorForm.h"
#include "channel/EqHandlers.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "shell/PopupMenus.h"

#include <QAction>
#include <QMenu>

namespace olvo {

using namespace channel;

namespace {

// An index outside the name list yields an empty caption, which Fill treats as keeping the
// action's current text.
QString At(const QStringList& names, int k) { return k >= 0 && k < names.size() ? names.at(k) : QString(); }

// Starts from kGenericMenuItems hidden items and shows only the listed codes, each captioned from
// its own index and ticked if it equals `ticked`; for example codes {0, 7, 12} with ticked 7 show
// items 0, 7 and 12 and tick item 7. Each code is used directly as a vector index, so it must be
// below kGenericMenuItems.
std::vector<MenuItemLook> Listed(const QStringList& names, std::initializer_list<int> codes, int ticked)
{
    std::vector<MenuItemLook> items(kGenericMenuItems);
    for (int code : codes) {
        MenuItemLook& item = items[static_cast<size_t>(code)];
        item.visible = true;
        item.caption = At(names, code);
        item.checked = code == ticked;
    }
    return items;
}

// Sets the items the opener owns; items beyond the list are hidden.
void Fill(QMenu& menu, const std::vector<MenuItemLook>& items)
{
    // Walks the menu's existing actions rather than the items, so an action beyond the item list
    // gets a default look: hidden and unchecked.
    const QList<QAction*> actions = menu.actions();
    for (int k = 0; k < actions.size(); ++k) {
        QAction* action = actions[k];
        const MenuItemLook look = k < static_cast<int>(items.size()) ? items[static_cast<size_t>(k)] : MenuItemLook{};
        action->setVisible(look.visible);
        // Every action is made checkable so that the tick can appear on whichever item is current.
        action->setCheckable(true);
        action->setChecked(look.checked);
        if (!look.caption.isEmpty()) {
            action->setText(look.caption);
        }
    }
}

// Does nothing while the menu has not been made or there is no anchor; popup does not block, and
// the menu opens at the anchor's lower-left corner mapped to screen coordinates.
void PopUp(QMenu* menu, const std::vector<MenuItemLook>& items, QWidget* anchor)
{
    if (!menu || !anchor) {
        return;
    }
    Fill(*menu, items);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace

std::vector<MenuItemLook> EqModeMenuItems(const LanguageNameTables& names, int mode)
{
    return Listed(names.eqInputModeNames, {0, 1, 2, 3}, mode);
}

std::vector<MenuItemLook> SlopeMenuItems(const LanguageNameTables& names, int xoverMode, int current)
{
    // Mode 0 offers all thirteen codes 0..12, mode 1 only 0, 7 and 12, and mode 3 codes 0..8. Any
    // other mode returns an empty list, which the slope combo takes as meaning there is no menu to
    // open.
    switch (xoverMode) {
    case 0: return Listed(names.xoverSlopeNames, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, current);
    case 1: return Listed(names.xoverSlopeNames, {0, 7, 12}, current);
    case 3: return Listed(names.xoverSlopeNames, {0, 1, 2, 3, 4, 5, 6, 7, 8}, current);
    default: return {};
    }
}

std::vector<MenuItemLook> XoverModeMenuItems(const LanguageNameTables& names, int mode)
{
    return Listed(names.outputXoverModeNames, {0, 1, 2, 3}, mode);
}

std::vector<MenuItemLook> PeqTypeMenuItems(bool output, int eqMode, int band, int type)
{
    // Visibility per type: 13 is always hidden; 0, 3, 6, 9 and 12 are always shown, as is every
    // type on an output. On an input, modes 0 and 2 show every type, while modes 1 and 3 show the
    // rest only from band 7 up, so input mode 1 hides type 1 on band 3 but shows it on band 8. Any
    // other mode hides them.
    std::vector<MenuItemLook> items(kPeqMenuItems);
    for (int t = 0; t < kPeqMenuItems; ++t) {
        bool shown = false;
        if (t == 13) {
            shown = false;
        } else if (output || t == 0 || t == 3 || t == 6 || t == 9 || t == 12) {
            shown = true;
        } else if (eqMode == 0 || eqMode == 2) {
            shown = true;
        } else if (eqMode == 1 || eqMode == 3) {
            shown = band >= 7;
        }
        items[static_cast<size_t>(t)].visible = shown;
        // The tick is set regardless of visibility, so a stored type whose item is hidden is still
        // the checked one.
        items[static_cast<size_t>(t)].checked = t == type;
    }
    return items;
}

namespace {

// Gives each band's type label a click that opens the PEQ menu, but only while the editor shows a
// channel of the kind this strip set belongs to.
template <size_t N>
void ConnectTypeLabels(PeqStrips<N>& strips, bool output, QObject* owner, const EqMenuSetup& setup,
                       const std::function<int()>& slot)
{
    for (int b = 0; b < static_cast<int>(N); ++b) {
        SkinLabel* label = strips.LabelPeqType[static_cast<size_t>(b)];
        if (!label) {
            continue;
        }
        QObject::connect(label, &SkinLabel::Clicked, owner, [setup, slot, b, output, label] {
            const int s = slot();
            const int ch = setup.view->EditorChannel(s);
            if (output ? !IsOutput(ch) : !IsInput(ch)) {
                return;
            }
            const ParameterRecord& r = setup.session->Parameters(s);
            const int type = r.Cell(output ? param::OutputPeqType : param::InputPeqType, Index(ch), b);
            // Outputs pass mode 0, and PeqTypeMenuItems shows every type on an output whatever the
            // mode.
            const int mode = output ? 0 : r.Elem(param::InputEqMode, ch);
            *setup.menuOwner = output ? 1 : 0;
            *setup.peqMenuBand = b;
            // The owner word and band are written first because the selection callback reads them
            // when the user picks an item.
            PopUp(setup.menus.peq(), PeqTypeMenuItems(output, mode, b, type), label);
        });
    }
}

} // namespace

void ConnectEqMenus(EditorForm& f, QObject* owner, const EqMenuSetup& setup, const std::function<int()>& slot)
{
    // Every lambda below captures setup by value and calls slot() at click time, so a click acts
    // on whatever device the editor shows then.
    auto channelOf = [setup](int s) { return setup.view->EditorChannel(s); };
    for (UCCombo* combo : f.UCComboEqMode) {
        if (!combo) {
            continue;
        }
        QObject::connect(combo, &ComboBase::Click, owner, [setup, slot, combo, channelOf] {
            const int s = slot();
            const int in = channelOf(s);
            if (!IsInput(in)) {
                return;
            }
            *setup.menuOwner = 3;
            PopUp(setup.menus.generic(),
                  EqModeMenuItems(*setup.names, setup.session->Parameters(s).Elem(param::InputEqMode, in)), combo);
        });
    }
    for (int side = 0; side < 2; ++side) {
        UCCombo* combo = f.UCComboHpLpS[static_cast<size_t>(side)];
        if (!combo) {
            continue;
        }
        QObject::connect(combo, &ComboBase::Click, owner, [setup, slot, combo, side, channelOf] {
            const int s = slot();
            const int out = channelOf(s);
            if (!IsOutput(out)) {
                return;
            }
            const int mode = setup.session->Parameters(s).Elem(param::OutputXoverMode, out - 4);
            const std::vector<MenuItemLook> items =
                SlopeMenuItems(*setup.names, mode, EqHandlers::StoredSlope(*setup.session, s, out, side));
            // Leaves the owner word and menu untouched, so the last-opened menu keeps its routing.
            if (items.empty()) {
                return;  // a designed FIR crossover has no slopes to choose
            }
            *setup.menuOwner = static_cast<int16_t>(side + 5);
            PopUp(setup.menus.generic(), items, combo);
        });
    }
    if (UCCombo* combo = f.UCComboXoverMode) {
        QObject::connect(combo, &ComboBase::Click, owner, [setup, slot, combo, channelOf] {
            const int s = slot();
            const int out = channelOf(s);
            if (!IsOutput(out)) {
                return;
            }
            *setup.menuOwner = 4;
            PopUp(setup.menus.generic(),
                  XoverModeMenuItems(*setup.names, setup.session->Parameters(s).Elem(param::OutputXoverMode, out - 4)),
                  combo);
        });
    }
    // The input strips open the PEQ menu with owner 0 and the output strips with owner 1.
    ConnectTypeLabels(f.Inp, false, owner, setup, slot);
    ConnectTypeLabels(f.Out, true, owner, setup, slot);
}

void InstallEqMenuTargets(MenuTargets& t, EqHandlers& h, const int16_t* menuOwner, const int* peqMenuBand,
                          const std::function<int()>& slot)
{
    // The handlers are captured by reference and must outlive the targets; the owner and band
    // pointers are read at selection time, not at installation.
    t.eqModeSelectedItem = [&h, slot](int index) { h.EqModeSelectedItem(slot(), index); };
    t.outXoverModeItemSelected = [&h, slot](int index) { h.OutXoverModeItemSelected(slot(), index); };
    t.hpLpItemSelected = [&h, slot, menuOwner](int index) {
        const int side = *menuOwner - 5;
        // Any other owner value means the generic menu was opened by a different opener, so the
        // choice is dropped; owner 6 gives side 1.
        if (side == 0 || side == 1) {
            h.HpLpItemSelected(slot(), side, index);
        }
    };
    // Both PEQ targets pass only the band recorded when the menu opened; input versus output is
    // not passed.
    t.peqMenuItemSelected = [&h, slot, peqMenuBand](int index) { h.PeqTypeChosen(slot(), *peqMenuBand, index); };
    t.peqOutMenuItemSelected = [&h, slot, peqMenuBand](int index) { h.PeqTypeChosen(slot(), *peqMenuBand, index); };
}

} // namespace olvo
