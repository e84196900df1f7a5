// The markers' limits, one function per family, as tables.

#include "wizard/plots/MarkerClamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace olvo::markers {
namespace {

// Each row runs one function on a band and checks both ends. The flag picks LimitCorrectionRange
// over LimitSmoothingBand. The rows show smoothing bands held in 0..24000 and correction ranges in
// 20..20000. Each end is clamped on its own, then a low end above the high end is brought down to
// it, as in {8000, 300} giving {300, 300}. A NaN low end comes out as 0.
TEST(MarkerClampsTest, BandsAreLimitedInTheirOrder)
{
    struct Case {
        Band in;
        bool correction;
        Band out;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{100, 30000}, false, {100, 24000}},
        {{-5, 500}, false, {0, 500}},
        {{nan, 500}, false, {0, 500}},
        {{800, 300}, false, {300, 300}},      // the low end goes down to the high one
        {{30000, 40000}, false, {24000, 24000}},
        {{10, 30000}, true, {20, 20000}},
        {{8000, 300}, true, {300, 300}},
        {{25000, 26000}, true, {20000, 20000}},
        {{20, 20}, true, {20, 20}},
    };
    for (const Case& c : cases) {
        const Band b = c.correction ? LimitCorrectionRange(c.in) : LimitSmoothingBand(c.in);
        // The input band is streamed after each check so a failing row can be told from the
        // others.
        EXPECT_DOUBLE_EQ(b.low, c.out.low) << c.in.low << " " << c.in.high;
        EXPECT_DOUBLE_EQ(b.high, c.out.high) << c.in.low << " " << c.in.high;
    }
}

TEST(MarkerClampsTest, LinesDoNotCrossAndRangesStayBetweenTheirColumns)
{
    struct Case {
        int index;
        double left, other;
        double out;
    };
    // Lefts of 20 Hz and 20 kHz at 10 and 900.
    const Case cases[] = {
        {1, 100, 300, 300}, {1, 950, 300, 900}, {1, 500, 300, 500},
        {0, 400, 300, 300}, {0, 5, 300, 10},    {0, 200, 300, 200},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClampCorrectionLine(c.index, c.left, c.other, 10, 900), c.out) << c.index << " " << c.left;
    // ClampSmoothingLine takes no columns, so it only stops the lines from crossing: 2000 and -50
    // pass unchanged.
    EXPECT_DOUBLE_EQ(ClampSmoothingLine(1, 100, 300), 300);
    EXPECT_DOUBLE_EQ(ClampSmoothingLine(1, 2000, 300), 2000);  // not held inside the plot
    EXPECT_DOUBLE_EQ(ClampSmoothingLine(0, 400, 300), 300);
    EXPECT_DOUBLE_EQ(ClampSmoothingLine(0, -50, 300), -50);
}

// Positions are top-left corners: the half size is taken off each limit. Column 10 gives 6, column
// 900 gives 896, row 50 gives 46 and row 250 gives 246. A point already inside stays where it is.
TEST(MarkerClampsTest, GripsAndPointsAreHeldAtTheirColumnsAndRows)
{
    // PEQ: columns 20..20000 Hz at 10..900, rows +15..-15 dB at 50..250, half size 4.
    struct Case {
        GripPosition in, out;
    };
    for (const Case& c : {Case{{0, 0}, {6, 46}}, Case{{1000, 500}, {896, 246}}, Case{{300, 100}, {300, 100}}}) {
        const GripPosition p = ClampPeqGrip(c.in, 4, 10, 900, 50, 250);
        EXPECT_DOUBLE_EQ(p.left, c.out.left);
        EXPECT_DOUBLE_EQ(p.top, c.out.top);
    }
    // Amount points: rows of 100 % and 0 % at 75 and 225.
    for (const Case& c : {Case{{0, 0}, {6, 71}}, Case{{1000, 500}, {896, 221}}, Case{{300, 100}, {300, 100}}}) {
        const GripPosition p = ClampAmountPoint(c.in, 4, 10, 900, 75, 225);
        EXPECT_DOUBLE_EQ(p.left, c.out.left);
        EXPECT_DOUBLE_EQ(p.top, c.out.top);
    }
    // The frequency is rounded to a whole number and then held in 20..20000.
    EXPECT_DOUBLE_EQ(LimitAmountFrequency(19.4), 20);
    EXPECT_DOUBLE_EQ(LimitAmountFrequency(1000.5), 1000);  // halves to even
    EXPECT_DOUBLE_EQ(LimitAmountFrequency(21000), 20000);
}

TEST(MarkerClampsTest, SegmentHandlesAndTheSlopeLimit)
{
    // The left is held between the first column less the half size (5 - 4 = 1) and the last column
    // less it (900 - 4 = 896).
    EXPECT_DOUBLE_EQ(ClampSegmentLeft(950, 4, 5, 900), 896);
    EXPECT_DOUBLE_EQ(ClampSegmentLeft(-20, 4, 5, 900), 1);
    // Height 300: the centre kept within +100..-100 dB rows (-500, 800), then inside the picture.
    EXPECT_DOUBLE_EQ(ClampSegmentStopTop(-100, 4, -500, 800, 300), 0);
    EXPECT_DOUBLE_EQ(ClampSegmentStopTop(400, 4, -500, 800, 300), 296);
    EXPECT_DOUBLE_EQ(ClampSegmentStopTop(-600, 4, -50, 800, 300), 0);

    // A slope of 120 is cut to 100. The end frequency moves to where 12 is reached at that slope:
    // 12 / 100 = 0.12 octaves above 1000. When falling, the start moves 0.12 octaves below 1060.
    // Slopes of exactly ±100 pass, with the frequency given.
    const SegmentLimit steep = LimitSegmentSlope(true, 120, 12, 1000, 1070);
    EXPECT_TRUE(steep.limited);
    EXPECT_DOUBLE_EQ(steep.slope, 100);
    EXPECT_DOUBLE_EQ(steep.frequency, std::floor(std::pow(2.0, 0.12) * 1000));
    const SegmentLimit falling = LimitSegmentSlope(false, -150, -12, 1000, 1060);
    EXPECT_DOUBLE_EQ(falling.slope, -100);
    EXPECT_DOUBLE_EQ(falling.frequency, std::floor(1060 / std::pow(2.0, 0.12)));
    for (const double slope : {100.0, -100.0, 3.5}) {
        const SegmentLimit passes = LimitSegmentSlope(true, slope, 10, 100, 200);
        EXPECT_FALSE(passes.limited);
        EXPECT_DOUBLE_EQ(passes.slope, slope);
        EXPECT_DOUBLE_EQ(passes.frequency, 200);
    }
}

// The fields are the reference, the response's start and the response's end. The start stays 2 ms
// or more before the reference, and the stop 2 ms or more after it. Both stay inside the response.
TEST(MarkerClampsTest, TheIrWindowKeepsTwoMillisecondsFromItsReference)
{
    const IrWindowLimits l{0.010, -0.02, 0.3};
    struct Case {
        double start, startOut, stop, stopOut;
    };
    const Case cases[] = {
        {0.009, 0.008, 0.011, 0.012},   // toward the reference
        {-0.05, -0.02, 0.4, 0.3},       // beyond the response
        {0.0, 0.0, 0.1, 0.1},           // inside
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ClampIrWindowStart(c.start, l), c.startOut);
        EXPECT_DOUBLE_EQ(ClampIrWindowStop(c.stop, l), c.stopOut);
    }
    // With a long response, the window's own limits show: at most 0.1 s before the reference and
    // 0.5 s after it.
    const IrWindowLimits longResponse{0.0, -0.5, 2.0};
    EXPECT_DOUBLE_EQ(ClampIrWindowStart(-0.3, longResponse), -0.1);
    EXPECT_DOUBLE_EQ(ClampIrWindowStop(1.0, longResponse), 0.5);
    // Limits that cross: the outer one wins.
    const IrWindowLimits late{0.2, -0.1, 0.15};
    EXPECT_DOUBLE_EQ(ClampIrWindowStop(0.3, late), 0.15);
}

} // namespace
} // namespace olvo::markers
