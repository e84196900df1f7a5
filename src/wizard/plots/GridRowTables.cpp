#include "wizard/plots/GridRowTables.h"

namespace olvo {

GridRowTable::GridRowTable(int maxRow) : Rows(static_cast<size_t>(maxRow + 1)), MaxRow(static_cast<int16_t>(maxRow)) {}

int GridRowTable::HighestInUse() const
{
    for (int i = MaxRow; i >= 0; --i) {
        if (Rows[static_cast<size_t>(i)].InUse())
            return i;
    }
    return -1;
}

const GridRowTable& CorrectionRows::AmountRows(int family) const
{
    if (family == 0)
        return AutoRows[0] ? AutoCorrMagnRows : CorrMagnRows;
    return AutoRows[1] ? AutoCorrPhaseRows : CorrPhaseRows;
}

bool CorrectionRows::PeqRowsReady(int mode) const
{
    const GridRowTable& t = PeqRows(mode);
    return t.LastRow >= 0 && !t.Rows.empty() && t.Rows[0].RowEnabled == kRowFlagOn;
}

} // namespace olvo
