#pragma once
// A calculation plot of the AEQ page in its window slot: the plot with its
// correction-parameter markers. The window made the slot before the page
// exists, so the plot's events go nowhere until the page takes them
// (SetHost).

#include "wizard/frame/WizardSlots.h"
#include "wizard/plots/CalcParamMarkers.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <array>

namespace olvo::wizard {

// The trace counts the window gives each calculation plot (time, magnitude,
// phase, unwrapped phase, group delay).
inline constexpr std::array<int, 5> kCalcCurveCounts = {4, 9, 6, 6, 6};

class AeqPlot final : public UCPlotCalcolate, public WizardPlotFace {
public:
    AeqPlot(CalcPlotShared& shared, WizardPlotHost& window, QWidget* parent)
        : UCPlotCalcolate(shared, window, Idle(), parent), markers_(new CalcParamMarkers(*this, shared, Idle()))
    {
        SetMarkers(markers_);
    }

    // The plot's and its markers' events to `host` from now on.
    void SetHost(CalcPlotHost& host)
    {
        SetCalcHost(host);
        markers_->SetHost(host);
    }

    CalcParamMarkers& Markers() { return *markers_; }

    QWidget* Widget() override { return this; }
    void hideLabelShowAxis() override { UCPlotCalcolate::hideLabelShowAxis(); }
    void MenuPlotType(int index) override { UCPlotCalcolate::MenuPlotType(index); }
    void SetFocusCorrMagn() override { markers_->SetFocusCorrMagn(); }
    void ShowCursorAeqCorrCur() override { markers_->ShowCursorAeqCorrCur(); }
    void SetFocusCorrPhase() override { markers_->SetFocusCorrPhase(); }
    void ShowCursorAeqCorrCurPhase() override { markers_->ShowCursorAeqCorrCurPhase(); }
    bool ucPlotEnabled() const override { return UCPlotCalcolate::ucPlotEnabled(); }
    void SetUcPlotEnabled(bool enabled) override { UCPlotCalcolate::SetUcPlotEnabled(enabled); }
    void AddCurve(int ix, int nTypePlot, uint32_t colour) override { UCPlotCalcolate::AddCurve(ix, nTypePlot, colour); }
    void ReInitUndo() override { UCPlotCalcolate::ReInitUndo(); }

private:
    static CalcPlotHost& Idle()
    {
        static CalcPlotHost idle;
        return idle;
    }

    CalcParamMarkers* markers_;
};

class WizardContext;

// The window's plot slots as the wizard fills them by default: the AEQ
// page's calculation plots (each also registered in the context's
// calcPlots, for the hooks of InstallCalcPlots), stand-ins for the other
// families (the listen and measure pages chain their own in through
// ListenPlots::Factory and MeasurePlotFactory). A plot finds its window,
// the host of what every plot asks, through the parent the frame gives it.
WizardPlotFace* MakeWizardPlot(PlotFamily family, int index, QWidget* parent);

// The context's hooks on the calculation plots: their trace files in
// SaveAllPlotTraces (visibility files 0..2, then order files 0..2) and
// LoadAllPlotTraces, their trace-layout reset, and the colours' calculation
// follower. Install it before the listen page's plots (InstallListenPlots),
// so every hook runs the calculation part first.
void InstallCalcPlots(WizardContext& context);

} // namespace olvo::wizard
