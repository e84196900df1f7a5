// WizardPlotView's painting: the kept picture, the grid and labels of the
// kind, the traces back to front.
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

// ---- drawing ------------------------------------------------------------------

void WizardPlotView::PaintPic(QPainter& painter)
{
    // The black fill shows wherever the kept picture does not cover the widget.
    painter.fillRect(pic_->rect(), Qt::black);
    painter.drawImage(QPointF(0, 0), image_);
}

void WizardPlotView::RedrawPlot()
{
    if (plotEnabled_) {
        // redrawCount_ counts only redraws made while the plot is enabled.
        ++redrawCount_;
        // A failed step must not leave the slot that asked for the redraw;
        // the next redraw starts from a clean picture.
        try {
            DrawPlot();
        } catch (const std::exception& e) {
            qWarning() << style_.name << plotIdx_ << ": redraw failed:" << e.what();
        }
    }
    // The selector is shown while the plot is enabled and hidden otherwise; it is touched only
    // when its state differs.
    if (selector_ != nullptr && selector_->isHidden() == plotEnabled_)
        selector_->setVisible(plotEnabled_);
    if (plotEnabled_)
        pic_->update();
}

void WizardPlotView::ApplyLabels(const std::array<GridLabel, 16>& y, const std::array<GridLabel, 21>& x)
{
    auto apply = [](SkinLabel* label, const GridLabel& g) {
        // Visibility follows every label. A label not placed keeps its caption and position, and
        // the setters run only on a change.
        if (label->isHidden() == g.visible)
            label->setVisible(g.visible);
        if (!g.placed)
            return;
        if (label->Caption() != g.text)
            label->SetCaption(g.text);
        const QPoint at(static_cast<int>(std::lround(g.left)), static_cast<int>(std::lround(g.top)));
        if (label->pos() != at)
            label->move(at);
    };
    for (size_t i = 0; i < y.size(); ++i)
        apply(labelY_[i], y[i]);
    for (size_t i = 0; i < x.size(); ++i)
        apply(labelX_[i], x[i]);
}

bool WizardPlotView::PaintOverPicture(const std::function<void(QPainter&)>& paint)
{
    // Nothing is painted while DrawPlot runs, while the plot is disabled or before a picture
    // exists; the painter ends before the repaint is asked.
    if (drawing_ || !plotEnabled_ || image_.isNull())
        return false;
    {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        paint(painter);
    }
    pic_->update();
    return true;
}

void WizardPlotView::DrawPlot()
{
    // What the drawing sets off (a marker's selection) paints nothing over
    // a picture still being drawn.
    drawing_ = true;
    const auto done = qScopeGuard([this] { drawing_ = false; });
    // points_ is cleared first, so CurvePoints is empty when no curve ends up drawn.
    points_.clear();
    const int w = pic_->width(), h = pic_->height();
    const qreal dpr = pic_->devicePixelRatioF();
    // The picture is sized in device pixels and is at least 1 by 1. Example: 400 by 300 at ratio
    // 1.5 gives 600 by 450.
    const QSize pixels(static_cast<int>(std::lround(w * dpr)), static_cast<int>(std::lround(h * dpr)));
    if (image_.size() != pixels)
        image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::black);
    // A picture of zero size stays black, and the labels are left as they were.
    if (w <= 0 || h <= 0)
        return;

    const int kind = plotType_;
    KindGridRequest r;
    r.kind = kind;
    r.scaleMode = XScaleMode(kind);
    r.timeLevels = style_.timeLevels;
    CopyRange(Record(kind), r);
    r.axisReference = AxisReference(kind);
    r.span = span_;
    r.width = w;
    r.height = h;
    r.picLeft = pic_->x();
    r.picTop = pic_->y();
    r.xLabelHalfWidth = 0.5 * labelX_[0]->width();
    r.yLabelHalfHeight = 0.5 * labelY_[0]->height();
    r.decimalSeparator = DecimalSeparator();
    const KindGridDisplayList grid = BuildKindGrid(r);
    // The labels, sizes and span are taken even when the grid is incomplete.
    ApplyLabels(grid.yLabels, grid.xLabels);
    axis_.PicWidth = grid.mapping.picWidth;
    axis_.PicHeight = grid.mapping.picHeight;
    span_ = grid.span;
    // A range without a usable span draws no grid and no curve over it.
    if (!grid.complete)
        return;
    axis_.XScale = grid.mapping.xScale;
    axis_.YScale = grid.mapping.yScale;
    axis_.YZeroRow = grid.mapping.yZeroRow;
    axis_.YLabelOffset = grid.mapping.yLabelOffset;
    // The gain scale and its zero row change only when the grid supplies them; otherwise the
    // previous values stay.
    if (grid.mapping.peqGainScale) {
        axis_.PeqGainScale = *grid.mapping.peqGainScale;
        axis_.PeqZeroRow = *grid.mapping.peqZeroRow;
    }

    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(BgrColour(kGridColour), 1));
    for (const GridLine& l : grid.lines)
        painter.drawLine(QLineF(l.x1, l.y1, l.x2, l.y2));
    // The traces are drawn after the grid lines, so they lie over them.
    DrawTraces(painter);
}

bool WizardPlotView::ForEachTraceBackToFront(const std::function<void(int trace, bool front)>& draw)
{
    const int kind = plotType_;
    const int last = traces_.Sized() ? traces_.Last(kind) : -1;
    bool anyCurve = false;
    // Positions are walked from last to 0, so the trace at position 0 is drawn last, on top, and
    // is the only one flagged as front. The result is true when any trace has a curve, shown or
    // not.
    for (int p = last; p >= 0; --p) {
        const int t = traces_.TraceAtPosition(kind, p);
        if (traces_.Curve(kind, t).HasCurve == 0)
            continue;
        anyCurve = true;
        if (TraceVisible(kind, t))
            draw(t, p == 0);
    }
    return anyCurve;
}

CurveMapping WizardPlotView::KindCurveMapping()
{
    const int kind = plotType_;
    CurveMapping m;
    m.kindCode = kind;
    m.scaleMode = XScaleMode(kind);
    m.width = static_cast<int>(std::lround(axis_.PicWidth));
    m.height = pic_->height();
    m.xScale = axis_.XScale;
    m.xOrigin = span_.Origin(m.scaleMode == 1);
    switch (kind) {
    case kKindTime: {
        const PlotRangeRecord* rec = Record(kKindTime);
        // Time: for a width of 800 pixels and a range of 0 to 0.2, XScale is 800 / 200 = 4 pixels
        // per ms. The mapping takes 4000 per second, and the reference in ms is turned into
        // seconds for the shift.
        axis_.XScale = axis_.PicWidth / ((rec->XMax - rec->XMin) * 1000.0);
        axis_.YLabelOffset = 0.0;
        m.xScale = axis_.XScale * 1000.0;
        m.xOrigin = rec->XMin;
        m.xShift = AxisReference(kKindTime) * 0.001;
        break;
    }
    case kKindMagnitude: axis_.YZeroRow = ValueToY(0.0); break;
    case kKindPhase: axis_.YZeroRow = pic_->height() / 2.0; break;
    case kKindUnwrappedPhase:
    case kKindGroupDelay: {
        const PlotRangeRecord* rec = Record(kind);
        // For a height of 400 and a range of -180 to 180, YScale is 400 / 360, about 1.111, and
        // the zero row is 180 * 1.111 = 200. The clamp comes after the zero row is computed.
        axis_.YScale = axis_.PicHeight / (rec->YMax - rec->YMin);
        axis_.YZeroRow = rec->YMax * axis_.YScale;
        if (kind == kKindGroupDelay)
            axis_.YLabelOffset = AxisReference(kKindGroupDelay);
        axis_.YScale = std::clamp(axis_.YScale, -500000.0, 500000.0);
        break;
    }
    default: break;
    }
    m.yScale = axis_.YScale;
    m.yZeroRow = axis_.YZeroRow;
    m.yOffset = kind == kKindTime ? 0.0 : axis_.YLabelOffset;
    return m;
}

// The front trace is drawn in its own colour two pixels wide and the others dimmed and one pixel
// wide; points_ keeps the last curve's pixels.
void WizardPlotView::DrawPolyline(QPainter& painter, const CurveMapping& mapping, std::span<const double> y,
                                  std::span<const double> x, uint32_t colour, bool front)
{
    // Fewer than two points draw no line.
    if (y.size() < 2 || x.size() < 2)
        return;
    MapCurvePolyline(mapping, x, y, points_, scratch_);
    DrawTrace(painter, points_, BgrColour(front ? colour : DimColor(colour)), front ? 2.0 : 1.0);
}

} // namespace olvo
