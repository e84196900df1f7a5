#include "plotcore/PlotPainter.h"

#include <QPen>
#include <QLineF>

#include <vector>

namespace olvo::plot {

void DrawGrid(QPainter& painter, const GridLines& grid, int width, int height, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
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
    // Separate segments: stroking one wide polyline with joins costs ten
    // times as much in the raster engine, and looks the same at these widths.
    std::vector<QLineF> lines;
    lines.reserve(points.size() - 1);
    for (size_t i = 1; i < points.size(); ++i)
        lines.emplace_back(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.restore();
}

} // namespace olvo::plot
