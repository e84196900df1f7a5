/*
 * Tests the up-down controls: UCUpDown with two arrow buttons, the button geometry function, and
 * UCUpDownTextCtrl. UCUpDownTextCtrl adds a number box above a button band drawn into a palette
 * bitmap. An arrow press steps at once and then repeats from a timer, each step raising
 * UpDownClick with its direction and new value. Steps stop at the range limits, and host calls
 * such as SetValues and SetRange raise nothing.
 */
#include "controls/UpDown.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

// Generous bound for timer-driven steps; the assertions are on values and
// order, never on how fast they came.
constexpr int kWaitMs = 5000;

// Turns each UpDownClick into a (direction, value) pair; in these cases 1 is the increment button
// and 0 the decrement.
QList<QPair<int, int>> Steps(const QSignalSpy& spy)
{
    QList<QPair<int, int>> steps;
    for (const QList<QVariant>& args : spy) {
        steps.append({args.at(0).toInt(), args.at(1).toInt()});
    }
    return steps;
}

class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override { spinner.show(); }

    HostWindow host;
    UCUpDown spinner{host};
    QSignalSpy clicks{&spinner, &UpDownBase::UpDownClick};
};

TEST_F(UpDownTest, PressAtTheLimitDoesNothing)
{
    // With minimum 0, maximum 10 and value 0, the decrement arrow is already at its limit.
    spinner.Inizialize(0, 10, 0, true, 600, 255);
    test::Press(spinner.Label1(0));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(spinner.ShapeFill(0), skin::kIdleFace);
    EXPECT_FALSE(spinner.Timer1()->isActive());
    test::Release(spinner.Label1(0));
    EXPECT_FALSE(spinner.IsHeld());
}

TEST_F(UpDownTest, HeldIncrementStepsAtOnceThenRepeatsUpToTheMaximum)
{
    spinner.Inizialize(0, 3, 0, true, 600, 255);
    // The increment steps to 1 at once, turns its button active, and sets the repeat timer to 200
    // ms.
    test::Press(spinner.Label1(1));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(Steps(clicks).first(), qMakePair(1, 1));
    EXPECT_EQ(spinner.ShapeFill(1), skin::kActive);
    EXPECT_EQ(spinner.Timer1()->interval(), 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 3; }, kWaitMs));
    // At the maximum the timer keeps running, but its ticks raise nothing until release.
    QTest::qWait(450); // two more ticks at the limit raise nothing
    EXPECT_TRUE(spinner.Timer1()->isActive());
    test::Release(spinner.Label1(1));
    EXPECT_FALSE(spinner.Timer1()->isActive());
    EXPECT_EQ(spinner.ShapeFill(1), skin::kIdleFace);
    EXPECT_EQ(spinner.ShapeBorder(1), skin::kIdleBorder);
    const QList<QPair<int, int>> expected{{1, 1}, {1, 2}, {1, 3}};
    EXPECT_EQ(Steps(clicks), expected);
    EXPECT_EQ(spinner.UpDownVal(), 3);
}

TEST_F(UpDownTest, HeldDecrementStopsAtTheMinimum)
{
    spinner.Inizialize(3, 10, 5, true, 600, 255);
    test::Press(spinner.Label1(0));
    // From 5 with minimum 3, only two steps, to 4 then 3, come before the stop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 2; }, kWaitMs));
    QTest::qWait(450);
    test::Release(spinner.Label1(0));
    const QList<QPair<int, int>> expected{{0, 4}, {0, 3}};
    EXPECT_EQ(Steps(clicks), expected);
}

TEST_F(UpDownTest, HostCallsRaiseNothingAndDisabledArrowsDoNothing)
{
    spinner.Inizialize(0, 10, 5, true, 600, 255);
    // A range given the value 8 leaves UpDownVal at 8, and neither host call raises a click.
    spinner.SetValues(7);
    spinner.SetRange(0, 8, 8);
    EXPECT_EQ(spinner.UpDownVal(), 8);
    spinner.Enabled(false);
    test::Press(spinner.Label1(0));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(spinner.Timer1()->isActive());
}

TEST_F(UpDownTest, LaysOutOnlyWiderThan200Twips)
{
    // A width of 200 twips is too narrow for layout; 600 lays the buttons out.
    spinner.Inizialize(0, 10, 5, true, 200, 255);
    EXPECT_FALSE(spinner.IsLaidOut());
    spinner.Inizialize(0, 10, 5, true, 600, 255);
    EXPECT_TRUE(spinner.IsLaidOut());
    // Two buttons of 285 twips with a 15-twip gap.
    EXPECT_EQ(spinner.Label1(0)->geometry(), QRect(0, 0, 19, 17));
    // 285 twips is 19 pixels and the 15-twip gap is one pixel, so the second button starts at x
    // 20; 255 twips gives the 17-pixel height.
    EXPECT_EQ(spinner.Label1(1)->geometry(), QRect(20, 0, 19, 17));
}

TEST(UpDownButtonsTest, BandAndGlyphPlaces)
{
    // For 67 columns by 40 rows and a 13-pixel box, the decrement button ends at column 32 and the
    // increment starts at 34, leaving column 33 between them.
    const UpDownButtons b = ComputeUpDownButtons(67, 40, 13, 0.33 * 40 - 6.5);
    EXPECT_EQ(b.bandTop, 22);
    EXPECT_EQ(b.decrementLast, 32);
    EXPECT_EQ(b.incrementFirst, 34);
    EXPECT_EQ(b.glyphRow, 8); // 7.5 goes to the even neighbour
    EXPECT_EQ(b.decrementGlyph, 14);
    EXPECT_EQ(b.incrementGlyph, 48);
}

class UpDownTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spinner.show();
        // Font 8, value 2.5 shown as text, a size of 600 by 1050 twips, a range of 0 to 10 with
        // value 5, enabled.
        spinner.Inizialize(8, 2.5, true, 600, 1050, 0, 10, 5, true); // 70 x 40 pixels
    }

    HostWindow host;
    UCUpDownTextCtrl spinner{host};
    QSignalSpy clicks{&spinner, &UpDownBase::UpDownClick};
    QSignalSpy entered{&spinner, &UCUpDownTextCtrl::TextEntered};
};

TEST_F(UpDownTextTest, DrawsTwoButtonsWithAFrameColumnBetween)
{
    const PaletteBitmap& b = spinner.Bitmap();
    ASSERT_EQ(b.W(), 67);
    ASSERT_EQ(b.H(), 40);
    const int middle = 10; // a row inside the button band
    // Columns 1 and 32 border the decrement button and columns 34 to 65 the increment; column 33
    // stays black as the gap.
    EXPECT_EQ(b.At(1, middle), kEntryIdleBorder);
    EXPECT_EQ(b.At(2, middle), kEntryIdleFill);
    EXPECT_EQ(b.At(32, middle), kEntryIdleBorder);
    EXPECT_EQ(b.At(33, middle), kEntryBlack);
    EXPECT_EQ(b.At(34, middle), kEntryIdleBorder);
    EXPECT_EQ(b.At(65, middle), kEntryIdleBorder);
    EXPECT_EQ(b.At(16, 9), kEntryBlack); // decrement glyph tip column
    EXPECT_EQ(spinner.Label1(0)->geometry(), QRect(1, 22, 31, 17));
    EXPECT_EQ(spinner.Text1()->text(), "2.5");
}

TEST_F(UpDownTextTest, PressedButtonTurnsOrangeUntilRelease)
{
    test::Press(spinner.Label1(1));
    // Only the pressed increment button is redrawn active; the decrement keeps its idle fill.
    EXPECT_EQ(spinner.Bitmap().At(40, 10), kEntryActiveFill);
    EXPECT_EQ(spinner.Bitmap().At(10, 10), kEntryIdleFill);
    EXPECT_EQ(clicks.count(), 1);
    test::Release(spinner.Label1(1));
    EXPECT_EQ(spinner.Bitmap().At(40, 10), kEntryIdleFill);
}

TEST_F(UpDownTextTest, DisabledShowsDashesAndIgnoresArrowsAndEnter)
{
    spinner.Enabled(false);
    EXPECT_EQ(spinner.Text1()->text(), "--");
    EXPECT_TRUE(spinner.Text1()->isReadOnly());
    // While the control is disabled, Text still accepts a number, yet neither valText nor the text
    // shown after enabling changes.
    EXPECT_TRUE(spinner.Text("9"));
    EXPECT_EQ(spinner.valText(), 2.5);
    QTest::keyClicks(spinner.Text1(), "1,.-");
    EXPECT_EQ(spinner.Text1()->text(), "--");
    test::Press(spinner.Label1(1));
    QTest::keyClick(spinner.Text1(), Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(entered.count(), 0);
    spinner.Enabled(true);
    EXPECT_EQ(spinner.Text1()->text(), "2.5");
}

TEST_F(UpDownTextTest, HostTextMustBeANumber)
{
    // Text that is no number is refused and the value is kept; SetValues still sets the step value
    // when its text is refused.
    EXPECT_FALSE(spinner.Text("abc"));
    EXPECT_EQ(spinner.valText(), 2.5);
    EXPECT_FALSE(spinner.SetValues(7, "x"));
    EXPECT_EQ(spinner.UpDownVal(), 7);
    EXPECT_TRUE(spinner.SetValues(7, "3"));
    EXPECT_EQ(spinner.Text1()->text(), "3");
}

TEST_F(UpDownTextTest, EnterReportsTextWithoutRestoringIt)
{
    spinner.Text1()->setText("");
    QTest::keyClick(spinner.Text1(), Qt::Key_Return);
    spinner.Text1()->setText(" 4 ");
    QTest::keyClick(spinner.Text1(), Qt::Key_Return);
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(entered.at(0).at(0).toString(), "\r");
    EXPECT_EQ(entered.at(1).at(0).toString(), "4");
    // The trimmed "4" is reported, but the box keeps what was typed, and Enter restores no text
    // here, unlike the plain text box.
    EXPECT_EQ(spinner.Text1()->text(), " 4 ");
    EXPECT_EQ(spinner.UpDownVal(), 5); // typing never changes the value
}

} // namespace
} // namespace olvo
