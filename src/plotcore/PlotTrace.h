#pragma once
// Traces of the plot core: curves mapped to pixel points in one pass, and
// thinned to the outline of each pixel column before they are drawn, so a
// redraw costs the plot's width and not the curve's point count.

#include "plotcore/PlotAxes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace olvo::plot {

struct PlotPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PlotPoint&) const = default;
};

// Points of a curve: x from a log axis given in decades above the axis'
// fMin (no logarithm per point), y = y0 - (value + offset) * pixelsPerUnit.
// Both rounded half to even. Uses the shorter of the two arrays.
void MapTrace(std::span<const float> decades, std::span<const float> values, double pixelsPerDecade,
              double y0, double offset, double pixelsPerUnit, std::vector<PlotPoint>& out);
// The same with x from frequencies in Hz through the axis.
void MapTraceHz(std::span<const double> frequencies, std::span<const double> values,
                const LogFrequencyAxis& axis, const ValueAxis& value, std::vector<PlotPoint>& out);

// Keeps per run of equal x the first point and, where the curve moves within
// the run, its lowest and highest point (the lowest taking the first's place
// when both exist), so the drawn outline is the same as the full curve's.
void ThinPolyline(std::span<const PlotPoint> points, std::vector<PlotPoint>& out);

// Keeps the part of a polyline (x ascending) that can be seen between x = 0
// and x = width, with one point beyond each edge so the edge segments keep
// their slope. The rasteriser then never works on points far off the picture.
void ClipToWidth(std::vector<PlotPoint>& points, int width);

} // namespace olvo::plot
