#pragma once
// Where a top-level window goes so that the user can reach all of it: its
// frame inside the available area of a screen, moved as little as possible.
// A resizable window larger than the area shrinks to it; a window of fixed
// size that is larger keeps its top-left corner (title bar and close box) in
// the area.

#include <QPoint>
#include <QRect>

class QWidget;

namespace olvo {

// The frame rectangle moved (and, when `resizable`, shrunk) into `area`.
QRect FitInside(QRect frame, const QRect& area, bool resizable);

// Places `window` with its inner area's top-left wanted at `clientTopLeft`
// (global), fitted into the available area of the screen under the wanted
// frame's centre (the primary screen when none is). Before the window
// manager has framed the window, a usual title bar and border are allowed for.
void PlaceInsideScreen(QWidget* window, QPoint clientTopLeft);
// The same, centred on the available area of the screen under `near` (a
// point in global coordinates).
void CentreOnScreen(QWidget* window, QPoint near);

} // namespace olvo
