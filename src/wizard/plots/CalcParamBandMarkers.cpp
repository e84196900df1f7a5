// The pairs of vertical lines (smoothing bands, correction ranges) and the
// correction amount points of CalcParamMarkers.

#include "wizard/plots/CalcParamMarkers.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Cursors.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <cmath>

namespace olvo {

using plot::DragMove;

namespace {

// The read-out's decimal separator follows DecimalCommaFlag.
QChar Separator() { return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.'); }

} // namespace

// ---- VerticalPairMarker ---------------------------------------------------------------

VerticalPairMarker::VerticalPairMarker(UCPlotCalcolate& plot, const VerticalPairOptions& options)
    : plot_(plot), options_(options)
{
    // Each line is a hidden child of the plot picture, TwipsToPixels(240) wide, as tall as the
    // picture (at least 1) and at y 1.
    for (UCverticalLine*& line : lines_) {
        line = new UCverticalLine(plot_.Pic());
        line->resize(TwipsToPixels(240), std::max(1, plot_.Pic()->height()));
        line->move(0, 1);
        line->hide();
    }
}

// The line's centre column: its stored unrounded left plus kLineHalf.
double VerticalPairMarker::LineColumn(int i) const { return left_[static_cast<size_t>(i)] + CalcParamMarkers::kLineHalf; }

void VerticalPairMarker::SetLeft(int i, double left)
{
    left_[static_cast<size_t>(i)] = left;
    UCverticalLine* line = lines_[static_cast<size_t>(i)];
    // Only x changes; the line keeps its current y. The widget moves only when its rounded
    // position differs.
    const QPoint at(static_cast<int>(std::lround(left)), line->y());
    if (line->pos() != at)
        line->move(at);
}

void VerticalPairMarker::Place(double low, double high)
{
    // Frequencies become columns through FrequencyToX and are centred on their lines.
    SetLeft(0, plot_.FrequencyToX(low) - CalcParamMarkers::kLineHalf);
    SetLeft(1, plot_.FrequencyToX(high) - CalcParamMarkers::kLineHalf);
}

void VerticalPairMarker::SetVisible(bool visible)
{
    for (UCverticalLine* line : lines_)
        markers::SetShown(line, visible);
}

// Reads visibility from the first line only; SetVisible always sets both lines together.
bool VerticalPairMarker::Visible() const { return lines_[0]->isVisible(); }

void VerticalPairMarker::SetHeight(int height)
{
    for (UCverticalLine* line : lines_) {
        if (line->height() != height)
            line->resize(line->width(), height);
    }
}

// options_.correctionRange decides whether correction-range or smoothing-band limits apply.
markers::Band VerticalPairMarker::Limited(markers::Band b) const
{
    return options_.correctionRange ? markers::LimitCorrectionRange(b) : markers::LimitSmoothingBand(b);
}

void VerticalPairMarker::ShowValues(const markers::Band& b)
{
    plot_.SetShowAxis(plot::ShortNumberText(plot::RoundHalfEven(b.low), Separator()) + QStringLiteral("Hz; ") +
                      plot::ShortNumberText(plot::RoundHalfEven(b.high), Separator()) + QStringLiteral("Hz"));
}

// Records the pointer in twips and the held line's left. It then reads both lines back as
// frequencies, so values_ matches the screen before the first step.
void VerticalPairMarker::Press(int index, double xTwips)
{
    plot::DragOrigin& o = plot_.Drag().Origin();
    o.downX = xTwips;
    o.lastX = xTwips;
    o.dragLeft = left_[static_cast<size_t>(index)];
    const int mode = plot_.XScaleMode(plot_.ucPlotType());
    const double width = plot_.Pic()->width();
    for (int i = 0; i < 2; ++i) {
        // Only x scale modes 0 and 1 convert, with mode 1 passed to FromX as true; in any other
        // mode values_ keeps its previous contents.
        if (mode == 0 || mode == 1) {
            const double f = plot::RoundHalfEven(plot_.Span().FromX(LineColumn(i), mode == 1, width), 1);
            (i == 0 ? values_.low : values_.high) = f;
        }
    }
    values_ = Limited(values_);
    ShowValues(values_);
    // The DeferredDrag press comes last, after the origin and values are set.
    plot_.Drag().Press();
}

std::optional<markers::Band> VerticalPairMarker::Step(int index, double xTwips)
{
    plot::DeferredDrag& drag = plot_.Drag();
    // A bad index, or a move that TakeNewX does not accept, returns nothing, and PairStep then
    // sends nothing to the host.
    if (index < 0 || index > 1 || !drag.TakeNewX(xTwips))
        return std::nullopt;
    plot::DragOrigin& o = drag.Origin();
    const double other = left_[static_cast<size_t>(1 - index)];
    double left = 0.0;
    // A correction line accumulates its position in o.dragLeft and is clamped with the 20 Hz and
    // 20000 Hz columns as bounds. A smoothing line starts from its stored left and is clamped
    // against the other line only.
    if (options_.correctionRange) {
        const double half = CalcParamMarkers::kLineHalf;
        o.dragLeft = markers::ClampCorrectionLine(index, o.dragLeft + (xTwips - o.downX) * plot_.PixelsPerTwipX(),
                                                  other, plot_.FrequencyToX(20.0) - half,
                                                  plot_.FrequencyToX(20000.0) - half);
        left = o.dragLeft;
    } else {
        left = markers::ClampSmoothingLine(
            index, left_[static_cast<size_t>(index)] + (xTwips - o.downX) * plot_.PixelsPerTwipX(), other);
    }
    SetLeft(index, left);
    const int mode = plot_.XScaleMode(plot_.ucPlotType());
    if (mode == 0 || mode == 1) {
        const double f = plot::RoundHalfEven(plot_.Span().FromX(LineColumn(index), mode == 1, plot_.Pic()->width()), 1);
        (index == 0 ? values_.low : values_.high) = f;
    }
    // With readoutBeforeLimits set, the read-out shows the unlimited value; otherwise it shows the
    // limited one. Either way the returned band is limited.
    if (options_.readoutBeforeLimits) {
        ShowValues(values_);
        values_ = Limited(values_);
    } else {
        values_ = Limited(values_);
        ShowValues(values_);
    }
    return values_;
}

// ---- smoothing bands ----------------------------------------------------------------

void CalcParamMarkers::ShowCursorSmooth(bool fmode, int tipeGrid)
{
    const int kind = Kind();
    // On the time plot, both smoothing pairs only follow the picture height; their visibility is
    // left alone.
    if (kind == plot::kKindTime) {
        const int h = std::max(1, plot_.Pic()->height());
        SmoothPair(0).SetHeight(h);
        SmoothPair(1).SetHeight(h);
        return;
    }
    // A family counts as selected only when the rows exist and its SelectedItem is 0 or more.
    const auto hasSelection = [this](int family) {
        return Rows() != nullptr && Rows()->SmoothRows(family).SelectedItem >= 0;
    };
    // The magnitude plot can show only family 0, and only when tipeGrid is 0 and a row is
    // selected; fmode then decides. Other kinds can show only family 1, under tipeGrid 1. The
    // other family is always hidden.
    if (kind == plot::kKindMagnitude) {
        SmoothPair(0).SetVisible(tipeGrid == 0 && hasSelection(0) ? fmode : false);
        SmoothPair(1).SetVisible(false);
    } else {
        SmoothPair(1).SetVisible(tipeGrid == 1 && hasSelection(1) ? fmode : false);
        SmoothPair(0).SetVisible(false);
    }
}

void CalcParamMarkers::SetCursorSmooth(int modeSmooth, double curFreqS, double curFreqE)
{
    // Placement happens only when the plot kind matches the family (magnitude for 0, phase kinds
    // for 1); any other call is ignored.
    if (Kind() == plot::kKindMagnitude && modeSmooth == 0)
        SmoothPair(0).Place(curFreqS, curFreqE);
    else if (PhaseKind(Kind()) && modeSmooth == 1)
        SmoothPair(1).Place(curFreqS, curFreqE);
}

bool CalcParamMarkers::SetFocusSmooth(int family, int index)
{
    // Returns false with nothing changed when the kind does not match, there are no rows, or the
    // row is missing, not in force or not selected.
    const bool kindMatches = family == 0 ? Kind() == plot::kKindMagnitude : PhaseKind(Kind());
    if (!kindMatches || Rows() == nullptr)
        return false;
    const aeq::GridRow* row = TableRow(Rows()->SmoothRows(family), index);
    if (row == nullptr || !InForce(*row) || !row->RowSelected)
        return false;
    const std::optional<double> start = ReadLocaleNumber(ColumnText(row->strCol1));
    const std::optional<double> stop = ReadLocaleNumber(ColumnText(row->strCol2));
    // The lines are shown even when a column does not parse; they then stay where they were.
    SmoothPair(family).SetVisible(true);
    if (start && stop)
        SetCursorSmooth(family, *start, *stop);
    return true;
}

void CalcParamMarkers::SetFocusSmoothMagn(int index) { SetFocusSmooth(0, index); }

void CalcParamMarkers::LostFocusSmoothMagn() { SmoothPair(0).SetVisible(false); }

void CalcParamMarkers::SetFocusSmoothPhase(int index) { SetFocusSmooth(1, index); }

void CalcParamMarkers::LostFocusSmoothPhase() { SmoothPair(1).SetVisible(false); }

// ---- correction ranges ----------------------------------------------------------------

void CalcParamMarkers::SetCursorCorr(int modeSmooth, double curFreqS, double curFreqE)
{
    if (Kind() == plot::kKindMagnitude && modeSmooth == 0)
        CorrPair(0).Place(curFreqS, curFreqE);
    else if (PhaseKind(Kind()) && modeSmooth == 1)
        CorrPair(1).Place(curFreqS, curFreqE);
}

void CalcParamMarkers::SetFocusCorr(int family)
{
    const bool kindMatches = family == 0 ? Kind() == plot::kKindMagnitude : PhaseKind(Kind());
    if (!kindMatches)
        return;
    // Host texts 0 and 1 are the magnitude range and 2 and 3 the phase range. When either fails to
    // parse, the lines are not moved.
    const std::optional<double> low = ReadLocaleNumber(host_->TextFreqMinMax(2 * family));
    const std::optional<double> high = ReadLocaleNumber(host_->TextFreqMinMax(2 * family + 1));
    if (low && high)
        SetCursorCorr(family, *low, *high);
}

void CalcParamMarkers::SetFocusCorrMagn() { SetFocusCorr(0); }

void CalcParamMarkers::SetFocusCorrPhase() { SetFocusCorr(1); }

void CalcParamMarkers::SetCorrRangeMarkersVisible(int family, bool visible)
{
    if (family != 0 && family != 1)
        return;
    // A redraw that shows the range also follows the picture's new size.
    if (visible && !drag_.MouseHeld())
        SetFocusCorr(family);
    CorrPair(family).SetVisible(visible);
}

// ---- the press, step and release of both pairs ---------------------------------------------

void CalcParamMarkers::PairDown(bool correction, int family, int index, QPointF t)
{
    // Only smoothing drags set a shared active flag; correction drags have none.
    if (!correction) {
        (family == 0 ? shared_.smoothMagnDragActive : shared_.smoothPhaseDragActive) = true;
    }
    (correction ? CorrPair(family) : SmoothPair(family)).Press(index, t.x());
}

void CalcParamMarkers::PairStep(bool correction, int family, const DragMove& move)
{
    const std::optional<markers::Band> b =
        (correction ? CorrPair(family) : SmoothPair(family)).Step(move.index, move.x);
    if (!b)
        return;
    // Adding 0.0 turns a rounded -0 into +0 before it reaches the host.
    const double low = plot::RoundHalfEven(b->low) + 0.0, high = plot::RoundHalfEven(b->high) + 0.0;
    if (correction && family == 0)
        host_->SendCorrMagnVal(Index(), 0, low, high);
    else if (correction)
        host_->SendCorrPhaseVal(Index(), 1, low, high);
    else if (family == 0)
        host_->SendSmoothVal(Index(), 0, low, high);
    else
        host_->SendSmoothPhaseVal(Index(), 0, low, high);
}

void CalcParamMarkers::PairUp(bool correction, int family)
{
    // The drag always ends and the read-out hides. A correction magnitude release sends no focus;
    // a phase release sends focus to the phase correction control.
    drag_.Release();
    HideReadout();
    if (correction) {
        if (family == 1)
            host_->SendFocusToCorrPhase(Index(), 0);
        return;
    }
    (family == 0 ? shared_.smoothMagnDragActive : shared_.smoothPhaseDragActive) = false;
    // Focus returns to the grid's selected smoothing row, or -1 when there are no rows.
    const int selected = Rows() != nullptr ? Rows()->SmoothRows(family).SelectedItem : -1;
    if (family == 0)
        host_->SendFocusToGridSmoothMagn(Index(), selected);
    else
        host_->SendFocusToGridSmoothPhase(Index(), selected);
}

// ---- correction amount points ------------------------------------------------------------

double CalcParamMarkers::AmountToY(double amount) const
{
    const double h = plot_.Pic()->height();
    // The baseline is 0.75 of the height, and each unit of amount moves h/200 pixels, computed in
    // float precision. For h = 200: amount 0 is at y 150 and amount 100 at y 50.
    return 112.5 * (h * 0.00666666666666667) - amount * static_cast<float>(h / 200.0);
}

double CalcParamMarkers::AmountAtRow(double row) const
{
    const double h = plot_.Pic()->height();
    const double step = static_cast<float>(h / 200.0);
    // The inverse of AmountToY; a zero-height picture gives 0 instead of dividing by zero. For h =
    // 200, row 100 gives an amount of 50.
    return step != 0.0 ? (112.5 * (h * 0.00666666666666667) - row) / step : 0.0;
}

void CalcParamMarkers::PlaceAmountPoint(int family, int i, double left, double top)
{
    // amountPos_ keeps the unrounded position, which the hit test and AmountDown use; the widget
    // moves to the rounded pixel.
    amountPos_[static_cast<size_t>(family)][static_cast<size_t>(i)] = {left, top};
    UCCursor* p = AmountPoint(family, i);
    const QPoint at(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
    if (p->pos() != at)
        p->move(at);
}

void CalcParamMarkers::SetAmountCursor(int family, int n, double f, double amount)
{
    // Only indices 0 to 9 exist. The point is centred on its frequency column and amount row by
    // subtracting kPointHalf.
    if (n < 0 || n > 9)
        return;
    PlaceAmountPoint(family, n, plot_.FrequencyToX(f) - kPointHalf, AmountToY(amount) - kPointHalf);
}

void CalcParamMarkers::SetCursorAeqCorrCur(int n, double f, double g) { SetAmountCursor(0, n, f, g); }

void CalcParamMarkers::SetCursorAeqCorrCurPhase(int n, double f, double g) { SetAmountCursor(1, n, f, g); }

void CalcParamMarkers::ShowAmount(int family)
{
    // Hides all ten points when the family is not an amount kind for this plot, the shared switch
    // is off, or there are no rows.
    if (!AmountKind(family) || !shared_.showCorrectionAmount[static_cast<size_t>(family)] || Rows() == nullptr) {
        HideAmountPoints(family);
        return;
    }
    const aeq::GridRowTable& rows = Rows()->AmountRows(family);
    for (int i = 0; i < 10; ++i) {
        const aeq::GridRow* row = TableRow(rows, i);
        UCCursor* point = AmountPoint(family, i);
        const std::optional<double> f = row != nullptr ? ReadLocaleNumber(ColumnText(row->strCol1)) : std::nullopt;
        const std::optional<double> a = row != nullptr ? ReadLocaleNumber(ColumnText(row->strCol3)) : std::nullopt;
        // A point is placed only for a row in force whose frequency (column 1) and amount (column
        // 3) both parse; otherwise it is hidden. Placing does not show a point.
        if (row != nullptr && InForce(*row) && f && a)
            SetAmountCursor(family, i, *f, *a);
        else
            markers::SetShown(point, false);
        // A selected row's point takes fill 1; every other point takes fill 0.
        point->FillColor(row != nullptr && row->RowSelected ? 1 : 0);
    }
}

void CalcParamMarkers::ShowCursorAeqCorrCur() { ShowAmount(0); }

void CalcParamMarkers::ShowCursorAeqCorrCurPhase() { ShowAmount(1); }

void CalcParamMarkers::SetFocusAmount(int family, int index)
{
    // An index of -1 clears every point's fill.
    for (int i = 0; i < 10; ++i)
        AmountPoint(family, i)->FillColor(i == index ? 1 : 0);
}

void CalcParamMarkers::SetFocusAeqCorrCur(int index) { SetFocusAmount(0, index); }

void CalcParamMarkers::LostFocusAeqCorrCur() { SetFocusAmount(0, -1); }

void CalcParamMarkers::SetFocusAeqCorrCurPhase(int index) { SetFocusAmount(1, index); }

void CalcParamMarkers::LostFocusAeqCorrCurPhase() { SetFocusAmount(1, -1); }

void CalcParamMarkers::UpdateAmountPoints(int family)
{
    if ((family != 0 && family != 1) || Rows() == nullptr)
        return;
    const aeq::GridRowTable& rows = Rows()->AmountRows(family);
    const bool held = drag_.MouseHeld();
    for (int i = 0; i < 10; ++i) {
        const aeq::GridRow* row = TableRow(rows, i);
        const bool inForce = row != nullptr && InForce(*row);
        // The redraw also follows the picture's new size; a held point stays where the drag put it.
        if (inForce && !held) {
            const std::optional<double> f = ReadLocaleNumber(ColumnText(row->strCol1));
            const std::optional<double> a = ReadLocaleNumber(ColumnText(row->strCol3));
            if (f && a)
                SetAmountCursor(family, i, *f, *a);
        }
        // Visibility follows the in-force state even while a point is held.
        markers::SetShown(AmountPoint(family, i), inForce);
    }
}

void CalcParamMarkers::HideAmountPoints(int family)
{
    if (family != 0 && family != 1)
        return;
    // Hides all ten points of the family.
    for (UCCursor* p : amount_[static_cast<size_t>(family)])
        markers::SetShown(p, false);
}

void CalcParamMarkers::AmountDown(int family, int index, QPointF t)
{
    (family == 0 ? shared_.amountMagnDragActive : shared_.amountPhaseDragActive) = true;
    // PressAt stores the pointer in twips and shows the read-out label.
    PressAt(t);
    plot::DragOrigin& o = drag_.Origin();
    markers::GripPosition& at = amountPos_[static_cast<size_t>(family)][static_cast<size_t>(index)];
    if (Rows() != nullptr) {
        // Before the drag, the point snaps vertically to its row's current amount and keeps its x,
        // so the drag starts from the grid value.
        const aeq::GridRow* row = TableRow(Rows()->AmountRows(family), index);
        if (const std::optional<double> a = row != nullptr ? ReadLocaleNumber(ColumnText(row->strCol3)) : std::nullopt)
            PlaceAmountPoint(family, index, at.left, AmountToY(*a) - kPointHalf);
    }
    o.dragTop = at.top;
    o.dragLeft = at.left;
    SetFocusAmount(family, index);
    if (family == 0)
        host_->SendAeqCorrCurSelected(Index(), index);
    else
        host_->SendAeqCorrCurPhaseSelected(Index(), index);
    // The host learns of the selection before DeferredDrag registers the press.
    drag_.Press();
}

void CalcParamMarkers::AmountStep(int family, const DragMove& move)
{
    const int i = move.index;
    if (i < 0 || i > 9)
        return;
    plot::DragOrigin& o = drag_.Origin();
    // The new position is the start plus the pointer offset, with twips converted to pixels on
    // each axis. It is then clamped: x between the 20 Hz and 20000 Hz columns, y between the rows
    // for amounts 100 and 0.
    const markers::GripPosition p = markers::ClampAmountPoint(
        {o.dragLeft + (move.x - o.downX) * plot_.PixelsPerTwipX(), o.dragTop + (move.y - o.downY) * plot_.PixelsPerTwipY()},
        kPointHalf, plot_.FrequencyToX(20.0), plot_.FrequencyToX(20000.0), AmountToY(100.0), AmountToY(0.0));
    o.dragLeft = p.left;
    o.dragTop = p.top;
    PlaceAmountPoint(family, i, p.left, p.top);
    // The frequency read-out changes only in an x scale mode that converts; otherwise it keeps its
    // last value.
    if (const std::optional<double> f = FrequencyAt(p.left + kPointHalf))
        o.readoutValue1 = markers::LimitAmountFrequency(*f);
    // The amount is read at the point's centre row, not at its top edge.
    o.readoutValue2 = AmountAtRow(p.top + kPointHalf);
    const double amount = plot::RoundHalfEven(o.readoutValue2) + 0.0;  // never -0
    plot_.SetShowAxis(Number(plot::RoundHalfEven(o.readoutValue1)) + QStringLiteral("Hz; ") + Number(amount) +
                      QStringLiteral("%"));
    // The host gets the unrounded frequency but the rounded amount.
    if (family == 0)
        host_->SendAeqCorrCurVal(Index(), i, o.readoutValue1, amount);
    else
        host_->SendAeqCorrCurPhaseVal(Index(), i, o.readoutValue1, amount);
}

void CalcParamMarkers::AmountUp(int family, int index)
{
    // Releases the drag, clears the family's active flag and hides the read-out, then returns
    // focus to the point's grid row.
    drag_.Release();
    (family == 0 ? shared_.amountMagnDragActive : shared_.amountPhaseDragActive) = false;
    HideReadout();
    if (family == 0)
        host_->SendFocusToAeqCorrCur(Index(), index);
    else
        host_->SendFocusToAeqCorrCurPhase(Index(), index);
}

} // namespace olvo
