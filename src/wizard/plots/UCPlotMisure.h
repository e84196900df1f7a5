#pragma once
// The measurement plot of the wizard's measure page. The window stacks three
// instances (indexes 0..2); each shows one kind of the impulse response last
// measured or imported at a time (0 the IR over time, 1 magnitude, 2 phase,
// 3 unwrapped phase, 4 group delay) as one curve over a grid with axis
// labels. It is the wizard's plot view (WizardPlotView: tool bar, typed
// limits, zoom steps, fits, history, read-out, area zoom and drag shift)
// without a trace selector or trace files, and with what is the
// measurement's own: one curve slot table per kind, the curve drawn one
// pixel wide in exactly its slot's colour, the view ranges of the result
// store's measurement table, and the tool bar's design places. It raises no
// events: it takes data and calls from the window, and draws.

#include "wizard/plots/WizardPlotView.h"

#include <QVariantMap>

#include <array>
#include <vector>

namespace olvo {

// The window's data that the three measurement plots share.
struct MeasurePlotShared : PlotFamilyData {
    // The engine's results; the plots draw the measured IR's curves of it
    // (irTime, irAxis, ir). None: nothing is drawn.
    const EngineResultCurves* curves = nullptr;
    // The full time span of the latest results (s): the fit and the default
    // view of the time kind. None: 0..0, which no view takes.
    const std::array<double, 2>* timeSpan = nullptr;
    // The level tables of every magnitude trace of the wizard (the magnitude
    // fit). None: the fit's own start, -20..+20 dB.
    const TraceLevelTables* levels = nullptr;
};

// One curve slot of a kind: its colour (0x00BBGGRR) and whether it was given.
struct PlotCurveSlot {
    uint32_t CurveColour = 0;
    bool CurveShown = false;
};

class UCPlotMisure : public WizardPlotView {
    Q_OBJECT
public:
    UCPlotMisure(MeasurePlotShared& shared, WizardPlotHost& host, QWidget* parent = nullptr);
    ~UCPlotMisure() override;

    void SetUcPlotType(int value);

    // Members the window calls (the others are the view's).
    void InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled);
    void MenuPlotType(int index);
    // The five curve tables sized to slots 0..n of each kind, keeping the
    // slots that exist.
    void InitCurve(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    // Slot `ix` of a kind has data, in this colour; redraws when the kind is shown.
    void AddCurve(int ix, int nTypePlot, uint32_t ColoreCurva);

    const PlotCurveSlot* Curve(int kind, int slot) const;
    int CurveSlots(int kind) const;
    // The points of the curve drawn last (empty when none was drawn).
    const std::vector<plot::PlotPoint>& CurvePoints() const { return points_; }

protected:
    bool FitRange(int kind, PlotRangeRecord& range) override;
    std::pair<double, double> DefaultTimeRange() const override;
    void DrawTraces(QPainter& painter) override;

private:
    void PlaceToolsAtTheirDesign();

    MeasurePlotShared& shared_;
    std::array<std::vector<PlotCurveSlot>, 5> curves_;
};

} // namespace olvo
