// The plot core pieces the wizard's plots share: their logarithms and
// frequency span, the short number form, the grid display list of every
// kind, the point mapper against that grid, the view history, the typed
// limits and zoom steps, the read-out and the deferred drag.

#include "plotcore/DeferredDrag.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "plotcore/PlotScale.h"
#include "plotcore/PointMapper.h"
#include "plotcore/ViewHistory.h"
#include "plotcore/ViewRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace olvo::plot {
namespace {

// Every number-text check runs once with each separator, so neither separator gets its own code
// path untested.
const QChar kDot = QLatin1Char('.');
const QChar kComma = QLatin1Char(',');

TEST(PlotScale, LogarithmsHaveTheirOwnFloorsAndNeverFail)
{
    // Each logarithm has its own floor for zero: −10 for base 10 and −33 for base 2. NaN lands on
    // the base-10 floor instead of spreading into the picture.
    EXPECT_EQ(PlotLog10(0.0), -10.0);
    EXPECT_EQ(PlotLog2(0.0), -33.0);
    EXPECT_EQ(PlotLog10(std::nan("")), -10.0);
    // Negative input lands just under the floor rather than failing.
    EXPECT_NEAR(PlotLog10(-5.0), -10.000000000000004, 1e-14);
    EXPECT_NEAR(PlotLog2(-5.0), -33.219280948873546, 1e-13);
    // The plot's own factor, not a library logarithm.
    EXPECT_NE(PlotLog10(1000.0), 3.0);
    EXPECT_NEAR(PlotLog10(1000.0), 3.0, 1e-14);
    EXPECT_NEAR(PlotLog2(1024.0), 10.0, 1e-13);
    // A sample of 0 in dB lands at -200.
    EXPECT_EQ(20.0 * PlotLog10(0.0), -200.0);
}

TEST(PlotScale, FrequencySpanMapsBothWaysAndKeepsItselfOnAnEmptySpan)
{
    FrequencySpan span;
    // A fresh span starts at 10..22000 Hz.
    ASSERT_EQ(span.FreqMin(), 10.0);
    const double w = 1000.0;
    double xScale = -1.0;
    // Ends and decades, logarithmic and linear; every column round-trips
    // through a whole pixel to within one pixel.
    struct Case {
        double f;
        bool linear;
    };
    for (const Case& c : std::vector<Case>{{10, false}, {100, false}, {1000, false}, {10000, false},
                                           {22000, false}, {10, true}, {11005, true}, {22000, true}}) {
        SCOPED_TRACE(c.f);
        // The second argument chooses the linear (true) or logarithmic (false) scale, and the
        // third is the picture width in pixels.
        const double x = span.ToX(c.f, c.linear, w);
        const double back = span.FromX(std::round(x), c.linear, w);
        EXPECT_LE(std::fabs(span.ToX(back, c.linear, w) - x), 1.0);
    }
    // Mode 0 is logarithmic and mode 1 linear, and each mode also writes its pixel scale through
    // the last argument. Log mode gives w × LogFreqSpanInv; linear gives 1000 / (22000 − 10) =
    // 1000 / 21990.
    EXPECT_EQ(FrequencyToColumn(span, 0, w, 10.0, xScale), 0.0);
    EXPECT_EQ(FrequencyToColumn(span, 0, w, 22000.0, xScale), 1000.0);
    EXPECT_DOUBLE_EQ(xScale, w * span.LogFreqSpanInv());
    EXPECT_EQ(FrequencyToColumn(span, 1, w, 22000.0, xScale), 1000.0);
    EXPECT_DOUBLE_EQ(xScale, w / 21990.0);
    // 0 Hz maps to the column of 1e-10 Hz, far left.
    EXPECT_LT(FrequencyToColumn(span, 0, w, 0.0, xScale), -3000.0);
    // Another mode gives 0 and leaves the scale alone.
    xScale = 42.0;
    // An unknown mode returns column 0 and leaves the scale the caller passed in unchanged.
    EXPECT_EQ(FrequencyToColumn(span, 7, w, 1000.0, xScale), 0.0);
    EXPECT_EQ(xScale, 42.0);

    // A span without width on either scale is refused; the one in force stays.
    EXPECT_FALSE(span.Set(500.0, 500.0));
    EXPECT_FALSE(span.Set(800.0, 200.0));
    EXPECT_FALSE(span.Set(0.0, 0.0));
    EXPECT_EQ(span.FreqMin(), 10.0);
    EXPECT_EQ(span.FreqMax(), 22000.0);
    EXPECT_TRUE(span.Set(20.0, 20000.0));
    // The linear origin is the lower frequency itself; the logarithmic origin is its PlotLog10,
    // not a library logarithm.
    EXPECT_EQ(span.Origin(true), 20.0);
    EXPECT_DOUBLE_EQ(span.Origin(false), PlotLog10(20.0));
}

TEST(PlotScale, LinearAxisRefusesEmptyInvertedAndEndlessSpans)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A span is usable only when the upper end is above the lower one and both the ends and their
    // difference are finite.
    EXPECT_TRUE(LinearAxis::Usable(-5.0, 15.0));
    EXPECT_FALSE(LinearAxis::Usable(2.0, 2.0));
    EXPECT_FALSE(LinearAxis::Usable(3.0, 1.0));
    EXPECT_FALSE(LinearAxis::Usable(0.0, inf));
    // The ends are finite, but 1e308 − (−1e308) overflows to infinity, so this span is refused.
    EXPECT_FALSE(LinearAxis::Usable(-1e308, 1e308));   // the span itself overflows
    EXPECT_FALSE(LinearAxis::Usable(std::nan(""), 1.0));
}

TEST(PlotScale, ShortNumberFormInBothSeparatorsWithHalfEvenRounding)
{
    struct Case {
        double value;
        int decimals;   // Round(value, decimals) first; -1: as is
        const char* dot;
    };
    // Negative zero and −0.001 rounded to two places both print as "0" with no sign. 0.125 and
    // 0.135 round half-even to 0.12 and 0.14. Whole values drop their decimals, 1e20 is written
    // out in full without an exponent, and 1/3 shows 15 significant digits.
    const std::vector<Case> cases = {
        {0.0, -1, "0"},          {-0.0, -1, "0"},         {-0.001, 2, "0"},       {1.5, -1, "1.5"},
        {-13.3333, 1, "-13.3"},  {2.5, 0, "2"},           {3.5, 0, "4"},          {-2.5, 0, "-2"},
        {0.125, 2, "0.12"},      {0.135, 2, "0.14"},      {40.0, 2, "40"},        {0.00001, -1, "0.00001"},
        {1234567.25, -1, "1234567.25"}, {1.0 / 3.0, -1, "0.333333333333333"}, {-120.48192771, 2, "-120.48"},
        {1e20, -1, "100000000000000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dot);
        // A decimals value of −1 formats the value as it is; otherwise the value is first rounded
        // half-even to that many places.
        const double v = c.decimals >= 0 ? RoundHalfEven(c.value, c.decimals) : c.value;
        const QString dot = QString::fromLatin1(c.dot);
        EXPECT_EQ(ShortNumberText(v, kDot), dot);
        // The comma form must be exactly the dot form with the separator swapped.
        EXPECT_EQ(ShortNumberText(v, kComma), QString(dot).replace(kDot, kComma));
    }
    // Read-out values are single precision: seven significant digits.
    EXPECT_EQ(ShortNumberText(static_cast<float>(-12.35), kDot, 7), QStringLiteral("-12.35"));
    EXPECT_EQ(ShortNumberText(static_cast<float>(1.0 / 3.0), kComma, 7), QStringLiteral("0,3333333"));
}

// A plot picture as the wizard lays it out at 1000 x 300 pixels.
KindGridRequest Request(int kind, double w = 954.0, double h = 254.0)
{
    // The picture starts 34 pixels in and 26 pixels down. Label half sizes of 27 and 6.5 centre
    // each caption on its line: left = line − 27, top = row − 6.5.
    KindGridRequest r;
    r.kind = kind;
    r.width = w;
    r.height = h;
    r.picLeft = 34.0;
    r.picTop = 26.0;
    r.xLabelHalfWidth = 27.0;
    r.yLabelHalfHeight = 6.5;
    return r;
}

// Returns the captions of the shown Y labels in array order, which runs from the top down.
std::vector<QString> VisibleTexts(const std::array<GridLabel, kYLabelCount>& labels)
{
    std::vector<QString> out;
    for (const GridLabel& l : labels)
        if (l.visible)
            out.push_back(l.text);
    return out;
}

std::vector<QString> Texts(const std::vector<const char*>& list)
{
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromLatin1(s));
    return out;
}

// A line counts as vertical when its x ends match and its y ends differ, so a zero-length line is
// not counted.
int VerticalLines(const KindGridDisplayList& g)
{
    int n = 0;
    for (const GridLine& l : g.lines)
        n += l.x1 == l.x2 && l.y1 != l.y2;
    return n;
}

// Keeps the row of every line with equal y ends, in the order the grid stores them.
std::vector<double> HorizontalRows(const KindGridDisplayList& g)
{
    std::vector<double> rows;
    for (const GridLine& l : g.lines)
        if (l.y1 == l.y2)
            rows.push_back(l.y1);
    return rows;
}

TEST(PlotKindGrid, MagnitudeLabelsFollowRangeDecimalsAndReference)
{
    struct Case {
        double yMin, yMax, reference;
        std::vector<const char*> topDown;
    };
    // For −20..20 the six steps are 40/6 = 6.67, shown as "6.7" to one decimal. The narrower −5..5
    // gets two decimals: 1.67. A reference of 3 lowers every caption by 3 (20 → 17) without moving
    // any line. For −15.05..20.3 the step is 35.35/6 ≈ 5.89.
    const std::vector<Case> cases = {
        {-20, 20, 0, {"20", "13.3", "6.7", "0", "-6.7", "-13.3", "-20"}},
        {-5, 5, 0, {"5", "3.33", "1.67", "0", "-1.67", "-3.33", "-5"}},
        {-20, 20, 3, {"17", "10.3", "3.7", "-3", "-9.7", "-16.3", "-23"}},
        {-15.05, 20.3, 0, {"20.3", "14.4", "8.5", "2.6", "-3.3", "-9.2", "-15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yMin);
        KindGridRequest r = Request(kKindMagnitude);
        r.xMin = 10;
        r.xMax = 22000;
        r.yMin = c.yMin;
        r.yMax = c.yMax;
        r.axisReference = c.reference;
        const KindGridDisplayList g = BuildKindGrid(r);
        ASSERT_TRUE(g.complete);
        EXPECT_EQ(VisibleTexts(g.yLabels), Texts(c.topDown));
        // Labels stand at every second of the 13 lines; the reference moves no line.
        ASSERT_EQ(HorizontalRows(g).size(), 13U);
        for (int i = 0; i <= 6; ++i)
            EXPECT_NEAR(g.yLabels[static_cast<size_t>(i)].top, 26 + i * 254.0 / 6 - 6.5, 1e-9);
        EXPECT_DOUBLE_EQ(g.mapping.yScale, 254.0 / (c.yMax - c.yMin));
        // For −20..20: yScale is 254/40 = 6.35 pixels per dB, and 0 dB lies at (1 − 0.5) × 254 =
        // 127.
        EXPECT_DOUBLE_EQ(g.mapping.yZeroRow, (1 - (0 - c.yMin) / (c.yMax - c.yMin)) * 254.0);
        EXPECT_EQ(g.mapping.yLabelOffset, c.reference);
        // The PEQ gain scale is fixed at 254/600 with its zero in the middle row, whatever the
        // shown range is.
        EXPECT_DOUBLE_EQ(*g.mapping.peqGainScale, 254.0 / 600);
        EXPECT_DOUBLE_EQ(*g.mapping.peqZeroRow, 127.0);
    }
}

TEST(PlotKindGrid, FrequencyGridInBothScalesAndSizes)
{
    struct Case {
        double w, h;
        int mode;
        double fMin, fMax;
        int verticals;
        bool label100;
    };
    // Log scale draws 28 vertical lines. The linear scale draws 21, dropping the crowded lines
    // between 20 and 100 Hz, and hides the "100" label there.
    const std::vector<Case> cases = {
        {954, 254, 0, 10, 22000, 28, true},
        {954, 254, 1, 10, 22000, 21, false},
        {1520, 840, 0, 20, 20000, 28, true},
        {1520, 840, 1, 20, 20000, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w + c.mode);
        KindGridRequest r = Request(kKindMagnitude, c.w, c.h);
        r.scaleMode = c.mode;
        r.xMin = c.fMin;
        r.xMax = c.fMax;
        r.yMin = -15;
        r.yMax = 15;
        const KindGridDisplayList g = BuildKindGrid(r);
        ASSERT_TRUE(g.complete);
        EXPECT_EQ(VerticalLines(g), c.verticals);
        const char* names[] = {"20", "100", "1K", "10K", "20K"};
        const double freqs[] = {20, 100, 1000, 10000, 20000};
        for (int i = 0; i < 5; ++i) {
            const GridLabel& l = g.xLabels[static_cast<size_t>(i)];
            EXPECT_EQ(l.text, QString::fromLatin1(names[i]));
            EXPECT_EQ(l.visible, i != 1 || c.label100);
            // The expected column is log10(f/fMin) × w / log10(fMax/fMin) on log scale, or (f −
            // fMin) × w / (fMax − fMin) on linear scale, rounded half-even.
            double column = RoundHalfEven(c.mode == 1 ? (freqs[i] - c.fMin) * c.w / (c.fMax - c.fMin)
                                                      : std::log10(freqs[i] / c.fMin) * c.w /
                                                            std::log10(c.fMax / c.fMin));
            // The 20 kHz label is expected one column left, matching its line drawn inside the
            // picture.
            if (i == 4)
                column -= 1;
            EXPECT_NEAR(l.left, 34 + column - 27, 1.0);
            // X labels sit 3 pixels below the bottom of the picture.
            EXPECT_EQ(l.top, 26 + c.h + 3);
        }
        for (int i = 5; i < kXLabelCount; ++i)
            EXPECT_FALSE(g.xLabels[static_cast<size_t>(i)].visible);
        if (c.fMax == 20000) {   // a span ending at 20 kHz draws its line in the last column
            // When fMax is exactly 20 kHz, that line sits in the last column: at width 1520 this
            // is column 1519, giving left 34 + 1519 − 27 = 1526.
            EXPECT_EQ(g.xLabels[4].left, 34 + (c.w - 1) - 27);
        }
        // Lin: no lines between 30 and 90 Hz.
        for (const GridLine& l : g.lines) {
            if (c.mode == 1 && l.x1 == l.x2 && l.y1 != l.y2) {
                // On linear scale, every vertical line lies at or left of the 20 Hz column, or at
                // or right of the 100 Hz column, each within one pixel.
                EXPECT_TRUE(l.x1 <= (20 - c.fMin) * c.w / (c.fMax - c.fMin) + 1 ||
                            l.x1 >= (100 - c.fMin) * c.w / (c.fMax - c.fMin) - 1);
            }
        }
    }
}

TEST(PlotKindGrid, TimeGridRunsUpFromZeroThenDownWithInclusiveSteps)
{
    struct Case {
        double xMin, xMax;   // seconds
        double stepMs;
        std::vector<double> shownMs;   // captions of LabelX(0..20), NaN for hidden
    };
    const double hid = std::nan("");
    // For −5..15 ms at 1 ms steps, the captions run 0..15 and then −1..−5, filling all 21 labels.
    // For −4.5..10.5, −5 falls outside, so the last six are hidden. A span of 20.001 ms takes 5 ms
    // steps and still includes the 20 ms line.
    const std::vector<Case> cases = {
        {-0.005, 0.015, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, -2, -3, -4, -5}},
        {-0.0045, 0.0105, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -2, -3, -4, hid, hid, hid, hid, hid, hid}},
        {0.010, 0.030, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {0.0, 0.020001, 5, {0, 5, 10, 15, 20, hid, hid, hid, hid, hid, hid, hid, hid, hid, hid, hid, hid, hid, hid,
                            hid, hid}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xMax);
        KindGridRequest r = Request(kKindTime);
        r.xMin = c.xMin;
        r.xMax = c.xMax;
        const KindGridDisplayList g = BuildKindGrid(r);
        ASSERT_TRUE(g.complete);
        // TimeGridStep takes the span in milliseconds and returns the step in seconds.
        EXPECT_DOUBLE_EQ(TimeGridStep((c.xMax - c.xMin) * 1000), c.stepMs / 1000);
        int shown = 0;
        // Pixels per millisecond: 954 / 20 = 47.7 for a 20 ms span.
        const double ppms = 954.0 / ((c.xMax - c.xMin) * 1000);
        EXPECT_DOUBLE_EQ(g.mapping.xScale, ppms);
        for (int i = 0; i < kXLabelCount; ++i) {
            const GridLabel& l = g.xLabels[static_cast<size_t>(i)];
            const double want = c.shownMs[static_cast<size_t>(i)];
            EXPECT_EQ(l.visible, !std::isnan(want)) << i;
            if (!std::isnan(want)) {
                ++shown;
                EXPECT_EQ(l.text, ShortNumberText(want, kDot)) << i;
                // Each label is centred on its time: picture left + (t − xMin in ms) × ppms − 27.
                EXPECT_NEAR(l.left, 34 + (want - c.xMin * 1000) * ppms - 27, 1e-3) << i;
            }
        }
        // Exactly one vertical line is drawn per shown label.
        EXPECT_EQ(VerticalLines(g), shown);
    }
    // The captions read the time minus the pan reference.
    KindGridRequest r = Request(kKindTime);
    r.xMin = -0.005;
    r.xMax = 0.015;
    r.axisReference = 2.5;
    // Label 0 stands on the 0 ms line, and with a reference of 2.5 its caption reads 0 − 2.5.
    EXPECT_EQ(BuildKindGrid(r).xLabels[0].text, QStringLiteral("-2.5"));
}

TEST(PlotKindGrid, FixedYAxesOfTimeAndPhase)
{
    struct Case {
        int kind, mode;
        double reference;
        std::vector<const char*> topDown;
        double yScale, yZeroRow;
    };
    const double h = 254.0;
    // The time kind has fixed Y axes per mode: ±1 amplitude, 0..−120 dB, or 0..−200 dB with the
    // zero row at the top. The phase kind always shows +180..−180 with signed captions, whatever
    // the reference (7 or −30).
    const std::vector<Case> cases = {
        {kKindTime, 1, 0, {"1", "0.67", "0.33", "0", "-0.33", "-0.67", "-1"}, h * 0.005, h * 0.5},
        {kKindTime, 0, 0, {"0", "-20", "-40", "-60", "-80", "-100", "-120"}, h * 0.0083, 0},
        {kKindTime, 2, 0, {"0", "-33", "-67", "-100", "-133", "-167", "-200"}, h * 0.005, 0},
        {kKindPhase, 0, 7, {"+180", "+120", "+60", "0", "-60", "-120", "-180"}, h / 360, h / 2},
        {kKindPhase, 1, -30, {"+180", "+120", "+60", "0", "-60", "-120", "-180"}, h / 360, h / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.mode);
        KindGridRequest r = Request(c.kind);
        // Mode 2 stands for the listen plots' level axis (dB down to -200).
        r.scaleMode = c.mode == 2 ? 0 : c.mode;
        r.timeLevels = c.mode == 2 ? TimeLevelAxis::Db200 : TimeLevelAxis::Db120;
        r.xMin = 0;
        r.xMax = 0.01;
        r.axisReference = c.reference;
        const KindGridDisplayList g = BuildKindGrid(r);
        ASSERT_TRUE(g.complete);
        EXPECT_EQ(VisibleTexts(g.yLabels), Texts(c.topDown));
        EXPECT_DOUBLE_EQ(g.mapping.yScale, c.yScale);
        EXPECT_DOUBLE_EQ(g.mapping.yZeroRow, c.yZeroRow);
        const std::vector<double> rows = HorizontalRows(g);
        ASSERT_EQ(rows.size(), 13U);
        EXPECT_EQ(rows.front(), 0.0);
        // All 13 rows lie inside the picture, from 0 to h − 1.
        EXPECT_EQ(rows.back(), h - 1);
        // Only the magnitude kind carries a PEQ gain scale.
        EXPECT_FALSE(g.mapping.peqGainScale.has_value());
    }
}

TEST(PlotKindGrid, SteppedYGridsOfUnwrappedPhaseAndGroupDelay)
{
    struct Case {
        int kind;
        double yMin, yMax, reference;
        std::vector<const char*> labels;   // LabelY(0..15) captions, "" hidden
    };
    // A 360° span steps by 45°, and 720° by 60°. A reference of 44.96 rounds to 45.0 and lowers
    // each caption by 45. Group delay labels run from 0 up to the top first, then below 0
    // downward. Its steps are 6 for a 60 ms span, 1 for 9.5 ms, and 4 for 40 ms; the 20..60 range
    // still hangs its lines from 0.
    const std::vector<Case> cases = {
        {kKindUnwrappedPhase, -180, 180, 0,
         {"180", "135", "90", "45", "0", "-45", "-90", "-135", "-180", "", "", "", "", "", "", ""}},
        {kKindUnwrappedPhase, -540, 180, 0,
         {"180", "120", "60", "0", "-60", "-120", "-180", "-240", "-300", "-360", "-420", "-480", "-540", "", "", ""}},
        {kKindUnwrappedPhase, -180, 180, 44.96,
         {"135", "90", "45", "0", "-45", "-90", "-135", "-180", "-225", "", "", "", "", "", "", ""}},
        {kKindGroupDelay, -30, 30, 0,
         {"0", "6", "12", "18", "24", "30", "-6", "-12", "-18", "-24", "-30", "", "", "", "", ""}},
        {kKindGroupDelay, -2, 7.5, 0,
         {"0", "1", "2", "3", "4", "5", "6", "7", "-1", "-2", "", "", "", "", "", ""}},
        // A range above 0 still hangs its lines from 0 (outside the plot).
        {kKindGroupDelay, 20, 60, 0,
         {"0", "4", "8", "12", "16", "20", "24", "28", "32", "36", "40", "44", "48", "52", "56", "60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yMin * 1000 + c.kind);
        KindGridRequest r = Request(c.kind);
        r.yMin = c.yMin;
        r.yMax = c.yMax;
        r.axisReference = c.reference;
        const KindGridDisplayList g = BuildKindGrid(r);
        ASSERT_TRUE(g.complete);
        const double scale = 254.0 / (c.yMax - c.yMin);
        EXPECT_DOUBLE_EQ(g.mapping.yScale, scale);
        // The zero row is yMax × scale; for −540..180 this is 180 × 254/720 = 63.5.
        EXPECT_DOUBLE_EQ(g.mapping.yZeroRow, c.yMax * scale);
        // The reference is rounded half-even to one decimal, so 44.96 becomes 45.0.
        EXPECT_DOUBLE_EQ(g.mapping.yLabelOffset, RoundHalfEven(c.reference, 1));
        int shown = 0;
        for (int i = 0; i < kYLabelCount; ++i) {
            const GridLabel& l = g.yLabels[static_cast<size_t>(i)];
            const QString want = QString::fromLatin1(c.labels[static_cast<size_t>(i)]);
            EXPECT_EQ(l.visible, !want.isEmpty()) << i;
            if (l.visible) {
                ++shown;
                EXPECT_EQ(l.text, want) << i;
            }
        }
        // Exactly one horizontal row is drawn per shown label.
        EXPECT_EQ(static_cast<int>(HorizontalRows(g).size()), shown);
    }
    // A 9.5 ms span steps by 1 ms. A 360° span steps by 45°, while anything just above 360° steps
    // by 60°.
    EXPECT_EQ(GroupDelayGridStep(9.5), 1.0);
    EXPECT_EQ(UnwrappedGridStep(360.0), 45.0);
    EXPECT_EQ(UnwrappedGridStep(360.5), 60.0);
}

TEST(PlotKindGrid, RangesWithoutSpanDrawNothing)
{
    // With both spans empty, no kind builds a complete grid and no lines are drawn.
    for (int kind : {kKindTime, kKindMagnitude, kKindUnwrappedPhase, kKindGroupDelay}) {
        SCOPED_TRACE(kind);
        KindGridRequest r = Request(kind);
        r.xMin = r.xMax = 0.01;
        r.yMin = r.yMax = 5;
        const KindGridDisplayList g = BuildKindGrid(r);
        EXPECT_FALSE(g.complete);
        EXPECT_TRUE(g.lines.empty());
        // The common steps: Y 0..6 and X 0..4 shown, with no new texts.
        for (int i = 0; i < kYLabelCount; ++i) {
            // Labels 0..6 stay visible but are not placed, so they keep whatever text and position
            // they had before.
            EXPECT_EQ(g.yLabels[static_cast<size_t>(i)].visible, i <= 6);
            EXPECT_FALSE(g.yLabels[static_cast<size_t>(i)].placed);
        }
    }
    // The magnitude kind keeps the span in force when its own has no width.
    KindGridRequest r = Request(kKindMagnitude);
    // An empty magnitude X range falls back to the span in the request (20..20000), so the grid
    // still completes.
    r.span.Set(20, 20000);
    r.xMin = r.xMax = 1000;
    r.yMin = -15;
    r.yMax = 15;
    const KindGridDisplayList g = BuildKindGrid(r);
    EXPECT_TRUE(g.complete);
    EXPECT_EQ(g.span.FreqMin(), 20.0);
}

// A curve's points fall on the grid's lines and label rows.
TEST(PointMapper, CurvesLineUpWithTheGridInEveryKind)
{
    const double w = 954, h = 254;
    // Frequency kinds: a point at each grid frequency lands on its line.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        KindGridRequest r = Request(kKindMagnitude, w, h);
        r.scaleMode = mode;
        r.xMin = 10;
        r.xMax = 22000;
        r.yMin = -20;
        r.yMax = 20;
        r.axisReference = 3;
        const KindGridDisplayList g = BuildKindGrid(r);
        std::vector<double> x, y;
        std::vector<double> columns;
        for (const FrequencyGridRow& row : FrequencyGridRows()) {
            // Linear scale draws no lines between 20 and 100 Hz, so those points are skipped to
            // keep the two lists in step.
            if (mode == 1 && row.hz > 20 && row.hz < 100)
                continue;
            x.push_back(mode == 1 ? row.hz : row.log10Hz);
            // Adding the offset of 3 puts −3 on the stored 0 dB row, which is the middle label
            // reading −3 in this range.
            y.push_back(-3.0);   // shown as -3 - 3 = ... stored 0 dB
        }
        for (const GridLine& l : g.lines)
            if (l.x1 == l.x2 && l.y1 != l.y2)
                columns.push_back(l.x1);
        CurveMapping m;
        m.kindCode = kKindMagnitude;
        m.scaleMode = mode;
        m.xScale = g.mapping.xScale;
        // The X origin must use the grid's span: 1 (log10 of 10 Hz) on log scale, or 10 Hz on
        // linear scale.
        m.xOrigin = g.span.Origin(mode == 1);
        m.width = static_cast<int>(w);
        m.height = static_cast<int>(h);
        m.yScale = g.mapping.yScale;
        m.yZeroRow = g.mapping.yZeroRow;
        m.yOffset = g.mapping.yLabelOffset;
        std::vector<PlotPoint> pts;
        MapCurvePoints(m, x, y, pts);
        ASSERT_EQ(pts.size(), columns.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            // The 20 kHz line stands one pixel left of its column.
            EXPECT_EQ(pts[i].x, columns[i] + (i + 1 == pts.size() ? 1 : 0)) << i;
            // -3 dB panned by +3 dB stands on the 0 dB label's row (the
            // middle label, value 0 - 3).
            EXPECT_NEAR(pts[i].y, g.yLabels[3].top - 26 + 6.5, 0.5);
        }
    }
    // Time kind: samples at the grid's times land on its lines, the pan
    // reference shifts them by its own length in pixels.
    KindGridRequest r = Request(kKindTime, w, h);
    r.scaleMode = 1;
    r.xMin = -0.005;
    r.xMax = 0.015;
    const KindGridDisplayList g = BuildKindGrid(r);
    const std::vector<double> t = {-0.005, 0.0, 0.007, 0.015};
    const std::vector<double> a = {1.0, 0.0, -1.0, 0.5};
    CurveMapping m;
    m.kindCode = kKindTime;
    m.scaleMode = 1;
    // The grid's scale is per millisecond, while the samples are in seconds, so the scale is
    // multiplied by 1000.
    m.xScale = g.mapping.xScale * 1000;
    m.xOrigin = r.xMin;
    m.width = static_cast<int>(w);
    m.height = static_cast<int>(h);
    m.yScale = g.mapping.yScale;
    m.yZeroRow = g.mapping.yZeroRow;
    std::vector<PlotPoint> pts;
    MapCurvePoints(m, t, a, pts);
    ASSERT_EQ(pts.size(), 4U);
    // −5 ms maps to column 0 and 15 ms to column 954, the full width, one past the last pixel.
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[3].x, 954);
    EXPECT_NEAR(pts[1].x, g.xLabels[0].left - 34 + 27, 0.5);    // the 0 ms line
    EXPECT_NEAR(pts[2].x, g.xLabels[7].left - 34 + 27, 0.5);    // the 7 ms line
    // Amplitude +1 maps to row 0, 0 to the middle row 127, and −1 to row 254.
    EXPECT_EQ(pts[0].y, 0);      // amplitude +1 at the top
    EXPECT_EQ(pts[1].y, 127);    // 0 in the middle
    EXPECT_EQ(pts[2].y, 254);    // -1 at the bottom
    // A shift of 0.002 s moves each point right by 2 ms × xScale pixels.
    m.xShift = 0.002;            // panned 2 ms to the right
    MapCurvePoints(m, t, a, pts);
    EXPECT_NEAR(pts[1].x, 2 * g.mapping.xScale + g.xLabels[0].left - 34 + 27, 0.5);
}

TEST(PointMapper, PolylineIsCutThinnedAndSkipsGaps)
{
    // Linear scale at 1 pixel per unit in a 100 × 100 picture, with value 0 on row 50.
    const CurveMapping m{.kindCode = kKindMagnitude, .scaleMode = 1, .xScale = 1.0, .width = 100, .height = 100,
                         .yScale = 1.0, .yZeroRow = 50.0};
    std::vector<PlotPoint> out, scratch;
    // Empty input gives an empty polyline.
    MapCurvePolyline(m, {}, {}, out, scratch);
    EXPECT_TRUE(out.empty());

    std::vector<double> x, y;
    // x runs from −25 to 150 in steps of 0.5, alternating between +10 and −10. The NaN at index
    // 200 (x = 75) is a gap the line skips.
    for (int i = -50; i <= 300; ++i) {
        x.push_back(i * 0.5);
        y.push_back(i % 2 ? 10.0 : -10.0);
    }
    y[200] = std::nan("");
    MapCurvePolyline(m, x, y, out, scratch);
    ASSERT_FALSE(out.empty());
    // Points outside the picture are cut, keeping one beyond each edge: −1 and 101.
    EXPECT_EQ(out.front().x, -1);   // one point beyond each edge
    EXPECT_EQ(out.back().x, 101);
    // Thinning keeps about two points per column, so roughly 350 inputs come down to at most 210.
    EXPECT_LE(out.size(), 210U);
    // A far-off value is held outside the picture, never overflowing.
    const std::vector<double> fx = {0.0, 50.0};
    const std::vector<double> fy = {1e300, -1e300};
    MapCurvePoints(m, fx, fy, out);
    // Huge values are held 16384 pixels outside the picture, above the top or below the bottom, so
    // pixel arithmetic cannot overflow.
    EXPECT_EQ(out[0].y, -16384);
    EXPECT_EQ(out[1].y, 100 + 16384);
}

TEST(PointMapper, AmountCurvesUseTheFixedScale)
{
    // Half the height per unit, 0 at three quarters: 100 % at a quarter.
    const CurveMapping m{.kindCode = kKindUnwrappedPhase, .width = 100, .height = 240, .yScale = 120, .yZeroRow = 180};
    std::vector<PlotPoint> pts;
    MapCurvePoints(m, std::vector<double>{1.0, 2.0}, std::vector<double>{0.0, 1.0}, pts);
    EXPECT_EQ(pts[0].y, 180);
    EXPECT_EQ(pts[1].y, 60);
}

TEST(ViewHistory, PushUndoRedoAndPushAfterUndoDropsRedo)
{
    ViewHistory h;
    // An empty history has nothing to undo or redo.
    EXPECT_FALSE(h.Undo());
    EXPECT_FALSE(h.Redo());
    // Restart leaves one entry. Each Push appends and moves the current position to the newest
    // entry, so after three pushes Count is 4 and Current is 3.
    h.Restart(ViewRange::Y(-15, 15));
    h.Push(ViewRange::Y(-10, 10));
    h.Push(ViewRange::Y(-5, 5));
    h.Push(ViewRange::Y(0, 5));
    EXPECT_EQ(h.Count(), 4);
    EXPECT_EQ(h.Current(), 3);
    EXPECT_EQ(*h.Undo(), ViewRange::Y(-5, 5));
    EXPECT_EQ(*h.Undo(), ViewRange::Y(-10, 10));
    // A push after undo drops the views redo would have visited.
    h.Push(ViewRange::Y(-1, 1));
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Current(), 2);
    EXPECT_FALSE(h.Redo());
    EXPECT_EQ(*h.Undo(), ViewRange::Y(-10, 10));
    EXPECT_EQ(*h.Redo(), ViewRange::Y(-1, 1));
    EXPECT_EQ(*h.Undo(), ViewRange::Y(-10, 10));
    EXPECT_EQ(*h.Undo(), ViewRange::Y(-15, 15));
    EXPECT_FALSE(h.Undo());
    EXPECT_EQ(h.Current(), 0);
    // Single precision: the restored range is the float of the pushed one.
    h.Push(ViewRange::Y(-15.05, 20.3));
    h.Push(ViewRange::Y(0, 1));
    const ViewRange back = *h.Undo();
    EXPECT_EQ(back.yLow, static_cast<float>(-15.05));
    EXPECT_NE(static_cast<double>(back.yLow), -15.05);
    // A restart leaves one entry.
    h.Restart(ViewRange::X(0.001, 0.002));
    EXPECT_EQ(h.Count(), 1);
    EXPECT_FALSE(h.Undo());
}

TEST(ViewHistory, CapDropsTheOldestEntry)
{
    // With a cap of 3, pushing 2..5 on top of 1 drops the oldest entry each time, leaving 3, 4 and
    // 5.
    ViewHistory h(3);
    h.Restart(ViewRange::X(0, 1));
    for (int i = 2; i <= 5; ++i)
        h.Push(ViewRange::X(0, i));
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.Current(), 2);
    EXPECT_EQ(*h.Undo(), ViewRange::X(0, 4));
    EXPECT_EQ(*h.Undo(), ViewRange::X(0, 3));
    EXPECT_FALSE(h.Undo());
    // A push on a list never restarted has no view to return to.
    ViewHistory fresh;
    fresh.Push(ViewRange::Y(1, 2));
    EXPECT_FALSE(fresh.Undo());
    EXPECT_EQ(fresh.Count(), 1);
}

TEST(ViewRules, TypedLimitsKeepGapBoundsAndDigits)
{
    struct Case {
        int kind, box;
        double lower, upper;   // the numbers in the two boxes, the typed one included
        double boxValue, stored;
    };
    // Time boxes are in ms and the stored values in seconds: 37 ms on a 10 ms step shows as 40 and
    // stores 0.04. A lower box is clamped to −2000..1998. A magnitude upper box not above the
    // lower one becomes lower + 1, lower values round to two places and clamp at −500. An
    // unwrapped lower box not below the upper one becomes upper − 30, then clamps at −10000.
    const std::vector<Case> cases = {
        {kKindTime, 1, -5, 37, 37, 0.04},          // 10 ms steps: shows 40 afterwards
        {kKindTime, 1, 10, 10, 12, 0.01},          // upper not above lower: lower + 2
        {kKindTime, 0, -2500, 5, -2000, -2},       // clamped to the lower box's bounds
        {kKindTime, 0, 1999, 3000, 1998, 2},
        {kKindMagnitude, 1, -10, -12, -9, -9},      // not above the lower box: lower + 1
        {kKindMagnitude, 1, -10, 800, 500, 500},
        {kKindMagnitude, 0, -3.456, 10, -3.46, -3.46},
        {kKindMagnitude, 0, -600, 10, -500, -500},
        {kKindUnwrappedPhase, 0, 400, 360, 330, 330},       // upper - 30
        {kKindUnwrappedPhase, 0, 9990, -9990, -10000, -10000},   // upper - 30, then clamped
        {kKindGroupDelay, 1, -10, 3.25, 3.2, 3.2},
        {kKindGroupDelay, 1, 4, 4, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.box * 10);
        const std::optional<TypedLimit> t = ApplyTypedLimit(c.kind, c.box, c.lower, c.upper);
        ASSERT_TRUE(t.has_value());
        EXPECT_DOUBLE_EQ(t->boxValue, c.boxValue);
        EXPECT_DOUBLE_EQ(t->stored, c.stored);
    }
    // The phase kind and the unknown kind 7 take no typed limits.
    EXPECT_FALSE(ApplyTypedLimit(kKindPhase, 0, -10, 10));
    EXPECT_FALSE(ApplyTypedLimit(7, 0, -10, 10));
}

TEST(ViewRules, ZoomStepsScaleAboutZeroWithinTheKindsSpans)
{
    struct Case {
        int kind;
        double low, high, factor;
        bool accepted;
        double newLow, newHigh;
        double timeMaxSpan = 10.0;
    };
    const double kNoTimeBound = std::numeric_limits<double>::infinity();
    // Both ends are multiplied by the factor. For time, a new span under the minimum (0.000075 s
    // or 0.00005 s) is refused, as is one over the maximum (12 > 10), unless the maximum is
    // infinite. A span exactly at the maximum (10) is accepted, and an inverted time range is
    // refused. Magnitude uses the absolute span, so 20..10 halves to 10..5, but 600 → 1200 is
    // refused. Unwrapped phase accepts down to 180°, group delay down to 2, and phase never zooms.
    const std::vector<Case> cases = {
        {kKindTime, 0, 0.00015, 0.5, false, 0, 0},
        {kKindTime, 0, 6, 2, false, 0, 0},
        {kKindTime, 0, 6, 2, true, 0, 12, kNoTimeBound},        // listen and verify plots
        {kKindTime, 0, 0.0001, 0.5, false, 0, 0, kNoTimeBound},
        {kKindTime, 0, 5, 2, true, 0, 10},                      // bound included
        {kKindTime, 0.002, 0.001, 2, false, 0, 0},              // signed span
        {kKindMagnitude, -15, 15, 2, true, -30, 30},
        {kKindMagnitude, -300, 300, 2, false, 0, 0},
        {kKindMagnitude, 10, 20, 0.5, true, 5, 10},
        {kKindMagnitude, 20, 10, 0.5, true, 10, 5},             // absolute span
        {kKindUnwrappedPhase, -180, 180, 0.5, true, -90, 90},    // 180 included
        {kKindUnwrappedPhase, -100, 100, 0.5, false, 0, 0},
        {kKindGroupDelay, -2, 2, 0.5, true, -1, 1},
        {kKindGroupDelay, -1, 1, 0.25, false, 0, 0},
        {kKindPhase, -180, 180, 0.5, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.high);
        const auto r = ScaleViewRange(c.kind, c.low, c.high, c.factor, c.timeMaxSpan);
        ASSERT_EQ(r.has_value(), c.accepted);
        if (r) {
            EXPECT_DOUBLE_EQ(r->first, c.newLow);
            EXPECT_DOUBLE_EQ(r->second, c.newHigh);
        }
    }
}

TEST(ViewRules, LimitTextsShowTheRangeMinusTheReference)
{
    struct Case {
        int kind;
        double low, high, reference;
        QChar sep;
        const char* lower;
        const char* upper;
    };
    // Time limits show in ms minus the reference: 10..30 ms with reference 5 reads 5 and 25.
    // 1.2345 ms shows as "1,23". Phase always reads −180 and 180, and unwrapped 180 − 0.5 reads
    // 179.5.
    const std::vector<Case> cases = {
        {kKindTime, -0.005, 0.04, 0, kDot, "-5", "40"},
        {kKindTime, 0.010, 0.030, 5, kComma, "5", "25"},
        {kKindTime, 0.0012345, 0.1, 0, kComma, "1,23", "100"},
        {kKindMagnitude, -15.05, 20.3, 0, kDot, "-15.05", "20.3"},
        {kKindMagnitude, -15, 15, 6, kDot, "-21", "9"},
        {kKindPhase, 1, 2, 9, kDot, "-180", "180"},
        {kKindUnwrappedPhase, -540.25, 180, 0.5, kComma, "-540,7", "179,5"},
        {kKindGroupDelay, -10, 10, 0, kDot, "-10", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        const auto t = AxisLimitTexts(c.kind, c.low, c.high, c.reference, c.sep);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->first, QString::fromLatin1(c.lower));
        EXPECT_EQ(t->second, QString::fromLatin1(c.upper));
    }
    // Kind 5 has no limit texts.
    EXPECT_FALSE(AxisLimitTexts(5, 0, 1, 0, kDot));
}

TEST(ViewRules, ReadoutCaptionsPerKind)
{
    struct Case {
        int kind, mode;
        double x, y;
        double yMin, yMax, reference;
        QChar sep;
        const char* caption;
    };
    // 1000 x 240 picture; time views 0..0.1 s; frequency span 10..22000 Hz.
    const std::vector<Case> cases = {
        {kKindTime, 1, 0, 0, 0, 0, 0, kDot, "y:1; x:0ms"},
        {kKindTime, 1, 500, 240, 0, 0, 0, kDot, "y:-1; x:50ms"},
        {kKindTime, 0, 10, 240, 0, 0, 5, kComma, "y:-120,48dB; x:-4ms"},
        {kKindTime, 0, 0, 0, 0, 0, 0, kDot, "y:0dB; x:0ms"},
        {kKindTime, 2, 0, 240, 0, 0, 0, kDot, "y:-200dB; x:0ms"},   // the listen plots' level axis
        {kKindTime, 2, 0, 120, 0, 0, 0, kDot, "y:-100dB; x:0ms"},
        {kKindMagnitude, 0, 0, 120, -15, 15, 0, kDot, "y:0dB; x:10Hz"},
        {kKindMagnitude, 0, 1000, 0, -15, 15, 6, kDot, "y:9dB; x:22000Hz"},
        {kKindMagnitude, 1, 500, 60, -15, 15, 0, kComma, "y:7,5dB; x:11005Hz"},
        {kKindPhase, 0, 0, 0, 0, 0, 0, kDot, "y:180'; x:10Hz"},
        {kKindPhase, 0, 0, 240, 0, 0, 0, kDot, "y:-180'; x:10Hz"},
        {kKindUnwrappedPhase, 1, 0, 48, -540, 180, 0, kDot, "y:36'; x:10Hz"},
        {kKindGroupDelay, 1, 0, 120, -10, 10, -2.5, kDot, "y:2.5ms; x:10Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ReadoutRequest r;
        r.kind = c.kind;
        r.scaleMode = c.mode == 2 ? 0 : c.mode;
        r.timeLevels = c.mode == 2 ? TimeLevelAxis::Db200 : TimeLevelAxis::Db120;
        r.x = c.x;
        r.y = c.y;
        r.width = 1000;
        r.height = 240;
        r.xMin = 0;
        r.xMax = 0.1;
        r.yMin = c.yMin;
        r.yMax = c.yMax;
        r.reference = c.reference;
        r.decimalSeparator = c.sep;
        const std::optional<QString> caption = ReadoutCaption(r);
        ASSERT_TRUE(caption.has_value());
        EXPECT_EQ(*caption, QString::fromLatin1(c.caption));
    }
    // No usable span: no read-out.
    ReadoutRequest r;
    r.kind = kKindMagnitude;
    r.width = 1000;
    r.height = 240;
    r.yMin = r.yMax = 3;
    EXPECT_FALSE(ReadoutCaption(r));
    r.kind = kKindTime;
    r.xMin = r.xMax = 0.2;
    EXPECT_FALSE(ReadoutCaption(r));
}

TEST(ViewRules, PanStepsAndZoomCaptions)
{
    // 200 pixels showing 30 dB, 20 pixels up: +3 dB.
    const RowScale s = *KindRowScale(kKindMagnitude, 0, -15, 15, 200);
    EXPECT_DOUBLE_EQ(ValuePanStep(kKindMagnitude, -20, s.yScale), 3.0);
    // 7 pixels at 10 pixels per unit gives −0.7.
    EXPECT_DOUBLE_EQ(ValuePanStep(kKindGroupDelay, 7, 10.0), -0.7);
    // 1000 pixels showing 100 ms, 10 pixels right: 1 ms.
    EXPECT_DOUBLE_EQ(TimePanStepMs(10, 1000, 0, 0.1), 1.0);
    // The value at a row reads the shown value (stored minus reference).
    EXPECT_DOUBLE_EQ(ValueAtRow(100, s, 0.0), 0.0);
    // Row 100 holds the stored 0; with reference 6 it reads 0 − 6.
    EXPECT_DOUBLE_EQ(ValueAtRow(100, s, 6.0), -6.0);
    // 1000 pixels over 20 ms is 50 pixels per ms, so column 500 lies 10 ms after 0.01 s, at 0.02
    // s.
    EXPECT_DOUBLE_EQ(TimeAtColumn(500, 0.01, PixelsPerMs(1000, 0.01, 0.03)), 0.02);
    // The time caption shows four significant digits in seconds: 0.0123456 becomes 0,01235.
    EXPECT_EQ(TimeZoomCaption(0.0123456, 0.02, kComma), QStringLiteral("x0=0,01235s; x1=0,02s"));
    // Unwrapped values are rounded to one decimal, with trailing zeros dropped: 90.04 reads 90,
    // −45.06 reads −45.1.
    EXPECT_EQ(ValueZoomCaption(kKindUnwrappedPhase, 90.04, -45.06, kDot), QStringLiteral("y0=90Deg; y1=-45.1Deg"));
    EXPECT_EQ(ValueZoomCaption(kKindMagnitude, 3, 1, kDot), QStringLiteral("y0=3dB; y1=1dB"));
    // An empty span has no row scale.
    EXPECT_FALSE(KindRowScale(kKindGroupDelay, 0, 2, 2, 100));
}

// A scheduler the test fires by hand, as the plot's one-shot timer would.
struct ManualTick {
    // Holds only the latest scheduled call, so a new schedule replaces one that has not yet run.
    std::function<void()> pending;
    DeferredDrag::Scheduler Scheduler()
    {
        return [this](std::function<void()> f) { pending = std::move(f); };
    }
    bool Fire()
    {
        if (!pending)
            return false;
        // The call is taken out before it runs, so it can schedule the next one without being
        // cleared afterwards.
        auto f = std::move(pending);
        pending = nullptr;
        f();
        return true;
    }
};

TEST(DeferredDrag, MovesCollapseIntoOneStepAndAReleaseDropsThePendingOne)
{
    ManualTick tick;
    DeferredDrag drag(tick.Scheduler());
    std::vector<DragMove> steps;
    // Each drag kind has its own handler; a kind that has none is ignored when the tick fires.
    drag.SetHandler(kDragArea, [&](const DragMove& m) { steps.push_back(m); });
    drag.SetHandler(kDragCorrPoint, [&](const DragMove& m) { steps.push_back(m); });

    // Not held: nothing recorded, nothing armed.
    EXPECT_FALSE(drag.RecordMove(kDragArea, std::nullopt, 1, 0, 5, 5));
    EXPECT_FALSE(tick.Fire());

    // Held: three moves, one tick, one step with the last move.
    drag.Press();
    drag.RecordMove(kDragCorrPoint, 4, 1, 0, 1, 1);
    drag.RecordMove(kDragCorrPoint, 4, 1, 0, 2, 2);
    drag.RecordMove(kDragArea, std::nullopt, 2, 1, 30, 40);
    // Three moves lead to a single tick, which runs the handler once with the last move only.
    EXPECT_TRUE(tick.Fire());
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].kind, kDragArea);
    // A picture-area move passes no index, so the step keeps index 4 from the previous moves.
    EXPECT_EQ(steps[0].index, 4);   // a move of the picture keeps the index
    EXPECT_EQ(steps[0].x, 30);
    EXPECT_EQ(steps[0].button, 2);
    EXPECT_EQ(drag.Last().kind, kDragArea);

    // Press, move, release before the tick: the tick runs nothing.
    drag.RecordMove(kDragArea, std::nullopt, 1, 0, 50, 50);
    drag.Release();
    // Release leaves the scheduled tick in place, but the tick then finds nothing to run.
    EXPECT_TRUE(tick.Fire());
    EXPECT_EQ(steps.size(), 1U);

    // A kind without a handler runs nothing.
    drag.Press();
    drag.RecordMove(kDragSegment, 1, 1, 0, 3, 3);
    // kDragSegment has no handler, so the tick runs and nothing happens.
    EXPECT_TRUE(tick.Fire());
    EXPECT_EQ(steps.size(), 1U);

    // A line marker's step that repeats the last x moves nothing.
    drag.Origin().lastX = 12;
    // A step whose x equals the stored last x is refused. A new x is accepted and becomes the
    // stored one.
    EXPECT_FALSE(drag.TakeNewX(12));
    EXPECT_TRUE(drag.TakeNewX(13));
    EXPECT_EQ(drag.Origin().lastX, 13);
}

} // namespace
} // namespace olvo::plot
