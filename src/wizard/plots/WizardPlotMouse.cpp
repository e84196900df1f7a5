// WizardPlotView's mouse: the read-out, the area zoom and pan drags, the
// kind switch.
#include "wizard/plots/WizardPlotView.h"
#include "wizard/plots/WizardPlotViewParts.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotPainter.h"
#include "wizard/plots/PlotKindMenu.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

namespace olvo {

using namespace olvo::plot;

// ---- mouse ----------------------------------------------------------------------

void WizardPlotView::SetShowAxis(const QString& caption)
{
    // The label is right-aligned to the picture's right edge and keeps its height.
    labelShowAxis_->SetCaption(caption);
    labelShowAxis_->move(pic_->x() + pic_->width() - labelShowAxis_->width(), labelShowAxis_->y());
    if (labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(true);
    // Raising keeps the read-out above the picture and the area lines.
    labelShowAxis_->raise();
}

void WizardPlotView::hideLabelShowAxis()
{
    if (!labelShowAxis_->isHidden())
        labelShowAxis_->setVisible(false);
}

// For the time kind the two lines are vertical, one pixel wide, at columns a and b; for other
// kinds they are horizontal rows. Positions are rounded to the nearest pixel, so 10.5 gives 11.
// areaLine_ holds the unrounded values that the drag and the release read.
void WizardPlotView::PlaceAreaLines(int kind, double a, double b)
{
    areaLine_ = {a, b};
    const int w = pic_->width(), h = pic_->height();
    for (int i = 0; i < 2; ++i) {
        const int at = static_cast<int>(std::lround(areaLine_[static_cast<size_t>(i)]));
        QWidget* line = lineAreaSelect_[static_cast<size_t>(i)];
        if (kind == kKindTime)
            line->setGeometry(at, 0, 1, h);
        else
            line->setGeometry(0, at, w, 1);
    }
}

void WizardPlotView::PicMouseDown(int /*button*/, int /*shift*/, double x, double y)
{
    const int kind = plotType_;
    // Kinds without a navigation slot take no drag at all.
    if (NavSlot(kind) < 0)
        return;
    const PlotRangeRecord* rec = Record(kind);
    // An area zoom keeps the press-time scale: pixels per ms for the time kind, the row scale
    // otherwise. Every read-out during the drag converts pixels with that scale.
    if (zoomDragMode_) {
        if (!RangeUsable(kind))
            return;
        if (kind == kKindTime) {
            PlaceAreaLines(kind, x, x);
            drag_.Press();
            drag_.Origin().downX = x;
            pressPixelsPerMs_ = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
            const double t = TimeAtColumn(x, rec->XMin, pressPixelsPerMs_);
            SetShowAxis(TimeZoomCaption(t, t, DecimalSeparator()));
        } else {
            PlaceAreaLines(kind, y, y);
            drag_.Origin().downY = y;
            drag_.Press();
            pressScale_ = *KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
            // The view's axis takes the press-time row scale at once.
            axis_.YScale = pressScale_.yScale;
            axis_.YZeroRow = pressScale_.yZeroRow;
            const double v = ValueAtRow(y, pressScale_, AxisReference(kind));
            SetShowAxis(ValueZoomCaption(kind, v, v, DecimalSeparator()));
        }
        lineAreaSelect_[0]->setVisible(true);
        lineAreaSelect_[1]->setVisible(true);
    } else if (shiftDragMode_) {
        drag_.Press();
        lastPan_ = kind == kKindTime ? x : y;
    }
}

void WizardPlotView::PicMouseMove(int button, int shift, double x, double y)
{
    // While the button is held, moves go to the drag recorder and no read-out is made.
    if (drag_.MouseHeld()) {
        drag_.RecordMove(kDragArea, std::nullopt, button, shift, x, y);
        return;
    }
    const int kind = plotType_;
    ReadoutRequest r;
    r.kind = kind;
    r.scaleMode = XScaleMode(kind);
    r.timeLevels = style_.timeLevels;
    r.x = x;
    r.y = y;
    r.width = pic_->width();
    r.height = pic_->height();
    CopyRange(Record(kind), r);
    r.reference = AxisReference(kind);
    r.span = span_;
    r.decimalSeparator = DecimalSeparator();
    const std::optional<QString> caption = ReadoutCaption(r);
    // Without a caption, the scale and the label stay as they were.
    if (!caption)
        return;
    // The read-out leaves the scale of the shown kind as the grid sets it.
    if (const auto s = KindRowScale(kind, r.scaleMode, r.yMin, r.yMax, r.height, style_.timeLevels)) {
        axis_.YScale = s->yScale;
        // For the time kind, the zero row is taken only when the scale mode is 1.
        if (!(kind == kKindTime && r.scaleMode != 1))
            axis_.YZeroRow = s->yZeroRow;
    }
    SetShowAxis(*caption);
}

// The callback is moved out and tick_ cleared before it runs, so a callback that sets a new tick_
// is not erased afterwards.
void WizardPlotView::Timer1Tick()
{
    timer1_->stop();
    std::function<void()> f = std::move(tick_);
    tick_ = nullptr;
    if (f)
        f();
}

void WizardPlotView::AreaDragStep(const DragMove& move)
{
    const int kind = plotType_;
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr)
        return;
    const QChar sep = DecimalSeparator();
    if (zoomDragMode_) {
        if (kind == kKindTime) {
            const double down = drag_.Origin().downX;
            // The lines are ordered so areaLine_[0] is never past areaLine_[1]. Example: a press
            // at x 200 and a move to 150 place them at 150 and 200.
            if (move.x >= down)
                PlaceAreaLines(kind, down, move.x);
            else
                PlaceAreaLines(kind, move.x, down);
            SetShowAxis(TimeZoomCaption(TimeAtColumn(areaLine_[0], rec->XMin, pressPixelsPerMs_),
                                        TimeAtColumn(areaLine_[1], rec->XMin, pressPixelsPerMs_), sep));
        } else {
            const double down = drag_.Origin().downY;
            if (move.y >= down)
                PlaceAreaLines(kind, down, move.y);
            else
                PlaceAreaLines(kind, move.y, down);
            const double ref = AxisReference(kind);
            SetShowAxis(ValueZoomCaption(kind, ValueAtRow(areaLine_[0], pressScale_, ref),
                                         ValueAtRow(areaLine_[1], pressScale_, ref), sep));
        }
    } else if (shiftDragMode_) {
        // Each pan step adds to the slot's axis reference, and lastPan_ moves to the new point, so
        // every step counts only the distance since the last move.
        const size_t slot = static_cast<size_t>(NavSlot(kind));
        if (kind == kKindTime) {
            // The time pan takes no step while the picture width is not yet known.
            if (!RangeUsable(kind) || axis_.PicWidth <= 0.0)
                return;
            panStep_ = TimePanStepMs(move.x - lastPan_, axis_.PicWidth, rec->XMin, rec->XMax);
            axisReference_[slot] += panStep_;
            // The time caption shows the total reference in ms, rounded half-even to three
            // decimals; the value caption below shows only the last step.
            SetShowAxis(ShortNumberText(RoundHalfEven(axisReference_[slot], 3), sep) + QStringLiteral("ms"));
            RedrawPlot();
            lastPan_ = move.x;
            ShowAxisLimits();
        } else {
            const auto s = KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
            if (!s)
                return;
            axis_.YScale = s->yScale;
            panStep_ = ValuePanStep(kind, move.y - lastPan_, s->yScale);
            axisReference_[slot] += panStep_;
            SetShowAxis(ShortNumberText(panStep_, sep) + ValueUnit(kind));
            RedrawPlot();
            ShowAxisLimits();
            lastPan_ = move.y;
        }
    }
}

void WizardPlotView::PicMouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/)
{
    if (drag_.MouseHeld()) {
        drag_.Release();
        // The zoom is applied only when a drag was held in zoom mode on a navigated kind; the
        // read-out is hidden on any release.
        if (zoomDragMode_ && NavSlot(plotType_) >= 0) {
            ApplyAreaZoom(plotType_, areaLine_[0], areaLine_[1]);
            lineAreaSelect_[0]->setVisible(false);
            lineAreaSelect_[1]->setVisible(false);
        }
    }
    labelShowAxis_->setVisible(false);
}

void WizardPlotView::ApplyAreaZoom(int kind, double a, double b)
{
    PlotRangeRecord* rec = Record(kind);
    if (rec == nullptr || !RangeUsable(kind))
        return;
    // The two columns become times on the current scale. A span under 0.0001, in the record's
    // units, is ignored; otherwise the new range enters the view history and is drawn.
    if (kind == kKindTime) {
        const double p = PixelsPerMs(pic_->width(), rec->XMin, rec->XMax);
        axis_.XScale = p;
        const double t0 = TimeAtColumn(a, rec->XMin, p);
        const double t1 = TimeAtColumn(b, rec->XMin, p);
        if (t1 - t0 < 0.0001)
            return;
        rec->XMin = t0;
        rec->XMax = t1;
        PushView(kind);
        RedrawPlot();
        return;
    }
    const RowScale s = *KindRowScale(kind, XScaleMode(kind), rec->YMin, rec->YMax, pic_->height());
    axis_.YScale = s.yScale;
    axis_.YZeroRow = s.yZeroRow;
    // The rows are read with the slot's pan reference, which is then reset to 0 because the new
    // limits already include the pan.
    double& ref = axisReference_[static_cast<size_t>(NavSlot(kind))];
    const double top = ValueAtRow(a, s, ref);
    const double bottom = ValueAtRow(b, s, ref);
    const bool panned = ref != 0.0;
    ref = 0.0;
    if (top == bottom) {
        // A click without a move drops the pan: view and boxes show it at once
        // where the family wants it so, else at the next redraw.
        if (panned && style_.droppedPanShownAtOnce) {
            RedrawPlot();
            ShowAxisLimits();
        }
        return;
    }
    // areaLine_[0] is the upper row, so its value becomes YMax and the lower row's value YMin.
    rec->YMin = bottom;
    rec->YMax = top;
    PushView(kind);
    RedrawPlot();
}

bool WizardPlotView::SwitchKind(int index, bool drawAgain)
{
    // Returns true only when the kind changed. A code outside 0..4 is refused with a warning; the
    // same kind changes nothing and draws nothing.
    if (index < 0 || index > 4) {
        qWarning() << style_.name << plotIdx_ << ": plot kind" << index << "refused";
        return false;
    }
    if (index == plotType_)
        return false;
    plotType_ = index;
    SetTitle(index);
    RefreshPlotKindView();
    if (drawAgain)
        RedrawPlot();
    return true;
}

} // namespace olvo
