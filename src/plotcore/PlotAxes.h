#pragma once
// The plot core's coordinate mapping, shared by every plot of both programs:
// a logarithmic frequency axis and a linear value axis, each mapping both
// ways between its unit and pixels. Plain value types with no drawing in
// them, so that a plot, its handles and its read-outs all use one mapping.

#include <vector>

namespace olvo::plot {

// Base-10 logarithm for the axes: -200 at 0, and the logarithm of 1e-11
// (about -11) for negative values, so every frequency maps somewhere.
double Log10Plot(double x);

// Frequency fMin at x = 0 and fMax at x = width, logarithmic between.
class LogFrequencyAxis {
public:
    LogFrequencyAxis() = default;
    LogFrequencyAxis(double fMin, double fMax, double width) { SetRange(fMin, fMax); SetWidth(width); }

    void SetRange(double fMin, double fMax);
    void SetWidth(double width);

    double FMin() const { return fMin_; }
    double FMax() const { return fMax_; }
    double Width() const { return width_; }
    double LogMin() const { return logMin_; }
    double PixelsPerDecade() const { return pixelsPerDecade_; }

    double FreqToX(double f) const { return (Log10Plot(f) - logMin_) * pixelsPerDecade_; }
    double XToFreq(double x) const;
    // x of a point given in decades above fMin (a precomputed log axis).
    double DecadesToX(double decades) const { return decades * pixelsPerDecade_; }

private:
    void Update();
    double fMin_ = 10.0;
    double fMax_ = 20000.0;
    double width_ = 1.0;
    double logMin_ = 1.0;
    double decadeScale_ = 1.0;
    double pixelsPerDecade_ = 1.0;
};

// Value `bottom` at y = height, `top` at y = 0, linear between.
class ValueAxis {
public:
    ValueAxis() = default;
    ValueAxis(double bottom, double top, double height) : bottom_(bottom), top_(top), height_(height) {}

    void SetRange(double bottom, double top) { bottom_ = bottom; top_ = top; }
    void SetHeight(double height) { height_ = height; }

    double Bottom() const { return bottom_; }
    double Top() const { return top_; }
    double Height() const { return height_; }
    double Span() const { return top_ - bottom_; }
    double PixelsPerUnit() const { return Span() != 0.0 ? height_ / Span() : 0.0; }

    double ValueToY(double v) const { return (1.0 - (v - bottom_) / Span()) * height_; }
    double YToValue(double y) const { return top_ - y / height_ * Span(); }

private:
    double bottom_ = -30.0;
    double top_ = 30.0;
    double height_ = 1.0;
};

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double v);
// Rounds to `decimals` decimals, halves to even.
double RoundHalfEven(double v, int decimals);

// A grid: horizontal lines at equal divisions of the value axis, vertical
// lines at fixed frequencies. Positions are whole pixels inside the picture.
struct GridLines {
    std::vector<int> horizontalY;
    std::vector<int> verticalX;
};

// `divisions` + 1 horizontal lines from the bottom row to the top row, and
// one vertical line per frequency; a line that would fall on x = width is
// kept inside at width - 1.
GridLines BuildGrid(const LogFrequencyAxis& x, int height, int divisions, const std::vector<double>& frequencies);

// The usual log grid frequencies 10, 20 .. 90, 100, 200 .. 20000 Hz (29), and
// the labelled frequencies with their captions.
const std::vector<double>& DecadeGridFrequencies();
struct AxisLabel {
    double frequency;
    const char* text;
};
const std::vector<AxisLabel>& FrequencyAxisLabels();

} // namespace olvo::plot
