/*
 * Checks the bar meter's scale arithmetic and drawing, and the latency link strip.
 * ComputeMeterScale builds a MeterScale for a bar height, and MeterBarLength turns a level in dB
 * into a lit length in rows. MeterRowEntry picks each row's palette entry from that length, and
 * UCBarMeterHCtrl draws with these into its bitmap on printMeter. UCLatencyLink shows one box per
 * channel, named by letter on the input side and by number on the output side. It raises
 * LatencyClick with the box index when a box's text label is clicked.
 */
#include "controls/BarMeter.h"
#include "controls/LatencyLink.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(MeterScaleTest, MarksOfA130RowBar)
{
    // Marks fall every 10 rows from 130 down to 10, marks[12] being 10.
    const MeterScale s = ComputeMeterScale(130);
    EXPECT_EQ(s.H, 130);
    EXPECT_EQ(s.marks[0], 130);
    EXPECT_EQ(s.marks[1], 120);
    EXPECT_EQ(s.marks[3], 100);
    EXPECT_EQ(s.marks[12], 10);
    EXPECT_EQ(s.floor, 0);
    // With 131 rows the scale keeps H at 130 and moves its floor to -1, so one row lies below it.
    EXPECT_EQ(ComputeMeterScale(131).floor, -1);
    EXPECT_EQ(ComputeMeterScale(131).H, 130);
}

TEST(MeterScaleTest, LevelToLength)
{
    const MeterScale s = ComputeMeterScale(130);
    struct Case {
        float db;
        int length;
    };
    // The mapping is piecewise linear. From 0 to -2 dB it is 5 rows per dB, then 120 to 110 over
    // the 3 dB down to -5, with -3.5 midway at 115. From -5 to -35 dB it covers 100 rows, and the
    // last 10 rows fall from -35 to -50, with -42.5 at 5. Levels beyond either end clamp.
    for (const Case c : {Case{0, 130}, Case{5, 130}, Case{-1, 125}, Case{-2, 120}, Case{-3.5, 115},
                         Case{-5, 110}, Case{-35, 10}, Case{-42.5, 5}, Case{-50, 0},
                         Case{-70, 0}}) {
        EXPECT_EQ(MeterBarLength(s, c.db), c.length) << c.db;
    }
}

TEST(MeterScaleTest, RowColoursAtMinusTwoAndZero)
{
    const MeterScale s = ComputeMeterScale(130);
    const int l2 = MeterBarLength(s, -2);
    // At -2 dB (120 rows): rows 1..100 are green, 101..120 orange and row 121 unlit; row 0 stays
    // unlit.
    EXPECT_EQ(MeterRowEntry(s, 0, l2), kEntryUnlit); // the bottom row is never lit
    EXPECT_EQ(MeterRowEntry(s, 1, l2), kEntryGreen);
    EXPECT_EQ(MeterRowEntry(s, 100, l2), kEntryGreen);
    EXPECT_EQ(MeterRowEntry(s, 101, l2), kEntryOrange);
    EXPECT_EQ(MeterRowEntry(s, 120, l2), kEntryOrange);
    EXPECT_EQ(MeterRowEntry(s, 121, l2), kEntryUnlit);
    const int l0 = MeterBarLength(s, 0);
    // Only at 0 dB do rows from 121 up light red.
    EXPECT_EQ(MeterRowEntry(s, 121, l0), kEntryRed);
    EXPECT_EQ(MeterRowEntry(s, 129, l0), kEntryRed);
    // With an odd height the bottom row can be lit.
    const MeterScale odd = ComputeMeterScale(131);
    EXPECT_EQ(MeterRowEntry(odd, 0, MeterBarLength(odd, 0)), kEntryGreen);
}

class BarMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meter.show();
        // 130 rows matches the scale tested above.
        meter.resize(12, 130);
    }

    HostWindow host;
    UCBarMeterHCtrl meter{host};
};

TEST_F(BarMeterTest, LevelsBeyondTheRangeDrawAsItsEnds)
{
    const auto drawn = [&](float db) {
        meter.printMeter(db);
        return meter.grab().toImage();
    };
    EXPECT_EQ(drawn(5), drawn(0));
    EXPECT_EQ(drawn(-70), drawn(-60));
    const QImage empty = drawn(-60);
    // Image rows count from the top, so scale row r is pixel row 129 - r.
    EXPECT_EQ(empty.pixelColor(3, 129 - 60), PaletteColour(kEntryUnlit));
    const QImage full = drawn(0);
    EXPECT_EQ(full.pixelColor(3, 129 - 125), PaletteColour(kEntryRed)); // row 125
    EXPECT_EQ(full.pixelColor(3, 129 - 60), PaletteColour(kEntryGreen));
    EXPECT_EQ(full.pixelColor(3, 129), PaletteColour(kEntryUnlit));
    // Right of the seven-pixel bar the background shows.
    EXPECT_EQ(full.pixelColor(9, 60), QColor(57, 87, 128));
}

TEST_F(BarMeterTest, SmallMeterDrawsNothingAndNarrowMeterWidens)
{
    meter.resize(12, 20);
    meter.printMeter(0);
    // A height too small to draw keeps the bitmap of the last usable size, 130 rows.
    EXPECT_EQ(meter.Bitmap().H(), 130); // the scale of the last usable size stays
    meter.resize(1, 100);
    // A width below 2 pixels (30 twips) is widened to 2, and the scale follows the new 100-row
    // height.
    EXPECT_EQ(meter.width(), 2); // 30 twips
    EXPECT_EQ(meter.Scale().H, 100);
}

TEST(LatencyLinkTest, InputSideShowsFourNamedBoxes)
{
    HostWindow host;
    UCLatencyLink strip(host);
    strip.show();
    strip.Inizialize(8, 1);
    // Going from 8 output boxes to 4 input boxes hides boxes 4..7 and narrows the strip to 187
    // pixels.
    strip.Inizialize(4, 0);
    EXPECT_EQ(strip.width(), 187); // 2805 twips
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(strip.BoxVisible(i), i < 4) << i;
        EXPECT_EQ(strip.LabelInfoOutLatency(i)->isVisible(), i < 4) << i;
    }
    EXPECT_EQ(strip.LabelInfoOutLatencyFix(0)->Caption(), "A");
    EXPECT_EQ(strip.LabelInfoOutLatencyFix(3)->Caption(), "D");
    // Hidden boxes keep the captions of the output layout, so box 4 still reads "5".
    EXPECT_EQ(strip.LabelInfoOutLatencyFix(4)->Caption(), "5"); // kept, hidden
}

TEST(LatencyLinkTest, OutputSideShowsEightNamedBoxes)
{
    HostWindow host;
    UCLatencyLink strip(host);
    strip.Inizialize(8, 1);
    // Eight boxes make the strip 5565 twips, 371 pixels.
    EXPECT_EQ(strip.width(), 371); // 5565 twips
    EXPECT_EQ(strip.LabelInfoOutLatencyFix(0)->Caption(), "1");
    EXPECT_EQ(strip.LabelInfoOutLatencyFix(7)->Caption(), "8");
}

TEST(LatencyLinkTest, LinkedBoxIsOrangeAndOnlyTheTextIsClickable)
{
    HostWindow host;
    UCLatencyLink strip(host);
    strip.show();
    QSignalSpy clicks(&strip, &UCLatencyLink::LatencyClick);
    strip.Inizialize(8, 1);
    struct Case {
        short link;
        QColor fill;
        QColor border;
    };
    // Link 1 draws the box orange (kActive); 0 and other values such as 2 draw it idle.
    for (const Case& c : {Case{1, skin::kActive, skin::kActive},
                          Case{0, skin::kIdleFace, skin::kIdleBorder},
                          Case{2, skin::kIdleFace, skin::kIdleBorder}}) {
        strip.SetLatency(2, "1.21", c.link);
        EXPECT_EQ(strip.BoxFill(2), c.fill) << c.link;
        EXPECT_EQ(strip.BoxBorder(2), c.border) << c.link;
    }
    EXPECT_EQ(strip.LabelInfoOutLatency(2)->Caption(), "1.21");
    // The Fix label raises nothing; only the text label of box 5 raises LatencyClick, with index
    // 5.
    test::Click(strip.LabelInfoOutLatencyFix(5));
    EXPECT_EQ(clicks.count(), 0);
    test::Click(strip.LabelInfoOutLatency(5));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 5);
}

} // namespace
} // namespace olvo
