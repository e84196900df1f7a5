// The correction-parameter markers over the calculation plots, offscreen:
// each family placed where the plot's mapping puts its values, dragged with
// the mouse through the deferred drag (one event per tick, with the value of
// the place the marker got to), the focus hand-over to the window, the twins
// on the other two plots when the window places them, and the edge cases of
// each family.

#include "wizard/plots/CalcPlotDemo.h"
#include "wizard/plots/FakePeqBands.h"

#include "controls/Cursors.h"
#include "controls/SkinCommon.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/CalcParamMarkers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace olvo::test {
namespace {

using plot::RoundHalfEven;

using FakeBands = FakePeqBands;

// The three plots with their markers and a window that records every marker
// event; with `twins` on it answers as the wizard window does and places the
// markers of the other two plots.
class MarkerHost : public CalcPlotDemo {
public:
    // Tests the correction-parameter markers on three calculation plots built by MarkerHost, which
    // stands in for the wizard window. Each Send and CursorSegChanged override appends a line to
    // log; with twins set, some of them also write the new value into the rows, bands or boxes and
    // place the markers of the other two plots. The fixture presses, moves and releases the mouse
    // in picture coordinates, runs Tick for the plot's timer, and collects events with Take. A
    // move only stores the pointer: the tick carries out the step and emits one report, and the
    // release emits the focus event.
    explicit MarkerHost(const QString& folder) : CalcPlotDemo(folder)
    {
        // The shared state and the row tables point at this host's rows, and the rows at the two
        // fake band sets, before any marker is built on them.
        shared.rows = &rows;
        tables.PointAt(rows);
        rows.TargetPeqBands = &target;
        rows.PostPeqBands = &post;
        for (size_t i = 0; i < 3; ++i) {
            // Each plot gets one marker set built on that plot, the shared state and this host as
            // its window; SetMarkers hands it to the plot, and markers keeps plain pointers to all
            // three.
            markers[i] = new CalcParamMarkers(*plots[i], shared, *this);
            plots[i]->SetMarkers(markers[i]);
        }
    }

    CalcParamMarkers& M(int i) { return *markers[static_cast<size_t>(i)]; }
    UCPlotCalcolate& P(int i) { return *plots[static_cast<size_t>(i)]; }
    // Runs the plot's timer once, the point at which a pending drag move is carried out and
    // reported.
    void Tick(int i) { P(i).Timer1Tick(); }

    // A row of a table, in use, filled in and chosen as given.
    static void SetRow(aeq::GridRowTable& t, int i, const QString& a, const QString& b, const QString& c,
                       bool selected = false, bool filled = true)
    {
        // Row fields in order: three texts, in use, filled in, chosen. LastItem grows to cover i
        // and never shrinks, and SelectedItem moves only when the row is chosen.
        t.Rows[static_cast<size_t>(i)] = {a.toStdString(), b.toStdString(), c.toStdString(), true, filled, selected};
        t.LastItem = static_cast<int16_t>(std::max<int>(t.LastItem, i));
        if (selected)
            t.SelectedItem = static_cast<int16_t>(i);
    }

    // Switches traces of the magnitude kind on, as a tick in the selector does.
    void ShowMagnitudeTraces(int plot, std::initializer_list<int> traces)
    {
        UCPlotCalcolate& p = P(plot);
        // Colours are refreshed first, then the given selector entries are marked visible with -1
        // and the trace order is rebuilt for the plot's type.
        p.RefreshColorCurve();
        for (int t : traces)
            shared.selectorList.entries[static_cast<size_t>(t)].Visible = -1;
        p.UpdateTraceOrder(p.ucPlotType(), 0);
    }

    // Boxes 0 and 1 hold the magnitude range (300 to 8000 Hz at the start), and boxes 2 and 3 the
    // phase range (100 to 10000 Hz).
    QString TextFreqMinMax(int box) const override { return boxes[static_cast<size_t>(box)]; }
    bool PeqRowsReady(int mode) const override { return rows.PeqRowsReady(mode); }

    void Log(const QString& s) { log.push_back(s); }
    // Ten significant digits, so logged values compare exactly with expected values formatted the
    // same way.
    static QString N(double v) { return QString::number(v, 'g', 10); }
    void UpdateIrCutWindow(int i, float a, float b) override { Log(QStringLiteral("Ir %1 %2 %3").arg(i).arg(N(a), N(b))); }
    void SendPEQ(int i, int n, double f, double g) override
    {
        Log(QStringLiteral("PEQ %1 %2 %3 %4").arg(i).arg(n).arg(N(f), N(g)));
        // Without twins the host only logs; with twins it stores the band as the window would and
        // redraws the cursors on the other two plots.
        if (!twins)
            return;
        target.f[static_cast<size_t>(n)] = f;
        target.g[static_cast<size_t>(n)] = g;
        for (int j = 0; j < 3; ++j)
            if (j != i)
                M(j).ShowCursor(true);
    }
    void SendPEQSelected(int i, int n) override { Log(QStringLiteral("PEQSelected %1 %2").arg(i).arg(n)); }
    void SendPEQPost(int i, int n, double f, double g) override
    {
        Log(QStringLiteral("PEQPost %1 %2 %3 %4").arg(i).arg(n).arg(N(f), N(g)));
    }
    void SendPEQSelectedPost(int i, int n) override { Log(QStringLiteral("PEQSelectedPost %1 %2").arg(i).arg(n)); }
    void SendFocusToTargetPEQ(int i, int n) override { Log(QStringLiteral("FocusPEQ %1 %2").arg(i).arg(n)); }
    void SendFocusToTargetPEQPost(int i, int n) override { Log(QStringLiteral("FocusPEQPost %1 %2").arg(i).arg(n)); }
    void SendSmoothVal(int i, int t, double a, double b) override
    {
        Log(QStringLiteral("Smooth %1 %2 %3 %4").arg(i).arg(t).arg(N(a), N(b)));
    }
    void SendSmoothPhaseVal(int i, int t, double a, double b) override
    {
        Log(QStringLiteral("SmoothPhase %1 %2 %3 %4").arg(i).arg(t).arg(N(a), N(b)));
    }
    void SendFocusToGridSmoothMagn(int i, int n) override { Log(QStringLiteral("FocusSmooth %1 %2").arg(i).arg(n)); }
    void SendFocusToGridSmoothPhase(int i, int n) override
    {
        Log(QStringLiteral("FocusSmoothPhase %1 %2").arg(i).arg(n));
    }
    void SendCorrMagnVal(int i, int t, double a, double b) override
    {
        Log(QStringLiteral("Corr %1 %2 %3 %4").arg(i).arg(t).arg(N(a), N(b)));
        if (!twins)
            return;
        // The new range goes into boxes 0 and 1, which the other plots read through TextFreqMinMax
        // when they take the focus.
        boxes[0] = N(a);
        boxes[1] = N(b);
        for (int j = 0; j < 3; ++j)
            if (j != i)
                M(j).SetFocusCorrMagn();
    }
    void SendCorrPhaseVal(int i, int t, double a, double b) override
    {
        Log(QStringLiteral("CorrPhase %1 %2 %3 %4").arg(i).arg(t).arg(N(a), N(b)));
    }
    void SendFocusToCorrPhase(int i, int n) override { Log(QStringLiteral("FocusCorrPhase %1 %2").arg(i).arg(n)); }
    void SendAeqCorrCurSelected(int i, int n) override { Log(QStringLiteral("AmountSelected %1 %2").arg(i).arg(n)); }
    void SendAeqCorrCurPhaseSelected(int i, int n) override
    {
        Log(QStringLiteral("AmountPhaseSelected %1 %2").arg(i).arg(n));
    }
    void SendAeqCorrCurVal(int i, int n, double f, double g) override
    {
        Log(QStringLiteral("Amount %1 %2 %3 %4").arg(i).arg(n).arg(N(f), N(g)));
        if (!twins)
            return;
        // Column 1 of the correction row holds the frequency and column 3 the amount; the other
        // plots then focus and redraw that row.
        aeq::GridRow& r = tables.CorrMagnRows.Rows[static_cast<size_t>(n)];
        r.strCol1 = N(f).toStdString();
        r.strCol3 = N(g).toStdString();
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                M(j).SetFocusAeqCorrCur(n);
                M(j).ShowCursorAeqCorrCur();
            }
        }
    }
    void SendAeqCorrCurPhaseVal(int i, int n, double f, double g) override
    {
        Log(QStringLiteral("AmountPhase %1 %2 %3 %4").arg(i).arg(n).arg(N(f), N(g)));
    }
    void SendFocusToAeqCorrCur(int i, int n) override { Log(QStringLiteral("FocusAmount %1 %2").arg(i).arg(n)); }
    void SendFocusToAeqCorrCurPhase(int i, int n) override
    {
        Log(QStringLiteral("FocusAmountPhase %1 %2").arg(i).arg(n));
    }
    void SendFocusToGridAEQMagn(int i, int n) override { Log(QStringLiteral("RemoveFocus %1 %2").arg(i).arg(n)); }
    void CursorSegChanged(int i, int item, const QString& a, const QString& b, const QString& c) override
    {
        Log(QStringLiteral("Seg %1 %2 %3 %4 %5").arg(i).arg(item).arg(a, b, c));
        if (!twins)
            return;
        // All three texts of the segment row are stored before the other two plots place their
        // segment from it.
        aeq::GridRow& r = tables.TargetSegRows.Rows[static_cast<size_t>(item)];
        r.strCol1 = a.toStdString();
        r.strCol2 = b.toStdString();
        r.strCol3 = c.toStdString();
        for (int j = 0; j < 3; ++j)
            if (j != i)
                M(j).SetCursorSeg(item);
    }
    void SendFocusToGridSeg(int i, int item) override { Log(QStringLiteral("FocusSeg %1 %2").arg(i).arg(item)); }

    TestRowTables tables;
    CorrectionRows rows;
    FakeBands target, post;
    std::array<CalcParamMarkers*, 3> markers{};
    std::array<QString, 4> boxes{QStringLiteral("300"), QStringLiteral("8000"), QStringLiteral("100"),
                                 QStringLiteral("10000")};
    std::vector<QString> log;
    // Off by default, so a test sees only the log unless it asks for the other plots to follow.
    bool twins = false;
};

class CalcMarkersTest : public ::testing::Test {
protected:
    // The host is shown, TakeResults is called and pending events run before any test body starts.
    CalcMarkersTest() : host(dir.path())
    {
        host.show();
        host.TakeResults();
        QApplication::processEvents();
    }

    // The mouse on a marker, at a point of the plot's picture.
    static QPoint Local(QWidget* w, QPointF inPic, const UCPlotCalcolate& p)
    {
        // Converts a point in the picture's coordinates to the widget's own by subtracting the
        // widget's offset within the picture.
        return (inPic - QPointF(w->mapTo(p.Pic(), QPoint(0, 0)))).toPoint();
    }
    void Press(QWidget* w, QPointF at, int plot) { QTest::mousePress(w, Qt::LeftButton, {}, Local(w, at, host.P(plot))); }
    void Move(QWidget* w, QPointF at, int plot) { QTest::mouseMove(w, Local(w, at, host.P(plot))); }
    void Release(QWidget* w, QPointF at, int plot)
    {
        QTest::mouseRelease(w, Qt::LeftButton, {}, Local(w, at, host.P(plot)));
    }
    // Centre of a grip from its left and top; the placement checks below put those 4 pixels up and
    // left of the marked point.
    static QPointF Centre(const MarkerGrip* g, double half = CalcParamMarkers::kGripHalf)
    {
        return {g->Left() + half, g->Top() + half};
    }
    // The grip image's centre, mapped into the coordinates of the line's parent.
    static QPointF Grip(const UCverticalLine* l) { return QPointF(l->mapTo(l->parentWidget(), l->Image1()->geometry().center())); }
    std::vector<QString> Take()
    {
        // The swap hands back the log and leaves it empty, so each Take sees only the events since
        // the previous one.
        std::vector<QString> out;
        out.swap(host.log);
        return out;
    }
    double Freq(int plot, double column)
    {
        // Frequency at a picture column, by the plot's span over the picture's width.
        return host.P(plot).Span().FromX(column, false, host.P(plot).Pic()->width());
    }

    FakeServices services;
    QTemporaryDir dir;
    MarkerHost host;
};

// ---- target segment -------------------------------------------------------------------

TEST_F(CalcMarkersTest, TheSegmentStandsWhereItsRowSaysOnMagnitudePlotsOnly)
{
    struct Case {
        const char* start;
        const char* stop;
        const char* slope;
        double startHz;
        double rise;
    };
    // The stop's level is the slope times the octaves: 100 to 1600 Hz is log2(16) = 4 octaves, so
    // -3 gives -12 dB.
    const Case cases[] = {
        {"100", "1600", "-3", 100, -12.0},  // four octaves
        {"0", "1000", "0", 0.1, 0.0},       // a start of 0 counts from 0.1 Hz
        {"500", "500", "6", 500, 0.0},      // no octaves: both on the 0 dB row
    };
    UCPlotCalcolate& m = host.P(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MarkerHost::SetRow(host.tables.TargetSegRows, 2, c.start, c.stop, c.slope, true);
        // The segment is placed on plot 1 and on plot 2; only the magnitude plot shows its
        // handles.
        host.M(1).SetCursorSeg(2);
        host.M(2).SetCursorSeg(2);
        const MarkerGrip* start = host.M(1).SegHandle(0);
        const MarkerGrip* stop = host.M(1).SegHandle(1);
        // Left and top sit 4 pixels up and left of the mapped point, so the grip's centre is on
        // it.
        EXPECT_DOUBLE_EQ(start->Left(), m.FrequencyToX(c.startHz) - 4);
        EXPECT_DOUBLE_EQ(start->Top(), m.ValueToY(0) - 4);
        EXPECT_DOUBLE_EQ(stop->Left(), m.FrequencyToX(QString::fromLatin1(c.stop).toDouble()) - 4);
        EXPECT_DOUBLE_EQ(stop->Top(), m.ValueToY(c.rise) - 4);
        EXPECT_TRUE(start->isVisible() && stop->isVisible() && host.M(1).SegLine()->isVisible());
        // The line's far end is the stop handle's centre.
        EXPECT_EQ(host.M(1).SegLine()->End(1), Centre(stop));
        EXPECT_FALSE(host.M(2).SegHandle(0)->isVisible());  // the phase plot keeps it hidden
    }
}

TEST_F(CalcMarkersTest, DraggingTheStopHandleReportsOnceATickAndMovesTheTwins)
{
    // Plots 0 and 2 are switched to type 1, so the twin checks below find their handles placed.
    host.P(0).MenuPlotType(1);
    host.P(2).MenuPlotType(1);
    host.twins = true;
    MarkerHost::SetRow(host.tables.TargetSegRows, 0, "100", "1000", "0", true);
    for (int i = 0; i < 3; ++i)
        host.M(i).SetCursorSeg(0);
    MarkerGrip* stop = host.M(1).SegHandle(1);
    const QPointF from = Centre(stop);
    Press(stop, from, 1);
    // The press alone starts the drag in the shared state.
    EXPECT_TRUE(host.shared.SegDragActive());
    Move(stop, from + QPointF(10, -5), 1);
    Move(stop, from + QPointF(40, -20), 1);
    EXPECT_TRUE(Take().empty());  // moves only arm the tick
    host.Tick(1);
    const std::vector<QString> log = Take();
    // Two moves and one tick give a single report.
    ASSERT_EQ(log.size(), 1u);

    // The report is the line where the step put it.
    UCPlotCalcolate& m = host.P(1);
    // The last move's 40 pixels right stand; the earlier 10 were overtaken before the tick.
    EXPECT_DOUBLE_EQ(stop->Left(), m.FrequencyToX(1000) - 4 + 40);
    // Recomputes the report: the stop frequency from the grip's centre column, rounded half-even
    // and cut to float.
    const double stopHz = static_cast<float>(RoundHalfEven(Freq(1, stop->Left() + 4)));
    // The picture height spans 30 dB, so yScale is pixels per dB; the rise is rounded to
    // hundredths, then divided by the octaves from 100 Hz and rounded to tenths.
    const double yScale = m.Pic()->height() / 30.0;
    const double y2 = RoundHalfEven((m.ValueToY(0) - (stop->Top() + 4)) / yScale, 2);
    const double slope = RoundHalfEven(y2 / plot::PlotLog2(stopHz / 100.0), 1);
    EXPECT_EQ(log[0], QStringLiteral("Seg 1 0 100 %1 %2")
                          .arg(plot::ShortNumberText(stopHz, QLatin1Char('.'), 7),
                               plot::ShortNumberText(static_cast<float>(slope), QLatin1Char('.'), 7)));
    // Dragged upward, so the slope is positive.
    EXPECT_GT(slope, 0.0);
    EXPECT_TRUE(m.LabelShowAxis()->isVisible());
    EXPECT_TRUE(m.LabelShowAxis()->Caption().startsWith(QStringLiteral("Start:100Hz; Stop:")));

    // The window placed the twins; their update did not end this drag.
    for (int j : {0, 2}) {
        EXPECT_DOUBLE_EQ(host.M(j).SegHandle(1)->Left(), host.P(j).FrequencyToX(stopHz) - 4);
        // Only near: the twins are placed from the reported texts, not from the dragged pixel.
        EXPECT_NEAR(host.M(j).SegHandle(1)->Top(), stop->Top(), 2.5);
    }
    EXPECT_TRUE(host.shared.SegDragActive());

    Release(stop, Centre(stop), 1);
    // The release reports only the focus request for row 0, and it ends both the drag and the axis
    // read-out.
    EXPECT_EQ(Take(), std::vector<QString>{QStringLiteral("FocusSeg 1 0")});
    EXPECT_FALSE(host.shared.SegDragActive());
    EXPECT_FALSE(m.LabelShowAxis()->isVisible());
}

TEST_F(CalcMarkersTest, SegmentHandlesMeetAtTheOtherHandle)
{
    MarkerHost::SetRow(host.tables.TargetSegRows, 0, "100", "1000", "-6", true);
    CalcParamMarkers& k = host.M(1);
    UCPlotCalcolate& m = host.P(1);
    k.SetCursorSeg(0);
    MarkerGrip* start = k.SegHandle(0);
    MarkerGrip* stop = k.SegHandle(1);

    // The stop dragged left past the start: at the start's column, back on the 0 dB row.
    QPointF at = Centre(stop);
    Press(stop, at, 1);
    // 400 pixels left of the stop passes the start handle.
    Move(stop, at - QPointF(400, 0), 1);
    host.Tick(1);
    Release(stop, Centre(stop), 1);
    EXPECT_DOUBLE_EQ(stop->Left(), start->Left());
    EXPECT_DOUBLE_EQ(stop->Top(), m.ValueToY(0) - 4);
    std::vector<QString> log = Take();
    // One report from the tick and one focus event from the release.
    ASSERT_EQ(log.size(), 2u);
    // The reported slope ends in 0, since both handles stand on one column.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 0"))) << log[0].toStdString();

    // Apart again; the start dragged right onto the stop keeps the stop's level.
    MarkerHost::SetRow(host.tables.TargetSegRows, 0, "100", "1000", "-6", true);
    k.SetCursorSeg(0);
    const double stopTop = stop->Top();
    at = Centre(start);
    Press(start, at, 1);
    // 600 right and 30 down: the start moves across only, and stops at the stop's column.
    Move(start, at + QPointF(600, 30), 1);
    host.Tick(1);
    Release(start, Centre(start), 1);
    EXPECT_DOUBLE_EQ(start->Left(), stop->Left());
    EXPECT_DOUBLE_EQ(start->Top(), m.ValueToY(0) - 4);  // the start handle moves across only
    EXPECT_DOUBLE_EQ(stop->Top(), stopTop);
    log = Take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 0"))) << log[0].toStdString();
}

TEST_F(CalcMarkersTest, ASteepStopHandleMovesItsFrequencyOutToOneHundredDbPerOctave)
{
    // 1000 to 1100 Hz and flat, a small fraction of an octave.
    MarkerHost::SetRow(host.tables.TargetSegRows, 0, "1000", "1100", "0", true);
    CalcParamMarkers& k = host.M(1);
    UCPlotCalcolate& m = host.P(1);
    k.SetCursorSeg(0);
    MarkerGrip* stop = k.SegHandle(1);
    const QPointF at = Centre(stop);
    Press(stop, at, 1);
    Move(stop, at - QPointF(0, 400), 1);  // far above the picture: held at its top
    host.Tick(1);
    Release(stop, Centre(stop), 1);
    // The expected place: the rise runs from the 0 dB row at half the picture height up to the
    // top, less 4 for the grip, in dB at h/30 pixels per dB. At 100 dB per octave the stop
    // frequency is 2^(rise/100) times the start, floored, and the level is the truncated octaves
    // times 100.
    const double h = m.Pic()->height();
    const double startHz = static_cast<float>(RoundHalfEven(Freq(1, k.SegHandle(0)->Left() + 4)));
    const double rise = RoundHalfEven((h / 2.0 - 4.0) / (h / 30.0), 2);
    const double stopHz = std::floor(std::pow(2.0, rise / 100.0) * startHz);
    const double level = std::trunc(100.0 * plot::PlotLog2(stopHz / startHz));
    EXPECT_DOUBLE_EQ(stop->Left(), m.FrequencyToX(stopHz) - 4);
    EXPECT_DOUBLE_EQ(stop->Top(), m.ValueToY(level) - 4);
}

TEST_F(CalcMarkersTest, APressWithoutAMoveOnlyAsksForTheGridRow)
{
    // Row 3 is chosen and placed; a press, a tick with no move and a release must report only the
    // focus.
    MarkerHost::SetRow(host.tables.TargetSegRows, 3, "100", "1000", "-3", true);
    host.M(1).SetCursorSeg(3);
    MarkerGrip* start = host.M(1).SegHandle(0);
    Press(start, Centre(start), 1);
    host.Tick(1);
    Release(start, Centre(start), 1);
    EXPECT_EQ(Take(), std::vector<QString>{QStringLiteral("FocusSeg 1 3")});
}

// ---- PEQ bands ---------------------------------------------------------------------------

class PeqMarkersTest : public CalcMarkersTest, public ::testing::WithParamInterface<int> {
protected:
    // Parameter 0 runs the target PEQ and 1 the post EQ; each run shows magnitude traces 4 and 7,
    // turns on the matching cursor kind, and fills that kind's bands and rows.
    PeqMarkersTest()
    {
        host.ShowMagnitudeTraces(1, {4, 7});
        Mode() == 0 ? host.P(1).SetUcShowCursor(true) : host.P(1).SetUcShowCursorPost(true);
        FakeBands& b = Mode() == 0 ? host.target : host.post;
        // Three bands; row 2 is in use but not filled in, so its grip stays hidden.
        b.f = {100, 1000, 5000};
        b.g = {3, -6, 10};
        aeq::GridRowTable& t = Mode() == 0 ? host.tables.TargetPeqRows : host.tables.PostEqPeqRows;
        MarkerHost::SetRow(t, 0, "100", "3", "1", true);
        MarkerHost::SetRow(t, 1, "1000", "-6", "1");
        MarkerHost::SetRow(t, 2, "", "", "", false, false);  // in use, not filled in
    }
    int Mode() const { return GetParam(); }
    void Show(bool on) { Mode() == 0 ? host.M(1).ShowCursor(on) : host.M(1).ShowCursorPost(on); }
    MarkerGrip* G(int i) { return host.M(1).PeqGrip(Mode(), i); }
    QString Name(const char* target, const char* post) const
    {
        return QString::fromLatin1(Mode() == 0 ? target : post);
    }
};

TEST_P(PeqMarkersTest, BandsInForceStandAtTheirFrequencyAndGain)
{
    UCPlotCalcolate& m = host.P(1);
    Show(true);
    EXPECT_TRUE(G(0)->isVisible());
    EXPECT_TRUE(G(1)->isVisible());
    // The unfilled row's grip is hidden.
    EXPECT_FALSE(G(2)->isVisible());
    EXPECT_DOUBLE_EQ(G(1)->Left(), m.FrequencyToX(1000) - 4);
    // The gain is placed on the PEQ scale through PeqGainToY, not through ValueToY.
    EXPECT_DOUBLE_EQ(G(1)->Top(), m.PeqGainToY(-6) - 4);
    EXPECT_EQ(G(0)->Fill(), QColor(Mode() == 0 ? Qt::green : Qt::blue));  // the chosen row's trace colour
    EXPECT_EQ(G(1)->Fill(), QColor(Qt::black));

    Show(false);
    EXPECT_FALSE(G(0)->isVisible());
    aeq::GridRowTable& t = Mode() == 0 ? host.tables.TargetPeqRows : host.tables.PostEqPeqRows;
    t.Rows[0].RowSelected = false;
    Show(true);
    EXPECT_FALSE(G(0)->isVisible());  // no row chosen: no cursor
    t.Rows[0].RowSelected = true;
    Mode() == 0 ? host.M(2).ShowCursor(true) : host.M(2).ShowCursorPost(true);
    EXPECT_FALSE(host.M(2).PeqGrip(Mode(), 0)->isVisible());  // a phase plot
}

TEST_P(PeqMarkersTest, ADragReportsTheClampedPlaceOncePerTick)
{
    UCPlotCalcolate& m = host.P(1);
    Show(true);
    MarkerGrip* g = G(1);
    const QPointF at = Centre(g);
    Press(g, at, 1);
    // A press selects the band at once, before any move.
    EXPECT_EQ(Take(), std::vector<QString>{Name("PEQSelected 1 1", "PEQSelectedPost 1 1")});
    EXPECT_EQ(g->Fill(), QColor(Mode() == 0 ? Qt::green : Qt::blue));

    Move(g, at + QPointF(30, -20), 1);
    Move(g, at + QPointF(60, -40), 1);
    host.Tick(1);
    std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 1u);
    // Frequency rounded to tenths; gain is the distance from the PEQ zero row in pixels, divided
    // by PeqGainScale, times 0.1, rounded to tenths.
    const double f = RoundHalfEven(Freq(1, g->Left() + 4), 1);
    const double gain = RoundHalfEven((m.Axis().PeqZeroRow - (g->Top() + 4)) / m.Axis().PeqGainScale * 0.1, 1);
    // The last move's 60 pixels stand.
    EXPECT_DOUBLE_EQ(g->Left(), m.FrequencyToX(1000) - 4 + 60);
    EXPECT_EQ(log[0], Name("PEQ", "PEQPost") + QStringLiteral(" 1 1 %1 %2").arg(MarkerHost::N(f), MarkerHost::N(gain)));
    // The read-out rounds the frequency to whole Hz and the gain to tenths.
    EXPECT_EQ(m.LabelShowAxis()->Caption(),
              QStringLiteral("%1Hz; %2dB").arg(RoundHalfEven(f)).arg(RoundHalfEven(gain, 1)));

    // Beyond 20 kHz and +15 dB: held at their row and column.
    Move(g, Centre(g) + QPointF(2000, -2000), 1);
    host.Tick(1);
    log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(g->Left(), m.FrequencyToX(20000) - 4);
    EXPECT_DOUBLE_EQ(g->Top(), m.PeqGainToY(15) - 4);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 15"))) << log[0].toStdString();

    // A release between a move and its tick drops the move.
    Move(g, Centre(g) - QPointF(100, 0), 1);
    Release(g, Centre(g), 1);
    host.Tick(1);
    EXPECT_EQ(Take(), std::vector<QString>{Name("FocusPEQ 1 1", "FocusPEQPost 1 1")});
    // The dropped move leaves the grip at 20 kHz.
    EXPECT_DOUBLE_EQ(g->Left(), m.FrequencyToX(20000) - 4);
}

TEST_P(PeqMarkersTest, OverlappingGripsGiveThePressToTheFirstBand)
{
    // Band 1 is put on band 0's spot, so their grips overlap.
    FakeBands& b = Mode() == 0 ? host.target : host.post;
    b.f[1] = b.f[0];
    b.g[1] = b.g[0];
    Show(true);
    Press(G(1), Centre(G(1)), 1);
    EXPECT_EQ(Take(), std::vector<QString>{Name("PEQSelected 1 0", "PEQSelectedPost 1 0")});
    Release(G(1), Centre(G(1)), 1);
}

// Runs every PeqMarkersTest once with 0 and once with 1.
INSTANTIATE_TEST_SUITE_P(TargetAndPostEq, PeqMarkersTest, ::testing::Values(0, 1));

TEST_F(CalcMarkersTest, APeqDragMovesTheTwinsOnTheOtherPlots)
{
    host.P(0).MenuPlotType(1);
    host.P(2).MenuPlotType(1);
    for (int i = 0; i < 3; ++i) {
        host.ShowMagnitudeTraces(i, {4});
        host.P(i).SetUcShowCursor(true);
    }
    host.twins = true;
    // Band 0 at 1000 Hz and 0 dB, in both the bands and the chosen row.
    host.target.f[0] = 1000;
    MarkerHost::SetRow(host.tables.TargetPeqRows, 0, "1000", "0", "1", true);
    for (int i = 0; i < 3; ++i)
        host.M(i).ShowCursor(true);
    MarkerGrip* g = host.M(0).PeqGrip(0, 0);
    Press(g, Centre(g), 0);
    // 50 left and 30 down give a lower frequency and a negative gain, which SendPEQ writes into
    // target.
    Move(g, Centre(g) + QPointF(-50, 30), 0);
    host.Tick(0);
    Release(g, Centre(g), 0);
    for (int j : {1, 2}) {
        const MarkerGrip* twin = host.M(j).PeqGrip(0, 0);
        // The twins follow the stored band: the frequency to within half a pixel, the gain
        // exactly.
        EXPECT_NEAR(twin->Left() + 4, host.P(j).FrequencyToX(host.target.f[0]), 0.5);
        EXPECT_DOUBLE_EQ(twin->Top(), host.P(j).PeqGainToY(host.target.g[0]) - 4);
    }
    EXPECT_LT(host.target.f[0], 1000.0);
    EXPECT_LT(host.target.g[0], 0.0);
}

// ---- smoothing bands and correction ranges ------------------------------------------------------

TEST_F(CalcMarkersTest, SmoothingLinesFollowTheChosenRowOfTheirKind)
{
    UCPlotCalcolate& m = host.P(1);
    MarkerHost::SetRow(host.tables.SmoothMagnRows, 1, "200", "5000", "1/3", true);
    MarkerHost::SetRow(host.tables.SmoothPhaseRows, 0, "100", "1000", "1/6", true);
    // The smoothing cursor flag starts off; focusing the chosen row shows the pair anyway.
    EXPECT_FALSE(m.ucShowCursorSmooth());
    host.M(1).SetFocusSmoothMagn(1);
    // Pair 0 is the magnitude band and pair 1 the phase band.
    VerticalPairMarker& pair = host.M(1).SmoothPair(0);
    EXPECT_TRUE(pair.Visible());
    // The two lines stand at the row's two frequencies.
    EXPECT_DOUBLE_EQ(pair.LineColumn(0), m.FrequencyToX(200));
    EXPECT_DOUBLE_EQ(pair.LineColumn(1), m.FrequencyToX(5000));

    host.M(2).SetFocusSmoothMagn(1);  // a phase plot: the magnitude band is not its
    EXPECT_FALSE(host.M(2).SmoothPair(0).Visible());
    host.M(2).SetFocusSmoothPhase(0);
    EXPECT_TRUE(host.M(2).SmoothPair(1).Visible());

    // With the row not chosen, and then with SelectedItem -1, neither the focus nor
    // ShowCursorSmooth shows the pair.
    host.tables.SmoothMagnRows.Rows[1].RowSelected = false;
    host.M(1).LostFocusSmoothMagn();
    host.M(1).SetFocusSmoothMagn(1);  // in force but not chosen
    EXPECT_FALSE(pair.Visible());
    host.tables.SmoothMagnRows.SelectedItem = -1;
    host.M(1).ShowCursorSmooth(true, 0);
    EXPECT_FALSE(pair.Visible());

    host.P(0).MenuPlotType(0);
    // After the picture loses 10 pixels of height, a redraw shortens the line by the same 10.
    const int before = host.M(0).SmoothPair(0).Line(0)->height();
    host.P(0).Pic()->resize(host.P(0).Pic()->width(), host.P(0).Pic()->height() - 10);
    host.M(0).ShowCursorSmooth(true, 0);
    EXPECT_EQ(host.M(0).SmoothPair(0).Line(0)->height(), before - 10);
}

TEST_F(CalcMarkersTest, SmoothingDragsReportTheBandWithinItsLimits)
{
    struct Case {
        int plot;
        int family;
        const char* event;
        bool readoutLimited;
    };
    // Magnitude smoothing on plot 1 and phase smoothing on plot 2; only the phase read-out is held
    // at 24 kHz.
    for (const Case c : {Case{1, 0, "Smooth", false}, Case{2, 1, "SmoothPhase", true}}) {
        SCOPED_TRACE(c.event);
        aeq::GridRowTable& t = c.family == 0 ? host.tables.SmoothMagnRows : host.tables.SmoothPhaseRows;
        MarkerHost::SetRow(t, 4, "200", "5000", "1/3", true);
        CalcParamMarkers& k = host.M(c.plot);
        UCPlotCalcolate& p = host.P(c.plot);
        c.family == 0 ? k.SetFocusSmoothMagn(4) : k.SetFocusSmoothPhase(4);
        VerticalPairMarker& pair = k.SmoothPair(c.family);
        QWidget* end = pair.Line(1)->Image1();
        const QPointF at = Grip(pair.Line(1));
        Press(end, at, c.plot);
        EXPECT_TRUE(c.family == 0 ? host.shared.smoothMagnDragActive : host.shared.smoothPhaseDragActive);
        EXPECT_TRUE(Take().empty());

        // Beyond 24 kHz: the event carries 24000; the magnitude read-out the line's own frequency.
        const QPoint beyond = Local(end, at + QPointF(p.Pic()->width(), 0), p);
        QTest::mouseMove(end, beyond);
        host.Tick(c.plot);
        std::vector<QString> log = Take();
        ASSERT_EQ(log.size(), 1u);
        const QStringList values = log[0].split(QLatin1Char(' '));
        EXPECT_EQ(values.mid(0, 3).join(' '), QStringLiteral("%1 %2 0").arg(QString::fromLatin1(c.event)).arg(c.plot));
        // The start stays near its 200 Hz, while the end is reported as 24000.
        EXPECT_NEAR(values.at(3).toDouble(), 200.0, 2.0);
        EXPECT_EQ(values.at(4), QStringLiteral("24000"));
        const QString caption = p.LabelShowAxis()->Caption();
        EXPECT_EQ(caption.endsWith(QStringLiteral("; 24000Hz")), c.readoutLimited) << caption.toStdString();

        // The pointer's X as the last step had it: nothing moves, nothing is reported.
        QTest::mouseMove(end, beyond + QPoint(0, 3));
        host.Tick(c.plot);
        EXPECT_TRUE(Take().empty());

        // The start dragged past the end: both on one column, one frequency.
        Release(end, at, c.plot);
        log = Take();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], QStringLiteral("%1 %2 4").arg(c.family == 0 ? "FocusSmooth" : "FocusSmoothPhase").arg(c.plot));
        // Focused again so the pair is placed from the row before the start is dragged.
        c.family == 0 ? k.SetFocusSmoothMagn(4) : k.SetFocusSmoothPhase(4);
        QWidget* start = pair.Line(0)->Image1();
        const QPointF s = Grip(pair.Line(0));
        Press(start, s, c.plot);
        Move(start, s + QPointF(p.Pic()->width() / 2.0, 0), c.plot);
        host.Tick(c.plot);
        Release(start, Grip(pair.Line(0)), c.plot);
        log = Take();
        ASSERT_EQ(log.size(), 2u);
        // Both lines on one column, and the report's start equals its end.
        EXPECT_DOUBLE_EQ(pair.Left(0), pair.Left(1));
        const QStringList parts = log[0].split(QLatin1Char(' '));
        EXPECT_EQ(parts.at(3), parts.at(4));
        EXPECT_FALSE(c.family == 0 ? host.shared.smoothMagnDragActive : host.shared.smoothPhaseDragActive);
    }
}

TEST_F(CalcMarkersTest, CorrectionRangesComeFromTheBoxesAndStayWithinTwentyToTwentyThousand)
{
    UCPlotCalcolate& m = host.P(1);
    CalcParamMarkers& k = host.M(1);
    VerticalPairMarker& pair = k.CorrPair(0);
    // The pair is placed from boxes 0 and 1.
    k.SetFocusCorrMagn();
    EXPECT_DOUBLE_EQ(pair.LineColumn(0), m.FrequencyToX(300));
    EXPECT_DOUBLE_EQ(pair.LineColumn(1), m.FrequencyToX(8000));
    // A non-numeric low box leaves the whole pair where it was, the high line too, though box 1
    // reads 500.
    host.boxes[0] = QStringLiteral("abc");
    host.boxes[1] = QStringLiteral("500");
    k.SetFocusCorrMagn();
    EXPECT_DOUBLE_EQ(pair.LineColumn(1), m.FrequencyToX(8000));  // not numeric: unmoved
    host.M(2).SetFocusCorrMagn();
    k.SetCursorCorr(1, 100, 200);  // the phase range on a magnitude plot: nothing
    EXPECT_DOUBLE_EQ(pair.LineColumn(0), m.FrequencyToX(300));

    // Placed crossed: the press reports the high line's frequency for both.
    k.SetCursorCorr(0, 8000, 300);
    pair.SetVisible(true);
    QWidget* low = pair.Line(0)->Image1();
    Press(low, Grip(pair.Line(0)), 1);
    EXPECT_NEAR(pair.Values().low, 300.0, 15.0);
    EXPECT_DOUBLE_EQ(pair.Values().low, pair.Values().high);
    Release(low, Grip(pair.Line(0)), 1);
    EXPECT_TRUE(Take().empty());  // the magnitude family reports no release

    k.SetCursorCorr(0, 300, 8000);
    QWidget* high = pair.Line(1)->Image1();
    QPointF at = Grip(pair.Line(1));
    Press(high, at, 1);
    // A full width right: the high line is held at 20 kHz, and the reported high value is at most
    // 20000.
    Move(high, at + QPointF(m.Pic()->width(), 0), 1);
    host.Tick(1);
    Release(high, Grip(pair.Line(1)), 1);
    EXPECT_DOUBLE_EQ(pair.LineColumn(1), static_cast<float>(m.FrequencyToX(20000)));
    std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Corr 1 0 "))) << log[0].toStdString();
    EXPECT_LE(log[0].split(' ').at(4).toDouble(), 20000.0);

    at = Grip(pair.Line(0));
    Press(low, at, 1);
    // A full width left: the low value is reported as exactly 20.
    Move(low, at - QPointF(m.Pic()->width(), 0), 1);
    host.Tick(1);
    Release(low, Grip(pair.Line(0)), 1);
    log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].split(' ').at(3), QStringLiteral("20"));
}

TEST_F(CalcMarkersTest, ARangeDragMovesTheTwinsAndThePhaseReleaseReportsZero)
{
    host.P(0).MenuPlotType(1);
    host.P(2).MenuPlotType(1);
    host.twins = true;
    for (int i = 0; i < 3; ++i)
        host.M(i).SetFocusCorrMagn();
    // The drag starts on plot 2, with plots 0 and 1 as twins.
    VerticalPairMarker& pair = host.M(2).CorrPair(0);
    pair.SetVisible(true);
    QWidget* low = pair.Line(0)->Image1();
    const QPointF at = Grip(pair.Line(0));
    Press(low, at, 2);
    Move(low, at + QPointF(40, 0), 2);
    host.Tick(2);
    Release(low, Grip(pair.Line(0)), 2);
    // Plots 0 and 1 redraw from the box the window wrote, which is now above 300 Hz.
    for (int j : {0, 1})
        EXPECT_DOUBLE_EQ(host.M(j).CorrPair(0).LineColumn(0), host.P(j).FrequencyToX(host.boxes[0].toDouble()));
    EXPECT_GT(host.boxes[0].toDouble(), 300.0);

    // Plot 1 goes to type 3, where the phase range shows: low at 100 Hz from box 2, high at 10000
    // from box 3.
    host.P(1).MenuPlotType(3);
    host.M(1).SetFocusCorrPhase();
    VerticalPairMarker& phase = host.M(1).CorrPair(1);
    phase.SetVisible(true);
    EXPECT_DOUBLE_EQ(phase.LineColumn(1), host.P(1).FrequencyToX(10000));
    Take();
    QWidget* high = phase.Line(1)->Image1();
    Press(high, Grip(phase.Line(1)), 1);
    Move(high, Grip(phase.Line(1)) - QPointF(30, 0), 1);
    host.Tick(1);
    Release(high, Grip(phase.Line(1)), 1);
    const std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("CorrPhase 1 1 100 "))) << log[0].toStdString();
    EXPECT_EQ(log[1], QStringLiteral("FocusCorrPhase 1 0"));
}

// ---- correction amount points --------------------------------------------------------------------

TEST_F(CalcMarkersTest, AmountPointsShowTheBandsInForceOnTheirScale)
{
    UCPlotCalcolate& m = host.P(1);
    CalcParamMarkers& k = host.M(1);
    // Both amount families are shown.
    host.shared.showCorrectionAmount = {true, true};
    // Rows 0 (amount 50) and 1 (amount 100, chosen) are in force; row 2 is in use but empty.
    MarkerHost::SetRow(host.tables.CorrMagnRows, 0, "100", "1/3", "50");
    MarkerHost::SetRow(host.tables.CorrMagnRows, 1, "1000", "1/3", "100", true);
    MarkerHost::SetRow(host.tables.CorrMagnRows, 2, "", "", "", false, false);
    m.SetUcPlotEnabled(true);  // the redraw shows the points of the rows in force
    k.ShowCursorAeqCorrCur();
    const double h = m.Pic()->height();
    EXPECT_TRUE(k.AmountPoint(0, 0)->isVisible());
    EXPECT_TRUE(k.AmountPoint(0, 1)->isVisible());
    EXPECT_FALSE(k.AmountPoint(0, 2)->isVisible());
    // The chosen row shows picture 1, the others picture 0.
    EXPECT_EQ(k.AmountPoint(0, 1)->ShownPicture(), 1);
    EXPECT_EQ(k.AmountPoint(0, 0)->ShownPicture(), 0);
    // Amount 100 sits at a quarter of the height, 50 at half and 0 at three quarters: half the
    // picture height per 100.
    EXPECT_NEAR(k.AmountPoint(0, 1)->y() + 4, h / 4.0, 0.6);
    EXPECT_NEAR(k.AmountPoint(0, 0)->y() + 4, h / 2.0, 0.6);
    // Places point 3 at 1000 Hz with amount 0; its x is the rounded column less 4.
    k.SetCursorAeqCorrCur(3, 1000, 0);
    EXPECT_NEAR(k.AmountToY(0), 0.75 * h, 1e-3);
    EXPECT_EQ(k.AmountPoint(0, 3)->x(), static_cast<int>(std::lround(m.FrequencyToX(1000) - 4)));

    // The automatic bands in force instead.
    host.rows.AutoRows[0] = true;
    MarkerHost::SetRow(host.tables.AutoCorrMagnRows, 0, "2000", "1", "25");
    k.ShowCursorAeqCorrCur();
    EXPECT_EQ(k.AmountPoint(0, 0)->x(), static_cast<int>(std::lround(m.FrequencyToX(2000) - 4)));
    EXPECT_FALSE(k.AmountPoint(0, 1)->isVisible());
    host.rows.AutoRows[0] = false;

    // Magnitude amounts switched off: the points are hidden.
    host.shared.showCorrectionAmount[0] = false;
    k.ShowCursorAeqCorrCur();
    EXPECT_FALSE(k.AmountPoint(0, 0)->isVisible());
    host.shared.showCorrectionAmount[0] = true;
    host.M(2).ShowCursorAeqCorrCur();  // a phase plot hides the magnitude points
    EXPECT_FALSE(host.M(2).AmountPoint(0, 0)->isVisible());
}

TEST_F(CalcMarkersTest, AnAmountDragIsHeldToItsScaleAndItsBand)
{
    host.P(0).MenuPlotType(1);
    host.twins = true;
    UCPlotCalcolate& m = host.P(1);
    CalcParamMarkers& k = host.M(1);
    host.shared.showCorrectionAmount = {true, true};
    MarkerHost::SetRow(host.tables.CorrMagnRows, 0, "1000", "1/3", "50", true);
    for (int i = 0; i < 3; ++i)
        host.P(i).SetUcPlotEnabled(true);
    UCCursor* point = k.AmountPoint(0, 0);
    QWidget* grip = point->Image1();
    // The point's centre, 4 pixels in from its corner.
    QPointF at = QPointF(point->pos()) + QPointF(4, 4);
    Press(grip, at, 1);
    EXPECT_EQ(Take(), std::vector<QString>{QStringLiteral("AmountSelected 1 0")});
    EXPECT_TRUE(host.shared.amountMagnDragActive);

    // Two picture heights up: held at amount 100, a quarter of the height.
    Move(grip, at + QPointF(0, -2 * m.Pic()->height()), 1);
    host.Tick(1);
    std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 100"))) << log[0].toStdString();
    EXPECT_NEAR(point->y() + 4, m.Pic()->height() / 4.0, 0.6);
    // The twin on plot 0 follows the row the window wrote.
    EXPECT_EQ(host.M(0).AmountPoint(0, 0)->ShownPicture(), 1);
    EXPECT_NEAR(host.M(0).AmountPoint(0, 0)->y() + 4, host.P(0).Pic()->height() / 4.0, 0.6);

    // An unchanged pointer still reports.
    at = QPointF(point->pos()) + QPointF(4, 4);
    Move(grip, at, 1);
    host.Tick(1);
    EXPECT_EQ(Take().size(), 1u);

    // A full width left and three heights down: held at 20 Hz and amount 0.
    Move(grip, at + QPointF(-m.Pic()->width(), 3 * m.Pic()->height()), 1);
    host.Tick(1);
    log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], QStringLiteral("Amount 1 0 20 0"));
    // The release reports the focus and ends the drag.
    Release(grip, QPointF(point->pos()) + QPointF(4, 4), 1);
    EXPECT_EQ(Take(), std::vector<QString>{QStringLiteral("FocusAmount 1 0")});
    EXPECT_FALSE(host.shared.amountMagnDragActive);
}

TEST_F(CalcMarkersTest, AnAmountPointLosingTheFocusTellsItsGrid)
{
    host.shared.showCorrectionAmount = {true, true};
    MarkerHost::SetRow(host.tables.CorrMagnRows, 2, "1000", "1/3", "50", true);
    host.P(1).SetUcPlotEnabled(true);
    host.M(1).ShowCursorAeqCorrCur();
    UCCursor* point = host.M(1).AmountPoint(0, 2);
    ASSERT_EQ(point->ShownPicture(), 1);
    // A line edit in the same window takes the focus; the window is activated first, since Qt
    // moves focus only within an active window.
    auto* other = new QLineEdit(&host);
    other->show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    point->setFocus();
    other->setFocus();
    // Losing the focus puts back picture 0 and asks the grid to drop its focus on row 2.
    EXPECT_EQ(point->ShownPicture(), 0);
    EXPECT_EQ(Take(), std::vector<QString>{QStringLiteral("RemoveFocus 1 2")});
}

// ---- IR window ----------------------------------------------------------------------------------------

class IrWindowTest : public CalcMarkersTest {
protected:
    IrWindowTest()
    {
        // Reference at 0 and window from -2 ms to 30 ms; plot 0 is the time plot, with its markers
        // enabled.
        host.shared.irWindowReference = 0.0;
        host.shared.irWindowStart = -0.002;
        host.shared.irWindowStop = 0.030;
        time = &host.P(0);
        time->SetUcPlotEnabled(true);
    }
    UCverticalLine* Edge(int i) { return host.M(0).IrWindowLine(i); }
    // Time at a column, linear over the picture width within the first time range.
    double TimeAt(double column)
    {
        const PlotRangeRecord& r = host.shared.ranges.time[0];
        return r.XMin + column * (r.XMax - r.XMin) / time->Pic()->width();
    }
    UCPlotCalcolate* time = nullptr;
};

TEST_F(IrWindowTest, TheEdgesKeepTwoMillisecondsFromTheReference)
{
    ASSERT_TRUE(Edge(0)->isVisible());
    const double pixel = TimeAt(1) - TimeAt(0);
    // The line's x plus 8 gives its column; both edges stand within one pixel of their times.
    EXPECT_NEAR(TimeAt(Edge(0)->x() + 8), -0.002, pixel);
    EXPECT_NEAR(TimeAt(Edge(1)->x() + 8), 0.030, pixel);
    const double startColumn = host.M(0).IrWindowLine(0)->x() + 8;
    QWidget* start = Edge(0)->Image1();
    const QPointF at = Grip(Edge(0));
    Press(start, at, 0);
    // 200 pixels right would bring the start closer to the reference than 2 ms before it, so it is
    // held at -2 ms.
    Move(start, at + QPointF(200, 0), 0);
    host.Tick(0);
    std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 1u);
    // Both edges are logged at float precision.
    EXPECT_EQ(log[0], QStringLiteral("Ir 0 %1 %2").arg(MarkerHost::N(-0.002F), MarkerHost::N(0.03F)));
    EXPECT_DOUBLE_EQ(host.shared.irWindowStart, -0.002);
    Release(start, Grip(Edge(0)), 0);
    EXPECT_EQ(Take().size(), 1u);  // once more at the release
    EXPECT_NEAR(Edge(0)->x() + 8, startColumn, 1.0);  // it already stood 2 ms before the reference

    QWidget* stop = Edge(1)->Image1();
    Press(stop, Grip(Edge(1)), 0);
    // 2000 pixels left: the stop is held at 2 ms after the reference.
    Move(stop, Grip(Edge(1)) - QPointF(2000, 0), 0);
    host.Tick(0);
    Release(stop, Grip(Edge(1)), 0);
    EXPECT_DOUBLE_EQ(host.shared.irWindowStop, 0.002);

    // Far right: the response's last time (or 0.5 s), inside the view.
    Press(stop, Grip(Edge(1)), 0);
    Move(stop, Grip(Edge(1)) + QPointF(5000, 0), 0);
    host.Tick(0);
    Release(stop, Grip(Edge(1)), 0);
    const PlotRangeRecord& r = host.shared.ranges.time[0];
    // The stop lands within 1e-9 above and 1e-5 below the smallest of the response's last time,
    // 0.5 s and the view's end.
    EXPECT_LE(host.shared.irWindowStop, std::min({host.result.timeLast, 0.5, r.XMax}) + 1e-9);
    EXPECT_GE(host.shared.irWindowStop, std::min({host.result.timeLast, 0.5, r.XMax}) - 1e-5);

    // The typed edge ends at the same place as the dragged one.
    const markers::IrWindowLimits limits{0.0, host.shared.irTimeSpan[0], host.shared.irTimeSpan[1]};
    // The clamps give typed values the same limits: a 10 ms start goes back to -2 ms, and a -1 s
    // stop up to 2 ms.
    EXPECT_DOUBLE_EQ(markers::ClampIrWindowStart(0.010, limits), -0.002);
    EXPECT_DOUBLE_EQ(markers::ClampIrWindowStop(-1.0, limits), 0.002);
}

TEST_F(IrWindowTest, APressAndReleaseReportsTheEdgesOnceAndOtherKindsIgnoreThePress)
{
    QWidget* stop = Edge(1)->Image1();
    Press(stop, Grip(Edge(1)), 0);
    // A press and release with no move reports once, with the start unchanged and the stop within
    // a pixel of 30 ms, rounded to microseconds.
    Release(stop, Grip(Edge(1)), 0);
    const std::vector<QString> log = Take();
    ASSERT_EQ(log.size(), 1u);
    const QStringList values = log[0].split(QLatin1Char(' '));
    EXPECT_EQ(values.at(2), MarkerHost::N(-0.002F));
    const double onePixel = TimeAt(1) - TimeAt(0);
    EXPECT_NEAR(values.at(3).toDouble(), 0.030, onePixel);
    EXPECT_NEAR(values.at(3).toDouble(), RoundHalfEven(values.at(3).toDouble(), 6), 1e-8);  // whole microseconds

    // Another plot type hides the IR edges, and a press on them reports nothing.
    time->MenuPlotType(1);
    Press(stop, Grip(Edge(1)), 0);
    Release(stop, Grip(Edge(1)), 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(Edge(1)->isVisible());
}

} // namespace
} // namespace olvo::test
