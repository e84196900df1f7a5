/*
 * Fits a top-level window's frame into the available area of one screen. PlaceInsideScreen and
 * CentreOnScreen build the wanted frame rectangle from the client size plus the frame margins,
 * choose a screen area, and pass both to Place, which runs FitInside, resizes if needed and moves
 * the window.
 */
#include "controls/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace olvo {
namespace {

// A usual frame while the window manager has not told us the real one.
constexpr int kTitleAllowance = 32;
constexpr int kBorderAllowance = 8;

struct Margins {
    int left, top, right, bottom;
};

// Once the window is shown and framed, the margins are measured: a frame left of 100 with a client
// left of 108 gives a left margin of 8. Otherwise the allowances are used.
Margins FrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->isVisible() && frame != client) {
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }
    return {kBorderAllowance, kTitleAllowance, kBorderAllowance, kBorderAllowance};
}

// With no screen at all the result is an empty rectangle, and Place then keeps the wanted frame
// unchanged.
QRect AvailableAreaAt(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect();
}

void Place(QWidget* window, const QRect& wanted, const QRect& area, const Margins& m)
{
    // Equal minimum and maximum sizes mean a fixed-size window, which FitInside never shrinks.
    const bool resizable = window->minimumSize() != window->maximumSize();
    const QRect fitted = area.isEmpty() ? wanted : FitInside(wanted, area, resizable);
    // resize takes the client size, so the margins come off the fitted frame: an 800 x 600 frame
    // with margins 8/32/8/8 gives 784 x 560.
    if (resizable && fitted.size() != wanted.size()) {
        window->resize(fitted.width() - m.left - m.right, fitted.height() - m.top - m.bottom);
    }
    // A window's position is that of its frame.
    window->move(fitted.topLeft());
}

} // namespace

// area.right() + 1 is one past the area's last column. For an area 1920 wide from 0 and a frame
// 800 wide at left 1500, x = max(0, min(1500, 1120)) = 1120. A fixed frame wider than the area
// gets a negative bound, so max picks area.left() and the top-left corner stays inside.
QRect FitInside(QRect frame, const QRect& area, bool resizable)
{
    if (resizable) {
        frame.setWidth(std::min(frame.width(), area.width()));
        frame.setHeight(std::min(frame.height(), area.height()));
    }
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    frame.moveTopLeft(QPoint(x, y));
    return frame;
}

void PlaceInsideScreen(QWidget* window, QPoint clientTopLeft)
{
    const Margins m = FrameMargins(window);
    // The frame's corner lies one left and one top margin outside the wanted client corner.
    const QRect wanted(clientTopLeft - QPoint(m.left, m.top), QSize(window->width() + m.left + m.right, window->height() + m.top + m.bottom));
    Place(window, wanted, AvailableAreaAt(wanted.center()), m);
}

void CentreOnScreen(QWidget* window, QPoint near)
{
    const Margins m = FrameMargins(window);
    const QRect area = AvailableAreaAt(near);
    QRect wanted(QPoint(), QSize(window->width() + m.left + m.right, window->height() + m.top + m.bottom));
    wanted.moveCenter(area.center());
    Place(window, wanted, area, m);
}

} // namespace olvo
