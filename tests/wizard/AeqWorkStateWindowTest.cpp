// The work state inside the wizard window: its start restores the state
// files and gives the last IR to the engine, the engine's events turn the
// busy picture and feed the calculation plots' data, its close writes the
// files and ends the engine. Three calculation plots drawing those data
// stand in for the AEQ page (pictures in English and Spanish).
#include "EventLoopWait.h"
#include "SyntheticLoudspeaker.h"
#include "WizardFixture.h"

#include "aeq/AeqStateFiles.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/plots/UCPlotCalcolate.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

namespace olvo::wizard::test {
namespace {

constexpr int kChannel = 5;

IrResponse Loudspeaker() { return SyntheticLoudspeaker(21, 0.003, QStringLiteral("Stage left")); }

// Three calculation plots stacked as the AEQ page stacks them, on the
// window's shared plot data, adding the traces each refresh serves.
class CalcPlotsOnTheState : public QWidget, public CalcPlotHost {
public:
    explicit CalcPlotsOnTheState(WizardContext& context)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (size_t i = 0; i < plots.size(); ++i) {
            plots[i] = new UCPlotCalcolate(context.plotShared, *this, *this, this);
            layout->addWidget(plots[i]);
            plots[i]->SetUcPlotIdx(static_cast<int>(i));
            plots[i]->InitCurve(4, 9, 6, 6, 6);
            plots[i]->SetUcPlotType(3);
            plots[i]->InitPlot(static_cast<int>(i), 0, false);
        }
        for (size_t i = 0; i < plots.size(); ++i) {
            plots[i]->SetUcPlotType(static_cast<int>(i));
        }
        resize(1000, 900);
        const CalcPlotShared& shared = context.plotShared;
        QObject::connect(&context.aeqState, &AeqWorkStateOwner::ResultsChanged, this, [this, &shared](const AeqPlotFlags& f) {
            for (UCPlotCalcolate* p : plots) {
                p->SetUcPlotEnabled(false);
                const auto add = [&](int trace, std::initializer_list<int> kinds) {
                    for (int kind : kinds) {
                        p->AddCurve(trace, kind, shared.colourTables.Colour(olvo::PlotFamily::Calculation, kind, trace));
                    }
                };
                if (f.ir) add(0, {0, 1, 2, 4, 3});
                if (f.irC) add(1, {0, 1, 2, 4, 3});
                if (f.irCWin) add(2, {0});
                if (f.irCS) add(3, {1, 2, 4, 3});
                if (f.target) add(4, {1});
                if (f.postEq) add(7, {1});
                if (f.targetPostEq) add(8, {1});
                if (f.aeq) {
                    add(3, {0});
                    add(4, {0});
                    for (int t : {5, 6, 9}) add(t, {1});
                    for (int t : {4, 5, 6}) add(t, {2, 4, 3});
                }
                p->SetUcPlotEnabled(true);
                if (f.ir) {
                    p->ReInitUndo();
                }
            }
            ++refreshes;
        });
    }
    std::array<UCPlotCalcolate*, 3> plots{};
    int refreshes = 0;
};

class AeqWorkStateWindowTest : public WizardFixture {
protected:
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }

    // A state the last run left: its own settings, plot view and IR.
    void LeaveLastRun()
    {
        CalcPlotShared shared;
        AeqWorkStateOwner last(Aeq(), shared);
        last.Reset({4, "OFF"});
        last.SetMaxBoost(9.0);
        last.SelectCorrectionType(2);
        last.SetPlotView(1);
        ASSERT_TRUE(last.SaveStateFiles());
        QFile ir(IrStatePath(Aeq()));
        ASSERT_TRUE(ir.open(QIODevice::WriteOnly));
        ir.write(WriteIrFile(Loudspeaker()));
    }

    FrmWizQuelta& Open(int language)
    {
        HandOffContent c = MakeHandOff(4, kChannel);
        c.language = static_cast<int16_t>(language);
        context.CommitHandOff(c);
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, MakeWizardPlot, MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        window->resize(1600, 1000);
        EXPECT_TRUE(window->FormLoad());
        return *window;
    }

    // One program run in a language: its start, one engine cycle, the plots
    // drawn from the state's data, its close.
    void RunOnce(int language)
    {
        LeaveLastRun();
        FrmWizQuelta& w = Open(language);
        CalcPlotsOnTheState page(context);  // with the window's language
        // After the window's own handler: the engine's events come later, queued.
        bool busyShown = false;
        QObject::connect(&context.aeqState, &AeqWorkStateOwner::ProcessingStarted, &page,
                         [&] { busyShown = w.TimerProcessing()->isActive(); });
        AeqWorkStateOwner& state = context.aeqState;
        ASSERT_TRUE(state.ResetDone());
        EXPECT_EQ(state.Working().MaxBoost, 9.0);
        EXPECT_EQ(engine.CorrectionType(), 2);
        EXPECT_EQ(w.PlotViewIndex(), 1);
        EXPECT_EQ(w.CurrentIrName, QStringLiteral("Stage left"));

        // The design of the IR given at the start, drawn.
        const CalcPlotShared& shared = context.plotShared;
        ASSERT_TRUE(SpinUntil([&] {
            return !state.Busy() && shared.curves != nullptr && shared.curves->aeq.magnitude.size() > 100 &&
                   page.refreshes > 0 && !w.TimerProcessing()->isActive();
        }));
        EXPECT_TRUE(busyShown);
        EXPECT_TRUE(engine.PlotsReady());
        ASSERT_NE(context.plotShared.curves, nullptr);
        EXPECT_GT(context.plotShared.curves->aeq.magnitude.size(), 100u);
        EXPECT_FALSE(engine.LastDesign().iir.freq.empty());
        EXPECT_EQ(engine.LastDesign().taps.size(), 512u);

        state.SetShowCorrCursors(0, true);
        for (UCPlotCalcolate* p : page.plots) {
            p->SetUcPlotEnabled(true);
        }
        page.show();
        QApplication::processEvents();
        page.grab().save(PictureFolder() +
                         QStringLiteral("/aeq_state_plots_%1.png").arg(QLatin1String(language == 0 ? "en" : "es")));

        // The close writes the live state and ends the engine.
        state.SetMaxBoost(14.0);
        w.close();
        EXPECT_EQ(state.Engine(), nullptr);
        const aeq::AeqSavedState saved = aeq::LoadAeqStateFiles(Aeq() + QStringLiteral("/Tmp"));
        ASSERT_TRUE(saved.settings.has_value());
        EXPECT_EQ(saved.settings->maxBoost, 14.0);
        EXPECT_EQ(saved.settings->correctionType, 2);
        ASSERT_TRUE(saved.device.has_value());
        EXPECT_EQ(saved.device->plotView, 1);
    }

    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
};

TEST_F(AeqWorkStateWindowTest, StartRestoresTheStateAndTheEngineFeedsThePlots) { RunOnce(0); }

TEST_F(AeqWorkStateWindowTest, TheSameInSpanish) { RunOnce(1); }


} // namespace
} // namespace olvo::wizard::test
