/*
 * Clamps the calculation plot's markers: pixel positions of segment handles, PEQ grips, correction
 * and smoothing lines and amount points against frequency columns and level rows, and also band
 * ends, a segment's slope and the IR window's edges. Each function works only on its arguments;
 * the caller supplies the pixel columns and rows. Where two limits cross, the one tested last
 * wins.
 */
#include "wizard/plots/MarkerClamps.h"

#include "plotcore/PlotAxes.h"

#include <algorithm>
#include <cmath>

namespace olvo::markers {

namespace {

// Comparisons made on values held in single precision.
float F(double v) { return static_cast<float>(v); }

// Seconds: 2 ms kept between each IR window edge and the reference instant.
constexpr double kEdgeGap = 0.002;
// Absolute bounds of the IR window's start and stop in seconds. They apply together with the
// response's own first and last time.
constexpr double kEarliestStart = -0.1;
constexpr double kLatestStop = 0.5;

} // namespace

double ClampSegmentLeft(double left, double half, double column10, double column22000)
{
    // The centre is left + half. With half 5, column10 40, column22000 600 and left 700, the
    // centre 705 is past 600, so left becomes 595 and the lower test then leaves it.
    if (left + half >= column22000)
        left = column22000 - half;
    if (left + half <= column10)
        left = column10 - half;
    return left;
}

double ClampSegmentStopTop(double top, double half, double rowPlus100, double rowMinus100, double pictureHeight)
{
    if (rowPlus100 > top + half)
        top = rowPlus100 - half;
    if (rowMinus100 < top + half)
        top = rowMinus100 - half;
    // Here top itself, not the centre, is set to the bound. With half 5 and top -8, the centre -3
    // is above row 0 and top becomes 0.
    if (top + half < 0.0)
        top = 0.0;
    if (top + half > pictureHeight - 4.0)
        top = pictureHeight - 4.0;
    return top;
}

SegmentLimit LimitSegmentSlope(bool stopHandle, double slope, double rise, double start, double stop)
{
    SegmentLimit r;
    r.slope = slope;
    r.frequency = stopHandle ? stop : start;
    // Within plus or minus 100 dB per octave the slope stays, and the reported frequency is the
    // moving handle's current end, unchanged.
    if (std::fabs(slope) <= 100.0)
        return r;
    r.limited = true;
    r.slope = slope > 0.0 ? 100.0 : -100.0;
    // This is the frequency ratio for `rise` at 100 dB per octave. A falling segment has a
    // negative rise and slope -100, so the exponent stays positive. Example: rise 30, slope 150
    // gives slope 100 and factor 2^0.3 of about 1.2311. The stop handle with start 1000 gives
    // floor(1231.1) = 1231; the start handle with stop 2000 gives floor(1624.6) = 1624.
    const double factor = std::pow(2.0, rise / r.slope);
    r.frequency = stopHandle ? std::floor(factor * start) : std::floor(stop / factor);
    return r;
}

GripPosition ClampPeqGrip(GripPosition p, double half, double column20, double column20000, double rowPlus15,
                          double rowMinus15)
{
    // Both sides are rounded to float first. Positions that differ only beyond single precision
    // count as equal, and with >= and <= they are snapped to the column.
    if (F(p.left + half) >= F(column20000))
        p.left = column20000 - half;
    if (F(p.left + half) <= F(column20))
        p.left = column20 - half;
    if (F(rowPlus15) > F(p.top + half))
        p.top = rowPlus15 - half;
    if (F(p.top + half) > F(rowMinus15))
        p.top = rowMinus15 - half;
    return p;
}

Band LimitBand(Band b, double lowest, double highest)
{
    if (b.high > highest)
        b.high = highest;
    // The test is a negated >= so that a NaN low end also becomes `lowest`.
    if (!(b.low >= lowest))
        b.low = lowest;
    if (b.low > b.high)
        b.low = b.high;
    if (b.high < b.low)
        b.high = b.low;
    return b;
}

Band LimitSmoothingBand(Band band) { return LimitBand(band, 0.0, 24000.0); }

Band LimitCorrectionRange(Band band) { return LimitBand(band, 20.0, 20000.0); }

double ClampCorrectionLine(int index, double dragLeft, double otherLeft, double left20, double left20000)
{
    // Index 1, the high line, may not go left of the other line nor right of the 20000 Hz column.
    // Any other index may not go right of the other line nor left of the 20 Hz column. The column
    // test comes last, so it wins over the other line, and a clamped value keeps only float
    // precision.
    if (index == 1) {
        if (otherLeft > dragLeft)
            dragLeft = otherLeft;
        if (F(left20000) < F(dragLeft))
            dragLeft = F(left20000);
    } else {
        if (otherLeft < dragLeft)
            dragLeft = otherLeft;
        if (F(left20) > F(dragLeft))
            dragLeft = F(left20);
    }
    return dragLeft;
}

double ClampSmoothingLine(int index, double left, double otherLeft)
{
    if (index == 1)
        return std::max(left, otherLeft);
    return std::min(left, otherLeft);
}

GripPosition ClampAmountPoint(GripPosition p, double half, double column20, double column20000, double row100,
                              double row0)
{
    if (F(column20 - half) > F(p.left))
        p.left = F(column20 - half);
    if (F(column20000 - half) < F(p.left))
        p.left = F(column20000 - half);
    if (F(row100 - half) > F(p.top))
        p.top = F(row100 - half);
    if (F(row0 - half) < F(p.top))
        p.top = F(row0 - half);
    return p;
}

double LimitAmountFrequency(double hertz)
{
    // Rounds to whole hertz before clamping. So 25000 gives 20000, and a NaN fails the negated
    // test and gives 20.
    double f = plot::RoundHalfEven(hertz);
    if (f > 20000.0)
        f = 20000.0;
    if (!(f >= 20.0))
        f = 20.0;
    return f;
}

double ClampIrWindowStart(double start, const IrWindowLimits& l)
{
    // Example: reference 0.01, first time -0.05, start 0.02. The min gives 0.008 and the max keeps
    // it. With first time 0.009 the result is 0.009, the lower bound winning over the gap.
    start = std::min(start, l.reference - kEdgeGap);
    return std::max(start, std::max(l.firstTime, kEarliestStart));
}

double ClampIrWindowStop(double stop, const IrWindowLimits& l)
{
    stop = std::max(stop, l.reference + kEdgeGap);
    return std::min(stop, std::min(l.lastTime, kLatestStop));
}

} // namespace olvo::markers
