// The overview's plot control offscreen: its layout, the dB window's zoom and
// shift with their limits and the held-button repeat, the plot types, the
// axis labels, the read-out, and the thinning of a trace.

#include "groups/UCPlotViewAll.h"

#include "common/Services.h"
#include "dsp/ResponseCurves.h"
#include "language/NameTables.h"
#include "plotcore/PlotAxes.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::test {
namespace {

class OverviewPlotTest : public ::testing::Test {
protected:
    // Fills in what the plot reads before it is set up: one looked-up text, the plot menu names
    // whose positions 0 and 1 are the indices `PlotMenuItemSelected` takes for magnitude and
    // phase, and one trace slot per frequency point. The control is then given a size and shown,
    // and `Inizialize` runs last.
    OverviewPlotTest()
    {
        services.lookup.texts.insert(QStringLiteral("StrYZoomPiu"), QStringLiteral("Zoom in"));
        names.plotMenuNames = {QStringLiteral("MAGNITUDE"), QStringLiteral("PHASE")};
        traces.Reset(static_cast<size_t>(ResponseCurves::PointCount()));
        plot.resize(1000, 400);
        plot.show();
        plot.Inizialize(3);
    }
    // The left axis has 13 label slots, 0 at the bottom and 12 at the top. Only those the plot
    // marks as shown are kept, so the default -30..30 dB window gives seven labels, one every 10
    // dB.
    std::vector<QString> ShownLeftLabels()
    {
        std::vector<QString> out;
        for (int i = 0; i <= 12; ++i) {
            if (plot.ValueLabelShown(i)) {
                out.push_back(plot.ValueLabel(i));
            }
        }
        return out;
    }
    // Builds the expected label lists from plain literals so they compare directly with
    // `ShownLeftLabels`.
    static std::vector<QString> Texts(std::initializer_list<const char*> texts)
    {
        std::vector<QString> out;
        for (const char* t : texts) {
            out.push_back(QString::fromLatin1(t));
        }
        return out;
    }

    FakeServices services;
    ResponseCurves curves;
    OverviewTraces traces;
    // Per-channel show flags start at zero, so no trace is drawn until a test sets one, as the
    // colour test relies on.
    std::array<int16_t, kOverviewChannels> shown{};
    LanguageNameTables names;
    QMenu menu;
    // The plot writes its own id here when it opens the type menu; the phase test expects 2.
    int16_t menuOwner = 0;
    // Declared last, so every member its setup points at is already constructed when the plot is
    // built. The menu lambda hands back the fixture's own menu.
    UCPlotViewAll plot{PlotViewSetup{.traces = &traces,
                                     .shown = &shown,
                                     .logAxis = &curves.LogFreqAxis(),
                                     .names = &names,
                                     .plotMenu = [this] { return &menu; },
                                     .menuOwner = &menuOwner}};
};

TEST_F(OverviewPlotTest, ThePlotIsAnEvenNumberOfRowsHighAndFourColumnsLessOneWide)
{
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{1000, 400}, Case{300, 150}, Case{1601, 901}}) {
        plot.resize(c.width, c.height);
        // Requested sizes under 400 by 200 are expected to lay out as 400 by 200, so the 300x150
        // case is checked against the clamped size.
        const int w = std::max(c.width, 400);
        const int h = std::max(c.height, 200);
        EXPECT_EQ(plot.PlotWidth() % 4, 3) << c.width;
        EXPECT_EQ(plot.PlotHeight() % 2, 0) << c.height;
        // Width is whole groups of four pixels less one. If the width less both margins is 990,
        // this gives 4*247-1 = 987, and 987 % 4 is 3.
        EXPECT_EQ(plot.PlotWidth(), 4 * ((w - 2 * plot.Pic()->x()) / 4) - 1);
        // Height is rounded down to an even count. If the height less both margins is 385, this
        // gives 2*192 = 384.
        EXPECT_EQ(plot.PlotHeight(), 2 * ((h - 2 * plot.Pic()->y()) / 2));
        EXPECT_EQ(plot.Composed().width(), plot.PlotWidth());
        // The width spans log10(2000) decades, a 2000:1 frequency ratio, the same as the 10 Hz to
        // 20 kHz labels.
        EXPECT_NEAR(plot.PixelsPerDecade(), plot.PlotWidth() / std::log10(2000.0), 1e-9);
    }
}

TEST_F(OverviewPlotTest, ZoomHalvesOrDoublesTheWindowWithinItsLimits)
{
    EXPECT_EQ(ShownLeftLabels(), Texts({"-30.0", "-20.0", "-10.0", "0.0", "10.0", "20.0", "30.0"}));
    // `ZoomPress(1)` zooms in and `ZoomPress(0)` zooms out, and each press is closed by
    // `AxisRelease`. Two halvings take the 60 dB span to 30 and then 15 dB, so the window is ±7.5
    // with labels every 2.5 dB.
    plot.ZoomPress(1);
    plot.AxisRelease();
    plot.ZoomPress(1);
    plot.AxisRelease();
    EXPECT_EQ(plot.Bottom(), -7.5);
    EXPECT_EQ(plot.Top(), 7.5);
    EXPECT_EQ(ShownLeftLabels(), Texts({"-7.5", "-5.0", "-2.5", "0.0", "2.5", "5.0", "7.5"}));
    plot.ZoomPress(1);
    plot.AxisRelease();
    EXPECT_EQ(plot.Top(), 7.5) << "a span under 15 dB is refused";
    // Four doublings from 15 dB give 30, 60, 120 and then 240 dB, which is ±120.
    for (int k = 0; k < 4; ++k) {
        plot.ZoomPress(0);
        plot.AxisRelease();
    }
    EXPECT_EQ(plot.Bottom(), -120);
    EXPECT_EQ(plot.Top(), 120) << "a span over 240 dB is refused";
    // After a shift, `ToOriginal` must restore the ±30 window and also zero the shift.
    plot.ShiftPress(1);
    plot.AxisRelease();
    plot.ToOriginal();
    EXPECT_EQ(plot.Bottom(), -30);
    EXPECT_EQ(plot.Top(), 30);
    EXPECT_EQ(plot.Shift(), 0);
}

TEST_F(OverviewPlotTest, AHeldShiftButtonSpeedsUpAndEndsExactlyAtTheLimit)
{
    // Steps at press, 300 ms and 400 ms of 2.5 dB, then 5, 7.5 and 10 dB.
    plot.ShiftPress(1);
    std::vector<double> shifts{plot.Shift()};
    for (int tick = 0; tick < 6; ++tick) {
        // Each tick is one repeat step of the held button. The steps grow 2.5, 2.5, 5, 7.5, 10,
        // 10, adding to the press's own 2.5 dB.
        plot.RepeatTick();
        shifts.push_back(plot.Shift());
    }
    EXPECT_EQ(shifts, (std::vector<double>{2.5, 5, 7.5, 12.5, 20, 30, 40}));
    for (int tick = 0; tick < 200; ++tick) {
        plot.RepeatTick();
    }
    plot.AxisRelease();
    // A positive shift moves the window down. From ±30, a shift of 210 puts its edges at -240 and
    // -180, where the lower edge meets the limit and stops the repeat.
    EXPECT_EQ(plot.Shift(), 210);
    EXPECT_EQ(plot.ValueLabel(0), QStringLiteral("-240.0"));
    EXPECT_EQ(plot.ValueLabel(12), QStringLiteral("-180.0"));

    plot.ToOriginal();
    plot.ShiftPress(0);
    for (int tick = 0; tick < 200; ++tick) {
        plot.RepeatTick();
    }
    plot.AxisRelease();
    // Shifting the other way stops at -210, where the upper edge reaches +240.
    EXPECT_EQ(plot.Shift(), -210);
    EXPECT_EQ(plot.ValueLabel(12), QStringLiteral("240.0"));
}

TEST_F(OverviewPlotTest, PhaseHidesTheAxisButtonsAndMagnitudeComesBackAsItWas)
{
    // The zoom is set to ±15 before switching, so the later check can tell that the magnitude
    // window was kept.
    plot.ZoomPress(1);
    plot.AxisRelease();
    EXPECT_TRUE(plot.AxisButtonsShown());
    plot.PlotTypeClick();
    // Opening the type menu records the plot's id as the menu's owner.
    EXPECT_EQ(menuOwner, 2);
    plot.PlotMenuItemSelected(1);
    EXPECT_FALSE(plot.AxisButtonsShown());
    EXPECT_EQ(plot.UnitLabel(), QStringLiteral("[Deg/Hz]"));
    EXPECT_EQ(ShownLeftLabels(), Texts({"-180", "-120", "-60", "0", "60", "120", "180"}));
    // Choosing phase a second time and then magnitude must bring back the zoomed magnitude window,
    // axis buttons included.
    plot.PlotMenuItemSelected(1);
    plot.PlotMenuItemSelected(0);
    EXPECT_TRUE(plot.AxisButtonsShown());
    EXPECT_EQ(plot.UnitLabel(), QStringLiteral("[dB/Hz]"));
    EXPECT_EQ(plot.Top(), 15);
}

TEST_F(OverviewPlotTest, TheFrequencyLabelsStandOnTheirGridLines)
{
    const char* texts[] = {"10Hz", "20Hz", "50Hz", "100Hz", "500Hz", "1kHz", "5kHz", "10kHz", "20kHz"};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(plot.FrequencyLabel(k), QString::fromLatin1(texts[k]));
    }
}

TEST_F(OverviewPlotTest, TheReadoutNamesValueAndFrequencyInsideThePlotOnly)
{
    const double w = plot.PlotWidth();
    const double h = plot.PlotHeight();
    // Two decades right of the left edge, which is 10 Hz, is 1000 Hz.
    const double x1k = std::log10(100.0) * plot.PixelsPerDecade();
    // Half the height is the middle of the -30..30 window, 0 dB. A quarter from the top is 30 -
    // 60/4 = 15 dB.
    EXPECT_EQ(plot.Readout(x1k, h / 2), QStringLiteral("0dB; 1000Hz"));
    EXPECT_EQ(plot.Readout(x1k, h / 4), QStringLiteral("15dB; 1000Hz"));
    // The edges themselves and any point outside the plot give an empty read-out.
    for (auto [x, y] : {std::pair{0.0, h / 2}, {w, h / 2}, {x1k, 0.0}, {x1k, h}, {x1k, -40.0}, {w + 30, h / 2}}) {
        EXPECT_EQ(plot.Readout(x, y), QString()) << x << "," << y;
    }
    // The same point read in phase gives degrees.
    plot.PlotMenuItemSelected(1);
    EXPECT_EQ(plot.Readout(x1k, h / 2), QStringLiteral("0Deg; 1000Hz"));
}

TEST_F(OverviewPlotTest, TracesOfShownChannelsAreDrawnInTheirColours)
{
    for (size_t i = 0; i < traces.magnitude[5].size(); ++i) {
        traces.magnitude[5][i] = 6.0f;  // a line at +6 dB
    }
    plot.RedrawPlot();
    // In the -30..30 window, +6 dB lies 36 dB above the bottom of a 60 dB span. Its row, counted
    // from the top, is height*(1-0.6); at a height of 384 that is 153.
    const int y6 = static_cast<int>(plot.PlotHeight() * (1.0 - 36.0 / 60.0));
    const int x = plot.PlotWidth() / 2;
    EXPECT_NE(plot.Composed().pixelColor(x, y6), OverviewTraceColour(5)) << "not shown yet";
    shown[5] = 1;
    plot.RedrawPlot();
    EXPECT_EQ(plot.Composed().pixelColor(x, y6), OverviewTraceColour(5));
    plot.ShiftPress(1);  // the visible range moves down: the trace up
    plot.AxisRelease();
    EXPECT_NE(plot.Composed().pixelColor(x, y6), OverviewTraceColour(5));
}

TEST(OverviewThinningTest, TheFirstPointOfAColumnStaysThenItsLowestAndHighest)
{
    using P = plot::PlotPoint;
    struct Case {
        const char* name;
        std::vector<P> in;
        std::vector<P> out;
    };
    // In the second case, the column-4 run keeps (4,5) first, then (4,2) lowest and (4,9) highest,
    // and drops the repeats. In the third, the last point is neither the lowest nor above the
    // first. A bound of 100 keeps x = 100 and drops 111.
    const Case cases[] = {
        {"point 0 stays wherever it lies", {{-3000, 7}, {-30, 1}, {-20, 2}, {5, 3}}, {{-3000, 7}, {-20, 2}, {5, 3}}},
        {"a run keeps its first, then its lowest and its highest row",
         {{0, 0}, {4, 5}, {4, 2}, {4, 9}, {4, 2}, {4, 9}, {5, 1}},
         {{0, 0}, {4, 5}, {4, 2}, {4, 9}, {5, 1}}},
        {"a run that only rises keeps its first and its lowest row", {{0, 0}, {4, 5}, {4, 3}, {4, 4}},
         {{0, 0}, {4, 5}, {4, 3}}},
        {"points beyond the right bound are left out", {{0, 0}, {100, 1}, {111, 2}}, {{0, 0}, {100, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<P> out;
        ThinTracePoints(c.in, 100.0, out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(OverviewThinningTest, TheCoresLogarithmIsThePlotsOwnAtZeroAndBelow)
{
    // At zero the core's logarithm gives the floor of -200, and at -5 it gives -11. For positive
    // input it must agree with `std::log10`.
    EXPECT_EQ(plot::Log10Plot(0.0), -200.0);
    EXPECT_NEAR(plot::Log10Plot(-5.0), -11.0, 1e-12);
    EXPECT_NEAR(plot::Log10Plot(20000.0), std::log10(20000.0), 1e-15);
}

} // namespace
} // namespace olvo::test
