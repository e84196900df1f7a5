/*
 * Maps a kind code and an instance index to a view range record, in the wizard's own tables and in
 * the result store's family tables.
 */
#include "wizard/plots/WizardPlotData.h"

namespace olvo {

PlotRangeRecord* PlotRangeTables::Record(int kind, int index)
{
    // The non-const form calls the const one, so the kind and index checks live in one place.
    return const_cast<PlotRangeRecord*>(static_cast<const PlotRangeTables*>(this)->Record(kind, index));
}

const PlotRangeRecord* PlotRangeTables::Record(int kind, int index) const
{
    if (index < 0 || index > 2)
        return nullptr;
    const auto i = static_cast<size_t>(index);
    // Kind 2, the phase kind, falls to the default case and has no record.
    switch (kind) {
    case 0: return &time[i];
    case 1: return &magnitude[i];
    case 3: return &unwrappedPhase[i];
    case 4: return &groupDelay[i];
    default: return nullptr;
    }
}

PlotRangeRecord* StoreRecord(aeq::PlotFamilyRanges& family, int kind, int index)
{
    const bool navigated = kind == 0 || kind == 1 || kind == 3 || kind == 4;
    // The store's family table is indexed by the kind code itself; index 2 of it is never returned
    // here.
    return navigated && index >= 0 && index <= 2 ? &family[kind][static_cast<size_t>(index)] : nullptr;
}

} // namespace olvo
