// The row-table procedures against a recording grid and a recording PEQ
// band list that write into one call log, so the order of their calls is
// checked as well as the tables they leave.

#include "aeq/GridRowRestore.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/plots/FakePeqBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace olvo::wizard {
namespace {

using Log = std::vector<std::string>;

std::string Text(const QString& s) { return s.toStdString(); }

// Records each grid call as one string in the shared log. An AddRow entry is "AddRow item a|b|c"
// followed by the three flags run together with no separator.
class RecordingGrid : public RowGrid {
public:
    explicit RecordingGrid(Log& log) : log_(log) {}
    void AddRow(int item, const QString& a, const QString& b, const QString& c, int16_t added, int16_t enabled,
                int16_t selected) override
    {
        // The flags are joined without spaces, so added -1, enabled -1 and selected 0 give
        // "-1-10". The expected logs below compare against exactly this form.
        log_.push_back("AddRow " + std::to_string(item) + " " + Text(a) + "|" + Text(b) + "|" + Text(c) + " " +
                       std::to_string(added) + std::to_string(enabled) + std::to_string(selected));
    }
    // A "Blank" entry stands for a grid row being cleared.
    void RemoveRowNotUsed(int item) override { log_.push_back("Blank " + std::to_string(item)); }

private:
    Log& log_;
};

// Ten filters whose setters are also logged.
class RecordingBands : public test::FakePeqBands {
public:
    // The ten bands are seeded so that every value shows which band it came from. Band 4, for
    // example, starts with frequency 500, gain 5 and Q 4.5.
    explicit RecordingBands(Log& log) : log_(log)
    {
        for (int i = 0; i < 10; ++i) {
            f[static_cast<size_t>(i)] = 100.0 * (i + 1);
            g[static_cast<size_t>(i)] = i + 1;
            q[static_cast<size_t>(i)] = 0.5 + i;
        }
    }
    // Each override forwards to the fake's own setter. The band's value has therefore changed
    // before its log line appears.
    void SetOn(int b, bool v) override { Logged("On", b, [&] { FakePeqBands::SetOn(b, v); }); }
    void SetFrequency(int b, double v) override { Logged("Freq", b, [&] { FakePeqBands::SetFrequency(b, v); }); }
    void SetGain(int b, double v) override { Logged("Gain", b, [&] { FakePeqBands::SetGain(b, v); }); }
    void SetQ(int b, double v) override { Logged("Q", b, [&] { FakePeqBands::SetQ(b, v); }); }

private:
    // The setter runs first, then "what band" is appended. The entries share the grid's log when
    // both are given the same Log, so their relative order can be checked.
    template <typename Set>
    void Logged(const char* what, int band, Set set)
    {
        set();
        log_.push_back(std::string(what) + " " + std::to_string(band));
    }
    Log& log_;
};

// A table with rows 0..inUse-1 in use and filled in, row k holding "k".
aeq::GridRowTable Filled(int maxRow, int inUse)
{
    // Rows run from 0 to maxRow inclusive. Filled(9, 10) therefore fills every row of a ten-row
    // table.
    aeq::GridRowTable t = aeq::GridRowTable::Empty(static_cast<int16_t>(maxRow));
    for (int i = 0; i < inUse; ++i) {
        const std::string k = std::to_string(i);
        // Each filled row has its three texts set to its index, added and enabled on, and selected
        // off.
        t.Rows[static_cast<size_t>(i)] = {k, k, k, true, true, false};
    }
    // LastItem is the highest index in use. With inUse 0 it becomes -1, the empty-table value.
    t.LastItem = static_cast<int16_t>(inUse - 1);
    return t;
}

// A master row's flag as the grid and the files write it.
std::string FlagText(bool on) { return std::to_string(RowFlag(on)); }

// Only RowSelected is cleared on every row. Texts, the other flags, LastItem and SelectedItem are
// checked as kept.
TEST(GridRowOpsTest, ClearingTheFlagsTouchesOnlyTheSelection)
{
    aeq::GridRowTable t = Filled(9, 4);
    t.Rows[0].RowSelected = true;
    t.Rows[3].RowSelected = true;
    t.SelectedItem = 3;
    ClearGridRowFlags(t);
    for (int i = 0; i <= 9; ++i)
        EXPECT_FALSE(t.Rows[static_cast<size_t>(i)].RowSelected) << i;
    EXPECT_EQ(t.Rows[3].strCol1, "3");
    EXPECT_TRUE(t.Rows[3].RowAdded);
    EXPECT_TRUE(t.Rows[3].RowEnabled);
    EXPECT_EQ(t.LastItem, 3);
    EXPECT_EQ(t.SelectedItem, 3);
}

TEST(GridRowOpsTest, AnAdditionAppendsOneEmptyRowAndShowsOnlyIt)
{
    struct Case {
        int inUse;
        int expectedRow;
    };
    // An empty table takes the new row at 0. A table with rows 0..3 in use takes it at 4, right
    // after LastItem.
    for (const Case c : {Case{0, 0}, Case{4, 4}}) {
        Log log;
        RecordingGrid grid(log);
        aeq::GridRowTable t = Filled(9, c.inUse);
        // A selected row is planted so the test can see the addition clear every selection.
        if (c.inUse > 0)
            t.Rows[1].RowSelected = true;
        ASSERT_TRUE(AddGridRow(t, grid));
        EXPECT_EQ(t.LastItem, c.expectedRow);
        const aeq::GridRow& row = t.Rows[static_cast<size_t>(c.expectedRow)];
        EXPECT_TRUE(row.strCol1.empty() && row.strCol2.empty() && row.strCol3.empty());
        EXPECT_TRUE(row.RowAdded);
        EXPECT_FALSE(row.RowEnabled);
        for (const aeq::GridRow& r : t.Rows)
            EXPECT_FALSE(r.RowSelected);
        // The addition makes exactly one grid call: empty texts, added -1, enabled 0 and selected
        // 0.
        EXPECT_EQ(log, (Log{"AddRow " + std::to_string(c.expectedRow) + " || -100"}));
    }
}

TEST(GridRowOpsTest, AnAdditionToAFullTableIsRefused)
{
    Log log;
    RecordingGrid grid(log);
    aeq::GridRowTable t = Filled(9, 10);
    const aeq::GridRowTable before = t;
    // A full table has LastItem 9, equal to maxRow. It refuses the addition with no grid call and
    // leaves row 9 as it was.
    EXPECT_FALSE(AddGridRow(t, grid));
    EXPECT_EQ(t.LastItem, 9);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(t.Rows[9].strCol1, before.Rows[9].strCol1);
}

TEST(GridRowOpsTest, RemovingARowClosesTheGapAndRefillsFromTheTop)
{
    Log log;
    RecordingGrid grid(log);
    aeq::GridRowTable t = Filled(9, 3);
    t.SelectedItem = 1;
    // Removing row 1 of three moves row 2 up into it and frees row 2. SelectedItem, which pointed
    // at the removed row, drops to -1.
    ASSERT_TRUE(RemoveGridRow(t, 1, grid, RowTableKind::Segment, nullptr, QString()));
    EXPECT_EQ(t.Rows[1].strCol1, "2");
    EXPECT_FALSE(t.Rows[2].RowAdded);
    EXPECT_EQ(t.LastItem, 1);
    EXPECT_EQ(t.SelectedItem, -1);
    // The grid is redrawn in two passes. First every index from maxRow down to the new first free
    // row is blanked. Then the rows in use are rewritten from the highest down, with selected 0.
    Log expected;
    for (int j = 9; j >= 2; --j)
        expected.push_back("Blank " + std::to_string(j));
    expected.push_back("AddRow 1 2|2|2 -1-10");
    expected.push_back("AddRow 0 0|0|0 -1-10");
    EXPECT_EQ(log, expected);

    // The next addition lands after the rows left.
    log.clear();
    // The freed row 2 is the next free index, so the addition lands there. The shifted texts above
    // it stay.
    ASSERT_TRUE(AddGridRow(t, grid));
    EXPECT_EQ(t.LastItem, 2);
    EXPECT_EQ(t.Rows[0].strCol1, "0");
    EXPECT_EQ(t.Rows[1].strCol1, "2");
}

TEST(GridRowOpsTest, RemovingTheLastIndexMovesNothing)
{
    Log log;
    RecordingGrid grid(log);
    aeq::GridRowTable t = Filled(9, 10);
    // Removing the highest index shifts nothing. Only row 9 is freed and LastItem falls to 8.
    ASSERT_TRUE(RemoveGridRow(t, 9, grid, RowTableKind::Segment, nullptr, QString()));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(t.Rows[static_cast<size_t>(i)].strCol1, std::to_string(i));
    EXPECT_FALSE(t.Rows[9].RowAdded);
    EXPECT_EQ(t.LastItem, 8);
}

// Removing the only row has two outcomes. Smoothing and correction tables get a default row 0 and
// keep LastItem 0. Segment and PEQ tables end empty with LastItem -1.
TEST(GridRowOpsTest, TheLastRowOfATableGivesWayToItsKindsDefault)
{
    struct Case {
        const char* name;
        RowTableKind kind;
        int maxRow;
        std::vector<std::string> firstRow;  // texts and flags of row 0 afterwards, empty when free
        int lastRow;
    };
    const Case cases[] = {
        {"smoothing", RowTableKind::Smoothing, 30, {"20", "20000", "OFF", "-1", "-1", "-1"}, 0},
        {"correction", RowTableKind::Correction, 9, {"1000", "1/3", "100", "-1", "-1", "0"}, 0},
        {"segment", RowTableKind::Segment, 39, {}, -1},
        {"peq", RowTableKind::Peq, 9, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        Log bandLog;
        RecordingGrid grid(log);
        RecordingBands bands(bandLog);
        aeq::GridRowTable t = Filled(c.maxRow, 1);
        ASSERT_TRUE(RemoveGridRow(t, 0, grid, c.kind, &bands, QStringLiteral("OFF")));
        EXPECT_EQ(t.LastItem, c.lastRow);
        const aeq::GridRow& r = t.Rows[0];
        if (c.firstRow.empty()) {
            EXPECT_FALSE(r.RowAdded);
            // For the emptied kinds, all maxRow + 1 indices are blanked and no row is written
            // back. A segment table with maxRow 39 logs 40 blanks.
            EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("Blank", 0) == 0; }),
                      c.maxRow + 1);
            EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("AddRow", 0) == 0; }),
                      0);
        } else {
            EXPECT_EQ(r.strCol1, c.firstRow[0]);
            EXPECT_EQ(r.strCol2, c.firstRow[1]);
            EXPECT_EQ(r.strCol3, c.firstRow[2]);
            EXPECT_EQ(FlagText(r.RowAdded), c.firstRow[3]);
            EXPECT_EQ(FlagText(r.RowEnabled), c.firstRow[4]);
            EXPECT_EQ(FlagText(r.RowSelected), c.firstRow[5]);
            // The default is the last grid call. Its selected flag is written as -1 for smoothing
            // and 0 for correction, so the correction case ends with "AddRow 0 1000|1/3|100
            // -1-10".
            EXPECT_EQ(log.back(), "AddRow 0 " + c.firstRow[0] + "|" + c.firstRow[1] + "|" + c.firstRow[2] + " -1-1" +
                                      (c.firstRow[5] == "0" ? "0" : "-1"));
        }
    }
}

// With a second row left, removing row 0 just moves row 1 up. No default is written, and LastItem
// drops from 1 to 0.
TEST(GridRowOpsTest, ARemovalThatLeavesRowsWritesNoDefault)
{
    for (const RowTableKind kind : {RowTableKind::Smoothing, RowTableKind::Correction}) {
        Log log;
        RecordingGrid grid(log);
        aeq::GridRowTable t = Filled(9, 2);
        ASSERT_TRUE(RemoveGridRow(t, 0, grid, kind, nullptr, QStringLiteral("OFF")));
        EXPECT_EQ(t.Rows[0].strCol1, "1");
        EXPECT_EQ(t.LastItem, 0);
    }
}

// Removing PEQ row 4 copies bands 5..9 onto 4..8. Band 4 then holds frequency 600, gain 6 and Q
// 5.5. The second band list shares the log but is never passed in. Its bands are expected to stay
// off, and none of its calls may appear in the log.
TEST(GridRowOpsTest, RemovingAPeqRowShiftsTheFiltersInTheirOrder)
{
    Log log;
    RecordingGrid grid(log);
    RecordingBands bands(log);
    RecordingBands other(log);
    aeq::GridRowTable t = Filled(9, 10);
    ASSERT_TRUE(RemoveEQTargetRow(t, 4, grid, &bands));
    for (int j = 4; j <= 8; ++j) {
        EXPECT_DOUBLE_EQ(bands.f[static_cast<size_t>(j)], 100.0 * (j + 2)) << j;
        EXPECT_DOUBLE_EQ(bands.g[static_cast<size_t>(j)], j + 2) << j;
        EXPECT_DOUBLE_EQ(bands.q[static_cast<size_t>(j)], 0.5 + j + 1) << j;
    }
    EXPECT_DOUBLE_EQ(bands.g[9], 0.0);
    EXPECT_DOUBLE_EQ(bands.f[9], 1000.0);  // kept: only its gain is reset
    for (bool on : bands.on)
        EXPECT_TRUE(on);
    for (bool on : other.on)
        EXPECT_FALSE(on);
    // Bands below the removed index keep their values.
    EXPECT_EQ(bands.f[3], 400.0);

    // Gain, frequency and Q per row moved; the last gain; then each index
    // refilled and its filter switched on, from the top down.
    Log expected;
    // Band values are shifted upward from the removed index, each as gain, then frequency, then Q.
    // Only after that is the freed band 9's gain reset.
    for (int j = 4; j < 9; ++j) {
        expected.push_back("Gain " + std::to_string(j));
        expected.push_back("Freq " + std::to_string(j));
        expected.push_back("Q " + std::to_string(j));
    }
    expected.push_back("Gain 9");
    expected.push_back("Blank 9");
    expected.push_back("On 9");
    // The grid rows are rewritten from 8 down to 0, each followed by switching its band on. From
    // row 4 up, a row shows the text of the original row after it.
    for (int j = 8; j >= 0; --j) {
        const std::string k = std::to_string(j >= 4 ? j + 1 : j);
        expected.push_back("AddRow " + std::to_string(j) + " " + k + "|" + k + "|" + k + " -1-10");
        expected.push_back("On " + std::to_string(j));
    }
    EXPECT_EQ(log, expected);
}

TEST(GridRowOpsTest, AnIndexOutsideTheTableRemovesNothing)
{
    // Both -1 and 10, one past maxRow 9, are refused. There is no grid call and LastItem stays 2.
    for (const int index : {-1, 10}) {
        Log log;
        RecordingGrid grid(log);
        aeq::GridRowTable t = Filled(9, 3);
        EXPECT_FALSE(RemoveGridRow(t, index, grid, RowTableKind::Segment, nullptr, QString()));
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(t.LastItem, 2);
    }
}

// The reset's tables are the work state's (restored without state files);
// the markers' view reads them: smoothing and correction defaults with every
// flag on, the other tables empty, and a correction family's rows follow its
// automatic flag.
TEST(GridRowOpsTest, TheResetGivesItsOwnDefaultsAndLeavesTheOtherTablesEmpty)
{
    // A default-constructed work state is used, with nothing restored from files.
    const aeq::AeqWorkState none;
    const aeq::RestoredRows reset = aeq::RestoreGridRows(none, {"FLAT", "AUTO"}, {"FLAT"}, "OFF");
    // The view only holds pointers to the restored tables. Its accessors read through those
    // pointers, so the reset tables must outlive it.
    CorrectionRows rows;
    rows.TargetSegRows = &reset.targetSeg;
    rows.TargetPeqRows = &reset.targetPeq;
    rows.PostEqPeqRows = &reset.postPeq;
    rows.SmoothMagnRows = &reset.smoothMagn;
    rows.SmoothPhaseRows = &reset.smoothPhase;
    rows.CorrMagnRows = &reset.corrMagn;
    rows.AutoCorrMagnRows = &reset.autoCorrMagn;
    rows.CorrPhaseRows = &reset.corrPhase;
    rows.AutoCorrPhaseRows = &reset.autoCorrPhase;
    // Not the removal's "20".."20000" nor its unselected correction row.
    for (int family : {0, 1}) {
        const aeq::GridRowTable& t = rows.SmoothRows(family);
        // The reset's smoothing row covers 0..24000 with every flag on. This differs from the
        // removal default of 20..20000.
        EXPECT_EQ(t.Rows[0], (aeq::GridRow{"0", "24000", "OFF", true, true, true}));
        EXPECT_EQ(t.LastItem, 0);
        const aeq::GridRowTable& c = rows.AmountRows(family);
        EXPECT_EQ(c.Rows[0], (aeq::GridRow{"1000", "1/3", "100", true, true, true}));
        EXPECT_NE(c.Rows[0], RemovalDefaultRow(RowTableKind::Correction, QStringLiteral("OFF")));
    }
    EXPECT_NE(rows.SmoothRows(0).Rows[0], RemovalDefaultRow(RowTableKind::Smoothing, QStringLiteral("OFF")));
    for (const aeq::GridRowTable* t : {&rows.TargetSeg(), &rows.PeqRows(0), &rows.PeqRows(1)})
        EXPECT_EQ(t->LastItem, -1);
    EXPECT_FALSE(rows.PeqRowsReady(0));
    // With the automatic flag on for both families, AmountRows reads the automatic tables. Those
    // are empty after the reset, so HighestInUse gives -1.
    rows.AutoRows = {true, true};
    for (int family : {0, 1})
        EXPECT_EQ(HighestInUse(rows.AmountRows(family)), -1) << "the automatic tables start without rows";
    // A table the view does not point at reads as empty.
    rows.TargetSegRows = nullptr;
    // With its pointer null, TargetSeg reads as an empty table, and TableRow gives nullptr even
    // for row 0.
    EXPECT_EQ(TableRow(rows.TargetSeg(), 0), nullptr);
}

} // namespace
} // namespace olvo::wizard
