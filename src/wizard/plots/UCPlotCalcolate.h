#pragma once
// The calculation plot of the wizard's correction page. The wizard window
// stacks three instances (indexes 0..2); each shows one plot kind of the
// current correction at a time (0 impulse response over time, 1 magnitude,
// 2 phase, 3 unwrapped phase, 4 group delay): the traces the window hands it
// over a grid with axis labels, with a tool bar for the view (X scale, zoom
// and pan modes, typed limits, auto-fit, default view, zoom steps, undo and
// redo), a trace selector and a read-out of the value under the pointer.
//
// It draws into a picture that keeps its image (Pic): every change ends in a
// full redraw, which draws nothing while the plot is disabled. It reads the
// window's module data in place (CalcPlotShared) and reaches the window
// through CalcPlotHost; the correction-parameter markers over it follow it
// through CalcPlotMarkers and use its mapping (FrequencyToX, ValueToY,
// PeqGainToY, Axis()) and its deferred drag (Drag()).

#include "plotcore/DeferredDrag.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "plotcore/PlotTrace.h"
#include "plotcore/ViewHistory.h"
#include "plotcore/ViewRules.h"
#include "wizard/plots/CalcPlotHost.h"
#include "wizard/plots/PlotTraceTables.h"
#include "wizard/plots/PlotToolPictures.h"
#include "wizard/plots/PlotWidgets.h"

#include <QImage>
#include <QLineEdit>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QTimer;

namespace olvo {

class SkinLabel;
class UCSelTrace;

// A trace's curve as the plot draws it: its Y values on its X axis.
struct CalcCurve {
    std::span<const double> y;
    std::span<const double> x;
};
// The curve of a trace of a kind in the window's results (X in hertz when
// `linear`, else in decades; the time kind's Y linear amplitude when
// `linear`, else dB); nullopt for a trace the kind never draws or a curve
// without points.
std::optional<CalcCurve> CalcTraceCurve(const EngineResultCurves& curves, int kind, int trace, bool linear);

// A darker colour for a trace that is not in front: each channel x 0.8.
uint32_t DimColor(uint32_t colour);

// The mapping of the shown kind, set at every redraw (pixels of Pic).
struct CalcAxisState {
    double PicWidth = 0.0;
    double PicHeight = 0.0;
    double XScale = 0.0;
    double YScale = 0.0;
    double YZeroRow = 0.0;
    double YLabelOffset = 0.0;
    double PeqGainScale = 0.0;
    double PeqZeroRow = 0.0;
};

class UCPlotCalcolate : public QWidget, public PlotPictureOwner {
    Q_OBJECT
public:
    UCPlotCalcolate(CalcPlotShared& shared, CalcPlotHost& host, QWidget* parent = nullptr);
    ~UCPlotCalcolate() override;

    // The markers over the plot (none: the plot runs alone).
    void SetMarkers(CalcPlotMarkers* markers);

    // An instance made from a stored description: the six properties under
    // their names, defaults where absent, and no side effects.
    void ReadProperties(const QVariantMap& properties);

    // Members the window calls.
    void ReInitUndo();
    void MenuPlotType(int index);
    void SavePlotPosTraces(int idx);
    bool LoaPlotPosTraces(int idx);
    void SavePlotTraces(int idx);
    bool LoaPlotTraces(int idx);
    void ReInitPosTrace(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    void hideLabelShowAxis();
    void ShowCursor(bool fmode);
    void ShowCursorPost(bool fmode);
    void ShowCursorSmooth(bool fmode, int tipeGrid);
    void InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled);
    void UpdateTraceOrder(int tplotType, int nTraceSel);
    void InitCurve(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    void AddCurve(int ix, int nTypePlot, uint32_t ColoreCurva);
    void RefreshColorCurve();
    void plotRefresh();

    // Properties.
    bool ucShowCursor() const { return showCursor_; }
    void SetUcShowCursor(bool value);
    bool ucShowCursorPost() const { return showCursorPost_; }
    void SetUcShowCursorPost(bool value);
    bool ucShowCursorSmooth() const { return showCursorSmooth_; }
    void SetUcShowCursorSmooth(bool value);
    int ucPlotType() const { return plotType_; }
    void SetUcPlotType(int value);
    int ucPlotIdx() const { return plotIdx_; }
    void SetUcPlotIdx(int value);
    bool ucPlotEnabled() const { return plotEnabled_; }
    void SetUcPlotEnabled(bool value);

    // The mapping the markers and the read-out use.
    double FrequencyToX(double frequency);
    double ValueToY(double value) const;
    double PeqGainToY(double gain) const;
    const CalcAxisState& Axis() const { return axis_; }
    const plot::FrequencySpan& Span() const { return span_; }
    int XScaleMode(int kind) const;
    // The pan reference of a navigated kind (0 time in ms, 1, 3, 4); 0 else.
    double AxisReference(int kind) const;
    int SmoothCursorMode(int kind) const;
    double PixelsPerTwipX() const { return pixelsPerTwipX_; }
    double PixelsPerTwipY() const { return pixelsPerTwipY_; }
    plot::DeferredDrag& Drag() { return drag_; }
    const PlotTraceTables& Traces() const { return traces_; }
    const plot::ViewHistory& History(int kind) const;
    bool ZoomDragMode() const { return zoomDragMode_; }
    bool ShiftDragMode() const { return shiftDragMode_; }
    // The scale frame colour routine: the gain frame and the PEQ marks take
    // the target (0) or post-EQ (1) trace colour.
    void SetScaleFrameColors(int mode);

    // The tool bar as the user works it.
    void ClickPlotType();
    void ClickLinLog(int index);
    void ClickZoom();
    void ClickShift();
    void AdaptDown();
    void AdaptUp();
    void ClickToOriginal();
    void ZoomXDown(int index);
    void ZoomXUp(int index);
    void UndoRedoDown(int index);
    void UndoRedoUp();
    // A key typed into limit box 0 (lower) or 1 (upper): the code to insert, 0 to swallow it.
    int LimitKeyPress(int box, int key);
    void LimitLostFocus(int box);

    // The mouse on the picture, in its pixels; any button.
    void PicMouseDown(int button, int shift, double x, double y) override;
    void PicMouseMove(int button, int shift, double x, double y) override;
    void PicMouseUp(int button, int shift, double x, double y) override;
    // The tick of the deferred drag (its one-shot timer, 10 ms).
    void Timer1Tick();

    // What is shown, for the window's layout and for tests.
    QWidget* Pic() const { return pic_; }
    const QImage& PicImage() const { return image_; }
    int RedrawCount() const { return redrawCount_; }
    SkinLabel* LabelX(int i) const { return labelX_[static_cast<size_t>(i)]; }
    SkinLabel* LabelY(int i) const { return labelY_[static_cast<size_t>(i)]; }
    SkinLabel* LabelShowAxis() const { return labelShowAxis_; }
    SkinLabel* LabelPlotTypeFix() const { return labelPlotTypeFix_; }
    SkinLabel* LabelPlotType() const { return labelPlotType_; }
    PlotLimitBox* Text1(int i) const { return text1_[static_cast<size_t>(i)]; }
    QWidget* Image1(int i) const;
    UCSelTrace* Selector() const { return selector_; }
    QWidget* FrameScaleInternal() const;
    QWidget* FrameScaleAEQ() const;
    QWidget* LineAreaSelect(int i) const { return lineAreaSelect_[static_cast<size_t>(i)]; }
    QTimer* Timer1() const { return timer1_; }

    enum class Tool { LinLog0, LinLog1, ToOriginal, Zoom, Shift, ZoomX0, ZoomX1, Adapt, Undo, Redo, Frame0, Frame1 };
    SkinLabel* ToolWidget(Tool tool) const;
    // The picture element a tool shows.
    int ToolElement(Tool tool) const;

    // Paints the picture's kept image (the picture widget calls it).
    void PaintPic(QPainter& painter) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Kind index of a navigated kind's history and reference: 0 time,
    // 1 magnitude, 2 unwrapped phase, 3 group delay; -1 for the others.
    static int NavSlot(int kind);

    void LayoutPlotArea();
    void SetTitle(int kind);
    void PlaceKindSelector();
    void LayoutToolBar();
    void RefreshPlotKindView();
    void SetLinLogPictures();
    void FillTraceSelector();
    void ShowAxisLimits();
    void RedrawPlot();
    void DrawPlot();
    void ApplyLabels(const std::array<plot::GridLabel, 16>& y, const std::array<plot::GridLabel, 21>& x);
    void DrawCurve(QPainter& painter, int trace, std::span<const double> y, std::span<const double> x, uint32_t colour);
    void DrawMagnitudeOverlay(QPainter& painter);
    void SetModePictures();
    void WarnWrongValue();
    void ApplyTypedLimit(int box);
    bool TraceFileUsable(int idx) const;
    void WriteTraces(int idx, bool positions);
    void PushView(int kind);
    void RestartView(int kind);
    void RestoreView(int kind, const plot::ViewRange& view);
    plot::ViewRange CurrentView(int kind) const;
    PlotRangeRecord* Record(int kind);
    const PlotRangeRecord* Record(int kind) const;
    bool RangeUsable(int kind) const;
    void SetShowAxis(const QString& caption);
    void AreaDragStep(const plot::DragMove& move);
    void ApplyAreaZoom(int kind, double a, double b);
    void PlaceAreaLines(int kind, double a, double b);
    bool TraceVisible(int kind, int trace) const;
    QChar DecimalSeparator() const;

    CalcPlotShared& shared_;
    CalcPlotHost& host_;
    CalcPlotMarkers defaultMarkers_;
    CalcPlotMarkers* markers_ = &defaultMarkers_;

    // Properties.
    int plotType_ = 1;
    int plotIdx_ = 0;
    bool plotEnabled_ = false;
    bool showCursor_ = false;
    bool showCursorPost_ = false;
    bool showCursorSmooth_ = false;
    bool initPlotDone_ = false;

    std::array<int, 5> smoothCursorMode_{255, 0, 1, 1, 1};
    std::array<int, 6> xScaleMode_{};
    plot::FrequencySpan span_;
    CalcAxisState axis_;
    std::array<plot::ViewHistory, 4> histories_;
    std::array<double, 4> axisReference_{};
    bool zoomDragMode_ = false;
    bool shiftDragMode_ = false;
    double panStep_ = 0.5;
    int frontTraceFlag_ = 0;
    PlotTraceTables traces_;
    double pixelsPerTwipX_ = 1.0 / 15.0;
    double pixelsPerTwipY_ = 1.0 / 15.0;

    // The deferred drag and what the picture's own drags keep from the press.
    QTimer* timer1_ = nullptr;
    std::function<void()> tick_;
    plot::DeferredDrag drag_;
    double pressPixelsPerMs_ = 0.0;
    plot::RowScale pressScale_{1.0, 0.0};
    double lastPan_ = 0.0;
    std::array<double, 2> areaLine_{0.0, 0.0};

    // Drawing.
    QImage image_;
    int redrawCount_ = 0;
    std::vector<plot::PlotPoint> points_, scratch_;
    std::vector<double> decibels_;

    // Children.
    QWidget* pic_ = nullptr;
    UCSelTrace* selector_ = nullptr;
    class ScaleFrame* frameInternal_ = nullptr;
    class ScaleFrame* frameAeq_ = nullptr;
    std::array<QWidget*, 2> lineAreaSelect_{};
    SkinLabel* labelPlotTypeFix_ = nullptr;
    SkinLabel* labelPlotType_ = nullptr;
    SkinLabel* imagePlotType_ = nullptr;
    SkinLabel* labelShowAxis_ = nullptr;
    std::array<SkinLabel*, 21> labelX_{};
    std::array<SkinLabel*, 16> labelY_{};
    std::array<PlotToolImage*, 12> tools_{};
    std::array<PlotLimitBox*, 2> text1_{};
};

} // namespace olvo
