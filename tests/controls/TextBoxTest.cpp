/*
 * Tests the text box controls: sizing helpers in twips and pixels, the palette bitmap that frames
 * a number box, and the key handling shared through TextBoxBase. Typed keys are filtered before
 * they reach the line edit. Enter reports the trimmed, ratio-reduced number through KeyPress. With
 * no number it reports "\r" and restores the host's text. Text set by the host is what gets
 * restored, and typing never changes it.
 */
#include "controls/TextBoxes.h"
#include "common/Services.h"
#include "support/FakeServices.h"

#include "ControlTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

TEST(BitmapFrameSizeTest, RowsAreMultiplesOfFourAndHeightIsEven)
{
    // A width of 70 pixels gives 67 drawn columns plus a pad column, a row of 68 bytes; the odd
    // height 19 drops to 18.
    const FrameSize size = BitmapFrameSize(70, 19);
    EXPECT_EQ(size.W, 67);
    EXPECT_EQ(size.H, 18);
    // Below the minimum both sides grow: 10 becomes 11 and 8 becomes 14.
    const FrameSize small = BitmapFrameSize(10, 8);
    EXPECT_EQ(small.W, 11); // 15 units at least in each dimension
    EXPECT_EQ(small.H, 14);
}

TEST(NumericBoxTest, HeightFollowsFontSizeWithEightAsFloor)
{
    struct Case {
        int fontSize;
        int pixels;
        double twips;
    };
    // Font sizes under 8 use the height of size 8, and each twips value is the pixel height times
    // 15.
    for (const Case c : {Case{6, 13, 195}, Case{8, 13, 195}, Case{10, 16, 240}, Case{12, 20, 300}}) {
        EXPECT_EQ(NumericBoxHeightPixels(c.fontSize), c.pixels) << c.fontSize;
        EXPECT_DOUBLE_EQ(NumericBoxHeightTwips(c.fontSize), c.twips) << c.fontSize;
    }
}

TEST(UCShapeTextCtrlTest, PaintsFrameWithCutCornersAndPlacesTheBox)
{
    HostWindow host;
    UCShapeTextCtrl box(host);
    box.show();
    // Font 6 is raised to 8, which gives a 13-pixel box inside a 67 by 18 frame.
    box.Inizialize(6, "20", false, 285, 1050); // 19 x 70 pixels
    EXPECT_EQ(box.FontSize(), 8);
    EXPECT_EQ(box.Text1()->height(), 13);
    EXPECT_EQ(box.Text1()->width(), 63);
    const PaletteBitmap& b = box.Bitmap();
    ASSERT_EQ(b.W(), 67);
    ASSERT_EQ(b.H(), 18);
    // The corners take the background entry, so the frame looks cut there; the edges are frame and
    // the inside is black.
    for (const auto& [x, y] : {std::pair{0, 0}, {66, 0}, {0, 17}, {66, 17}}) {
        EXPECT_EQ(b.At(x, y), kEntryBackground) << x << "," << y;
    }
    EXPECT_EQ(b.At(1, 0), kEntryFrame);
    EXPECT_EQ(b.At(0, 5), kEntryFrame);
    EXPECT_EQ(b.At(66, 5), kEntryFrame);
    EXPECT_EQ(b.At(5, 5), kEntryBlack);
    EXPECT_EQ(b.At(67, 5), kEntryBlack); // the pad column
}

TEST(UCShapeTextTest, LayoutInTwipsGrowsToMinimumSize)
{
    HostWindow host;
    UCShapeText box(host);
    box.show();
    // 100 twips is under the 150-twip minimum, so both sides grow to 10 pixels.
    box.Inizialize(10, "0", false, 100, 100);
    EXPECT_EQ(box.width(), 10); // 150 twips
    EXPECT_EQ(box.height(), 10);
    box.Inizialize(10, "0", false, 600, 900);
    // Font 10 gives a 240-twip box; the 900-twip width is 60 pixels, leaving 2 pixels at each side
    // of the 56-pixel box.
    EXPECT_EQ(box.Text1()->height(), 16); // 240 twips
    EXPECT_EQ(box.Text1()->x(), 2);
    EXPECT_EQ(box.Text1()->width(), 56);
}

TEST(UCShapeTextTest, DisabledBoxTakesNoKeysAndShowsGreyText)
{
    HostWindow host;
    UCShapeText box(host);
    box.show();
    QSignalSpy events(&box, &TextBoxBase::KeyPress);
    box.Inizialize(8, "3", false, 255, 900);
    // While the box is disabled its text is grey, typed keys and Enter leave "3", and no KeyPress
    // is raised.
    box.Enabled(false);
    EXPECT_EQ(box.Text1()->palette().color(QPalette::Text), skin::kGrey);
    QTest::keyClicks(box.Text1(), "12");
    QTest::keyClick(box.Text1(), Qt::Key_Return);
    EXPECT_EQ(box.Text1()->text(), "3");
    EXPECT_EQ(events.count(), 0);
    box.Enabled(true);
    EXPECT_EQ(box.Text1()->palette().color(QPalette::Text), skin::kText);
}

class TextBoxKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.show();
        box.Inizialize(8, "5", false, 285, 1050);
    }
    // A caret of -1 leaves the caret where setText put it.
    void Type(const QString& text, int caret = -1)
    {
        box.Text1()->setText(text);
        if (caret >= 0) {
            box.Text1()->setCursorPosition(caret);
        }
    }

    HostWindow host;
    UCShapeTextCtrl box{host};
    QSignalSpy events{&box, &TextBoxBase::KeyPress};
};

TEST_F(TextBoxKeysTest, RefusesMisplacedSignLettersAndSeparatorsWithoutDecimals)
{
    Type("1");
    // At the end of "1" a minus, a letter and both separators are all refused, as this box takes
    // no decimals; only a minus at caret 0 of a text without one goes in.
    QTest::keyClicks(box.Text1(), "-a,.");
    EXPECT_EQ(box.Text1()->text(), "1");
    box.Text1()->setCursorPosition(0);
    QTest::keyClicks(box.Text1(), "-");
    EXPECT_EQ(box.Text1()->text(), "-1");
    box.Text1()->setCursorPosition(0);
    QTest::keyClicks(box.Text1(), "-");
    EXPECT_EQ(box.Text1()->text(), "-1");
    EXPECT_EQ(events.count(), 0);
}

TEST_F(TextBoxKeysTest, DeleteKeyDeletesAsInAnyBox)
{
    // Some platforms send the Delete key with the text DEL (127).
    Type("123", 0);
    // This DEL-text event and the plain Delete key each delete the character after the caret,
    // taking "123" to "3", and neither reaches KeyPress.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    QApplication::sendEvent(box.Text1(), &del);
    QTest::keyClick(box.Text1(), Qt::Key_Delete);
    EXPECT_EQ(box.Text1()->text(), "3");
    EXPECT_EQ(events.count(), 0);
}

TEST_F(TextBoxKeysTest, DecimalBoxInsertsLocaleSeparatorOnce)
{
    const test::DecimalCommaScope comma(true);
    box.Inizialize(8, "", true, 285, 1050);
    // The point is typed as a comma in the comma locale, and the second point is refused.
    QTest::keyClicks(box.Text1(), "1.5.");
    EXPECT_EQ(box.Text1()->text(), "1,5");
}

TEST_F(TextBoxKeysTest, EnterReportsTrimmedNumberAndReducesRatios)
{
    struct Case {
        QString typed;
        QString reported;
    };
    // Ratios report their larger side, and blanks around a number are trimmed.
    for (const Case& c : {Case{"1:4", "4"}, Case{"4:1", "4"}, Case{" -12 ", "-12"}}) {
        events.clear();
        Type(c.typed);
        QTest::keyClick(box.Text1(), Qt::Key_Return);
        ASSERT_EQ(events.count(), 1) << c.typed.toStdString();
        EXPECT_EQ(events.at(0).at(0).toString(), c.reported);
        EXPECT_EQ(box.LastText(), "5"); // typing never changes the host's text
    }
}

TEST_F(TextBoxKeysTest, EnterOnNoNumberReportsCarriageReturnAndRestoresText)
{
    for (const QString& typed : {QString(), QString("-")}) {
        events.clear();
        Type(typed);
        QTest::keyClick(box.Text1(), Qt::Key_Return);
        ASSERT_EQ(events.count(), 1);
        // With no number, Enter still raises KeyPress, carrying "\r", and puts back the host's
        // "5".
        EXPECT_EQ(events.at(0).at(0).toString(), "\r");
        EXPECT_EQ(box.Text1()->text(), "5");
    }
}

TEST_F(TextBoxKeysTest, HostTextBecomesTheRestoredText)
{
    // Text changes what a failed Enter restores.
    box.Text("7");
    Type("");
    QTest::keyClick(box.Text1(), Qt::Key_Return);
    EXPECT_EQ(box.Text1()->text(), "7");
}

// A click into a number box, or Ctrl+A in it, takes the whole value, so what
// is typed next replaces it; a second click places the caret as usual, and a
// drag keeps the part it chose.
TEST(NumberBoxTypingTest, AClickIntoTheBoxOrCtrlASelectsTheValueForTyping)
{
    HostWindow host;
    UCShapeTextCtrl box(host);
    UCShapeTextCtrl other(host);
    box.show();
    other.show();
    other.move(0, 40);
    // Both boxes take decimals; without a DecimalCommaScope a typed comma comes out as a point
    // further down.
    box.Inizialize(8, "1250", true, 285, 1050);
    other.Inizialize(8, "3", true, 285, 1050);
    // The window must be active for focus, and the selection that follows focus, to work under
    // QTest.
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    NumericLineEdit* edit = box.Text1();
    // Focus starts in the other box, so the next click counts as entering this one.
    other.Text1()->setFocus();

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1250"));
    QTest::keyClicks(edit, QStringLiteral("800"));
    EXPECT_EQ(edit->text(), QStringLiteral("800"));

    // Already in the box: a click only moves the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keySequence(edit, QKeySequence::SelectAll);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("800"));
    QTest::keyClicks(edit, QStringLiteral("2,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));

    // A drag into the box from elsewhere keeps the part the hand chose.
    edit->setText(QStringLiteral("123456789"));
    // Returns the on-screen centre of the caret at a text position, so a drag can start and end
    // between chosen characters.
    const auto at = [edit](int position) {
        edit->setCursorPosition(position);
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    };
    const QPoint from = at(0);
    const QPoint to = at(4);
    // Focus is moved away again so the press enters the box, yet the drag selection from 0 to 4 is
    // kept.
    other.Text1()->setFocus();
    QTest::mousePress(edit, Qt::LeftButton, {}, from);
    QTest::mouseMove(edit, to);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, to);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234"));
}

} // namespace
} // namespace olvo
