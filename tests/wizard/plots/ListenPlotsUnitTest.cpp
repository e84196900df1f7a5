// The pure parts of the listen and verify plots: their trace tables and
// defaults, the listen trace files, which curve each trace draws, the
// auto-fit rules and the start-up ranges.

#include "wizard/plots/ListenCurves.h"
#include "wizard/plots/PlotTraceTables.h"
#include "wizard/plots/TraceCatalog.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace olvo {
namespace {

// The names of a kind's traces from the first drawn to the last (on top).
QStringList DrawingOrder(const PlotTraceTables& t, int kind)
{
    // Positions are walked from the kind's last one down to 0, and TraceAtPosition turns each
    // position into a trace index, so the trace at position 0, the one on top, comes out last.
    QStringList out;
    for (int p = t.Last(kind); p >= 0; --p)
        out << t.Trace(kind, t.TraceAtPosition(kind, p)).TraceName;
    return out;
}

// Resize takes each kind's last trace index, not its count, and refuses any kind past the family's
// catalogue; the defaults are only checked after a Resize that succeeded.
TEST(ListenTraceTables, CountsDefaultsAndDrawingOrderPerFamily)
{
    PlotTraceTables listen(PlotFamily::Listen);
    // A last index of 8 would ask for nine magnitude traces.
    EXPECT_FALSE(listen.Resize({2, 8, 4, 4, 4}));   // beyond the catalogue's eight magnitude traces
    // Here only the unwrapped-phase kind is one past its five traces, which is enough for the
    // whole call to fail.
    EXPECT_FALSE(listen.Resize({2, 7, 4, 5, 4}));
    ASSERT_TRUE(listen.Resize({2, 7, 4, 4, 4}));
    // The default colour tables fill each trace's colour text; passing no visibility file leaves
    // every flag at -1.
    listen.SetDefaultTables(TraceColorTables(), std::nullopt);
    // Every trace shown after the set-up; the visibility defaults come with
    // a missing visibility file.
    for (int k = 0; k < 5; ++k)
        for (int16_t v : listen.KindVisibility(k))
            EXPECT_EQ(v, -1) << k;
    // Read left to right as bottom to top: IR-C Equalized is drawn last and so covers the other
    // two time traces.
    EXPECT_EQ(DrawingOrder(listen, 0), QStringList({"AEQ", "IR-C", "IR-C Equalized"}));
    EXPECT_EQ(DrawingOrder(listen, 1), QStringList({"Target + PostEQ", "PostEQ", "Target", "AEQ", "IR-C",
                                                    "IR-C Equalized", "IR-CS", "IR-CS Equalized"}));
    for (int k : {2, 3, 4})
        EXPECT_EQ(DrawingOrder(listen, k), QStringList({"AEQ", "IR-C", "IR-C Equalized", "IR-CS", "IR-CS Equalized"}));
    // The colour text is the default table's slot value written as decimal text.
    EXPECT_EQ(listen.Trace(1, 2).TraceColorText, QStringLiteral("65280"));   // "Target": slot 8
    EXPECT_EQ(listen.Trace(4, 1).TraceColorText, QStringLiteral("8454143")); // "IR-CS": slot 7
    // After this call -1 still means shown and 0 means hidden, now with the listen family's
    // per-kind choices.
    listen.SetDefaultVisibility();
    EXPECT_EQ(listen.KindVisibility(0), (std::vector<int16_t>{-1, -1, -1}));
    // Of the eight magnitude traces only those at index 1 and 7 stay shown.
    EXPECT_EQ(listen.KindVisibility(1), (std::vector<int16_t>{0, -1, 0, 0, 0, 0, 0, -1}));
    for (int k : {2, 3, 4})
        EXPECT_EQ(listen.KindVisibility(k), (std::vector<int16_t>{0, -1, 0, 0, -1}));

    PlotTraceTables verify(PlotFamily::Verify);
    // Listen counts are refused by the verify family, whose frequency kinds hold six traces each.
    EXPECT_FALSE(verify.Resize({2, 7, 4, 4, 4}));
    ASSERT_TRUE(verify.Resize({2, 5, 5, 5, 5}));
    // A fresh table is used so the three-trace time limit is checked on its own: last index 3 asks
    // for four.
    EXPECT_FALSE(PlotTraceTables(PlotFamily::Verify).Resize({3, 5, 5, 5, 5}));
    verify.SetDefaultTables(TraceColorTables(), std::nullopt);
    // Index order, trace 0 on top, all shown.
    EXPECT_EQ(verify.Positions()[1], (std::vector<int16_t>{0, 1, 2, 3, 4, 5}));
    // Position 2 holds trace 2 and is drawn first, so IR-C Before, trace 0, ends up on top.
    EXPECT_EQ(DrawingOrder(verify, 0), QStringList({"IR-C Equalized", "IR-C After", "IR-C Before"}));
    EXPECT_EQ(verify.KindVisibility(3), std::vector<int16_t>(6, -1));
    EXPECT_EQ(verify.Trace(2, 3).TraceColorText, QStringLiteral("65280"));   // "IR-CS After": slot 8
    EXPECT_EQ(verify.Trace(0, 1).TraceColorText, QStringLiteral("255"));     // "IR-C After": slot 3

    // The two families' tables are their own: new colours reach each through its list.
    TraceColors c = DefaultTraceColors();
    // Only slot 3 changes, and only the listen tables are refreshed with it.
    c[3] = 0x123456;
    listen.RefreshColours(TraceColorTables(c));
    // AEQ is magnitude trace 3 and takes its curve colour from the changed slot.
    EXPECT_EQ(listen.Curve(1, 3).CurveColor, 0x123456u);   // "AEQ"
    // The verify tables never received RefreshColours, so their curve colour is still 0.
    EXPECT_EQ(verify.Curve(1, 1).CurveColor, 0u);
}

TEST(ListenTraceFiles, PathsRoundTripFixtureShortAndDamaged)
{
    // The temporary directory and everything written under it go away when the test ends.
    QTemporaryDir dir;
    // Every trace file path lands in the Tmp subfolder, which has to exist before any write.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Tmp")));
    // The listen family's last indices, giving 3 + 8 + 5 + 5 + 5 = 26 values per file.
    const std::array<int, 5> last = {2, 7, 4, 4, 4};
    // The bool picks the file: false gives the visibility file, true the position file, with the
    // number appended to the name.
    EXPECT_EQ(TraceFilePath(PlotFamily::Listen, dir.path(), 2, false),
              dir.path() + QStringLiteral("/Tmp/PlotTracesListen2.tmp"));
    EXPECT_EQ(TraceFilePath(PlotFamily::Listen, dir.path(), 0, true),
              dir.path() + QStringLiteral("/Tmp/PlotPosTracesListen0.tmp"));
    // For the calculation family the position path is the same one PlotPosTracesPath builds.
    EXPECT_EQ(TraceFilePath(PlotFamily::Calculation, dir.path(), 1, true), PlotPosTracesPath(dir.path(), 1));
    // The verify family has no visibility file, so the path comes back empty.
    EXPECT_TRUE(TraceFilePath(PlotFamily::Verify, dir.path(), 1, false).isEmpty());

    // A hand-made order file of the listen counts: 26 values, 52 bytes.
    const PerKindValues order = {std::vector<int16_t>{1, 2, 0}, {3, 1, 5, 4, 2, 6, 7, 0}, {3, 1, 4, 2, 0},
                                 {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}};
    // The kinds' values are laid end to end, two bytes each, with no header, so 26 values take
    // exactly 52 bytes.
    QByteArray fixture = QByteArray::fromHex("010002000000"                          // time
                                             "03000100050004000200060007000000"      // magnitude
                                             "03000100040002000000"                  // phase
                                             "00000100020003000400"                  // unwrapped phase
                                             "04000300020001000000");                // group delay
    ASSERT_EQ(fixture.size(), 52);
    EXPECT_EQ(EncodeTraceValues(order), fixture);
    const QString posPath = TraceFilePath(PlotFamily::Listen, dir.path(), 1, true);
    {
        // QFile closes in its destructor at the end of this block, so the bytes are on disk before
        // the read below.
        QFile f(posPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixture);
    }
    EXPECT_EQ(ReadTracePositionFile(posPath, last), order);
    // Visibility flags are -1 or 0 only, in the same per-kind sizes as the order file.
    const PerKindValues shown = {std::vector<int16_t>{-1, -1, 0}, std::vector<int16_t>(8, 0),
                                 std::vector<int16_t>{0, -1, 0, 0, -1}, std::vector<int16_t>(5, -1),
                                 std::vector<int16_t>(5, 0)};
    const QString visPath = TraceFilePath(PlotFamily::Listen, dir.path(), 1, false);
    ASSERT_TRUE(WriteTraceFile(visPath, shown));
    // A visibility file has the same 52-byte layout as a position file.
    EXPECT_EQ(QFile(visPath).size(), 52);
    EXPECT_EQ(ReadTraceVisibilityFile(visPath, last), shown);

    struct Damage {
        const char* what;
        QByteArray raw;
        bool positions;
    };
    // Byte 6 is the first byte of the first magnitude value, just past the three time values.
    QByteArray notPermutation = fixture;
    notPermutation[6] = 1;   // the magnitude's trace 0 at position 1 twice
    QByteArray badFlag = EncodeTraceValues(shown);
    // Changing one byte of the first time flag, which is -1, leaves a value that is neither 0 nor
    // -1.
    badFlag[0] = 1;
    // Each damaged file must be refused: a size other than 52 bytes, a repeated position, or a
    // flag outside 0 and -1.
    for (const Damage& d : std::vector<Damage>{{"short", fixture.left(50), true},
                                               {"calculation size read as listen", QByteArray(40, '\0'), false},
                                               {"not a permutation", notPermutation, true},
                                               {"flag neither 0 nor -1", badFlag, false}}) {
        SCOPED_TRACE(d.what);
        // One path serves every case; Truncate keeps a longer earlier write from leaving bytes
        // behind a shorter one.
        const QString path = dir.filePath(QStringLiteral("Tmp/damaged.tmp"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.raw);
        // The file is closed so its contents are flushed before the reader opens the same path.
        f.close();
        // A refused file reads back as an empty result, which converts to false.
        EXPECT_FALSE(d.positions ? ReadTracePositionFile(path, last) : ReadTraceVisibilityFile(path, last));
    }
}

ListenCurveSet NumberedSet()
{
    // Each array starts with its own number, so a lookup shows which it took.
    ListenCurveSet s;
    // The time arrays hold axis, linear and decibel values in that order, so -1, 0.5 and -3 tell
    // them apart.
    s.irCTime = {{-1.0, 0.0}, {0.5, 0.4}, {-3, -4}};
    s.aeqTime = {{-2.0, 0.0}, {0.6, 0.4}, {-6, -4}};
    s.irCEqualizedTime = {{-3.0, 0.0}, {0.7, 0.4}, {-9, -4}};
    // The axes hold a linear and a log array; measurement starts at 100 and 2, correction at 10
    // and 1.
    s.measurementAxis = {{100, 200}, {2, 2.3}};
    s.correctionAxis = {{10, 20, 30}, {1, 1.3, 1.5}};
    // The frequency curves run in kind order, so kind k of a set built from base starts at base +
    // k, for example 23 for IR-CS unwrapped phase.
    auto curves = [](double base) {
        return ResultFrequencyCurves{{base + 1, 0}, {base + 2, 0}, {base + 3, 0}, {base + 4, 0}};
    };
    s.irC = curves(10);
    s.irCS = curves(20);
    s.aeq = curves(30);
    s.irCEqualized = curves(40);
    s.irCSEqualized = curves(50);
    // Target, PostEQ and Target + PostEQ are single curves drawn only in magnitude.
    s.target = {61, 0};
    s.postEq = {62, 0};
    s.targetPostEq = {63, 0};
    return s;
}

TEST(ListenTraceCurves, EachTraceDrawsItsCurveOnItsAxis)
{
    const ListenCurveSet l = NumberedSet();
    VerifyCurveSet v;
    v.afterIr = {0.8};
    v.afterIrLevel = {-12};
    v.afterTimeAxis = {-4.0};
    v.afterAxis = {{1000}, {3}};
    v.afterC = {{71}, {72}, {73}, {74}};
    v.afterCS = {{81}, {82}, {83}, {84}};
    struct Case {
        bool verify;
        int kind, trace;
        bool linear;
        double y0, x0;
    };
    // Worked example: listen magnitude trace 1 with linear false expects 21 from IR-CS on the
    // measurement log axis (2), while trace 3 with linear true expects 31 from AEQ on the
    // correction linear axis (10).
    const std::vector<Case> cases = {
        {false, 0, 0, true, 0.5, -1},  {false, 0, 1, false, -6, -2},  {false, 0, 2, true, 0.7, -3},
        {false, 1, 0, true, 11, 100},  {false, 1, 1, false, 21, 2},   {false, 1, 2, false, 61, 1},
        {false, 1, 3, true, 31, 10},   {false, 1, 4, true, 41, 10},   {false, 1, 5, false, 62, 1},
        {false, 1, 6, true, 63, 10},   {false, 1, 7, false, 51, 1},   {false, 2, 0, true, 12, 100},
        {false, 3, 1, false, 23, 2},   {false, 4, 2, true, 34, 10},   {false, 3, 3, true, 43, 10},
        {false, 2, 4, false, 52, 1},   {true, 0, 0, false, -3, -1},   {true, 0, 1, true, 0.8, -4},
        {true, 0, 1, false, -12, -4},  {true, 0, 2, false, -9, -3},   {true, 1, 0, true, 11, 100},
        {true, 1, 1, false, 71, 3},    {true, 2, 2, true, 22, 100},   {true, 3, 3, true, 83, 1000},
        {true, 4, 4, false, 44, 1},    {true, 1, 5, true, 51, 10},    {true, 4, 1, true, 74, 1000},
    };
    for (const Case& c : cases) {
        // The case is packed into one number, for example 1311 for verify, kind 3, trace 1,
        // linear.
        SCOPED_TRACE(c.verify * 1000 + c.kind * 100 + c.trace * 10 + c.linear);
        const auto curve = c.verify ? VerifyTraceCurve(l, v, c.kind, c.trace, c.linear)
                                    : ListenTraceCurve(l, c.kind, c.trace, c.linear);
        // An ASSERT is used because the two checks below dereference the curve.
        ASSERT_TRUE(curve.has_value());
        EXPECT_EQ(curve->y[0], c.y0);
        EXPECT_EQ(curve->x[0], c.x0);
    }
    // The time kind has only traces 0 to 2 and there is no kind 5, so these lookups return
    // nothing.
    EXPECT_FALSE(ListenTraceCurve(l, 0, 3, true));
    EXPECT_FALSE(ListenTraceCurve(l, 2, 5, true));
    EXPECT_FALSE(ListenTraceCurve(l, 5, 0, true));
    // Verify magnitude has six traces, so index 6 is out of range.
    EXPECT_FALSE(VerifyTraceCurve(l, v, 1, 6, true));
    EXPECT_FALSE(VerifyTraceCurve(l, v, 0, 3, true));
    EXPECT_FALSE(VerifyTraceCurve(l, VerifyCurveSet{}, 1, 1, true));   // no After curve yet

    // The fits scan every curve of the kind, shown or not.
    EXPECT_EQ(ListenFitCurves(l, 1).size(), 8U);
    EXPECT_EQ(ListenFitCurves(l, 4).size(), 5U);
    EXPECT_EQ(ListenFitCurves(l, 4)[4][0], 54);
    EXPECT_TRUE(ListenFitCurves(l, 2).empty());
    const auto verifyMagn = VerifyFitCurves(l, v, 1);
    ASSERT_EQ(verifyMagn.size(), 6U);
    // Verify magnitude puts the After curves at index 1 and 3, and IR-CS Equalized at index 5.
    EXPECT_EQ(verifyMagn[1][0], 71);
    EXPECT_EQ(verifyMagn[3][0], 81);
    EXPECT_EQ(verifyMagn[5][0], 51);
}

TEST(ListenTraceCurves, TheEmptyPageKeepsOnlyTheIrCSamples)
{
    ListenCurveSet l = NumberedSet();
    // Only the IR-C linear samples survive; every other array becomes the single value 0.0.
    l.Empty();
    EXPECT_EQ(l.irCTime.linear, (std::vector<double>{0.5, 0.4}));
    for (const std::vector<double>* v : {&l.irCTime.axis, &l.irCTime.decibel, &l.aeqTime.linear, &l.correctionAxis.log,
                                         &l.measurementAxis.linear, &l.irCSEqualized.groupDelay, &l.targetPostEq})
        EXPECT_EQ(*v, std::vector<double>{0.0});
    // Nothing can be drawn: every axis has one point.
    for (int kind = 0; kind < 5; ++kind)
        for (int t = 0; t < TraceCount(PlotFamily::Listen, kind); ++t)
            EXPECT_EQ(ListenTraceCurve(l, kind, t, true)->x.size(), 1U);
    VerifyCurveSet v;
    v.Empty();
    EXPECT_EQ(v.afterCS.unwrappedPhase, std::vector<double>{0.0});
    EXPECT_EQ(v.afterTimeAxis, std::vector<double>{0.0});
}

TEST(ListenFits, MagnitudeUnwrappedPhaseAndGroupDelay)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* what;
        int kind;
        std::vector<std::vector<double>> curves;
        double low, high;
    };
    const std::vector<Case> cases = {
        {"magnitude -37.4..+8.5", 1, {{-37.4, 0.0}, {8.5}}, -38, 10},
        {"magnitude all 0", 1, {{0.0}, {0.0}}, -1, 1},
        {"magnitude -23.4..+6.5", 1, {{-23.4, 6.5}}, -24, 8},
        {"magnitude +2..+5 keeps 0 dB", 1, {{2, 5}, {3}}, -1, 6},
        {"magnitude half to even", 1, {{-2.5, 1.5}}, -4, 2},
        {"unwrapped -500..+250", 3, {{-500}, {250}}, -540, 360},
        {"unwrapped +10..+250", 3, {{10, 250}}, -180, 360},
        {"unwrapped -200..+400", 3, {{-200, 400}}, -360, 540},
        {"unwrapped all 0", 3, {{0}}, -180, 180},
        {"group delay -5..+12", 4, {{-5, 12}}, -10, 20},
        {"group delay +3..+25", 4, {{3, 25}}, 10, 30},
        {"group delay -3.5..+12", 4, {{-3.5}, {12}}, -10, 20},
        {"group delay +4..+12", 4, {{4, 12}}, 10, 20},
        // Without height (both limits 20, both 10): widened one step down.
        {"group delay +11..+19", 4, {{11, 19}}, 10, 20},
        {"group delay +3..+8", 4, {{3, 8}}, 0, 10},
        {"unwrapped extremes bounded", 3, {{1e12, -1e300}}, -32760, 32760},
        {"unwrapped infinite", 3, {{inf, -inf}}, -32760, 32760},
        {"group delay extremes bounded", 4, {{5e9, -7e9}}, -32760, 32760},
        {"magnitude bounded, not a number passed over", 1, {{nan, 1e20, -inf}}, -32760, 32760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The spans view the vectors held in cases, which live longer than this loop body.
        std::vector<std::span<const double>> spans;
        for (const std::vector<double>& v : c.curves)
            spans.push_back(v);
        const auto range = c.kind == 1 ? FitMagnitudeRange(spans)
                           : c.kind == 3 ? FitUnwrappedRange(spans)
                                         : FitGroupDelayRange(spans);
        // Even infinite or not-a-number input has to give a finite range whose low end sits below
        // its high end.
        EXPECT_TRUE(std::isfinite(range.first) && std::isfinite(range.second));
        EXPECT_LT(range.first, range.second);
        EXPECT_EQ(range.first, c.low);
        EXPECT_EQ(range.second, c.high);
    }
    // The window's own fit of the verify group delay: from 0 up, one step below.
    const std::vector<double> gd = {12, 27};
    EXPECT_EQ(FitVerifyGroupDelayRange({gd}), std::make_pair(0.0, 30.0));
    const std::vector<double> small = {2.5, 7};
    EXPECT_EQ(FitVerifyGroupDelayRange({small}), std::make_pair(-10.0, 10.0));
    const std::vector<double> zeros = {0};
    EXPECT_EQ(FitVerifyGroupDelayRange({zeros}), std::make_pair(-10.0, 10.0));
    EXPECT_EQ(FitUnwrappedRange({zeros}), std::make_pair(-180.0, 180.0));
    // A curve longer than a 16-bit point index is scanned to its end.
    std::vector<double> longCurve(40000, 1.0);
    longCurve.back() = 33.0;
    EXPECT_EQ(FitMagnitudeRange({longCurve}).second, 34.0);
}

TEST(ListenFits, StartRangesOfBothFamilies)
{
    PlotRangeTables r;
    double tMin = 0, tMax = 0;
    // SetPlotStartRanges fills the time limits through its two references as well as the range
    // records.
    SetPlotStartRanges(r, tMin, tMax);
    EXPECT_EQ(tMin, -0.1);
    EXPECT_EQ(tMax, 0.1);
    // Each kind has three records, and all three start from the same ranges.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Record(0, i)->XMin, -0.1);
        EXPECT_EQ(r.Record(0, i)->XMax, 0.1);
        EXPECT_EQ(r.Record(1, i)->XMin, 10.0);
        EXPECT_EQ(r.Record(1, i)->XMax, 22000.0);
        EXPECT_EQ(r.Record(1, i)->YMin, -15.0);
        EXPECT_EQ(r.Record(1, i)->YMax, 15.0);
        // Both phase kinds open at -180 below, with 180 as the default top.
        for (int k : {3, 4}) {
            EXPECT_EQ(r.Record(k, i)->YMin, -180.0);
            EXPECT_EQ(r.Record(k, i)->YMaxDefault, 180.0);
        }
    }
}

} // namespace
} // namespace olvo
