#pragma once
// The view that every navigable plot of the wizard builds on: the
// calculation plot of the correction page and the listen and verify plots of
// the listen page. One instance shows one plot kind at a time (0 impulse
// response over time, 1 magnitude, 2 phase, 3 unwrapped phase, 4 group delay)
// over the grid of that kind, with the tool bar (X scale, zoom and pan
// modes, typed limits, auto-fit, default view, zoom steps, undo and redo),
// the trace selector, the read-out of the value under the pointer and the
// area zoom and pan by mouse through a deferred drag.
//
// It draws into a picture that keeps its image (Pic): every change ends in a
// full redraw, which draws nothing while the plot is disabled. Its view
// ranges, trace colours and selector hand-over are its family's module data
// (PlotFamilyData), read in place. A plot family adds what is its own
// through the hooks below: which curve a trace draws, the auto-fit, the
// default time view and whatever it draws over the traces.

#include "common/Hook.h"
#include "plotcore/DeferredDrag.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "plotcore/PlotTrace.h"
#include "plotcore/PointMapper.h"
#include "plotcore/ViewHistory.h"
#include "plotcore/ViewRules.h"
#include "wizard/plots/PlotToolPictures.h"
#include "wizard/plots/PlotTraceTables.h"
#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/UCSelTrace.h"
#include "wizard/plots/WizardPlotData.h"

#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QTimer;

namespace olvo {

class SkinLabel;

// Module data the three plots of a family share with the wizard window; it
// lives as long as the window.
struct PlotFamilyData {
    PlotRangeTables ranges;
    // The family's table in the result store when its view ranges are kept
    // there (the measurement plots'); none: `ranges`.
    aeq::PlotFamilyRanges* storeRanges = nullptr;
    TraceColors traceColors = DefaultTraceColors();
    TraceColorTables colourTables{DefaultTraceColors()};
    // The family's hand-over to its trace selectors.
    SharedTraceList selectorList;
    // The plot that last filled its selector or opened the plot-kind menu.
    int activePlotIndex = 0;
    // While the window sets its own controls, the limit boxes take no keys.
    bool updatingControls = false;
    // The wizard's auto-EQ folder: the trace files lie in its "Tmp".
    QString aeqFolder;

    // New trace colours: the catalogue's lists follow.
    void SetTraceColors(const TraceColors& colours)
    {
        traceColors = colours;
        colourTables = TraceColorTables(colours);
    }
    // The view range of kind and instance, where the family keeps it;
    // nullptr for the phase kind and for an index outside 0..2.
    PlotRangeRecord* Range(int kind, int index);
    const PlotRangeRecord* Range(int kind, int index) const;
};

// What every navigable plot asks of the wizard window.
class WizardPlotHost {
public:
    virtual ~WizardPlotHost() = default;
    // The shared plot-kind menu, opened by a plot of family `owner` (0
    // calculation, 1 measurement, 2 listen, 3 verify) at a global point; the
    // window routes the chosen item back by owner (PlotKindMenu does that).
    virtual void PopupPlotKindMenu(int /*owner*/, int /*plotIndex*/, const QPoint& /*globalPosition*/) {}
    // The window's fits of the unwrapped-phase and group-delay ranges of the
    // calculation and measurement plots from the current curves.
    virtual void CheckMinMaxPlotUnWrap() {}
    virtual void CheckMinMaxPlotGroupDly() {}
};

// A darker colour for a trace that is not in front: each channel x 0.8.
uint32_t DimColor(uint32_t colour);
// A 0x00BBGGRR colour for the painter.
QColor BgrColour(uint32_t colour);
// The plots' label type at a pixel size.
QFont PlotLabelFont(int pixelSize, bool bold = false);

// The mapping of the shown kind, set at every redraw (pixels of Pic).
struct PlotAxisState {
    double PicWidth = 0.0;
    double PicHeight = 0.0;
    double XScale = 0.0;
    double YScale = 0.0;
    double YZeroRow = 0.0;
    double YLabelOffset = 0.0;
    double PeqGainScale = 0.0;
    double PeqZeroRow = 0.0;
};

// A limit box: the plot filters its keys (the returned code is inserted; 0
// swallows the key) and hears when it loses the focus.
class PlotLimitBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PlotLimitBox(QWidget* parent);
    std::function<int(int key)> keyFilter = Unwired{"PlotLimitBox::keyFilter"};
    std::function<void()> lostFocus = Unwired{"PlotLimitBox::lostFocus"};
    // The code of a key as the box reports it: its character, 8 Backspace,
    // 13 Enter, 1..26 Ctrl+A..Z; 0 for keys that type nothing (arrows, ...).
    static int KeyCode(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A tool bar picture: remembers which picture of the store it shows.
class PlotToolImage;

// What sets a family's plots apart from each other's.
struct PlotViewStyle {
    PlotFamily family = PlotFamily::Calculation;
    // None: the family draws one curve a kind and has no trace selector.
    std::optional<SelectorVariant> selector = SelectorVariant::Calculation;
    int menuOwner = 0;                 // owner code of the shared plot-kind menu
    const char* name = "plot";         // in warnings
    int labelXWidth = 54;              // the X labels' width (pixels)
    plot::TimeLevelAxis timeLevels = plot::TimeLevelAxis::Db120;
    double timeMaxSpan = 10.0;         // the time zoom step's widest span (s)
    // The scale buttons' tips name the frequency axis ("X Log") on the
    // frequency kinds; else "Y Log" and "Y Lin" on every kind.
    bool frequencyScaleTips = true;
    // Below its smallest size the picture keeps within the control; else it
    // is laid out as if the control had that size.
    bool pictureWithinControl = true;
    // A zoom-mode click on a panned view drops the pan and shows it at once;
    // else the next redraw shows it.
    bool droppedPanShownAtOnce = true;
};

class WizardPlotView : public QWidget {
    Q_OBJECT
public:
    // Properties.
    int ucPlotType() const { return plotType_; }
    int ucPlotIdx() const { return plotIdx_; }
    void SetUcPlotIdx(int value);
    bool ucPlotEnabled() const { return plotEnabled_; }
    void SetUcPlotEnabled(bool value);

    // Members the window calls.
    void ReInitUndo();
    void hideLabelShowAxis();
    void UpdateTraceOrder(int tplotType, int nTraceSel);
    // The trace files of instance `idx` (families that keep them).
    void SavePlotTraces(int idx);
    void SavePlotPosTraces(int idx);
    bool LoaPlotTraces(int idx);
    // The default trace order and visibility for the counts the plot has.
    void ReInitPosTrace(int nCurveTime, int nCurveMod, int nCurvePhase, int nCurvePhaseUnWr, int nCurveGroupDly);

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
    void PicMouseDown(int button, int shift, double x, double y);
    void PicMouseMove(int button, int shift, double x, double y);
    void PicMouseUp(int button, int shift, double x, double y);
    // The tick of the deferred drag (its one-shot timer, 10 ms).
    void Timer1Tick();

    // The mapping of the shown kind.
    double ValueToY(double value) const;
    const PlotAxisState& Axis() const { return axis_; }
    const plot::FrequencySpan& Span() const { return span_; }
    int XScaleMode(int kind) const;
    // The pan reference of a navigated kind (0 time in ms, 1, 3, 4); 0 else.
    double AxisReference(int kind) const;
    plot::DeferredDrag& Drag() { return drag_; }
    const PlotTraceTables& Traces() const { return traces_; }
    const plot::ViewHistory& History(int kind) const;
    bool ZoomDragMode() const { return zoomDragMode_; }
    // The last step of a pan drag (ms on the time kind).
    double PanStep() const { return panStep_; }
    bool ShiftDragMode() const { return shiftDragMode_; }
    const PlotViewStyle& Style() const { return style_; }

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
    // nullptr for a family without one.
    UCSelTrace* Selector() const { return selector_; }
    QWidget* LineAreaSelect(int i) const { return lineAreaSelect_[static_cast<size_t>(i)]; }
    QTimer* Timer1() const { return timer1_; }

    enum class Tool { LinLog0, LinLog1, ToOriginal, Zoom, Shift, ZoomX0, ZoomX1, Adapt, Undo, Redo, Frame0, Frame1 };
    SkinLabel* ToolWidget(Tool tool) const;
    // The picture element a tool shows.
    int ToolElement(Tool tool) const;

    // Paints the picture's kept image (the picture widget calls it).
    void PaintPic(QPainter& painter);

    // The read-out label: the caption, its right edge at the picture's, shown.
    void SetShowAxis(const QString& caption);
    // Whether a trace of a kind is switched on in its selector.
    bool TraceVisible(int kind, int trace) const;

protected:
    WizardPlotView(const PlotViewStyle& style, PlotFamilyData& data, WizardPlotHost& host, QWidget* parent);

    // ---- what a family adds ----
    // The auto-fit of a navigated kind into `range`; false when the kind has
    // none (nothing changes then).
    virtual bool FitRange(int kind, PlotRangeRecord& range) = 0;
    // The time view that the auto-fit and the default view return to (s).
    virtual std::pair<double, double> DefaultTimeRange() const = 0;
    // The traces and whatever the family draws over them, after the grid.
    virtual void DrawTraces(QPainter& painter) = 0;
    // The box of a rejected typed limit (the language's "wrong value").
    virtual void ShowWrongValueBox();
    // After the X scale of the shown kind switched (and the redraw).
    virtual void AfterScaleModeChanged() {}
    // After the selector's lists came back (before the redraw).
    virtual void AfterTraceOrderTaken() {}
    // After the layout placed the picture (its new size).
    virtual void LayoutExtras(int /*picWidth*/, int /*picHeight*/) {}
    // Lin/log pictures, tool bar, selector filled, redraw.
    virtual void RefreshPlotKindView();

    void resizeEvent(QResizeEvent* event) override;

    // ---- shared steps for the families ----
    // The magnitude fit: the range around the levels of every magnitude
    // trace, one dB beyond each, in whole dB.
    static void FitMagnitudeToLevels(PlotRangeRecord& range, const TraceLevelTables& levels);
    // The trace tables for the counts, positions from the instance's order
    // file where the family keeps one; the frequency span to 10..22000 Hz.
    bool InitCurveTables(const std::array<int, kPlotKinds>& last);
    // A trace's data has come (its colour as given); redraws when its kind is shown.
    bool MarkCurve(int ix, int kind, uint32_t colour);
    // The plot-kind menu's choice: the kind (0..4) shown with its title,
    // tool bar and selector, redrawn (and once more after that with
    // `drawAgain`, as the calculation and listen plots do); false, nothing
    // done, for the kind already shown or another value.
    bool SwitchKind(int index, bool drawAgain = true);
    // InitPlot's view reset: X labels shown, span 10..22000 Hz, every kind
    // logarithmic, the time, magnitude and unwrapped-phase pans 0, modes
    // off, zoom lines and read-out hidden, the picture black.
    void ResetViewState();
    void SetTitle(int kind);
    void LayoutPlotArea();
    void LayoutToolBar();
    void SetLinLogPictures();
    void SetModePictures();
    void FillTraceSelector();
    void RedrawPlot();
    void ShowAxisLimits();
    PlotRangeRecord* Record(int kind);
    const PlotRangeRecord* Record(int kind) const;
    bool RangeUsable(int kind) const;
    QChar DecimalSeparator() const;
    // `paint` over the kept picture, without antialiasing, then shown;
    // nothing (false) during a redraw, while drawing is off or before the
    // first picture.
    bool PaintOverPicture(const std::function<void(QPainter&)>& paint);
    // The curve mapping of the shown kind for a trace drawn over the grid
    // (the view's own scale); updates the axis state as the drawing does.
    plot::CurveMapping KindCurveMapping();
    // One polyline in the trace pen: full colour and 2 pixels in front,
    // dimmed and 1 pixel behind.
    void DrawPolyline(QPainter& painter, const plot::CurveMapping& mapping, std::span<const double> y,
                      std::span<const double> x, uint32_t colour, bool front);
    // The traces of the shown kind from the last position to the first
    // (which ends on top), each present one handed to `draw` with its index
    // and whether it is in front; true when any trace of the kind is present.
    bool ForEachTraceBackToFront(const std::function<void(int trace, bool front)>& draw);

    PlotFamilyData& data_;
    WizardPlotHost& host_;
    const PlotViewStyle style_;

    // Properties.
    int plotType_ = 1;
    int plotIdx_ = 0;
    bool plotEnabled_ = false;

    std::array<int, 6> xScaleMode_{};
    plot::FrequencySpan span_;
    PlotAxisState axis_;
    std::array<plot::ViewHistory, 4> histories_;
    std::array<double, 4> axisReference_{};
    bool zoomDragMode_ = false;
    bool shiftDragMode_ = false;
    double panStep_ = 0.5;
    PlotTraceTables traces_;
    std::vector<plot::PlotPoint> points_, scratch_;

    // Children.
    QWidget* pic_ = nullptr;
    UCSelTrace* selector_ = nullptr;

private:
    // Kind index of a navigated kind's history and reference: 0 time,
    // 1 magnitude, 2 unwrapped phase, 3 group delay; -1 for the others.
    static int NavSlot(int kind);

    void PlaceKindSelector();
    void DrawPlot();
    void ApplyLabels(const std::array<plot::GridLabel, 16>& y, const std::array<plot::GridLabel, 21>& x);
    void WarnWrongValue();
    void ApplyTypedLimit(int box);
    bool TraceFilesKept(int idx) const;
    void WriteTraces(int idx, bool positions);
    void PushView(int kind);
    void RestartView(int kind);
    void RestoreView(int kind, const plot::ViewRange& view);
    plot::ViewRange CurrentView(int kind) const;
    void FinishFit(int kind);
    void AreaDragStep(const plot::DragMove& move);
    void ApplyAreaZoom(int kind, double a, double b);
    void PlaceAreaLines(int kind, double a, double b);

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
    bool drawing_ = false;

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
