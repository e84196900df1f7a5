// The pure parts of the wizard's plots: the trace catalogue and its helpers,
// the trace tables with their defaults and trace files, the selector's
// ordering rules, and which curve each trace draws.

#include "wizard/plots/PlotTraceTables.h"
#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/UCPlotCalcolate.h"
#include "wizard/plots/UCSelTrace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace olvo {
namespace {

// Converts the catalogue's C strings to QStrings so that they compare directly with List's output.
std::vector<QString> Names(PlotFamily family, int kind)
{
    std::vector<QString> out;
    for (const char* n : TraceNames(family, kind))
        out.push_back(QString::fromLatin1(n));
    return out;
}

std::vector<QString> List(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* n : names)
        out.push_back(QString::fromLatin1(n));
    return out;
}

// Each case lists a family and kind's trace names in order and the colour slot each trace takes.
TEST(TraceCatalog, NamesAndColoursOfEveryFamily)
{
    struct Case {
        PlotFamily family;
        int kind;
        std::vector<QString> names;
        std::vector<int> colourSlots;
    };
    const std::vector<Case> cases = {
        {PlotFamily::Calculation, 0, List({"IR", "IR-C", "IR-C Win", "AEQ", "IR-C Equalized"}), {0, 1, 2, 3, 4}},
        {PlotFamily::Calculation, 1,
         List({"IR", "IR-C", "IR-S", "IR-CS", "Target", "AEQ", "IR-C Equalized", "PostEQ", "Target + PostEQ",
               "IR-CS Equalized"}),
         {0, 1, 6, 7, 8, 3, 4, 9, 10, 5}},
        {PlotFamily::Calculation, 4, List({"IR", "IR-C", "IR-S", "IR-CS", "AEQ", "IR-C Equalized", "IR-CS Equalized"}),
         {0, 1, 6, 7, 3, 4, 5}},
        {PlotFamily::Listen, 0, List({"IR-C", "AEQ", "IR-C Equalized"}), {1, 3, 4}},
        {PlotFamily::Listen, 1,
         List({"IR-C", "IR-CS", "Target", "AEQ", "IR-C Equalized", "PostEQ", "Target + PostEQ", "IR-CS Equalized"}),
         {1, 7, 8, 3, 4, 9, 10, 5}},
        {PlotFamily::Listen, 2, List({"IR-C", "IR-CS", "AEQ", "IR-C Equalized", "IR-CS Equalized"}), {1, 7, 3, 4, 5}},
        {PlotFamily::Verify, 0, List({"IR-C Before", "IR-C After", "IR-C Equalized"}), {1, 3, 4}},
        {PlotFamily::Verify, 3,
         List({"IR-C Before", "IR-C After", "IR-CS Before", "IR-CS After", "IR-C Equalized", "IR-CS Equalized"}),
         {1, 3, 7, 8, 4, 5}},
    };
    TraceColors colours;
    // Slot i gets the colour 1000 + i, so each colour a table returns shows which slot it came
    // from; for example slot 7 gives 1007.
    for (int i = 0; i < kTraceColorSlots; ++i)
        colours[static_cast<size_t>(i)] = 1000u + static_cast<uint32_t>(i);
    const TraceColorTables tables(colours);
    for (const Case& c : cases) {
        // Family and kind are folded into one number so that a failure names its case; this relies
        // on kinds staying below 10.
        SCOPED_TRACE(static_cast<int>(c.family) * 10 + c.kind);
        EXPECT_EQ(Names(c.family, c.kind), c.names);
        ASSERT_EQ(tables.Colours(c.family, c.kind).size(), c.colourSlots.size());
        for (size_t i = 0; i < c.colourSlots.size(); ++i)
            EXPECT_EQ(tables.Colour(c.family, c.kind, static_cast<int>(i)), 1000u + c.colourSlots[i]);
        // No colour beyond the list.
        EXPECT_EQ(tables.Colour(c.family, c.kind, static_cast<int>(c.colourSlots.size())), 0u);
    }
    // Calculation kind 5 has no traces at all.
    EXPECT_TRUE(TraceNames(PlotFamily::Calculation, 5).empty());
    // These pin the default colours of a few named slots.
    EXPECT_EQ(DefaultTraceColors()[kTargetColorSlot], 65280u);
    EXPECT_EQ(DefaultTraceColors()[kPostEqColorSlot], 16711680u);
    EXPECT_EQ(DefaultTraceColors()[2], 33023u);
}

TEST(TraceCatalog, LongNamesPerFamily)
{
    const QString win = QStringLiteral("IR Cut Window");
    // The lookup depends on the family and is exact. An unknown or lower-case name gives an empty
    // string, and "IR-C Win" returns the window name the caller passes in.
    EXPECT_EQ(TraceLongName(PlotFamily::Calculation, QStringLiteral("IR-C"), win), QStringLiteral("IR Cut"));
    EXPECT_EQ(TraceLongName(PlotFamily::Calculation, QStringLiteral("IR-C Win"), win), win);
    EXPECT_EQ(TraceLongName(PlotFamily::Listen, QStringLiteral("IR-CS"), win), QStringLiteral("IR Cut Smooth"));
    EXPECT_EQ(TraceLongName(PlotFamily::Calculation, QStringLiteral("IR-S"), win), QString());
    EXPECT_EQ(TraceLongName(PlotFamily::Calculation, QStringLiteral("ir-c"), win), QString());
    EXPECT_EQ(TraceLongName(PlotFamily::Verify, QStringLiteral("IR"), win), QString());
    EXPECT_EQ(TraceLongName(PlotFamily::Verify, QStringLiteral("IR-CS After"), win),
              QStringLiteral("IR Cut Smooth After"));
    EXPECT_EQ(TraceLongName(PlotFamily::Verify, QStringLiteral("IR-C Win"), win), QString());
}

TEST(TraceCatalog, LevelRangeNearestHalfDbAndRememberedItem)
{
    TraceLevelTables levels;
    // The range never falls inside [-20, 20]: MaxLevel is the larger of -20 and every trace
    // maximum, and MinLevel is the smaller of 20 and every trace minimum.
    EXPECT_EQ(GetTraceMinMax(levels).MaxLevel, -20.0);
    EXPECT_EQ(GetTraceMinMax(levels).MinLevel, 20.0);
    levels.TraceMaxLevels.fill(-25.0);
    levels.TraceMinLevels.fill(25.0);
    EXPECT_EQ(GetTraceMinMax(levels).MaxLevel, -20.0);
    EXPECT_EQ(GetTraceMinMax(levels).MinLevel, 20.0);
    levels.TraceMaxLevels[7] = 6.5;
    levels.TraceMinLevels[3] = -31.0;
    EXPECT_EQ(GetTraceMinMax(levels).MaxLevel, 6.5);
    EXPECT_EQ(GetTraceMinMax(levels).MinLevel, -31.0);

    struct Case {
        double level;
        int index;
    };
    // Index = (level + 50)·2, rounded and limited to 0..200. For example 0.3 gives 100.6 and so
    // 101, and -49.7 gives 0.6 and so 1. In both tested ties (3.25 gives 106.5, -49.75 gives 0.5)
    // the lower index is chosen.
    for (const Case& c : std::vector<Case>{{-60, 0}, {60, 200}, {0, 100}, {0.2, 100}, {3.25, 106}, {-49.75, 0},
                                           {-49.7, 1}, {50, 200}, {0.3, 101}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(NearestHalfDbIndex(c.level), c.index);
    }

    DeviceAeqItemRecord record;
    // A fresh record matches only the empty pair. The match is exact, so a different case or a
    // trailing space fails.
    EXPECT_TRUE(IsRememberedAeqItem(record, QString(), QString()));
    EXPECT_FALSE(IsRememberedAeqItem(record, QStringLiteral("S"), QString()));
    RememberAeqItem(record, QStringLiteral("Hall"), QStringLiteral("Mix"));
    EXPECT_TRUE(IsRememberedAeqItem(record, QStringLiteral("Hall"), QStringLiteral("Mix")));
    EXPECT_FALSE(IsRememberedAeqItem(record, QStringLiteral("Hall"), QStringLiteral("mix")));
    EXPECT_FALSE(IsRememberedAeqItem(record, QStringLiteral("Hall "), QStringLiteral("Mix")));
}

TEST(PlotTraceTables, DefaultsPositionsAndSelectorHandOver)
{
    PlotTraceTables t;
    // Each entry is a kind's last trace index (5, 10, 7, 7 and 7 traces). A rejected sizing leaves
    // the tables unsized.
    EXPECT_FALSE(t.Resize({5, 9, 6, 6, 6}));
    EXPECT_FALSE(t.Resize({4, 9, 6, -1, 6}));
    EXPECT_FALSE(t.Sized());
    ASSERT_TRUE(t.Resize({4, 9, 6, 6, 6}));
    t.SetDefaultTables(TraceColorTables(), std::nullopt);
    // After the set-up every trace but "IR-S" of the frequency kinds is shown.
    EXPECT_EQ(t.Trace(0, 2).Visible, -1);
    // Visible is -1 for a shown trace and 0 for a hidden one; trace 2 of kind 1 is "IR-S".
    EXPECT_EQ(t.Trace(1, 2).Visible, 0);
    EXPECT_EQ(t.Trace(3, 5).Visible, -1);
    EXPECT_EQ(t.Trace(1, 4).TraceName, QStringLiteral("Target"));
    // The colour text is the slot's colour written in decimal.
    EXPECT_EQ(t.Trace(1, 4).TraceColorText, QStringLiteral("65280"));
    t.SetDefaultVisibility();
    // The default visibility shows IR, IR-C and IR-C Win on the time kind, and only IR-CS and
    // IR-CS Equalized on the frequency kinds.
    EXPECT_EQ(t.KindVisibility(0), (std::vector<int16_t>{-1, -1, -1, 0, 0}));
    EXPECT_EQ(t.KindVisibility(1), (std::vector<int16_t>{0, 0, 0, -1, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(t.KindVisibility(4), (std::vector<int16_t>{0, 0, 0, -1, 0, 0, -1}));
    // "IR-C Win" and "IR-CS Equalized" head their lists; "IR-S" comes last.
    EXPECT_EQ(t.TraceAtPosition(0, 0), 2);
    EXPECT_EQ(t.TraceAtPosition(1, 0), 9);
    EXPECT_EQ(t.TraceAtPosition(1, 9), 2);
    EXPECT_EQ(t.TraceAtPosition(2, 6), 2);
    EXPECT_EQ(t.TraceAtPosition(2, 0), 6);
    // A kind or position outside the tables gives trace 0.
    EXPECT_EQ(t.TraceAtPosition(7, 0), 0);
    EXPECT_EQ(t.TraceAtPosition(1, 12), 0);

    // The selector's list: moving "IR" to the top of the magnitude kind.
    SharedTraceList shared;
    t.FillShared(1, shared);
    // topTrace is the trace at position 0 of the kind.
    EXPECT_EQ(shared.topTrace, 9);
    // positions is indexed by trace. Trace 0 moves to position 0, and every trace that stood above
    // it moves down by one; for example trace 3 goes from 1 to 2.
    BringTraceToTopPositions(shared.positions, 0);
    shared.entries[5].Visible = -1;
    t.TakeShared(1, shared);
    EXPECT_EQ(t.Positions()[1], (std::vector<int16_t>{0, 4, 9, 2, 6, 5, 3, 7, 8, 1}));
    EXPECT_EQ(t.Trace(1, 5).Visible, -1);
    // Keyed by each entry's trace index, whatever the row order.
    std::swap(shared.entries[0], shared.entries[1]);
    std::swap(shared.positions[0], shared.positions[1]);
    // After swapping entries and positions together, TakeShared still stores the same per-trace
    // values.
    t.TakeShared(1, shared);
    EXPECT_EQ(t.Position(1, 0), 0);
    EXPECT_EQ(t.Position(1, 1), 4);

    // A second sizing keeps the curve records, and the catalogue recolours them.
    t.Curve(1, 3) = {123u, -1};
    // Resizing to the same counts keeps each curve's colour and HasCurve flag.
    ASSERT_TRUE(t.Resize({4, 9, 6, 6, 6}));
    EXPECT_EQ(t.Curve(1, 3).CurveColor, 123u);
    EXPECT_EQ(t.Curve(1, 3).HasCurve, -1);
    TraceColors c = DefaultTraceColors();
    c[7] = 42;
    // The curve of IR-CS uses slot 7, so it and the kind-4 trace text both follow that slot's new
    // colour, while HasCurve stays as it was.
    t.RefreshColours(TraceColorTables(c));
    EXPECT_EQ(t.Curve(1, 3).CurveColor, 42u);
    EXPECT_EQ(t.Trace(4, 3).TraceColorText, QStringLiteral("42"));
    EXPECT_EQ(t.Curve(1, 3).HasCurve, -1);
}

TEST(PlotTraceFiles, RoundTripFixtureAndDamagedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Tmp")));
    const std::array<int, 5> last = {4, 9, 6, 6, 6};
    // Files live under the Tmp subfolder and are numbered by the second argument.
    EXPECT_EQ(PlotTracesPath(dir.path(), 2), dir.path() + QStringLiteral("/Tmp/PlotTraces2.tmp"));
    EXPECT_EQ(PlotPosTracesPath(dir.path(), 0), dir.path() + QStringLiteral("/Tmp/PlotPosTraces0.tmp"));

    // A hand-made order file: 72 bytes, little-endian 16-bit values.
    PerKindValues order = {std::vector<int16_t>{3, 2, 0, 4, 1}, {0, 4, 9, 2, 6, 5, 3, 7, 8, 1},
                           {4, 3, 6, 1, 5, 2, 0}, {4, 3, 6, 1, 5, 2, 0}, {0, 1, 2, 3, 4, 5, 6}};
    const QByteArray bytes = EncodeTraceValues(order);
    // The file holds 5 + 10 + 7 + 7 + 7 = 36 values of two bytes each. Kind 0 fills bytes 0..9, so
    // kind 1's ten values start at byte 10.
    ASSERT_EQ(bytes.size(), 72);
    EXPECT_EQ(bytes.mid(0, 4), QByteArray::fromHex("03000200"));
    EXPECT_EQ(bytes.mid(10, 20), QByteArray::fromHex("0000040009000200060005000300070008000100"));
    const QString posPath = PlotPosTracesPath(dir.path(), 1);
    ASSERT_TRUE(WriteTraceFile(posPath, order));
    // Reading needs each kind's last index to know how many values to take.
    EXPECT_EQ(ReadTracePositionFile(posPath, last), order);

    PerKindValues shown = {std::vector<int16_t>{-1, 0, -1, 0, 0}, std::vector<int16_t>(10, 0),
                           std::vector<int16_t>(7, -1), std::vector<int16_t>(7, 0), std::vector<int16_t>(7, -1)};
    const QString visPath = PlotTracesPath(dir.path(), 1);
    ASSERT_TRUE(WriteTraceFile(visPath, shown));
    EXPECT_EQ(QFile(visPath).size(), 72);
    EXPECT_EQ(ReadTraceVisibilityFile(visPath, last), shown);
    // A longer file is read up to what the counts need.
    {
        QFile f(visPath);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("xyz");
    }
    // The three extra bytes appended above are ignored.
    EXPECT_EQ(ReadTraceVisibilityFile(visPath, last), shown);

    auto writeRaw = [](const QString& path, const QByteArray& raw) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(raw);
    };
    struct Damage {
        const char* what;
        QByteArray raw;
        bool positions;
    };
    QByteArray duplicate = bytes;
    duplicate[2] = 3;   // trace 1 of the time kind also at position 3
    QByteArray outOfRange = bytes;
    // Trace 0 of the time kind at position 7, past that kind's last index of 4.
    outOfRange[0] = 7;
    QByteArray badFlag = EncodeTraceValues(shown);
    // Byte 20 is the low byte of kind 1's sixth flag, which becomes 5.
    badFlag[20] = 5;
    const std::vector<Damage> damages = {
        {"short", bytes.left(70), true},       {"empty", QByteArray(), false},
        {"duplicate position", duplicate, true}, {"position beyond the kind", outOfRange, true},
        {"flag neither 0 nor -1", badFlag, false}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const QString path = dir.filePath(QStringLiteral("Tmp/damaged.tmp"));
        writeRaw(path, d.raw);
        EXPECT_FALSE(d.positions ? ReadTracePositionFile(path, last) : ReadTraceVisibilityFile(path, last));
    }
    EXPECT_FALSE(ReadTraceVisibilityFile(dir.filePath(QStringLiteral("Tmp/missing.tmp")), last));
    // A folder that does not exist: nothing written, nothing left behind.
    EXPECT_FALSE(WriteTraceFile(dir.filePath(QStringLiteral("NoSuch/PlotTraces0.tmp")), shown));
}

TEST(TraceSelectorRules, BringToTopAndHeights)
{
    // Rows A..E at 0..4: a click on D gives D 0, A 1, B 2, C 3, E stays 4.
    std::vector<int16_t> p = {0, 1, 2, 3, 4};
    BringTraceToTopPositions(p, 3);
    EXPECT_EQ(p, (std::vector<int16_t>{1, 2, 3, 0, 4}));
    // A trace that is already on top changes nothing.
    BringTraceToTopPositions(p, 3);
    EXPECT_EQ(p, (std::vector<int16_t>{1, 2, 3, 0, 4}));
    std::vector<int16_t> q = {4, 3, 9, 1, 6, 5, 2, 7, 8, 0};
    BringTraceToTopPositions(q, 0);
    EXPECT_EQ(q, (std::vector<int16_t>{0, 4, 9, 2, 6, 5, 3, 7, 8, 1}));
    BringTraceToTopPositions(q, 42);   // a row that does not exist moves nothing
    EXPECT_EQ(q[0], 0);

    struct Height {
        int lastRow;
        bool hidden;
        int twips;
    };
    // The height is 540 + 220 twips per row for rows 0..lastRow; a hidden row takes one row off.
    // For example row 4 gives 540 + 4·220 = 1420, and a hidden row 6 gives 540 + 5·220 = 1640.
    for (const Height& h : std::vector<Height>{{4, false, 1420}, {9, true, 2300}, {6, true, 1640}, {2, false, 980},
                                               {7, false, 2080}, {5, false, 1640}}) {
        EXPECT_EQ(SelectorFullHeightTwips(h.lastRow, h.hidden), h.twips) << h.lastRow;
    }
}

TEST(CalcTraceCurves, EachTraceDrawsItsCurveOnItsAxis)
{
    EngineResultCurves c;
    c.irAxis = {{1, 2}, {0.1, 0.2}};
    c.cutAxis = {{3, 4}, {0.3, 0.4}};
    c.resultAxis = {{5, 6, 7}, {0.5, 0.6, 0.7}};
    c.ir.magnitude = {10, 11};
    c.irC.phase = {20, 21};
    c.irCS.groupDelay = {30, 31};
    c.target = {40, 41, 42};
    c.irCSEqualized.unwrappedPhase = {50, 51, 52};
    c.irTime = {{-0.1, 0.0}, {0.5, 0.6}, {-6, -4}};
    c.irCWindowAxis = {0.0, 0.1};
    c.irCWindow = {1.0, 0.5};
    struct Case {
        int kind, trace;
        bool linear;
        double y0, x0;
    };
    // Kind 1 draws magnitude, 2 phase, 3 unwrapped phase and 4 group delay. The IR curves lie on
    // irAxis, the cut ones on cutAxis and the design ones on resultAxis; linear picks the linear
    // or the log x values. Kind 0 draws linear or decibel samples, and trace 2 draws the window
    // the same way in both modes.
    const std::vector<Case> drawn = {
        {1, 0, false, 10, 0.1},  {1, 0, true, 10, 1},   {2, 1, true, 20, 3},      {4, 3, false, 30, 0.3},
        {1, 4, false, 40, 0.5},  {3, 6, true, 50, 5},   {0, 0, true, 0.5, -0.1}, {0, 0, false, -6, -0.1},
        {0, 2, false, 1.0, 0.0}, {0, 2, true, 1.0, 0.0},
    };
    for (const Case& d : drawn) {
        // Folds kind, trace and the linear flag into one number to name a failing case.
        SCOPED_TRACE(d.kind * 100 + d.trace * 10 + d.linear);
        const auto curve = CalcTraceCurve(c, d.kind, d.trace, d.linear);
        ASSERT_TRUE(curve.has_value());
        EXPECT_EQ(curve->y[0], d.y0);
        EXPECT_EQ(curve->x[0], d.x0);
    }
    // "IR-S" of the frequency kinds and trace 5 of the time kind are never
    // drawn; a curve without points neither.
    for (const Case& d : std::vector<Case>{{1, 2, false, 0, 0}, {3, 2, true, 0, 0}, {0, 5, true, 0, 0},
                                           {1, 5, false, 0, 0}, {5, 0, false, 0, 0}, {1, 10, false, 0, 0}}) {
        EXPECT_FALSE(CalcTraceCurve(c, d.kind, d.trace, d.linear)) << d.kind << d.trace;
    }
    // Each channel is scaled by 0.8 and rounded, and the top byte is dropped; for example 0x10
    // (16) becomes 12.8, rounded to 0x0D.
    EXPECT_EQ(DimColor(0x0000FF), 0x0000CCu);
    EXPECT_EQ(DimColor(0xFFFFFF), 0xCCCCCCu);
    EXPECT_EQ(DimColor(0x7F10FF05), 0x0DCC04u);
}

} // namespace
} // namespace olvo
