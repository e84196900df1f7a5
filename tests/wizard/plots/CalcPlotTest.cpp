// The calculation plots as the wizard window drives them: set-up, curves
// handed while disabled, kinds switched through the shared menu, the tool
// bar, typed limits, zoom steps, fits, history, the read-out, area zoom and
// pan by mouse through the deferred drag, the trace selector and the trace
// files; and offscreen pictures of each kind in both languages.

#include "wizard/plots/CalcPlotDemo.h"

#include "controls/SkinCommon.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/UCSelTrace.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::test {
namespace {

using Tool = UCPlotCalcolate::Tool;

// The markers' side of the seam, as calls in order.
struct RecordingMarkers : CalcPlotMarkers {
    // Each call is recorded as text, in order. Bools pass to QString::arg as integers, so they
    // print as 1 or 0.
    std::vector<QString> calls;
    void ShowCursor(bool f) override { calls.push_back(QStringLiteral("ShowCursor %1").arg(f)); }
    void ShowCursorPost(bool f) override { calls.push_back(QStringLiteral("ShowCursorPost %1").arg(f)); }
    void ShowCursorSmooth(bool f, int grid) override
    {
        calls.push_back(QStringLiteral("ShowCursorSmooth %1 %2").arg(f).arg(grid));
    }
    void SetIrWindowMarkersVisible(bool v) override { calls.push_back(QStringLiteral("IrWindow %1").arg(v)); }
    // Marker positions are kept as numbers rather than call texts, so a test can compare them with
    // a tolerance.
    void PlaceIrWindowMarkers(double a, double b) override
    {
        start = a;
        stop = b;
    }
    void SetCursorCorr(int mode, double lo, double hi) override
    {
        calls.push_back(QStringLiteral("SetCursorCorr %1 %2 %3").arg(mode).arg(lo).arg(hi));
    }
    void RecolourPeqMarks(int mode, uint32_t colour) override
    {
        calls.push_back(QStringLiteral("Recolour %1 %2").arg(mode).arg(colour));
    }
    // Called matches a recorded call anywhere in the list; it does not check order.
    bool Called(const QString& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    double start = 0.0, stop = 0.0;
};

// PixelsNear counts the pixels whose red, green and blue each lie within tolerance of the colour;
// a tolerance of 0 counts exact matches only. Each row is read as 32-bit QRgb values, so the image
// must be in a 32-bit format.
int PixelsNear(const QImage& image, QColor colour, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(row[x]);
            // The comparison yields a bool, which adds 1 or 0 to the count.
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return n;
}

// The lowest byte is red, the next is green and the third is blue. For example, 0x00FFFF gives red
// 255, green 255 and blue 0, the yellow named in the AddCurve test.
QColor Bgr(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Every shown axis label holds its whole text, and no two texts overlap.
void ExpectWholeLabels(const UCPlotCalcolate& p)
{
    // X texts are taken as centred in their labels and Y texts as right-aligned. Each text must
    // fit its label, X texts must stay inside the plot, and Y labels must end left of the picture.
    struct Box {
        QRectF r;
        QString text;
    };
    std::vector<Box> xs, ys;
    for (int i = 0; i < 21; ++i) {
        SkinLabel* l = p.LabelX(i);
        if (l->isHidden())
            continue;
        const QFontMetricsF m(l->font());
        const double w = m.horizontalAdvance(l->Caption());
        EXPECT_LE(w, l->width()) << l->Caption().toStdString();
        // The box is centred on the label's midpoint, because the measured text is narrower than
        // the label.
        const double cx = l->x() + l->width() / 2.0;
        xs.push_back({QRectF(cx - w / 2, l->y(), w, m.height()), l->Caption()});
        EXPECT_GE(cx - w / 2, 0.0) << l->Caption().toStdString();
        EXPECT_LE(cx + w / 2, p.width()) << l->Caption().toStdString();
    }
    for (int i = 0; i < 16; ++i) {
        SkinLabel* l = p.LabelY(i);
        if (l->isHidden())
            continue;
        const QFontMetricsF m(l->font());
        const double w = m.horizontalAdvance(l->Caption());
        EXPECT_LE(w, l->width()) << l->Caption().toStdString();
        EXPECT_LE(l->x() + l->width(), p.Pic()->x()) << l->Caption().toStdString();
        // The box is right-aligned in the label and centred vertically on the font ascent, so
        // descenders do not make neighbouring rows seem to overlap.
        ys.push_back({QRectF(l->x() + l->width() - w, l->y() + (l->height() - m.ascent()) / 2.0, w, m.ascent()),
                      l->Caption()});
    }
    // Overlaps are checked only within the X list and within the Y list, never between an X and a
    // Y label.
    for (const auto* list : {&xs, &ys})
        for (size_t a = 0; a < list->size(); ++a)
            for (size_t b = a + 1; b < list->size(); ++b)
                EXPECT_FALSE((*list)[a].r.intersects((*list)[b].r))
                    << (*list)[a].text.toStdString() << " / " << (*list)[b].text.toStdString();
}

void SavePicture(QWidget& w, const QString& name)
{
    // The folder comes from a compile-time definition; mkpath creates it if needed, and a failed
    // save is not reported.
    const QString folder = QStringLiteral(OLVO_WIZARD_PLOT_PICTURES);
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name);
}

class CalcPlotTest : public ::testing::Test {
protected:
    // Each test starts with English texts, a fresh temporary folder with a Tmp subfolder as the
    // demo's folder, and a shown demo, so layout and grab work on real geometry.
    CalcPlotTest()
    {
        InstallPlotTexts(services.lookup, false);
        QDir(dir.path()).mkpath(QStringLiteral("Tmp"));
        demo = std::make_unique<CalcPlotDemo>(dir.path());
        demo->show();
    }
    UCPlotCalcolate& Plot(int i) { return *demo->plots[static_cast<size_t>(i)]; }
    // Range(kind, i) is plot i's record for that kind in the shared ranges.
    PlotRangeRecord& Range(int kind, int i) { return *demo->shared.ranges.Record(kind, i); }
    // Type commits a limit as a user does: clear the box, type the text, press Return.
    void Type(PlotLimitBox* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString LastMessage() const
    {
        // LastMessage returns an empty QString when no message has been shown.
        return services.messages.shown.isEmpty() ? QString() : services.messages.shown.back().text;
    }

    FakeServices services;
    QTemporaryDir dir;
    std::unique_ptr<CalcPlotDemo> demo;
};

TEST_F(CalcPlotTest, ANewInstanceKeepsItsDefaultsAndDrawsNothing)
{
    // A standalone plot with a plain CalcPlotHost shows the constructor defaults: kind 1, index 0,
    // disabled, and no redraw yet.
    CalcPlotShared shared;
    CalcPlotHost host;
    UCPlotCalcolate p(shared, host, host);
    EXPECT_EQ(p.ucPlotType(), 1);
    EXPECT_EQ(p.ucPlotIdx(), 0);
    EXPECT_FALSE(p.ucPlotEnabled() || p.ucShowCursor() || p.ucShowCursorPost() || p.ucShowCursorSmooth());
    EXPECT_TRUE(p.LineAreaSelect(0)->isHidden());
    EXPECT_TRUE(p.LineAreaSelect(1)->isHidden());
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
    EXPECT_EQ(p.RedrawCount(), 0);
    EXPECT_EQ(p.Span().FreqMin(), 10.0);
}

TEST_F(CalcPlotTest, StartUpShowsThreeKindsAndEnablingRedrawsEachOnce)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Plot(i).ucPlotType(), i);
        EXPECT_EQ(Plot(i).ucPlotIdx(), i);
        EXPECT_FALSE(Plot(i).ucPlotEnabled());
        EXPECT_EQ(Plot(i).RedrawCount(), 0);
        EXPECT_TRUE(Plot(i).Selector()->isHidden());
        EXPECT_EQ(Plot(i).XScaleMode(i), 0);
        EXPECT_EQ(Plot(i).SmoothCursorMode(0), 255);
    }
    EXPECT_EQ(Plot(0).LabelPlotTypeFix()->Caption(), QStringLiteral("IR TIME"));
    EXPECT_EQ(Plot(1).LabelPlotTypeFix()->Caption(), QStringLiteral("MAGNITUDE"));
    // With tolerance 0, every pixel of the magnitude picture must be exactly black before any
    // result.
    EXPECT_EQ(PixelsNear(Plot(1).PicImage(), Qt::black, 0), Plot(1).PicImage().width() * Plot(1).PicImage().height());

    // The single enable in HandResults gives each plot exactly one redraw.
    demo->TakeResults();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Plot(i).RedrawCount(), 1);
        EXPECT_FALSE(Plot(i).Selector()->isHidden());
    }
    // Disabled again: changes draw nothing, the picture stays.
    const QImage kept = Plot(1).PicImage();
    Plot(1).SetUcPlotEnabled(false);
    Plot(1).AddCurve(3, 1, 0xFF);
    Plot(1).ClickLinLog(1);
    EXPECT_EQ(Plot(1).RedrawCount(), 1);
    EXPECT_EQ(Plot(1).PicImage(), kept);
    EXPECT_TRUE(Plot(1).Selector()->isHidden());
    Plot(1).SetUcPlotEnabled(true);
    // Re-enabling draws once and catches up on the curve and scale changes made while disabled.
    EXPECT_EQ(Plot(1).RedrawCount(), 2);
}

TEST_F(CalcPlotTest, AddCurveMarksItsKindAndDrawsWhenThatKindIsShown)
{
    for (int i = 0; i < 3; ++i)
        Plot(i).SetUcPlotEnabled(true);
    // No TakeResults here, so the curve pointer is set by hand before AddCurve can draw.
    demo->shared.curves = &demo->result.curves;
    UCPlotCalcolate& phase = Plot(2);
    const int before = phase.RedrawCount();
    const uint32_t colour = 0x00FFFF;   // yellow, drawn dimmed when not in front
    // Plot 2 shows kind 2, so adding a kind 1 curve only marks HasCurve -1 and stores the colour;
    // it draws nothing until kind 1 is shown.
    phase.AddCurve(3, 1, colour);
    EXPECT_EQ(phase.RedrawCount(), before);
    EXPECT_EQ(phase.Traces().Curve(1, 3).HasCurve, -1);
    EXPECT_EQ(phase.Traces().Curve(1, 3).CurveColor, colour);
    EXPECT_EQ(phase.Traces().Curve(1, 9).HasCurve, 0);
    EXPECT_EQ(PixelsNear(phase.PicImage(), Bgr(DimColor(colour))), 0);
    phase.MenuPlotType(1);
    EXPECT_GT(PixelsNear(phase.PicImage(), Bgr(DimColor(colour))), 100);

    // Wrong indexes are refused, nothing written out of bounds.
    phase.AddCurve(10, 1, colour);
    phase.AddCurve(-1, 0, colour);
    phase.AddCurve(1, 7, colour);
    // Counts that differ from the first InitCurve are refused, so kind 0's last index stays 4.
    phase.InitCurve(5, 9, 6, 6, 6);
    EXPECT_EQ(phase.Traces().Last(0), 4);
    phase.InitPlot(0, 4, true);   // a second set-up
    EXPECT_EQ(phase.ucPlotIdx(), 2);
    EXPECT_EQ(phase.ucPlotType(), 1);
    // InitCurve again with the same counts keeps every curve record.
    phase.InitCurve(4, 9, 6, 6, 6);
    EXPECT_EQ(phase.Traces().Curve(1, 3).HasCurve, -1);
    EXPECT_EQ(phase.Traces().Trace(1, 9).Visible, -1);
}

TEST_F(CalcPlotTest, KindAndMarkerFlagsReachTheMarkersAsTheRulesSay)
{
    RecordingMarkers markers;
    UCPlotCalcolate& p = Plot(0);
    p.SetMarkers(&markers);
    demo->TakeResults();
    p.SetUcShowCursor(true);
    p.SetUcShowCursorPost(true);
    markers.calls.clear();
    p.SetUcPlotType(0);
    EXPECT_TRUE(markers.Called(QStringLiteral("ShowCursor 0")));
    EXPECT_TRUE(markers.Called(QStringLiteral("ShowCursorPost 0")));
    EXPECT_FALSE(markers.Called(QStringLiteral("ShowCursor 1")));
    // The time kind places the IR window markers at the cut start and stop
    // and shows them while "IR-C Win" is ticked.
    EXPECT_TRUE(markers.Called(QStringLiteral("IrWindow 1")));
    // This is pixels per millisecond over the time record. With a 954-pixel picture and the 105 ms
    // span from -5 to 100 ms, it is about 9.09, so the start marker sits 3 ms from the left, at
    // about 27 px, and the stop marker 35 ms from the left, at about 318 px.
    const double ppms = p.Axis().PicWidth / ((Range(0, 0).XMax - Range(0, 0).XMin) * 1000);
    EXPECT_NEAR(markers.start, (-0.002 + 0.005) * 1000 * ppms, 1e-6);
    EXPECT_NEAR(markers.stop, (0.030 + 0.005) * 1000 * ppms, 1e-6);

    markers.calls.clear();
    p.SetUcShowCursorSmooth(true);
    // The smooth cursor reports grid 255 in the time kind, the initial SmoothCursorMode checked at
    // start-up.
    EXPECT_EQ(markers.calls, std::vector<QString>{QStringLiteral("ShowCursorSmooth 1 255")});

    // In the magnitude kind ShowCursor gets the flag only while "Target" is ticked.
    markers.calls.clear();
    p.MenuPlotType(1);
    EXPECT_TRUE(markers.Called(QStringLiteral("ShowCursor 0")));   // "Target" hidden by default
    EXPECT_TRUE(markers.Called(QStringLiteral("ShowCursorSmooth 1 0")));
    markers.calls.clear();
    // Row 4 of the magnitude selector is "Target". Ticking it sends ShowCursor 1, and leaving the
    // time kind has already hidden the IR window markers.
    p.Selector()->ClickTick(4);
    EXPECT_TRUE(markers.Called(QStringLiteral("ShowCursor 1")));
    EXPECT_TRUE(markers.Called(QStringLiteral("IrWindow 0")));
    // The X scale moves the correction range markers when an amount is shown.
    demo->shared.showCorrectionAmount[0] = true;
    markers.calls.clear();
    p.ClickLinLog(1);
    // With an amount shown, the scale change passes TextFreqMinMax's two strings to the correction
    // markers.
    EXPECT_TRUE(markers.Called(QStringLiteral("SetCursorCorr 0 300 8000")));
    // markers lives on the stack, so it is detached before it goes out of scope while the plot
    // lives on in the fixture.
    p.SetMarkers(nullptr);
}

TEST_F(CalcPlotTest, TheSharedMenuRoutesByOwnerAndSwitchesTheKind)
{
    demo->TakeResults();
    UCPlotCalcolate& p = Plot(2);
    // A click on the kind label opens the shared menu for this plot and makes it the active plot
    // in shared.
    QTest::mouseClick(p.LabelPlotType(), Qt::LeftButton);
    EXPECT_EQ(demo->menu->PlotMenuOwner(), kMenuOwnerCalculation);
    EXPECT_EQ(demo->menu->PlotMenuIdx(), 2);
    EXPECT_EQ(demo->shared.activePlotIndex, 2);
    // Item 5, "NONE", is hidden for the calculation owner, and no item shows a check mark.
    EXPECT_FALSE(demo->menu->Item(5)->isVisible());
    EXPECT_EQ(demo->menu->Item(3)->text(), QStringLiteral("UNWRAPPED PHASE"));
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(demo->menu->Item(i)->isChecked());
    demo->menu->Menu()->hide();

    // The kind already shown changes nothing.
    const int before = p.RedrawCount();
    demo->menu->MenuPopUpItemClick(2);
    EXPECT_EQ(p.RedrawCount(), before);
    demo->menu->Item(3)->trigger();
    EXPECT_EQ(p.ucPlotType(), 3);
    EXPECT_EQ(p.LabelPlotTypeFix()->Caption(), QStringLiteral("UNWRAPPED PHASE"));
    // Switching to kind 3 costs two redraws. The unwrapped selector ends at row 6 and hides row 2.
    EXPECT_EQ(p.RedrawCount(), before + 2);
    EXPECT_EQ(p.Selector()->LastRow(), 6);
    EXPECT_FALSE(p.Selector()->RowShown(2));
    EXPECT_EQ(Plot(0).ucPlotType(), 0);
    EXPECT_EQ(Plot(1).ucPlotType(), 1);

    // Another family's opening routes to that family.
    demo->menu->Popup(kMenuOwnerMeasurement, 1, QPoint());
    demo->menu->Menu()->hide();
    demo->menu->MenuPopUpItemClick(4);
    EXPECT_EQ(demo->measurementRoutes, (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_EQ(Plot(1).ucPlotType(), 1);
}

TEST_F(CalcPlotTest, TheToolBarFollowsTheKind)
{
    demo->TakeResults();
    UCPlotCalcolate& p = Plot(2);   // phase
    // In the phase kind these seven tools are disabled and all report element 2, while Shift and
    // the two frames report their own elements.
    for (Tool t : {Tool::ToOriginal, Tool::Zoom, Tool::ZoomX0, Tool::ZoomX1, Tool::Adapt, Tool::Undo, Tool::Redo}) {
        EXPECT_FALSE(p.ToolWidget(t)->isEnabled());
        EXPECT_EQ(p.ToolElement(t), 2);
    }
    EXPECT_EQ(p.ToolElement(Tool::Shift), 4);
    EXPECT_EQ(p.ToolElement(Tool::Frame0), 3);
    EXPECT_EQ(p.ToolElement(Tool::Frame1), 4);
    EXPECT_TRUE(p.Text1(0)->isHidden());
    EXPECT_TRUE(p.ToolWidget(Tool::LinLog0)->isEnabled());
    EXPECT_EQ(p.ToolWidget(Tool::LinLog0)->toolTip(), QStringLiteral("X Log"));
    // Undo is disabled here, so no redraw follows.
    p.UndoRedoDown(0);
    EXPECT_EQ(p.RedrawCount(), 1);

    // The drag modes exclude each other and survive kind switches.
    p.ClickShift();
    p.ClickZoom();
    EXPECT_TRUE(p.ZoomDragMode());
    EXPECT_FALSE(p.ShiftDragMode());
    p.MenuPlotType(4);
    EXPECT_EQ(p.ToolElement(Tool::Zoom), 1);
    EXPECT_EQ(p.ToolElement(Tool::Shift), 0);
    EXPECT_FALSE(p.Text1(1)->isHidden());
    EXPECT_EQ(p.ToolWidget(Tool::ZoomX0)->toolTip(), QStringLiteral("Y zoom out"));
    EXPECT_EQ(p.Text1(0)->toolTip(), QStringLiteral("Lower limit"));
    // A second ClickZoom turns zoom off and leaves no drag mode at all.
    p.ClickZoom();
    EXPECT_FALSE(p.ZoomDragMode() || p.ShiftDragMode());

    UCPlotCalcolate& t = Plot(0);
    EXPECT_EQ(t.ToolWidget(Tool::LinLog1)->toolTip(), QStringLiteral("Y Lin"));
    EXPECT_EQ(t.ToolWidget(Tool::Adapt)->toolTip(), QStringLiteral("Fit the IR span"));
    EXPECT_EQ(t.Text1(1)->toolTip(), QStringLiteral("End time (ms)"));
    t.ClickShift();
    // The time kind shows shift as element 3, not the 4 that other kinds use.
    EXPECT_EQ(t.ToolElement(Tool::Shift), 3);   // the time kind's own pair
    EXPECT_EQ(t.ToolElement(Tool::LinLog0), 1);
    // LinLog1 becomes the pressed button, and the X scale mode changes only for kind 0; kind 1
    // keeps mode 0.
    t.ClickLinLog(1);
    EXPECT_EQ(t.ToolElement(Tool::LinLog0), 0);
    EXPECT_EQ(t.ToolElement(Tool::LinLog1), 1);
    EXPECT_EQ(t.XScaleMode(0), 1);
    EXPECT_EQ(t.XScaleMode(1), 0);
}

TEST_F(CalcPlotTest, TypedLimitsThroughTheKeyboard)
{
    demo->TakeResults();
    UCPlotCalcolate& t = Plot(0);
    // The boxes show the time view in milliseconds: -5 to 100 for the result's range.
    EXPECT_EQ(t.Text1(0)->text(), QStringLiteral("-5"));
    EXPECT_EQ(t.Text1(1)->text(), QStringLiteral("100"));
    // The typed end is rounded up to a 10 ms step: 37 becomes 40 ms, stored as 0.04 s. The history
    // then holds the restart entry plus this view.
    Type(t.Text1(1), QStringLiteral("37"));
    EXPECT_DOUBLE_EQ(Range(0, 0).XMax, 0.04);
    EXPECT_EQ(t.Text1(1)->text(), QStringLiteral("40"));
    EXPECT_EQ(t.History(0).Count(), 2);
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // A letter, a blank or Ctrl+V: the warning, and both boxes show the view again.
    for (auto key : {Qt::Key_A, Qt::Key_Space}) {
        services.messages.shown.clear();
        t.Text1(0)->setText(QStringLiteral("12"));
        QTest::keyClick(t.Text1(0), key);
        ASSERT_EQ(services.messages.shown.size(), 1);
        EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Wrong value"));
        EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("PLOT"));
        EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(t.Text1(0)->text(), QStringLiteral("-5"));
    }
    // Ctrl+V warns as well; the count is 2 because the last loop pass left its warning in the
    // list.
    QTest::keyClick(t.Text1(0), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(services.messages.shown.size(), 2);

    // Two time limits in one 10 ms step would leave no view: refused.
    services.messages.shown.clear();
    // With the end at 40 ms, a start of 36 ms falls in the same 10 ms step, so the start stays at
    // timeFirst and nothing joins the history.
    Type(t.Text1(0), QStringLiteral("36"));
    EXPECT_EQ(services.messages.shown.size(), 1);
    EXPECT_DOUBLE_EQ(Range(0, 0).XMin, demo->result.timeFirst);
    EXPECT_EQ(t.History(0).Count(), 2);

    // While the window sets its controls the boxes take any key.
    demo->shared.updatingControls = true;
    t.Text1(0)->clear();
    QTest::keyClicks(t.Text1(0), QStringLiteral("a"));
    EXPECT_EQ(t.Text1(0)->text(), QStringLiteral("a"));
    demo->shared.updatingControls = false;

    // In a decimal-comma locale "." types ",".
    {
        // DecimalCommaScope holds the comma locale only until the end of this block.
        DecimalCommaScope comma(true);
        t.Text1(0)->clear();
        QTest::keyClicks(t.Text1(0), QStringLiteral("1.5"));
        EXPECT_EQ(t.Text1(0)->text(), QStringLiteral("1,5"));
    }

    // The phase kind: Enter only shows -180 and 180 again.
    UCPlotCalcolate& ph = Plot(2);
    ph.Text1(0)->setText(QStringLiteral("3"));
    services.messages.shown.clear();
    // 13 is the Return character; in the phase kind it only restores the fixed -180 and 180 texts,
    // with no message.
    EXPECT_EQ(ph.LimitKeyPress(0, 13), 0);
    EXPECT_EQ(ph.Text1(0)->text(), QStringLiteral("-180"));
    EXPECT_EQ(ph.Text1(1)->text(), QStringLiteral("180"));
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // Magnitude: a value not above the lower box gives lower + 1; 800 gives 500.
    UCPlotCalcolate& m = Plot(1);
    // An upper limit of -20 is below the lower limit of -15, so it becomes -15 + 1 = -14. 800 is
    // capped at 500, in both the record and the box.
    Type(m.Text1(1), QStringLiteral("-20"));
    EXPECT_EQ(Range(1, 1).YMax, -14.0);
    Type(m.Text1(1), QStringLiteral("800"));
    EXPECT_EQ(Range(1, 1).YMax, 500.0);
    EXPECT_EQ(m.Text1(1)->text(), QStringLiteral("500"));
}

TEST_F(CalcPlotTest, ATypedLimitAfterAPanDropsThePan)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    m.ClickShift();
    const double h = m.Pic()->height();
    // The magnitude view is 30 dB tall (±15), so scale is pixels per dB, and a drag of 6 * scale
    // pixels pans by 6 dB.
    const double scale = h / 30.0;
    m.PicMouseDown(1, 0, 100, 127);
    m.PicMouseMove(1, 0, 100, 127 - 6 * scale);
    // Timer1Tick applies the pending move; a drag only arms the timer.
    m.Timer1Tick();
    m.PicMouseUp(1, 0, 100, 127);
    EXPECT_DOUBLE_EQ(m.AxisReference(1), 6.0);
    // Dragging up by 6 dB shows limits shifted down by 6: -15 - 6 = -21 and 15 - 6 = 9.
    EXPECT_EQ(m.Text1(0)->text(), QStringLiteral("-21"));
    EXPECT_EQ(m.Text1(1)->text(), QStringLiteral("9"));
    EXPECT_EQ(m.History(1).Count(), 1);   // a pan is no view of the history
    // A typed limit replaces the pan: the reference goes to 0, and the other box shows the
    // unshifted 15, not 9.
    Type(m.Text1(0), QStringLiteral("-10"));
    EXPECT_EQ(Range(1, 1).YMin, -10.0);
    EXPECT_EQ(m.AxisReference(1), 0.0);
    EXPECT_EQ(m.Text1(1)->text(), QStringLiteral("15"));
}

TEST_F(CalcPlotTest, ZoomStepsUndoRedoAndAPushAfterUndo)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    // The button shows element 1 while pressed and 0 after release; the release performs the zoom.
    QTest::mousePress(m.ToolWidget(Tool::ZoomX0), Qt::LeftButton);
    EXPECT_EQ(m.ToolElement(Tool::ZoomX0), 1);
    QTest::mouseRelease(m.ToolWidget(Tool::ZoomX0), Qt::LeftButton);
    EXPECT_EQ(m.ToolElement(Tool::ZoomX0), 0);
    // Zoom out doubles ±15 to ±30; zoom in then halves it twice, to 15 and then 7.5. The history
    // holds four views: the start and three steps.
    EXPECT_EQ(Range(1, 1).YMin, -30.0);
    EXPECT_EQ(Range(1, 1).YMax, 30.0);
    m.ZoomXDown(1);
    m.ZoomXDown(1);
    EXPECT_EQ(Range(1, 1).YMax, 7.5);
    EXPECT_EQ(m.History(1).Count(), 4);
    m.UndoRedoDown(0);
    m.UndoRedoDown(0);
    EXPECT_EQ(Range(1, 1).YMax, 30.0);
    EXPECT_EQ(m.Text1(1)->text(), QStringLiteral("30"));
    m.UndoRedoDown(1);
    EXPECT_EQ(Range(1, 1).YMax, 15.0);
    // UndoRedoUp releases the Redo button's pressed look.
    m.UndoRedoUp();
    EXPECT_EQ(m.ToolElement(Tool::Redo), 0);
    // A push after undo drops what redo would have shown.
    m.ZoomXDown(0);
    EXPECT_EQ(Range(1, 1).YMax, 30.0);
    const int redraws = m.RedrawCount();
    m.UndoRedoDown(1);
    EXPECT_EQ(Range(1, 1).YMax, 30.0);
    EXPECT_EQ(m.RedrawCount(), redraws);
    m.UndoRedoDown(0);
    EXPECT_EQ(Range(1, 1).YMax, 15.0);

    // A refused step changes nothing and records nothing.
    Range(1, 1).YMin = -300;
    Range(1, 1).YMax = 300;
    const int count = m.History(1).Count();
    m.ZoomXDown(0);
    EXPECT_EQ(Range(1, 1).YMax, 300.0);
    EXPECT_EQ(m.History(1).Count(), count);
}

TEST_F(CalcPlotTest, FitsAndDefaultViews)
{
    // Before any result the time fit has no span: nothing changes.
    UCPlotCalcolate& t = Plot(0);
    // Enabled before TakeResults, the time plot has no IR span yet, so the fit leaves the hand-set
    // 50 ms end alone.
    t.SetUcPlotEnabled(true);
    Range(0, 0).XMin = 0.0;
    Range(0, 0).XMax = 0.05;
    t.AdaptDown();
    t.AdaptUp();
    EXPECT_EQ(Range(0, 0).XMax, 0.05);
    // Without levels the magnitude fit would turn the view upside down: refused.
    Plot(1).SetUcPlotEnabled(true);
    // With no levels the fit would invert the view, so the magnitude minimum stays at -15.
    Plot(1).AdaptDown();
    EXPECT_EQ(Range(1, 1).YMin, -15.0);

    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    m.ZoomXDown(0);
    m.AdaptDown();
    EXPECT_EQ(m.ToolElement(Tool::Adapt), 1);
    m.AdaptUp();
    EXPECT_EQ(m.ToolElement(Tool::Adapt), 0);
    // The fit goes 1 dB past the levels and rounds to the nearest integer, for example a MinLevel
    // of -7.6 gives -8.6 and then -9. It also restarts the magnitude history, leaving a count of
    // 1.
    const TraceLevelRange levels = GetTraceMinMax(demo->result.levels);
    EXPECT_EQ(Range(1, 1).YMin, std::nearbyint(levels.MinLevel - 1));
    EXPECT_EQ(Range(1, 1).YMax, std::nearbyint(levels.MaxLevel + 1));
    EXPECT_EQ(m.History(1).Count(), 1);
    // ToOriginal returns to the ±15 set at load.
    m.ClickToOriginal();
    EXPECT_EQ(Range(1, 1).YMin, -15.0);
    EXPECT_EQ(Range(1, 1).YMax, 15.0);

    // The unwrapped fit asks the window, which sets all three plots; only
    // this plot's history restarts.
    Plot(0).MenuPlotType(3);
    Plot(0).ZoomXDown(0);
    UCPlotCalcolate& u = Plot(2);
    u.MenuPlotType(3);
    u.ZoomXDown(0);
    // Spoiling plots 0 and 1 shows that the host fit rewrites every plot's unwrapped record, not
    // just the caller's.
    Range(3, 0).YMax = Range(3, 1).YMax = 99999;
    u.AdaptDown();
    EXPECT_EQ(demo->unwrapFits, 1);
    EXPECT_EQ(Range(3, 0).YMax, Range(3, 2).YMax);
    EXPECT_EQ(u.History(3).Count(), 1);
    EXPECT_EQ(Plot(0).History(3).Count(), 2);
    u.ZoomXDown(1);
    // ToOriginal on the unwrapped kind goes back to the defaults HandResults stored.
    u.ClickToOriginal();
    EXPECT_EQ(Range(3, 2).YMin, Range(3, 2).YMinDefault);
    EXPECT_EQ(Range(3, 2).YMax, Range(3, 2).YMaxDefault);

    // The phase kind: nothing, but the buttons still answer.
    u.MenuPlotType(2);
    u.AdaptDown();
    EXPECT_EQ(u.ToolElement(Tool::Adapt), 1);
    EXPECT_EQ(demo->unwrapFits, 1);
}

TEST_F(CalcPlotTest, TheReadOutShowsTheValueUnderThePointer)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    const int h = m.Pic()->height();
    // The pointer sits halfway down the ±15 view, which reads 0 dB; the frequency is the picture's
    // own mapping of x = 500, rounded.
    QTest::mouseMove(m.Pic(), QPoint(500, h / 2));
    QTest::qWait(1);
    ASSERT_FALSE(m.LabelShowAxis()->isHidden());
    const double f = std::nearbyint(m.Span().FromX(500, false, m.Pic()->width()));
    EXPECT_EQ(m.LabelShowAxis()->Caption(), QStringLiteral("y:0dB; x:%1Hz").arg(f));
    // The read-out label's right edge is aligned with the picture's right edge.
    EXPECT_EQ(m.LabelShowAxis()->x() + m.LabelShowAxis()->width(), m.Pic()->x() + m.Pic()->width());
    QEvent leave(QEvent::Leave);
    // The Leave reaches the demo's event filter, which hides the read-out.
    QCoreApplication::sendEvent(&m, &leave);
    EXPECT_TRUE(m.LabelShowAxis()->isHidden());

    UCPlotCalcolate& ph = Plot(2);
    ph.PicMouseMove(0, 0, 0, 0);
    // The top-left corner reads the top of the phase scale and the 10 Hz start of the frequency
    // span; ' marks degrees.
    EXPECT_EQ(ph.LabelShowAxis()->Caption(), QStringLiteral("y:180'; x:10Hz"));
    // A press on the phase kind does nothing; the release hides the label.
    ph.ClickZoom();
    // In the phase kind a press does not start a drag, and the release only hides the read-out.
    ph.PicMouseDown(1, 0, 10, 10);
    EXPECT_FALSE(ph.Drag().MouseHeld());
    ph.PicMouseUp(1, 0, 10, 10);
    EXPECT_TRUE(ph.LabelShowAxis()->isHidden());

    // A time view panned by 5 ms reads the shifted time.
    UCPlotCalcolate& t = Plot(0);
    t.ClickShift();
    // The time view spans 105 ms (-5 to 100), so this is pixels per millisecond.
    const double ppms = t.Pic()->width() / 105.0;
    t.PicMouseDown(1, 0, 0, 0);
    t.PicMouseMove(1, 0, 5 * ppms, 0);
    t.Timer1Tick();
    t.PicMouseUp(1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(t.AxisReference(0), 5.0);
    t.PicMouseMove(0, 0, 0, 0);
    // After a 5 ms pan to the right, the left edge reads -5 - 5 = -10 ms.
    EXPECT_EQ(t.LabelShowAxis()->Caption(), QStringLiteral("y:0dB; x:-10ms"));
}

TEST_F(CalcPlotTest, AnAreaZoomByMouseRunsThroughTheDeferredDrag)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    m.ClickZoom();
    // scale is pixels per dB over the 30 dB view, and zero is the pixel row for 0 dB.
    const double scale = m.Pic()->height() / 30.0;
    const double zero = m.Pic()->height() / 2.0;
    QTest::mousePress(m.Pic(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    EXPECT_TRUE(m.Drag().MouseHeld());
    EXPECT_FALSE(m.LineAreaSelect(0)->isHidden());
    QTest::mouseMove(m.Pic(), QPoint(320, 60));
    QTest::mouseMove(m.Pic(), QPoint(330, 50));
    // The moves only armed the timer: the lines have not moved yet.
    EXPECT_EQ(m.LineAreaSelect(0)->y(), 150);
    EXPECT_TRUE(m.Timer1()->isActive());
    // The timer's tick moves them; a busy machine may delay it, never skip it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.LineAreaSelect(0)->y() == 50; }, 10000));
    EXPECT_EQ(m.LineAreaSelect(1)->y(), 150);
    // With a 254-pixel picture, zero is 127 and scale is about 8.47, so the top is (127 - 50) /
    // 8.47, about 9.1 dB, and the bottom is (127 - 150) / 8.47, about -2.7 dB.
    const double top = (zero - 50) / scale, bottom = (zero - 150) / scale;
    EXPECT_EQ(m.LabelShowAxis()->Caption(),
              QStringLiteral("y0=%1dB; y1=%2dB").arg(plot::RoundHalfEven(top, 1)).arg(plot::RoundHalfEven(bottom, 1)));
    SavePicture(*demo, QStringLiteral("calc_area_zoom_dragging.png"));
    // The release turns the band into the new view, hides the lines and the label, and adds one
    // history entry.
    QTest::mouseRelease(m.Pic(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 50));
    EXPECT_NEAR(Range(1, 1).YMax, top, 1e-9);
    EXPECT_NEAR(Range(1, 1).YMin, bottom, 1e-9);
    EXPECT_TRUE(m.LineAreaSelect(0)->isHidden());
    EXPECT_TRUE(m.LabelShowAxis()->isHidden());
    EXPECT_EQ(m.History(1).Count(), 2);

    // Time kind: a band to the left of the press; line 0 follows the pointer.
    UCPlotCalcolate& t = Plot(0);
    t.ClickZoom();
    const double ppms = t.Pic()->width() / 105.0;
    t.PicMouseDown(1, 0, 400, 20);
    t.PicMouseMove(1, 0, 200, 20);
    t.Timer1Tick();
    EXPECT_EQ(t.LineAreaSelect(0)->x(), 200);
    EXPECT_EQ(t.LineAreaSelect(1)->x(), 400);
    // Each time is -5 ms plus the pixel's offset, in seconds. With ppms about 9.09, pixel 200 is
    // about 0.0170 s and pixel 400 about 0.0390 s.
    const double t0 = -0.005 + 200 / (1000 * ppms), t1 = -0.005 + 400 / (1000 * ppms);
    EXPECT_EQ(t.LabelShowAxis()->Caption(), QStringLiteral("x0=%1s; x1=%2s")
                                                 .arg(plot::RoundHalfEven(t0, 5))
                                                 .arg(plot::RoundHalfEven(t1, 5)));
    // A release before the next tick drops the pending move.
    t.PicMouseMove(1, 0, 100, 20);
    t.PicMouseUp(1, 0, 100, 20);
    t.Timer1Tick();
    EXPECT_NEAR(Range(0, 0).XMin, t0, 1e-12);
    EXPECT_NEAR(Range(0, 0).XMax, t1, 1e-12);
    // A band under 0.1 ms changes nothing.
    t.PicMouseDown(1, 0, 300, 20);
    t.PicMouseUp(1, 0, 300, 20);
    EXPECT_NEAR(Range(0, 0).XMin, t0, 1e-12);
}

TEST_F(CalcPlotTest, AClickInZoomModeOnAPannedViewDropsThePanAtOnce)
{
    demo->TakeResults();
    for (int kind : {1, 3, 4}) {
        SCOPED_TRACE(kind);
        UCPlotCalcolate& p = Plot(2);
        p.MenuPlotType(kind);
        // The previous pass leaves zoom mode on, because drag modes survive kind switches, so it
        // is turned off before the pan.
        if (p.ZoomDragMode())
            p.ClickZoom();
        p.ClickShift();
        p.PicMouseDown(1, 0, 50, 100);
        p.PicMouseMove(1, 0, 50, 60);
        p.Timer1Tick();
        p.PicMouseUp(1, 0, 50, 60);
        ASSERT_NE(p.AxisReference(kind), 0.0);
        const PlotRangeRecord before = Range(kind, 2);
        p.ClickZoom();
        const int redraws = p.RedrawCount();
        p.PicMouseDown(1, 0, 50, 80);
        p.PicMouseUp(1, 0, 50, 80);
        // A click with no movement in zoom mode clears the pan at once, keeps the limits, and
        // redraws exactly once.
        EXPECT_EQ(p.AxisReference(kind), 0.0);
        EXPECT_EQ(Range(kind, 2).YMin, before.YMin);
        EXPECT_EQ(Range(kind, 2).YMax, before.YMax);
        EXPECT_EQ(p.RedrawCount(), redraws + 1);
        // The boxes must show the unshifted limits, formatted as AxisLimitTexts formats them with
        // reference 0 and a point separator.
        const auto texts = plot::AxisLimitTexts(kind, before.YMin, before.YMax, 0.0, QLatin1Char('.'));
        EXPECT_EQ(p.Text1(0)->text(), texts->first);
        EXPECT_EQ(p.Text1(1)->text(), texts->second);
    }
}

TEST_F(CalcPlotTest, TheSelectorOrdersAndHidesTraces)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    UCSelTrace* s = m.Selector();
    EXPECT_EQ(s->LastRow(), 9);
    EXPECT_FALSE(s->RowShown(2));
    // The magnitude selector is 2300 twips tall and sits 2 px inside the picture's top-right
    // corner.
    EXPECT_EQ(s->height(), TwipsToPixels(2300));
    EXPECT_EQ(s->x() + s->width(), m.Pic()->width() - 2);
    EXPECT_EQ(s->y(), 2);
    EXPECT_EQ(s->RowCaption(9), QStringLiteral("IR-CS Equalized"));
    EXPECT_EQ(s->RowToolTip(9), QStringLiteral("IR Cut Smooth Equalized"));
    // Selector row 4 takes colour 8 of the default table.
    EXPECT_EQ(s->RowColour(4), DefaultTraceColors()[8]);
    EXPECT_EQ(Plot(0).Selector()->height(), TwipsToPixels(1420));
    EXPECT_EQ(Plot(0).Selector()->RowToolTip(2), QStringLiteral("IR Cut Window"));
    EXPECT_EQ(Plot(2).Selector()->height(), TwipsToPixels(1640));

    // "IR" to the top: drawn last, in its own colour and the full pen.
    const QColor irColour = Bgr(DefaultTraceColors()[0]);
    s->ClickTick(0);
    EXPECT_EQ(m.Traces().Trace(1, 0).Visible, -1);
    const int dimmed = PixelsNear(m.PicImage(), irColour, 6);
    QTest::mouseClick(s->NameLabel(0), Qt::LeftButton);
    // Positions hold each trace's rank from the top, indexed by trace: trace 0 is now rank 0 and
    // the former top trace, 9, is rank 1.
    EXPECT_EQ(m.Traces().Positions()[1], (std::vector<int16_t>{0, 4, 9, 2, 6, 5, 3, 7, 8, 1}));
    EXPECT_EQ(s->TopTrace(), 0);
    // On top, IR is drawn last with the full pen, so more pixels match its colour than when it was
    // dimmed.
    EXPECT_GT(PixelsNear(m.PicImage(), irColour, 6), dimmed);
    // Row frames are placed by rank, so trace 0 takes the first row top and trace 9 the second.
    EXPECT_EQ(s->RowFrame(0)->y(), TwipsToPixels(SelectorRowTopTwips(0)));
    EXPECT_EQ(s->RowFrame(9)->y(), TwipsToPixels(SelectorRowTopTwips(1)));
    // A tick hides it again; positions stay.
    QTest::mouseClick(s->TickBox(0), Qt::LeftButton);
    EXPECT_EQ(m.Traces().Trace(1, 0).Visible, 0);
    EXPECT_EQ(s->TickPicture(0), 0);
    EXPECT_EQ(m.Traces().Position(1, 0), 0);
    EXPECT_EQ(PixelsNear(m.PicImage(), irColour, 6), 0);

    // Collapse and expand.
    QTest::mouseClick(s->CollapseImage(), Qt::LeftButton);
    // Collapsed, only the 210-twip title remains; a double click on the title restores the full
    // height.
    EXPECT_EQ(s->height(), TwipsToPixels(210));
    EXPECT_FALSE(s->Expanded());
    QTest::mouseDClick(s->TitleLabel(), Qt::LeftButton);
    EXPECT_EQ(s->height(), TwipsToPixels(2300));
    s->ToggleCollapse();
    // ToggleCollapse leaves the selector collapsed, so the expansion comes from the refill on the
    // kind switch, where row 2 is shown at the time kind's height.
    m.MenuPlotType(0);   // a refill always expands
    EXPECT_TRUE(s->Expanded());
    EXPECT_TRUE(s->RowShown(2));
    EXPECT_EQ(s->height(), TwipsToPixels(1420));

    // The magnitude kind kept its order through the switch.
    m.MenuPlotType(1);
    EXPECT_EQ(m.Traces().Position(1, 0), 0);
    EXPECT_EQ(s->TopTrace(), 0);
}

TEST_F(CalcPlotTest, ListenAndVerifySelectorsShowEveryRow)
{
    struct Case {
        SelectorVariant variant;
        PlotFamily family;
        int kind;
        int twips;
    };
    for (const Case& c : std::vector<Case>{{SelectorVariant::Listen, PlotFamily::Listen, 0, 980},
                                           {SelectorVariant::Listen, PlotFamily::Listen, 1, 2080},
                                           {SelectorVariant::Listen, PlotFamily::Listen, 3, 1420},
                                           {SelectorVariant::Verify, PlotFamily::Verify, 0, 980},
                                           {SelectorVariant::Verify, PlotFamily::Verify, 2, 1640}}) {
        SCOPED_TRACE(c.twips);
        SharedTraceList shared;
        const auto names = TraceNames(c.family, c.kind);
        for (size_t i = 0; i < names.size(); ++i) {
            // Each entry is a trace index, visible flag -1, name and colour text. Positions start
            // as the identity, so trace i is rank i.
            shared.entries.push_back({static_cast<int16_t>(i), -1, QString::fromLatin1(names[i]), QStringLiteral("255")});
            shared.positions.push_back(static_cast<int16_t>(i));
        }
        UCSelTrace s(c.variant, shared);
        s.InizializeTraceSelector(1);
        EXPECT_EQ(s.height(), TwipsToPixels(c.twips));
        EXPECT_EQ(s.width(), TwipsToPixels(2040));
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            EXPECT_TRUE(s.RowShown(i));
        EXPECT_FALSE(s.RowShown(static_cast<int>(names.size())));
        std::vector<std::pair<int, int>> raised;
        QObject::connect(&s, &UCSelTrace::UpdateTraceList, [&](int p, int t) { raised.push_back({p, t}); });
        s.ClickName(2);
        // A second click on the top trace still emits UpdateTraceList but leaves the ranks as they
        // are.
        s.ClickName(2);   // already on top: nothing moves, still raised
        EXPECT_EQ(raised, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}}));
        // Raising trace 2 gives it rank 0 and pushes trace 0 down to rank 1.
        EXPECT_EQ(shared.positions[2], 0);
        EXPECT_EQ(shared.positions[0], 1);
        // setCheckbox with fewer flags than rows: only the leading rows, no event.
        s.setCheckbox({0});
        EXPECT_EQ(shared.entries[0].Visible, 0);
        EXPECT_EQ(shared.entries[1].Visible, -1);
        EXPECT_EQ(raised.size(), 2U);
    }
    SharedTraceList verify;
    verify.entries.push_back({0, -1, QStringLiteral("IR-C After"), QStringLiteral("0")});
    verify.positions.push_back(0);
    // A Verify selector with the single trace "IR-C After" gives it the tooltip "IR Cut After".
    UCSelTrace v(SelectorVariant::Verify, verify);
    v.InizializeTraceSelector(0);
    EXPECT_EQ(v.RowToolTip(0), QStringLiteral("IR Cut After"));
}

TEST_F(CalcPlotTest, TraceFilesKeepTheChoiceFromOneRunToTheNext)
{
    // A first start without files: the defaults.
    EXPECT_FALSE(Plot(0).LoaPlotTraces(0));
    // With no files the time kind shows traces 0 to 2. The top traces are 2 for plot 0 and 9 for
    // plot 1.
    EXPECT_EQ(Plot(0).Traces().KindVisibility(0), (std::vector<int16_t>{-1, -1, -1, 0, 0}));
    EXPECT_EQ(Plot(0).Selector()->TopTrace(), 2);
    EXPECT_EQ(Plot(1).Selector()->TopTrace(), 9);

    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    m.Selector()->ClickName(0);
    m.Selector()->ClickTick(4);
    m.MenuPlotType(3);
    // Row 6 is switched off in kind 3 only, so the reload can prove that visibility is stored per
    // kind.
    m.Selector()->ClickTick(6);   // "IR-CS Equalized" of the unwrapped phase off
    m.SavePlotTraces(1);
    m.SavePlotPosTraces(1);
    QFile order(PlotPosTracesPath(dir.path(), 1));
    ASSERT_TRUE(order.open(QIODevice::ReadOnly));
    const QByteArray bytes = order.readAll();
    // 72 bytes are 36 16-bit values: 5 + 10 + 7 + 7 + 7 traces for kinds 0 to 4. Bytes 10 to 29
    // are kind 1's ten ranks in little-endian order, the same 0, 4, 9, 2, 6, 5, 3, 7, 8, 1 as
    // Positions.
    ASSERT_EQ(bytes.size(), 72);
    EXPECT_EQ(bytes.mid(10, 20), QByteArray::fromHex("0000040009000200060005000300070008000100"));
    order.close();

    // The next run reads the order in InitCurve and the visibility at layout.
    const PerKindValues shown = m.Traces().Visibility();
    // Replacing the demo builds new plots over the same folder, and their load reads the files
    // just written.
    demo = std::make_unique<CalcPlotDemo>(dir.path());
    EXPECT_EQ(Plot(1).Traces().Positions()[1], (std::vector<int16_t>{0, 4, 9, 2, 6, 5, 3, 7, 8, 1}));
    EXPECT_EQ(Plot(1).Traces().Visibility(), shown);
    EXPECT_EQ(Plot(1).Traces().Trace(3, 6).Visible, 0);
    EXPECT_EQ(Plot(1).Selector()->TopTrace(), 0);

    // The settings window's reset: every kind back to the defaults.
    Plot(1).ReInitPosTrace(4, 9, 6, 6, 6);
    EXPECT_EQ(Plot(1).Traces().Position(1, 9), 0);
    EXPECT_EQ(Plot(1).Traces().KindVisibility(1), (std::vector<int16_t>{0, 0, 0, -1, 0, 0, 0, 0, 0, -1}));
    // A kind 4 count of 5 differs from the 6 in use, so the reset is refused and the last index
    // stays 6.
    Plot(1).ReInitPosTrace(4, 9, 6, 6, 5);   // other counts: refused
    EXPECT_EQ(Plot(1).Traces().Last(4), 6);
}

TEST_F(CalcPlotTest, DamagedOrAllHiddenVisibilityFiles)
{
    // All zero: every tick off, no curve drawn.
    {
        QFile f(PlotTracesPath(dir.path(), 0));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file of 72 zero bytes is complete and valid, so every flag loads as hidden and the
        // load reports true.
        f.write(QByteArray(72, '\0'));
    }
    // A short order file and a damaged visibility file for plot 1.
    {
        QFile f(PlotPosTracesPath(dir.path(), 1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 40 bytes is shorter than the 72 the order file needs.
        f.write(QByteArray(40, '\0'));
        QFile g(PlotTracesPath(dir.path(), 1));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // Every 16-bit value here is 0x0707, neither 0 nor -1.
        g.write(QByteArray(72, '\x07'));
    }
    demo = std::make_unique<CalcPlotDemo>(dir.path());
    demo->TakeResults();
    EXPECT_TRUE(Plot(0).LoaPlotTraces(0));
    for (int k = 0; k < 5; ++k)
        for (int16_t v : Plot(0).Traces().KindVisibility(k))
            EXPECT_EQ(v, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Plot(0).Selector()->TickPicture(i), 0);
    const QImage& image = Plot(0).PicImage();
    // With every trace hidden, each pixel is either black or the 64,64,64 grey, so no curve colour
    // is drawn.
    EXPECT_EQ(PixelsNear(image, Qt::black, 0) + PixelsNear(image, QColor(64, 64, 64), 0),
              image.width() * image.height());

    // The damaged files are rejected: the load returns false, and plot 1 falls back to its default
    // visibility and order.
    EXPECT_FALSE(Plot(1).LoaPlotTraces(1));
    EXPECT_EQ(Plot(1).Traces().KindVisibility(1), (std::vector<int16_t>{0, 0, 0, -1, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Plot(1).Traces().Position(1, 9), 0);   // default order
    // Wrong indexes are refused.
    EXPECT_FALSE(Plot(1).LoaPlotTraces(3));
    Plot(1).SavePlotTraces(-1);
    EXPECT_FALSE(QFile::exists(PlotTracesPath(dir.path(), -1)));
}

TEST_F(CalcPlotTest, NewTraceColoursReachCurvesSelectorAndScaleFrame)
{
    RecordingMarkers markers;
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    m.SetMarkers(&markers);
    TraceColors colours = DefaultTraceColors();
    // Colour 8 is the one selector row 4 uses; RefreshColorCurve carries the new value to the
    // curve, the row and the scale-frame markers.
    colours[8] = 0x8000FF;
    demo->shared.SetTraceColors(colours);
    m.RefreshColorCurve();
    EXPECT_EQ(m.Traces().Curve(1, 4).CurveColor, 0x8000FFu);
    EXPECT_EQ(m.Selector()->RowColour(4), 0x8000FFu);
    // The recolour call receives the colour as its decimal integer.
    EXPECT_TRUE(markers.Called(QStringLiteral("Recolour 0 %1").arg(0x8000FF)));
    markers.calls.clear();
    // Mode 0 already has this colour, so no marker call is made.
    m.SetScaleFrameColors(0);   // already that colour: nothing
    EXPECT_TRUE(markers.calls.empty());
    m.SetMarkers(nullptr);
}

TEST_F(CalcPlotTest, TheAmountCurveAndItsScale)
{
    demo->TakeResults();
    UCPlotCalcolate& m = Plot(1);
    demo->shared.showCorrectionAmount[0] = true;
    // ClickLinLog re-applies the amount flag: the scale frame appears at x = 2, along with the
    // amount curve's colour.
    m.ClickLinLog(0);
    EXPECT_FALSE(m.FrameScaleAEQ()->isHidden());
    EXPECT_EQ(m.FrameScaleAEQ()->x(), 2);
    EXPECT_GT(PixelsNear(m.PicImage(), Bgr(0x1CA0FA), 8), 200);
    demo->shared.showCorrectionAmount[0] = false;
    // With the flag cleared, the same call hides the frame and every pixel of the amount curve.
    m.ClickLinLog(0);
    EXPECT_TRUE(m.FrameScaleAEQ()->isHidden());
    EXPECT_EQ(PixelsNear(m.PicImage(), Bgr(0x1CA0FA), 8), 0);
}

TEST_F(CalcPlotTest, LayoutAtAndBelowTheMinimumSize)
{
    CalcPlotShared shared;
    CalcPlotHost host;
    UCPlotCalcolate p(shared, host, host);
    p.show();
    p.resize(1000, 300);
    // At the minimum size the picture leaves 34 px on the left, 12 on the right, 26 above and 20
    // below, inside 1000x300.
    EXPECT_EQ(p.Pic()->geometry(), QRect(34, 26, 954, 254));
    EXPECT_EQ(p.FrameScaleInternal()->height(), 169);
    EXPECT_EQ(p.FrameScaleInternal()->y(), 42);
    EXPECT_EQ(p.LabelPlotTypeFix()->width(), 954);
    // Below the minimum size the picture still stays inside the control, keeps even dimensions,
    // and the selector keeps its 2 px offsets.
    p.resize(600, 100);
    // The picture keeps within the control.
    EXPECT_LE(p.Pic()->geometry().right(), 599);
    EXPECT_LE(p.Pic()->geometry().bottom(), 99);
    EXPECT_EQ(p.Pic()->width() % 2, 0);
    EXPECT_EQ(p.Pic()->height() % 2, 0);
    EXPECT_EQ(p.Selector()->y(), 2);
    EXPECT_EQ(p.Selector()->x() + p.Selector()->width(), p.Pic()->width() - 2);
}

// Pictures of every kind, with several traces, linear and logarithmic
// X, after a zoom, a pan and an undo, in English and Spanish.
TEST_F(CalcPlotTest, PicturesOfEveryKind)
{
    demo->TakeResults();
    // Both amount flags are on, so the amount curve and its scale appear in the pictures.
    demo->shared.showCorrectionAmount = {true, true};
    UCPlotCalcolate& t = Plot(0);
    UCPlotCalcolate& m = Plot(1);
    UCPlotCalcolate& p = Plot(2);
    t.Selector()->ClickTick(3);   // "AEQ" on too
    m.Selector()->ClickTick(4);   // "Target"
    m.Selector()->ClickTick(5);   // "AEQ"
    m.Selector()->ClickName(5);   // "AEQ" on top
    m.ClickLinLog(0);
    p.Selector()->ClickTick(4);
    for (UCPlotCalcolate* plot : demo->plots)
        ExpectWholeLabels(*plot);
    SavePicture(*demo, QStringLiteral("calc_three_plots_en.png"));

    struct Shot {
        int kind;
        int mode;
        const char* name;
    };
    // Each shot is a kind and an X scale mode on the phase plot; the labels are checked before
    // each save.
    for (const Shot& s : std::vector<Shot>{{0, 1, "calc_time_linear.png"},
                                           {0, 0, "calc_time_db.png"},
                                           {1, 0, "calc_magnitude_log.png"},
                                           {1, 1, "calc_magnitude_linear.png"},
                                           {2, 0, "calc_phase.png"},
                                           {3, 0, "calc_unwrapped_phase.png"},
                                           {4, 1, "calc_group_delay_linear.png"}}) {
        SCOPED_TRACE(s.name);
        p.MenuPlotType(s.kind);
        p.ClickLinLog(s.mode);
        ExpectWholeLabels(p);
        SavePicture(p, QString::fromLatin1(s.name));
    }

    // Zoom, pan and undo on the magnitude.
    m.ZoomXDown(1);
    ExpectWholeLabels(m);
    SavePicture(m, QStringLiteral("calc_magnitude_zoomed.png"));
    m.ClickShift();
    m.PicMouseDown(1, 0, 100, 100);
    m.PicMouseMove(1, 0, 100, 60);
    m.Timer1Tick();
    ExpectWholeLabels(m);
    SavePicture(m, QStringLiteral("calc_magnitude_panned.png"));
    // The release comes after the panned picture is saved, and an undo with its button release
    // follows.
    m.PicMouseUp(1, 0, 100, 60);
    m.UndoRedoDown(0);
    m.UndoRedoUp();
    ExpectWholeLabels(m);
    SavePicture(m, QStringLiteral("calc_magnitude_undone.png"));
    // The time kind zoomed into the first 20 ms, panned by 2 ms.
    t.Text1(0)->setText(QStringLiteral("-5"));
    Type(t.Text1(1), QStringLiteral("15"));
    t.ClickShift();
    // ppms is recomputed for the new, narrower view, so 2 * ppms pixels is a 2 ms pan.
    const double ppms = t.Pic()->width() / ((Range(0, 0).XMax - Range(0, 0).XMin) * 1000);
    t.PicMouseDown(1, 0, 100, 10);
    t.PicMouseMove(1, 0, 100 + 2 * ppms, 10);
    t.Timer1Tick();
    t.PicMouseUp(1, 0, 0, 0);
    // A move with no button shows the read-out in the saved picture.
    t.PicMouseMove(0, 0, 300, 40);
    ExpectWholeLabels(t);
    SavePicture(t, QStringLiteral("calc_time_zoomed_panned_readout.png"));

    // Relabelled in Spanish: each plot shows its kind anew.
    InstallPlotTexts(services.lookup, true);
    for (int i = 0; i < 3; ++i) {
        const int kind = i == 2 ? 4 : i;
        // Each plot is switched to another kind and back, so its captions and tooltips are looked
        // up again in Spanish; plot 2 ends on kind 4.
        Plot(i).MenuPlotType(kind == 3 ? 4 : 3);
        Plot(i).MenuPlotType(kind);
    }
    EXPECT_EQ(Plot(1).LabelPlotTypeFix()->Caption(), QStringLiteral("MAGNITUD"));
    for (UCPlotCalcolate* plot : demo->plots)
        ExpectWholeLabels(*plot);
    SavePicture(*demo, QStringLiteral("calc_three_plots_es.png"));
}

} // namespace
} // namespace olvo::test
