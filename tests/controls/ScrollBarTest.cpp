/*
 * Tests the vertical scroll bar's geometry functions and the UCvScroll control. The functions map
 * values to thumb positions in twips. The control's arrows step the value with a repeat timer, and
 * its thumb can be dragged. Arrow steps raise ValueChanged, thumb drags raise ValueScrollChanged,
 * and values set by the host raise neither.
 */
#include "controls/ScrollBar.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

constexpr int kWaitMs = 5000;

TEST(ScrollGeometryTest, ThumbIsOneStepHighAndStaysOnTheTrack)
{
    // The track from 255 to 1255 holds 10 positions for values 0 to 9, so each takes 100 twips.
    // Value 3 sits at 255 + 300 = 555, and out-of-range values clamp to 255 and 1255 - 100.
    EXPECT_DOUBLE_EQ(ScrollThumbHeight(255, 1255, 9), 100);
    EXPECT_DOUBLE_EQ(ScrollThumbTop(100, 3, 255, 1255), 555);
    EXPECT_DOUBLE_EQ(ScrollThumbTop(100, 50, 255, 1255), 1155); // beyond the maximum
    EXPECT_DOUBLE_EQ(ScrollThumbTop(100, -2, 255, 1255), 255);
    EXPECT_EQ(ScrollValueForTop(1155, 255, 1255, 9), 9);
    // A top of 305 is (305 - 255) / 100 = 0.5 steps, which goes to the even value 0.
    EXPECT_EQ(ScrollValueForTop(305, 255, 1255, 9), 0); // half a step: to the even value
    EXPECT_EQ(ScrollValueForTop(355, 255, 1255, 9), 1);
}

class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(11, 100); // track 255 .. 1245 twips
        bar.show();
    }
    QList<int> Values() const
    {
        QList<int> values;
        for (const QList<QVariant>& args : steps) {
            values.append(args.at(0).toInt());
        }
        return values;
    }

    HostWindow host;
    UCvScroll bar{host};
    QSignalSpy steps{&bar, &UCvScroll::ValueChanged};
    QSignalSpy drags{&bar, &UCvScroll::ValueScrollChanged};
};

TEST_F(ScrollBarTest, HeldBottomArrowRepeatsUntilTheMaximum)
{
    // The bar has maximum 3, value 0, is enabled, and uses a 50 ms repeat interval.
    bar.InitUCvScroll(3, 0, 0, true, 50);
    // Label2(0) is the bottom arrow: a press steps once at once and arms a 400 ms first delay.
    test::Press(bar.Label2(0));
    EXPECT_EQ(Values(), QList<int>{1});
    EXPECT_EQ(bar.Timer1()->interval(), 400);
    EXPECT_TRUE(bar.ArrowPressed(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.count() == 3; }, kWaitMs));
    EXPECT_EQ(Values(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(bar.Timer1()->interval(), 50); // the host's interval after the first repeat
    // At the maximum the timer stops, while the arrow still shows pressed until release.
    EXPECT_FALSE(bar.Timer1()->isActive());
    test::Release(bar.Label2(0));
    EXPECT_FALSE(bar.ArrowPressed(0));
}

TEST_F(ScrollBarTest, TopArrowAtTheMinimumStartsNothingButShowsPressed)
{
    bar.InitUCvScroll(10, 2, 2, true, 50);
    // At the minimum the top arrow raises nothing and starts no timer, yet it still shows pressed.
    test::Press(bar.Label2(1));
    EXPECT_EQ(steps.count(), 0);
    EXPECT_FALSE(bar.Timer1()->isActive());
    EXPECT_TRUE(bar.ArrowPressed(1));
    test::Release(bar.Label2(1));
    EXPECT_FALSE(bar.ArrowPressed(1));
}

TEST_F(ScrollBarTest, DisabledBarIgnoresArrowsAndThumb)
{
    bar.InitUCvScroll(10, 0, 5, false, 50);
    test::Press(bar.Label2(0));
    test::Press(bar.LabelVal());
    test::MoveHeld(bar.LabelVal(), {2, 60});
    EXPECT_EQ(steps.count() + drags.count(), 0);
    EXPECT_EQ(bar.ucmValue(), 5);
}

TEST_F(ScrollBarTest, PropertiesPlaceTheThumbWithoutEvents)
{
    bar.InitUCvScroll(9, 0, 0, true, 50);
    const double step = bar.ThumbHeight();
    // The thumb is placed at 255 plus the value times its height; past the maximum it rests at the
    // track bottom, and the value is kept as set.
    bar.SetUcmValue(4);
    EXPECT_DOUBLE_EQ(bar.ThumbTop(), 255 + 4 * step);
    bar.SetUcmValue(20);
    EXPECT_DOUBLE_EQ(bar.ThumbTop(), bar.TrackBottom() - step);
    EXPECT_EQ(bar.ucmValue(), 20); // not clamped
    EXPECT_EQ(steps.count() + drags.count(), 0);
}

TEST_F(ScrollBarTest, ZeroMaximumNeverMovesTheThumb)
{
    bar.InitUCvScroll(9, 0, 3, true, 50);
    const double top = bar.ThumbTop();
    bar.InitUCvScroll(0, 0, 0, true, 50);
    bar.SetUcmValue(7);
    // With maximum 0 the thumb keeps its earlier place whatever value is set.
    EXPECT_DOUBLE_EQ(bar.ThumbTop(), top);
}

TEST_F(ScrollBarTest, DraggingTheThumbSnapsToStepsAndReportsChanges)
{
    bar.InitUCvScroll(9, 0, 0, true, 50);
    QWidget* thumb = bar.LabelVal();
    test::Press(thumb, {2, 2});
    test::MoveHeld(thumb, {2, 3}); // within the first step
    EXPECT_EQ(drags.count(), 0);
    // One move far below the track jumps straight to the maximum with a single drag signal; the
    // thumb turns a lighter grey while it is held.
    test::MoveHeld(thumb, {2, 400}); // far below the track
    EXPECT_EQ(drags.count(), 1);
    EXPECT_EQ(bar.ucmValue(), 9);
    EXPECT_EQ(bar.LabelVal()->BackColour(), QColor(96, 96, 96));
    test::Release(thumb);
    EXPECT_EQ(bar.LabelVal()->BackColour(), QColor(80, 80, 80));
    EXPECT_EQ(steps.count(), 0);
}

TEST_F(ScrollBarTest, LoadedBarWithoutInitialisationRepeatsOnce)
{
    // Properties loaded without InitUCvScroll leave the bar enabled, but the repeat stops after
    // one tick, so only values 1 and 2 arrive.
    bar.ReadProperties({{"ucmMax", 10}, {"ucmValue", 0}});
    EXPECT_EQ(bar.ucmMax(), 10);
    EXPECT_TRUE(bar.ucmEnabled());
    test::Press(bar.Label2(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.count() == 2; }, kWaitMs));
    // The wait runs past further ticks to show that none of them step.
    QTest::qWait(200);
    EXPECT_FALSE(bar.Timer1()->isActive());
    EXPECT_EQ(Values(), (QList<int>{1, 2}));
}

} // namespace
} // namespace olvo
