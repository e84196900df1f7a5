/*
 * Tests the routing cell's gain box, whose steps 0 to 30 map to -30 to 0 dB (step 20 shows "-10").
 * Typed values are clamped and rounded to a step, with ties going to the lower step. A drag moves
 * one step per move, and a click on the image toggles the state. The fixture spies on GainChanged
 * and StateChanged and records shown messages through fake services.
 */
#include "controls/RoutingCell.h"

#include "support/FakeServices.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(NearestGainStepTest, TiesTakeTheLowerStep)
{
    struct Case {
        double db;
        short step;
    };
    // The step is dB + 30 rounded, with a tie going down: -12.5 gives 17, not 18, and -0.5 gives
    // 29.
    for (const Case c : {Case{-30, 0}, Case{0, 30}, Case{-12, 18}, Case{-12.4, 18},
                         Case{-12.5, 17}, Case{-12.6, 17}, Case{-0.5, 29}, Case{-29.5, 0}}) {
        EXPECT_EQ(NearestGainStep(c.db), c.step) << c.db;
    }
}

class RoutingCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cell looks up its error message and its title by these keys.
        services.lookup.texts = {{"StrWrongValue", "Wrong value"}, {"StrMIXGAIN", "Mix gain"}};
        cell.show();
        // The cell starts at step 20, that is -10 dB, which the no-number test expects to see
        // restored.
        cell.Inizialize(20, 1);
    }
    void Enter(const QString& text)
    {
        cell.Text1()->setText(text);
        QTest::keyClick(cell.Text1(), Qt::Key_Return);
    }

    test::FakeServices services;
    HostWindow host;
    UCRout cell{host};
    QSignalSpy gains{&cell, &UCRout::GainChanged};
    QSignalSpy states{&cell, &UCRout::StateChanged};
};

TEST_F(RoutingCellTest, TypedGainIsClampedAndRoundedToAStep)
{
    struct Case {
        QString typed;
        QString shown;
        short step;
    };
    // Out-of-range entries are clamped ("5" becomes 0 dB, step 30), and a comma works as the
    // separator just like a point.
    const Case cases[] = {{"5", "0", 30},      {"-45", "-30", 0},  {"-12", "-12", 18},
                          {"-12.4", "-12", 18}, {"-12.5", "-13", 17}, {"-12,5", "-13", 17}};
    for (const Case& c : cases) {
        gains.clear();
        Enter(c.typed);
        ASSERT_EQ(gains.count(), 1) << c.typed.toStdString();
        EXPECT_EQ(gains.at(0).at(0).toInt(), c.step) << c.typed.toStdString();
        EXPECT_EQ(cell.Text1()->text(), c.shown);
        EXPECT_EQ(cell.GainStep(), c.step);
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(RoutingCellTest, NoNumberShowsTheMessageAndRestoresTheGain)
{
    // An empty or bare-minus entry emits no gain change; it shows the message and puts "-10" back.
    for (const QString& typed : {QString(), QString("-")}) {
        Enter(typed);
        EXPECT_EQ(cell.Text1()->text(), "-10");
    }
    EXPECT_EQ(gains.count(), 0);
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[0].text, "Wrong value");
    EXPECT_EQ(services.messages.shown[0].title, "Mix gain");
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(cell.GainStep(), 20);
}

TEST_F(RoutingCellTest, DraggingStepsOncePerMoveWithinTheRange)
{
    cell.SetValues(29, 1); // -1 dB
    QWidget* box = cell.Text1();
    // Moving up from y 10 to 2 raises the gain one step to the maximum; the next upward move stays
    // there and emits nothing.
    test::Press(box, {5, 10});
    test::MoveHeld(box, {5, 2});
    test::MoveHeld(box, {5, 1});
    test::MoveHeld(box, {5, 1}); // no movement: no change
    ASSERT_EQ(gains.count(), 1);
    EXPECT_EQ(gains.at(0).at(0).toInt(), 30);
    EXPECT_EQ(cell.Text1()->text(), "0");
    test::MoveHeld(box, {5, 200}); // far down is still one step
    EXPECT_EQ(cell.GainStep(), 29);
    test::Release(box);
    // After release, moves are ignored, so the count stays at the two changes.
    test::MoveHeld(box, {5, 300});
    EXPECT_EQ(gains.count(), 2);

    gains.clear();
    // At step 0 a downward move has nowhere to go and emits nothing.
    cell.SetValues(0, 1);
    test::Press(box, {5, 10});
    test::MoveHeld(box, {5, 12});
    EXPECT_EQ(gains.count(), 0);
}

TEST_F(RoutingCellTest, ClickSwitchesAndReportsTheNewState)
{
    test::Click(cell.Image1());
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), 0);
    EXPECT_EQ(cell.State(), 0);
    // SetValues from the host changes the shown gain without raising either signal, so only the
    // one state change is counted.
    cell.SetValues(5, 1);
    EXPECT_EQ(cell.Text1()->text(), "-25");
    EXPECT_EQ(states.count() + gains.count(), 1);
}

TEST_F(RoutingCellTest, DisabledCellRaisesNothing)
{
    cell.setEnabled(false);
    test::Click(cell.Image1());
    Enter("-3");
    test::Press(cell.Text1(), {5, 10});
    test::MoveHeld(cell.Text1(), {5, 2});
    EXPECT_EQ(states.count() + gains.count(), 0);
}

} // namespace
} // namespace olvo
