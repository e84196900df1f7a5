// The target and post-EQ PEQ band grips of CalcParamMarkers.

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

// ---- target and post-EQ PEQ bands ------------------------------------------------

void CalcParamMarkers::ShowCursor(bool fmode) { ShowPeq(0, fmode); }

void CalcParamMarkers::ShowCursorPost(bool fmode) { ShowPeq(1, fmode); }

void CalcParamMarkers::SetFocusPEQ(int index) { SetFocusPeq(0, index); }

void CalcParamMarkers::LostFocusPEQ() { LostFocusPeq(0); }

void CalcParamMarkers::SetFocusPEQPost(int index) { SetFocusPeq(1, index); }

void CalcParamMarkers::LostFocusPEQPost() { LostFocusPeq(1); }

bool CalcParamMarkers::IsPEQSelected() const { return PeqSelected(0); }

bool CalcParamMarkers::IsPEQPostSelected() const { return PeqSelected(1); }

// True when any of rows 0..9 of the mode's PEQ table exists and is selected; with no row tables at
// all it is false, so ShowPeq hides the grips.
bool CalcParamMarkers::PeqSelected(int mode) const
{
    if (Rows() == nullptr)
        return false;
    const aeq::GridRowTable& t = Rows()->PeqRows(mode);
    for (int i = 0; i <= 9; ++i) {
        if (const aeq::GridRow* row = TableRow(t, i); row != nullptr && row->RowSelected)
            return true;
    }
    return false;
}

// Target grips follow magnitude trace 4 and post-EQ grips trace 7; the grips are only meaningful
// while that trace is drawn.
bool CalcParamMarkers::PeqTraceOn(int mode) const
{
    return plot_.TraceVisible(plot::kKindMagnitude, mode == 0 ? 4 : 7);
}

bool CalcParamMarkers::PeqShowFlag(int mode) const
{
    return mode == 0 ? plot_.ucShowCursor() : plot_.ucShowCursorPost();
}

// Only grips whose fill still equals the old highlight take the new colour, so the focused grip
// stays highlighted and black grips stay black; this compare must run before f.highlight is
// replaced. Modes other than 0 and 1 are ignored.
void CalcParamMarkers::RecolourPeqMarks(int mode, uint32_t colour)
{
    if (mode != 0 && mode != 1)
        return;
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    const QColor c = BgrColour(colour);
    for (MarkerGrip* g : f.grip) {
        if (g->Fill() == f.highlight)
            g->SetFill(c);
    }
    f.highlight = c;
}

void CalcParamMarkers::ShowPeq(int mode, bool fmode)
{
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    const auto hideAll = [&f] {
        for (MarkerGrip* g : f.grip)
            markers::SetShown(g, false);
    };
    // Outside the magnitude kind the grips are only hidden, with no overlay redraw.
    if (Kind() != plot::kKindMagnitude) {
        hideAll();
        return;
    }
    // With the trace off or no row selected, the grips are hidden and the magnitude overlay is
    // still redrawn.
    if (!PeqTraceOn(mode) || !PeqSelected(mode)) {
        hideAll();
        plot_.RedrawMagnitudeOverlay();
        return;
    }
    plot_.RedrawMagnitudeOverlay();
    const aeq::GridRowTable& t = Rows()->PeqRows(mode);
    const PeqBandList* bands = Rows()->PeqBands(mode);
    for (int i = 0; i < 10; ++i) {
        MarkerGrip* g = f.grip[static_cast<size_t>(i)];
        const aeq::GridRow* row = TableRow(t, i);
        // A grip shows only when fmode is set, its row exists and is in force, and the band list
        // has a band at that index.
        if (fmode && row != nullptr && InForce(*row) && bands != nullptr && i < bands->Count()) {
            SetPeqCursor(mode, i, bands->Frequency(i), bands->Gain(i));
            // Show and raise only a hidden grip, so an already visible grip keeps its stacking
            // place.
            if (g->isHidden()) {
                g->show();
                g->raise();
            }
        } else {
            markers::SetShown(g, false);
        }
        // The fill is rebuilt from the row's selection on every call, so it overrides any fill set
        // earlier.
        g->SetFill(row != nullptr && row->RowSelected ? f.highlight : QColor(Qt::black));
    }
    KeepSelectorInFront();
}

void CalcParamMarkers::SetPeqCursor(int mode, int n, double f, double g)
{
    if (n < 0 || n > 9)
        return;
    MarkerGrip* grip = PeqGrip(mode, n);
    // The grip is placed by its top-left corner, so the band's point minus the half size becomes
    // its centre: a point at column 100 gives a left of 96.
    grip->Place(plot_.FrequencyToX(f) - kGripHalf, plot_.PeqGainToY(g) - kGripHalf);
    grip->raise();
    KeepSelectorInFront();
}

void CalcParamMarkers::SetFocusPeq(int mode, int index)
{
    PeqFamily& f = peq_[static_cast<size_t>(mode)];
    for (int i = 0; i < 10; ++i)
        f.grip[static_cast<size_t>(i)]->SetFill(i == index ? f.highlight : QColor(Qt::black));
    // Only the grip at index is highlighted; an index outside 0..9 leaves every grip black.
    ShowPeq(mode, PeqTraceOn(mode) ? PeqShowFlag(mode) : false);
}

void CalcParamMarkers::LostFocusPeq(int mode)
{
    for (MarkerGrip* g : peq_[static_cast<size_t>(mode)].grip)
        g->SetFill(Qt::black);
    if (PeqTraceOn(mode))
        ShowPeq(mode, PeqShowFlag(mode));
}

// The pointer becomes the drag origin first; LostFocusPeq then blackens and re-shows the family,
// and only after that is the pressed grip highlighted, so its highlight survives.
void CalcParamMarkers::PeqDown(int mode, int index, QPointF t)
{
    PressAt(t);
    LostFocusPeq(mode);
    PeqGrip(mode, index)->SetFill(peq_[static_cast<size_t>(mode)].highlight);
    if (mode == 0)
        host_->SendPEQSelected(Index(), index);
    else
        host_->SendPEQSelectedPost(Index(), index);
    drag_.Press();
}

void CalcParamMarkers::PeqStep(int mode, const DragMove& move)
{
    const int i = move.index;
    if (i < 0 || i > 9)
        return;
    MarkerGrip* grip = PeqGrip(mode, i);
    plot::DragOrigin& o = drag_.Origin();
    const double h = kGripHalf;
    // The grip moves by the pointer's travel from the press, converted from twips to pixels, and
    // is then held between the 20 Hz and 20 kHz columns and the +15 dB and -15 dB rows.
    const markers::GripPosition p = markers::ClampPeqGrip(
        {grip->Left() + (move.x - o.downX) * plot_.PixelsPerTwipX(),
         grip->Top() + (move.y - o.downY) * plot_.PixelsPerTwipY()},
        h, plot_.FrequencyToX(20.0), plot_.FrequencyToX(20000.0), plot_.PeqGainToY(15.0), plot_.PeqGainToY(-15.0));
    grip->Place(p.left, p.top);
    // The frequency is read at the grip's centre; when that column gives none, the previous
    // read-out frequency is kept.
    if (const std::optional<double> f = FrequencyAt(p.left + h))
        o.readoutValue1 = plot::RoundHalfEven(*f, 1);
    const CalcAxisState& a = plot_.Axis();
    // Gain is the centre's distance above the zero row over the scale, times 0.1: zero row 200,
    // centre 150 and scale 5 give 1.0 dB. Adding 0.0 turns a -0.0 into 0.0, and a zero scale gives
    // 0.
    o.readoutValue2 = a.PeqGainScale != 0.0
                          ? plot::RoundHalfEven((a.PeqZeroRow - (p.top + h)) / a.PeqGainScale * 0.1, 1) + 0.0
                          : 0.0;
    plot_.SetShowAxis(Number(plot::RoundHalfEven(o.readoutValue1)) + QStringLiteral("Hz; ") +
                      Number(plot::RoundHalfEven(o.readoutValue2, 1)) + QStringLiteral("dB"));
    if (mode == 0)
        host_->SendPEQ(Index(), i, o.readoutValue1, o.readoutValue2);
    else
        host_->SendPEQPost(Index(), i, o.readoutValue1, o.readoutValue2);
}

void CalcParamMarkers::PeqUp(int mode, int index)
{
    // The drag is released before the read-out is hidden and the focus is handed back to the grid
    // row.
    drag_.Release();
    HideReadout();
    if (mode == 0)
        host_->SendFocusToTargetPEQ(Index(), index);
    else
        host_->SendFocusToTargetPEQPost(Index(), index);
}

} // namespace olvo
