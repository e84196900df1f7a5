// The session file list offscreen: set-up, rebuilds with few and many rows,
// the marking pass and its events, clicks and double clicks, renaming and
// scrolling.

#include "controls/ControlTestSupport.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::wizard {
namespace {

// Converts twips, the unit every expected size below is written in, to pixels through the skin's
// conversion; one list row is Px(330).
int Px(double twips) { return TwipsToPixels(twips); }

class GridTabFileTest : public ::testing::Test {
protected:
    GridTabFileTest()
    {
        host.resize(400, 400);
        // The list is a child of the host, which deletes it when the fixture ends; the fixture
        // never deletes it itself.
        list = new GridTabFile(&host);
        // Showing the host makes isVisible() on the row frames meaningful: under a hidden parent
        // every child reports not visible.
        host.show();
    }

    // The window's rebuild of the list for `count` items.
    void Rebuild(int count, int checkedRow = -1)
    {
        list->RemoveAllRow();
        for (int i = 0; i < count; ++i)
            list->AddAllRowUsed(i, QStringLiteral("item%1").arg(i), i == checkedRow, true, false);
        // Each Rebuild raises AutoSizeGrid exactly once, as the size test checks with its before +
        // 1 count.
        list->FinishAdd();
    }

    // A double click as the platform delivers it: a click, the double
    // click in place of the second press, its release.
    static void DoubleClick(QWidget* w)
    {
        test::Click(w);
        test::DoubleClick(w);
        test::Release(w);
    }

    QWidget host;
    GridTabFile* list = nullptr;
};

TEST_F(GridTabFileTest, TheSetUpLeavesOneEmptyRow)
{
    // A zero first argument with one unused row, added with an empty name, leaves nItemMax at 0
    // but still shows row 0. The list is 390 twips high, which is the 330-twip row plus 60.
    list->InitGrid(0, true);
    list->AddAllRowUsed(0, QString(), false, false, false);
    list->FinishAdd();
    EXPECT_EQ(list->nItemMax(), 0);
    EXPECT_TRUE(list->FrameRow(0)->isVisible());
    EXPECT_EQ(list->FrameBase()->height(), Px(330));
    EXPECT_EQ(list->size(), QSize(Px(3255), Px(390)));
    EXPECT_EQ(list->CheckPicture(0), 0);
    EXPECT_EQ(list->LabelFile(0)->toolTip(), QStringLiteral("Double Click to Store AEQ"));
}

TEST_F(GridTabFileTest, RebuildsSizeTheListByItsRowCount)
{
    list->InitGrid(0, true);
    QSignalSpy sizes(list, &GridTabFile::AutoSizeGrid);
    struct Case {
        int rows;
        double viewport;
        bool scroll;
        int maximum;
        double nameWidth;
    };
    // Worked: the viewport grows 330 twips per row (3 rows give 990) up to 1650 for five. From the
    // sixth row the bar moves into view at x 3030, its maximum becomes rows − 5 (10 gives 5), and
    // the name label narrows from 2865 to 2610. Zero rows leave a viewport one twip high.
    const Case cases[] = {
        {0, 1, false, 0, 2865},
        {3, 990, false, 0, 2865},
        {5, 1650, false, 0, 2865},
        {6, 1650, true, 1, 2610},
        {10, 1650, true, 5, 2610},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const int before = sizes.count();
        Rebuild(c.rows);
        EXPECT_EQ(sizes.count(), before + 1);
        EXPECT_EQ(list->FrameBase()->height(), Px(c.viewport));
        EXPECT_EQ(list->height(), Px(c.viewport + 60));
        EXPECT_EQ(list->width(), Px(3255));
        // 12730 lies well beyond the list's 3255-twip width, so an unneeded bar sits out of view
        // rather than being hidden.
        EXPECT_EQ(list->VScroll()->x(), c.scroll ? Px(3030) : Px(12730));
        EXPECT_EQ(list->VScroll()->ucmMax(), c.maximum);
        if (c.rows > 0) {
            EXPECT_EQ(list->LabelFile(0)->width(), Px(c.nameWidth));
            EXPECT_EQ(list->LabelFile(c.rows - 1)->Caption(), QStringLiteral("item%1").arg(c.rows - 1));
        }
        EXPECT_EQ(list->FrameRow(0)->isVisible(), c.rows > 0);
        // nItemMax is the last used index: one less than the row count, and 0 for an empty list.
        EXPECT_EQ(list->nItemMax(), std::max(0, c.rows - 1));
    }
}

TEST_F(GridTabFileTest, TheScrollValueSurvivesARebuildWithinTheNewRange)
{
    list->InitGrid(0, true);
    Rebuild(10);
    for (int i = 0; i < 7; ++i)
        list->ChangeVScroll(1);
    // Seven steps down on ten rows stop at the maximum of 5, moving the strip to 5 × −330 = −1650
    // twips.
    EXPECT_EQ(list->VScroll()->ucmValue(), 5);
    EXPECT_EQ(list->FrameMobile()->y(), Px(-1650));
    Rebuild(7);
    // Seven rows give a maximum of 2, so the kept value of 5 is clamped to 2 and the strip moves
    // to −660.
    EXPECT_EQ(list->VScroll()->ucmValue(), 2);
    EXPECT_EQ(list->FrameMobile()->y(), Px(-660));
    Rebuild(3);
    // Three rows need no scrolling, so the value drops to 0 and the strip returns to the top.
    EXPECT_EQ(list->VScroll()->ucmValue(), 0);
    EXPECT_EQ(list->FrameMobile()->y(), 0);
    // A short list does not scroll, whatever comes.
    list->ChangeVScroll(1);
    EXPECT_EQ(list->VScroll()->ucmValue(), 0);
    list->ChangeVScroll(-1);
    list->ChangeVScroll(0);
    EXPECT_EQ(list->FrameMobile()->y(), 0);
}

TEST_F(GridTabFileTest, AMarkingPassReportsEveryRowThenTheChosenOne)
{
    // The first InitGrid argument sets the last slot the marking pass walks: 9 gives reports for
    // slots 0 to 9, ten in all, although only four rows are filled.
    list->InitGrid(9, true);
    for (int i = 0; i < 4; ++i)
        list->AddAllRowUsed(i, QStringLiteral("item%1").arg(i), i == 2, true, false);
    list->FinishAdd();
    EXPECT_EQ(list->CheckPicture(2), 1);
    std::vector<QString> log;
    QObject::connect(list, &GridTabFile::SendCheckFile, list,
            [&log](int row, int16_t checked) { log.push_back(QStringLiteral("check %1 %2").arg(row).arg(checked)); });
    QObject::connect(list, &GridTabFile::SendItemSelect, list,
            [&log](int row) { log.push_back(QStringLiteral("select %1").arg(row)); });
    QObject::connect(list, &GridTabFile::SendStoreFile, list,
            [&log](int row) { log.push_back(QStringLiteral("store %1").arg(row)); });

    // The pass first clears every slot with SendCheckFile(i, 0), then checks the chosen row with
    // −1, and only then raises SendItemSelect. Handlers therefore see the cleared state before the
    // new choice.
    list->setSelection(1);
    std::vector<QString> expected;
    for (int i = 0; i <= 9; ++i)
        expected.push_back(QStringLiteral("check %1 0").arg(i));
    expected.push_back(QStringLiteral("check 1 -1"));
    expected.push_back(QStringLiteral("select 1"));
    EXPECT_EQ(log, expected);
    EXPECT_EQ(list->CheckPicture(1), 1);
    EXPECT_EQ(list->CheckPicture(2), 0);
    EXPECT_EQ(list->ShapeCol1(1)->Border(), QColor(0xFA, 0xA0, 0x1C));
    EXPECT_EQ(list->Row(1).selected, kRowFlagOn);

    // A click on the checked picture does nothing; on the chosen name it repeats the pass.
    log.clear();
    test::Click(list->ImgCheckBox(1));
    EXPECT_TRUE(log.empty());
    test::Click(list->LabelFile(1));
    // Twelve events: the ten clearing reports, the check of row 1 and its selection.
    EXPECT_EQ(log.size(), 12u);
    EXPECT_EQ(log.back(), QStringLiteral("select 1"));

    // A double click: chosen twice, stored once.
    log.clear();
    DoubleClick(list->LabelFile(3));
    EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("select 3")), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("store 3")), 1);
    EXPECT_EQ(log.back(), QStringLiteral("store 3"));

    // The window's own marks: chosen without SendItemSelect; nothing chosen.
    log.clear();
    // SettaItemFocus runs the same pass but ends with the check and raises no SendItemSelect.
    list->SettaItemFocus(0);
    EXPECT_EQ(log.back(), QStringLiteral("check 0 -1"));
    EXPECT_EQ(list->CheckPicture(0), 1);
    log.clear();
    list->setSelection(-1);
    // A row of −1 chooses nothing, so only the ten clearing reports are sent and the earlier check
    // is gone.
    EXPECT_EQ(log.size(), 10u);
    EXPECT_EQ(list->CheckPicture(0), 0);
}

TEST_F(GridTabFileTest, AReadOnlyListOnlyClearsItsMarks)
{
    // With false, clicks and double clicks on a name raise nothing. setSelection still sends the
    // three clearing reports for slots 0 to 2, but checks no row, selects nothing and stores
    // nothing, so row 1's check from Rebuild(3, 1) is cleared.
    list->InitGrid(2, false);
    Rebuild(3, 1);
    QSignalSpy chosen(list, &GridTabFile::SendItemSelect);
    QSignalSpy checks(list, &GridTabFile::SendCheckFile);
    QSignalSpy stored(list, &GridTabFile::SendStoreFile);
    test::Click(list->LabelFile(0));
    DoubleClick(list->LabelFile(0));
    EXPECT_EQ(checks.count(), 0);
    list->setSelection(0);
    EXPECT_EQ(checks.count(), 3);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(stored.count(), 0);
    EXPECT_EQ(list->CheckPicture(1), 0);
}

TEST_F(GridTabFileTest, RewritingTheSameRowsAndNamesWritesNothing)
{
    list->InitGrid(0, true);
    Rebuild(7, 3);
    // Re-adding row 3 with its current values and renaming row 2 to its own name must leave the
    // write count unchanged; a real rename costs exactly one write and updates both the label and
    // the row record.
    const int writes = list->WriteCount();
    list->AddAllRowUsed(3, QStringLiteral("item3"), true, true, false);
    list->FinishAdd();
    list->RefreshName(2, QStringLiteral("item2"));
    EXPECT_EQ(list->WriteCount(), writes);
    list->RefreshName(2, QStringLiteral("renamed"));
    EXPECT_EQ(list->LabelFile(2)->Caption(), QStringLiteral("renamed"));
    EXPECT_EQ(list->Row(2).name, QStringLiteral("renamed"));
    EXPECT_EQ(list->WriteCount(), writes + 1);

    // A row added as selected keeps the normal border until a marking pass.
    list->AddAllRowUsed(4, QStringLiteral("item4"), false, true, true);
    // The last AddAllRowUsed argument sets the row's selected flag. Its border keeps the normal
    // colour, because only a marking pass paints the marked one.
    EXPECT_EQ(list->Row(4).selected, kRowFlagOn);
    EXPECT_EQ(list->ShapeCol1(4)->Border(), QColor(0x82, 0x81, 0x84));
}

TEST_F(GridTabFileTest, IndexesOutsideTheListChangeNothing)
{
    list->InitGrid(0, true);
    Rebuild(2);
    list->RefreshName(5, QStringLiteral("x"));
    list->AddAllRowUsed(-1, QStringLiteral("x"), false, true, false);
    // Index 5 lies past nItemMax 1 and −1 lies below 0, so both calls are ignored.
    EXPECT_EQ(list->nItemMax(), 1);
    // A gap in the indexes leaves the rows between unused.
    list->AddAllRowUsed(4, QStringLiteral("far"), false, true, false);
    list->FinishAdd();
    EXPECT_EQ(list->nItemMax(), 4);
    // Rows 2 and 3 stay hidden and take no height. Row 4 is therefore laid out third, at 2 × 330 =
    // 660 twips.
    EXPECT_FALSE(list->FrameRow(2)->isVisible());
    EXPECT_TRUE(list->FrameRow(4)->isVisible());
    EXPECT_EQ(list->FrameRow(4)->y(), Px(660));
}

} // namespace
} // namespace olvo::wizard
