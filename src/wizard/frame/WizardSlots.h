#pragma once
// Where the plots and the tables of the wizard's pages plug into the frame.
//
// The window holds four plot families of three instances each (measure
// UCPlotMis, AEQ UCPlot1, listen UCPlotListen1, verify UCPlotVerify1) and the
// tables of its panels (the AEQ page's grids, the listen page's session
// list). It places, sizes and shows them and calls the few operations below;
// everything inside them belongs to their own parts. Until a part lands,
// its slot holds a stand-in that draws an empty plot or table area and does
// nothing.
//
// A part replaces the stand-ins through the window's factories
// (FrmWizQuelta's PlotFactory and TableFactory) before the window is made.

#include "wizard/frame/WheelRouting.h"

#include <QWidget>

#include <cstdint>
#include <functional>

namespace olvo::wizard {

enum class PlotFamily { Measure, Calculation, Listen, Verify };

// What the frame uses of a plot of any family.
class WizardPlotFace {
public:
    virtual ~WizardPlotFace() = default;
    virtual QWidget* Widget() = 0;
    // Hides the value read-out when it shows (the cursor left the plot).
    virtual void hideLabelShowAxis() {}
    // The plot menu's choice for this plot (MenuPopUp).
    virtual void MenuPlotType(int /*index*/) {}
    // Calculation plots: the correction range markers and points drawn again.
    virtual void SetFocusCorrMagn() {}
    virtual void ShowCursorAeqCorrCur() {}
    virtual void SetFocusCorrPhase() {}
    virtual void ShowCursorAeqCorrCurPhase() {}
    // The result refresh: drawing on or off (on draws at once), a trace of
    // a kind that now has data with its colour, the view histories restarted.
    virtual bool ucPlotEnabled() const { return false; }
    virtual void SetUcPlotEnabled(bool /*enabled*/) {}
    virtual void AddCurve(int /*ix*/, int /*nTypePlot*/, uint32_t /*colour*/) {}
    virtual void ReInitUndo() {}
};

// What the frame uses of a table of a panel.
class WizardTableFace {
public:
    virtual ~WizardTableFace() = default;
    virtual QWidget* Widget() = 0;
    // The index of its last row, -1 when empty (the wheel needs more than five).
    virtual int LastRow() const { return -1; }
    // One row up (-1) or down (1).
    virtual void ChangeVScroll(int /*direction*/) {}
    // The window's smoothing and bandwidth menus' choice for the focused row.
    virtual void SmothingOctMenuItemSelected(int /*index*/) {}
    virtual void BWCorrMenuItemSelected(int /*index*/) {}
    // The session list's rebuild (GridTabFile): rows 0..highest cleared,
    // rows written, the list redrawn.
    virtual void InitGrid(int /*highest*/, bool /*clicks*/) {}
    virtual void AddAllRowUsed(int /*item*/, const QString& /*name*/, bool /*check*/, bool /*enabled*/,
                               bool /*selected*/) {}
    virtual void FinishAdd() {}
};

using PlotFactory = std::function<WizardPlotFace*(PlotFamily family, int index, QWidget* parent)>;
using TableFactory = std::function<WizardTableFace*(WheelTable table, QWidget* parent)>;

// The stand-in of a plot slot: an empty plot area in the controls' look.
WizardPlotFace* MakePlotStandIn(PlotFamily family, int index, QWidget* parent);

} // namespace olvo::wizard
