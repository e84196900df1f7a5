#pragma once
// The row table behind a parameter grid: three texts (as the grid shows
// them) and three flags per row, the last row in use, the selected row and
// the highest row index.

#include <cstdint>
#include <string>
#include <vector>

namespace olvo::aeq {

struct GridRow {
    std::string strCol1, strCol2, strCol3;
    bool RowAdded = false;
    bool RowEnabled = false;
    bool RowSelected = false;
    bool operator==(const GridRow&) const = default;
};

struct GridRowTable {
    std::vector<GridRow> Rows;  // 0 .. MaxItem
    int16_t LastItem = -1;      // -1 when no row holds data
    int16_t SelectedItem = -1;  // -1 when none
    int16_t MaxItem = 0;
    bool operator==(const GridRowTable&) const = default;

    // maxItem + 1 empty rows, none in use, none selected.
    static GridRowTable Empty(int16_t maxItem)
    {
        GridRowTable t;
        t.MaxItem = maxItem;
        t.Rows.resize(static_cast<size_t>(maxItem) + 1);
        return t;
    }
};

// Highest row index of each table.
constexpr int16_t kTargetSegMaxItem = 39;
constexpr int16_t kPeqRowsMaxItem = 9;
constexpr int16_t kSmoothRowsMaxItem = 30;
constexpr int16_t kCorrRowsMaxItem = 9;
constexpr int16_t kIirRowsMaxItem = 49;

} // namespace olvo::aeq
