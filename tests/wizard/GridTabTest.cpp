// The parameter grid offscreen: every instance's set-up and geometry, the
// scroll rules, the unchanged refresh, typing in "." and "," locales, leaving
// a cell, the menu columns, clicks and the buttons.

#include "controls/ControlTestSupport.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "support/FakeServices.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTab.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::wizard {
namespace {

using olvo::test::DecimalCommaScope;
using olvo::test::FakeServices;

// Converts twips to pixels as the skin does, so expected geometry is written in the grid's own
// twip figures.
int Px(double twips) { return TwipsToPixels(twips); }

class GridTabTest : public ::testing::Test {
protected:
    GridTabTest()
    {
        // The fake lookup answers each text key the grids request. Titles and tooltips in the
        // set-up test are built from these strings: the tooltip "Start Frequency [Hz]" joins the
        // StrSTARTlc and StrFrequencylc texts with the unit. "Wrong" is the message text the
        // typing tests expect.
        const std::pair<const char*, const char*> texts[] = {
            {"StrADD", "ADD"},          {"StrRemoveuc", "REMOVE"},   {"StrOFF", "OFF"},
            {"StrWrongValue", "Wrong"}, {"StrSTART", "START"},       {"StrSTOPuc", "STOP"},
            {"StrFREQuc", "FREQ"},      {"StrGAIN", "GAIN"},         {"StrFrequencylc", "Frequency"},
            {"StrSTARTlc", "Start "},   {"StrSTOPlc", "Stop "},      {"StrSlopelc", "Slope"},
            {"StrGainlc", "Gain"},      {"StrSmoothinglc", "Smoothing"}, {"StrBandwidthlc", "Bandwidth"},
            {"StrCorrectionlc", "Correction"}, {"StrFilterlc", "Filter"},
        };
        for (const auto& [k, v] : texts)
            services.lookup.texts.insert(QString::fromLatin1(k), QString::fromLatin1(v));
        host = std::make_unique<QWidget>();
        host->resize(400, 700);
        // A second focusable control in the same window, used by the focus tests as the place
        // focus moves to when it leaves the grid.
        other = new QLineEdit(host.get());
        other->move(300, 650);
    }

    GridTab& Make(WheelTable table)
    {
        // Each call makes a new grid owned by the host and repoints grid at it. Loops delete the
        // previous grid through grid before the next Make; grids left over are destroyed with the
        // host.
        grid = new GridTab(host.get());
        // The hook records the menu, grid type and position instead of showing anything. Menu
        // tests then make the pick themselves through BWCorrMenuItemSelected or
        // SmothingOctMenuItemSelected.
        grid->popupMenu = [this](GridMenu menu, int gridType, QPoint at) { popups.push_back({menu, gridType, at}); };
        // Set up as the AEQ page sets up its grids: by the table's row.
        for (const GridInstance& instance : GridInstances()) {
            // InitGrid runs with the setup of every instance whose table matches the requested
            // one.
            if (instance.table == table)
                grid->InitGrid(GridSetupFor(instance));
        }
        grid->show();
        host->show();
        return *grid;
    }

    void Activate()
    {
        host->activateWindow();
        // Focus changes and the focus events the grid reacts to take effect only in the active
        // window, so focus tests wait for activation first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    // Replaces a cell's text by typing, as the user would after selecting it.
    void Type(int col, int row, const QString& keys, bool enter)
    {
        GridCell* cell = grid->TextCol(col, row);
        // Selecting all first makes the typed keys replace the whole text instead of being
        // inserted at the caret.
        cell->selectAll();
        QTest::keyClicks(cell, keys);
        if (enter)
            QTest::keyClick(cell, Qt::Key_Return);
    }

    struct Popup {
        GridMenu menu;
        int gridType;
        QPoint at;
    };

    FakeServices services;
    std::unique_ptr<QWidget> host;
    QLineEdit* other = nullptr;
    GridTab* grid = nullptr;
    std::vector<Popup> popups;
};

TEST_F(GridTabTest, EveryInstanceIsSetUpAsItsConfigurationSays)
{
    struct Expected {
        WheelTable table;
        int nItemMax;
        QStringList titles;
        QStringList tips;
        std::array<bool, 3> menu;
        QStringList cells;      // row 0 as shown
        QStringList stored;     // row 0 as kept
        int16_t enabled;
        bool removeEnabled;
        bool autoShown;
        bool editable;
    };
    const QString f = QStringLiteral("Frequency [Hz]");
    // Smoothing grids show 20 and 20000 in row 0 while keeping 0 and 24000, so shown and stored
    // texts are checked separately. AEQ grids show the third button and put a menu in column 2;
    // smoothing grids put theirs in column 3. The IIR grid's row frame is disabled and every cell
    // is read-only.
    const Expected cases[] = {
        {kGridTargetSeg, 39, {"START", "STOP", "dB/Oct"}, {"Start " + f, "Stop " + f, "Slope [dB/Oct]"},
         {false, false, false}, {"", "", ""}, {"", "", ""}, 0, false, false, true},
        {kGridEQTarget, 9, {"FREQ", "GAIN", "Q"}, {"EQ " + f, "EQ Gain [dB]", "EQ Q"}, {false, false, false},
         {"", "", ""}, {"", "", ""}, 0, false, false, true},
        {kGridEQpostTarget, 9, {"FREQ", "GAIN", "Q"}, {"EQ " + f, "EQ Gain [dB]", "EQ Q"}, {false, false, false},
         {"", "", ""}, {"", "", ""}, 0, false, false, true},
        {kGridSmoothMagn, 30, {"START", "STOP", "OCT"}, {"Start " + f, "Stop " + f, "Smoothing [Oct]"},
         {false, false, true}, {"20", "20000", "OFF"}, {"0", "24000", "OFF"}, -1, true, false, true},
        {kGridSmoothPhase, 30, {"START", "STOP", "OCT"}, {"Start " + f, "Stop " + f, "Smoothing [Oct]"},
         {false, false, true}, {"20", "20000", "OFF"}, {"0", "24000", "OFF"}, -1, true, false, true},
        {kGridAEQMagn, 9, {"FREQ", "BW", "AEQ%"}, {f, "Bandwidth [Oct]", "Correction [%]"}, {false, true, false},
         {"1000", "1/3", "100"}, {"1000", "1/3", "100"}, -1, true, true, true},
        {kGridAEQPhase, 9, {"FREQ", "BW", "AEQ%"}, {f, "Bandwidth [Oct]", "Correction [%]"}, {false, true, false},
         {"1000", "1/3", "100"}, {"1000", "1/3", "100"}, -1, true, true, true},
        {kGridIIRAeq, 49, {"FREQ", "GAIN", "Q"}, {"Filter " + f, "Filter Gain [dB]", "Filter Q"},
         {false, false, false}, {"", "", ""}, {"", "", ""}, 0, false, false, false},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.titles.join(QLatin1Char(',')).toStdString() + " " + std::to_string(e.table));
        GridTab& g = Make(e.table);
        EXPECT_EQ(g.nItemMax(), e.nItemMax);
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(g.Label1(c - 1)->Caption(), e.titles.at(c - 1));
            EXPECT_EQ(g.Label1(c - 1)->toolTip(), e.tips.at(c - 1));
            EXPECT_EQ(g.TypeCol(c), e.menu[static_cast<size_t>(c - 1)] ? kMenuColumn : kTypedColumn);
            EXPECT_EQ(g.TextCol(c, 0)->isReadOnly(), e.menu[static_cast<size_t>(c - 1)] || !e.editable);
            EXPECT_EQ(g.TextCol(c, 0)->text(), e.cells.at(c - 1));
            EXPECT_EQ(c == 1 ? g.Row(0).strCol1 : c == 2 ? g.Row(0).strCol2 : g.Row(0).strCol3, e.stored.at(c - 1));
        }
        EXPECT_EQ(g.Row(0).RowAdded, kRowFlagOn);
        EXPECT_EQ(g.Row(0).RowEnabled, e.enabled);
        // One row shown: no scroll bar, the wide third column, one row high.
        EXPECT_TRUE(g.FrameRow(0)->isVisible());
        // With one row the bar is parked at 12730, off the grid, and the third column keeps its
        // wide size of 1035 twips (shape 1095).
        EXPECT_EQ(g.VScroll()->x(), Px(12730));
        EXPECT_EQ(g.TextCol(3, 0)->width(), Px(1035));
        EXPECT_EQ(g.ShapeCol(3, 0)->width(), Px(1095));
        // Vertical layout worked through: a 300-twip header, one 330-twip row from y 300, a 120
        // gap, then buttons at 750 that are 315 high with 120 below. The size sums Px per part, so
        // rounding matches the grid's own layout.
        EXPECT_EQ(g.FrameBase()->geometry(), QRect(0, Px(300), Px(3225), Px(330)));
        EXPECT_EQ(g.FrameBtn()->y(), Px(300 + 330 + 120));
        EXPECT_EQ(g.size(), QSize(Px(3225), Px(300 + 330 + 120) + Px(315 + 120)));
        EXPECT_EQ(g.LabelBtn(1)->isEnabled(), e.removeEnabled);
        EXPECT_TRUE(g.LabelBtn(0)->isEnabled());
        EXPECT_TRUE(g.LabelBtn(0)->isVisible());
        EXPECT_EQ(g.LabelBtn(2)->isVisible(), e.autoShown);
        EXPECT_EQ(g.FrameRow(0)->isEnabled(), e.editable);
        // Right after set-up, before any row is added, the bar's maximum reads 100.
        EXPECT_EQ(g.VScroll()->ucmMax(), 100);
        delete grid;
    }
}

TEST_F(GridTabTest, TheScrollBarComesWithTheSixthRowAndFollowsAdditions)
{
    GridTab& g = Make(kGridEQTarget);
    QSignalSpy sizes(&g, &GridTab::AutoSizeGrid);
    for (int i = 1; i <= 4; ++i)
        g.AddRow(i, "1", "2", "3", kRowFlagOn, kRowFlagOn, 0);
    // Rows 1 to 4 plus the set-up row make five, with one AutoSizeGrid per AddRow. The 1650-twip
    // viewport holds them all, so no bar appears.
    EXPECT_EQ(sizes.count(), 4);
    EXPECT_EQ(g.VScroll()->x(), Px(12730));
    EXPECT_EQ(g.FrameBase()->height(), Px(1650));
    EXPECT_EQ(g.TextCol(3, 4)->width(), Px(1035));

    g.AddRow(5, "1", "2", "3", kRowFlagOn, kRowFlagOn, 0);
    // The sixth row brings the bar in at x 3030, 165 wide and as tall as the viewport. The frame
    // narrows to 2985 and column 3 to 840 (shape 880). The maximum is 6 − 5 = 1, and the value
    // jumps to it.
    EXPECT_EQ(g.VScroll()->geometry(), QRect(Px(3030), Px(300), Px(165), Px(1650)));
    EXPECT_EQ(g.VScroll()->ucmMax(), 1);
    EXPECT_EQ(g.FrameBase()->width(), Px(2985));
    EXPECT_EQ(g.TextCol(3, 5)->width(), Px(840));
    EXPECT_EQ(g.ShapeCol(3, 5)->width(), Px(880));
    EXPECT_EQ(g.VScroll()->ucmValue(), 1);  // the new last row came into view

    // At the bottom, a seventh row: range 0..2, rows 2..6 in view.
    g.AddRow(6, "1", "2", "3", kRowFlagOn, kRowFlagOn, 0);
    EXPECT_EQ(g.VScroll()->ucmMax(), 2);
    EXPECT_EQ(g.VScroll()->ucmValue(), 2);
    EXPECT_EQ(g.FrameMobile()->y(), Px(-660));

    for (int i = 7; i <= 9; ++i)
        g.AddRow(i, "1", "2", "3", kRowFlagOn, kRowFlagOn, 0);
    // Ten rows give a maximum of 5. With slots 0 to 9 all used, Add is disabled while Remove stays
    // enabled.
    EXPECT_EQ(g.VScroll()->ucmMax(), 5);
    EXPECT_EQ(g.VScroll()->ucmValue(), 4);  // the row that fills the last index does not scroll
    EXPECT_FALSE(g.LabelBtn(0)->isEnabled());
    EXPECT_TRUE(g.LabelBtn(1)->isEnabled());

    struct Step {
        int direction;
        int value;
    };
    // At the maximum a +1 stays at 5, 0 keeps the value and −1 moves to 4. The strip follows at
    // −330 twips per step.
    for (const Step s : {Step{1, 5}, Step{1, 5}, Step{0, 5}, Step{-1, 4}}) {
        g.ChangeVScroll(s.direction);
        EXPECT_EQ(g.VScroll()->ucmValue(), s.value);
        EXPECT_EQ(g.FrameMobile()->y(), Px(-330.0 * s.value));
    }
    g.ChangeVScroll(-1);
    g.ChangeVScroll(-1);
    g.ChangeVScroll(-1);
    g.ChangeVScroll(-1);
    g.ChangeVScroll(-1);
    // Four −1 steps from 4 reach 0; the fifth is clamped there.
    EXPECT_EQ(g.VScroll()->ucmValue(), 0);

    // Fewer rows again: the position comes back within the range.
    g.ChangeVScroll(1);
    g.ChangeVScroll(1);
    g.ChangeVScroll(1);
    g.ChangeVScroll(1);
    g.ChangeVScroll(1);
    for (int i = 9; i >= 6; --i)
        g.RemoveRowNotUsed(i);
    g.refreshGrid();
    // Removing indexes 9 to 6 leaves six rows. After refreshGrid the maximum is 1, the value 5 is
    // clamped to 1, and Add is enabled again.
    EXPECT_EQ(g.VScroll()->ucmMax(), 1);
    EXPECT_EQ(g.VScroll()->ucmValue(), 1);
    EXPECT_EQ(g.LabelBtn(0)->isEnabled(), true);
}

TEST_F(GridTabTest, ARefillRowByRowStopsAtTheEndOfTheRange)
{
    GridTab& g = Make(kGridEQTarget);
    for (int i = 8; i >= 0; --i)
        g.AddRow(i, "1", "2", "3", kRowFlagOn, kRowFlagOn, 0);
    // Filling from index 8 down to 0 gives nine rows, so the maximum is 4. Wherever the
    // intermediate additions left the value, it ends within 0..4, and the strip matches it.
    EXPECT_EQ(g.VScroll()->ucmMax(), 4);
    EXPECT_LE(g.VScroll()->ucmValue(), 4);
    EXPECT_EQ(g.FrameMobile()->y(), Px(-330.0 * g.VScroll()->ucmValue()));
}

TEST_F(GridTabTest, AnUnchangedRefreshWritesNothingAndStillReports)
{
    GridTab& g = Make(kGridSmoothMagn);
    // Indexes 1 to 6 plus the set-up row make seven rows. The spy starts after them, so its single
    // AutoSizeGrid comes from refreshGrid. setSelection(−1) and a RefreshRow with row 2's current
    // texts must write nothing.
    for (int i = 1; i <= 6; ++i)
        g.AddRow(i, "100", "200", "1/3", kRowFlagOn, kRowFlagOn, 0);
    QSignalSpy sizes(&g, &GridTab::AutoSizeGrid);
    const int writes = g.WriteCount();
    g.refreshGrid();
    g.setSelection(-1);
    g.RefreshRow(2, "100", "200", "1/3");
    EXPECT_EQ(g.WriteCount(), writes);
    EXPECT_EQ(sizes.count(), 1);
}

TEST_F(GridTabTest, TypedKeysFollowTheLocaleTheColumnAndItsLimits)
{
    struct Case {
        const char* name;
        WheelTable table;
        bool comma;
        int col;
        const char* keys;
        bool enter;
        const char* cell;        // afterwards
        int messages;
        const char* committed;   // the row as CurveChanged reported it, "" for none
    };
    // Worked cases: each locale shows the other separator converted to its own ("1,5" becomes
    // "1.5"). An EQ frequency clamps to 20..20000 on Enter, and Q has a floor of 0.1. Each refused
    // key raises one "Wrong" message, so "abc" gives three, and the cell ends on its stored text.
    // Row 0 starts as 1000|0|1, so retyping 1000 commits nothing.
    const Case cases[] = {
        {"decimal point", kGridEQTarget, false, 2, "1,5", true, "1.5", 0, "1000|1.5|1"},
        {"decimal comma", kGridEQTarget, true, 2, "1.5", true, "1,5", 0, "1000|1,5|1"},
        {"minus in the gain", kGridEQTarget, false, 2, "-2.5", true, "-2.5", 0, "1000|-2.5|1"},
        {"above the maximum", kGridEQTarget, false, 1, "30000", true, "20000", 0, "20000|0|1"},
        {"below the minimum", kGridEQTarget, false, 1, "5", true, "20", 0, "20|0|1"},
        {"Q limit in the comma locale", kGridEQTarget, true, 3, "0.05", true, "0,1", 0, "1000|0|0,1"},
        {"letters", kGridEQTarget, false, 1, "abc", false, "1000", 3, ""},
        {"a letter after digits", kGridEQTarget, false, 1, "12x", false, "1000", 1, ""},
        {"minus in a frequency", kGridEQTarget, false, 1, "-", false, "1000", 1, ""},
        {"minus in a Q", kGridEQTarget, false, 3, "-", false, "1", 1, ""},
        // The segment's start takes its stop's text when it lies above it.
        {"minus in a slope", kGridTargetSeg, false, 3, "-3", true, "-3", 0, "0|0|-3"},
        {"no number on Enter", kGridEQTarget, false, 2, "-", true, "0", 1, ""},
        {"the same value", kGridEQTarget, false, 1, "1000", true, "1000", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the decimal separator for the rest of this loop pass only.
        DecimalCommaScope locale(c.comma);
        services.messages.shown.clear();
        GridTab& g = Make(c.table);
        // A complete, enabled row, so a single cell edit can commit it.
        g.AddRow(0, "1000", "0", "1", kRowFlagOn, kRowFlagOn, 0);
        QSignalSpy changed(&g, &GridTab::CurveChanged);
        Type(c.col, 0, QString::fromLatin1(c.keys), c.enter);
        EXPECT_EQ(g.TextCol(c.col, 0)->text(), QString::fromLatin1(c.cell));
        EXPECT_EQ(services.messages.shown.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(services.messages.shown.front().text, QStringLiteral("Wrong"));
        }
        if (*c.committed == '\0') {
            EXPECT_EQ(changed.count(), 0);
        } else {
            ASSERT_EQ(changed.count(), 1);
            // CurveChanged carries the row index first, then the texts of columns 1 to 3.
            const QList<QVariant> a = changed.front();
            EXPECT_EQ(a.at(0).toInt(), 0);
            EXPECT_EQ(QStringList({a.at(1).toString(), a.at(2).toString(), a.at(3).toString()}).join('|'),
                      QString::fromLatin1(c.committed));
            // A committed row is also marked selected.
            EXPECT_EQ(g.Row(0).RowSelected, kRowFlagOn);
        }
        delete grid;
    }
}

TEST_F(GridTabTest, ANewRowCommitsOnlyOnceAllItsCellsHoldNumbers)
{
    GridTab& g = Make(kGridEQTarget);
    QSignalSpy changed(&g, &GridTab::CurveChanged);
    // The EQ set-up row is empty and not enabled. The first two cells alone do not commit; the
    // third completes the row, enables it, commits once and enables Remove.
    Type(1, 0, "1000", true);
    Type(2, 0, "3", true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(g.Row(0).RowEnabled, 0);
    Type(3, 0, "2", true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(g.Row(0).RowEnabled, kRowFlagOn);
    EXPECT_EQ(g.Row(0).strCol2, QStringLiteral("3"));
    EXPECT_TRUE(g.LabelBtn(1)->isEnabled());
}

TEST_F(GridTabTest, LeavingACellRestoresClampsAndCommits)
{
    GridTab& g = Make(kGridSmoothMagn);
    g.AddRow(0, "100", "1000", "1/3", kRowFlagOn, kRowFlagOn, 0);
    g.AddRow(1, "", "", "", kRowFlagOn, 0, 0);
    Activate();
    QSignalSpy changed(&g, &GridTab::CurveChanged);

    // Focus goes into the cell, keys are typed without Enter, then focus moves to the other
    // control, so only the leave path handles the text.
    const auto typeAndLeave = [&](int col, int row, const QString& keys) {
        g.TextCol(col, row)->setFocus();
        Type(col, row, keys, false);
        other->setFocus();
    };
    typeAndLeave(2, 0, "-");  // no number: the stored text, silently
    EXPECT_EQ(g.TextCol(2, 0)->text(), QStringLiteral("1000"));
    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_EQ(changed.count(), 0);

    typeAndLeave(2, 0, "30000");
    // 30000 lies above the smoothing stop's ceiling, so it is clamped to 24000 and committed.
    // Argument 2 is the column 2 text.
    EXPECT_EQ(g.TextCol(2, 0)->text(), QStringLiteral("24000"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.back().at(2).toString(), QStringLiteral("24000"));

    // A half-filled smoothing row keeps its text, uncommitted.
    typeAndLeave(1, 1, "200");
    // Row 1 has no stop yet, so its typed start is kept as text but not committed, and the row
    // stays disabled.
    EXPECT_EQ(g.TextCol(1, 1)->text(), QStringLiteral("200"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(g.Row(1).RowEnabled, 0);
}

TEST_F(GridTabTest, TheGridReportsLosingTheFocusOnlyToAnotherControl)
{
    GridTab& g = Make(kGridEQTarget);
    Activate();
    QSignalSpy lost(&g, &GridTab::LostFocus);
    g.TextCol(1, 0)->setFocus();
    g.TextCol(2, 0)->setFocus();
    // Moving between two cells of the same grid raises no LostFocus; only focus reaching the other
    // control does.
    EXPECT_EQ(lost.count(), 0);
    other->setFocus();
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(GridTabTest, ASmoothingRowKeepsItsStartBelowItsStop)
{
    GridTab& g = Make(kGridSmoothMagn);
    g.AddRow(0, "100", "1000", "1/3", kRowFlagOn, kRowFlagOn, 0);
    QSignalSpy changed(&g, &GridTab::CurveChanged);
    Type(1, 0, "5000", true);
    ASSERT_EQ(changed.count(), 1);
    // The start of 5000 lies above the stop of 1000, so it takes the stop's text, in both the
    // report and the cell.
    EXPECT_EQ(changed.back().at(1).toString(), QStringLiteral("1000"));
    EXPECT_EQ(g.TextCol(1, 0)->text(), QStringLiteral("1000"));
}

TEST_F(GridTabTest, ASmoothingStopThatIsNoNumberIsRefusedOnEveryPath)
{
    GridTab& g = Make(kGridSmoothMagn);
    g.AddRow(0, "100", "1000", "1/3", kRowFlagOn, kRowFlagOn, 0);
    g.AddRow(1, "", "", "", kRowFlagOn, 0, 0);
    QSignalSpy changed(&g, &GridTab::CurveChanged);

    // Keyboard: the start typed into a new row whose stop is empty.
    Type(1, 1, "200", true);
    // Row 1's stop is empty, so a start entered with Enter brings one message, keeps the typed
    // start and commits nothing.
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(g.TextCol(1, 1)->text(), QStringLiteral("200"));
    EXPECT_TRUE(g.TextCol(2, 1)->text().isEmpty());

    // Menu: a stop that holds no number gets its last accepted text back.
    Type(2, 0, "-", false);
    // The click opens the smoothing menu for row 0 while its stop holds "-". The pick is then
    // refused: a second message, the stop back to 1000, no commit, and column 3 unchanged.
    QTest::mouseClick(g.TextCol(3, 0), Qt::LeftButton);
    g.SmothingOctMenuItemSelected(5);
    EXPECT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(g.TextCol(2, 0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(g.Row(0).strCol3, QStringLiteral("1/3"));
}

TEST_F(GridTabTest, MenuColumnsPopUpTheWindowsMenusAndCommitThePick)
{
    struct Case {
        WheelTable table;
        int col;
        GridMenu menu;
        int gridType;
        int pick;
        const char* text;
        QStringList row;
    };
    // gridType is 0 for the magnitude grids and 1 for the phase grids. Picks as the test expects
    // them: bandwidth 3 gives "1/6" and 0 gives "1"; smoothing 5 gives "1/12" and 7 gives "1/48".
    const Case cases[] = {
        {kGridAEQMagn, 2, GridMenu::Bandwidth, 0, 3, "1/6", {"100", "1/3", "50"}},
        {kGridAEQPhase, 2, GridMenu::Bandwidth, 1, 0, "1", {"100", "1/3", "50"}},
        {kGridSmoothMagn, 3, GridMenu::Smoothing, 0, 5, "1/12", {"100", "1000", "1/3"}},
        {kGridSmoothPhase, 3, GridMenu::Smoothing, 1, 7, "1/48", {"100", "1000", "1/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        popups.clear();
        GridTab& g = Make(c.table);
        g.AddRow(0, c.row.at(0), c.row.at(1), c.row.at(2), kRowFlagOn, kRowFlagOn, 0);
        QSignalSpy changed(&g, &GridTab::CurveChanged);
        QSignalSpy chosen(&g, &GridTab::SendItemSelect);
        QTest::mouseClick(g.TextCol(c.col, 0), Qt::LeftButton);
        // A click on a menu cell selects the row once (a typed first column selects twice) and
        // records exactly one popup for row 0.
        EXPECT_EQ(chosen.count(), 1);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].menu, c.menu);
        EXPECT_EQ(popups[0].gridType, c.gridType);
        EXPECT_EQ(g.PopupGridType(), c.gridType);
        EXPECT_EQ(g.MenuRow(), 0);
        if (c.menu == GridMenu::Bandwidth)
            g.BWCorrMenuItemSelected(c.pick);
        else
            g.SmothingOctMenuItemSelected(c.pick);
        EXPECT_EQ(g.TextCol(c.col, 0)->text(), QString::fromLatin1(c.text));
        ASSERT_EQ(changed.count(), 1);
        // c.col indexes the arguments directly, because argument 0 is the row.
        EXPECT_EQ(changed.back().at(c.col).toString(), QString::fromLatin1(c.text));
        // The same pick again commits nothing.
        if (c.menu == GridMenu::Bandwidth)
            g.BWCorrMenuItemSelected(c.pick);
        else
            g.SmothingOctMenuItemSelected(c.pick);
        EXPECT_EQ(changed.count(), 1);
        delete grid;
    }
}

TEST_F(GridTabTest, AMenuOfAScrolledRowOpensUnderItAndCommitsThatRow)
{
    GridTab& g = Make(kGridAEQMagn);
    for (int i = 0; i <= 7; ++i)
        g.AddRow(i, QString::number(100 * (i + 1)), "1/3", "100", kRowFlagOn, kRowFlagOn, 0);
    while (g.VScroll()->ucmValue() < g.VScroll()->ucmMax())
        g.ChangeVScroll(1);
    // Eight rows give a maximum of 8 − 5 = 3, reached by stepping down until the value stops at
    // it.
    ASSERT_EQ(g.VScroll()->ucmValue(), 3);
    GridCell* cell = g.TextCol(2, 7);
    QTest::mouseClick(cell, Qt::LeftButton);
    ASSERT_EQ(popups.size(), 1u);
    // The popup opens at the clicked cell's bottom-left corner in global coordinates. For scrolled
    // row 7 that point still lies above the button frame.
    EXPECT_EQ(popups[0].at, cell->mapToGlobal(QPoint(0, cell->height())));
    EXPECT_LT(popups[0].at.y(), g.mapToGlobal(QPoint(0, g.FrameBtn()->y())).y());
    QSignalSpy changed(&g, &GridTab::CurveChanged);
    g.BWCorrMenuItemSelected(1);
    ASSERT_EQ(changed.count(), 1);
    // The pick goes to row 7, the row the menu opened for, and row 0 keeps its 1/3.
    EXPECT_EQ(changed.back().at(0).toInt(), 7);
    EXPECT_EQ(g.Row(7).strCol2, QStringLiteral("1/2"));
    EXPECT_EQ(g.Row(0).strCol2, QStringLiteral("1/3"));
}

TEST_F(GridTabTest, ClicksChooseARowAndAReadOnlyGridIgnoresThem)
{
    GridTab& g = Make(kGridEQTarget);
    g.AddRow(1, "200", "1", "1", kRowFlagOn, kRowFlagOn, 0);
    QSignalSpy chosen(&g, &GridTab::SendItemSelect);
    QTest::mouseClick(g.TextCol(1, 1), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 2);  // mouse-down and mouse-up of the first column
    QTest::mouseClick(g.TextCol(2, 1), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen.back().at(0).toInt(), 1);
    // The chosen row's cells take the marked border colour. setSelection(−1) then restores the
    // normal border and clears the flag without raising SendItemSelect.
    EXPECT_EQ(g.ShapeCol(1, 1)->Border(), QColor(0xFA, 0xA0, 0x1C));
    EXPECT_EQ(g.Row(1).RowSelected, kRowFlagOn);
    g.setSelection(-1);
    EXPECT_EQ(g.ShapeCol(1, 1)->Border(), QColor(0x82, 0x81, 0x84));
    EXPECT_EQ(g.Row(1).RowSelected, 0);
    EXPECT_EQ(chosen.count(), 3);
    g.setSelection(1);
    g.setRemoveFocus(1);
    // After row 1 is marked again, setRemoveFocus(1) puts column 2's border back to the normal
    // colour.
    EXPECT_EQ(g.ShapeCol(2, 1)->Border(), QColor(0x82, 0x81, 0x84));

    GridTab& iir = Make(kGridIIRAeq);
    // The IIR grid is set up not editable. Once row 0 is filled and refreshed, clicks,
    // setSelection, typing and the Add button raise nothing and change neither text nor border,
    // yet Add stays visible.
    iir.AddAllRowUsed(0, "100", "-3", "2", kRowFlagOn, kRowFlagOn, 0);
    iir.refreshGrid();
    QSignalSpy iirChosen(&iir, &GridTab::SendItemSelect);
    QSignalSpy iirButtons(&iir, &GridTab::SendAddRow);
    QTest::mouseClick(iir.TextCol(1, 0), Qt::LeftButton);
    iir.setSelection(0);
    QTest::keyClicks(iir.TextCol(1, 0), "5");
    QTest::mouseClick(iir.LabelBtn(0), Qt::LeftButton);
    EXPECT_EQ(iirChosen.count(), 0);
    EXPECT_EQ(iirButtons.count(), 0);
    EXPECT_EQ(iir.TextCol(1, 0)->text(), QStringLiteral("100"));
    EXPECT_EQ(iir.ShapeCol(1, 0)->Border(), QColor(0x82, 0x81, 0x84));
    EXPECT_TRUE(iir.LabelBtn(0)->isVisible());
}

TEST_F(GridTabTest, ButtonsRaiseTheirEventsWhileTheRuleAllowsThem)
{
    GridTab& g = Make(kGridAEQMagn);
    QSignalSpy add(&g, &GridTab::SendAddRow);
    QSignalSpy remove(&g, &GridTab::SendRemoveRow);
    QSignalSpy autoCorr(&g, &GridTab::SendAutoCorr);
    QTest::mouseClick(g.LabelBtn(0), Qt::LeftButton);
    QTest::mouseClick(g.LabelBtn(1), Qt::LeftButton);
    QTest::mouseClick(g.LabelBtn(2), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(autoCorr.count(), 1);

    for (int i = 1; i <= 9; ++i)
        g.AddRow(i, "100", "1/3", "50", kRowFlagOn, 0, 0);
    EXPECT_FALSE(g.LabelBtn(0)->isEnabled());
    QTest::mouseClick(g.LabelBtn(0), Qt::LeftButton);
    EXPECT_EQ(add.count(), 1);
    g.RemoveRowNotUsed(9);
    g.refreshGrid();
    EXPECT_TRUE(g.LabelBtn(0)->isEnabled());

    g.BtnAutoCorr(true);
    // BtnAutoCorr(true) paints the third button's fill and border in the marked colour; false
    // restores its off colours.
    EXPECT_EQ(g.ShapeBtn(2)->FillColour(), QColor(0xFA, 0xA0, 0x1C));
    EXPECT_EQ(g.ShapeBtn(2)->Border(), QColor(0xFA, 0xA0, 0x1C));
    g.BtnAutoCorr(false);
    EXPECT_EQ(g.ShapeBtn(2)->FillColour(), QColor(0x64, 0x64, 0x64));
    EXPECT_EQ(g.ShapeBtn(2)->Border(), QColor(0x52, 0x63, 0x83));

    // An emptied PEQ grid: nothing to remove.
    GridTab& peq = Make(kGridEQTarget);
    // The EQ grid holds only its empty, not-enabled set-up row, so Remove sends nothing.
    QSignalSpy peqRemove(&peq, &GridTab::SendRemoveRow);
    QTest::mouseClick(peq.LabelBtn(1), Qt::LeftButton);
    EXPECT_EQ(peqRemove.count(), 0);
}

TEST_F(GridTabTest, RemovingEveryRowLeavesEachKindsDefaultRow)
{
    struct Case {
        WheelTable table;
        QStringList row0;
        int16_t enabled;
        bool shownAtOnce;
    };
    // Default rows per kind: EQ and segment grids get an empty, not-enabled row. AEQ gets
    // 1000|1/3|100 and smoothing gets 0|24000|OFF, both enabled. Only the empty kinds show row 0
    // at once; the others show it after refreshGrid.
    const Case cases[] = {
        {kGridEQTarget, {"", "", ""}, 0, true},
        {kGridTargetSeg, {"", "", ""}, 0, true},
        {kGridAEQPhase, {"1000", "1/3", "100"}, kRowFlagOn, false},
        {kGridSmoothMagn, {"0", "24000", "OFF"}, kRowFlagOn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        GridTab& g = Make(c.table);
        for (int i = 0; i <= 6; ++i)
            g.AddRow(i, "100", "1/3", "1/3", kRowFlagOn, kRowFlagOn, 0);
        // Removes every row, down to each kind's default row 0. Remove becomes disabled, Add stays
        // enabled and row 1 is hidden.
        g.RemoveRow(true, 0);
        EXPECT_EQ(g.Row(0).strCol1, c.row0.at(0));
        EXPECT_EQ(g.Row(0).strCol3, c.row0.at(2));
        EXPECT_EQ(g.TextCol(2, 0)->text(), c.row0.at(1));
        EXPECT_EQ(g.Row(0).RowAdded, kRowFlagOn);
        EXPECT_EQ(g.Row(0).RowEnabled, c.enabled);
        EXPECT_FALSE(g.LabelBtn(1)->isEnabled());
        EXPECT_TRUE(g.LabelBtn(0)->isEnabled());
        EXPECT_EQ(g.FrameRow(0)->isVisible(), c.shownAtOnce);
        EXPECT_FALSE(g.FrameRow(1)->isVisible());
        g.refreshGrid();
        EXPECT_TRUE(g.FrameRow(0)->isVisible());
        delete grid;
    }
}

TEST_F(GridTabTest, SettaFocusPutsTheCaretIntoTheRowsFirstCell)
{
    GridTab& g = Make(kGridEQTarget);
    g.AddRow(1, "", "", "", kRowFlagOn, 0, 0);
    Activate();
    // SettaFocus puts keyboard focus into column 1 of the given row, which needs the active window
    // Activate waited for.
    g.SettaFocus(1);
    EXPECT_EQ(QApplication::focusWidget(), g.TextCol(1, 1));
}

} // namespace
} // namespace olvo::wizard
