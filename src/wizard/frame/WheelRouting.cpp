/*
 * Decides which wheel target lies under the cursor and what one wheel turn moves.
 * UpdateWheelTargets rewrites the target flags from the rectangles the window measured. MouseWheel
 * reads those flags to give a column scroll value, a table row direction, or both. TableRect and
 * ColumnRect turn measured control rectangles into hit areas.
 */
#include "wizard/frame/WheelRouting.h"

#include "wizard/frame/WindowGeometry.h"

#include <algorithm>

namespace olvo::wizard {

namespace {

// The AEQ page's tables are the enum range from kGridAEQMagn to kGridSmoothPhase; the session list
// lies past this range.
constexpr int kFirstAeqTable = kGridAEQMagn;
constexpr int kLastAeqTable = kGridSmoothPhase;

} // namespace

void UpdateWheelTargets(WheelTargets& t, const HitTestInput& in)
{
    // Until the plots are ready the flags keep their previous values.
    if (!in.plotsReady) {
        return;
    }
    const bool inside = in.column.Contains(in.x, in.y);
    // A table counts as hit only when it has a rectangle, the cursor is inside that rectangle and
    // no column scroll is in progress.
    const auto test = [&](int table) {
        const std::optional<TwipsRect>& r = in.tables[static_cast<size_t>(table)];
        return !in.scrollBusy && r && r->Contains(in.x, in.y);
    };
    // The measure page sets only the column flag. Other pages, such as the welcome page, leave
    // every flag as it was.
    switch (in.page) {
    case kPageMeasure:
        t.column = inside;
        break;
    case kPageAeq: {
        // Each table flag also requires the cursor to be inside the column.
        for (int i = kFirstAeqTable; i <= kLastAeqTable; ++i) {
            t.tables[static_cast<size_t>(i)] = inside && test(i);
        }
        // The first table hit wins; the column takes the rest.
        bool found = false;
        // For example, if tables 2 and 5 are both hit, only 2 keeps its flag, and found then
        // clears the column flag.
        for (int i = kFirstAeqTable; i <= kLastAeqTable; ++i) {
            bool& flag = t.tables[static_cast<size_t>(i)];
            flag = flag && !found;
            found = found || flag;
        }
        t.column = inside && !found;
        break;
    }
    case kPageListen: {
        bool& session = t.tables[kGridTabSession];
        session = inside && test(kGridTabSession);
        t.column = inside && !session;
        break;
    }
    default:
        break;
    }
}

TwipsRect TableRect(const TwipsRect& m, bool sessionList)
{
    // For example, measured {1000, 2000, 5000, 8000} becomes {1105, 2450, 4955, 7400}; for the
    // session list the bottom stays 8000.
    return TwipsRect{m.left + 105, m.top + 450, m.right - 45, sessionList ? m.bottom : m.bottom - 600};
}

TwipsRect ColumnRect(const TwipsRect& v) { return TwipsRect{v.left, v.top, v.right + 320, v.bottom}; }

WheelStep MouseWheel(int page, int rotation, const WheelTargets& t, bool scrollShown, int value, int max)
{
    WheelStep step;
    // Any other page returns an empty step.
    if (page != kPageAeq && page != kPageListen) {
        return step;
    }
    // A rotation of 0 counts as up.
    const bool up = rotation >= 0;
    if (scrollShown && t.column) {
        step.columnTakes = true;
        // Value 1 going up reaches 0, and value 0 moves nothing. columnTakes is still set, so the
        // busy period restarts.
        if (up && value > 0) {
            step.scrollValue = std::max(0, value - 2);
        } else if (!up && value < max) {
            step.scrollValue = std::min(max, value + 2);
        }
    }
    const int first = page == kPageAeq ? kFirstAeqTable : kGridTabSession;
    const int last = page == kPageAeq ? kLastAeqTable : kGridTabSession;
    // The table step does not depend on the column step. The first flagged table in the page's
    // range takes it, one row up for an upward turn.
    for (int i = first; i <= last; ++i) {
        if (t.tables[static_cast<size_t>(i)]) {
            step.table = static_cast<WheelTable>(i);
            step.tableDirection = up ? -1 : 1;
            break;
        }
    }
    return step;
}

} // namespace olvo::wizard
