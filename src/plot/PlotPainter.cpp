/*
 * Draws the plot core's grid and traces with QPainter. Each function saves the painter, sets its
 * own pen and antialiasing, and restores it, so one call's settings never reach the caller's later
 * drawing.
 */
#include "plot/PlotPainter.h"

#include <QPen>
#include <QPointF>

#include <vector>

namespace olvo::plot {

void DrawGrid(QPainter& painter, const GridLines& grid, int width, int height, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    // Grid rows count from the bottom, so each row is flipped: row 0 lands on pixel row height -
    // 1.
    for (int y : grid.horizontalY)
        painter.drawLine(0, height - 1 - y, width, height - 1 - y);
    for (int x : grid.verticalX)
        painter.drawLine(x, 0, x, height);
    painter.restore();
}

void DrawTrace(QPainter& painter, std::span<const PlotPoint> points, const QColor& colour, double width)
{
    if (points.size() < 2)
        return;
    std::vector<QPointF> qpoints;
    qpoints.reserve(points.size());
    for (const PlotPoint& p : points)
        qpoints.emplace_back(p.x, p.y);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(qpoints.data(), static_cast<int>(qpoints.size()));
    painter.restore();
}

} // namespace olvo::plot
