#pragma once
// The editor's EQ pop-ups: the input EQ mode, the crossover slopes, the
// output crossover mode and the PEQ band type. Each fills the main window's
// shared menu (which items show, their captions and the tick), sets the menu
// owner and pops the menu up at the lower-left corner of the clicked control;
// the main window routes the chosen item back to the editor's handlers.

#include "common/Hook.h"
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class QObject;
class QWidget;

namespace olvo {

class DeviceSession;
class ViewState;
class EqHandlers;
struct EditorForm;
struct LanguageNameTables;
struct MenuTargets;

// The main window's shared pop-up menus; none while it has not made them.
struct EditorMenus {
    std::function<QMenu*()> generic = Unwired{"EditorMenus::generic"};
    std::function<QMenu*()> peq = Unwired{"EditorMenus::peq"};
};

// One item of a pop-up as the opener leaves it; an empty caption keeps the
// menu's own (the PEQ menu is captioned by the main window).
struct MenuItemLook {
    QString caption;
    bool visible = false;
    bool checked = false;
};

constexpr int kGenericMenuItems = 37;
constexpr int kPeqMenuItems = 17;

// The input EQ modes 0..3, the current one ticked.
std::vector<MenuItemLook> EqModeMenuItems(const LanguageNameTables& names, int mode);
// The slope codes the crossover mode offers, the stored one ticked; empty
// when the mode has no slope menu (mode 2 or an unknown mode).
std::vector<MenuItemLook> SlopeMenuItems(const LanguageNameTables& names, int xoverMode, int current);
std::vector<MenuItemLook> XoverModeMenuItems(const LanguageNameTables& names, int mode);
// The band types one band may take: never band pass; on an input in mode 1
// or 3 the target bands 0..6 get only Bell and the variable-Q types.
std::vector<MenuItemLook> PeqTypeMenuItems(bool output, int eqMode, int band, int type);

// Opens the pop-ups from the form's combos and type labels; `menuOwner` is
// the main window's owner word, `slot` the device the editor shows.
struct EqMenuSetup {
    EditorMenus menus;
    DeviceSession* session = nullptr;
    const ViewState* view = nullptr;
    const LanguageNameTables* names = nullptr;
    int16_t* menuOwner = nullptr;
    int* peqMenuBand = nullptr;  // the band whose type menu is open
};
void ConnectEqMenus(EditorForm& form, QObject* owner, const EqMenuSetup& setup, const std::function<int()>& slot);

// The editor's public methods the main window calls with the chosen item.
void InstallEqMenuTargets(MenuTargets& targets, EqHandlers& handlers, const int16_t* menuOwner,
                          const int* peqMenuBand, const std::function<int()>& slot);

} // namespace olvo
