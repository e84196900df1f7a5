/*
 * Keeps a row table and the grid that shows it in step when rows are added, removed, restored or
 * given defaults. A table holds rows up to MaxRow, with LastRow marking the highest row in use
 * (below 0 when none) and SelectedRow the selected one. Each operation changes the table first and
 * then redraws the affected grid rows. Removal can also shift a PEQ band list along with the rows.
 * Smoothing and correction tables get a default first row when they would otherwise be left empty.
 */
#include "wizard/GridRowOps.h"

#include <QDebug>

namespace olvo::wizard {

void ClearGridRowFlags(GridRowTable& table)
{
    // Clears the selected flag of every row, unused ones included.
    for (GridRow& row : table.Rows)
        row.RowSelected = kRowFlagOff;
}

bool AddGridRow(GridRowTable& table, RowGrid& grid)
{
    // The grid's ADD button goes off when the table is full; a call that
    // comes anyway is refused here.
    if (table.LastRow >= table.MaxRow) {
        qWarning() << "row table: no free row for an addition";
        return false;
    }
    // Example: a table with rows 0..2 in use (LastRow 2) gets its new row at index 3.
    const int n = table.LastRow + 1;
    table.LastRow = static_cast<int16_t>(n);
    GridRow& row = table.Rows[static_cast<size_t>(n)];
    row.RowAdded = kRowFlagOn;
    row.RowEnabled = kRowFlagOff;
    // Selection is cleared after the new row is flagged, so no row stays selected, the new one
    // included.
    ClearGridRowFlags(table);
    row.strCol1.clear();
    row.strCol2.clear();
    row.strCol3.clear();
    // The grid shows the empty row as added, but neither enabled nor selected.
    grid.AddRow(n, row.strCol1, row.strCol2, row.strCol3, kRowFlagOn, kRowFlagOff, kRowFlagOff);
    return true;
}

GridRow RemovalDefaultRow(RowTableKind kind, const QString& offText)
{
    // Kinds other than smoothing and correction get a default-constructed row.
    GridRow row;
    if (kind == RowTableKind::Smoothing) {
        row = {QStringLiteral("20"), QStringLiteral("20000"), offText, kRowFlagOn, kRowFlagOn, kRowFlagOn};
    } else if (kind == RowTableKind::Correction) {
        row = {QStringLiteral("1000"), QStringLiteral("1/3"), QStringLiteral("100"), kRowFlagOn, kRowFlagOn,
               kRowFlagOff};
    }
    return row;
}

bool RemoveGridRow(GridRowTable& table, int index, RowGrid& grid, RowTableKind kind, PeqBandList* bands,
                   const QString& offText)
{
    if (!table.Valid(index)) {
        qWarning() << "row table: no row" << index << "to remove";
        return false;
    }
    const int maxRow = table.MaxRow;
    // The filters move with their rows only where the list has one per row.
    PeqBandList* shifted = kind == RowTableKind::Peq && bands != nullptr && bands->Count() > maxRow ? bands : nullptr;
    // Rows after the removed one move up by one. For example, removing row 2 with MaxRow 5 copies
    // rows 3..5 into 2..4, and row 5 is then cleared.
    for (int j = index; j < maxRow; ++j) {
        table.Rows[static_cast<size_t>(j)] = table.Rows[static_cast<size_t>(j + 1)];
        if (shifted != nullptr) {
            shifted->SetGain(j, shifted->Gain(j + 1));
            shifted->SetFrequency(j, shifted->Frequency(j + 1));
            shifted->SetQ(j, shifted->Q(j + 1));
        }
    }
    table.Rows[static_cast<size_t>(maxRow)].Clear();
    // The band left in the last position is given zero gain.
    if (shifted != nullptr)
        shifted->SetGain(maxRow, 0.0);

    // A smoothing or correction table never stays empty: its first row becomes the removal
    // default.
    if ((kind == RowTableKind::Smoothing || kind == RowTableKind::Correction) && table.HighestInUse() < 0)
        table.Rows[0] = RemovalDefaultRow(kind, offText);

    // Every row is redrawn from the bottom up: rows in use are re-added with their flags, the
    // others are removed from the grid, and every band is switched on.
    for (int j = maxRow; j >= 0; --j) {
        const GridRow& row = table.Rows[static_cast<size_t>(j)];
        if (row.InUse())
            grid.AddRow(j, row.strCol1, row.strCol2, row.strCol3, kRowFlagOn, row.RowEnabled, row.RowSelected);
        else
            grid.RemoveRowNotUsed(j);
        if (shifted != nullptr)
            shifted->SetOn(j, true);
    }
    // LastRow follows the highest row still in use, and the selection is dropped because the
    // indices have moved.
    table.LastRow = static_cast<int16_t>(table.HighestInUse());
    table.SelectedRow = -1;
    return true;
}

void ClearRowTables(CorrectionRows& rows)
{
    // Each table is rebuilt empty with its own capacity.
    for (GridRowTable* t : {&rows.TargetSegRows, &rows.TargetPeqRows, &rows.PostEqPeqRows, &rows.SmoothMagnRows,
                            &rows.SmoothPhaseRows, &rows.CorrMagnRows, &rows.AutoCorrMagnRows, &rows.CorrPhaseRows,
                            &rows.AutoCorrPhaseRows}) {
        *t = GridRowTable(t->MaxRow);
    }
}

void RestoreRows(GridRowTable& table, RowGrid& grid, const std::vector<StoredRow>& stored, bool keepStoredAdded)
{
    for (size_t i = 0; i < stored.size(); ++i) {
        // Row gives null past the table's capacity; the rows restored before that point remain.
        GridRow* row = table.Row(static_cast<int>(i));
        if (row == nullptr) {
            qWarning() << "row table: stored rows beyond the table dropped";
            break;
        }
        const StoredRow& s = stored[i];
        *row = {s.col1, s.col2, s.col3, keepStoredAdded ? s.rowAdded : kRowFlagOn, s.rowEnabled, kRowFlagOff};
        grid.AddRow(static_cast<int>(i), row->strCol1, row->strCol2, row->strCol3, row->RowAdded, row->RowEnabled,
                    row->RowSelected);
        // LastRow ends at the last restored index, and an empty list leaves the table unchanged.
        table.LastRow = static_cast<int16_t>(i);
    }
}

void GiveResetDefaultRows(CorrectionRows& rows, const RowTableGrids& grids, const QString& offText)
{
    const auto give = [](GridRowTable& table, RowGrid* grid, const GridRow& row) {
        // Only a table that has a grid and no row in use gets a default row.
        if (grid == nullptr || table.LastRow >= 0)
            return;
        table.Rows[0] = row;
        table.LastRow = 0;
        grid->AddRow(0, row.strCol1, row.strCol2, row.strCol3, kRowFlagOn, kRowFlagOn, kRowFlagOn);
    };
    // The reset smoothing default spans 0 to 24000, wider than the 20 to 20000 row given after a
    // removal.
    const GridRow smoothing{QStringLiteral("0"), QStringLiteral("24000"), offText, kRowFlagOn, kRowFlagOn, kRowFlagOn};
    const GridRow correction{QStringLiteral("1000"), QStringLiteral("1/3"), QStringLiteral("100"), kRowFlagOn,
                             kRowFlagOn, kRowFlagOn};
    give(rows.SmoothMagnRows, grids.smoothMagn, smoothing);
    give(rows.SmoothPhaseRows, grids.smoothPhase, smoothing);
    give(rows.CorrMagnRows, grids.corrMagn, correction);
    give(rows.CorrPhaseRows, grids.corrPhase, correction);
}

} // namespace olvo::wizard
