// The measurement plots as the wizard window drives them: set-up, curves
// handed while disabled, kinds and tools, typed limits, zoom steps, fits and
// the view history, the mouse (read-out, area zoom, drag shift) through the
// drag relay, and the drawing of the one curve of each kind; with pictures
// of every kind.

#include "wizard/plots/CalcPlotDemo.h"
#include "wizard/plots/UCPlotMisure.h"

#include "controls/SkinCommon.h"
#include "plotcore/PlotKindGrid.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace olvo::test {
namespace {

using Tool = UCPlotMisure::Tool;

// The colours are passed as given to AddCurve. The checks convert them with BgrColour before
// counting pixels.
constexpr uint32_t kTimeColour = 0x00FFFF;
constexpr uint32_t kMagnColour = 0x20E020;
constexpr uint32_t kPhaseColour = 0xFF8040;

// Counts pixels that exactly match one colour over the whole image. It is used to tell whether a
// curve or the grid was painted at all.
int PixelsOf(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// The folder comes from the build. It is created on every call, so saving the pictures does not
// depend on a run order.
QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_MEASURE_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// Three measurement plots stacked as the window stacks them, set up as the
// reset sets them up and fed a measured response as the engine's results
// and the plot timer feed them.
class MeasurePlotTest : public ::testing::Test {
protected:
    // The shared block points at the result's curves and levels and at timeSpan before any plot is
    // made, so every instance reads the same data. The fit callbacks write fixed ranges into all
    // three instances, and the unwrap one counts its calls. This lets tests see that a fit went
    // through the window.
    MeasurePlotTest() : result(MakeSyntheticResult())
    {
        InstallPlotTexts(services.lookup, false);
        shared.curves = &result.curves;
        shared.levels = &result.levels;
        shared.timeSpan = &timeSpan;
        window.checkMinMaxPlotUnWrap = [this] {
            ++unwrapFits;
            for (int i = 0; i < 3; ++i) {
                shared.ranges.Record(plot::kKindUnwrappedPhase, i)->YMin = -720.0;
                shared.ranges.Record(plot::kKindUnwrappedPhase, i)->YMax = 360.0;
            }
        };
        window.checkMinMaxPlotGroupDly = [this] {
            for (int i = 0; i < 3; ++i) {
                shared.ranges.Record(plot::kKindGroupDelay, i)->YMin = -10.0;
                shared.ranges.Record(plot::kKindGroupDelay, i)->YMax = 20.0;
            }
        };
        // Every menu request must come with owner 1. The plot's index is recorded so the test can
        // check who asked, and in what order.
        window.popup = [this](int owner, int index) {
            EXPECT_EQ(owner, 1) << "the measurement plots' menu owner";
            menuOpenedBy.push_back(index);
        };
        host.resize(1000, 900);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Each plot is at least 1000x300, so the three fill the 1000x900 host. The host is their
        // Qt parent and owns them.
        for (size_t i = 0; i < plots.size(); ++i) {
            plots[i] = new UCPlotMisure(shared, window, &host);
            plots[i]->setMinimumSize(1000, 300);
            layout->addWidget(plots[i]);
        }
        // Each instance first gets its index, one slot per kind and InitPlot. Kinds are set only
        // after all three are initialised.
        for (int i = 0; i < 3; ++i) {
            Plot(i).SetUcPlotIdx(i);
            Plot(i).InitCurve(0, 0, 0, 0, 0);
            Plot(i).InitPlot(i, 0, false);
        }
        for (int i = 0; i < 3; ++i)
            Plot(i).SetUcPlotType(i);
        // Showing the host and running the events gives the pictures their sizes before any test
        // reads them.
        host.show();
        QApplication::processEvents();
    }

    UCPlotMisure& Plot(int i) { return *plots[static_cast<size_t>(i)]; }
    // Record can give null (the read-out test checks for it on the phase kind), so View is only
    // used on kinds that keep a range.
    PlotRangeRecord& View(int kind, int i) { return *shared.ranges.Record(kind, i); }

    // A new IR: views, histories, then the five curves of each instance
    // with drawing off, then drawing on.
    void NewIr()
    {
        // timeSpan holds the IR's first and last times. A fit of the time view later restores
        // exactly these.
        const std::vector<double>& t = result.curves.irTime.axis;
        timeSpan = {t.front(), t.back()};
        for (int i = 0; i < 3; ++i) {
            View(plot::kKindTime, i).XMin = t.front();
            View(plot::kKindTime, i).XMax = t.back();
        }
        // Each ReInitUndo restarts the histories from the ranges as they stand. It is called after
        // the time ranges and again after the magnitude ranges.
        for (UCPlotMisure* p : plots)
            p->ReInitUndo();
        for (int i = 0; i < 3; ++i)
            View(plot::kKindMagnitude, i) = PlotRangeRecord{10.0, 22000.0, 0.0, 0.0, -15.0, 15.0};
        for (UCPlotMisure* p : plots)
            p->ReInitUndo();
        // Drawing is turned off before the curves come, so the five AddCurve calls cause no
        // redraw. Re-enabling then draws once, which the set-up test counts.
        for (UCPlotMisure* p : plots) {
            if (p->ucPlotEnabled())
                p->SetUcPlotEnabled(false);
        }
        for (int i = 0; i < 3; ++i) {
            View(plot::kKindUnwrappedPhase, i) = PlotRangeRecord{0, 0, -1080.0, 360.0, -1080.0, 360.0};
            View(plot::kKindGroupDelay, i) = PlotRangeRecord{0, 0, -10.0, 10.0, -10.0, 10.0};
        }
        for (UCPlotMisure* p : plots) {
            p->AddCurve(0, 0, kTimeColour);
            p->AddCurve(0, 1, kMagnColour);
            // The three phase-type curves go in as kinds 2, 4 and 3, all in one colour.
            for (int kind : {2, 4, 3})
                p->AddCurve(0, kind, kPhaseColour);
        }
        for (UCPlotMisure* p : plots)
            p->SetUcPlotEnabled(true);
    }

    // The box is cleared first so the keys replace its text rather than add to it. Return is what
    // hands the value to the plot.
    void Type(PlotLimitBox* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // One step of a drag: the move, then the relay's tick.
    void Drag(UCPlotMisure& p, double x, double y)
    {
        p.PicMouseMove(1, 0, x, y);
        p.Timer1Tick();
    }
    // The read-out is the caption of the axis label that follows the mouse.
    QString Readout(UCPlotMisure& p) const { return p.LabelShowAxis()->Caption(); }

    FakeServices services;
    SyntheticResult result;
    // The window's side: the shared plot-kind menu and the range fits.
    struct Window : WizardPlotHost {
        void PopupPlotKindMenu(int owner, int index, const QPoint&) override { popup(owner, index); }
        void CheckMinMaxPlotUnWrap() override { checkMinMaxPlotUnWrap(); }
        void CheckMinMaxPlotGroupDly() override { checkMinMaxPlotGroupDly(); }
        std::function<void(int, int)> popup;
        std::function<void()> checkMinMaxPlotUnWrap, checkMinMaxPlotGroupDly;
    } window;
    // shared.timeSpan points here, so NewIr's writes are what the time fit reads.
    std::array<double, 2> timeSpan{};
    MeasurePlotShared shared;
    QWidget host;
    std::array<UCPlotMisure*, 3> plots{};
    std::vector<int> menuOpenedBy;
    int unwrapFits = 0;
};

// Until NewIr, every instance has its index and kind but is disabled: nothing drawn, one slot per
// kind, no mode and no held mouse.
TEST_F(MeasurePlotTest, SetUpLeavesEveryInstanceDisabledUntilItsCurvesCome)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Plot(i).ucPlotIdx(), i);
        EXPECT_EQ(Plot(i).ucPlotType(), i);
        EXPECT_FALSE(Plot(i).ucPlotEnabled());
        EXPECT_EQ(Plot(i).RedrawCount(), 0);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Plot(i).CurveSlots(k), 1);
        // LabelX(20) exists and shows, so InitPlot made labels beyond the basic set.
        EXPECT_FALSE(Plot(i).LabelX(20)->isHidden()) << "InitPlot made the extra X labels";
        EXPECT_TRUE(Plot(i).LabelShowAxis()->isHidden());
        EXPECT_FALSE(Plot(i).ZoomDragMode() || Plot(i).ShiftDragMode() || Plot(i).Drag().MouseHeld());
    }
    EXPECT_EQ(Plot(0).LabelPlotTypeFix()->Caption(), QStringLiteral("IR TIME"));
    EXPECT_EQ(Plot(1).LabelPlotTypeFix()->Caption(), QStringLiteral("MAGNITUDE"));
    EXPECT_EQ(Plot(2).LabelPlotTypeFix()->Caption(), QStringLiteral("PHASE"));

    NewIr();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Five curves handed while disabled, then one enable: exactly one redraw each.
        EXPECT_EQ(Plot(i).RedrawCount(), 1) << "five curves, one drawing";
        EXPECT_FALSE(Plot(i).CurvePoints().empty());
    }
}

TEST_F(MeasurePlotTest, CurveTablesKindsAndTheMenu)
{
    UCPlotMisure& p = Plot(0);
    p.SetUcPlotEnabled(true);
    // Kept slots when a table grows; a curve for another kind draws nothing now.
    p.AddCurve(0, plot::kKindMagnitude, kMagnColour);
    const int before = p.RedrawCount();
    // Growing the table to three slots keeps slot 0's curve, its colour and its shown flag, and
    // draws nothing.
    p.InitCurve(2, 2, 2, 2, 2);
    EXPECT_EQ(p.CurveSlots(plot::kKindMagnitude), 3);
    ASSERT_NE(p.Curve(plot::kKindMagnitude, 0), nullptr);
    EXPECT_TRUE(p.Curve(plot::kKindMagnitude, 0)->CurveShown);
    EXPECT_EQ(p.Curve(plot::kKindMagnitude, 0)->CurveColour, kMagnColour);
    EXPECT_EQ(p.RedrawCount(), before);
    // Slots -1 and 3 are outside a three-slot table. -1 and 100 are outside for InitCurve, and
    // kind 5 is not a kind. The time table still has three slots, so the refused InitCurve calls
    // changed nothing.
    for (int refused : {-1, 3})
        p.AddCurve(refused, plot::kKindMagnitude, 1);
    for (int refused : {-1, 100})
        p.InitCurve(refused, 0, 0, 0, 0);
    p.AddCurve(0, 5, 1);
    EXPECT_EQ(p.RedrawCount(), before) << "kind 5 and slots outside the table change nothing";
    EXPECT_EQ(p.CurveSlots(plot::kKindTime), 3);

    // A slot above 0 is kept and never drawn.
    View(plot::kKindMagnitude, 0) = PlotRangeRecord{10.0, 22000.0, 0, 0, -40.0, 20.0};
    // The range is set before the switch, so the first drawing of the magnitude view uses it.
    p.AddCurve(1, plot::kKindMagnitude, 0x0000FF);
    p.MenuPlotType(plot::kKindMagnitude);
    EXPECT_EQ(p.RedrawCount(), before + 1);
    EXPECT_FALSE(p.CurvePoints().empty()) << "the curve given earlier shows with its kind";
    EXPECT_TRUE(p.Curve(plot::kKindMagnitude, 1)->CurveShown);
    // Slot 1 holds a curve marked shown, yet no pixel of its colour appears: only slot 0 is drawn.
    EXPECT_EQ(PixelsOf(p.PicImage(), BgrColour(0x0000FF)), 0);
    EXPECT_GT(PixelsOf(p.PicImage(), BgrColour(kMagnColour)), 100);
    // The kind on show again: no redraw.
    p.MenuPlotType(plot::kKindMagnitude);
    p.MenuPlotType(5);
    EXPECT_EQ(p.RedrawCount(), before + 1);

    // Both clicks go to the window's one menu, with the plot's own index: 0, then 2.
    p.ClickPlotType();
    Plot(2).ClickPlotType();
    EXPECT_EQ(menuOpenedBy, (std::vector<int>{0, 2}));
}

// For each kind, the rows give which tools work and which picture each tool button shows. Only the
// phase kind (2) turns the range tools and the limit boxes off.
TEST_F(MeasurePlotTest, TheToolBarFollowsTheKind)
{
    NewIr();
    struct Case {
        int kind;
        bool tools;
        int toOriginal, shift, frame0, frame1;
        const char* zoomTip;
    } cases[] = {
        {0, true, 0, 2, 0, 0, "Zoom a time band"},
        {1, true, 0, 0, 0, 0, "Zoom a value band"},
        {2, false, 2, 4, 3, 4, nullptr},
        {3, true, 0, 0, 0, 0, "Zoom a value band"},
        {4, true, 0, 0, 0, 0, "Zoom a value band"},
    };
    UCPlotMisure& p = Plot(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        p.MenuPlotType(c.kind);
        EXPECT_EQ(p.LabelPlotTypeFix()->Caption(), PlotKindName(c.kind));
        for (Tool t : {Tool::ToOriginal, Tool::Zoom, Tool::Shift, Tool::ZoomX0, Tool::ZoomX1, Tool::Adapt, Tool::Undo,
                       Tool::Redo})
            EXPECT_EQ(p.ToolWidget(t)->isEnabled(), c.tools);
        // Lin/log works on every kind, including phase.
        EXPECT_TRUE(p.ToolWidget(Tool::LinLog0)->isEnabled()) << "lin/log stays usable";
        EXPECT_EQ(p.ToolWidget(Tool::LinLog0)->toolTip(), QStringLiteral("Y Log"));
        EXPECT_EQ(p.Text1(0)->isHidden(), !c.tools);
        EXPECT_EQ(p.ToolElement(Tool::ToOriginal), c.toOriginal);
        EXPECT_EQ(p.ToolElement(Tool::Shift), c.shift);
        EXPECT_EQ(p.ToolElement(Tool::Frame0), c.frame0);
        EXPECT_EQ(p.ToolElement(Tool::Frame1), c.frame1);
        if (c.zoomTip != nullptr) {
            EXPECT_EQ(p.ToolWidget(Tool::Zoom)->toolTip(), QString::fromLatin1(c.zoomTip));
        }
    }
    // The phase view has no range: its boxes read the fixed one and no tool changes it.
    p.MenuPlotType(plot::kKindPhase);
    EXPECT_EQ(p.Text1(0)->text(), QStringLiteral("-180"));
    p.AdaptDown();
    p.ClickToOriginal();
    p.ZoomXDown(1);
    p.UndoRedoDown(0);
    EXPECT_EQ(p.LabelY(0)->Caption(), QStringLiteral("+180"));
    EXPECT_EQ(p.Axis().YZeroRow, p.Axis().PicHeight / 2.0) << "0 degrees on the middle row";
    EXPECT_EQ(p.Axis().YLabelOffset, 0.0);

    // Modes: at most one on; the shift picture follows the kind.
    p.ClickZoom();
    EXPECT_TRUE(p.ZoomDragMode());
    p.ClickShift();
    EXPECT_TRUE(p.ShiftDragMode());
    EXPECT_FALSE(p.ZoomDragMode());
    // Shift mode survives the change to the time view. Its button then shows element 3, against 2
    // there with the mode off.
    p.MenuPlotType(plot::kKindTime);
    EXPECT_TRUE(p.ShiftDragMode()) << "modes outlive a kind change";
    EXPECT_EQ(p.ToolElement(Tool::Shift), 3);
    EXPECT_EQ(p.ToolElement(Tool::Zoom), 0);
}

// The rows trace each rule. A maximum of 5 under a minimum of 10 becomes 11. Times are typed in
// ms, stored in s, held to ±2 s and set to a 10 ms step: 26 becomes 30 ms, or 0.03 s. 7.25 becomes
// 7.2. A minimum of 500 over a maximum of 360 becomes 330. Each accepted value adds one history
// entry.
TEST_F(MeasurePlotTest, TypedLimits)
{
    NewIr();
    UCPlotMisure& p = Plot(1);
    struct Case {
        int kind;
        std::array<double, 2> range;   // before: XMin/XMax (s) or YMin/YMax
        int box;
        const char* typed;
        double stored;                  // the limit the box wrote
        const char* shown;              // the box afterwards
    } cases[] = {
        {1, {10.0, 20.0}, 1, "5", 11.0, "11"},        // below the lower limit: lower + 1
        {0, {0.0, 0.1}, 1, "3000", 2.0, "2000"},       // clamped to 2 s
        {0, {0.0, 0.1}, 0, "-3000", -2.0, "-2000"},
        {0, {0.0, 0.1}, 1, "26", 0.03, "30"},          // steps of 10 ms
        {4, {-10.0, 10.0}, 1, "7.25", 7.2, "7.2"},     // one decimal, halves to even
        {3, {-360.0, 360.0}, 0, "500", 330.0, "330"},  // above the upper: upper - 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        p.MenuPlotType(c.kind);
        PlotRangeRecord& r = View(c.kind, 1);
        (c.kind == 0 ? r.XMin : r.YMin) = c.range[0];
        (c.kind == 0 ? r.XMax : r.YMax) = c.range[1];
        // Restarting the history for each row makes the count of 2 mean exactly one entry from the
        // typed value.
        p.ReInitUndo();
        Type(p.Text1(c.box), QString::fromLatin1(c.typed));
        const double stored = c.box == 0 ? (c.kind == 0 ? r.XMin : r.YMin) : (c.kind == 0 ? r.XMax : r.YMax);
        EXPECT_DOUBLE_EQ(stored, c.stored);
        EXPECT_EQ(p.Text1(c.box)->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(p.History(c.kind).Count(), 2);
    }
    // None of the rows above raises a message: out-of-range values are corrected, not refused.
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A letter, or leaving a box, puts the view's limits back.
    p.MenuPlotType(plot::kKindMagnitude);
    p.Text1(0)->setText(QStringLiteral("12"));
    // A letter is swallowed (0 comes back), the message is shown, and the box goes back to the
    // view's lower limit, which the first row left at 10.
    EXPECT_EQ(p.LimitKeyPress(0, 'x'), 0);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown.back().text, QStringLiteral("Wrong value"));
    EXPECT_EQ(services.messages.shown.back().title, QStringLiteral("PLOT"));
    EXPECT_EQ(p.Text1(0)->text(), QStringLiteral("10"));
    p.Text1(1)->setText(QStringLiteral("99"));
    // Leaving a box puts back the upper limit, 11, and drops the text that was not confirmed.
    p.LimitLostFocus(1);
    EXPECT_EQ(p.Text1(1)->text(), QStringLiteral("11"));
    {
        // With a decimal comma, a typed '.' comes back as ','. Without one, ',' comes back as '.'.
        DecimalCommaScope comma(true);
        EXPECT_EQ(p.LimitKeyPress(0, '.'), ',');
    }
    EXPECT_EQ(p.LimitKeyPress(0, ','), '.');
    // While the window itself writes the boxes, keys pass unchanged and no message is shown.
    shared.updatingControls = true;
    EXPECT_EQ(p.LimitKeyPress(0, 'x'), 'x') << "the window's own writes pass unchecked";
    EXPECT_EQ(services.messages.shown.size(), 1);
}

TEST_F(MeasurePlotTest, ZoomStepsUndoRedoAndFits)
{
    NewIr();
    UCPlotMisure& p = Plot(1);
    PlotRangeRecord& m = View(plot::kKindMagnitude, 1);
    struct Case {
        int kind;
        double low, high;
        int button;   // 0 out, 1 in
        double newLow, newHigh;
    } cases[] = {
        {1, -15.0, 15.0, 1, -7.5, 7.5},
        {1, 60.0, 90.0, 1, 30.0, 45.0},               // about zero, not the centre
        {1, -400.0, 400.0, 0, -400.0, 400.0},         // a span of 1600 dB is refused
        {0, 0.0, 0.00015, 1, 0.0, 0.00015},           // 0.075 ms is refused
        {4, -10.0, 10.0, 0, -20.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.low << ".." << c.high);
        p.MenuPlotType(c.kind);
        PlotRangeRecord& r = View(c.kind, 1);
        (c.kind == 0 ? r.XMin : r.YMin) = c.low;
        (c.kind == 0 ? r.XMax : r.YMax) = c.high;
        p.ReInitUndo();
        // A press is a Down followed by an Up. Both are sent so the step completes as a click
        // would.
        p.ZoomXDown(c.button);
        p.ZoomXUp(c.button);
        EXPECT_DOUBLE_EQ(c.kind == 0 ? r.XMin : r.YMin, c.newLow);
        EXPECT_DOUBLE_EQ(c.kind == 0 ? r.XMax : r.YMax, c.newHigh);
        EXPECT_EQ(p.History(c.kind).Count(), c.newLow == c.low ? 1 : 2);
    }

    // After a reset undo and redo do nothing; a push after undo drops the
    // views redo would have visited; ranges come back in single precision.
    p.MenuPlotType(plot::kKindMagnitude);
    m.YMin = -15.0;
    m.YMax = 15.0;
    p.ReInitUndo();
    // With only one history entry, undo and redo change nothing and the undo button shows element
    // 0.
    p.UndoRedoDown(0);
    p.UndoRedoDown(1);
    p.UndoRedoUp();
    EXPECT_EQ(m.YMax, 15.0);
    EXPECT_EQ(p.ToolElement(Tool::Undo), 0);
    // Two zoom-ins then two undos bring back 15. The value typed next then replaces both zoom
    // entries: two entries, at index 1.
    p.ZoomXDown(1);
    p.ZoomXDown(1);
    p.UndoRedoDown(0);
    p.UndoRedoDown(0);
    EXPECT_EQ(m.YMax, 15.0);
    Type(p.Text1(1), QStringLiteral("12.34"));
    EXPECT_EQ(p.History(plot::kKindMagnitude).Count(), 2);
    EXPECT_EQ(p.History(plot::kKindMagnitude).Current(), 1);
    p.UndoRedoDown(0);
    EXPECT_EQ(m.YMax, 15.0);
    p.UndoRedoDown(1);
    // History entries keep the limits as floats, so redo gives 12.34f widened to double. The box
    // still reads 12.34.
    EXPECT_EQ(m.YMax, static_cast<double>(12.34f));
    EXPECT_EQ(m.YMax, 12.34000015258789);
    EXPECT_EQ(p.Text1(1)->text(), QStringLiteral("12.34"));
    p.UndoRedoDown(1);
    EXPECT_EQ(m.YMax, static_cast<double>(12.34f)) << "redo at the newest entry";

    // Fits and the default view restart the kind's history.
    result.levels.TraceMaxLevels.fill(-20.0);
    result.levels.TraceMinLevels.fill(20.0);
    result.levels.TraceMaxLevels[3] = 3.4;
    result.levels.TraceMinLevels[5] = -27.5;
    p.AdaptDown();
    // Adapt shows element 1 while held. The fit happens on the Up.
    EXPECT_EQ(p.ToolElement(Tool::Adapt), 1);
    p.AdaptUp();
    EXPECT_EQ(m.YMin, -28.0) << "round(-28.5) goes to the even neighbour";
    EXPECT_EQ(m.YMax, 4.0);
    // A fit, and the return to the default view, leave the kind's history with one entry.
    EXPECT_EQ(p.History(plot::kKindMagnitude).Count(), 1);
    p.ClickToOriginal();
    EXPECT_EQ(m.YMin, -15.0);
    EXPECT_EQ(m.YMax, 15.0);
    EXPECT_EQ(p.History(plot::kKindMagnitude).Count(), 1);

    p.MenuPlotType(plot::kKindUnwrappedPhase);
    // The unwrapped phase is fitted by the window's callback. Its result becomes the first history
    // entry, stored as a float.
    p.AdaptDown();
    EXPECT_EQ(unwrapFits, 1);
    EXPECT_EQ(View(plot::kKindUnwrappedPhase, 1).YMin, -720.0);
    EXPECT_EQ(p.History(plot::kKindUnwrappedPhase).Entry(0).yLow, -720.0F);
    p.ClickToOriginal();
    EXPECT_EQ(View(plot::kKindUnwrappedPhase, 1).YMin, -1080.0) << "the default range";

    // Fitting the time view restores the IR's full span from timeSpan.
    p.MenuPlotType(plot::kKindTime);
    View(plot::kKindTime, 1).XMax = 0.05;
    p.AdaptDown();
    EXPECT_EQ(View(plot::kKindTime, 1).XMin, timeSpan[0]);
    EXPECT_EQ(View(plot::kKindTime, 1).XMax, timeSpan[1]);

    // Two instances of one kind keep their own views and scale choices.
    Plot(0).MenuPlotType(plot::kKindMagnitude);
    p.MenuPlotType(plot::kKindMagnitude);
    p.ZoomXDown(1);
    p.ClickLinLog(1);
    EXPECT_EQ(View(plot::kKindMagnitude, 1).YMax, 7.5);
    EXPECT_EQ(View(plot::kKindMagnitude, 0).YMax, 15.0);
    EXPECT_EQ(p.XScaleMode(plot::kKindMagnitude), 1);
    EXPECT_EQ(Plot(0).XScaleMode(plot::kKindMagnitude), 0);
    EXPECT_EQ(p.XScaleMode(plot::kKindTime), 0) << "lin/log changes only the kind on show";
}

// The rows trace the read-out. A log axis over 20..20000 puts 200 Hz at one third of the width. A
// quarter down from 10 in a 50 dB span gives 10 - 12.5 = -2.5 dB. Linear 0..24000 gives 12000 Hz
// at the middle. Three quarters down -10..10 gives -5 ms.
TEST_F(MeasurePlotTest, ReadOutWithoutAModeAndOnEveryKind)
{
    NewIr();
    UCPlotMisure& p = Plot(1);
    const double w = p.Pic()->width(), h = p.Pic()->height();
    struct Case {
        int kind;
        int linMode;
        std::array<double, 4> range;   // XMin, XMax, YMin, YMax
        double x, y;                    // as shares of the picture
        const char* text;
    } cases[] = {
        {1, 0, {20.0, 20000.0, -40.0, 10.0}, 1.0 / 3.0, 0.25, "y:-2.5dB; x:200Hz"},
        {1, 1, {0.0, 24000.0, -40.0, 10.0}, 0.5, 0.25, "y:-2.5dB; x:12000Hz"},
        {2, 0, {0, 0, 0, 0}, 0.5, 0.5, "y:0'; x:"},
        {4, 0, {0, 0, -10.0, 10.0}, 0.0, 0.75, "y:-5ms; x:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p.MenuPlotType(c.kind);
        // The first click shows the kind in the wanted scale. The range is then written, and the
        // second click redraws so the frequency span is taken from it.
        p.ClickLinLog(c.linMode);
        if (PlotRangeRecord* r = shared.ranges.Record(c.kind, 1)) {
            r->XMin = c.range[0];
            r->XMax = c.range[1];
            r->YMin = c.range[2];
            r->YMax = c.range[3];
        }
        p.ClickLinLog(c.linMode);   // a redraw takes the frequency span
        p.PicMouseMove(0, 0, c.x * w, c.y * h);
        EXPECT_TRUE(Readout(p).startsWith(QString::fromLatin1(c.text))) << Readout(p).toStdString();
        EXPECT_FALSE(p.LabelShowAxis()->isHidden());
        EXPECT_EQ(p.LabelShowAxis()->x() + p.LabelShowAxis()->width(), p.Pic()->x() + p.Pic()->width())
            << "the read-out ends at the picture's right edge";
    }
    // Without a mode a press starts nothing; any release hides the read-out.
    p.PicMouseDown(2, 7, 10, 10);
    EXPECT_FALSE(p.Drag().MouseHeld());
    p.PicMouseUp(2, 7, 10, 10);
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
    p.hideLabelShowAxis();
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
    // A view without a usable range keeps the read-out as it was.
    View(plot::kKindGroupDelay, 1).YMax = View(plot::kKindGroupDelay, 1).YMin;
    p.PicMouseMove(0, 0, 5, 5);
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
    // On the phase view no press starts anything in either mode.
    p.MenuPlotType(plot::kKindPhase);
    for (int mode = 0; mode < 2; ++mode) {
        mode == 0 ? p.ClickZoom() : p.ClickShift();
        p.PicMouseDown(1, 0, 10, 10);
        EXPECT_FALSE(p.Drag().MouseHeld());
    }
}

// The time view gets 0.05 ms per pixel. One pixel (0.05 ms) is refused. Four pixels from 100 give
// 5..5.2 ms. A drag from 300 back to 200 is sorted to 10..15 ms.
TEST_F(MeasurePlotTest, AreaZoomByMouse)
{
    NewIr();
    UCPlotMisure& p = Plot(0);
    const double w = p.Pic()->width();
    PlotRangeRecord& t = View(plot::kKindTime, 0);
    p.ClickZoom();
    // 0.05 ms a pixel: a selection of one pixel is too narrow, four pixels
    // (0.2 ms) become the view; any button and shift state press alike.
    struct Case {
        int button, shift;
        double from, to;
        bool zooms;
    } cases[] = {{1, 0, 100, 101, false}, {2, 1, 100, 104, true}, {4, 6, 300, 200, true}, {1, 0, 50, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        t.XMin = 0.0;
        t.XMax = w * 0.00005;
        p.ReInitUndo();
        p.PicMouseDown(c.button, c.shift, c.from, 10);
        EXPECT_TRUE(p.Drag().MouseHeld());
        EXPECT_FALSE(p.LineAreaSelect(0)->isHidden());
        Drag(p, c.to, 20);
        EXPECT_LE(p.LineAreaSelect(0)->x(), p.LineAreaSelect(1)->x()) << "line 0 holds the smaller column";
        EXPECT_TRUE(Readout(p).startsWith(QStringLiteral("x0="))) << Readout(p).toStdString();
        p.PicMouseUp(c.button, c.shift, c.to, 20);
        EXPECT_TRUE(p.LineAreaSelect(0)->isHidden());
        EXPECT_TRUE(p.LabelShowAxis()->isHidden());
        const double lo = std::min(c.from, c.to) * 0.00005, hi = std::max(c.from, c.to) * 0.00005;
        if (c.zooms) {
            EXPECT_NEAR(t.XMin, lo, 1e-12);
            EXPECT_NEAR(t.XMax, hi, 1e-12);
            EXPECT_EQ(p.History(plot::kKindTime).Count(), 2);
        } else {
            EXPECT_EQ(t.XMin, 0.0);
            EXPECT_EQ(t.XMax, w * 0.00005);
        }
    }
    // A step that comes after the release changes nothing.
    t.XMax = w * 0.00005;
    p.ReInitUndo();
    p.PicMouseDown(1, 0, 10, 10);
    p.PicMouseMove(1, 0, 200, 10);
    p.PicMouseUp(1, 0, 200, 10);
    const int lineAt = p.LineAreaSelect(1)->x();
    p.Timer1Tick();
    EXPECT_EQ(p.LineAreaSelect(1)->x(), lineAt);

    // On a vertical view: the press reads one decimal; a click changes no
    // range but drops the shift, which shows at the next redraw.
    p.MenuPlotType(plot::kKindMagnitude);
    PlotRangeRecord& m = View(plot::kKindMagnitude, 0);
    const double h = p.Pic()->height();
    // A shift drag first leaves a non-zero offset on the magnitude view. A plain click in zoom
    // mode then drops it without a redraw or a range change.
    p.ClickShift();
    p.PicMouseDown(1, 0, 10, h / 2);
    Drag(p, 10, h / 2 - 10);
    p.PicMouseUp(1, 0, 10, h / 2 - 10);
    ASSERT_NE(p.AxisReference(plot::kKindMagnitude), 0.0);
    p.ClickZoom();
    const int redraws = p.RedrawCount();
    p.PicMouseDown(1, 0, 10, h / 4);
    EXPECT_TRUE(Readout(p).startsWith(QStringLiteral("y0="))) << Readout(p).toStdString();
    p.PicMouseUp(1, 0, 10, h / 4);
    EXPECT_EQ(p.AxisReference(plot::kKindMagnitude), 0.0);
    EXPECT_EQ(p.RedrawCount(), redraws);
    EXPECT_EQ(m.YMin, -15.0);
    // A selection after a shift: the selected part fills the view, unshifted.
    p.ClickShift();
    p.PicMouseDown(1, 0, 10, h / 2);
    Drag(p, 10, h / 2 - 20);
    p.PicMouseUp(1, 0, 10, h / 2 - 20);
    const double offset = p.AxisReference(plot::kKindMagnitude);
    p.ClickZoom();
    p.PicMouseDown(1, 0, 10, h / 4);
    Drag(p, 10, 3 * h / 4);
    p.PicMouseUp(1, 0, 10, 3 * h / 4);
    EXPECT_NEAR(m.YMax, 7.5 - offset, 0.2);
    EXPECT_NEAR(m.YMin, -7.5 - offset, 0.2);
    EXPECT_EQ(p.AxisReference(plot::kKindMagnitude), 0.0);
}

TEST_F(MeasurePlotTest, DragShiftMovesCurvesAndLabelsTogether)
{
    NewIr();
    // A picture 200 pixels high.
    UCPlotMisure& p = Plot(1);
    // The plot is taken out of the host so it can be sized freely. The unique_ptr then deletes it
    // at the end of the test.
    p.setMinimumSize(0, 0);
    p.setParent(nullptr);
    const std::unique_ptr<UCPlotMisure> own(&p);
    p.resize(1000, 245);
    p.show();
    QApplication::processEvents();
    ASSERT_EQ(p.Pic()->height(), 200);
    PlotRangeRecord& m = View(plot::kKindMagnitude, 1);
    // 100 dB over 200 pixels is 0.5 dB a pixel, so 10 pixels up is 5 dB. At row 120, the read-out
    // goes from 50 - 60 = -10 dB to -15 dB once shifted.
    m.YMin = -50.0;
    m.YMax = 50.0;
    p.ReInitUndo();
    p.PicMouseMove(0, 0, 300, 120);
    const QString before = Readout(p);
    p.ClickShift();
    p.PicMouseDown(1, 0, 300, 100);
    Drag(p, 300, 90);   // 10 pixels up: 5 dB
    EXPECT_EQ(Readout(p), QStringLiteral("5dB"));
    EXPECT_EQ(p.AxisReference(plot::kKindMagnitude), 5.0);
    EXPECT_EQ(p.PanStep(), 5.0);
    EXPECT_EQ(p.Text1(1)->text(), QStringLiteral("45")) << "the boxes show the range less the offset";
    p.PicMouseUp(1, 0, 300, 90);
    p.PicMouseMove(0, 0, 300, 120);
    EXPECT_NE(Readout(p), before);
    EXPECT_TRUE(Readout(p).startsWith(QStringLiteral("y:-15dB"))) << Readout(p).toStdString();
    EXPECT_TRUE(before.startsWith(QStringLiteral("y:-10dB"))) << before.toStdString();
    EXPECT_EQ(p.History(plot::kKindMagnitude).Count(), 1) << "a shift records nothing";

    // The time view shows the accumulated offset.
    p.MenuPlotType(plot::kKindTime);
    PlotRangeRecord& t = View(plot::kKindTime, 1);
    t.XMin = 0.0;
    // 6.25 ms a pixel. Two one-pixel steps add up to 12.5 ms, and the read-out shows that total,
    // not the last step.
    t.XMax = p.Pic()->width() * 0.00625;
    p.PicMouseDown(1, 0, 100, 10);
    Drag(p, 101, 10);
    Drag(p, 102, 10);
    EXPECT_EQ(Readout(p), QStringLiteral("12.5ms"));
    EXPECT_EQ(p.AxisReference(plot::kKindTime), 12.5);
    p.PicMouseUp(1, 0, 102, 10);
    EXPECT_EQ(t.XMin, 0.0) << "the time range stays; the curve moves";
}

TEST_F(MeasurePlotTest, DrawingOfEachKind)
{
    UCPlotMisure& p = Plot(0);
    // Before its curve comes, an enabled view draws its grid and labels only.
    p.SetUcPlotEnabled(true);
    View(plot::kKindTime, 0).XMin = -0.005;
    View(plot::kKindTime, 0).XMax = 0.1;
    p.ReInitUndo();
    p.ClickLinLog(0);
    EXPECT_TRUE(p.CurvePoints().empty());
    EXPECT_GT(PixelsOf(p.PicImage(), BgrColour(plot::kGridColour)), 100);
    EXPECT_EQ(p.LabelY(0)->Caption(), QStringLiteral("0"));
    EXPECT_EQ(p.LabelY(6)->Caption(), QStringLiteral("-120"));

    // Disabled: nothing is drawn and no label changes.
    p.SetUcPlotEnabled(false);
    const int redraws = p.RedrawCount();
    p.AddCurve(0, plot::kKindTime, kTimeColour);
    p.ClickLinLog(1);
    EXPECT_EQ(p.RedrawCount(), redraws);
    EXPECT_EQ(p.LabelY(0)->Caption(), QStringLiteral("0"));

    // Linear amplitude: full scale on the top edge, labels 1 .. -1.
    result.curves.irTime.linear.assign(result.curves.irTime.axis.size(), 0.0);
    result.curves.irTime.linear[500] = 1.0;
    p.SetUcPlotEnabled(true);
    EXPECT_EQ(p.LabelY(0)->Caption(), QStringLiteral("1"));
    EXPECT_EQ(p.LabelY(6)->Caption(), QStringLiteral("-1"));
    int top = 1 << 20;
    for (const plot::PlotPoint& pt : p.CurvePoints())
        top = std::min(top, pt.y);
    EXPECT_EQ(top, 0);
    EXPECT_GT(PixelsOf(p.PicImage(), BgrColour(kTimeColour)), 50) << "the slot's colour exactly";

    // A flat magnitude is one row of pixels: a pen one pixel wide.
    result.curves.ir.magnitude.assign(result.curves.irAxis.linear.size(), 0.0);
    View(plot::kKindMagnitude, 0) = PlotRangeRecord{10.0, 22000.0, 0, 0, -15.0, 15.0};
    p.AddCurve(0, plot::kKindMagnitude, kMagnColour);
    p.MenuPlotType(plot::kKindMagnitude);
    const QImage& image = p.PicImage();
    const int column = image.width() / 2;
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += image.pixelColor(column, y) == BgrColour(kMagnColour);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(p.Axis().YZeroRow, p.Axis().PicHeight / 2.0);

    // A range so narrow that the scale passes 500000 pixels a degree.
    View(plot::kKindUnwrappedPhase, 0) = PlotRangeRecord{0, 0, 0, 0, 0.0, 0.0001};
    p.AddCurve(0, plot::kKindUnwrappedPhase, kPhaseColour);
    p.MenuPlotType(plot::kKindUnwrappedPhase);
    EXPECT_EQ(p.Axis().YScale, 500000.0);
    EXPECT_NEAR(p.Axis().YZeroRow, 0.0001 * p.Axis().PicHeight / 0.0001, 1e-6) << "the row of 0 from the unlimited scale";

    // A curve of one sample is one point.
    result.curves.ir.groupDelay = {1.0};
    result.curves.irAxis.log = {3.0};
    View(plot::kKindGroupDelay, 0) = PlotRangeRecord{0, 0, 0, 0, -10.0, 10.0};
    p.AddCurve(0, plot::kKindGroupDelay, kPhaseColour);
    p.MenuPlotType(plot::kKindGroupDelay);
    EXPECT_EQ(p.CurvePoints().size(), 1u);
    // A narrow range far from zero: the grid's steps from zero stop at the
    // last of the sixteen labels.
    View(plot::kKindGroupDelay, 0) = PlotRangeRecord{0, 0, 0, 0, 999.0, 1000.0};
    const int before = p.RedrawCount();
    p.ClickLinLog(0);
    EXPECT_EQ(p.RedrawCount(), before + 1);
    int shown = 0;
    for (int i = 0; i < 16; ++i)
        shown += !p.LabelY(i)->isHidden();
    EXPECT_EQ(shown, 16) << "a thousand steps from zero, sixteen labels";
    EXPECT_EQ(p.LabelY(15)->Caption(), QStringLiteral("15"));
    View(plot::kKindGroupDelay, 0).YMin = -10.0;
    // An empty range: no grid, no curve, no exception out of the redraw.
    View(plot::kKindGroupDelay, 0).YMax = -10.0;
    p.ClickLinLog(0);
    EXPECT_TRUE(p.CurvePoints().empty());
}

TEST_F(MeasurePlotTest, LayoutAtAndBelowTheSmallestSize)
{
    struct Case {
        int width, height, picWidth, picHeight;
    } cases[] = {{600, 100, 776, 108}, {1000, 300, 954, 254}, {1001, 301, 956, 256}};
    UCPlotMisure p(shared, window);
    p.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        p.resize(c.width, c.height);
        QApplication::processEvents();
        EXPECT_EQ(p.Pic()->width(), c.picWidth);
        EXPECT_EQ(p.Pic()->height(), c.picHeight);
        EXPECT_EQ(p.LabelPlotTypeFix()->width(), c.picWidth);
        const int centre = p.LabelPlotTypeFix()->x() + c.picWidth / 2;
        // The kind label is centred over the picture to within a pixel.
        EXPECT_NEAR(p.LabelPlotType()->x() + p.LabelPlotType()->width() / 2.0, centre, 1.0);
    }
}

// For each kind, all three plots switch to it, and plot 1 is switched to lin/log mode 1. The
// stacked host is then saved as one picture.
TEST_F(MeasurePlotTest, PicturesOfEveryKind)
{
    NewIr();
    const char* names[] = {"time", "magnitude", "phase", "unwrapped", "group_delay"};
    for (int kind = 0; kind < 5; ++kind) {
        for (UCPlotMisure* p : plots)
            p->MenuPlotType(kind);
        Plot(1).ClickLinLog(1);
        QApplication::processEvents();
        EXPECT_FALSE(Plot(0).CurvePoints().empty()) << names[kind];
        host.grab().save(PictureFolder() + QStringLiteral("/plot_%1.png").arg(QString::fromLatin1(names[kind])));
    }
}

} // namespace
} // namespace olvo::test
