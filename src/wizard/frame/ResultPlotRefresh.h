#pragma once
// The plots' part of the result refresh (RefreshResultPlots), which runs on
// the work state's ResultsChanged: the owner has taken the results, fitted
// the ranges of a new impulse response, rebuilt the IIR rows and cleared its
// flags; here every calculation and measurement plot is disabled, each trace
// of the families that arrived is added with its colour, and every plot is
// enabled again, so that each draws once. After a new impulse response each
// plot's view histories start again from the ranges it now shows.

#include "wizard/state/AeqWorkStateOwner.h"
#include "wizard/frame/WizardSlots.h"

#include <array>
#include <cstdint>
#include <functional>

namespace olvo::wizard {

using PlotFamilyFaces = std::array<WizardPlotFace*, 3>;

// The colour of trace `trace` of kind `kind` (its colour table's entry).
using TraceColour = std::function<uint32_t(int kind, int trace)>;

// The measurement plots get the raw IR only; the calculation plots every
// family that arrived.
void RefreshResultPlots(const PlotFamilyFaces& measure, const PlotFamilyFaces& calculation, const AeqPlotFlags& flags,
                        const TraceColour& colour);

} // namespace olvo::wizard
