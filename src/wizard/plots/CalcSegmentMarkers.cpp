// The target segment of CalcParamMarkers: its two grips and its line.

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

// ---- target segment ----------------------------------------------------------

bool CalcParamMarkers::SegmentShown() const { return segHandle_[0]->isVisible(); }

// Hides both grips and the line and clears this plot's slot in the shared segment-drag flags, so
// the rest of the page sees no segment drag in progress.
void CalcParamMarkers::HideCursorSeg()
{
    for (MarkerGrip* h : segHandle_)
        markers::SetShown(h, false);
    markers::SetShown(segLine_, false);
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
}

// Left and Top are a grip's corner, and adding kGripHalf gives its centre, so the line joins the
// two grip centres; every Place call subtracts the same half to centre a grip on its point.
void CalcParamMarkers::UpdateSegLine()
{
    const double h = kGripHalf;
    segLine_->SetEnds(QPointF(segHandle_[0]->Left() + h, segHandle_[0]->Top() + h),
                      QPointF(segHandle_[1]->Left() + h, segHandle_[1]->Top() + h));
}

// Any of the three texts that does not parse leaves every member and grip as it was. The start
// grip sits at the magnitude axis reference, and the stop grip sits at the reference plus the
// rise.
void CalcParamMarkers::SetCursorSeg(int indexSeg)
{
    if (Rows() == nullptr)
        return;
    const aeq::GridRow* row = TableRow(Rows()->TargetSeg(), indexSeg);
    if (row == nullptr)
        return;
    const std::optional<double> start = ReadLocaleNumber(ColumnText(row->strCol1));
    const std::optional<double> stop = ReadLocaleNumber(ColumnText(row->strCol2));
    const std::optional<double> slope = ReadLocaleNumber(ColumnText(row->strCol3));
    if (!start || !stop || !slope)
        return;  // the window passes committed rows only
    segIndex_ = indexSeg;
    // A start of 0 would make the log2 ratio and the start column infinite, so 0.1 Hz stands in
    // for it.
    segStartFreq_ = *start == 0.0 ? 0.1 : *start;
    segStopFreq_ = *stop;
    segOctaves_ = plot::PlotLog2(segStopFreq_ / segStartFreq_);
    const double h = kGripHalf;
    const double reference = plot_.AxisReference(plot::kKindMagnitude);
    segHandle_[0]->Place(plot_.FrequencyToX(segStartFreq_) - h, plot_.ValueToY(reference) - h);
    // The rise is slope times octaves, rounded to 0.1 dB. For example, start 100, stop 400 and
    // slope -3 give 2 octaves and a rise of -6.0, so the stop grip sits 6 dB below the reference.
    segRise_ = (*slope == 0.0 || segOctaves_ == 0.0) ? 0.0 : plot::RoundHalfEven(*slope * segOctaves_, 1);
    segHandle_[1]->Place(plot_.FrequencyToX(segStopFreq_) - h, plot_.ValueToY(reference + segRise_) - h);
    UpdateSegLine();
    // The grips are placed on every kind but shown only on the magnitude plot.
    if (Kind() == plot::kKindMagnitude) {
        markers::SetShown(segLine_, true);
        for (MarkerGrip* handle : segHandle_) {
            markers::SetShown(handle, true);
            handle->raise();
        }
        KeepSelectorInFront();
    }
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
}

// The level is taken relative to the axis reference, using the 0 dB row and the pixels-per-unit
// scale that SegmentDown captured. With a scale of 10, a zero row of 200, row 150 and reference 0,
// the level is 5. The result is meaningful only after a press.
double CalcParamMarkers::SegLevelAt(double row) const
{
    return (segYZeroRow_ - row - plot_.AxisReference(plot::kKindMagnitude) * segYScale_) / segYScale_;
}

// The frequency under the column is rounded half-even to whole hertz and passed through float. No
// frequency, or a result of 0, gives float 0.1 widened to double, so it still compares equal after
// a float cast.
double CalcParamMarkers::SegFrequencyAt(double column) const
{
    const std::optional<double> f = FrequencyAt(column);
    const double whole = f ? static_cast<float>(plot::RoundHalfEven(*f)) : 0.0;
    return whole == 0.0 ? static_cast<double>(0.1F) : whole;
}

// The scale is picture height over the magnitude record's Y span. A missing record or a zero span
// gives 1. The rows of +100 and -100 are kept for clamping the stop grip during the drag.
void CalcParamMarkers::SegmentDown(int /*index*/, QPointF t)
{
    PressAt(t);
    const PlotRangeRecord* rec = shared_.ranges.Record(plot::kKindMagnitude, Index());
    const double span = rec != nullptr ? rec->YMax - rec->YMin : 0.0;
    segYScale_ = span != 0.0 ? plot_.Pic()->height() / span : 1.0;
    segYZeroRow_ = plot_.ValueToY(0.0);
    rowPlus100_ = plot_.ValueToY(100.0);
    rowMinus100_ = plot_.ValueToY(-100.0);
    shared_.segDragActive[static_cast<size_t>(Index())] = true;
    drag_.Press();
}

// The dragged grip moves by the mouse offset from the press origin, converted from twips to pixels
// and clamped to the 10–22000 Hz columns. The slope limit may then re-place it, and the report is
// read from the line as it finally stands.
void CalcParamMarkers::SegmentStep(const DragMove& move)
{
    const double h = kGripHalf;
    const plot::DragOrigin& o = drag_.Origin();
    const double reference = plot_.AxisReference(plot::kKindMagnitude);
    const double column10 = plot_.FrequencyToX(10.0);
    const double column22000 = plot_.FrequencyToX(22000.0);
    MarkerGrip* startHandle = segHandle_[0];
    MarkerGrip* stopHandle = segHandle_[1];
    // Levels and frequencies of the line as it stands.
    const auto measure = [this](double& y1, double& y2, double& start, double& stop, double& octaves) {
        y1 = plot::RoundHalfEven(SegLevelAt(segLine_->End(0).y()), 2);
        y2 = plot::RoundHalfEven(SegLevelAt(segLine_->End(1).y()), 2);
        start = SegFrequencyAt(segLine_->End(0).x());
        stop = SegFrequencyAt(segLine_->End(1).x());
        octaves = plot::PlotLog2(stop / start);
    };
    double y1 = 0, y2 = 0, start = 0, stop = 0, octaves = 0;
    if (move.index == 1) {
        double left = stopHandle->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX();
        left = markers::ClampSegmentLeft(left, h, column10, column22000);
        // The stop grip never passes left of the start grip. The start grip's mirror rule below
        // keeps it from passing right of the stop grip.
        left = std::max(left, startHandle->Left());
        double top = stopHandle->Top() + (move.y - o.downY) * plot_.PixelsPerTwipY();
        top = markers::ClampSegmentStopTop(top, h, rowPlus100_, rowMinus100_, plot_.Pic()->height());
        stopHandle->Place(left, top);
        UpdateSegLine();
        measure(y1, y2, start, stop, octaves);
        double slope = 0.0;
        // With both grips at one frequency there is no slope, so the stop grip is pulled back to
        // the reference level.
        if (octaves == 0.0) {
            stopHandle->Place(stopHandle->Left(), plot_.ValueToY(reference) - h);
            UpdateSegLine();
        } else {
            slope = plot::RoundHalfEven((y2 - y1) / octaves, 1);
        }
        // When the limit applies, the stop grip moves to the limit's frequency, and its rise is
        // recomputed from the limit's slope, truncated toward zero to whole dB.
        const markers::SegmentLimit limit = markers::LimitSegmentSlope(true, slope, y2 - y1, start, stop);
        if (limit.limited) {
            segOctaves_ = plot::PlotLog2(limit.frequency / start);
            segRise_ = std::trunc(limit.slope * segOctaves_);
            stopHandle->Place(plot_.FrequencyToX(limit.frequency) - h, plot_.ValueToY(segRise_ + reference) - h);
            UpdateSegLine();
        }
    } else if (move.index == 0) {
        double left = startHandle->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX();
        left = markers::ClampSegmentLeft(left, h, column10, column22000);
        left = std::min(left, stopHandle->Left());
        // The start grip moves only sideways; it stays at the reference level.
        startHandle->Place(left, startHandle->Top());
        UpdateSegLine();
        measure(y1, y2, start, stop, octaves);
        const double slope = octaves == 0.0 ? 0.0 : plot::RoundHalfEven((y2 - y1) / octaves, 1);
        const markers::SegmentLimit limit = markers::LimitSegmentSlope(false, slope, y2 - y1, start, stop);
        if (limit.limited) {
            startHandle->Place(plot_.FrequencyToX(limit.frequency) - h, plot_.ValueToY(reference) - h);
            UpdateSegLine();
        }
    }

    // The report: from the line as it now stands.
    measure(y1, y2, start, stop, octaves);
    // The octave count kept is always the one behind the reported slope.
    segOctaves_ = octaves;
    const double slope = octaves == 0.0 ? 0.0 : plot::RoundHalfEven((y2 - y1) / octaves, 1);
    // Values are compared as float, so double noise below float precision does not count as a
    // change. The texts carry 7 significant digits.
    const float fStart = static_cast<float>(start), fStop = static_cast<float>(stop);
    const float fSlope = static_cast<float>(slope);
    const QString startText = Number(fStart, 7), stopText = Number(fStop, 7), slopeText = Number(fSlope, 7);
    plot_.SetShowAxis(QStringLiteral("Start:") + startText + QStringLiteral("Hz; Stop:") + stopText +
                      QStringLiteral("Hz; ") + slopeText + QStringLiteral("dB/Oct"));
    const aeq::GridRow* row = Rows() != nullptr ? TableRow(Rows()->TargetSeg(), segIndex_) : nullptr;
    const std::optional<double> rowSlope = row != nullptr ? ReadLocaleNumber(ColumnText(row->strCol3)) : std::nullopt;
    // The host hears of the drag only when start, stop or slope differ from the stored values and
    // from the row's slope. The stored frequencies update only in that case.
    if (fStart == static_cast<float>(segStartFreq_) && fStop == static_cast<float>(segStopFreq_) && rowSlope &&
        fSlope == static_cast<float>(*rowSlope))
        return;
    segStopFreq_ = fStop;
    segStartFreq_ = fStart;
    host_->CursorSegChanged(Index(), segIndex_, startText, stopText, slopeText);
}

// The drag flag is cleared before focus goes back to the segment's grid row.
void CalcParamMarkers::SegmentUp()
{
    drag_.Release();
    shared_.segDragActive[static_cast<size_t>(Index())] = false;
    HideReadout();
    host_->SendFocusToGridSeg(Index(), segIndex_);
}

} // namespace olvo
