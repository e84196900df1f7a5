/*
 * LogFrequencyAxis caches log10(fMin) and pixels per decade whenever its range or width changes,
 * so each mapping is one multiply. BuildGrid uses that mapping with half-even rounding to place
 * whole-pixel lines.
 */
#include "plotcore/PlotAxes.h"

#include <cmath>

namespace olvo::plot {

double Log10Plot(double x)
{
    if (x == 0.0)
        return -200.0;
    if (x < 0.0)
        return std::log10(1e-11);
    return std::log10(x);
}

void LogFrequencyAxis::SetRange(double fMin, double fMax)
{
    fMin_ = fMin;
    fMax_ = fMax;
    Update();
}

void LogFrequencyAxis::SetWidth(double width)
{
    width_ = width;
    Update();
}

void LogFrequencyAxis::Update()
{
    logMin_ = Log10Plot(fMin_);
    const double decades = Log10Plot(fMax_) - logMin_;
    // An empty range gives a zero scale instead of a division by zero, and every x then maps back
    // to fMin. Example: 10..20000 Hz over 943 pixels is about 3.301 decades, about 285.7 pixels
    // per decade.
    decadeScale_ = decades != 0.0 ? 1.0 / decades : 0.0;
    pixelsPerDecade_ = width_ * decadeScale_;
}

double LogFrequencyAxis::XToFreq(double x) const
{
    if (pixelsPerDecade_ == 0.0)
        return fMin_;
    return std::pow(10.0, x / pixelsPerDecade_ + logMin_);
}

double RoundHalfEven(double v)
{
    return std::nearbyint(v);   // the default rounding mode: to nearest, ties to even
}

double RoundHalfEven(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // A value such as 2.25 is stored a hair off its decimal; judge the tie on
    // the shortest decimal form, not on the binary value.
    const double r = std::nearbyint(scaled);
    // Example: 2.25 at one decimal scales to 22.5, or a hair off it. The tie test catches it
    // either way and takes the even neighbour 22, giving 2.2.
    if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) < 1e-9) {
        const double lower = std::floor(scaled);
        const double even = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
        return even / scale;
    }
    return r / scale;
}

GridLines BuildGrid(const LogFrequencyAxis& x, int height, int divisions, const std::vector<double>& frequencies)
{
    GridLines g;
    const int width = static_cast<int>(x.Width());
    for (int i = 0; i <= divisions; ++i)
        g.horizontalY.push_back(static_cast<int>(RoundHalfEven(static_cast<double>(i) / divisions * (height - 1))));
    for (double f : frequencies) {
        int px = static_cast<int>(RoundHalfEven(x.FreqToX(f)));
        // A frequency at fMax rounds to x = width, one past the last pixel, so it is pulled in to
        // width - 1.
        if (px >= width)
            px = width - 1;
        g.verticalX.push_back(px);
    }
    return g;
}

const std::vector<double>& DecadeGridFrequencies()
{
    static const std::vector<double> kFrequencies = {
        10,   20,   30,   40,   50,   60,   70,   80,   90,   100,  200,  300,  400,  500, 600,
        700,  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    return kFrequencies;
}

const std::vector<AxisLabel>& FrequencyAxisLabels()
{
    static const std::vector<AxisLabel> kLabels = {
        {10, "10Hz"},    {20, "20Hz"}, {50, "50Hz"},  {100, "100Hz"},  {500, "500Hz"},
        {1000, "1kHz"}, {5000, "5kHz"}, {10000, "10kHz"}, {20000, "20kHz"}};
    return kLabels;
}

} // namespace olvo::plot
