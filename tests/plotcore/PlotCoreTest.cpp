/*
 * Checks the plot core helpers one by one against hand-worked pixel numbers: the floored
 * logarithm, the log-frequency and value axes, half-even rounding, grid lines, polyline thinning,
 * trace mapping, handle and cursor hit tests, handle dragging and the latest-value sender. Each
 * test builds its own inputs and shares no state with the others. The axis tests also check round
 * trips through a whole pixel. The sender tests show that offers made during a running send
 * collapse to the newest one, and that a deferred send which runs after its sender is gone sends
 * nothing.
 */
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotHandles.h"
#include "plotcore/PlotPainter.h"
#include "plotcore/PlotTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace olvo::plot {
namespace {

TEST(PlotAxes, Log10PlotFloorsZeroAndNegatives)
{
    // Zero does not fail but lands on a fixed floor of -200, and negative input gets a finite
    // value too.
    EXPECT_EQ(Log10Plot(0.0), -200.0);
    EXPECT_NEAR(Log10Plot(-5.0), -11.0, 1e-12);
    // Exact equality is wanted here, so a result even slightly above 3 for 1000 Hz would break
    // decade lines.
    EXPECT_EQ(Log10Plot(1000.0), 3.0);   // exact, not a hair above
}

struct FreqCase {
    double f;
    double x;   // at width 882
};

TEST(PlotAxes, FrequencyMappingAtEndsAndDecadesRoundTripsWithinAPixel)
{
    const double w = 882.0;
    const LogFrequencyAxis axis(10.0, 20000.0, w);
    // Pixels per decade: 882 over log10(2000) ≈ 3.301 decades gives about 267.2, so 100 Hz lies
    // one decade, about 267 pixels, right of 10 Hz.
    const double ppd = w / std::log10(2000.0);
    const std::vector<FreqCase> cases = {
        {10.0, 0.0}, {100.0, ppd}, {1000.0, 2 * ppd}, {10000.0, 3 * ppd}, {20000.0, w},
        {20.0, std::log10(2.0) * ppd}, {5000.0, std::log10(500.0) * ppd}};
    for (const FreqCase& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_NEAR(axis.FreqToX(c.f), c.x, 1e-9);
        // Round trip through a whole pixel: the frequency comes back within
        // one pixel's worth of the axis.
        const double px = std::round(axis.FreqToX(c.f));
        // Rounding the column to a whole pixel and mapping back must move the point by at most one
        // pixel.
        EXPECT_LE(std::fabs(axis.FreqToX(axis.XToFreq(px)) - axis.FreqToX(c.f)), 1.0);
        EXPECT_NEAR(axis.XToFreq(axis.FreqToX(c.f)), c.f, c.f * 1e-12);
    }
    EXPECT_DOUBLE_EQ(axis.XToFreq(0.0), 10.0);
    // The mapping does not clamp, so frequencies outside 10..20000 Hz fall to negative columns or
    // past the width.
    EXPECT_LT(axis.FreqToX(5.0), 0.0);       // below the axis: left of the plot
    EXPECT_GT(axis.FreqToX(24000.0), w);
}

struct ValueCase {
    double bottom, top, height, v, y;
};

TEST(PlotAxes, ValueMappingAtEndsAndMarksRoundTripsWithinAPixel)
{
    // Fields are bottom, top, height, value and row. For example, -80..40 over 320 pixels is 2.667
    // pixels per unit, and -20 lies 60 units under the top, so it maps to row 160.
    const std::vector<ValueCase> cases = {
        {-30, 30, 300, 30, 0},     {-30, 30, 300, -30, 300},  {-30, 30, 300, 0, 150},
        {-30, 30, 300, 10, 100},   {-7.5, 7.5, 300, 2.5, 100}, {-180, 180, 320, 180, 0},
        {-180, 180, 320, -180, 320}, {-180, 180, 320, 60, 320.0 / 3}, {-80, 40, 320, -20, 160}};
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.v);
        const ValueAxis axis(c.bottom, c.top, c.height);
        EXPECT_NEAR(axis.ValueToY(c.v), c.y, 1e-9);
        EXPECT_NEAR(axis.YToValue(c.y), c.v, 1e-9);
        const double px = std::round(axis.ValueToY(c.v));
        EXPECT_LE(std::fabs(axis.ValueToY(axis.YToValue(px)) - axis.ValueToY(c.v)), 1.0);
    }
    // 300 pixels over a 60 dB span gives 5 pixels per dB.
    EXPECT_DOUBLE_EQ(ValueAxis(-30, 30, 300).PixelsPerUnit(), 5.0);
}

TEST(PlotAxes, RoundHalfEvenOnDecimals)
{
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    // Ties go to the even last digit, so 2.25 becomes 2.2 but 2.35 becomes 2.4; 7.26 is not a tie
    // and rounds normally.
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.25, 1), 2.2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.35, 1), 2.4);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-3.25, 1), -3.2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(7.26, 1), 7.3);
}

TEST(PlotAxes, GridKeepsTheTopFrequencyInsideThePicture)
{
    const LogFrequencyAxis axis(10.0, 20000.0, 943.0);
    // 12 divisions give 13 horizontal rows, with the last at 283, one row inside the 284 height.
    // The top frequency line is pulled in to column 942, the last pixel of the 943 width.
    const GridLines g = BuildGrid(axis, 284, 12, DecadeGridFrequencies());
    ASSERT_EQ(g.horizontalY.size(), 13u);
    ASSERT_EQ(g.verticalX.size(), 29u);
    EXPECT_EQ(g.horizontalY.front(), 0);
    EXPECT_EQ(g.horizontalY.back(), 283);
    EXPECT_EQ(g.verticalX.front(), 0);
    EXPECT_EQ(g.verticalX.back(), 942);
    // Entry 18 is the 1 kHz line, two decades up: 2 × 943 / 3.301 ≈ 571.3, which rounds to column
    // 571.
    EXPECT_EQ(g.verticalX[18], static_cast<int>(std::nearbyint(2.0 * 943.0 / std::log10(2000.0))));
}

// Wraps the out-parameter form so the expected lists can be compared inline.
std::vector<PlotPoint> Thin(const std::vector<PlotPoint>& in)
{
    std::vector<PlotPoint> out;
    ThinPolyline(in, out);
    return out;
}

TEST(PlotTrace, ThinningKeepsEachColumnsOutline)
{
    // The first point of the whole list always stays.
    EXPECT_EQ(Thin({{0, 3}, {1, 5}, {1, 9}, {1, 1}, {1, 7}}),
              (std::vector<PlotPoint>{{0, 3}, {1, 1}, {1, 9}}));
    // First point already the lowest: it stays and the highest follows.
    EXPECT_EQ(Thin({{0, 0}, {2, 1}, {2, 4}, {2, 3}}), (std::vector<PlotPoint>{{0, 0}, {2, 1}, {2, 4}}));
    // Only lower values in the column.
    EXPECT_EQ(Thin({{0, 0}, {2, 5}, {2, 4}, {2, 2}}), (std::vector<PlotPoint>{{0, 0}, {2, 5}, {2, 2}}));
    // One point per column stays as it is.
    EXPECT_EQ(Thin({{0, 0}, {1, 1}, {2, 2}}), (std::vector<PlotPoint>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(Thin({}).empty());
}

TEST(PlotTrace, MapTraceUsesOffsetAndHalfEvenPixels)
{
    const std::vector<float> decades = {0.0f, 1.0f, 2.0f};
    const std::vector<float> values = {0.0f, 10.0f, -30.0f};
    std::vector<PlotPoint> out;
    // With 100.5 pixels per decade, zero row 150, offset 0 and 5 pixels per dB: decade 1 maps to
    // 100.5, which rounds half-even to 100, and decade 2 to 201. Value 10 maps to 150 − 50 = 100,
    // and −30 to 150 + 150 = 300.
    MapTrace(decades, values, 100.5, 150.0, 0.0, 5.0, out);
    EXPECT_EQ(out, (std::vector<PlotPoint>{{0, 150}, {100, 100}, {201, 300}}));
    MapTrace(decades, values, 100.0, 150.0, 5.0, 5.0, out);   // offset moves up
    // An offset of 5 dB raises every point by 25 pixels, so row 150 becomes 125.
    EXPECT_EQ(out[0].y, 125);
}

TEST(PlotHandles, HitTestFindsTheFrontVisibleHandle)
{
    std::vector<HandleRect> h(3);
    // Fields are left, top, size and visible, so handle 0 covers 10..18 on both axes and overlaps
    // handle 1.
    h[0] = {10, 10, 8, true};
    h[1] = {14, 14, 8, true};
    h[2] = {40, 40, 8, false};
    EXPECT_EQ(HitTestHandles(h, 15, 15), 0);   // overlap: the earlier one is in front
    EXPECT_EQ(HitTestHandles(h, 20, 20), 1);
    EXPECT_EQ(HitTestHandles(h, 42, 42), std::nullopt);   // hidden
    // The edge at left + size (18) is outside the handle, so each handle covers a half-open
    // square.
    EXPECT_EQ(HitTestHandles(h, 18, 10), std::nullopt);   // right edge is outside
}

TEST(PlotHandles, DragFollowsThePointerInsideItsBounds)
{
    HandleDrag drag;
    const HandleRect start{100, 50, 16, true};
    // The pointer grabs 5 pixels inside the handle and keeps that offset, so moving it to (125,65)
    // puts the handle at left 120, top 60. The bounds limit the handle's centre, not its corner.
    drag.Begin(start, 105, 55, DragBounds{0, 800, 20, 200}, false);
    HandleRect h = drag.Move(125, 65);
    EXPECT_DOUBLE_EQ(h.left, 120);
    EXPECT_DOUBLE_EQ(h.top, 60);
    h = drag.Move(-50, 1000);   // the centre stays inside the bounds
    EXPECT_DOUBLE_EQ(h.CentreX(), 0);
    EXPECT_DOUBLE_EQ(h.CentreY(), 200);
    drag.Begin(start, 105, 55, DragBounds{0, 800, 20, 200}, true);
    // With the last flag set, only the horizontal position follows; top stays at 50 although the
    // pointer moved down 95 pixels.
    EXPECT_DOUBLE_EQ(drag.Move(130, 150).top, 50);   // locked to sideways moves
}

TEST(PlotHandles, CursorHitTestPicksTheNearestLine)
{
    const std::vector<VerticalCursor> c = {{100}, {104}, {300, false}};
    // The nearest cursor wins: at 103 the distance is 1 to cursor 1 and 3 to cursor 0. A cursor
    // built with false (at 300) is never hit, even exactly on its line.
    EXPECT_EQ(HitTestCursors(c, 103), 1);
    EXPECT_EQ(HitTestCursors(c, 99), 0);
    EXPECT_EQ(HitTestCursors(c, 300), std::nullopt);
}

TEST(LatestValueSender, ValuesOfferedDuringASendCollapseToTheNewest)
{
    std::vector<int> sent;
    LatestValueSender<int>* self = nullptr;
    // The send callback calls Offer on its own sender while its first send is still running.
    LatestValueSender<int> sender([&](const int& v) {
        sent.push_back(v);
        if (v == 1) {   // three moves arrive while the first request runs
            self->Offer(2);
            self->Offer(3);
            self->Offer(4);
        }
    });
    self = &sender;
    sender.Offer(1);
    // Offers 2, 3 and 4 arrive during the send of 1. Only the newest, 4, goes out once that send
    // returns.
    EXPECT_EQ(sent, (std::vector<int>{1, 4}));
    sender.Offer(5);
    EXPECT_EQ(sent, (std::vector<int>{1, 4, 5}));
    // Once the re-entrant sends have drained, the sender is idle again, so the next Offer (5) goes
    // out directly.
    EXPECT_FALSE(sender.Busy());
}

// A window closed between a move and its scheduled send: the late call
// finds no sender and sends nothing.
TEST(LatestValueSender, AScheduledSendOutlivingItsSenderDoesNothing)
{
    std::vector<std::function<void()>> queued;
    std::vector<int> sent;
    {
        // The second argument schedules the send instead of running it. Each send queues one call,
        // and values offered before that call runs replace one another.
        LatestValueSender<int> sender([&](const int& v) { sent.push_back(v); },
                                      [&](std::function<void()> f) { queued.push_back(std::move(f)); });
        sender.Offer(1);
        sender.Offer(2);
        // Two offers queue a single call, and it sends only the newer value, 2.
        ASSERT_EQ(queued.size(), 1u);
        queued.front()();
        EXPECT_EQ(sent, std::vector<int>{2});
        sender.Offer(3);
        ASSERT_EQ(queued.size(), 2u);
    }
    // The second scheduled call runs after the sender's scope has ended and must send nothing.
    queued.back()();
    EXPECT_EQ(sent, std::vector<int>{2});
}

} // namespace
} // namespace olvo::plot
