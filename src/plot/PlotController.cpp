/*
 * Turns a device's parameter image into the response plot's geometry: the value and frequency
 * axes, the position and visibility of each PEQ band handle, and the Q handles of the pressed
 * band. It also turns presses, drags and releases on the picture into band edits for the editor.
 * FieldsOf locates a band's record fields by band index and channel: indices 0..30 are input bands
 * on channels 0..3, and 31..38 are output bands on channels 4..11. Drags offer values to two
 * senders, whose callbacks call the editor's band and Q receivers. View changes rerun
 * LayoutValueAxis before handles are placed, since placement reads the current range and offset.
 */
#include "plot/PlotController.h"

#include "common/Services.h"
#include "editor/EditorParts.h"
#include "device/DeviceProtocol.h"
#include "device/ParameterRecord.h"
#include "device/StepTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace olvo {

namespace {

// Record offsets of a band's fields; in = input 0..3, out = output 0..7.
int InputField(int base, int band, int in) { return base + 4 * band + in; }
// Fields interleave by channel within each band: input band 2 of input 1 sits at base + 9, and
// output band 2 of output 5 at base + 21.
int OutputField(int base, int band, int out) { return base + 8 * band + out; }

struct BandFields {
    int type, freqHigh, freqLow, q, gain;
};

// Returns nothing when the band does not belong to the channel's side. For example, output band 33
// on channel 6 becomes band 2 of output 2.
std::optional<BandFields> FieldsOf(int idx, int ch)
{
    if (idx >= 0 && idx <= 30 && ch >= 0 && ch <= 3)
        return BandFields{InputField(param::InputPeqType.record, idx, ch), InputField(param::InputPeqFreqHigh.record, idx, ch),
                          InputField(param::InputPeqFreqLow.record, idx, ch), InputField(param::InputPeqQ.record, idx, ch),
                          InputField(param::InputPeqGain.record, idx, ch)};
    if (idx >= 31 && idx <= 38 && ch >= 4 && ch <= 11) {
        const int b = idx - 31, o = ch - 4;
        return BandFields{OutputField(param::OutputPeqType.record, b, o), OutputField(param::OutputPeqFreqHigh.record, b, o),
                          OutputField(param::OutputPeqFreqLow.record, b, o), OutputField(param::OutputPeqQ.record, b, o),
                          OutputField(param::OutputPeqGain.record, b, o)};
    }
    return std::nullopt;
}

bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

// Shortest decimal form with the user's separator.
QString Number(double v, int significant)
{
    // With 'g' and the given significant digits, trailing zeros drop, so 2.50 prints as 2.5 and
    // 3.0 as 3; the axis labels add the zero back.
    QString s = QString::number(v, 'g', significant);
    if (DecimalCommaFlag())
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

PlotController::PlotController(DeviceSession& session, ViewState& view, PlotEditorView& editorView,
                               PlotEditorLink& editor)
    : session_(session), view_(view), editorView_(editorView), editor_(editor)
{
    // Input handles are captioned 1..31 and output handles 1..8 (index 31 becomes 1). All start
    // visible until SetAllPosCursor decides otherwise.
    for (int i = 0; i < kPlotHandles; ++i) {
        PlotHandle& h = handles_[static_cast<size_t>(i)];
        h.caption = QString::number(i <= 30 ? i + 1 : i - 30);
        h.rect.visible = true;
    }
    // Each callback reads the editor's current device when it runs, not when the edit was offered.
    bandSender_ = std::make_unique<LatestValueSender<PlotBandEdit>>([this](const PlotBandEdit& e) {
        editor_.ReceivePeqFromPlot(editorView_.currentDevice, e.index, e.freq, e.gainCode);
    });
    qSender_ = std::make_unique<LatestValueSender<std::pair<int, int>>>([this](const std::pair<int, int>& e) {
        editor_.ReceivePeqFromPlotQ(editorView_.currentDevice, e.first, e.second);
    });
}

PlotController::~PlotController() = default;

void PlotController::SetPictureSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Marking the labels dirty makes LayoutValueAxis rebuild all thirteen value labels for the new
    // size.
    axisLabelsDirty_ = true;
    LayoutValueAxis();
}

void PlotController::Reset(int device)
{
    plotDevice_ = device;
    viewDbMin_ = -30.0;
    viewDbMax_ = 30.0;
    freqAxis_.SetRange(10.0, 20000.0);
    readout(QString(), false);
    axisLabelsDirty_ = true;
    plotType_ = 0;
    // Handle 0 is parked at 10 dB and 1 kHz until the channel's bands are placed.
    PlaceHandle(0, 10.0, 1000.0);
}

bool PlotController::SetPlotType(int type)
{
    // Only magnitude (0) and phase (1) exist. An unchanged or unknown type returns false and
    // redraws nothing.
    if (type == plotType_ || type < 0 || type > 1)
        return false;
    plotType_ = type;
    axisLabelsDirty_ = true;
    LayoutValueAxis();
    repaint();
    PlacePageHandles();
    return true;
}

void PlotController::ToggleCursorMode()
{
    ResetCursorBig();
    // Flips the mode between 0 and 1 and stores it per device and channel. SetAllPosCursor then
    // hides every handle when the mode is 0.
    cursorMode_ = 1 - cursorMode_;
    const int ch = EditorChannelOf(plotDevice_);
    if (plotDevice_ >= 0 && plotDevice_ < kPlotSlots && ch >= 0 && ch <= 11) {
        view_.SetCursorMode(plotDevice_, ch, cursorMode_);
    }
    SetAllPosCursor(plotDevice_, ch);
}

void PlotController::BeginShift(bool up)
{
    // A press shifts once by a single 2.5 dB step and restarts the repeat count that RepeatShift
    // uses to speed up.
    shiftStepCount_ = 1;
    ShiftView(up);
    repeatTickCount_ = 0;
    shiftStepCount_ = 1;
}

void PlotController::RepeatShift(bool up)
{
    // Repeat ticks 3, 4 and 5 each add a step, so from tick 5 on each shift moves 4 × 2.5 = 10 dB.
    // After tick 6 the count stops rising.
    if (repeatTickCount_ >= 0 && repeatTickCount_ <= 5) {
        ++repeatTickCount_;
        if (repeatTickCount_ >= 3 && repeatTickCount_ <= 5)
            ++shiftStepCount_;
    }
    ShiftView(up);
}

double PlotController::ValueToY(double v) const
{
    const double h = height_;
    // Magnitude maps the view range linearly with its maximum at the top: with -30..30 dB and
    // height 284, 0 dB lands at 142 and 15 dB at 71. Phase here uses a fixed -30..30 range.
    if (plotType_ == 0)
        return (1.0 - (v - viewDbMin_) / (viewDbMax_ - viewDbMin_)) * h;
    return (1.0 - (v + 30.0) / 60.0) * h;
}

double PlotController::YToValue(double y) const
{
    const double h = height_;
    if (plotType_ == 0) {
        const double span = viewDbMax_ - viewDbMin_;
        // This inverse subtracts the display offset, so a handle placed at ValueToY(g + offset)
        // reads back as g. Example: span 60, height 284, offset 0 and y 71 give 30 - 15.0 = 15.0.
        return (viewDbMin_ - displayOffsetDb_ + span) - plot::RoundHalfEven(y / h * span, 1);
    }
    return 30.0 - plot::RoundHalfEven(y / h * 60.0, 1);
}

void PlotController::LayoutValueAxis()
{
    const double h = height_;
    double step = 0.0, first = 0.0;
    // Magnitude divides the view span into 12 grid steps, so -30..30 gives 5 dB per line. Phase
    // always spans -180..180 in 30-degree steps with zero at mid-height.
    if (plotType_ == 0) {
        valueSpan_ = viewDbMax_ - viewDbMin_;
        pixelsPerUnit_ = h / valueSpan_;
        zeroLevelY_ = ValueToY(0.0);
        step = valueSpan_ / 12.0;
        first = viewDbMin_;
    } else if (plotType_ == 1) {
        valueSpan_ = 360.0;
        pixelsPerUnit_ = h / 360.0;
        zeroLevelY_ = h * 0.5;
        step = 30.0;
        first = -180.0;
    } else {
        return;
    }
    if (axisLabelsDirty_) {
        for (int i = 0; i <= 12; ++i) {
            double value = first + i * step;
            // Labels show the value relative to the offset, so after a 2.5 dB upward shift the
            // bottom label reads -32.5.
            if (plotType_ == 0)
                value -= displayOffsetDb_;
            const double r = plot::RoundHalfEven(value, 1);
            QString text = Number(r, 15);
            // Whole magnitude values get an explicit .0 or ,0, so 5 prints as 5.0. Phase labels
            // stay bare.
            if (plotType_ == 0 && r == std::trunc(r))
                text += DecimalCommaFlag() ? QStringLiteral(",0") : QStringLiteral(".0");
            valueLabels_[static_cast<size_t>(i)] = text;
        }
    }
    freqAxis_.SetWidth(width_);
    axisLabelsDirty_ = false;
}

void PlotController::ZoomView(bool zoomIn)
{
    // Zooming scales both ends about 0 dB, so -30..30 zoomed in becomes -15..15. A span under 15
    // dB or over 240 dB is refused. From the default this allows two zoom-ins (spans 30 and 15)
    // and two zoom-outs (120 and 240).
    const double factor = zoomIn ? 0.5 : 2.0;
    const double lo = viewDbMin_ * factor, hi = viewDbMax_ * factor;
    const double span = std::fabs(lo - hi);
    if (span > 240.0 || span < 15.0)
        return;
    viewDbMin_ = lo;
    viewDbMax_ = hi;
    axisLabelsDirty_ = true;
    LayoutValueAxis();
    repaint();
    PlacePageHandles();
}

void PlotController::ShiftView(bool up)
{
    const double step = shiftStepCount_ * 2.5;
    // A shift that would push the visible top past +240 dB or the bottom past -240 dB, offset
    // included, is refused and resets the repeat speed-up.
    if ((up && viewDbMax_ + displayOffsetDb_ + step > 240.0) || (!up && viewDbMin_ + displayOffsetDb_ - step < -240.0)) {
        repeatTickCount_ = 0;
        shiftStepCount_ = 1;
        return;
    }
    displayOffsetDb_ += up ? step : -step;
    axisLabelsDirty_ = true;
    LayoutValueAxis();
    repaint();
    PlacePageHandles();
    SetAllPosCursor(plotDevice_, EditorChannelOf(plotDevice_));
}

void PlotController::ToOriginal()
{
    ResetCursorBig();
    viewDbMin_ = -30.0;
    viewDbMax_ = 30.0;
    displayOffsetDb_ = 0.0;
    axisLabelsDirty_ = true;
    LayoutValueAxis();
    repaint();
    PlacePageHandles();
}

void PlotController::PlaceHandle(int idx, double value, double freq)
{
    // Centres the handle on the point. Magnitude values include the display offset, so handles
    // move with the view. idx must be a valid handle index.
    PlotHandle& h = handles_[static_cast<size_t>(idx)];
    const double half = h.rect.size * 0.5;
    h.rect.top = (plotType_ == 0 ? ValueToY(value + displayOffsetDb_) : ValueToY(value)) - half;
    h.rect.left = FreqToX(freq) - half;
    repaint();
}

// Sets each handle's caption, border, position and visibility from the parameter image, the cursor
// mode and the trace buttons, placing bands from the highest index down. A band whose gain byte
// has bit 7 set is hidden. Otherwise the low 7 bits give the gain in 0.5 dB steps from -15 dB
// (code 40 is +5 dB), and the frequency is high byte × 256 + low byte.
void PlotController::SetAllPosCursor(int dev, int ch)
{
    if (dev < 0 || dev >= kPlotSlots || ch < 0 || ch > 11)
        return;
    const ParameterRecord& r = session_.Parameters(dev);
    const bool cursorOn = view_.CursorMode(dev, ch) != 0;
    auto hide = [this](int from, int to) {
        for (int i = from; i <= to; ++i)
            handles_[static_cast<size_t>(i)].rect.visible = false;
    };
    auto placeBand = [&](int index) {
        const BandFields f = *FieldsOf(index, ch);
        PlotHandle& h = handles_[static_cast<size_t>(index)];
        if (Bit(r[f.gain], 7)) {
            h.rect.visible = false;
        } else {
            PlaceHandle(index, (r[f.gain] & 127) * 0.5 - 15.0, r[f.freqHigh] * 256 + r[f.freqLow]);
            h.rect.visible = true;
        }
    };
    if (ch <= 3) {
        const int mode = r.Elem(param::InputEqMode, ch);
        const uint8_t bypass = r[param::InputEqOnMask.record];
        // EQ modes 0 and 1 use all 31 input bands; other modes use only bands 0..12, and the
        // handles beyond the last band are hidden below.
        const int last = (mode == 0 || mode == 1) ? 30 : 12;
        if (!cursorOn) {
            hide(0, 38);
            repaint();
            return;
        }
        auto on = [&](int t) { return view_.Trace(dev, t, ch) != 0; };
        // Modes 1 and 3 split the input bands into two groups. Bands 0..6 (kPlotGreen, captions
        // 1..7) follow trace 1 and mask bit ch. The rest (kPlotOrange, captions 1..24) follow
        // trace 0 and bit ch + 4. A set bit hides its group, while trace 3 shows both groups.
        if (mode == 1 || mode == 3) {
            for (int i = 0; i <= 6; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i + 1);
                handles_[static_cast<size_t>(i)].border = BgrColour(kPlotGreen);
            }
            for (int i = 7; i <= 30; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i - 6);
                handles_[static_cast<size_t>(i)].border = BgrColour(kPlotOrange);
            }
            if (Bit(bypass, ch + 4) || !(on(0) || on(3)))
                hide(7, last);
            else
                for (int i = last; i >= 7; --i)
                    placeBand(i);
            if (Bit(bypass, ch) || !(on(1) || on(3)))
                hide(0, 6);
            else
                for (int i = 6; i >= 0; --i)
                    placeBand(i);
        } else {
            // Other modes treat the bands as one group, shown by trace 0 or 3 and hidden by bit
            // ch.
            for (int i = 0; i <= 30; ++i) {
                handles_[static_cast<size_t>(i)].caption = QString::number(i + 1);
                handles_[static_cast<size_t>(i)].border = BgrColour(kPlotOrange);
            }
            if (Bit(bypass, ch) || !(on(0) || on(3)))
                hide(0, 30);
            else
                for (int i = last; i >= 0; --i)
                    placeBand(i);
        }
        hide(last + 1, 30);
        hide(31, 38);
    } else {
        const int out = ch - 4;
        for (int i = 31; i <= 38; ++i)
            handles_[static_cast<size_t>(i)].border = BgrColour(kPlotOrange);
        // An output channel's handles hide when the cursor mode is off or when the output's bit in
        // the output mask is set.
        if (!cursorOn || Bit(r[param::OutputEqOnMask.record], out)) {
            hide(0, 38);
        } else {
            for (int i = 38; i >= 31; --i) {
                placeBand(i);
                // In output crossover mode 3, bands 35..38 stay hidden whatever their gain byte
                // says.
                if (r.Elem(param::OutputXoverMode, out) == 3 && i > 34)
                    handles_[static_cast<size_t>(i)].rect.visible = false;
            }
            hide(0, 30);
        }
    }
    repaint();
}

void PlotController::SetPosCursor(int dev, int idx)
{
    // Ignored while a band is being dragged, which leaves the handle under the pointer.
    if (handleDragging_ || dev < 0 || dev >= kPlotSlots)
        return;
    const int ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(idx, ch);
    if (!f)
        return;
    const ParameterRecord& r = session_.Parameters(dev);
    const bool cursorOn = view_.CursorMode(dev, ch) != 0;
    const double freq = r[f->freqHigh] * 256 + r[f->freqLow];
    const double gain = (r[f->gain] & 127) * 0.5 - 15.0;
    PlotHandle& h = handles_[static_cast<size_t>(idx)];
    if (ch <= 3) {
        const int mode = r.Elem(param::InputEqMode, ch);
        // Picks the band's group mask bit and trace as SetAllPosCursor does. A hidden group's
        // handle is parked at 0 dB.
        const int bit = (mode == 1 || mode == 3) && idx >= 7 ? ch + 4 : ch;
        const int trace = (mode == 1 || mode == 3) && idx < 7 ? 1 : 0;
        const bool shown = view_.Trace(dev, trace, ch) != 0 || view_.Trace(dev, 3, ch) != 0;
        if (Bit(r[param::InputEqOnMask.record], bit) || !shown) {
            PlaceHandle(idx, 0.0, freq);
            h.rect.visible = false;
        } else {
            PlaceHandle(idx, gain, freq);
            h.rect.visible = cursorOn && !Bit(r[f->gain], 7);
        }
    } else {
        const bool bypass = Bit(r[param::OutputEqOnMask.record], ch - 4);
        PlaceHandle(idx, bypass ? 0.0 : gain, freq);
        h.rect.visible = cursorOn && !bypass && !Bit(r[f->gain], 7);
    }
    repaint();
}

// Repositions every band of the editor channel after a view change without touching visibility.
// Bands in a masked group sit at 0 dB.
void PlotController::PlacePageHandles()
{
    const int dev = plotDevice_;
    if (dev < 0 || dev >= kPlotSlots)
        return;
    const int ch = EditorChannelOf(dev);
    const ParameterRecord& r = session_.Parameters(dev);
    if (ch >= 0 && ch <= 3) {
        const int mode = r.Elem(param::InputEqMode, ch);
        for (int b = 30; b >= 0; --b) {
            const BandFields f = *FieldsOf(b, ch);
            const int bit = (mode == 1 || mode == 3) && b >= 7 ? ch + 4 : ch;
            PlaceHandle(b, Bit(r[param::InputEqOnMask.record], bit) ? 0.0 : (r[f.gain] & 127) * 0.5 - 15.0, r[f.freqHigh] * 256 + r[f.freqLow]);
        }
    } else if (ch >= 4 && ch <= 11) {
        for (int b = 7; b >= 0; --b) {
            const BandFields f = *FieldsOf(b + 31, ch);
            PlaceHandle(b + 31, Bit(r[param::OutputEqOnMask.record], ch - 4) ? 0.0 : (r[f.gain] & 127) * 0.5 - 15.0,
                        r[f.freqHigh] * 256 + r[f.freqLow]);
        }
    }
}

// Returns the band's filter type code, or 0 when the band does not belong to the shown channel.
int PlotController::BandTypeCode(int idx) const
{
    const std::optional<BandFields> f = FieldsOf(idx, EditorChannelOf(plotDevice_));
    return f ? session_.Parameters(plotDevice_)[f->type] : 0;
}

// Draws a line out from each side of the marker. Each line is 110 minus the band's Q code long, so
// code 0 gives 110 px and code 100 gives 10 px. The right Q handle starts where the right line
// ends, and the left handle ends where the left line begins. The Q code is kept for the drag
// readout.
void PlotController::PlaceQHandles(int idx)
{
    const std::optional<BandFields> f = FieldsOf(idx, EditorChannelOf(plotDevice_));
    if (!f)
        return;
    dragQCode_ = session_.Parameters(plotDevice_)[f->q];
    const double length = (100 - dragQCode_) + 10;
    const PlotHandle& h = handles_[static_cast<size_t>(idx)];
    const double ms = h.markerSize;
    const double markerLeft = h.rect.CentreX() - ms / 2 + 1;
    lineY_ = h.rect.CentreY() - 1;
    line1X1_ = markerLeft + ms;
    line1X2_ = line1X1_ + length;
    line2X2_ = markerLeft;
    line2X1_ = line2X2_ - length;
    qRight_.top = qLeft_.top = lineY_ - std::floor(qRight_.size * 0.5);
    qRight_.left = line1X2_;
    qLeft_.left = line2X1_ - qLeft_.size;
    repaint();
}

void PlotController::SetQHandlesVisible(bool visible)
{
    qVisible_ = visible;
    qRight_.visible = qLeft_.visible = visible;
    repaint();
}

QString PlotController::BandQText(int idx, int qCode) const
{
    const int type = BandTypeCode(idx);
    const int code = std::clamp(qCode, 0, 100);
    // Type 0 reads the bell table, and types 15 and 16 the all-pass table, at the code clamped to
    // 0..100. The listed types have no Q and show --. Types 13 and 14 show code + 4, and any other
    // type shows 0.1 + 0.05 × code (code 18 gives 1).
    switch (type) {
    case 0: return Number(kPeqBellQTable[static_cast<size_t>(code)], 15);
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 11: return QStringLiteral("--");
    case 13: case 14: return QString::number(qCode + 4);
    case 15: case 16: return Number(kPeqAllPassQTable[static_cast<size_t>(code)], 15);
    default: return Number(0.1 + 0.05 * qCode, 15);
    }
}

QString PlotController::FormatReadout(double x, double y) const
{
    const double w = width_, h = height_;
    y = std::clamp(y, 0.0, h);
    x = std::clamp(x, 0.0, w);
    // Returns an empty readout on the left or right edge and on or beyond the top or bottom row,
    // clamping included.
    if (x == 0.0 || x == w || y <= 0.0 || y >= h)
        return QString();
    const double f = plot::RoundHalfEven(XToFreq(x));
    if (plotType_ == 1) {
        // Phase puts 180 degrees at the top: with height 284, mid-height y 142 gives 180 - 142 /
        // (284 / 360) = 0.
        const double v = plot::RoundHalfEven(180.0 - y / pixelsPerUnit_, 1);
        return Number(v, 15) + QStringLiteral("Deg; ") + Number(f, 15) + QStringLiteral("Hz");
    }
    // Magnitude takes the fraction from the bottom times the span, adds the view minimum and
    // subtracts the offset. With -30..30 and no offset, y 71 of 284 reads 15 dB.
    const double v = plot::RoundHalfEven((1.0 - y / h) * valueSpan_ + viewDbMin_ - displayOffsetDb_, 1);
    return Number(v, 15) + QStringLiteral("dB; ") + Number(f, 15) + QStringLiteral("Hz");
}

// Switches the handle between 8 px (marker 12) and 16 px (marker 18) and tells the view whether
// the band is selected. It then re-centres the handle on the band's current gain and frequency, so
// the handle grows about its centre.
void PlotController::ShrinkOrEnlarge(int i, bool enlarge)
{
    PlotHandle& h = handles_[static_cast<size_t>(i)];
    h.rect.size = enlarge ? 16 : 8;
    h.markerSize = enlarge ? 18 : 12;
    h.enlarged = enlarge;
    const int dev = plotDevice_, ch = EditorChannelOf(dev);
    const std::optional<BandFields> f = FieldsOf(i, ch);
    view_.SelectBand(dev, ch, i, enlarge);
    if (!f)
        return;
    const ParameterRecord& r = session_.Parameters(dev);
    const double g = (r[f->gain] & 127) * 0.5 - 15.0;
    const double hh = enlarge ? 8 : 4;
    h.rect.top = (plotType_ == 0 ? ValueToY(g + displayOffsetDb_) : ValueToY(g)) - hh;
    h.rect.left = FreqToX(r[f->freqHigh] * 256 + r[f->freqLow]) - hh;
    repaint();
}

// Shrinks every enlarged handle, hides the Q handles if any handle was shrunk, and restarts the
// cursor timer.
void PlotController::ResetCursorBig()
{
    bool any = false;
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            any = true;
        }
    }
    if (any && qVisible_)
        SetQHandlesVisible(false);
    cursorTimer(CursorTimer::Start);
}

void PlotController::CursorTick()
{
    // Each timer tick shrinks any enlarged handle the same way, then switches the timer to a 5 s
    // interval.
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            if (qVisible_)
                SetQHandlesVisible(false);
        }
    }
    cursorTimer(CursorTimer::Interval5s);
}

void PlotController::Press(QPointF p)
{
    // Checks in order: the active band's Q handles, then the band handles, then the plot surface.
    // While Locked() is true, handle presses do nothing, but a press on the surface still shows
    // the readout.
    const int dev = plotDevice_;
    // Q handles first: they sit beside the pressed band's marker.
    if (qVisible_ && (qRight_.Contains(p.x(), p.y()) || qLeft_.Contains(p.x(), p.y()))) {
        if (Locked())
            return;
        cursorTimer(CursorTimer::Stop);
        const std::optional<BandFields> f = FieldsOf(activeBand_, EditorChannelOf(dev));
        if (!f)
            return;
        const ParameterRecord& r = session_.Parameters(dev);
        qDragFreq_ = r[f->freqHigh] * 256 + r[f->freqLow];
        qDragGain_ = (r[f->gain] & 127) * 0.5 - 15.0;
        readout(DragCaption(qDragFreq_, qDragGain_, BandQText(activeBand_, r[f->q])), true);
        qHandleDragging_ = true;
        // Side 2 is the right handle and side 3 the left. qGrabX_ keeps the pointer's offset
        // within the handle so the handle does not jump.
        qHandleSide_ = qRight_.Contains(p.x(), p.y()) ? 2 : 3;
        qGrabX_ = p.x() - (qHandleSide_ == 2 ? qRight_.left : qLeft_.left);
        return;
    }
    std::array<plot::HandleRect, kPlotHandles> rects;
    for (int i = 0; i < kPlotHandles; ++i)
        rects[static_cast<size_t>(i)] = handles_[static_cast<size_t>(i)].rect;
    if (const std::optional<int> hit = plot::HitTestHandles(rects, p.x(), p.y())) {
        if (Locked())
            return;
        const int i = *hit;
        activeBandType_ = BandTypeCode(i);
        ShrinkOrEnlarge(i, true);
        cursorTimer(CursorTimer::Stop);
        activeBand_ = i;
        PlaceQHandles(i);
        const int t = activeBandType_;
        // These types have no Q, so their Q handles stay hidden.
        const bool noQ = t == 1 || t == 2 || t == 4 || t == 5 || t == 7 || t == 8 || t == 10 || t == 11;
        SetQHandlesVisible(!noQ);
        if (!noQ) {
            if (i <= 30) {
                const int mode = session_.Parameters(dev).Elem(param::InputEqMode, std::clamp(EditorChannelOf(dev), 0, 3));
                if (mode == 0 || mode == 2)
                    qColour_ = BgrColour(kPlotOrange);
                else if (mode == 1 || mode == 3)
                    qColour_ = BgrColour(i <= 6 ? kPlotGreen : kPlotOrange);
            } else {
                qColour_ = BgrColour(kPlotOrange);
            }
        }
        pointerHeld_ = true;
        heldHandle_ = i;
        const PlotHandle& h = handles_[static_cast<size_t>(i)];
        // The drag box spans 20 Hz..20 kHz and ±15 dB, cut to the picture's edges.
        const double top = plotType_ == 0 ? ValueToY(15 + displayOffsetDb_) : ValueToY(15);
        const double bottom = plotType_ == 0 ? ValueToY(-15 + displayOffsetDb_) : ValueToY(-15);
        const plot::DragBounds bounds{std::max(0.0, FreqToX(20)), std::min<double>(width_, FreqToX(20000)),
                                      std::max(0.0, top), std::min<double>(height_, bottom)};
        const bool both = t <= 6 || t == 13;
        drag_.Begin(h.rect, p.x(), p.y(), bounds, !both);
        const double half = h.rect.size * 0.5;
        dragFreq_ = plot::RoundHalfEven(XToFreq(h.rect.left + half));
        // Gain is floored to 0.5 dB steps, so 4.7 dB reads 4.5.
        dragGain_ = plot::RoundHalfEven(std::floor(2.0 * YToValue(h.rect.top + half)) / 2.0, 1);
        readout(DragCaption(dragFreq_, dragGain_, BandQText(i, dragQCode_)), true);
        return;
    }
    // The plot surface: the value under the pointer.
    ResetCursorBig();
    readout(FormatReadout(p.x(), p.y()), true);
    crossPointer(true);
    picHeld_ = true;
}

void PlotController::Move(QPointF p, bool buttonDown)
{
    if (qHandleDragging_) {
        if (Locked())
            return;
        int q = 0;
        if (qHandleSide_ == 2) {
            // Both sides keep each line between 10 and 110 px long, which gives Q code 100 at 10
            // px and 0 at 110 px. The opposite line is mirrored to the same length.
            const double left = std::clamp(p.x() - qGrabX_, line1X1_ + 10, line1X1_ + 110);
            qRight_.left = left;
            line1X2_ = left;
            q = static_cast<int>(plot::RoundHalfEven(100 - (line1X2_ - line1X1_ - 10)));
            line2X1_ = line2X2_ - (110 - q);
            qLeft_.left = line2X1_ - qLeft_.size;
        } else {
            const double left = std::clamp(p.x() - qGrabX_, line2X2_ - 110 - qLeft_.size, line2X2_ - 10 - qLeft_.size);
            qLeft_.left = left;
            line2X1_ = left + qLeft_.size;
            q = static_cast<int>(plot::RoundHalfEven(100 - (line2X2_ - line2X1_ - 10)));
            line1X2_ = line1X1_ + (100 - q) + 10;
            qRight_.left = line1X2_;
        }
        qSender_->Offer({activeBand_, q});
        readout(DragCaption(qDragFreq_, qDragGain_, BandQText(activeBand_, q)), true);
        repaint();
        return;
    }
    if (pointerHeld_ && heldHandle_ >= 0) {
        if (Locked())
            return;
        const int i = heldHandle_;
        PlotHandle& h = handles_[static_cast<size_t>(i)];
        // The drag helper returns the handle rectangle kept inside the drag box, and the Q lines
        // follow the band.
        h.rect = drag_.Move(p.x(), p.y());
        PlaceQHandles(i);
        const double half = h.rect.size * 0.5;
        dragFreq_ = plot::RoundHalfEven(XToFreq(h.rect.left + half));
        dragGain_ = plot::RoundHalfEven(std::floor(2.0 * YToValue(h.rect.top + half)) / 2.0, 1);
        dragGain_ = std::clamp(dragGain_, -15.0, 15.0);
        readout(DragCaption(dragFreq_, dragGain_, BandQText(i, dragQCode_)), true);
        // This flag makes SetPosCursor ignore parameter updates until release.
        handleDragging_ = true;
        // The edit carries the frequency clamped to 20..20000 Hz and the gain as the code 2 × dB +
        // 30, so -15 dB is 0 and +15 dB is 60.
        bandSender_->Offer({i, static_cast<int>(std::clamp(dragFreq_, 20.0, 20000.0)), static_cast<int>(2 * dragGain_ + 30)});
        handleMoved_ = true;
        repaint();
        return;
    }
    // Holding the button on the plot surface keeps the readout following the pointer.
    if (picHeld_ && buttonDown) {
        readout(FormatReadout(p.x(), p.y()), true);
        return;
    }
    // A hover over a handle enlarges it and highlights its band.
    std::array<plot::HandleRect, kPlotHandles> rects;
    for (int k = 0; k < kPlotHandles; ++k)
        rects[static_cast<size_t>(k)] = handles_[static_cast<size_t>(k)].rect;
    const std::optional<int> hit = plot::HitTestHandles(rects, p.x(), p.y());
    if (!hit || Locked())
        return;
    // Hovering shrinks the enlarged handle, and hides the Q handles only when the pointer is over
    // a band other than the active one.
    for (int k = 0; k < kPlotHandles; ++k) {
        if (handles_[static_cast<size_t>(k)].enlarged) {
            ShrinkOrEnlarge(k, false);
            if (activeBand_ != *hit && qVisible_)
                SetQHandlesVisible(false);
        }
    }
    ShrinkOrEnlarge(*hit, true);
    cursorTimer(CursorTimer::Interval5s);
}

void PlotController::Release()
{
    if (qHandleDragging_) {
        ReleaseQHandle();
        return;
    }
    if (pointerHeld_ && heldHandle_ >= 0) {
        ReleaseHandle();
        return;
    }
    // Releasing on the surface hides the readout and restores the pointer.
    picHeld_ = false;
    crossPointer(false);
    readout(QString(), false);
}

void PlotController::ReleaseHandle()
{
    const int i = heldHandle_;
    pointerHeld_ = false;
    heldHandle_ = -1;
    drag_.End();
    readout(QString(), false);
    // A handle that was only clicked sends nothing. A moved handle sends its final position once
    // more, and is then placed from the image again now that SetPosCursor no longer skips it.
    if (handleMoved_) {
        handleMoved_ = false;
        handleDragging_ = false;
        bandSender_->Offer({i, static_cast<int>(std::clamp(dragFreq_, 20.0, 20000.0)), static_cast<int>(2 * dragGain_ + 30)});
        SetPosCursor(plotDevice_, i);
    }
    cursorTimer(CursorTimer::Start5s);
}

void PlotController::ReleaseQHandle()
{
    qHandleDragging_ = false;
    readout(QString(), false);
    const double length = qHandleSide_ == 2 ? line1X2_ - line1X1_ : line2X2_ - line2X1_;
    // The final Q code comes from the dragged side's line length, clamped to 0..100.
    const int q = std::clamp(static_cast<int>(plot::RoundHalfEven(100 - (length - 10))), 0, 100);
    qSender_->Offer({activeBand_, q});
    cursorTimer(CursorTimer::Start5s);
}

int PlotController::EditorChannelOf(int dev) const
{
    // A device whose channel page was never shown draws its first channel.
    const int shown = dev >= 0 && dev < kPlotSlots ? view_.EditorChannel(dev) : 0;
    // Devices out of range also draw channel 0.
    return shown == kNoEditorChannel ? 0 : shown;
}

QString PlotController::DragCaption(double freq, double gain, const QString& qText) const
{
    QString s = QStringLiteral("Freq=") + Number(freq, 7) + QStringLiteral("Hz; Gain=") + Number(gain, 7) + QStringLiteral("dB");
    // A band with no Q drops the Q part, giving for example Freq=1000Hz; Gain=-2.5dB.
    if (qText != QStringLiteral("--"))
        s += QStringLiteral("; Q=") + qText;
    return s;
}

} // namespace olvo
