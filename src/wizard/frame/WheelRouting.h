#pragma once
// Where a turn of the mouse wheel goes in the wizard window: the side column
// of the AEQ or listen page, or one of the tables in it that can scroll. A
// periodic hit test (every tick of the display timer) records which target
// lies under the cursor; a wheel turn then moves that one target by one
// step: two scroll units for a column, one row for a table. The welcome and
// measure pages move nothing; plots only hide their value read-out when the
// cursor is not over them.
//
// Rectangles are in screen twips. The window measures its controls where
// they are on the screen; a table's rectangle is inset as the rules say.

#include <array>
#include <optional>

namespace olvo::wizard {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // Edges count as inside.
    bool Contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The scrollable tables, in the order of testing (AEQ page), then the
// listen page's session list.
enum WheelTable : int {
    kGridAEQMagn,
    kGridAEQPhase,
    kGridIIRAeq,
    kGridEQpostTarget,
    kGridEQTarget,
    kGridTargetSeg,
    kGridSmoothMagn,
    kGridSmoothPhase,
    kGridTabSession,
    kWheelTableCount,
};

// WheelTargetFlags: the column flag and one flag per table.
struct WheelTargets {
    bool column = false;
    std::array<bool, kWheelTableCount> tables{};
};

// The hit test's inputs on the current page.
struct HitTestInput {
    int page = 0;
    bool plotsReady = false;
    bool scrollBusy = false;         // WheelScrollBusy: tables are not tested
    double x = 0;                    // the cursor
    double y = 0;
    TwipsRect column;                // the page's side column
    // A table's rectangle when it is eligible (its frame shown and tall
    // enough, more than five rows); nothing otherwise.
    std::array<std::optional<TwipsRect>, kWheelTableCount> tables{};
};

// UpdateWheelTargets: the new flags (unchanged before the first plot refresh
// and on the welcome page).
void UpdateWheelTargets(WheelTargets& targets, const HitTestInput& in);

// A table's rectangle from its measured one: 105 in from the left, 45 in
// from the right, 450 down from the top, 600 up from the bottom (the
// session list's bottom is not raised).
TwipsRect TableRect(const TwipsRect& measured, bool sessionList);
// The column's rectangle: the viewport, reaching 320 beyond its right edge
// (over its scroll bar).
TwipsRect ColumnRect(const TwipsRect& viewport);

// One wheel step (MouseWheel): what moves.
struct WheelStep {
    bool columnTakes = false;      // the busy period restarts
    std::optional<int> scrollValue;  // the column's new value (its layout runs)
    std::optional<WheelTable> table;
    int tableDirection = 0;        // ChangeVScroll: -1 up, 1 down
};
// rotation >= 0 is up. The column takes the step when its scroll bar is
// shown and its flag is set.
WheelStep MouseWheel(int page, int rotation, const WheelTargets& targets, bool scrollShown, int scrollValue,
                     int scrollMax);

} // namespace olvo::wizard
