#pragma once
// Drawing of the plot core's pieces with QPainter: grid lines and traces,
// antialiased, at whatever pixel ratio the painter's device has.

#include "plotcore/PlotAxes.h"
#include "plotcore/PlotTrace.h"
#include "common/LatestValueSender.h"

#include <QColor>
#include <QPainter>

#include <span>

namespace olvo::plot {

void DrawGrid(QPainter& painter, const GridLines& grid, int width, int height, const QColor& colour);
// One polyline through the (already thinned) points, solid pen of `width` pixels.
void DrawTrace(QPainter& painter, std::span<const PlotPoint> points, const QColor& colour, double width);

using ::olvo::LatestValueSender;

} // namespace olvo::plot
