/*
 * Maps curve samples to integer pixel points, thins each run of points sharing a column to its
 * outline, and cuts a polyline to the picture's width. The mapped vectors are the input of
 * ClipToWidth, which expects x ascending, and of ThinPolyline, which merges only adjacent points
 * with equal x.
 */
#include "plotcore/PlotTrace.h"

#include <algorithm>
#include <cmath>

namespace olvo::plot {

namespace {

// The clamp to ±1e9 keeps the value inside int32_t before the cast; nearbyint rounds half to even
// under the default rounding mode.
int32_t Pixel(double v)
{
    // Far-off points (0 Hz lies ten decades left) must not overflow.
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), -1e9, 1e9));
}

} // namespace

void MapTrace(std::span<const float> decades, std::span<const float> values, double pixelsPerDecade,
              double y0, double offset, double pixelsPerUnit, std::vector<PlotPoint>& out)
{
    const size_t n = std::min(decades.size(), values.size());
    out.resize(n);
    // Folding the offset into base gives y = y0 - (value + offset) * pixelsPerUnit with one
    // multiply per point.
    const double base = y0 - offset * pixelsPerUnit;
    for (size_t i = 0; i < n; ++i)
        out[i] = {Pixel(decades[i] * pixelsPerDecade), Pixel(base - values[i] * pixelsPerUnit)};
}

void MapTraceHz(std::span<const double> frequencies, std::span<const double> values,
                const LogFrequencyAxis& axis, const ValueAxis& value, std::vector<PlotPoint>& out)
{
    const size_t n = std::min(frequencies.size(), values.size());
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A 0 Hz sample goes to column -1, just left of the picture, rather than to the
        // logarithm's floor.
        const double x = frequencies[i] == 0.0 ? -1.0 : axis.FreqToX(frequencies[i]);
        out[i] = {Pixel(x), Pixel(value.ValueToY(values[i]))};
    }
}

void ThinPolyline(std::span<const PlotPoint> points, std::vector<PlotPoint>& out)
{
    out.clear();
    if (points.empty())
        return;
    out.push_back(points[0]);
    size_t i = 1;
    while (i < points.size()) {
        const PlotPoint first = points[i];
        out.push_back(first);
        size_t minIndex = i, maxIndex = i;
        bool lower = false, higher = false;
        size_t j = i + 1;
        for (; j < points.size() && points[j].x == first.x; ++j) {
            if (points[j].y < points[minIndex].y) {
                minIndex = j;
                lower = true;
            }
            if (points[j].y > points[maxIndex].y) {
                maxIndex = j;
                higher = true;
            }
        }
        // For x 5 with y 10, 12, 8 and then x 6, (5,8) takes the first's place and (5,12) follows,
        // before the x 6 run starts.
        if (lower && higher) {
            out.back() = points[minIndex];
            out.push_back(points[maxIndex]);
        } else if (lower) {
            out.push_back(points[minIndex]);
        } else if (higher) {
            out.push_back(points[maxIndex]);
        }
        i = j;
    }
}

void ClipToWidth(std::vector<PlotPoint>& points, int width)
{
    size_t first = 0;
    // For x -5, -3, 2, first stops at 1, keeping -3 as the one point left of 0.
    while (first + 1 < points.size() && points[first + 1].x < 0)
        ++first;
    size_t last = points.size();
    // last stops so that only one point past width remains at the right end.
    while (last > first + 1 && points[last - 2].x > width)
        --last;
    if (first > 0 || last < points.size())
        points = std::vector<PlotPoint>(points.begin() + static_cast<std::ptrdiff_t>(first),
                                        points.begin() + static_cast<std::ptrdiff_t>(last));
}

} // namespace olvo::plot
