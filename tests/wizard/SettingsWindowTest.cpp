// The settings window over the wizard's plots: colours picked into a
// working copy, the blinking Apply, Apply recolouring every plot of the
// three families at once and saving the colours, Cancel, the colour reset
// and the plot layout reset; the window opened from the tool bar; the
// listen and verify plots in the window's slots; pictures in both languages.

#include "ListenPageFixture.h"
#include "WizardFixture.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/frame/FrmAEQSettings.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/formats/TraceColorFile.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/state/WizardTexts.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::wizard::test {
namespace {

// Packs a colour into the integer form the trace colours are stored in: red in the low byte, green
// in bits 8–15, blue in bits 16–23, so QColor(1, 2, 3) becomes 0x030201, the value the Cancel test
// later expects.
uint32_t Bgr(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

// Reverses Bgr by reading the low byte as red and the next two bytes as green and blue; 65535
// (0xFFFF) gives red 255, green 255, blue 0, the yellow named in the reset test.
QColor Rgb(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void Save(QWidget& w, const QString& name)
{
    // The folder comes from a build-time macro and is created first, so the grab can be saved even
    // on a fresh build tree.
    const QString folder = QStringLiteral(OLVO_WIZARD_LISTEN_PICTURES);
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name);
}

// The wizard's plots as the window holds them: three calculation plots (the
// family that follows the colours first) and the listen page's six plots.
class SettingsWindowTest : public WizardFixture {
protected:
    // Loads the language file into the fixture's temporary folder and starts in language 0; the
    // calculation plots are set up before any window exists, so a window opened later sees them
    // through the context.
    SettingsWindowTest()
    {
        EXPECT_TRUE(LoadWizardLanguageFile(context.language, dir.path()));
        context.language.SetLanguageIndex(0);
        calc.aeqFolder = Aeq();
        for (auto& p : calcPlots) {
            p = std::make_unique<UCPlotCalcolate>(calc, calcHost, calcHost);
            // The range-for binds `p` by reference into the array, so the pointer difference gives
            // each plot its own slot index 0, 1 and 2.
            p->SetUcPlotIdx(static_cast<int>(&p - calcPlots.data()));
            p->InitCurve(4, 9, 6, 6, 6);
        }
        // Every colour change reaches the shared calculation data; the plots only redraw their
        // curves when the change asks for a refresh.
        context.traceColors.AddFollower([this](const TraceColors& c, bool refresh) {
            calc.SetTraceColors(c);
            if (refresh)
                for (auto& p : calcPlots)
                    p->RefreshColorCurve();
        });
        // Uses the same five counts as InitCurve, so a layout reset brings each calculation plot
        // back to its starting trace positions.
        context.hooks.resetPlotTraceLayout = [this] {
            for (auto& p : calcPlots)
                p->ReInitPosTrace(4, 9, 6, 6, 6);
        };
        // All three trace tables are saved before any position table; the layout reset test then
        // finds one position file per plot index.
        context.hooks.saveAllPlotTraces = [this] {
            for (int i = 0; i < 3; ++i)
                calcPlots[static_cast<size_t>(i)]->SavePlotTraces(i);
            for (int i = 0; i < 3; ++i)
                calcPlots[static_cast<size_t>(i)]->SavePlotPosTraces(i);
        };
    }
    // The listen page's plots in the context's hooks (once per test).
    void UsePage()
    {
        // Not done in the constructor, so tests that never call it run with only the calculation
        // plots in the hooks.
        page = std::make_unique<ListenPage>(Aeq());
        InstallListenPlots(context, page->plots);
    }
    // Every saved file in these tests lives under this folder inside the fixture's temporary
    // directory.
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }

    // The window over the context, with a colour dialog that answers `chosen`.
    std::unique_ptr<FrmAEQSettings> Open()
    {
        // The setup points the window at the live context colours and at the colour file it saves
        // to; the two plot callbacks read the hooks at call time, so hooks set after Open still
        // apply.
        SettingsWindowSetup s;
        s.colours = &context.traceColors;
        s.colourFile = TraceColorStatePath(Aeq());
        s.resetTraceLayout = [this] { context.hooks.resetPlotTraceLayout(); };
        s.saveAllPlotTraces = [this] { context.hooks.saveAllPlotTraces(); };
        // An empty `chosen` behaves as the colour dialog's Cancel, and the working copy is left
        // unchanged.
        s.chooseColor = [this](QWidget*) { return chosen; };
        auto w = std::make_unique<FrmAEQSettings>(std::move(s));
        w->show();
        return w;
    }

    CalcPlotShared calc;
    CalcPlotHost calcHost;
    std::array<std::unique_ptr<UCPlotCalcolate>, 3> calcPlots;
    std::unique_ptr<ListenPage> page;
    std::optional<QColor> chosen;
};

TEST_F(SettingsWindowTest, EveryColourRowStandsInsideTheWindow)
{
    auto w = Open();
    // The expected size is given in twips and converted, so it holds at any pixel density.
    EXPECT_EQ(w->size(), QSize(TwipsToPixels(8850), TwipsToPixels(8700)));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("AEQ Settings"));
    const QRect page(QPoint(0, 0), w->Page()->size());
    for (int i = 0; i < kTraceColorSlots; ++i) {
        SCOPED_TRACE(i);
        SkinLabel* swatch = w->Swatch(i);
        SkinLabel* caption = w->RowCaption(i);
        EXPECT_TRUE(swatch->isVisible());
        EXPECT_TRUE(page.contains(swatch->geometry()));
        EXPECT_TRUE(page.contains(caption->geometry()));
        // Every caption must end above the colour reset button, so no row is covered by it.
        EXPECT_LT(caption->geometry().bottom(), w->ResetColorButton()->y());
        EXPECT_EQ(swatch->BackColour(), Rgb(DefaultTraceColors()[static_cast<size_t>(i)]));
        if (i > 0) {
            // Rows must run strictly downward in slot order, with no overlap between neighbours.
            EXPECT_GT(swatch->y(), w->Swatch(i - 1)->geometry().bottom());
        }
    }
    EXPECT_EQ(w->RowCaption(6)->Caption(), QStringLiteral("IR-S"));
    EXPECT_EQ(w->RowCaption(2)->Caption(), QStringLiteral("IR-C WIN"));
    EXPECT_EQ(w->ApplyButton()->MyCaption(), QStringLiteral("APPLY"));
    EXPECT_EQ(w->ResetTracesButton()->Label1()->toolTip().isEmpty(), false);
    EXPECT_FALSE(w->Pending());
}

TEST_F(SettingsWindowTest, ApplyRecoloursEveryPlotAtOnceAndSavesTheColours)
{
    UsePage();
    page->ShowItem(ListenItemA());
    ASSERT_TRUE(page->Verify());
    auto w = Open();
    // The colour already in use: nothing pending, Apply and Cancel do nothing.
    chosen = Rgb(DefaultTraceColors()[3]);
    w->ChooseTraceColor(3);
    w->BlinkTick();
    EXPECT_FALSE(w->Pending());
    w->ClickApply();
    w->ClickCancel();
    EXPECT_TRUE(messages.shown.isEmpty());

    // A new "AEQ" colour: pending only from the next tick on.
    chosen = QColor(10, 200, 30);
    // Kept in the stored integer form so it can be compared with the context colours and the plot
    // tables.
    const uint32_t aeq = Bgr(*chosen);
    w->ChooseTraceColor(3);
    EXPECT_EQ(w->Swatch(3)->BackColour(), *chosen);
    // Pending is only set by a blink tick, so an Apply right after the pick asks nothing.
    w->ClickApply();
    EXPECT_TRUE(messages.shown.isEmpty());
    w->BlinkTick();
    EXPECT_TRUE(w->Pending());
    // The Apply button's status alternates on each tick while changes wait: 1 on this tick, 0 on
    // the next.
    EXPECT_EQ(w->ApplyButton()->myStatus(), 1);
    w->BlinkTick();
    EXPECT_EQ(w->ApplyButton()->myStatus(), 0);   // it blinks

    // Answered no: nothing applied, nothing saved, still pending.
    messages.answer = kMessageNo;
    w->ClickApply();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Are you sure?"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("TRACES COLOR"));
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(context.traceColors.Colors()[3], DefaultTraceColors()[3]);
    // Answering no must not create the colour file.
    EXPECT_FALSE(QFile::exists(TraceColorStatePath(Aeq())));
    EXPECT_EQ(page->Listen(1).Traces().Curve(1, 3).CurveColor, DefaultTraceColors()[3]);

    // Answered yes: every plot's trace table takes the colour at once.
    messages.answer = kMessageYes;
    w->ClickApply();
    EXPECT_EQ(context.traceColors.Colors()[3], aeq);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlotTraceTables& c = calcPlots[static_cast<size_t>(i)]->Traces();
        EXPECT_EQ(c.Curve(0, 3).CurveColor, aeq);
        EXPECT_EQ(c.Curve(1, 5).CurveColor, aeq);
        EXPECT_EQ(c.Trace(4, 4).TraceColorText, ColourText(aeq));
        const PlotTraceTables& l = page->Listen(i).Traces();
        EXPECT_EQ(l.Curve(0, 1).CurveColor, aeq);
        EXPECT_EQ(l.Curve(1, 3).CurveColor, aeq);
        EXPECT_EQ(l.Trace(2, 2).TraceColorText, ColourText(aeq));
        const PlotTraceTables& v = page->VerifyPlot(i).Traces();
        // Each verify plot takes the new colour in slot 1 of all five of its curves.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(v.Curve(k, 1).CurveColor, aeq) << k;
        // Nothing else changed colour.
        EXPECT_EQ(l.Curve(1, 2).CurveColor, DefaultTraceColors()[8]);
    }
    EXPECT_EQ(page->Listen(1).Selector()->RowColour(3), aeq);
    // The saved file must read back equal to the colours now in use.
    EXPECT_EQ(LoadTraceColors(TraceColorStatePath(Aeq())), context.traceColors.Colors());
    EXPECT_EQ(w->ApplyButton()->myStatus(), 0);
    // With the colours applied, the next tick finds nothing pending.
    w->BlinkTick();
    EXPECT_FALSE(w->Pending());
}

TEST_F(SettingsWindowTest, CancelResetAndACancelledColourDialog)
{
    auto w = Open();
    chosen = std::nullopt;   // the dialog's Cancel
    w->ChooseTraceColor(7);
    // A cancelled dialog leaves the working copy exactly at the defaults.
    EXPECT_EQ(w->WorkColors(), DefaultTraceColors());
    chosen = QColor(1, 2, 3);
    w->ChooseTraceColor(7);
    w->ChooseTraceColor(9);
    w->BlinkTick();
    ASSERT_TRUE(w->Pending());
    messages.answer = kMessageNo;
    w->ClickCancel();
    // After No the working copy still holds Bgr(1, 2, 3), which is 0x030201.
    EXPECT_EQ(w->WorkColors()[7], 0x030201u);
    messages.answer = kMessageYes;
    w->ClickCancel();
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("CANCEL"));
    // After Yes the working copy and the swatches fall back to the colours in use, and nothing is
    // written.
    EXPECT_EQ(w->WorkColors(), context.traceColors.Colors());
    EXPECT_EQ(w->Swatch(9)->BackColour(), Rgb(DefaultTraceColors()[9]));
    EXPECT_FALSE(QFile::exists(TraceColorStatePath(Aeq())));

    // The colour reset: the defaults into the working copy only. With the
    // defaults in use nothing is pending.
    w->ClickResetColor();
    w->BlinkTick();
    EXPECT_FALSE(w->Pending());
    TraceColors mine = DefaultTraceColors();
    mine[6] = 0x111111;
    // The colours in use are changed before reopening, because the swatches of a new window start
    // from the context colours, as the next check shows.
    context.traceColors.Set(mine);
    w = Open();
    EXPECT_EQ(w->Swatch(6)->BackColour(), Rgb(0x111111));
    w->ClickResetColor();
    // The reset only touches the working copy; the colours in use stay as they were until Apply.
    EXPECT_EQ(w->WorkColors()[6], 65535u);   // "IR-S" yellow again, though no row may pick it
    EXPECT_EQ(context.traceColors.Colors()[6], 0x111111u);
    w->BlinkTick();
    EXPECT_TRUE(w->Pending());
    messages.shown.clear();
    // The answer is still Yes from the Cancel above, so this Apply goes through and saves the
    // defaults.
    w->ClickApply();
    EXPECT_EQ(context.traceColors.Colors(), DefaultTraceColors());
    EXPECT_EQ(LoadTraceColors(TraceColorStatePath(Aeq())), DefaultTraceColors());
    // Closed with pending changes: no question.
    chosen = QColor(9, 9, 9);
    w->ChooseTraceColor(0);
    w->BlinkTick();
    messages.shown.clear();
    // Closing through the exit button's label hides the window without a question and drops the
    // pending colour for slot 0.
    QTest::mouseClick(w->ExitButton()->Label1(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(context.traceColors.Colors()[0], DefaultTraceColors()[0]);
}

TEST_F(SettingsWindowTest, ThePlotLayoutResetRestoresTheDefaultsOfTheCalculationAndListenPlots)
{
    UsePage();
    page->ShowItem(ListenItemA());
    // Clicking a name and changing a plot type move traces away from the default layout, so the
    // reset has something to undo.
    page->Listen(1).Selector()->ClickName(0);
    calcPlots[1]->MenuPlotType(1);
    auto w = Open();
    messages.answer = kMessageNo;
    w->ClickResetTraces();
    // Only the question's title is checked here; answering no keeps the layout as it is.
    EXPECT_EQ(messages.shown.back().title, QStringLiteral("Back to the default plot layout"));
    EXPECT_EQ(page->Listen(1).Traces().Position(1, 0), 0);
    messages.answer = kMessageYes;
    w->ClickResetTraces();
    EXPECT_EQ(page->Listen(1).Traces().Position(1, 7), 0);
    // Default visibility for kind 1 of listen plot 1: -1 at kinds 1 and 7, 0 elsewhere.
    EXPECT_EQ(page->Listen(1).Traces().KindVisibility(1), (std::vector<int16_t>{0, -1, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(calcPlots[1]->Traces().Position(1, 9), 0);
    // Both families' trace files written at once; the verify plots keep none.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFile::exists(PlotPosTracesPath(Aeq(), i))) << i;
        EXPECT_TRUE(QFile::exists(ListenTracesPath(Aeq(), i))) << i;
    }
    // The saved position file of listen plot 1 holds the default order in its row 1.
    EXPECT_EQ(ReadTracePositionFile(ListenPosTracesPath(Aeq(), 1), kListenTraceLast)->at(1),
              (std::vector<int16_t>{3, 1, 5, 4, 2, 6, 7, 0}));
}

TEST_F(SettingsWindowTest, TheWindowHoldsTheListenPlotsAndOpensTheSettingsFromItsToolBar)
{
    // Colours saved by an earlier run are in use from the start.
    TraceColors saved = DefaultTraceColors();
    // The colour file is written before the plots are built, so they load it when they start.
    saved[1] = 0x00A0B0;
    ASSERT_TRUE(SaveTraceColors(TraceColorStatePath(Aeq()), saved));
    ListenPlots plots(Aeq(), engine);
    InstallListenPlots(context, plots);
    context.CommitHandOff(MakeHandOff(4, 5));
    FrmWizQuelta window(context, pages, engine, plots.Factory(), MakeWizardTable);
    AeqPage aeqPage(window, context);
    ConnectListenPlots(window, plots);
    window.resize(1600, 1000);
    // FormLoad must succeed before the window is shown; the listen page button then makes the
    // listen plots visible.
    ASSERT_TRUE(window.FormLoad());
    window.show();
    window.PageButtonClick(kPageListen);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The window's slots hold the very widgets the ListenPlots object owns, not copies.
        EXPECT_EQ(window.Form().UCPlotListen1[static_cast<size_t>(i)]->Widget(), plots.listenPlots[static_cast<size_t>(i)]);
        EXPECT_EQ(window.Form().UCPlotVerify1[static_cast<size_t>(i)]->Widget(), plots.verifyPlots[static_cast<size_t>(i)]);
        EXPECT_TRUE(plots.listenPlots[static_cast<size_t>(i)]->isVisible());
        // Listen plot i starts with plot type i.
        EXPECT_EQ(plots.listenPlots[static_cast<size_t>(i)]->ucPlotType(), i);
        EXPECT_EQ(plots.listen.colourTables.Colour(olvo::PlotFamily::Listen, 0, 0), 0x00A0B0u);
        EXPECT_EQ(plots.listenPlots[static_cast<size_t>(i)]->Traces().Trace(0, 0).TraceColorText,
                  ColourText(0x00A0B0));
    }
    // The window's menu answers the plot whose label opened it.
    plots.listenPlots[2]->ClickPlotType();
    EXPECT_EQ(window.PopupOwner, kMenuOwnerListen);
    EXPECT_EQ(window.PopupListenIndex, 2);
    // Action 5 of the popup menu is hidden when a listen plot opened it.
    EXPECT_FALSE(window.MenuPopUp()->actions().at(5)->isVisible());
    window.MenuPopUpItemClick(4);
    EXPECT_EQ(plots.listenPlots[2]->ucPlotType(), 4);
    plots.verifyPlots[1]->ClickPlotType();
    EXPECT_EQ(window.PopupOwner, kMenuOwnerVerify);
    EXPECT_EQ(window.PopupVerifyIndex, 1);
    window.MenuPopUpItemClick(3);
    EXPECT_EQ(plots.verifyPlots[1]->ucPlotType(), 3);
    // The menu only changes the plot that opened it; listen plot 1 keeps type 1.
    EXPECT_EQ(plots.listenPlots[1]->ucPlotType(), 1);
    window.MenuPopUp()->hide();
    // A listen plot's new order reaches its trace files through the window's hook.
    plots.listenPlots[1]->MenuPlotType(1);
    plots.listenPlots[1]->Selector()->ClickName(2);
    // Changing the plot type and then clicking a name writes the new order to this plot's position
    // file at once.
    EXPECT_EQ(ReadTracePositionFile(ListenPosTracesPath(Aeq(), 1), kListenTraceLast)->at(1)[2], 0);
    // The verification without a verify measurement: the failure message.
    messages.shown.clear();
    // Loading with no input fails and shows exactly one message.
    EXPECT_FALSE(plots.LoadVerifyCurves({}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Error: 0"));

    // The tool bar's settings button opens the window modally over the wizard.
    bool opened = false;
    // A zero-delay timer runs only when events are processed, and `opened` is checked right after
    // ImageBtnClick returns, so the check relies on the button running its own event loop while
    // the window is up; reject ends that loop and lets the test go on.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* s = qobject_cast<FrmAEQSettings*>(w); s != nullptr && s->isVisible()) {
                opened = s->isModal() && s->parentWidget() == &window;
                EXPECT_EQ(s->Swatch(1)->BackColour(), Rgb(0x00A0B0));
                s->reject();
            }
        }
    });
    window.ImageBtnClick(4);
    EXPECT_TRUE(opened);
}

TEST_F(SettingsWindowTest, Pictures)
{
    for (int language : {0, 1}) {
        context.language.SetLanguageIndex(language);
        auto w = Open();
        chosen = QColor(90, 160, 255);
        w->ChooseTraceColor(4);
        w->BlinkTick();
        // Pending paints are processed before the grab, so the picture shows the blinking state.
        QApplication::processEvents();
        Save(*w, language == 0 ? QStringLiteral("settings_en.png") : QStringLiteral("settings_es.png"));
        for (int i = 0; i < kTraceColorSlots; ++i) {
            const QFontMetrics m(w->RowCaption(i)->font());
            // Each caption's text, measured in its own font, must end inside the page in both
            // languages.
            EXPECT_LE(w->RowCaption(i)->x() + m.horizontalAdvance(w->RowCaption(i)->Caption()),
                      w->Page()->width());
        }
    }
}

} // namespace
} // namespace olvo::wizard::test
