// A window's frame fitted into a screen's available area: moved as little as
// possible, shrunk only when it may be resized, its top-left always reachable.

#include "controls/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(ScreenPlacement, FitsTheFrameIntoTheArea)
{
    const QRect area(0, 0, 1366, 728);  // a laptop screen above its task bar
    struct Case {
        const char* what;
        QRect frame;
        bool resizable;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 50, 800, 600), false, QRect(100, 50, 800, 600)},
        {"past the bottom edge moves up", QRect(100, 300, 800, 600), false, QRect(100, 128, 800, 600)},
        {"past the right edge moves left", QRect(900, 0, 800, 600), false, QRect(566, 0, 800, 600)},
        {"above and left of the area", QRect(-50, -20, 800, 600), false, QRect(0, 0, 800, 600)},
        {"too tall, fixed: top-left kept in the area", QRect(200, 100, 1268, 740), false, QRect(98, 0, 1268, 740)},
        {"too tall, resizable: shrunk", QRect(200, 100, 1268, 740), true, QRect(98, 0, 1268, 728)},
        {"wider than the area, resizable", QRect(300, 10, 1600, 400), true, QRect(0, 10, 1366, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitInside(c.frame, area, c.resizable), c.expected);
    }
    // An area that does not start at the origin (a second screen).
    EXPECT_EQ(FitInside(QRect(0, 0, 400, 300), QRect(1920, 24, 1280, 1000), false), QRect(1920, 24, 400, 300));
}

} // namespace
} // namespace olvo
