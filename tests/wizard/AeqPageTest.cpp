// The AEQ page of the wizard window with its real parts: the eight grids set
// up from their configurations with the reset's rows, the calculation plots
// with their markers, the window's menus routed back to the grid or plot
// that opened them, the panels stacked around growing grids; and pictures
// of the grids with sample rows and of the plots with every marker family,
// in both languages.

#include "EventLoopWait.h"
#include "WizardFixture.h"

#include "controls/Buttons.h"
#include "controls/Cursors.h"
#include "controls/SkinCommon.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/state/WizardTraceColors.h"
#include "wizard/plots/CalcPlotDemo.h"
#include "wizard/plots/FakePeqBands.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace olvo::wizard::test {
namespace {

QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_GRID_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

using SampleBands = olvo::test::FakePeqBands;

class AeqPageTest : public WizardFixture {
protected:
    FrmWizQuelta& Open(int language = 0, const PlotFactory& plots = MakeWizardPlot)
    {
        HandOffContent c = MakeHandOff(4, 5);
        c.language = static_cast<int16_t>(language);
        context.CommitHandOff(c);
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, plots, MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        window->resize(1600, 1000);
        EXPECT_TRUE(window->FormLoad());
        window->show();
        window->PageButtonClick(kPageAeq);
        // The engine's result of the start's response is in: nothing of it
        // arrives later to overwrite what a test sets.
        EXPECT_TRUE(SpinUntil([this] { return !context.aeqState.Busy() && engine.PlotsReady(); }));
        QApplication::processEvents();
        return *window;
    }

    GridTab& G(WheelTable t) { return *aeqPage->Grid(t); }

    // A row kept from an earlier run or a loaded correction.
    struct StoredRow {
        QString col1, col2, col3;
        bool rowAdded = true;
        bool rowEnabled = true;
    };

    static std::vector<StoredRow> Rows(std::initializer_list<std::array<const char*, 3>> rows)
    {
        std::vector<StoredRow> out;
        for (const auto& r : rows)
            out.push_back({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
        return out;
    }

    // Sample rows as a loaded correction puts them back, sample results as
    // the engine's handler hands them, and a chosen row in every table.
    void FillSamples()
    {
        FrmWizQuelta& w = *window;
        AeqWorkStateOwner& state = context.aeqState;
        CorrectionRows& rows = context.rows;
        rows.TargetPeqBands = &target;
        rows.PostPeqBands = &post;
        // Rows put back into a table of the work state, which its grid then shows.
        // The smoothing and correction tables keep a row's stored "added" flag.
        const auto restore = [&](AeqRowTable table, GridTab& grid, const std::vector<StoredRow>& stored, bool keep) {
            aeq::GridRowTable t = state.Rows(table);
            for (size_t i = 0; i < stored.size() && i < t.Rows.size(); ++i) {
                const StoredRow& s = stored[i];
                const bool added = keep ? s.rowAdded : true;
                t.Rows[i] = {s.col1.toStdString(), s.col2.toStdString(), s.col3.toStdString(), added, s.rowEnabled,
                             false};
                grid.AddRow(static_cast<int>(i), s.col1, s.col2, s.col3, RowFlag(added), RowFlag(s.rowEnabled),
                            kRowFlagOff);
                t.LastItem = static_cast<int16_t>(i);
            }
            state.SetRows(table, t);
        };
        const auto peq = [](SampleBands& b, const std::vector<StoredRow>& r) {
            for (size_t i = 0; i < r.size(); ++i) {
                b.f[i] = r[i].col1.toDouble();
                b.g[i] = r[i].col2.toDouble();
                b.q[i] = r[i].col3.toDouble();
                b.on[i] = true;
            }
        };
        const std::vector<StoredRow> seg = Rows({{"100", "1000", "-3"}, {"1000", "8000", "1.5"}});
        const std::vector<StoredRow> tpeq = Rows({{"80", "3", "1.4"}, {"250", "-2", "2"}, {"4000", "2.5", "1"}});
        const std::vector<StoredRow> ppeq = Rows({{"60", "-4", "0.7"}, {"12000", "3", "0.8"}});
        restore(AeqRowTable::TargetSeg, G(kGridTargetSeg), seg, false);
        restore(AeqRowTable::TargetPeq, G(kGridEQTarget), tpeq, false);
        restore(AeqRowTable::PostPeq, G(kGridEQpostTarget), ppeq, false);
        peq(target, tpeq);
        peq(post, ppeq);
        restore(AeqRowTable::SmoothMagn, G(kGridSmoothMagn),
                Rows({{"20", "200", "1/3"}, {"200", "2000", "1/6"}, {"2000", "20000", "1/12"}}), true);
        restore(AeqRowTable::SmoothPhase, G(kGridSmoothPhase), Rows({{"20", "1000", "1/6"}, {"1000", "20000", "1/3"}}),
                true);
        restore(AeqRowTable::CorrMagn, G(kGridAEQMagn),
                Rows({{"120", "1/3", "80"}, {"900", "1/6", "60"}, {"3000", "1/3", "100"}}), true);
        restore(AeqRowTable::CorrPhase, G(kGridAEQPhase), Rows({{"200", "1/2", "50"}, {"2500", "1", "75"}}), true);
        const char* iir[7][3] = {{"85", "2.6", "1.2"},    {"230", "-1.8", "3.1"}, {"900", "-3.9", "4.5"},
                                 {"1750", "1.2", "2"},    {"3020", "4.8", "3.3"}, {"7400", "-2.1", "1.1"},
                                 {"15000", "-1.5", "0.9"}};
        // The IIR rows as a design's refresh writes them into the work state.
        aeq::GridRowTable iirRows = state.Rows(AeqRowTable::Iir);
        for (int i = 0; i < 7; ++i) {
            iirRows.Rows[static_cast<size_t>(i)] = {iir[i][0], iir[i][1], iir[i][2], true, true, false};
            iirRows.LastItem = static_cast<int16_t>(i);
        }
        state.SetRows(AeqRowTable::Iir, iirRows);
        // The user's own ranges: an engine result arriving later shows these
        // same limits, not a proposal of its own.
        for (int family = 0; family < 2; ++family) {
            aeq::Correction c = family == 0 ? state.Working().magnCorr : state.Working().phaseCorr;
            c.AutoRange = false;
            c.MinFreq = family == 0 ? 40 : 100;
            c.MaxFreq = family == 0 ? 16000 : 8000;
            family == 0 ? state.SetMagnCorr(c) : state.SetPhaseCorr(c);
        }
        const QStringList limits{"40", "16000", "100", "8000"};
        for (int k = 0; k < 4; ++k)
            w.Form().TextFreqMinMax[static_cast<size_t>(k)]->setText(limits.at(k));

        std::array<UCPlotCalcolate*, 3> plots{};
        for (int i = 0; i < 3; ++i)
            plots[static_cast<size_t>(i)] = aeqPage->Plot(i);
        context.plotShared.showCorrectionAmount = {true, true};
        olvo::test::HandResults(context.plotShared, result, plots);
        // The target and post-EQ curves switched on in the magnitude plot's selector.
        AeqPlot& magnitude = *aeqPage->Plot(1);
        magnitude.RefreshColorCurve();
        for (int t : {4, 7})
            context.plotShared.selectorList.entries[static_cast<size_t>(t)].Visible = -1;
        magnitude.UpdateTraceOrder(1, 0);

        // A chosen row in every table, as the window's selection handlers mark them.
        const auto choose = [&state](AeqRowTable table, GridTab& g, int row) {
            aeq::GridRowTable t = state.Rows(table);
            ClearGridRowFlags(t);
            t.Rows[static_cast<size_t>(row)].RowSelected = true;
            t.SelectedItem = static_cast<int16_t>(row);
            state.SetRows(table, t);
            g.setSelection(row);
        };
        choose(AeqRowTable::TargetSeg, G(kGridTargetSeg), 0);
        choose(AeqRowTable::TargetPeq, G(kGridEQTarget), 1);
        choose(AeqRowTable::PostPeq, G(kGridEQpostTarget), 0);
        choose(AeqRowTable::SmoothMagn, G(kGridSmoothMagn), 1);
        choose(AeqRowTable::SmoothPhase, G(kGridSmoothPhase), 0);
        choose(AeqRowTable::CorrMagn, G(kGridAEQMagn), 2);
        choose(AeqRowTable::CorrPhase, G(kGridAEQPhase), 1);
        for (int i = 0; i < 3; ++i) {
            AeqPlot& p = *aeqPage->Plot(i);
            p.SetUcShowCursor(true);
            p.SetUcShowCursorPost(true);
            p.Markers().SetCursorSeg(0);
            p.Markers().SetFocusSmoothMagn(1);
            p.Markers().SetFocusSmoothPhase(0);
            p.Markers().SetFocusCorrMagn();
            p.Markers().SetFocusCorrPhase();
            p.Markers().ShowCursorAeqCorrCur();
            p.Markers().ShowCursorAeqCorrCurPhase();
            p.SetUcPlotEnabled(true);
        }
        QApplication::processEvents();
    }

    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
    SampleBands target, post;
    olvo::test::SyntheticResult result = olvo::test::MakeSyntheticResult(2049);
};

TEST_F(AeqPageTest, TheGridsAreSetUpWithTheResetsRows)
{
    FrmWizQuelta& w = Open();
    for (WheelTable t : {kGridTargetSeg, kGridEQTarget, kGridEQpostTarget, kGridSmoothMagn, kGridSmoothPhase,
                         kGridAEQMagn, kGridAEQPhase, kGridIIRAeq}) {
        ASSERT_NE(aeqPage->Grid(t), nullptr) << t;
        EXPECT_GE(aeqPage->Grid(t)->nItemMax(), 9) << t;
    }
    EXPECT_EQ(G(kGridTargetSeg).Label1(0)->Caption(), GetLanguageText(QStringLiteral("StrSTART")));
    EXPECT_EQ(G(kGridEQTarget).LabelBtn(0)->Caption(), GetLanguageText(QStringLiteral("StrADD")));
    // The reset's rows: smoothing "0".."24000" off, correction "1000", "1/3", "100".
    EXPECT_EQ(context.rows.SmoothRows(0).Rows[0].strCol2, "24000");
    EXPECT_EQ(G(kGridSmoothMagn).TextCol(3, 0)->text(), GetLanguageText(QStringLiteral("StrOFF")));
    EXPECT_EQ(G(kGridAEQPhase).Row(0).strCol1, QStringLiteral("1000"));
    EXPECT_EQ(context.rows.PeqRows(0).LastItem, -1);
    // The grids show the reset's rows in use, filled in and chosen.
    for (WheelTable t : {kGridSmoothMagn, kGridSmoothPhase, kGridAEQMagn, kGridAEQPhase}) {
        const GridRow& row = G(t).Row(0);
        EXPECT_EQ(row.RowAdded + row.RowEnabled + row.RowSelected, 3 * kRowFlagOn) << t;
    }
    // An empty band or segment grid shows its one blank row: in use, not filled in.
    for (WheelTable t : {kGridTargetSeg, kGridEQTarget, kGridEQpostTarget}) {
        EXPECT_TRUE(G(t).Row(0).InUse()) << t;
        EXPECT_FALSE(G(t).Row(0).InForce()) << t;
        EXPECT_EQ(G(t).CountUsedRows(), 0) << t;
    }
    ASSERT_NE(SessionGrid(w.Form()), nullptr);
    EXPECT_EQ(SessionGrid(w.Form())->nItemMax(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(aeqPage->Plot(i), nullptr);
        EXPECT_EQ(aeqPage->Plot(i)->ucPlotType(), i);
        EXPECT_EQ(aeqPage->Plot(i)->ucPlotIdx(), i);
    }
}

TEST_F(AeqPageTest, TheWindowsMenusGoBackToTheGridOrPlotThatOpenedThem)
{
    FrmWizQuelta& w = Open();
    GridTab& phase = G(kGridAEQPhase);
    QSignalSpy changed(&phase, &GridTab::CurveChanged);
    QTest::mouseClick(phase.TextCol(2, 0), Qt::LeftButton);
    EXPECT_TRUE(w.PopupPhaseGrid);
    EXPECT_TRUE(w.BWCorrMenu()->isVisible());
    w.BWCorrMenu()->actions().at(3)->trigger();
    w.BWCorrMenu()->hide();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(phase.TextCol(2, 0)->text(), QStringLiteral("1/6"));
    EXPECT_EQ(G(kGridAEQMagn).TextCol(2, 0)->text(), QStringLiteral("1/3"));

    GridTab& smooth = G(kGridSmoothMagn);
    QTest::mouseClick(smooth.TextCol(3, 0), Qt::LeftButton);
    EXPECT_FALSE(w.PopupPhaseGrid);
    w.SmothingOctMenu()->actions().at(2)->trigger();
    w.SmothingOctMenu()->hide();
    EXPECT_EQ(smooth.TextCol(3, 0)->text(), QStringLiteral("1/2"));

    // The plot-kind menu, opened from the third plot's title.
    aeqPage->Plot(2)->ClickPlotType();
    EXPECT_EQ(w.PopupOwner, 0);
    EXPECT_EQ(w.PopupPlotIndex, 2);
    w.MenuPopUp()->actions().at(3)->trigger();
    w.MenuPopUp()->hide();
    EXPECT_EQ(aeqPage->Plot(2)->ucPlotType(), 3);
    EXPECT_EQ(aeqPage->Plot(1)->ucPlotType(), 1);
}

// A target segment typed cell by cell: a click into the next cell selects
// the row, which marks it and leaves what was typed; the whole row then
// becomes the target's segment.
TEST_F(AeqPageTest, ATargetSegmentIsTypedCellByCell)
{
    FrmWizQuelta& w = Open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    GridTab& seg = G(kGridTargetSeg);
    emit seg.SendAddRow();
    const int row = context.aeqState.Rows(AeqRowTable::TargetSeg).LastItem;
    ASSERT_GE(row, 0);
    ASSERT_EQ(seg.Row(row).RowAdded, kRowFlagOn);
    const std::array<const char*, 3> typed{"250", "2000", "-3"};
    for (int col = 1; col <= 3; ++col) {
        SCOPED_TRACE(col);
        QTest::mouseClick(seg.TextCol(col, row), Qt::LeftButton);
        EXPECT_EQ(seg.Row(row).RowSelected, kRowFlagOn);
        for (int before = 1; before < col; ++before)
            EXPECT_EQ(seg.TextCol(before, row)->text(), QLatin1String(typed[static_cast<size_t>(before - 1)]));
        QTest::keyClicks(seg.TextCol(col, row), QLatin1String(typed[static_cast<size_t>(col - 1)]));
    }
    QTest::mouseClick(seg.TextCol(1, row), Qt::LeftButton);
    const aeq::GridRow& stored = context.aeqState.Rows(AeqRowTable::TargetSeg).Rows[static_cast<size_t>(row)];
    EXPECT_EQ(stored.strCol1, "250");
    EXPECT_EQ(stored.strCol2, "2000");
    EXPECT_EQ(stored.strCol3, "-3");
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(seg.TextCol(col, row)->text(), QLatin1String(typed[static_cast<size_t>(col - 1)])) << col;
}

TEST_F(AeqPageTest, PanelsMakeRoomForGrowingGridsAndMarkersShowOnThePlots)
{
    FrmWizQuelta& w = Open();
    const int labelBefore = w.Form().Label3->y();
    const float openBefore = w.Column(kAeqColumn).panels.at(2).height[1];
    FillSamples();
    GridTab& smooth = G(kGridSmoothMagn);
    EXPECT_GE(w.Form().Label3->y(), smooth.y() + smooth.height());
    EXPECT_GT(w.Form().Label3->y(), labelBefore);
    EXPECT_GT(w.Column(kAeqColumn).panels.at(2).height[1], openBefore);
    EXPECT_GE(w.Form().UCLabelShow[0]->y(), G(kGridAEQMagn).y() + G(kGridAEQMagn).height());

    CalcParamMarkers& magnitude = aeqPage->Plot(1)->Markers();
    EXPECT_TRUE(magnitude.SegmentShown());
    EXPECT_TRUE(magnitude.PeqGrip(0, 2)->isVisible());
    EXPECT_TRUE(magnitude.PeqGrip(1, 1)->isVisible());
    EXPECT_TRUE(magnitude.SmoothPair(0).Visible());
    EXPECT_TRUE(magnitude.CorrPair(0).Visible());
    EXPECT_TRUE(magnitude.AmountPoint(0, 2)->isVisible());
    EXPECT_EQ(magnitude.AmountPoint(0, 2)->ShownPicture(), 1);
    CalcParamMarkers& phase = aeqPage->Plot(2)->Markers();
    EXPECT_TRUE(phase.SmoothPair(1).Visible());
    EXPECT_TRUE(phase.CorrPair(1).Visible());
    EXPECT_TRUE(phase.AmountPoint(1, 1)->isVisible());
    EXPECT_TRUE(aeqPage->Plot(0)->Markers().IrWindowLine(0)->isVisible());
    EXPECT_DOUBLE_EQ(magnitude.CorrPair(0).LineColumn(0), aeqPage->Plot(1)->FrequencyToX(40));

    // A point that loses the focus takes the focus mark off its grid row.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    G(kGridAEQMagn).setSelection(2);
    magnitude.AmountPoint(0, 2)->setFocus();
    G(kGridEQTarget).TextCol(1, 0)->setFocus();
    EXPECT_EQ(G(kGridAEQMagn).Row(2).RowSelected, 0);
}

// The calculation family's hooks, then the listen page's (WireWizard's
// order), and the window made through one factory chain. Every plot hook and
// the colours reach both families, the calculation plots first.
TEST_F(AeqPageTest, TheCalculationAndListenPlotsShareOneFactoryChainOneColourPathAndTheTraceFileHooks)
{
    const QString aeq = context.paths.aeq;
    ListenPlots plots(aeq, engine);
    InstallCalcPlots(context);
    // Between the two families' parts: what the calculation part has done
    // and the listen part has not yet.
    std::vector<std::pair<bool, bool>> savedBetween;
    ThenHook(context.hooks.saveAllPlotTraces, [&] {
        savedBetween.push_back({QFile::exists(PlotPosTracesPath(aeq, 2)), QFile::exists(ListenTracesPath(aeq, 0))});
    });
    const uint32_t aeqColour = 0x10C020;
    std::vector<std::pair<uint32_t, uint32_t>> colouredBetween;
    context.traceColors.AddFollower([&](const TraceColors&, bool) {
        colouredBetween.push_back({context.plotShared.colourTables.Colour(olvo::PlotFamily::Calculation, 1, 5),
                                   plots.listen.colourTables.Colour(olvo::PlotFamily::Listen, 1, 3)});
    });
    InstallListenPlots(context, plots);
    FrmWizQuelta& w = Open(0, plots.Factory(MakeWizardPlot));
    ConnectListenPlots(w, plots);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const size_t at = static_cast<size_t>(i);
        ASSERT_NE(aeqPage->Plot(i), nullptr);
        EXPECT_EQ(context.calcPlots[at].data(), aeqPage->Plot(i));
        EXPECT_EQ(w.Form().UCPlotListen1[at]->Widget(), plots.listenPlots[at]);
        EXPECT_EQ(w.Form().UCPlotVerify1[at]->Widget(), plots.verifyPlots[at]);
    }

    // The window's one plot-kind menu answers whichever family opened it.
    aeqPage->Plot(2)->ClickPlotType();
    EXPECT_EQ(w.PopupOwner, kMenuOwnerCalculation);
    w.MenuPopUp()->actions().at(4)->trigger();
    plots.listenPlots[1]->ClickPlotType();
    EXPECT_EQ(w.PopupOwner, kMenuOwnerListen);
    EXPECT_EQ(w.PopupListenIndex, 1);
    EXPECT_FALSE(w.MenuPopUp()->actions().at(5)->isVisible());
    w.MenuPopUp()->actions().at(3)->trigger();
    w.MenuPopUp()->hide();
    EXPECT_EQ(aeqPage->Plot(2)->ucPlotType(), 4);
    EXPECT_EQ(plots.listenPlots[1]->ucPlotType(), 3);
    EXPECT_EQ(plots.listenPlots[0]->ucPlotType(), 0);

    // New colours: the calculation family's tables and plots first, then the
    // listen and verify families'.
    TraceColors mine = DefaultTraceColors();
    mine[3] = aeqColour;   // "AEQ"
    context.traceColors.Set(mine);
    colouredBetween.clear();
    context.traceColors.ApplyTraceColors();
    ASSERT_EQ(colouredBetween.size(), 1u);
    EXPECT_EQ(colouredBetween[0], std::make_pair(aeqColour, DefaultTraceColors()[3]));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const size_t at = static_cast<size_t>(i);
        EXPECT_EQ(aeqPage->Plot(i)->Traces().Curve(1, 5).CurveColor, aeqColour);
        EXPECT_EQ(aeqPage->Plot(i)->Traces().Trace(4, 4).TraceColorText, ColourText(aeqColour));
        EXPECT_EQ(plots.listenPlots[at]->Traces().Curve(1, 3).CurveColor, aeqColour);
        EXPECT_EQ(plots.verifyPlots[at]->Traces().Curve(1, 1).CurveColor, aeqColour);
    }

    // A trace switched off in a calculation plot and in a listen plot.
    AeqPlot& magnitude = *aeqPage->Plot(1);
    UCPlotListen& listen = *plots.listenPlots[2];
    const std::vector<int16_t> calcDefault = magnitude.Traces().KindVisibility(1);
    const std::vector<int16_t> listenDefault = listen.Traces().KindVisibility(listen.ucPlotType());
    magnitude.Selector()->ClickTick(0);
    listen.Selector()->ClickTick(0);
    const std::vector<int16_t> calcChosen = magnitude.Traces().KindVisibility(1);
    const std::vector<int16_t> listenChosen = listen.Traces().KindVisibility(listen.ucPlotType());
    ASSERT_NE(calcChosen, calcDefault);
    ASSERT_NE(listenChosen, listenDefault);

    // SaveAllPlotTraces: the calculation plots' files, then the listen plots'.
    for (int i = 0; i < 3; ++i)
        for (const QString& f : {PlotTracesPath(aeq, i), PlotPosTracesPath(aeq, i), ListenTracesPath(aeq, i),
                                 ListenPosTracesPath(aeq, i)})
            QFile::remove(f);
    savedBetween.clear();
    context.hooks.saveAllPlotTraces();
    EXPECT_EQ(savedBetween, (std::vector<std::pair<bool, bool>>{{true, false}}));
    for (int i = 0; i < 3; ++i)
        for (const QString& f : {PlotTracesPath(aeq, i), PlotPosTracesPath(aeq, i), ListenTracesPath(aeq, i),
                                 ListenPosTracesPath(aeq, i)})
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();

    // The layout reset brings both families back to their defaults; the
    // visibility files bring the choices back.
    context.hooks.resetPlotTraceLayout();
    EXPECT_EQ(magnitude.Traces().KindVisibility(1), calcDefault);
    EXPECT_EQ(listen.Traces().KindVisibility(listen.ucPlotType()), listenDefault);
    context.hooks.loadAllPlotTraces();
    EXPECT_EQ(magnitude.Traces().KindVisibility(1), calcChosen);
    EXPECT_EQ(listen.Traces().KindVisibility(listen.ucPlotType()), listenChosen);

    // The window gone, its calculation plots leave the context.
    aeqPage.reset();
    window.reset();
    for (const auto& p : context.calcPlots)
        EXPECT_TRUE(p.isNull());
}

// A picture of every grid of the page, side by side, with its caption.
QImage GridsPicture(FrmWizQuelta& w)
{
    const WheelTable order[8] = {kGridTargetSeg, kGridEQTarget, kGridEQpostTarget, kGridSmoothMagn,
                                 kGridSmoothPhase, kGridAEQMagn, kGridAEQPhase, kGridIIRAeq};
    int width = 0, height = 0;
    std::vector<QImage> images;
    for (WheelTable t : order) {
        images.push_back(GridOf(w.Form(), t)->grab().toImage());
        width = std::max(width, images.back().width());
        height = std::max(height, images.back().height());
    }
    QImage sheet(4 * (width + 10) + 10, 2 * (height + 10) + 10, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    for (size_t i = 0; i < images.size(); ++i)
        p.drawImage(10 + static_cast<int>(i % 4) * (width + 10), 10 + static_cast<int>(i / 4) * (height + 10),
                    images[i]);
    return sheet;
}

TEST_F(AeqPageTest, Pictures)
{
    for (int language : {0, 1}) {
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        FrmWizQuelta& w = Open(language);
        FillSamples();
        const QString folder = PictureFolder() + QLatin1Char('/');
        EXPECT_TRUE(GridsPicture(w).save(folder + QStringLiteral("grids") + suffix));
        EXPECT_TRUE(aeqPage->Plot(1)->grab().save(folder + QStringLiteral("magnitude_markers") + suffix));
        EXPECT_TRUE(aeqPage->Plot(2)->grab().save(folder + QStringLiteral("phase_markers") + suffix));
        EXPECT_TRUE(aeqPage->Plot(0)->grab().save(folder + QStringLiteral("time_ir_window") + suffix));
        GridTabFile& list = *SessionGrid(w.Form());
        list.RemoveAllRow();
        for (int i = 0; i < 7; ++i)
            list.AddAllRowUsed(i, i == 0 ? QStringLiteral("0_AutoSavedAeq") : QStringLiteral("FOH_take_%1").arg(i),
                               false, true, false);
        list.FinishAdd();
        list.setSelection(2);
        EXPECT_TRUE(list.grab().save(folder + QStringLiteral("session_list") + suffix));

        for (const auto& [first, second, name] : {std::tuple{2, 3, "aeq_smoothing_target"},
                                                  std::tuple{4, 5, "aeq_correction_posteq"}}) {
            for (int i = 0; i < 6; ++i) {
                if (w.Column(kAeqColumn).panels.at(static_cast<size_t>(i)).status == 1)
                    w.TogglePanel(kAeqColumn, i);
            }
            w.TogglePanel(kAeqColumn, first);
            w.TogglePanel(kAeqColumn, second);
            QApplication::processEvents();
            EXPECT_TRUE(w.grab().save(folder + QString::fromLatin1(name) + suffix));
        }
        aeqPage.reset();
        window.reset();
    }
}

} // namespace
} // namespace olvo::wizard::test
