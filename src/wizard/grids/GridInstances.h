#pragma once
// The wizard window's eight parameter grids as data: each instance's rows,
// column titles and tool tips (language keys and fixed fragments), column
// types, limits, grid type, buttons and whether it is editable. GridSetupFor
// turns a row into InitGrid's arguments in the current language.

#include "wizard/grids/GridTab.h"
#include "wizard/frame/WheelRouting.h"

#include <array>
#include <optional>

namespace olvo::wizard {

struct GridInstance {
    WheelTable table;
    int rows;                                  // nItemMax + 1
    std::array<const char*, 3> titles;         // a "Str" key, or the text itself
    std::array<int16_t, 3> types;
    std::array<std::array<double, 2>, 3> limits;  // minimum, maximum per column
    int gridType;
    int nbtns;
    bool editable;
    // Tool tips: fragments joined in order; a "Str" key gives its text, "F"
    // the frequency caption (the text of "StrFrequencylc" and " [Hz]").
    std::array<std::array<const char*, 4>, 3> tooltips;
};

// The eight grids, in the order of WheelTable (the session list excluded).
const std::array<GridInstance, 8>& GridInstances();
GridSetup GridSetupFor(const GridInstance& instance);

struct WizardForm;
class GridTabFile;

// The window's table slots as the wizard fills them: the listen page's
// session list, a parameter grid in every other slot.
WizardTableFace* MakeWizardTable(WheelTable table, QWidget* parent);
// The grid in a table slot, the session list (none where a slot holds
// something else).
GridTab* GridOf(const WizardForm& form, WheelTable table);
GridTabFile* SessionGrid(const WizardForm& form);

} // namespace olvo::wizard
