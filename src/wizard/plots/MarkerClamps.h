#pragma once
// The limits of the calculation plot's parameter markers, one function per
// family. A marker places itself with its family's limit and computes the
// value it reports from the place it was given, so what the user sees and
// what the window hears always agree. Positions are pixels of the plot's
// picture; a marker's Left/Top is its centre minus its half size.

namespace olvo::markers {

struct GripPosition {
    double left = 0.0;
    double top = 0.0;
};

// Target segment handles: the handle's centre stays between the columns of
// 10 Hz and 22000 Hz (22000 Hz tested first).
double ClampSegmentLeft(double left, double half, double column10, double column22000);
// The stop handle's level: within +100..-100 dB, then inside the picture
// (its centre not above row 0 and not below height - 4), in that order.
double ClampSegmentStopTop(double top, double half, double rowPlus100, double rowMinus100, double pictureHeight);

// The slope limit of a segment: |slope| above 100 dB per octave becomes 100
// with its sign, and the moving end goes out until the slope is 100.
struct SegmentLimit {
    bool limited = false;
    double slope = 0.0;
    double frequency = 0.0;  // the moved end: stop (stop handle) or start (start handle)
};
// `rise` = level of the stop minus level of the start (dB); `slope` the
// rounded slope between them. The stop handle moves the stop frequency
// (Int(2 ^ (rise / slope) x start)); the start handle the start frequency
// (Int(stop / 2 ^ (rise / slope))).
SegmentLimit LimitSegmentSlope(bool stopHandle, double slope, double rise, double start, double stop);

// Target and post-EQ PEQ grips: the centre within the columns of 20 and
// 20000 Hz (upper first) and the rows of +15 and -15 dB (+15 first),
// compared in single precision.
GripPosition ClampPeqGrip(GripPosition p, double half, double column20, double column20000, double rowPlus15,
                          double rowMinus15);

// A band of two frequencies (smoothing band, correction range): the high
// end not above `highest`, the low end not below `lowest` (NaN becomes
// `lowest`), the low end not above the high end, in that order.
struct Band {
    double low = 0.0;
    double high = 0.0;
};
Band LimitBand(Band band, double lowest, double highest);
// The two families' bands.
Band LimitSmoothingBand(Band band);     // 0..24000 Hz
Band LimitCorrectionRange(Band band);   // 20..20000 Hz

// A correction range line being dragged (index 0 low, 1 high): it does not
// cross the other line and stays between the lefts of the 20 Hz and
// 20000 Hz columns (single precision).
double ClampCorrectionLine(int index, double dragLeft, double otherLeft, double left20, double left20000);
// A smoothing line being dragged: it only does not cross the other line.
double ClampSmoothingLine(int index, double left, double otherLeft);

// Correction amount points: the centre within the columns of 20 and
// 20000 Hz and the rows of 100 % and 0 % (single precision).
GripPosition ClampAmountPoint(GripPosition p, double half, double column20, double column20000, double row100,
                              double row0);
// A point's frequency as reported: whole hertz, 20..20000.
double LimitAmountFrequency(double hertz);

// The IR window's edges around the response's reference instant (seconds):
// the start at most 2 ms before the reference and not before the response's
// first time (nor before -0.1 s); the stop at least 2 ms after the reference
// and not after the response's last time (nor after 0.5 s). Where the two
// limits of an edge cross, the outer one wins. A typed edge and a dragged
// edge use the same rule.
struct IrWindowLimits {
    double reference = 0.0;
    double firstTime = 0.0;
    double lastTime = 0.0;
};
double ClampIrWindowStart(double start, const IrWindowLimits& limits);
double ClampIrWindowStop(double stop, const IrWindowLimits& limits);

} // namespace olvo::markers
