/*
 * Calculation-family plot view built on WizardPlotView. It draws the engine's result curves for
 * the current plot kind and overlays the correction amount curve on its own fixed scale. Two
 * ScaleFrame widgets on the picture show the amount scale and the PEQ gain scale. CalcTraceCurve
 * picks each trace's values and axis from the shared EngineResultCurves, and DrawTraces walks the
 * traces back to front before showing or hiding the frames, cursors and range markers that belong
 * to the kind. Cursors and markers go through a CalcPlotMarkers object set by SetMarkers, with
 * defaultMarkers_ used for null. InitPlot is accepted only once, with an index of 0..2 and a kind
 * of 0..5.
 */
#include "wizard/plots/UCPlotCalcolate.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotPainter.h"
#include "plotcore/PointMapper.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo {

using namespace olvo::plot;

namespace {

// Colours in the 0x00BBGGRR form that BgrColour converts: the first is used for the amount curve
// and its scale, the second for the gain scale's marks.
constexpr uint32_t kAmountColour = 0x1CA0FA;
constexpr uint32_t kTargetFrameColour = 0x00C000;
// The correction amount curves are drawn on their own fixed scale.
constexpr int kAmountTrace = 255;

PlotViewStyle CalcStyle()
{
    // The family, selector variant and plot-kind menu owner that WizardPlotView takes at
    // construction for a calculation view.
    PlotViewStyle s;
    s.family = PlotFamily::Calculation;
    s.selector = SelectorVariant::Calculation;
    s.menuOwner = kMenuOwnerCalculation;
    s.name = "calculation plot";
    s.labelXWidth = 54;
    return s;
}

} // namespace

// A small scale at the left edge of the picture: three marks on an axis
// with four ticks, over a black ground in a grey frame.
class ScaleFrame : public QWidget {
public:
    // The frame starts at 30 by 100 pixels, and LayoutExtras later sets its height and top; it
    // ignores the mouse so that clicks reach the picture below it.
    ScaleFrame(std::array<const char*, 3> marks, QColor markColour, QColor lineColour, QWidget* parent)
        : QWidget(parent), marks_(marks), markColour_(markColour), lineColour_(lineColour)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(30, 100);
    }
    QColor LineColour() const { return lineColour_; }
    // Marks and axis take one colour, so LineColour afterwards reports the colour last set here.
    void SetColour(QColor c)
    {
        lineColour_ = c;
        markColour_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double h = height();
        // Filling black inside the rectangle leaves a one-pixel grey border.
        p.fillRect(rect(), QColor(130, 129, 132));
        p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::black);
        p.setFont(PlotLabelFont(9));
        const double lh = QFontMetricsF(p.font()).height();
        // Mark centres sit at 1.5, 6 and 10.5 twelfths of the height, which for h = 100 are rows
        // 12.5, 50 and 87.5.
        const double centres[] = {h * 1.5 / 12, h * 6 / 12, h * 10.5 / 12};
        p.setPen(markColour_);
        for (int i = 0; i < 3; ++i)
            p.drawText(QRectF(1, centres[i] - lh / 2, 18, lh), Qt::AlignRight | Qt::AlignVCenter,
                       QString::fromLatin1(marks_[static_cast<size_t>(i)]));
        p.setPen(QPen(lineColour_, 1));
        // The axis runs from the top of the first mark's text to the bottom of the last mark's
        // text.
        p.drawLine(QPointF(23.5, centres[0] - lh / 2), QPointF(23.5, centres[2] + lh / 2));
        // Ticks fall between the marks at 3, 4.5, 7.5 and 9 twelfths, which are rows 25, 37.5,
        // 62.5 and 75 for h = 100.
        for (double f : {3.0, 4.5, 7.5, 9.0})
            p.drawLine(QPointF(21, h * f / 12), QPointF(26, h * f / 12));
    }

private:
    std::array<const char*, 3> marks_;
    QColor markColour_;
    QColor lineColour_;
};

std::optional<CalcCurve> CalcTraceCurve(const EngineResultCurves& c, int kind, int trace, bool linear)
{
    // Picks the linear frequency axis when linear is true and the logarithmic one otherwise.
    auto axis = [linear](const ResultFrequencyAxis& a) -> const std::vector<double>& {
        return linear ? a.linear : a.log;
    };
    auto make = [](const std::vector<double>& y, const std::vector<double>& x) -> std::optional<CalcCurve> {
        // A curve with empty values or an empty axis gives no curve, and DrawTraces then skips it.
        if (y.empty() || x.empty())
            return std::nullopt;
        return CalcCurve{y, x};
    };
    auto ofKind = [kind](const ResultFrequencyCurves& f) -> const std::vector<double>& {
        // For the phase kinds, 2 selects phase, 3 unwrapped phase and any other kind group delay.
        return kind == 2 ? f.phase : kind == 3 ? f.unwrappedPhase : f.groupDelay;
    };
    switch (kind) {
    case 0: {
        // Time traces take their linear or decibel values, always on their own time axis.
        auto time = [&](const ResultTimeCurve& t) { return make(linear ? t.linear : t.decibel, t.axis); };
        switch (trace) {
        case 0: return time(c.irTime);
        case 1: return time(c.irCTime);
        // The window trace has only one set of values, used in either mode; DrawCurve converts it
        // to decibels when needed.
        case 2: return make(c.irCWindow, c.irCWindowAxis);
        case 3: return time(c.aeqTime);
        case 4: return time(c.irCEqualizedTime);
        default: return std::nullopt;
        }
    }
    case 1:
        switch (trace) {
        // Trace numbers follow the calculation magnitude names: IR uses the IR axis, the cut
        // curves the cut axis, and all the others the result axis.
        case 0: return make(c.ir.magnitude, axis(c.irAxis));
        case 1: return make(c.irC.magnitude, axis(c.cutAxis));
        case 3: return make(c.irCS.magnitude, axis(c.cutAxis));
        case 4: return make(c.target, axis(c.resultAxis));
        case 5: return make(c.aeq.magnitude, axis(c.resultAxis));
        case 6: return make(c.irCEqualized.magnitude, axis(c.resultAxis));
        case 7: return make(c.postEq, axis(c.resultAxis));
        case 8: return make(c.targetPostEq, axis(c.resultAxis));
        case 9: return make(c.irCSEqualized.magnitude, axis(c.resultAxis));
        default: return std::nullopt;   // "IR-S" is never drawn
        }
    case 2:
    case 3:
    case 4:
        switch (trace) {
        // Trace numbers follow the calculation phase names, and trace 2 is not drawn.
        case 0: return make(ofKind(c.ir), axis(c.irAxis));
        case 1: return make(ofKind(c.irC), axis(c.cutAxis));
        case 3: return make(ofKind(c.irCS), axis(c.cutAxis));
        case 4: return make(ofKind(c.aeq), axis(c.resultAxis));
        case 5: return make(ofKind(c.irCEqualized), axis(c.resultAxis));
        case 6: return make(ofKind(c.irCSEqualized), axis(c.resultAxis));
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

UCPlotCalcolate::UCPlotCalcolate(CalcPlotShared& shared, WizardPlotHost& window, CalcPlotHost& host, QWidget* parent)
    : WizardPlotView(CalcStyle(), shared, window, parent), shared_(shared), calcHost_(&host)
{
    // The gain scale is marked ±15 and the amount scale 0..100; both are children of the picture
    // so they sit on top of the plot.
    frameInternal_ = new ScaleFrame({"+15", "0", "-15"}, BgrColour(kTargetFrameColour), BgrColour(0x008000), pic_);
    frameAeq_ = new ScaleFrame({"100", "50", "0"}, BgrColour(kAmountColour), BgrColour(kAmountColour), pic_);
    // The gain frame starts hidden, and DrawMagnitudeOverlay shows it while a PEQ is selected.
    frameInternal_->setVisible(false);
    // The zoom lines pass over the scale frames.
    LineAreaSelect(0)->raise();
    LineAreaSelect(1)->raise();
    // LayoutExtras places the frames only when frameInternal_ exists, so this layout runs after
    // both frames have been made.
    LayoutPlotArea();
}

UCPlotCalcolate::~UCPlotCalcolate() = default;

void UCPlotCalcolate::SetMarkers(CalcPlotMarkers* markers)
{
    // A null argument selects defaultMarkers_, so markers_ is never null after this call.
    markers_ = markers != nullptr ? markers : &defaultMarkers_;
}

// ---- properties -----------------------------------------------------------

void UCPlotCalcolate::SetUcShowCursor(bool value)
{
    // The stored value is what kind switches and redraws restore; DrawTraces also requires the
    // Target trace to be visible.
    showCursor_ = value;
    ShowCursor(value);
}

void UCPlotCalcolate::SetUcShowCursorPost(bool value)
{
    // Stored the same way; DrawTraces shows this cursor only while the PostEQ trace is visible.
    showCursorPost_ = value;
    ShowCursorPost(value);
}

void UCPlotCalcolate::SetUcShowCursorSmooth(bool value)
{
    showCursorSmooth_ = value;
    // The smooth cursor mode comes from the current kind's entry in smoothCursorMode_.
    ShowCursorSmooth(value, SmoothCursorMode(plotType_));
}

void UCPlotCalcolate::SetUcPlotType(int value)
{
    // A kind outside 0..5 is only logged, and the view stays unchanged.
    if (value < 0 || value > 5) {
        qWarning() << "calculation plot" << plotIdx_ << ": plot kind" << value << "refused";
        return;
    }
    plotType_ = value;
    SetTitle(value);
    RefreshPlotKindView();
    // Only the magnitude kind shows the two cursors; every other kind hides them, whatever is
    // stored.
    if (value == kKindMagnitude) {
        ShowCursor(showCursor_);
        ShowCursorPost(showCursorPost_);
    } else {
        ShowCursor(false);
        ShowCursorPost(false);
    }
}

void UCPlotCalcolate::ShowCursor(bool fmode)
{
    markers_->ShowCursor(fmode);
}

void UCPlotCalcolate::ShowCursorPost(bool fmode)
{
    markers_->ShowCursorPost(fmode);
}

void UCPlotCalcolate::ShowCursorSmooth(bool fmode, int tipeGrid)
{
    markers_->ShowCursorSmooth(fmode, tipeGrid);
}

int UCPlotCalcolate::SmoothCursorMode(int kind) const
{
    // InitPlot sets this to 255 for time, 0 for magnitude and 1 for the three phase kinds; outside
    // 0..4 it gives 255, the value MenuPlotType passes for the time kind.
    return kind >= 0 && kind <= 4 ? smoothCursorMode_[static_cast<size_t>(kind)] : 255;
}

// ---- set-up ---------------------------------------------------------------

void UCPlotCalcolate::InitPlot(int tPlotIdx, int tplotType, bool tPlotEnabled)
{
    // The window sets an instance up once; what its axis labels and trace
    // tables hold then is not to be rebuilt under it.
    if (initPlotDone_ || tPlotIdx < 0 || tPlotIdx > 2 || tplotType < 0 || tplotType > 5) {
        qWarning() << "calculation plot: InitPlot(" << tPlotIdx << tplotType << ") refused";
        return;
    }
    initPlotDone_ = true;
    smoothCursorMode_ = {255, 0, 1, 1, 1};
    plotType_ = tplotType;
    plotEnabled_ = tPlotEnabled;
    plotIdx_ = tPlotIdx;
    frameAeq_->setVisible(false);
    // Both sides start cleared: as DrawTraces uses them, side 0 is magnitude and side 1 is the
    // phase kinds, for the smooth cursors, range markers and amount points alike.
    markers_->ShowCursorSmooth(false, 0);
    markers_->ShowCursorSmooth(false, 1);
    markers_->SetCorrRangeMarkersVisible(0, false);
    markers_->SetCorrRangeMarkersVisible(1, false);
    markers_->HideAmountPoints(0);
    markers_->HideAmountPoints(1);
    // The view state is reset before the kind view is refreshed and the area laid out, so both of
    // those work from the new kind and index.
    ResetViewState();
    RefreshPlotKindView();
    LayoutPlotArea();
}

void UCPlotCalcolate::InitCurve(int nTime, int nMod, int nPhase, int nUnwr, int nGd)
{
    // The counts are given per kind, in the order time, magnitude, phase, unwrapped phase, group
    // delay.
    InitCurveTables({nTime, nMod, nPhase, nUnwr, nGd});
}

void UCPlotCalcolate::AddCurve(int ix, int nTypePlot, uint32_t colour)
{
    MarkCurve(ix, nTypePlot, colour);
}

void UCPlotCalcolate::RefreshColorCurve()
{
    // Colours are copied only once the trace tables report a size.
    if (traces_.Sized())
        traces_.RefreshColours(shared_.colourTables);
    // The gain frame goes back to the Target colour, and DrawMagnitudeOverlay switches it to
    // PostEQ when that PEQ is the selected one.
    SetScaleFrameColors(0);
    RefreshPlotKindView();
    RedrawPlot();
}

void UCPlotCalcolate::SetScaleFrameColors(int mode)
{
    // Mode 0 takes the Target slot and mode 1 the PostEQ slot.
    const int slot = mode == 0 ? kTargetColorSlot : kPostEqColorSlot;
    const uint32_t c = shared_.traceColors[static_cast<size_t>(slot)];
    // An unchanged colour returns early, so the PEQ marks are recoloured only when the frame's
    // colour really changes.
    if (frameInternal_->LineColour() == BgrColour(c))
        return;
    frameInternal_->SetColour(BgrColour(c));
    markers_->RecolourPeqMarks(mode, c);
}

// ---- plot kind, tool bar ------------------------------------------------------

void UCPlotCalcolate::MenuPlotType(int index)
{
    // Nothing changes when SwitchKind refuses the kind.
    if (!SwitchKind(index))
        return;
    if (index == kKindMagnitude) {
        ShowCursor(showCursor_);
        ShowCursorPost(showCursorPost_);
        // The smooth cursor uses mode 0 on magnitude, 255 with the cursor hidden on time, and 1 on
        // the phase kinds, the same values as smoothCursorMode_.
        ShowCursorSmooth(showCursorSmooth_, 0);
        markers_->SetFocusCorrMagn();
    } else if (index == kKindTime) {
        ShowCursor(false);
        ShowCursorPost(false);
        ShowCursorSmooth(false, 255);
    } else {
        ShowCursor(false);
        ShowCursorPost(false);
        ShowCursorSmooth(showCursorSmooth_, 1);
        markers_->SetFocusCorrPhase();
    }
    // Both correction cursors are refreshed whichever kind is chosen.
    markers_->ShowCursorAeqCorrCur();
    markers_->ShowCursorAeqCorrCurPhase();
    LayoutToolBar();
}

void UCPlotCalcolate::AfterTraceOrderTaken()
{
    // The trace files hold the choice at once: the page's next layout reads
    // them back (after a new IR, on every return to the page), and so does
    // the next start.
    calcHost_->SaveAllPlotTraces();
}

void UCPlotCalcolate::AfterScaleModeChanged()
{
    // The correction cursors belong only to the frequency kinds.
    if (plotType_ == kKindTime)
        return;
    // Reads one of the host's four limit boxes; text that is not a number gives 0.
    auto limit = [this](int box) { return ReadNumber(calcHost_->TextFreqMinMax(box)).value_or(0.0); };
    if (shared_.showCorrectionAmount[0] && plotType_ == kKindMagnitude) {
        // Boxes 0 and 1 bound the magnitude correction range and boxes 2 and 3 the phase range;
        // the phase branch runs whenever its amount is shown and the magnitude branch did not run,
        // even on the magnitude kind.
        markers_->SetCursorCorr(0, limit(0), limit(1));
        markers_->ShowCursorAeqCorrCur();
    } else if (shared_.showCorrectionAmount[1]) {
        markers_->SetCursorCorr(1, limit(2), limit(3));
        markers_->ShowCursorAeqCorrCurPhase();
    }
}

std::pair<double, double> UCPlotCalcolate::DefaultTimeRange() const
{
    return {shared_.irTimeSpan[0], shared_.irTimeSpan[1]};
}

bool UCPlotCalcolate::FitRange(int kind, PlotRangeRecord& rec)
{
    switch (kind) {
    // Magnitude fits to the shared level tables; unwrapped phase and group delay leave the fitting
    // to the host; time and phase return false.
    case kKindMagnitude: FitMagnitudeToLevels(rec, shared_.levels); return true;
    case kKindUnwrappedPhase: calcHost_->CheckMinMaxPlotUnWrap(); return true;
    case kKindGroupDelay: calcHost_->CheckMinMaxPlotGroupDly(); return true;
    default: return false;
    }
}

// ---- layout -----------------------------------------------------------------

void UCPlotCalcolate::LayoutExtras(int /*picWidth*/, int picH)
{
    // These are set before the null check, so the scale factors hold even before any frame exists.
    pixelsPerTwipX_ = 1.0 / kTwipsPerPixel;
    pixelsPerTwipY_ = 1.0 / kTwipsPerPixel;
    if (frameInternal_ == nullptr)
        return;
    // The frames span 8/12 of the picture height, centred on it, so with picH = 300 they are 200
    // high with their top at 50.
    const int frameH = static_cast<int>(std::lround(picH * 8.0 / 12.0));
    const int frameTop = static_cast<int>(std::lround(picH / 2.0 - picH * 8.0 / 24.0));
    frameInternal_->setGeometry(2, frameTop, frameInternal_->width(), frameH);
    // The amount frame keeps the x that the drawing code gave it; only x = 0 counts as unplaced
    // and is moved to 2.
    frameAeq_->setGeometry(frameAeq_->x() == 0 ? 2 : frameAeq_->x(), frameTop, frameAeq_->width(), frameH);
}

// ---- mapping ------------------------------------------------------------------

double UCPlotCalcolate::FrequencyToX(double frequency)
{
    // Maps through span_ using the current kind's scale mode and the picture width.
    return FrequencyToColumn(span_, XScaleMode(plotType_), axis_.PicWidth, frequency, axis_.XScale);
}

double UCPlotCalcolate::PeqGainToY(double gain) const
{
    // Positive gain lies above the zero row: with PeqZeroRow 150, PeqGainScale 2 and a gain of 3
    // the row is 150 - 60 = 90.
    return axis_.PeqZeroRow - gain * axis_.PeqGainScale * 10.0;
}

// ---- drawing ------------------------------------------------------------------

void UCPlotCalcolate::DrawTraces(QPainter& painter)
{
    const int kind = plotType_;
    // Before the traces: the markers the kind does not show.
    if (kind == kKindMagnitude) {
        // Markers the kind does not use are hidden before drawing, so they do not stay behind from
        // another kind.
        markers_->SetIrWindowMarkersVisible(false);
        markers_->SetCorrRangeMarkersVisible(1, false);
    } else if (kind >= kKindPhase && kind <= kKindGroupDelay) {
        markers_->SetIrWindowMarkersVisible(false);
        markers_->SetCorrRangeMarkersVisible(0, false);
    }

    const bool anyCurve = ForEachTraceBackToFront([&](int t, bool front) {
        // Remembered for DrawCurve, which sets its final drawing flag for the front trace.
        frontTraceFlag_ = front ? 1 : 0;
        if (shared_.curves == nullptr)
            return;
        if (const auto curve = CalcTraceCurve(*shared_.curves, kind, t, XScaleMode(kind) == 1))
            DrawCurve(painter, t, curve->y, curve->x, traces_.Curve(kind, t).CurveColor);
    });
    // The IR window markers appear only after the walk reports a curve and the window trace (2) is
    // visible.
    if (kind == kKindTime && anyCurve)
        markers_->SetIrWindowMarkersVisible(TraceVisible(kKindTime, 2));

    // After the traces: scale frames, amounts and markers of the kind.
    const bool linear = XScaleMode(kind) == 1;
    // The time kind shows no scale frame, no cursor and no correction range marker.
    if (kind == kKindTime) {
        frameInternal_->setVisible(false);
        frameAeq_->setVisible(false);
        ShowCursor(false);
        ShowCursorPost(false);
        markers_->SetCorrRangeMarkersVisible(0, false);
        markers_->SetCorrRangeMarkersVisible(1, false);
    } else if (kind == kKindMagnitude) {
        DrawMagnitudeOverlay(painter);
        // Side 0's range markers and amount points follow the magnitude amount switch.
        if (shared_.showCorrectionAmount[0]) {
            markers_->SetCorrRangeMarkersVisible(0, true);
            markers_->UpdateAmountPoints(0);
        } else {
            markers_->SetCorrRangeMarkersVisible(0, false);
            markers_->HideAmountPoints(0);
        }
        // The Target (4) and PostEQ (7) cursors each need both the stored setting and a visible
        // trace.
        ShowCursor(showCursor_ && TraceVisible(kKindMagnitude, 4));
        ShowCursorPost(showCursorPost_ && TraceVisible(kKindMagnitude, 7));
    } else if (kind >= kKindPhase && kind <= kKindGroupDelay) {
        if (!frameInternal_->isHidden())
            frameInternal_->setVisible(false);
        ShowCursor(false);
        ShowCursorPost(false);
        // The amount curve needs both the phase amount switch and engine results.
        const bool amount = shared_.showCorrectionAmount[1] && shared_.curves != nullptr;
        if (amount) {
            const ResultFrequencyAxis& axis = shared_.curves->resultAxis;
            DrawCurve(painter, kAmountTrace, shared_.curves->amountPhase, linear ? axis.linear : axis.log,
                      kAmountColour);
            // The phase kinds show no gain frame, so the amount frame moves to the left edge.
            frameAeq_->move(2, frameAeq_->y());
        }
        // Visibility changes only when it differs from the wanted state.
        if (frameAeq_->isHidden() == amount)
            frameAeq_->setVisible(amount);
        if (shared_.showCorrectionAmount[1]) {
            markers_->SetCorrRangeMarkersVisible(1, true);
            markers_->UpdateAmountPoints(1);
        } else {
            markers_->SetCorrRangeMarkersVisible(1, false);
            markers_->HideAmountPoints(1);
        }
    }
}

void UCPlotCalcolate::RedrawMagnitudeOverlay()
{
    // Paints only the overlay over the kept picture, and only on the magnitude kind.
    if (plotType_ == kKindMagnitude)
        PaintOverPicture([this](QPainter& painter) { DrawMagnitudeOverlay(painter); });
}

void UCPlotCalcolate::DrawMagnitudeOverlay(QPainter& painter)
{
    bool gainFrame = false;
    // Target's PEQ comes first; the PostEQ frame is used only when Target's conditions are not
    // met.
    if (TraceVisible(kKindMagnitude, 4) && calcHost_->PeqRowsReady(0) && markers_->IsPEQSelected()) {
        SetScaleFrameColors(0);
        gainFrame = true;
    } else if (TraceVisible(kKindMagnitude, 7) && calcHost_->PeqRowsReady(1) && markers_->IsPEQPostSelected()) {
        SetScaleFrameColors(1);
        gainFrame = true;
    }
    if (frameInternal_->isHidden() == gainFrame)
        frameInternal_->setVisible(gainFrame);
    // Without the magnitude amount or engine results, the amount frame is hidden and nothing more
    // is drawn.
    if (!shared_.showCorrectionAmount[0] || shared_.curves == nullptr) {
        if (!frameAeq_->isHidden())
            frameAeq_->setVisible(false);
        return;
    }
    const ResultFrequencyAxis& axis = shared_.curves->resultAxis;
    DrawCurve(painter, kAmountTrace, shared_.curves->amountMagnitude,
              XScaleMode(kKindMagnitude) == 1 ? axis.linear : axis.log, kAmountColour);
    if (frameAeq_->isHidden())
        frameAeq_->setVisible(true);
    // Next to a shown gain frame, the amount frame sits 4 pixels to its right, so a gain frame at
    // x 2 and 30 wide puts it at 36.
    const int left = gainFrame ? frameInternal_->x() + frameInternal_->width() + 4 : 2;
    if (frameAeq_->x() != left)
        frameAeq_->move(left, frameAeq_->y());
}

void UCPlotCalcolate::DrawCurve(QPainter& painter, int trace, std::span<const double> y, std::span<const double> x,
                                uint32_t colour)
{
    const int kind = plotType_;
    const double H = pic_->height();
    std::span<const double> values = y;
    CurveMapping m;
    // The amount trace number lies outside every kind's trace range, and it selects the fixed
    // amount mapping; any kind other than magnitude maps the amount as kind 3.
    if (trace == kAmountTrace) {
        // The amounts keep their own fixed scale whatever the view: half the
        // height per unit, 0 at three quarters of the height.
        m.kindCode = kind == kKindMagnitude ? kKindMagnitude : kKindUnwrappedPhase;
        m.scaleMode = XScaleMode(kind);
        m.width = static_cast<int>(std::lround(axis_.PicWidth));
        m.height = static_cast<int>(H);
        m.xScale = axis_.XScale;
        m.xOrigin = span_.Origin(m.scaleMode == 1);
        m.yScale = H / 2.0;
        m.yZeroRow = H * 9.0 / 12.0;
        m.yOffset = 0.0;
    } else {
        // Kinds outside the range from time to group delay are not drawn.
        if (kind < kKindTime || kind > kKindGroupDelay)
            return;
        m = KindCurveMapping();
        if (kind == kKindTime && XScaleMode(kKindTime) != 1 && trace == 2) {
            // The window's shape comes in linear form only.
            decibels_.resize(std::min(x.size(), y.size()));
            for (size_t i = 0; i < decibels_.size(); ++i)
                decibels_[i] = 20.0 * PlotLog10(std::fabs(y[i]));
            values = decibels_;
        }
    }
    // The final flag is set for the amount curve and for the front trace.
    DrawPolyline(painter, m, values, x, colour, trace == kAmountTrace || frontTraceFlag_ != 0);

    // Every time trace that is drawn places the IR window markers again.
    if (kind == kKindTime && trace != kAmountTrace) {
        const PlotRangeRecord* rec = Record(kKindTime);
        const double origin = rec->XMin - AxisReference(kKindTime) * 0.001;
        // Positions are (time - origin) × XScale × 1000, so with origin 0, XScale 2 and a start of
        // 0.01 the marker lands at 20.
        markers_->PlaceIrWindowMarkers((shared_.irWindowStart - origin) * axis_.XScale * 1000.0,
                                       (shared_.irWindowStop - origin) * axis_.XScale * 1000.0);
    }
}

// ---- accessors for the window's layout and tests ----------------------------------------

QWidget* UCPlotCalcolate::FrameScaleInternal() const
{
    return frameInternal_;
}

QWidget* UCPlotCalcolate::FrameScaleAEQ() const
{
    return frameAeq_;
}

} // namespace olvo
