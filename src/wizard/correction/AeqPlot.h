#pragma once
// A calculation plot of the AEQ page in its window slot: the plot with its
// correction-parameter markers, as the frame and the correction page use it.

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
    AeqPlot(CalcPlotShared& shared, CalcPlotHost& host, QWidget* parent)
        : UCPlotCalcolate(shared, host, parent), markers_(new CalcParamMarkers(*this, shared, host))
    {
        SetMarkers(markers_);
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
    CalcParamMarkers* markers_;
};

} // namespace olvo::wizard
