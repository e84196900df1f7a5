/*
 * Exercises the button, page button, state button and combo controls on an offscreen HostWindow.
 * Each test initializes a control with a caption, font size, tip, colours and a size in twips,
 * then drives it with synthetic clicks. It compares the Click count from QSignalSpy, the face,
 * border and caption colours, cursor shapes and label geometry. Sizes are at 15 twips per pixel
 * and are passed height first: 300 x 900 twips gives a 60 x 20 pixel button.
 */
#include "controls/Buttons.h"
#include "controls/Combos.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(ButtonTest, ClickIsReportedOnlyWhileEnabledAndChangesNothing)
{
    HostWindow host;
    UCButton button(host);
    button.show();
    QSignalSpy clicks(&button, &ButtonBase::Click);
    // Status 0 is the unlit state; height 300 and width 900 twips become 20 x 60 pixels.
    button.Initialize("MUTE", 8, "tip", 0, skin::kBackground, Qt::black, true, 300, 900);
    EXPECT_EQ(button.size(), QSize(60, 20));
    // (30, 10) is the centre of the 60 x 20 button, so the press lands on Label1.
    test::Click(button.Label1(), {30, 10});
    EXPECT_EQ(clicks.count(), 1);
    // The click is only reported: status and face colour stay as they were, leaving any change of
    // state to the host.
    EXPECT_EQ(button.myStatus(), 0);
    EXPECT_EQ(button.FaceColour(), skin::kIdleFace);

    // Disabling must both suppress Click and switch Label1 to the arrow pointer; enabling again
    // must restore the pointing hand.
    button.eEnabled(false);
    test::Click(button.Label1(), {30, 10});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button.FaceColour(), skin::kIdleFace);
    EXPECT_EQ(button.Label1()->cursor().shape(), Qt::ArrowCursor);
    button.eEnabled(true);
    EXPECT_EQ(button.Label1()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(ButtonTest, OnlyStateOneIsLit)
{
    HostWindow host;
    UCButton button(host);
    button.Initialize("A", 8, "", 1, skin::kBackground, Qt::black, true, 300, 900);
    EXPECT_EQ(button.FaceColour(), skin::kActive);
    EXPECT_EQ(button.BorderColour(), skin::kActive);
    // Any status other than 1, here 2, shows the idle face and border, and the caption keeps the
    // colour passed to Initialize.
    button.eStatus(2, "A");
    EXPECT_EQ(button.FaceColour(), skin::kIdleFace);
    EXPECT_EQ(button.BorderColour(), skin::kIdleBorder);
    EXPECT_EQ(button.Label1Fix()->TextColour(), QColor(Qt::black));
}

TEST(ButtonTest, CaptionChangeKeepsLeftEdgeUntilStatusCentresIt)
{
    HostWindow host;
    UCButton button(host);
    button.show();
    button.Initialize("A", 8, "", 0, skin::kBackground, Qt::black, true, 300, 1500);
    const int left = button.Label1Fix()->x();
    // cCaption replaces the text but keeps the label's left edge, so a longer caption grows to the
    // right.
    button.cCaption("A much longer caption");
    EXPECT_EQ(button.Label1Fix()->x(), left);
    EXPECT_EQ(button.MyCaption(), "A much longer caption");
    button.eStatus(0, "A much longer caption");
    // Width 1500 twips is 100 pixels, so eStatus centres the caption at x = 50 minus half the
    // label's width.
    EXPECT_EQ(button.Label1Fix()->x(), 50 - button.Label1Fix()->width() / 2);
    EXPECT_LT(button.Label1Fix()->x(), left);
}

TEST(ButtonTest, MousePointerTakesStandardNumbers)
{
    HostWindow host;
    UCButton button(host);
    // Number 11 selects the wait cursor; an unmatched number such as 99 ends with the pointing
    // hand.
    button.MousePointer(11);
    EXPECT_EQ(button.Label1()->cursor().shape(), Qt::WaitCursor);
    button.MousePointer(99);
    EXPECT_EQ(button.Label1()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(ButtonPageTest, StateSetsBorderAndCaptionColour)
{
    HostWindow host;
    UCButtonPage page(host);
    page.Initialize("EQ", 8, "", 0, skin::kBackground, Qt::white, true, 300, 900);
    // Unlit, the page button shows a grey caption on a black face even though white was passed as
    // the text colour.
    EXPECT_EQ(page.Label1Fix()->TextColour(), skin::kGrey);
    EXPECT_EQ(page.FaceColour(), QColor(Qt::black));
    page.eStatus(1, "EQ");
    EXPECT_EQ(page.Label1Fix()->TextColour(), skin::kActive);
    EXPECT_EQ(page.BorderColour(), skin::kActive);
}

TEST(StateButtonTest, PlateFollowsStateAndClicksFollowEnabling)
{
    HostWindow host;
    UCStateButtonCtrl button(host);
    button.show();
    QSignalSpy clicks(&button, &UCStateButtonCtrl::Click);
    // At 15 twips per pixel, 510 x 1260 twips is 34 x 84 pixels, yet the plate bitmap is 83 wide.
    button.Inizialize(6, 1, "ON", "tip", Qt::black, 510, 1260); // 34 x 84 pixels
    const PaletteBitmap& b = button.Bitmap();
    ASSERT_EQ(b.W(), 83);
    ASSERT_EQ(b.H(), 34);
    // In state 1, every pixel is active border or active fill except the four corner pixels, which
    // stay background.
    for (int y = 0; y < b.H(); ++y) {
        for (int x = 0; x < b.W(); ++x) {
            const bool corner = (x == 0 || x == b.W() - 1) && (y == 0 || y == b.H() - 1);
            const uint8_t e = b.At(x, y);
            if (corner) {
                EXPECT_EQ(e, kEntryBackground);
            } else {
                EXPECT_TRUE(e == kEntryActiveBorder || e == kEntryActiveFill) << x << "," << y;
            }
        }
    }
    // PrintBtn repaints the plate idle (column 0 border, inner fill) and replaces the caption.
    button.PrintBtn(0, "OFF");
    EXPECT_EQ(button.Bitmap().At(0, 5), kEntryIdleBorder);
    EXPECT_EQ(button.Bitmap().At(5, 5), kEntryIdleFill);
    EXPECT_EQ(button.Label1Fix()->Caption(), "OFF");
    EXPECT_EQ(button.State(), 0); // a click does not change it
    test::Click(button.Label1(), {10, 10});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(button.State(), 0);
    // Enabled(false) must stop Click even though the click reaches the same label.
    button.Enabled(false);
    test::Click(button.Label1(), {10, 10});
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ComboTest, DisabledComboRaisesNothingAndShowsArrowPointer)
{
    HostWindow host;
    UCCombo combo(host);
    combo.show();
    QSignalSpy clicks(&combo, &ComboBase::Click);
    // 315 x 1815 twips makes a 21 x 121 pixel combo.
    combo.Initialize("Item", 8, "", skin::kBackground, skin::kText, true, 315, 1815);
    test::Click(combo.LabelCombo(), {20, 10});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(combo.MyCaption(), "Item");
    combo.eEnabled(false);
    test::Click(combo.LabelCombo(), {20, 10});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(combo.LabelCombo()->cursor().shape(), Qt::ArrowCursor);
}

TEST(ComboTest, ArrowAndCaptionPlaces)
{
    HostWindow host;
    UCCombo combo(host);
    combo.show();
    combo.Initialize("Item", 8, "", skin::kBackground, skin::kText, true, 315, 1815);
    // 60 twips (4 pixels) inside the right border.
    EXPECT_EQ(combo.ImageArrow()->geometry().right() + 1, combo.width() - 4);
    EXPECT_EQ(combo.LabelComboFix()->x(), 4);
    const int middle = combo.LabelComboFix()->y();
    // Center(n) places the caption n pixels above the middle rather than adding to the last shift:
    // 2 gives middle - 2, then -1 gives middle + 1.
    combo.Center(2);
    EXPECT_EQ(combo.LabelComboFix()->y(), middle - 2); // 30 twips up
    combo.Center(-1);
    EXPECT_EQ(combo.LabelComboFix()->y(), middle + 1);
    // A caption longer than the field keeps x = 4 and its label grows wider than the combo instead
    // of being cut.
    combo.cCaption("A caption far longer than the field itself");
    EXPECT_EQ(combo.LabelComboFix()->x(), 4);
    EXPECT_GT(combo.LabelComboFix()->width(), combo.width());
}

TEST(ComboLabelTest, CaptionSitsOneStepAboveTheMiddle)
{
    HostWindow host;
    UCComboLabel plain(host);
    UCCombo combo(host);
    plain.show();
    combo.show();
    plain.Initialize("S", 8, "", skin::kBackground, skin::kText, true, 315, 1815);
    combo.Initialize("S", 8, "", skin::kBackground, skin::kText, true, 315, 1815);
    // With identical arguments, the plain combo label sits one pixel higher than UCCombo's.
    EXPECT_EQ(plain.LabelComboFix()->y(), combo.LabelComboFix()->y() - 1);
}

} // namespace
} // namespace olvo
