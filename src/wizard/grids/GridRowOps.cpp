/*
 * Edits a master row table in place and mirrors its row changes into a RowGrid. Adding takes the
 * slot after LastItem and shows it empty. Removing copies each later row one slot down and blanks
 * the top slot; for PEQ tables it moves the band list's gain, frequency and Q the same way. After
 * a removal, the local ShowRow rewrites every index. LastItem is recomputed with HighestInUse, and
 * SelectedItem goes back to -1.
 */
#include "wizard/grids/GridRowOps.h"

#include <QDebug>

namespace olvo::wizard {

namespace {

std::string Text(const QString& s) { return s.toStdString(); }

// Index j of a table in its grid: shown when in use, else blanked.
void ShowRow(const aeq::GridRowTable& table, int j, RowGrid& grid)
{
    const aeq::GridRow* row = TableRow(table, j);
    if (row != nullptr && row->RowAdded)
        grid.AddRow(j, ColumnText(row->strCol1), ColumnText(row->strCol2), ColumnText(row->strCol3), kRowFlagOn,
                    RowFlag(row->RowEnabled), RowFlag(row->RowSelected));
    else
        grid.RemoveRowNotUsed(j);
}

} // namespace

void ClearGridRowFlags(aeq::GridRowTable& table)
{
    for (aeq::GridRow& row : table.Rows)
        row.RowSelected = false;
}

bool AddGridRow(aeq::GridRowTable& table, RowGrid& grid)
{
    // The grid's ADD button goes off when the table is full; a call that
    // comes anyway is refused here.
    if (table.LastItem >= table.MaxItem || static_cast<size_t>(table.LastItem + 1) >= table.Rows.size()) {
        qWarning() << "row table: no free row for an addition";
        return false;
    }
    const int n = table.LastItem + 1;
    table.LastItem = static_cast<int16_t>(n);
    ClearGridRowFlags(table);
    aeq::GridRow& row = table.Rows[static_cast<size_t>(n)];
    // The slot is reset so that texts or flags left by an earlier row cannot come back.
    row = aeq::GridRow{};
    row.RowAdded = true;
    grid.AddRow(n, QString(), QString(), QString(), kRowFlagOn, kRowFlagOff, kRowFlagOff);
    return true;
}

aeq::GridRow RemovalDefaultRow(RowTableKind kind, const QString& offText)
{
    aeq::GridRow row;
    // Any other kind (Segment, Peq) gets a default-constructed row.
    if (kind == RowTableKind::Smoothing)
        row = {"20", "20000", Text(offText), true, true, true};
    else if (kind == RowTableKind::Correction)
        row = {"1000", "1/3", "100", true, true, false};
    return row;
}

bool RemoveGridRow(aeq::GridRowTable& table, int index, RowGrid& grid, RowTableKind kind, PeqBandList* bands,
                   const QString& offText)
{
    if (TableRow(table, index) == nullptr) {
        qWarning() << "row table: no row" << index << "to remove";
        return false;
    }
    // This is the top slot the shift reaches. With MaxItem 9 and ten Rows, removing row 3 copies
    // rows 4..9 onto 3..8 and clears row 9.
    const int maxRow = std::min<int>(table.MaxItem, static_cast<int>(table.Rows.size()) - 1);
    // The filters move with their rows only where the list has one per row.
    PeqBandList* shifted = kind == RowTableKind::Peq && bands != nullptr && bands->Count() > maxRow ? bands : nullptr;
    // Count() > maxRow also keeps Gain(j + 1), Frequency(j + 1) and SetGain(maxRow) inside the
    // band list.
    for (int j = index; j < maxRow; ++j) {
        table.Rows[static_cast<size_t>(j)] = table.Rows[static_cast<size_t>(j + 1)];
        if (shifted != nullptr) {
            shifted->SetGain(j, shifted->Gain(j + 1));
            shifted->SetFrequency(j, shifted->Frequency(j + 1));
            shifted->SetQ(j, shifted->Q(j + 1));
        }
    }
    table.Rows[static_cast<size_t>(maxRow)] = aeq::GridRow{};
    if (shifted != nullptr)
        shifted->SetGain(maxRow, 0.0);

    // HighestInUse below 0 means no row is left in use.
    if ((kind == RowTableKind::Smoothing || kind == RowTableKind::Correction) && HighestInUse(table) < 0)
        table.Rows[0] = RemovalDefaultRow(kind, offText);

    for (int j = maxRow; j >= 0; --j) {
        ShowRow(table, j, grid);
        if (shifted != nullptr)
            shifted->SetOn(j, true);
    }
    table.LastItem = static_cast<int16_t>(HighestInUse(table));
    table.SelectedItem = -1;
    return true;
}

} // namespace olvo::wizard
