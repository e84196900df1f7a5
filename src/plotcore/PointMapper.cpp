#include "plotcore/PointMapper.h"

#include <algorithm>
#include <cmath>

namespace olvo::plot {

namespace {

// Far enough outside any picture that a clamped end leaves the visible part
// of its segment practically unchanged, near enough that the rasteriser's
// fixed-point coordinates never overflow.
constexpr double kRowMargin = 16384.0;
constexpr double kColumnLimit = 1e9;

} // namespace

void MapCurvePoints(const CurveMapping& m, std::span<const double> x, std::span<const double> y,
                    std::vector<PlotPoint>& out)
{
    const size_t n = std::min(x.size(), y.size());
    out.clear();
    out.reserve(n);
    const double unit = m.YUnit();
    const double xBase = m.xShift - m.xOrigin;
    const double rowLow = -kRowMargin;
    const double rowHigh = m.height + kRowMargin;
    for (size_t i = 0; i < n; ++i) {
        const double col = (x[i] + xBase) * m.xScale;
        const double row = m.yZeroRow - (y[i] * unit + m.yOffset) * m.yScale;
        if (std::isnan(col) || std::isnan(row))
            continue;
        out.push_back({static_cast<int32_t>(std::nearbyint(std::clamp(col, -kColumnLimit, kColumnLimit))),
                       static_cast<int32_t>(std::nearbyint(std::clamp(row, rowLow, rowHigh)))});
    }
}

void MapCurvePolyline(const CurveMapping& mapping, std::span<const double> x, std::span<const double> y,
                      std::vector<PlotPoint>& out, std::vector<PlotPoint>& scratch)
{
    MapCurvePoints(mapping, x, y, scratch);
    ClipToWidth(scratch, mapping.width);
    ThinPolyline(scratch, out);
}

} // namespace olvo::plot
