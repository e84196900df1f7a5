#pragma once
// Handles and cursors of the plot core: square handles at a point of the plot
// that the user grabs and drags, with hit tests and the limits that keep a
// dragged handle on the plot, and vertical cursors grabbed near their line.
// Nothing here knows what a handle stands for; the plot that owns the handles
// maps positions to its own values.

#include <optional>
#include <span>

namespace olvo::plot {

struct HandleRect {
    double left = 0.0;   // top-left corner, pixels of the plot
    double top = 0.0;
    double size = 8.0;   // width and height
    bool visible = false;

    double CentreX() const { return left + size * 0.5; }
    double CentreY() const { return top + size * 0.5; }
    bool Contains(double x, double y) const
    {
        return visible && x >= left && x < left + size && y >= top && y < top + size;
    }
    // Puts the handle's centre on (x, y).
    void CentreOn(double x, double y) { left = x - size * 0.5; top = y - size * 0.5; }
};

// The handle under (x, y); where handles overlap, the earliest index is the
// one in front. Hidden handles are never hit.
std::optional<int> HitTestHandles(std::span<const HandleRect> handles, double x, double y);

// Bounds for a handle's top-left corner while it is dragged: its centre stays
// within [minX, maxX] x [minY, maxY].
struct DragBounds {
    double minX = 0.0, maxX = 0.0;
    double minY = 0.0, maxY = 0.0;
};

// Follows one grabbed handle: the grab offset is kept so that the handle
// moves with the pointer, and the handle's corner is limited to the bounds
// (a handle may be locked to horizontal moves).
class HandleDrag {
public:
    void Begin(const HandleRect& handle, double pointerX, double pointerY, const DragBounds& bounds,
               bool horizontalOnly);
    // New top-left corner for a pointer position.
    HandleRect Move(double pointerX, double pointerY);
    bool Active() const { return active_; }
    void End() { active_ = false; }

private:
    HandleRect start_;
    double grabX_ = 0.0, grabY_ = 0.0;
    DragBounds bounds_;
    bool horizontalOnly_ = false;
    bool active_ = false;
};

// A vertical cursor line at x, grabbed within `tolerance` pixels of it.
struct VerticalCursor {
    double x = 0.0;
    bool visible = true;
    bool Near(double px, double tolerance = 3.0) const { return visible && px >= x - tolerance && px <= x + tolerance; }
};

std::optional<int> HitTestCursors(std::span<const VerticalCursor> cursors, double x, double tolerance = 3.0);

} // namespace olvo::plot
