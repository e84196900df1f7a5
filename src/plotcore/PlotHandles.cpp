/*
 * Hit tests scan in index order. HandleDrag keeps the pointer's offset inside the grabbed handle,
 * so each Move puts the handle where the pointer has taken that point, clamped to the bounds.
 */
#include "plotcore/PlotHandles.h"

#include <algorithm>
#include <cmath>

namespace olvo::plot {

std::optional<int> HitTestHandles(std::span<const HandleRect> handles, double x, double y)
{
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i].Contains(x, y))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

void HandleDrag::Begin(const HandleRect& handle, double pointerX, double pointerY, const DragBounds& bounds,
                       bool horizontalOnly)
{
    start_ = handle;
    grabX_ = pointerX - handle.left;
    grabY_ = pointerY - handle.top;
    bounds_ = bounds;
    horizontalOnly_ = horizontalOnly;
    active_ = true;
}

HandleRect HandleDrag::Move(double pointerX, double pointerY)
{
    HandleRect h = start_;
    const double half = h.size * 0.5;
    // The upper limit is raised to at least the lower one because std::clamp needs lo <= hi.
    // Bounds with maxX below minX pin the centre at minX.
    h.left = std::clamp(pointerX - grabX_, bounds_.minX - half, std::max(bounds_.minX, bounds_.maxX) - half);
    if (!horizontalOnly_)
        h.top = std::clamp(pointerY - grabY_, bounds_.minY - half, std::max(bounds_.minY, bounds_.maxY) - half);
    return h;
}

std::optional<int> HitTestCursors(std::span<const VerticalCursor> cursors, double x, double tolerance)
{
    std::optional<int> best;
    double bestDistance = 0.0;
    for (size_t i = 0; i < cursors.size(); ++i) {
        if (!cursors[i].Near(x, tolerance))
            continue;
        const double d = std::fabs(cursors[i].x - x);
        // Of all cursors within tolerance, the nearest wins. On an equal distance the earlier
        // index is kept, because the comparison is strict.
        if (!best || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

} // namespace olvo::plot
