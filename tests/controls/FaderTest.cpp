/*
 * Checks the faders and the pure functions behind them. ComputeFaderTrack turns a control size and
 * a top offset into a FaderTrack, holding the track height, slot column, scale marks and the
 * thumb's travel limits. ThumbOffsetForPosition and PositionForThumbOffset map between a position
 * and the thumb's top in pixels. Position 1 is the top (the maximum value), the last position is
 * the bottom, and value = count - position. The controls are then checked for layout, thumb
 * placement, drag, keys, double click, focus and enabling, with SliderValueChanged spied to prove
 * when a value is raised.
 */
#include "controls/Faders.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(FaderTrackTest, GeometryOfASizableFader)
{
    // 195 x 46 pixels with a 17-pixel value box.
    const FaderTrack t = ComputeFaderTrack(46, 195, 27, 15, 28, true);
    EXPECT_EQ(t.H, 168);
    EXPECT_EQ(t.W, 43);
    EXPECT_DOUBLE_EQ(t.X0, 1.5);
    EXPECT_EQ(t.slotColumn, 20);
    // Scale marks start at row 14 and repeat every 14 rows.
    EXPECT_EQ(t.firstMarkRow, 14);
    EXPECT_EQ(t.markStep, 14);
    EXPECT_EQ(t.leftMarkEnd, 10);
    EXPECT_EQ(t.rightMarkStart, 32);
    EXPECT_EQ(t.rightMarkEnd, 39);
    EXPECT_EQ(t.topLimit, 27);
    EXPECT_EQ(t.bottomLimit, 165);
}

TEST(FaderTrackTest, PlainFaderLimits)
{
    const FaderTrack t = ComputeFaderTrack(46, 200, 10, 15, 28, false);
    // Without the sizable flag the top limit is a fixed 8 and the bottom sits 24 above the track's
    // end.
    EXPECT_EQ(t.topLimit, 8);
    EXPECT_EQ(t.bottomLimit, t.H - 24);
}

TEST(FaderTrackTest, ThumbPlacementAndDragMapping)
{
    EXPECT_DOUBLE_EQ(ThumbOffsetForPosition(1, 301, 27, 165), 27);   // value 300
    EXPECT_DOUBLE_EQ(ThumbOffsetForPosition(301, 301, 27, 165), 165); // value 0
    // Position 151 of 301 is halfway: 27 + 150 * 138 / 300 = 96.
    EXPECT_DOUBLE_EQ(ThumbOffsetForPosition(151, 301, 27, 165), 96);  // value 150
    // One pixel below the top of a 138-pixel travel: 300 - floor(300 / 138).
    EXPECT_EQ(301 - PositionForThumbOffset(28, 301, 27, 165), 298);
    // A fixed fader of 0..150 over 130 pixels, thumb top at 92.
    EXPECT_EQ(151 - PositionForThumbOffset(92, 151, 27, 157), 75);
}

class SliderCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fader.show();
        // 2925 x 690 twips is a 195 x 46 pixel fader at value 180 of 300; the false before the
        // last 180 leaves the double-click default off.
        fader.Inizialize(300, 0, 180, true, 2925, 690, 8, "0", true, false, 180);
    }
    // The press and the held move are offset by the wanted change in the thumb's top, so the drag
    // lands the thumb at that row.
    void DragThumbTo(double top)
    {
        QWidget* thumb = fader.ThumbSl();
        test::Press(thumb, {5, 10});
        test::MoveHeld(thumb, {5, 10 + (top - fader.ThumbPosition())});
    }

    HostWindow host;
    UCSliderCtrl fader{host};
    // Declared after the fader, so the spy connects to an existing object.
    QSignalSpy moves{&fader, &ValueBoxFader::SliderValueChanged};
};

TEST_F(SliderCtrlTest, InizializeLaysOutTheTrackAndRaisesNothing)
{
    const FaderTrack& t = fader.Track();
    EXPECT_EQ(t.T0, 27);
    EXPECT_EQ(t.H, 168);
    EXPECT_EQ(t.W, 43);
    EXPECT_EQ(fader.LowLimit(), 27);
    EXPECT_EQ(fader.HighLimit(), 165);
    // Inizialize places the thumb and the value without raising SliderValueChanged.
    EXPECT_EQ(fader.SlVal(), 180);
    EXPECT_EQ(fader.ThumbElement(), 0);
    EXPECT_FALSE(fader.ImageLedLim()->isVisible());
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(SliderCtrlTest, SetupStructGivesTheSameFaderAsTheArguments)
{
    FaderSetup setup;
    setup.max = 300;
    setup.value = 180;
    setup.height = 2925;
    setup.width = 690;
    setup.fontSize = 8;
    setup.text = "0";
    setup.decimal = true;
    setup.doubleClickValue = 180;
    UCSliderCtrl named{host};
    named.show();
    // The fields left unset in FaderSetup must match what the fixture passes positionally, or
    // size, track or pixels would differ.
    named.Inizialize(setup);
    EXPECT_EQ(named.size(), fader.size());
    EXPECT_EQ(named.Track().H, fader.Track().H);
    EXPECT_EQ(named.SlVal(), fader.SlVal());
    EXPECT_EQ(named.ThumbPosition(), fader.ThumbPosition());
    EXPECT_EQ(named.grab().toImage(), fader.grab().toImage());
}

TEST_F(SliderCtrlTest, ValuePlacesThumbAndRaisesNothing)
{
    struct Case {
        short value;
        double top;
    };
    // Value maps 300, 0 and 150 to the top limit, bottom limit and midpoint, and the thumb's y is
    // the top truncated to an int.
    for (const Case c : {Case{300, 27}, Case{0, 165}, Case{150, 96}}) {
        fader.Value(c.value, "x");
        EXPECT_DOUBLE_EQ(fader.ThumbPosition(), c.top) << c.value;
        EXPECT_EQ(fader.ThumbSl()->y(), static_cast<int>(c.top));
    }
    EXPECT_EQ(fader.valueText(), "x");
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(SliderCtrlTest, DragReportsEveryMoveAndLeavesTheTextToTheHost)
{
    fader.Value(300, "0.0");
    DragThumbTo(28);
    ASSERT_EQ(moves.count(), 1);
    // One pixel below the top limit gives 298, as in ThumbPlacementAndDragMapping.
    EXPECT_EQ(moves.at(0).at(0).toInt(), 298);
    // A drag leaves the value box's text alone; the host sets it.
    EXPECT_EQ(fader.UCShapeTextCtrl1()->Text1()->text(), "0.0");
    // A move that keeps the position repeats the value.
    test::MoveHeld(fader.ThumbSl(), {5, 10});
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(1).at(0).toInt(), 298);
    // Far beyond the track: clamped to the bottom.
    test::MoveHeld(fader.ThumbSl(), {5, 500});
    EXPECT_EQ(moves.last().at(0).toInt(), 0);
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 165);
    test::Release(fader.ThumbSl());
    test::MoveHeld(fader.ThumbSl(), {5, -500});
    // After Release, held moves are ignored, so the count stays 3.
    EXPECT_EQ(moves.count(), 3); // no drag after the release
}

TEST_F(SliderCtrlTest, DoubleClickSetsItsValueOnlyWhenAsked)
{
    test::DoubleClick(fader.ThumbSl());
    EXPECT_EQ(moves.count(), 0);
    // Inizialize again with the double-click flag on and value 0, so the 180 raised can only come
    // from the double click.
    fader.Inizialize(300, 0, 0, true, 2925, 690, 8, "0", true, true, 180);
    test::DoubleClick(fader.ThumbSl());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).toInt(), 180);
    EXPECT_EQ(fader.SlVal(), 180);
}

TEST_F(SliderCtrlTest, KeyboardMovesAsATrackBar)
{
    fader.Value(298, "");
    struct Case {
        Qt::Key key;
        int value;
    };
    // PageUp/PageDown move by 5, Up/Down by 1, and Right lowers the value like Down. From 298,
    // PageUp clamps at 300, then 299, 294, 293, and Home and End jump to 300 and 0.
    for (const Case c : {Case{Qt::Key_PageUp, 300}, Case{Qt::Key_Down, 299},
                         Case{Qt::Key_PageDown, 294}, Case{Qt::Key_Right, 293},
                         Case{Qt::Key_Home, 300}, Case{Qt::Key_End, 0}}) {
        QTest::keyClick(&fader, c.key);
        EXPECT_EQ(fader.SlVal(), c.value) << c.key;
        EXPECT_EQ(moves.last().at(0).toInt(), c.value);
    }
    const int before = moves.count();
    QTest::keyClick(&fader, Qt::Key_End); // already at 0
    QTest::keyClick(&fader, Qt::Key_Home);
    QTest::keyClick(&fader, Qt::Key_Up); // at 300 stays 300
    EXPECT_EQ(fader.SlVal(), 300);
    // Unlike a drag, keys raise only when the value changes: End at 0 and Up at 300 raise nothing,
    // Home from 0 raises once.
    EXPECT_EQ(moves.count(), before + 1);
}

TEST_F(SliderCtrlTest, DisabledFaderIgnoresInputAndShowsGreyThumb)
{
    fader.Enabled(false);
    // Disabled, the thumb shows picture 5, and keys, drags and double clicks raise nothing.
    EXPECT_EQ(fader.ThumbElement(), 5);
    QTest::keyClick(&fader, Qt::Key_Up);
    DragThumbTo(28);
    test::DoubleClick(fader.ThumbSl());
    EXPECT_EQ(moves.count(), 0);
    fader.Enabled(true);
    EXPECT_EQ(fader.ThumbElement(), 0);
}

TEST_F(SliderCtrlTest, FocusSwapsThumbPictures)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&fader, &in);
    // Focus shows picture 4 and losing it returns to picture 0.
    EXPECT_EQ(fader.ThumbElement(), 4);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&fader, &out);
    EXPECT_EQ(fader.ThumbElement(), 0);
}

TEST_F(SliderCtrlTest, ResizeLaysOutAgainButLeavesTheThumbUntilTheNextMove)
{
    fader.Value(150, "");
    fader.resize(46, 300);
    // The track is laid out again for 300 pixels, with the bottom limit at H - 3 = 269.
    EXPECT_EQ(fader.Track().H, 272);
    EXPECT_EQ(fader.HighLimit(), 269);
    // The thumb keeps its old top of 96 until a later Value call places it over the new limits.
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 96);
    fader.Value(0, "");
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 269);
}

TEST_F(SliderCtrlTest, ForwardsTypedTextUnchanged)
{
    QSignalSpy typed(&fader, &ValueBoxFader::TextKeyPress);
    fader.UCShapeTextCtrl1()->Text1()->setText("-3.5");
    QTest::keyClick(fader.UCShapeTextCtrl1()->Text1(), Qt::Key_Return);
    ASSERT_EQ(typed.count(), 1);
    // Return in the value box forwards the typed text as it stands, and no value change is raised.
    EXPECT_EQ(typed.at(0).at(0).toString(), "-3.5");
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(SliderCtrlTest, KeysTypedInTheValueBoxNeverMoveTheFader)
{
    NumericLineEdit* box = fader.UCShapeTextCtrl1()->Text1();
    box->setFocus();
    box->setCursorPosition(0);
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                              Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Right}) {
        // Navigation keys go to the line edit's cursor, not to the fader, so the value stays at
        // 180.
        QTest::keyClick(box, key);
    }
    EXPECT_EQ(fader.SlVal(), 180);
    EXPECT_EQ(moves.count(), 0);
}

TEST(FixedFaderTest, GainFaderMapsValuesOverConstantLimits)
{
    HostWindow host;
    UCSliderGain fader(host);
    fader.show();
    QSignalSpy moves(&fader, &ValueBoxFader::SliderValueChanged);
    fader.Inizialize(300, 0, 180, true, 8, "0", true, true, 180);
    // The gain fader has a fixed 39 x 176 pixel size, since Inizialize takes no size.
    EXPECT_EQ(fader.size(), QSize(39, 176)); // 585 x 2640 twips
    EXPECT_EQ(fader.ThumbSl()->x(), 12);
    // Limits are fixed at 27 and 147 (120 pixels), so value 180 is 27 + 120 * 120 / 300 = 75.
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 75);
    fader.Value(300, "");
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 27);
    fader.Value(0, "");
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 147);
    fader.Value(300, "");
    test::Press(fader.ThumbSl(), {5, 10});
    test::MoveHeld(fader.ThumbSl(), {5, 11});
    ASSERT_EQ(moves.count(), 1);
    // One pixel down from 300 is 300 - floor(300 / 120) = 298.
    EXPECT_EQ(moves.at(0).at(0).toInt(), 298);
    // A resize changes neither thumb column nor limits.
    fader.resize(80, 300);
    EXPECT_EQ(fader.ThumbSl()->x(), 12);
    EXPECT_EQ(fader.HighLimit(), 147);
}

TEST(FixedFaderTest, SimpleFaderPictureAndLed)
{
    HostWindow host;
    UCSlderSimple fader(host);
    fader.show();
    // The final false and 0 leave the double-click default off, as the end of this test confirms.
    fader.Inizialize(40, 0, 0, true, 8, "-30", false, false, 0);
    EXPECT_EQ(fader.size(), QSize(39, 190));
    EXPECT_EQ(fader.HighLimit(), 157);
    // The limit LED sits at (33, 24) and stays hidden until LedVisible(true).
    EXPECT_EQ(fader.ImageLedLim()->pos(), QPoint(33, 24));
    EXPECT_FALSE(fader.ImageLedLim()->isVisible());
    fader.LedVisible(true);
    EXPECT_TRUE(fader.ImageLedLim()->isVisible());

    // The stored track: slot, its caps and the first and last marks.
    fader.ThumbSl()->hide();
    const QImage picture = fader.grab().toImage();
    const QColor black(0, 0, 0);
    const QColor mark = PaletteColour(kEntryMark);
    // The slot is the black column 19, running from row 29 to row 183, with background beside it
    // at row 29.
    EXPECT_EQ(picture.pixelColor(19, 100), black);
    EXPECT_EQ(picture.pixelColor(19, 29), black);
    EXPECT_EQ(picture.pixelColor(18, 29), skin::kBackground);
    EXPECT_EQ(picture.pixelColor(19, 183), black);
    // Marks sit at (3, 41) and on row 171 at columns 8 and 35, with background at column 9.
    EXPECT_EQ(picture.pixelColor(3, 41), mark);
    EXPECT_EQ(picture.pixelColor(8, 171), mark);
    EXPECT_EQ(picture.pixelColor(35, 171), mark);
    EXPECT_EQ(picture.pixelColor(9, 171), skin::kBackground);

    // The generator's level fader has no double-click default.
    QSignalSpy moves(&fader, &ValueBoxFader::SliderValueChanged);
    test::DoubleClick(fader.ThumbSl());
    EXPECT_EQ(moves.count(), 0);
}

TEST(SliderHTest, HorizontalPlacementKeyboardAndDrag)
{
    HostWindow host;
    UCSliderH fader(host);
    fader.show();
    QSignalSpy moves(&fader, &UCSliderH::PositionChanged);
    // Positions are in twips: value 0 puts the thumb at 105, and 10 of 20 at 105 + 10 * 2940 / 20
    // = 1575, over a 2940-twip travel.
    fader.Inizialize(20, 0, 0, true, 525, 3495, false, 0);
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 105);
    fader.Value(10);
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 1575);
    EXPECT_EQ(fader.ThumbSl()->x(), 105);
    EXPECT_EQ(moves.count(), 0);
    QTest::keyClick(&fader, Qt::Key_Right);
    // Horizontally, Right raises the value, here from 10 to 11.
    EXPECT_EQ(moves.last().at(0).toInt(), 11);
    QTest::keyClick(&fader, Qt::Key_Home);
    EXPECT_EQ(fader.SlVal(), 0);
    QTest::keyClick(&fader, Qt::Key_End);
    EXPECT_EQ(fader.SlVal(), 20);
    // Dragging 10 pixels (150 twips) left of the right limit.
    test::Press(fader.ThumbSl(), {10, 5});
    test::MoveHeld(fader.ThumbSl(), {0, 5});
    // End put the thumb at the right limit of 3045; 10 pixels left is 3045 - 150 = 2895 twips.
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 2895);
    EXPECT_EQ(moves.last().at(0).toInt(), 18); // floor(20 * 2790 / 2940)
}

TEST(PlainSliderTest, LaysOutOnResize)
{
    HostWindow host;
    UCSlider fader(host);
    fader.show();
    fader.Inizialize(100, 0, 100, true, 3000, 675, false, 0);
    // The plain slider uses fixed limits: top 8 and the track's end minus 24; value 100 of 100
    // puts the thumb at the top.
    EXPECT_EQ(fader.LowLimit(), 8);
    EXPECT_EQ(fader.HighLimit(), fader.Track().H - 24);
    EXPECT_DOUBLE_EQ(fader.ThumbPosition(), 8);
    fader.resize(45, 300);
    // Resizing to 300 pixels gives a 290-row track, so the bottom limit becomes 266.
    EXPECT_EQ(fader.HighLimit(), 290 - 24);
}

} // namespace
} // namespace olvo
