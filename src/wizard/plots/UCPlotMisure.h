#pragma once
// The measurement plot of the wizard's measure page. The window stacks three
// instances (indexes 0..2); each shows one kind of the impulse response last
// measured or imported at a time (0 the IR over time, 1 magnitude, 2 phase,
// 3 unwrapped phase, 4 group delay) as one curve over a grid with axis
// labels, with a tool bar for the view (lin/log, default view, zoom and
// shift modes, zoom steps, typed limits, undo and redo, fit) and the mouse
// on the picture (area zoom, drag shift, read-out of the value under the
// pointer). It raises no events: it only takes data and calls from the
// window, and draws.
//
// Its view ranges live in the measurement plots' own tables, shared by the
// three instances and the window (MeasurePlotShared: one record per instance
// and navigated kind, indexed by ucPlotIdx); each instance changes only its
// own record, keeps its own history of views per kind, its own lin/log
// choices, offsets and mouse modes. Every change ends in one full redraw,
// which does nothing while drawing is disabled.

#include "plotcore/DeferredDrag.h"
#include "plotcore/PlotScale.h"
#include "plotcore/PlotTrace.h"
#include "plotcore/ViewHistory.h"
#include "plotcore/ViewRules.h"
#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/PlotWidgets.h"
#include "wizard/plots/WizardPlotData.h"

#include <QImage>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTimer;

namespace olvo {

// The window's data that the three measurement plots share, and the few
// window routines they call.
struct MeasurePlotShared {
    // MisViewTime, MisViewMagn, MisViewPhaseUnWr, MisViewGroupDly.
    PlotRangeTables views;
    // The full time span of the latest results (s): the fit and the default
    // view of the time kind.
    double MisTimeOrigMin = 0.0;
    double MisTimeOrigMax = 0.0;
    // The engine's results; the plots draw the measured IR's curves of it
    // (irTime, irAxis, ir). None: nothing is drawn.
    const EngineResultCurves* curves = nullptr;
    // While the window sets its own controls, the limit boxes take every key.
    bool updatingControls = false;

    // The window's plot-kind menu, opened under the title by instance `index`.
    std::function<void(int index, const QPoint& globalPosition)> popupPlotKindMenu;
    // The window's fits of the unwrapped-phase and group-delay views.
    std::function<void()> checkMinMaxPlotUnWrap;
    std::function<void()> checkMinMaxPlotGroupDly;
    // The level range of all magnitude traces (the magnitude fit).
    std::function<TraceLevelRange()> traceMinMax;
};

// One curve slot of a kind: its colour (0x00BBGGRR) and whether it was given.
struct PlotCurveSlot {
    uint32_t CurveColour = 0;
    bool CurveShown = false;
};

class UCPlotMisure : public QWidget, public PlotPictureOwner {
    Q_OBJECT
public:
    explicit UCPlotMisure(MeasurePlotShared& shared, QWidget* parent = nullptr);
    ~UCPlotMisure() override;

    // An instance from a stored description: the three properties under
    // their names, defaults 1, 0 and False, without the property writes.
    void ReadProperties(const QVariantMap& properties);

    // Properties.
    int ucPlotType() const { return plotType_; }
    void SetUcPlotType(int value);
    int ucPlotIdx() const { return plotIdx_; }
    void SetUcPlotIdx(int value);
    bool ucPlotEnabled() const { return plotEnabled_; }
    void SetUcPlotEnabled(bool value);

    // Members the window calls.
    void InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled);
    void ReInitUndo();
    void MenuPlotType(int index);
    void hideLabelShowAxis();
    void InitCurve(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);
    void AddCurve(int ix, int nTypePlot, uint32_t ColoreCurva);
    void plotRefresh();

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
    // A key typed into limit box 0 (lower) or 1 (upper): the code to insert,
    // 0 to swallow it.
    int LimitKeyPress(int box, int key);
    void LimitLostFocus(int box);

    // The mouse on the picture, in its pixels; any button, any shift state.
    void PicMouseDown(int button, int shift, double x, double y) override;
    void PicMouseMove(int button, int shift, double x, double y) override;
    void PicMouseUp(int button, int shift, double x, double y) override;
    // The drag step's one-shot timer (Timer1, 10 ms).
    void Timer1Tick();
    void PaintPic(QPainter& painter) override;

    // The state the tools, the mouse and the drawing keep, for the window
    // and tests.
    int LinMode(int kind) const;
    bool ZoomModeOn() const { return zoomModeOn_; }
    bool ShiftModeOn() const { return shiftModeOn_; }
    bool AreaDragOn() const { return drag_.MouseHeld(); }
    // The display offset of a navigated kind: 0 time (ms), 1 magnitude,
    // 3 unwrapped phase, 4 group delay; 0 for the others.
    double Offset(int kind) const;
    double ShiftStep() const { return shiftStep_; }
    const plot::ViewHistory& History(int kind) const;
    const PlotCurveSlot* Curve(int kind, int slot) const;
    int CurveSlots(int kind) const;
    const plot::FrequencySpan& FreqAxis() const { return span_; }

    // The view scales of the last redraw.
    double PlotHeight() const { return plotHeight_; }
    double PlotWidth() const { return plotWidth_; }
    double PixelsPerX() const { return pixelsPerX_; }
    double PixelsPerY() const { return pixelsPerY_; }
    double ZeroRow() const { return zeroRow_; }
    double DrawnOffset() const { return drawnOffset_; }
    // The points of the curve drawn last (empty when none was drawn).
    const std::vector<plot::PlotPoint>& CurvePoints() const { return points_; }

    // What is shown.
    QWidget* Pic() const { return pic_; }
    const QImage& PicImage() const { return image_; }
    int RedrawCount() const { return redrawCount_; }
    SkinLabel* LabelX(int i) const { return labelX_[static_cast<size_t>(i)]; }
    SkinLabel* LabelY(int i) const { return labelY_[static_cast<size_t>(i)]; }
    SkinLabel* LabelShowAxis() const { return labelShowAxis_; }
    SkinLabel* LabelPlotTypeFix() const { return labelPlotTypeFix_; }
    SkinLabel* LabelPlotType() const { return labelPlotType_; }
    PlotLimitBox* Text1(int i) const { return text1_[static_cast<size_t>(i)]; }
    QWidget* LineAreaSelect(int i) const { return lineAreaSelect_[static_cast<size_t>(i)]; }
    QTimer* Timer1() const { return timer1_; }

    enum class Tool { LinLog0, LinLog1, ToOriginal, Zoom, ZoomX1, ZoomX0, Frame0, Frame1, Undo, Redo, Adapt, Shift };
    SkinLabel* ToolWidget(Tool tool) const;
    int ToolElement(Tool tool) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlotRangeRecord* Record(int kind);
    const PlotRangeRecord* Record(int kind) const;
    bool RangeUsable(int kind) const;
    plot::ViewRange CurrentView(int kind) const;
    void RestoreView(int kind, const plot::ViewRange& view);
    void PushViewRange(int kind);
    void RestartHistory(int kind);
    double& OffsetOf(int kind);
    QChar DecimalSeparator() const;

    void LayoutPlot();
    void SetTitle(int kind);
    void RefreshLinLogImages();
    void SetupToolBar();
    void SetModePictures();
    void ShowLimits();
    void WarnWrongValue();
    void ApplyTypedLimit(int box);

    void RedrawPlot();
    void DrawPlotGrid(QPainter* painter);
    void DrawCurve(QPainter& painter, const std::vector<double>& values, const std::vector<double>& axis,
                   uint32_t colour);

    void ShowReadout(const QString& caption);
    void PlaceSelectionLines(int kind, double a, double b);
    void AreaDragStep(const plot::DragMove& move);
    void ZoomToSelection(int kind);

    MeasurePlotShared& shared_;

    int plotType_ = 1;
    int plotIdx_ = 0;
    bool plotEnabled_ = false;

    std::array<std::vector<PlotCurveSlot>, 5> curves_;
    std::array<int, 6> linMode_{};
    bool zoomModeOn_ = false;
    bool shiftModeOn_ = false;
    // OffsetTime (ms), OffsetMagn, OffsetPhaseUnWr, OffsetGroupDly.
    std::array<double, 4> offsets_{};
    double shiftStep_ = 0.5;
    plot::FrequencySpan span_;
    std::array<plot::ViewHistory, 4> histories_;

    double plotHeight_ = 0.0;
    double plotWidth_ = 0.0;
    double pixelsPerX_ = 0.0;
    double pixelsPerY_ = 0.0;
    double zeroRow_ = 0.0;
    double drawnOffset_ = 0.0;

    // The drag relay and what a press keeps for its steps.
    QTimer* timer1_ = nullptr;
    std::function<void()> tick_;
    plot::DeferredDrag drag_;
    double anchor_ = 0.0;
    double pressPixelsPerMs_ = 0.0;
    plot::RowScale pressScale_{1.0, 0.0};
    double pressReference_ = 0.0;
    std::array<double, 2> selection_{0.0, 0.0};

    QImage image_;
    int redrawCount_ = 0;
    std::vector<plot::PlotPoint> points_, scratch_;

    QWidget* pic_ = nullptr;
    std::array<QWidget*, 2> lineAreaSelect_{};
    SkinLabel* labelPlotTypeFix_ = nullptr;
    SkinLabel* labelPlotType_ = nullptr;
    SkinLabel* imagePlotType_ = nullptr;
    QSize kindPictureSize_;
    SkinLabel* labelShowAxis_ = nullptr;
    std::array<SkinLabel*, 21> labelX_{};
    std::array<SkinLabel*, 16> labelY_{};
    std::array<PlotToolImage*, 12> tools_{};
    std::array<PlotLimitBox*, 2> text1_{};
};

} // namespace olvo
