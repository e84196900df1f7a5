/*
 * Checks the vertical tab picture and the two drag controls. UCVerticalPic raises SelectedPic with
 * the toggled state on a click, but redraws its stored picture only when the host calls SelectPic.
 * The tests compare that picture with one drawn from an empty caption to find the caption's ink.
 * UCverticalLine and UCCursor share the DragReporter signals and are run through one typed test.
 * Moves are reported only between a press and its release on Image1.
 */
#include "controls/Cursors.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(VerticalPicTest, ClickTogglesTheStateButLeavesTheDrawingToTheHost)
{
    HostWindow host;
    UCVerticalPic tab(host);
    tab.show();
    QSignalSpy selected(&tab, &UCVerticalPic::SelectedPic);
    tab.InitPic("IR", true);
    // The picture is copied before the click so it can be compared after it.
    const QImage drawn = tab.Picture();
    EXPECT_EQ(tab.CaptionColour(), QColor(Qt::black));
    test::Click(&tab, {5, 20});
    ASSERT_EQ(selected.count(), 1);
    // The tab starts selected, so the click reports false and Selected turns false, yet the
    // picture stays as drawn.
    EXPECT_FALSE(selected.at(0).at(0).toBool());
    EXPECT_FALSE(tab.Selected());
    EXPECT_EQ(tab.Picture(), drawn);
    tab.SelectPic(false);
    EXPECT_NE(tab.Picture(), drawn);
    // Once the host calls SelectPic(false) the tab redraws, and its caption turns grey (160, 160,
    // 160).
    EXPECT_EQ(tab.CaptionColour(), QColor(160, 160, 160));
}

TEST(VerticalPicTest, EmptyCaptionDrawsTheBackgroundOnly)
{
    HostWindow host;
    UCVerticalPic withText(host);
    UCVerticalPic empty(host);
    withText.InitPic("Target", false);
    empty.InitPic("", false);
    withText.SelectPic(false);
    EXPECT_NE(withText.Picture(), empty.Picture());
    UCVerticalPic background(host);
    background.InitPic("", false);
    // Two empty-caption tabs draw identical pictures, so an empty caption adds nothing to the
    // background.
    EXPECT_EQ(background.Picture(), empty.Picture());
}

TEST(VerticalPicTest, CaptionsAreDrawnWholeInsideTheTab)
{
    HostWindow host;
    // Descenders, accents and a caption longer than the tab is high.
    for (const char* caption : {"Magnitude", "Phase", "Group delay", "Respuesta en frecuencia y fase"}) {
        for (bool selected : {false, true}) {
            UCVerticalPic withText(host);
            UCVerticalPic empty(host);
            // Each caption is drawn selected and unselected; comparing it with an empty tab of the
            // same state isolates the glyph pixels.
            withText.InitPic(QString::fromUtf8(caption), selected);
            empty.InitPic(QString(), selected);
            const QImage& a = withText.Picture();
            const QImage& b = empty.Picture();
            ASSERT_EQ(a.size(), b.size());
            QRect ink;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        // Every differing pixel is added to the bounding box of the ink.
                        ink |= QRect(x, y, 1, 1);
                    }
                }
            }
            ASSERT_FALSE(ink.isEmpty()) << caption;
            // Ink on an edge means glyphs cut off there.
            EXPECT_GT(ink.left(), 0) << caption;
            EXPECT_LT(ink.right(), a.width() - 1) << caption;
            EXPECT_GT(ink.top(), 0) << caption;
            EXPECT_LT(ink.bottom(), a.height() - 1) << caption;
            // Centred across the tab.
            EXPECT_LE(std::abs(ink.left() - (a.width() - 1 - ink.right())), 2) << caption;
        }
    }
}

template <typename Control>
class DragReportTest : public ::testing::Test {
protected:
    HostWindow host;
    Control control{host};
};

using DragControls = ::testing::Types<UCverticalLine, UCCursor>;
TYPED_TEST_SUITE(DragReportTest, DragControls);

TYPED_TEST(DragReportTest, MovesAreReportedOnlyBetweenPressAndRelease)
{
    this->control.show();
    // Spies connect through the DragReporter signals, so the same checks serve both control types.
    QSignalSpy downs(&this->control, &DragReporter::mMouseDown);
    QSignalSpy moves(&this->control, &DragReporter::mMouseMove);
    QSignalSpy ups(&this->control, &DragReporter::mMouseUp);
    QWidget* handle = this->control.Image1();
    // A held move before any press must not be reported.
    test::MoveHeld(handle, {1, 1});
    EXPECT_EQ(moves.count(), 0);
    test::Press(handle, {3, 4});
    test::MoveHeld(handle, {5, 6});
    test::Release(handle, {5, 6});
    test::MoveHeld(handle, {7, 8});
    ASSERT_EQ(downs.count(), 1);
    // The down signal's first argument is the button; 1 stands for the left one.
    EXPECT_EQ(downs.at(0).at(0).toInt(), 1); // left button
    ASSERT_EQ(moves.count(), 1);
    // Arguments 2 and 3 of the move are the pointer's x and y in Image1, here 5 and 6.
    EXPECT_DOUBLE_EQ(moves.at(0).at(2).toDouble(), 5);
    EXPECT_DOUBLE_EQ(moves.at(0).at(3).toDouble(), 6);
    EXPECT_EQ(ups.count(), 1);
}

TEST(CursorTest, PressShowsThePressedPictureUntilTheHostSetsOne)
{
    HostWindow host;
    UCCursor cursor(host);
    cursor.show();
    test::Click(cursor.Image1());
    // A press alone switches to picture 1; FillColor(0) then picks picture 0.
    EXPECT_EQ(cursor.ShownPicture(), 1);
    cursor.FillColor(0);
    EXPECT_EQ(cursor.ShownPicture(), 0);
    cursor.resize(40, 30);
    // FillColor also restores the 9 x 9 pixel (135 twip) size after a resize.
    cursor.FillColor(1);
    EXPECT_EQ(cursor.size(), QSize(9, 9)); // 135 twips
}

TEST(VerticalLineTest, ResizeStretchesTheLineAndMovesTheHandle)
{
    HostWindow host;
    UCverticalLine line(host);
    line.show();
    // 200 pixels is 3000 twips; the handle's top at 300 twips is pixel row 20.
    line.resize(16, 200); // 3000 twips
    EXPECT_DOUBLE_EQ(line.HandleTop(), 300);
    EXPECT_EQ(line.Image1()->y(), 20);
    const QImage picture = line.grab().toImage();
    // The yellow line runs to the last row at column 8, the middle of the 16-pixel width.
    EXPECT_EQ(picture.pixelColor(8, 199), QColor(255, 255, 0));
}

} // namespace
} // namespace olvo
