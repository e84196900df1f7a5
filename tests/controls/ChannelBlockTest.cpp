/*
 * Checks the input and output channel blocks: rows of title boxes plus a mute square that raise
 * TitleClick with a title index and MuteClick. Initialize takes the mute caption, mute state,
 * title colour and channel name. Input blocks also take a device kind that decides where the eight
 * titles sit. TitleRect and ShapeRect are in twips, while childAt and grab work in pixels at 15
 * twips each, so tests convert between them.
 */
#include "controls/ChannelBlocks.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::HostWindow;

class InputBlockTest : public ::testing::Test {
protected:
    // Showing the block makes isVisible and childAt reflect the laid-out children.
    void SetUp() override { block.show(); }

    HostWindow host;
    UCBlockInput block{host};
    // The spies are declared after the block, so it exists when they connect.
    QSignalSpy mutes{&block, &ChannelBlockBase::MuteClick};
    QSignalSpy titles{&block, &ChannelBlockBase::TitleClick};
};

TEST_F(InputBlockTest, MuteLookFollowsTheHostOnly)
{
    // Mute state 1 gives the kMuted fill and border; Label300 takes the channel name in the given
    // colour.
    block.Initialize("M", 1, QColor(0, 192, 192), "CH-A", 0);
    EXPECT_EQ(block.MuteFill(), skin::kMuted);
    EXPECT_EQ(block.MuteBorder(), skin::kMuted);
    EXPECT_EQ(block.Label300()->Caption(), "CH-A");
    EXPECT_EQ(block.Label300()->TextColour(), QColor(0, 192, 192));
    // The click area lies over the "M": a click there is a mute click.
    const QPoint onCaption = block.LabelBlockMuteFix()->geometry().center();
    // The transparent click area lies above the caption label, so childAt at the caption's centre
    // returns LabelBlockMute.
    QWidget* hit = block.childAt(onCaption);
    ASSERT_EQ(hit, block.LabelBlockMute());
    test::Click(hit);
    EXPECT_EQ(mutes.count(), 1);
    // The click only reports; the look changes when the host calls cCaption with state 0, giving
    // the idle face and frame-grey border.
    EXPECT_EQ(block.MuteFill(), skin::kMuted);
    block.cCaption(0, "M");
    EXPECT_EQ(block.MuteFill(), skin::kIdleFace);
    EXPECT_EQ(block.MuteBorder(), skin::kFrameGrey);
}

TEST_F(InputBlockTest, TitleLayoutByDeviceKind)
{
    struct Case {
        short kind;
        int index;
        double left;
        double width;
    };
    // Each case gives a device kind, a title index and the expected left and width in twips; kind
    // 0 moves title 7 to x 10000, outside the block.
    const Case cases[] = {
        {2, 0, 510, 675},  {2, 7, 4950, 915}, {2, 5, 5880, 675}, // design places
        {1, 7, 4920, 855}, {1, 5, 5820, 735}, {1, 6, 3780, 525},
        {0, 1, 1350, 795}, {0, 5, 5760, 795}, {0, 7, 10000, 855}, // moved out of sight
    };
    for (const Case& c : cases) {
        UCBlockInput fresh(host);
        // Kind 0 moves title 7 without setting its width, so a kind-1 pass first gives it the 855
        // twips the case expects.
        if (c.kind == 0) {
            fresh.Initialize("M", 0, Qt::white, "", 1); // the width title 7 keeps
        }
        fresh.Initialize("M", 0, Qt::white, "", c.kind);
        EXPECT_EQ(fresh.TitleRect(c.index).left(), c.left) << c.kind << "/" << c.index;
        EXPECT_EQ(fresh.TitleRect(c.index).width(), c.width) << c.kind << "/" << c.index;
        // Each title's drawn shape matches its label rectangle, from y 0 and 375 twips high.
        EXPECT_EQ(fresh.ShapeRect(c.index), QRectF(c.left, 0, c.width, 375));
    }
}

TEST_F(InputBlockTest, HidingTheEqTitleKeepsItsShape)
{
    block.Initialize("M", 0, Qt::white, "", 0);
    // ShowHideEq hides title 4 and ShowHideAppDsp title 7, while title 3 stays visible.
    block.ShowHideEq(false);
    block.ShowHideAppDsp(false);
    EXPECT_FALSE(block.LabelBlockTitle(4)->isVisible());
    EXPECT_FALSE(block.LabelBlockTitle(7)->isVisible());
    EXPECT_TRUE(block.LabelBlockTitle(3)->isVisible());
    const QRectF shape = block.ShapeRect(4);
    const QImage picture = block.grab().toImage();
    // The shape's centre in twips divided by 15 gives the pixel column; the idle face still paints
    // there although the label is hidden.
    EXPECT_EQ(picture.pixelColor(static_cast<int>(shape.center().x() / 15), 3),
              skin::kIdleFace);
}

TEST_F(InputBlockTest, RefreshCaptionsTakesTheLanguageTitles)
{
    block.RefreshCaptions({"PUERTA", "GAN", "RETARDO", "POL", "EQ", "CMP", "DLF", "PLUGIN"});
    EXPECT_EQ(block.LabelBlockTitle(0)->Caption(), "PUERTA");
    EXPECT_EQ(block.LabelBlockTitle(7)->Caption(), "PLUGIN");
    // Titles are filled in order from the list, so a one-entry list replaces only title 0.
    block.RefreshCaptions({"ONLY"}); // a short table changes what it has
    EXPECT_EQ(block.LabelBlockTitle(0)->Caption(), "ONLY");
    EXPECT_EQ(block.LabelBlockTitle(1)->Caption(), "GAN");
}

TEST(OutputBlockTest, TitlesAreIdentifiedByIndexNotPlace)
{
    HostWindow host;
    UCBlockOutput block(host);
    block.show();
    QSignalSpy titles(&block, &ChannelBlockBase::TitleClick);
    QSignalSpy mutes(&block, &ChannelBlockBase::MuteClick);
    block.Initialize("M", 0, Qt::white, "OUT 1");
    const auto clickAt = [&](double twipsX) {
        // The x position is in twips and is converted to pixels; the y of 10 pixels falls inside
        // the title row.
        QWidget* hit = block.childAt(TwipsToPixels(twipsX), 10);
        ASSERT_NE(hit, nullptr);
        test::Click(hit);
    };
    clickAt(960 + 100);  // "PEQ", second from the left
    clickAt(3720 + 100); // "GAIN", fifth from the left
    ASSERT_EQ(titles.count(), 2);
    // The signal carries the title index (1 and 5), which is not its place in the row.
    EXPECT_EQ(titles.at(0).at(0).toInt(), 1);
    EXPECT_EQ(titles.at(1).at(0).toInt(), 5);
    clickAt(6100); // the mute square at the right end
    EXPECT_EQ(mutes.count(), 1);
    EXPECT_EQ(block.LabelBlockTitle(1)->Caption(), "PEQ");
}

TEST(OutputBlockTest, ShowBlockAddressesOneTitleOrAll)
{
    HostWindow host;
    UCBlockOutput block(host);
    block.show();
    // Index 8 addresses all eight titles at once.
    block.ShowBlock(8, false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(block.LabelBlockTitle(i)->isVisible()) << i;
    }
    block.ShowBlock(3, true);
    EXPECT_TRUE(block.LabelBlockTitle(3)->isVisible());
    EXPECT_FALSE(block.LabelBlockTitle(2)->isVisible());
    // An index outside 0..8, such as -1, changes no title.
    block.ShowBlock(-1, true); // no such title
    EXPECT_FALSE(block.LabelBlockTitle(0)->isVisible());
}

} // namespace
} // namespace olvo
