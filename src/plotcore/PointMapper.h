#pragma once
// The point mapper of the wizard's plots (calculation, measurement, listen,
// verify): a curve's X and Y arrays and a view's scale values in, pixel
// points of the plot picture out. It uses the same scale values and the same
// rounding as the grid rules (PlotKindGrid.h), so curves, grid lines and
// markers line up to the pixel.
//
//   column = round((X + xShift - xOrigin) * xScale)
//   row    = round(yZeroRow - (Y * unit + yOffset) * yScale)
//
// X is in the curve's own unit: seconds for the time kind, decades (log10 of
// hertz) on a logarithmic frequency axis, hertz on a linear one; xOrigin is
// the axis minimum in that unit (the view's start time, or the frequency
// span's LogFreqMin or FreqMin), passed explicitly. `unit` is 100 for the
// linear amplitude of the time kind (whose scale runs -100..+100 over the
// height) and 1 everywhere else. Points whose value is not a number are left
// out; far-off rows are held a long way outside the picture, so the visible
// part of every segment keeps its course.

#include "plotcore/PlotTrace.h"

#include <span>
#include <vector>

namespace olvo::plot {

struct CurveMapping {
    // 0 time, 1 magnitude, 2 phase, 3 unwrapped phase (also the correction
    // amount curves), 4 group delay.
    int kindCode = 1;
    // The kind's X scale mode: time kind 1 linear amplitude, else level in
    // dB; frequency kinds 1 linear hertz, else logarithmic (X in decades).
    int scaleMode = 0;
    double xScale = 1.0;    // pixels per X unit (second, decade or hertz)
    double xOrigin = 0.0;   // axis minimum, in the X unit
    double xShift = 0.0;    // added to every X: the time pan, in seconds
    int width = 0;          // picture width; points past the edges are cut to one per side
    int height = 0;         // picture height
    double yScale = 1.0;    // pixels per Y unit
    double yZeroRow = 0.0;  // row of the value 0
    double yOffset = 0.0;   // added to every Y: the value pan of the view

    // The factor applied to Y values before the offset (see above).
    double YUnit() const { return kindCode == 0 && scaleMode == 1 ? 100.0 : 1.0; }
};

// One point per sample (of the shorter array), in order, unthinned.
void MapCurvePoints(const CurveMapping& mapping, std::span<const double> x, std::span<const double> y,
                    std::vector<PlotPoint>& out);

// The points to draw as one polyline: mapped, cut to the picture's width
// (one point beyond each edge kept) and thinned to the outline of each pixel
// column. Empty when the curve has no points. `scratch` is a buffer the
// caller may keep between calls to save allocations.
void MapCurvePolyline(const CurveMapping& mapping, std::span<const double> x, std::span<const double> y,
                      std::vector<PlotPoint>& out, std::vector<PlotPoint>& scratch);

} // namespace olvo::plot
