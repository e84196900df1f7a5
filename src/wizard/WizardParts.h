#pragma once
// The wizard's own parts in the window's slots, as the window makes them by
// default: the AEQ page's calculation plots with their markers, its eight
// parameter grids and the listen page's session list; stand-ins where a part
// is still to come. The plots reach their window (the host of their events)
// through the parent the frame gives them.

#include "wizard/WizardSlots.h"

namespace olvo::wizard {

WizardPlotFace* MakeWizardPlot(PlotFamily family, int index, QWidget* parent);
WizardTableFace* MakeWizardTable(WheelTable table, QWidget* parent);

} // namespace olvo::wizard
