#include "aeq/AeqResultStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::aeq {
namespace {

struct StoreFixture : ::testing::Test {
    AeqResultStore store;
    HandlerContext ctx;
    Correction magn, phase;
    GridRowTable autoMagn = GridRowTable::Empty(kCorrRowsMaxItem);
    GridRowTable autoPhase = GridRowTable::Empty(kCorrRowsMaxItem);

    StoreFixture() { ResetResultStore(store); }
    HandlerActions Take(const ResultSet& r) { return TakeResults(store, r, ctx, magn, phase, autoMagn, autoPhase); }

    static ResultSet IrResult()
    {
        ResultSet r;
        r.ir.present = true;
        r.ir.timeAxis = {-0.2, 0.0, 1.0};
        r.ir.timeLin = {0.0, 1.0, 0.0};
        r.ir.timeLog = {-200.0, 0.0, -200.0};
        r.ir.freqLin = {9.99, 10.0, 1000.0, 22000.0, 22000.01};
        r.ir.freqLog = {1.0, 1.0, 3.0, 4.3, 4.3};
        r.ir.magn = {50.0, 3.0, -4.0, 7.0, -60.0};
        r.ir.phase = {0.0, 1.0, 2.0, 3.0, 0.0};
        r.ir.phaseUnwr = {100.0, -1.0, -2.0, 1.0, -100.0};
        r.ir.groupDly = {99.0, 2.0, 3.0, 4.0, -99.0};
        r.ir.refOffset = 0;
        r.window.AutoCutStartA = -0.01;
        r.window.AutoCutStopA = 0.08;
        r.window.AutoCutStartB = -0.003;
        r.window.AutoCutStopB = 0.004;
        r.window.AutoTaper = 15;
        return r;
    }
};

TEST_F(StoreFixture, ResetLeavesOneZeroAndTheEmptySlots)
{
    EXPECT_EQ(store.curves.IrMagn, std::vector<double>{0.0});
    EXPECT_EQ(store.curves.AeqIirFreq, std::vector<int32_t>{0});
    EXPECT_GT(store.MagnMinTable[2], store.MagnMaxTable[2]);
    EXPECT_GT(store.UnWrMinTable[2], store.UnWrMaxTable[2]);
    EXPECT_GT(store.GroupDlyMinTable[2], store.GroupDlyMaxTable[2]);
    // Before any computation the fits give the default ranges.
    CheckMinMaxPlotUnWrap(store);
    CheckMinMaxPlotGroupDly(store);
    EXPECT_EQ(store.calc[kPlotUnwrapped][1].YMax, 180.0);
    EXPECT_EQ(store.calc[kPlotUnwrapped][1].YMin, -180.0);
    EXPECT_EQ(store.meas[kPlotGroupDelay][2].YMax, 10.0);
    EXPECT_EQ(store.meas[kPlotGroupDelay][2].YMin, -10.0);
}

// Extremes over 10..22000 Hz only; the bounds count, 9.99 and 22000.01 do
// not; values that are not finite are skipped.
TEST_F(StoreFixture, ExtremesScanTheDisplayBand)
{
    ResultSet r = IrResult();
    r.ir.magn[2] = NAN;
    r.ir.groupDly[2] = INFINITY;
    const HandlerActions a = Take(r);
    EXPECT_EQ(store.MagnMaxTable[0], 7.0);
    EXPECT_EQ(store.MagnMinTable[0], 3.0);
    EXPECT_EQ(store.GroupDlyMaxTable[0], 4.0);
    EXPECT_EQ(store.GroupDlyMinTable[0], 2.0);
    // Unwrapped phase in degrees.
    EXPECT_NEAR(store.UnWrMaxTable[0], 57.2957795130823, 1e-12);
    EXPECT_NEAR(store.UnWrMinTable[0], -2.0 * 57.2957795130823, 1e-12);
    EXPECT_TRUE(a.newIrViews);
    EXPECT_TRUE(store.FlagPlotIr);
    EXPECT_EQ(store.IrTimeFirst, -0.2);
    EXPECT_EQ(store.IrTimeLast, 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.calc[kPlotTime][i].XMin, -0.2);
        EXPECT_EQ(store.meas[kPlotTime][i].XMax, 1.0);
        EXPECT_EQ(store.calc[kPlotMagnitude][i].YMin, -15.0);
        EXPECT_EQ(store.meas[kPlotMagnitude][i].XMax, 22000.0);
    }
}

// With Auto Win on, the cut window is the engine's pair of the AEQ mode and
// its curve is built; with it off, the engine's manual pair unless the user
// dragged the markers.
TEST_F(StoreFixture, CutWindowFollowsTheEngineOrTheUser)
{
    ctx.autoWin = true;
    ctx.aeqMode = 1;
    ResultSet r = IrResult();
    Take(r);
    EXPECT_EQ(store.IrCutStart, -0.003);
    EXPECT_EQ(store.IrCutStop, 0.004);
    EXPECT_EQ(store.AutoIrTaper, 15.0);
    EXPECT_EQ(store.curves.IrCWinTimeLin.size(), 144u + 192u + 2u);

    ctx.autoWin = false;
    ctx.aeqMode = 0;
    ResultSet c;
    c.irC.present = true;
    c.window.CutStartA = -0.02;
    c.window.CutStopA = 0.1;
    store.FlagIrCWinMoved = true;
    Take(c);
    EXPECT_FALSE(store.FlagPlotIrCWin);
    EXPECT_EQ(store.IrCutStart, -0.003);  // untouched
    store.FlagIrCWinMoved = false;
    Take(c);
    EXPECT_TRUE(store.FlagPlotIrCWin);
    EXPECT_EQ(store.IrCutStart, -0.02);
    EXPECT_EQ(store.curves.IrCWinTimeLin.size(), 5762u);
}

// A family absent from a report keeps its curves; the correction type picks
// which design arrays are taken.
TEST_F(StoreFixture, AbsentFamiliesKeepTheirCurves)
{
    ResultSet first;
    first.aeq.present = true;
    first.aeq.firTaps = {1.0, 0.5};
    first.aeq.iirFreq = {100};
    first.aeq.iirGain = {20};
    first.aeq.iirQ = {10};
    first.target = {true, {1.0, 2.0}};
    ctx.correctionType = 2;
    Take(first);
    EXPECT_EQ(store.curves.AeqFirTaps, (std::vector<double>{1.0, 0.5}));
    EXPECT_TRUE(store.FlagIirBands);

    ResultSet second;  // only a new design, FIR only
    second.aeq.present = true;
    second.aeq.firTaps = {0.25};
    second.aeq.iirFreq = {999};
    ctx.correctionType = 0;
    Take(second);
    EXPECT_EQ(store.curves.AeqFirTaps, std::vector<double>{0.25});
    EXPECT_EQ(store.curves.AeqIirFreq, std::vector<int32_t>{100});  // type 0 leaves the IIR arrays
    EXPECT_EQ(store.curves.TargetMagn, (std::vector<double>{1.0, 2.0}));

    ctx.correctionType = 1;
    second.aeq.firTaps = {7.0};
    Take(second);
    EXPECT_EQ(store.curves.AeqFirTaps, std::vector<double>{0.25});  // type 1 leaves the taps
    EXPECT_EQ(store.curves.AeqIirFreq, std::vector<int32_t>{999});

    // A present family with nothing in it leaves one zero, never nothing.
    ResultSet empty;
    empty.target = {true, {}};
    Take(empty);
    EXPECT_EQ(store.curves.TargetMagn, std::vector<double>{0.0});
}

TEST_F(StoreFixture, LatencyBoxFollowsItsRule)
{
    ResultSet r;
    r.aeq.present = true;
    r.aeq.latencyMs = 4.123456;
    struct Case {
        bool autoLatency, linear, minimum, phaseOn;
        bool written;
    };
    for (const Case c : {Case{true, false, false, true, true}, Case{false, false, false, true, false},
                         Case{false, true, false, true, false}, Case{false, true, false, false, true},
                         Case{false, false, true, false, true}, Case{false, false, false, false, false}}) {
        ctx.autoLatency = c.autoLatency;
        ctx.linearPhase = c.linear;
        ctx.minimumPhase = c.minimum;
        ctx.phaseCorrOn = c.phaseOn;
        ctx.latencyShown = 5.0;
        const HandlerActions a = Take(r);
        EXPECT_EQ(a.latencyText.has_value(), c.written);
        if (a.latencyText) {
            EXPECT_DOUBLE_EQ(*a.latencyText, 4.12);
        }
    }
}

// Suggestions fill rows 0..n of the automatic table and free the rest;
// more than the table holds are never written.
TEST_F(StoreFixture, SuggestionsFillTheAutomaticRows)
{
    magn.AutoPoints = true;
    magn.AutoRange = true;
    phase.AutoRange = false;
    ResultSet r;
    r.aeq.present = true;
    r.magnCorr.AutoMinFreq = 312.4;
    r.magnCorr.AutoMaxFreq = 17999.5;
    for (int i = 0; i < 4; ++i) {
        r.magnCorr.Suggestions.push_back({1000.0 + i, 0.5, 0.333});
    }
    autoMagn.Rows[7].RowAdded = true;
    HandlerActions a = Take(r);
    EXPECT_EQ(magn.AutoMinFreq, 312.4);
    ASSERT_TRUE(a.rangeTexts[0]);
    EXPECT_EQ(a.rangeTexts[0]->first, 312.0);
    EXPECT_EQ(a.rangeTexts[0]->second, 18000.0);
    EXPECT_FALSE(a.rangeTexts[1]);  // the phase correction's range is its own
    EXPECT_EQ(autoMagn.LastItem, 3);
    EXPECT_TRUE(autoMagn.Rows[3].RowAdded);
    EXPECT_FALSE(autoMagn.Rows[4].RowAdded);
    EXPECT_FALSE(autoMagn.Rows[7].RowAdded);
    EXPECT_EQ(store.curves.MagnCorrSugFreq.size(), 4u);
    EXPECT_TRUE(a.fillAutoCorrMagn);
    EXPECT_FALSE(a.fillAutoCorrPhase);

    r.magnCorr.Suggestions.assign(14, CorrBand{});
    Take(r);
    EXPECT_EQ(autoMagn.LastItem, 9);
    EXPECT_EQ(store.curves.MagnCorrSugFreq.size(), 10u);
}

struct FitCase {
    double max, min;
    double yMax, yMin;
};

TEST(PlotRanges, FitRules)
{
    for (const FitCase c : {FitCase{0, 0, 180, -180}, FitCase{180, -10, 360, -180}, FitCase{200, -370, 360, -540},
                            FitCase{0, -180, 180, -360}}) {
        const auto [lo, hi] = PhaseFit(c.max, c.min);
        EXPECT_EQ(hi, c.yMax);
        EXPECT_EQ(lo, c.yMin);
    }
    for (const FitCase c : {FitCase{5, -3, 10, -10}, FitCase{-25, 0, -20, -10}, FitCase{20, 12, 30, 0},
                            FitCase{7, 2.5, 10, -10}, FitCase{27, 12, 30, 0}}) {
        const auto [lo, hi] = GroupDelayFit(c.max, c.min);
        EXPECT_EQ(hi, c.yMax) << c.max;
        EXPECT_EQ(lo, c.yMin) << c.min;
    }
}

TEST(PlotRanges, CalculationMeasurementAndVerification)
{
    AeqResultStore s;
    ResetResultStore(s);
    s.UnWrMaxTable = {10, 200, -180, 0, 0, 0};
    s.UnWrMinTable = {-5, 0, 180, -370, 0, 0};
    FitUnwrapRanges(s);
    EXPECT_EQ(s.calc[kPlotUnwrapped][0].YMax, 360.0);
    EXPECT_EQ(s.calc[kPlotUnwrapped][2].YMin, -540.0);
    EXPECT_EQ(s.calc[kPlotUnwrapped][1].YMinDefault, -540.0);
    // The measurement plots fit the measured IR alone.
    EXPECT_EQ(s.meas[kPlotUnwrapped][0].YMax, 180.0);
    EXPECT_EQ(s.meas[kPlotUnwrapped][0].YMin, -180.0);
    s.GroupDlyMaxTable = {27, 20, -30, 12, 15, 14};
    s.GroupDlyMinTable = {12, 13, 30, 15, 14, 16};
    CheckMinMaxPlotGroupDly(s);
    EXPECT_EQ(s.calc[kPlotGroupDelay][0].YMax, 30.0);
    EXPECT_EQ(s.calc[kPlotGroupDelay][0].YMin, 0.0);
    SetGroupDelayDefaultRanges(s);
    EXPECT_EQ(s.meas[kPlotGroupDelay][1].YMaxDefault, 10.0);

    SetListenVerifyDefaultRanges(s);
    for (const PlotFamilyRanges* f : {&s.listen, &s.verify}) {
        EXPECT_EQ(f->IrXDefaultMin, -0.1);
        EXPECT_EQ((*f)[kPlotTime][2].XMax, 0.1);
        EXPECT_EQ((*f)[kPlotMagnitude][1].YMax, 15.0);
        EXPECT_EQ((*f)[kPlotMagnitude][1].XMax, 22000.0);
        EXPECT_EQ((*f)[kPlotUnwrapped][0].YMin, -180.0);
        EXPECT_EQ((*f)[kPlotGroupDelay][0].YMax, 180.0);
    }
}

// The IIR rows: codes beyond their tables brought within them, rows after
// the last band emptied, no more than the table's 50 rows written.
TEST(IirRows, FillFromTheDesignedBands)
{
    AeqResultStore s;
    ResetResultStore(s);
    GridRowTable rows = GridRowTable::Empty(kIirRowsMaxItem);
    s.curves.AeqIirFreq = {10, 22000, 1000, 500};
    s.curves.AeqIirGain = {64, 0, 31, 30};
    s.curves.AeqIirQ = {120, 0, 16, -3};
    FillIirRows(s, rows, ',');
    EXPECT_EQ(rows.LastItem, 3);
    EXPECT_EQ(rows.SelectedItem, -1);
    EXPECT_EQ(rows.Rows[0].strCol1, "20");
    EXPECT_EQ(rows.Rows[0].strCol2, "15");
    EXPECT_EQ(rows.Rows[0].strCol3, "128");
    EXPECT_EQ(rows.Rows[1].strCol1, "20000");
    EXPECT_EQ(rows.Rows[1].strCol2, "-15");
    EXPECT_EQ(rows.Rows[1].strCol3, "0,4");
    EXPECT_EQ(rows.Rows[2].strCol2, "0,5");
    EXPECT_EQ(rows.Rows[3].strCol3, "0,4");  // a Q code below the table is its first entry
    EXPECT_TRUE(rows.Rows[2].RowAdded && rows.Rows[2].RowEnabled && !rows.Rows[2].RowSelected);
    EXPECT_EQ(s.curves.AeqIirFreq[0], 20);
    EXPECT_EQ(s.curves.AeqIirGain[0], 60);
    EXPECT_EQ(s.curves.AeqIirQ[0], 100);

    // A design with fewer bands empties the rows behind the last.
    s.curves.AeqIirFreq = {100};
    s.curves.AeqIirGain = {30};
    s.curves.AeqIirQ = {16};
    FillIirRows(s, rows, '.');
    EXPECT_EQ(rows.LastItem, 0);
    EXPECT_EQ(rows.Rows[1], GridRow{});
    EXPECT_EQ(rows.Rows[0].strCol3, "1");

    // Beyond the table's rows nothing is written.
    s.curves.AeqIirFreq.assign(60, 1000);
    s.curves.AeqIirGain.assign(60, 30);
    s.curves.AeqIirQ.assign(60, 16);
    FillIirRows(s, rows, '.');
    EXPECT_EQ(rows.LastItem, 49);
    EXPECT_EQ(rows.Rows.size(), 50u);

    // The arrays' empty state (one band at 0 Hz) shows no band.
    s.curves.AeqIirFreq = {0};
    s.curves.AeqIirGain = {0};
    s.curves.AeqIirQ = {0};
    FillIirRows(s, rows, '.');
    EXPECT_EQ(rows.LastItem, -1);
    EXPECT_FALSE(rows.Rows[0].RowAdded);
}

} // namespace
} // namespace olvo::aeq
