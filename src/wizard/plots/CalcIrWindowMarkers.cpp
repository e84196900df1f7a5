// The IR window lines of CalcParamMarkers on the time plot.

#include "wizard/plots/CalcParamMarkers.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Cursors.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "wizard/plots/UCPlotCalcolate.h"
#include "wizard/plots/UCSelTrace.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace olvo {

using plot::DragMove;

// ---- IR window ---------------------------------------------------------------------

void CalcParamMarkers::SetIrWindowMarkersVisible(bool visible)
{
    for (UCverticalLine* line : irLine_)
        markers::SetShown(line, visible);
}

void CalcParamMarkers::PlaceIrLine(int i, double left)
{
    // irLeft_ keeps the unrounded left, so later steps and hit tests work from fractional columns.
    // The widget moves to the rounded pixel (10.6 becomes 11), and only when that differs from
    // where it is.
    irLeft_[static_cast<size_t>(i)] = left;
    UCverticalLine* line = irLine_[static_cast<size_t>(i)];
    const QPoint at(static_cast<int>(std::lround(left)), 1);
    if (line->pos() != at)
        line->move(at);
}

void CalcParamMarkers::PlaceIrWindowMarkers(double startColumn, double stopColumn)
{
    // Lines are placed by their left edge, so subtracting kLineHalf puts each line's centre on its
    // column.
    PlaceIrLine(0, startColumn - kLineHalf);
    PlaceIrLine(1, stopColumn - kLineHalf);
}

// Converts seconds to a picture column. It subtracts the time range's XMin (0 when there is no
// record), adds AxisReference scaled by 0.001, then multiplies by windowTimeScale_, which IrDown
// sets to pixels per second. For example, with XMin 0, reference 0, a 500-pixel picture and a
// range of 0 to 0.5, the scale is 1000 and 0.1 s maps to column 100.
double CalcParamMarkers::IrColumnOf(double seconds) const
{
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    const double xMin = rec != nullptr ? rec->XMin : 0.0;
    return (seconds - xMin + plot_.AxisReference(plot::kKindTime) * 0.001) * windowTimeScale_;
}

double CalcParamMarkers::IrTimeOf(double column) const
{
    // The inverse of IrColumnOf. A zero windowTimeScale_ gives only the offset, so it never
    // divides by zero.
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    const double xMin = rec != nullptr ? rec->XMin : 0.0;
    return (xMin - plot_.AxisReference(plot::kKindTime) * 0.001) +
           (windowTimeScale_ != 0.0 ? column / windowTimeScale_ : 0.0);
}

void CalcParamMarkers::ShowIrReadout()
{
    const plot::DragOrigin& o = drag_.Origin();
    // Shows both edges and their difference in milliseconds; readoutValue1 and readoutValue2 hold
    // seconds.
    plot_.SetShowAxis(QStringLiteral("x0=") + Number(o.readoutValue1 * 1000.0) + QStringLiteral("ms; x1=") +
                      Number(o.readoutValue2 * 1000.0) + QStringLiteral("ms; Lenght=") +
                      Number((o.readoutValue2 - o.readoutValue1) * 1000.0) + QStringLiteral("ms"));
}

void CalcParamMarkers::IrDown(int index, QPointF t)
{
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    // Only a time plot with a non-empty time range starts a drag. Otherwise irHeld_ stays false,
    // so IrStep does nothing and IrUp sends no host update.
    if (Kind() != plot::kKindTime || rec == nullptr || !(rec->XMax > rec->XMin))
        return;
    irHeld_ = true;
    drag_.Press();
    // The scale is recomputed on every press, so conversions follow the current picture width and
    // range.
    windowTimeScale_ = plot_.Pic()->width() / (rec->XMax - rec->XMin);
    plot::DragOrigin& o = drag_.Origin();
    o.downX = t.x();
    o.lastX = t.x();
    // The held line's centre is turned back into time. The other edge comes from shared_, so the
    // read-out shows both edges from the start, each rounded to 6 decimals.
    const double c = irLeft_[static_cast<size_t>(index)] + kLineHalf;
    const double time = IrTimeOf(c);
    if (index == 0) {
        o.readoutValue1 = plot::RoundHalfEven(time, 6);
        o.readoutValue2 = plot::RoundHalfEven(shared_.irWindowStop, 6);
    } else {
        o.readoutValue2 = plot::RoundHalfEven(time, 6);
        o.readoutValue1 = plot::RoundHalfEven(shared_.irWindowStart, 6);
    }
    o.dragLeft = c;
    ShowIrReadout();
}

void CalcParamMarkers::IrStep(const DragMove& move)
{
    if (!irHeld_ || !drag_.TakeNewX(move.x))
        return;
    plot::DragOrigin& o = drag_.Origin();
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindTime, Index());
    if (rec == nullptr)
        return;
    // The pointer's offset from downX, in twips, is converted to pixels and added to the dragged
    // column.
    o.dragLeft += (move.x - o.downX) * plot_.PixelsPerTwipX();
    const markers::IrWindowLimits limits{shared_.irWindowReference, shared_.irTimeSpan[0], shared_.irTimeSpan[1]};
    const double reference = plot_.AxisReference(plot::kKindTime) * 0.001;
    double v = 0.0;
    // Index 1 is the stop edge: it is clamped with ClampIrWindowStop and capped at XMax less the
    // reference. The start edge is clamped with ClampIrWindowStart and kept at or above XMin less
    // the reference.
    if (move.index == 1) {
        v = plot::RoundHalfEven(markers::ClampIrWindowStop(IrTimeOf(o.dragLeft), limits), 6);
        v = std::min(v, rec->XMax - reference);
        o.readoutValue2 = v;
        shared_.irWindowStop = v;
    } else {
        v = plot::RoundHalfEven(markers::ClampIrWindowStart(IrTimeOf(o.dragLeft), limits), 6);
        v = std::max(v, rec->XMin - reference);
        o.readoutValue1 = v;
        shared_.irWindowStart = v;
    }
    // Snaps the line back to the clamped value's column, so the line and the read-out agree.
    o.dragLeft = static_cast<float>(IrColumnOf(v));
    PlaceIrLine(move.index == 1 ? 1 : 0, o.dragLeft - kLineHalf);
    ShowIrReadout();
    // The host gets the window on every accepted step, and again on release.
    host_->UpdateIrCutWindow(Index(), static_cast<float>(o.readoutValue1), static_cast<float>(o.readoutValue2));
}

void CalcParamMarkers::IrUp()
{
    // The read-out is hidden and the drag released even when IrDown refused the press; the host
    // update follows only a real drag.
    HideReadout();
    drag_.Release();
    if (!irHeld_)
        return;
    irHeld_ = false;
    const plot::DragOrigin& o = drag_.Origin();
    host_->UpdateIrCutWindow(Index(), static_cast<float>(o.readoutValue1), static_cast<float>(o.readoutValue2));
}

} // namespace olvo
