#pragma once
// The wizard's own parts in the window's slots, as the window makes them by
// default: the AEQ page's calculation plots with their markers, its eight
// parameter grids and the listen page's session list; stand-ins where a part
// is still to come (the listen page's plots chain in through
// ListenPlots::Factory). The plots reach their window (the host of their events)
// through the parent the frame gives them.

#include "wizard/frame/WizardSlots.h"

namespace olvo::wizard {

// A calculation plot made here is also registered in the window's context
// (WizardContext::calcPlots) for the hooks of InstallCalcPlots.
WizardPlotFace* MakeWizardPlot(PlotFamily family, int index, QWidget* parent);
WizardTableFace* MakeWizardTable(WheelTable table, QWidget* parent);

class WizardContext;

// The context's hooks on the calculation plots: their trace files in
// SaveAllPlotTraces (visibility files 0..2, then order files 0..2) and
// LoadAllPlotTraces, their trace-layout reset, and the colours' calculation
// follower. Install it before the listen page's plots (InstallListenPlots),
// so every hook runs the calculation part first.
void InstallCalcPlots(WizardContext& context);

} // namespace olvo::wizard
