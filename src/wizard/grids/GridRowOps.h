#pragma once
// The procedures that change a master row table's row structure and keep
// its grid in step with it (ModAEQTabGrid): clearing the selection flags,
// appending an empty row, removing a row with the gap closed (the PEQ tables
// shift their filters along). Plain code on two small interfaces: the grid they refill
// (RowGrid) and the PEQ band list they shift (PeqBandList). The tables are
// the work state's (AeqWorkStateOwner::Rows); a caller changes a copy and
// hands it back with SetRows, whose RowsChanged the grids follow.
//
// The window calls them from its grid handlers:
//   SendAddRow of GridTargetSeg, GridEQTarget, GridEQpostTarget,
//     GridSmoothMagn, GridSmoothPhase -> AddTargetSegRow .. AddSmoothPhaseRow
//   SendRemoveRow with a chosen row, confirmed -> RemoveTargetSegRow ..
//     RemoveAeqPhaseRow with the table's SelectedItem
//   LostFocus, SendItemSelect, SendAutoCorr -> ClearGridRowFlags

#include "wizard/plots/GridRowTables.h"

#include <QString>

#include <array>
#include <vector>

namespace olvo::wizard {

// What the procedures use of a grid: a row shown with its texts and flags,
// and a row blanked.
class RowGrid {
public:
    virtual ~RowGrid() = default;
    virtual void AddRow(int item, const QString& col1, const QString& col2, const QString& col3, int16_t rowAdded,
                        int16_t rowEnabled, int16_t rowSelected) = 0;
    virtual void RemoveRowNotUsed(int item) = 0;
};

// Which default row a table gets when its last row goes.
enum class RowTableKind { Segment, Peq, Smoothing, Correction };

// RowSelected := false on every row; nothing else changes.
void ClearGridRowFlags(aeq::GridRowTable& table);

// Appends an empty, not yet enabled row at LastRow + 1 and shows it in the
// grid; no row stays chosen. False, changing nothing, when the table is full.
bool AddGridRow(aeq::GridRowTable& table, RowGrid& grid);

// Removes row `index`, closes the gap and refills the grid from the highest
// index down (every row in use with AddRow, every other index blanked).
// The PEQ tables shift their filters (gain, frequency, Q) along with the
// rows, set the last filter's gain to 0 dB and switch every filter on; a
// smoothing or correction table left without a row gets its default row.
// False, changing nothing, for an index outside the table.
bool RemoveGridRow(aeq::GridRowTable& table, int index, RowGrid& grid, RowTableKind kind, PeqBandList* bands,
                   const QString& offText);

// The default rows the removal writes into an emptied table.
aeq::GridRow RemovalDefaultRow(RowTableKind kind, const QString& offText);

// The members by the grid they serve.
inline bool AddTargetSegRow(aeq::GridRowTable& t, RowGrid& g) { return AddGridRow(t, g); }
inline bool AddEQTargetRow(aeq::GridRowTable& t, RowGrid& g) { return AddGridRow(t, g); }
inline bool AddEQpostTargetRow(aeq::GridRowTable& t, RowGrid& g) { return AddGridRow(t, g); }
inline bool AddSmoothMagnRow(aeq::GridRowTable& t, RowGrid& g) { return AddGridRow(t, g); }
inline bool AddSmoothPhaseRow(aeq::GridRowTable& t, RowGrid& g) { return AddGridRow(t, g); }
inline bool RemoveTargetSegRow(aeq::GridRowTable& t, int i, RowGrid& g)
{
    return RemoveGridRow(t, i, g, RowTableKind::Segment, nullptr, QString());
}
inline bool RemoveEQTargetRow(aeq::GridRowTable& t, int i, RowGrid& g, PeqBandList* targetPeqFilters)
{
    return RemoveGridRow(t, i, g, RowTableKind::Peq, targetPeqFilters, QString());
}
inline bool RemoveEQpostTargetRow(aeq::GridRowTable& t, int i, RowGrid& g, PeqBandList* postEqPeqFilters)
{
    return RemoveGridRow(t, i, g, RowTableKind::Peq, postEqPeqFilters, QString());
}
inline bool RemoveSmoothMagnRow(aeq::GridRowTable& t, int i, RowGrid& g, const QString& offText)
{
    return RemoveGridRow(t, i, g, RowTableKind::Smoothing, nullptr, offText);
}
inline bool RemoveSmoothPhaseRow(aeq::GridRowTable& t, int i, RowGrid& g, const QString& offText)
{
    return RemoveGridRow(t, i, g, RowTableKind::Smoothing, nullptr, offText);
}
inline bool RemoveAeqMagnRow(aeq::GridRowTable& t, int i, RowGrid& g)
{
    return RemoveGridRow(t, i, g, RowTableKind::Correction, nullptr, QString());
}
inline bool RemoveAeqPhaseRow(aeq::GridRowTable& t, int i, RowGrid& g)
{
    return RemoveGridRow(t, i, g, RowTableKind::Correction, nullptr, QString());
}

} // namespace olvo::wizard
