#include "wizard/WizardParts.h"

#include "wizard/AeqPlot.h"
#include "wizard/FrmWizQuelta.h"
#include "wizard/GridTab.h"
#include "wizard/GridTabFile.h"

namespace olvo::wizard {

WizardPlotFace* MakeWizardPlot(PlotFamily family, int index, QWidget* parent)
{
    auto* window = qobject_cast<FrmWizQuelta*>(parent);
    if (family == PlotFamily::Calculation && window != nullptr)
        return new AeqPlot(window->Context().plotShared, *window, parent);
    return MakePlotStandIn(family, index, parent);
}

WizardTableFace* MakeWizardTable(WheelTable table, QWidget* parent)
{
    if (table == kGridTabSession)
        return new GridTabFile(parent);
    return new GridTab(parent);
}

} // namespace olvo::wizard
