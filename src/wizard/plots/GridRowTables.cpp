/*
 * Gives bounds-checked access to rows of the master tables and picks which table the
 * CorrectionRows view reads. A table that is not set reads as one static empty table.
 */
#include "wizard/plots/GridRowTables.h"

namespace olvo {

namespace {

template <typename Table>
auto* RowOf(Table& table, int index)
{
    // The index must pass both MaxItem and the vector's size, so a MaxItem larger than Rows, or a
    // negative index, gives nullptr.
    const bool inside = index >= 0 && index <= table.MaxItem && static_cast<size_t>(index) < table.Rows.size();
    return inside ? &table.Rows[static_cast<size_t>(index)] : nullptr;
}

} // namespace

const aeq::GridRow* TableRow(const aeq::GridRowTable& table, int index) { return RowOf(table, index); }

aeq::GridRow* TableRow(aeq::GridRowTable& table, int index) { return RowOf(table, index); }

int HighestInUse(const aeq::GridRowTable& table)
{
    // Scanning from the end makes the first row in use the highest one.
    for (int i = static_cast<int>(table.Rows.size()) - 1; i >= 0; --i) {
        if (table.Rows[static_cast<size_t>(i)].RowAdded)
            return i;
    }
    return -1;
}

const aeq::GridRowTable& CorrectionRows::Table(const aeq::GridRowTable* table)
{
    // The function-local static outlives every caller, and its empty Rows gives RowOf nothing to
    // return.
    static const aeq::GridRowTable kNone{{}, -1, -1, -1};
    return table != nullptr ? *table : kNone;
}

const aeq::GridRowTable& CorrectionRows::AmountRows(int family) const
{
    if (family == 0)
        return Table(AutoRows[0] ? AutoCorrMagnRows : CorrMagnRows);
    return Table(AutoRows[1] ? AutoCorrPhaseRows : CorrPhaseRows);
}

bool CorrectionRows::PeqRowsReady(int mode) const
{
    const aeq::GridRowTable& t = PeqRows(mode);
    // The emptiness test guards the index into row 0.
    return t.LastItem >= 0 && !t.Rows.empty() && t.Rows[0].RowEnabled;
}

} // namespace olvo
