#pragma once
// The calculation plot of the wizard's correction page. The wizard window
// stacks three instances (indexes 0..2); each shows one plot kind of the
// current correction at a time (0 impulse response over time, 1 magnitude,
// 2 phase, 3 unwrapped phase, 4 group delay): the traces the window hands it
// over a grid with axis labels, with a tool bar for the view (X scale, zoom
// and pan modes, typed limits, auto-fit, default view, zoom steps, undo and
// redo), a trace selector and a read-out of the value under the pointer.
//
// It is the wizard's plot view (WizardPlotView) with what is the correction
// page's own: the engine's result curves, the correction amounts on their own
// scale with the gain and amount scale frames, the fits from the engine's
// levels and the window's range fits, and the markers. It reads the window's
// module data in place (CalcPlotShared) and reaches the window through
// CalcPlotHost; the correction-parameter markers over it follow it through
// CalcPlotMarkers and use its mapping (FrequencyToX, ValueToY, PeqGainToY,
// Axis()) and its deferred drag (Drag()).

#include "wizard/plots/CalcPlotHost.h"
#include "wizard/plots/WizardPlotView.h"

#include <QVariantMap>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace olvo {

using CalcCurve = PlotCurve;
// The curve of a trace of a kind in the window's results (X in hertz when
// `linear`, else in decades; the time kind's Y linear amplitude when
// `linear`, else dB); nullopt for a trace the kind never draws or a curve
// without points.
std::optional<CalcCurve> CalcTraceCurve(const EngineResultCurves& curves, int kind, int trace, bool linear);

using CalcAxisState = PlotAxisState;

class UCPlotCalcolate : public WizardPlotView {
    Q_OBJECT
public:
    // `window` serves what every wizard plot asks (the plot-kind menu);
    // `host` the calculation plot's own events until SetCalcHost.
    UCPlotCalcolate(CalcPlotShared& shared, WizardPlotHost& window, CalcPlotHost& host, QWidget* parent = nullptr);
    ~UCPlotCalcolate() override;

    // The markers over the plot (none: the plot runs alone).
    void SetMarkers(CalcPlotMarkers* markers);
    // Whoever takes the plot's events from now on (the page that shows it).
    void SetCalcHost(CalcPlotHost& host) { calcHost_ = &host; }

    // Members the window calls (the others are the view's).
    void MenuPlotType(int index);
    void ShowCursor(bool fmode);
    void ShowCursorPost(bool fmode);
    void ShowCursorSmooth(bool fmode, int tipeGrid);
    void InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled);
    void InitCurve(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    void AddCurve(int ix, int nTypePlot, uint32_t ColoreCurva);
    void RefreshColorCurve();

    // Properties.
    bool ucShowCursor() const { return showCursor_; }
    void SetUcShowCursor(bool value);
    bool ucShowCursorPost() const { return showCursorPost_; }
    void SetUcShowCursorPost(bool value);
    bool ucShowCursorSmooth() const { return showCursorSmooth_; }
    void SetUcShowCursorSmooth(bool value);
    void SetUcPlotType(int value);

    // The mapping the markers use.
    double FrequencyToX(double frequency);
    double PeqGainToY(double gain) const;
    int SmoothCursorMode(int kind) const;
    double PixelsPerTwipX() const { return pixelsPerTwipX_; }
    double PixelsPerTwipY() const { return pixelsPerTwipY_; }
    // The scale frame colour routine: the gain frame and the PEQ marks take
    // the target (0) or post-EQ (1) trace colour.
    void SetScaleFrameColors(int mode);

    QWidget* FrameScaleInternal() const;
    QWidget* FrameScaleAEQ() const;

    // The magnitude kind's gain frame and amount curve drawn again over the
    // kept picture (the PEQ markers' selection changed); nothing during a
    // redraw, on another kind or while drawing is off.
    void RedrawMagnitudeOverlay();

protected:
    bool FitRange(int kind, PlotRangeRecord& range) override;
    std::pair<double, double> DefaultTimeRange() const override;
    void DrawTraces(QPainter& painter) override;
    void AfterScaleModeChanged() override;
    void AfterTraceOrderTaken() override;
    void LayoutExtras(int picWidth, int picHeight) override;

private:
    void DrawMagnitudeOverlay(QPainter& painter);
    void DrawCurve(QPainter& painter, int trace, std::span<const double> y, std::span<const double> x, uint32_t colour);

    CalcPlotShared& shared_;
    CalcPlotHost* calcHost_;
    CalcPlotMarkers defaultMarkers_;
    CalcPlotMarkers* markers_ = &defaultMarkers_;

    bool showCursor_ = false;
    bool showCursorPost_ = false;
    bool showCursorSmooth_ = false;
    bool initPlotDone_ = false;

    std::array<int, 5> smoothCursorMode_{255, 0, 1, 1, 1};
    int frontTraceFlag_ = 0;
    double pixelsPerTwipX_ = 1.0 / 15.0;
    double pixelsPerTwipY_ = 1.0 / 15.0;
    std::vector<double> decibels_;

    class ScaleFrame* frameInternal_ = nullptr;
    class ScaleFrame* frameAeq_ = nullptr;
};

} // namespace olvo
