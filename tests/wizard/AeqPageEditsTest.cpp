// The AEQ page's edits as the engine receives them: a table of edits (each
// grid, marker, box, spinner, button and menu) against a recording stand-in
// for the engine, each edit's one call with its object's values and the
// grids, markers and other plots following; the safe forms of the presets,
// the automatic bands and the IIR count; the places of the target, smoothing
// and post-EQ panels' controls by their row counts; the real engine with a
// synthetic loudspeaker; and pictures of the welcome page and of the AEQ page with
// each panel open, for a FIR-and-IIR and an IIR-only channel, in both
// languages.

#include "WizardFixture.h"
#include "EventLoopWait.h"
#include "SyntheticLoudspeaker.h"

#include "aeq/ImpulseAnalysis.h"
#include "aeq/synth/SynthBench.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/frame/WindowGeometry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <cmath>
#include <functional>
#include <optional>
#include <span>

namespace olvo::wizard::test {
namespace {

// Drives the wizard's AEQ page through its own controls and checks what the engine is sent.
// AeqEditsTest::Open commits a hand-off and hooks a RecordingEngine in place of the engine calls.
// It then builds the window and page, loads them and switches to the AEQ page, and drops every
// call made up to that point. RunEdits plays a table of Edit rows one after another on the same
// window: each row must produce the single expected call, and is checked against that call's copy
// of the parameters, or against the working set when nothing may be sent. AeqEngineEditsTest
// leaves the real engine hooked and waits in Settle for fresh ResultsChanged signals before
// reading curves. The layout tests compare widget tops in twips with row counts.
constexpr int kOutput2 = 5;  // output 2 of a four-output device

// Returns the folder named by the OLVO_WIZARD_PICTURES build definition, creating it and any
// missing parents first, so every Save can write straight into it.
QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// The engine's inputs as the page reaches them.
struct RecordingEngine final : AeqEngineCalls {
    // One entry per engine call, in the order the page made them. Each pair holds its own copy of
    // the working set, so later edits cannot alter what an earlier call carried.
    std::vector<std::pair<AeqEngineOp, aeq::Param>> calls;
    // Only appends the op and a copy of the parameters; nothing is computed here.
    void Call(AeqEngineOp op, const aeq::Param& working) override { calls.push_back({op, working}); }
};

// The served channel's crossover mode: 2 takes FIR and IIR, 0 IIR only.
std::function<void(ParameterRecord&)> Mode(int modeByte)
{
    // Writes the byte into the crossover-mode element at index kOutput2 - 4, that is 5 - 4 = 1.
    // The byte is captured by value, so the lambda stays usable after Mode returns.
    return [modeByte](ParameterRecord& p) { p.Elem(param::OutputXoverMode, kOutput2 - 4) = static_cast<uint8_t>(modeByte); };
}

struct Edit {
    const char* name;
    // Drives one control. It captures the fixture and the test's locals by reference, so it must
    // run while they still exist.
    std::function<void()> act;
    std::optional<AeqEngineOp> op;  // nothing: the engine is not called
    // Given the recorded parameters when op is set, otherwise W(). Widget and state checks read
    // the page as act left it.
    std::function<void(const aeq::Param&)> check;
};

class AeqEditsTest : public WizardFixture {
protected:
    // Serves kOutput2 of a four-output device with the given crossover mode and language, then
    // builds the page. With record false the engine calls stay as they were, so the real engine
    // runs.
    FrmWizQuelta& Open(int modeByte = 2, int language = 0, bool record = true)
    {
        HandOffContent c = MakeHandOff(4, kOutput2, Mode(modeByte));
        c.language = static_cast<int16_t>(language);
        context.CommitHandOff(c);
        // The recorder is hooked before the window exists, so calls made while loading already
        // land in it and are cleared at the end.
        if (record) {
            context.aeqState.UseEngineCalls(&recorded);
        }
        // The old page refers to the old window, so the page is destroyed before the window is
        // replaced on the next line.
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, MakeWizardPlot, MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        window->resize(1600, 1000);
        // A failed load is reported, but Open carries on and returns the window all the same.
        EXPECT_TRUE(window->FormLoad());
        window->show();
        window->PageButtonClick(kPageAeq);
        // Runs the queued events of showing and switching pages before the test acts.
        QApplication::processEvents();
        // Calls made while loading and switching are not edits; clearing them lets each test count
        // from zero.
        recorded.calls.clear();
        return *window;
    }

    WizardForm& F() { return window->Form(); }
    AeqPage& Page() { return *aeqPage; }
    // Dereferences whatever Grid returns for the table, so the table must exist on this page.
    GridTab& G(WheelTable t) { return *aeqPage->Grid(t); }
    // The state's working parameter set, which edits that send nothing are checked against.
    const aeq::Param& W() { return context.aeqState.Working(); }
    void Enter(QLineEdit* box, const char* text)
    {
        // The text is set first and returnPressed is then emitted directly, so the page's handler
        // reads the new text as if Return had been pressed.
        box->setText(QString::fromLatin1(text));
        emit box->returnPressed();
    }
    void Step(UCUpDown* spinner, int value)
    {
        // The spinner is moved first, then its click signal carries the same value; both are
        // narrowed to short.
        spinner->SetValues(static_cast<short>(value));
        emit spinner->UpDownClick(1, static_cast<short>(value));
    }
    void WriteFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("AEQ/") + relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int IndexOf(const std::vector<std::string>& names, const char* name)
    {
        // Returns -1 when the name is absent, so a missing preset reaches the page as index -1.
        const auto it = std::find(names.begin(), names.end(), std::string(name));
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }

    // Each edit in turn: its one engine call, checked with the values sent,
    // or no call (checked with the working set); `quiet`: a sent edit shows
    // no message.
    void RunEdits(std::span<const Edit> edits, bool quiet = false)
    {
        // Rows run in table order on one window, so each row starts from the state the previous
        // rows left. Moving or removing a row can change what later rows expect.
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.name);
            // Both recorders are cleared per row, so counts and messages belong to this edit
            // alone.
            recorded.calls.clear();
            messages.shown.clear();
            e.act();
            if (e.op) {
                // ASSERT ends the whole table at the first row that sends no call or several
                // calls, so later rows never run on a state they do not expect.
                ASSERT_EQ(recorded.calls.size(), 1u);
                EXPECT_EQ(recorded.calls[0].first, *e.op);
                if (quiet) {
                    EXPECT_TRUE(messages.shown.empty());
                }
                // The check sees the copy that was sent, which proves what the engine received
                // rather than what the state holds now.
                e.check(recorded.calls[0].second);
            } else {
                EXPECT_TRUE(recorded.calls.empty());
                e.check(W());
            }
        }
    }

    // Hooked by Open when record is true, and cleared by Open and by each row.
    RecordingEngine recorded;
    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
};

TEST_F(AeqEditsTest, EveryEditReachesTheEngineOnceWithItsValuesAndThePageFollows)
{
    Open();
    // Every question the page asks while the table runs is answered Yes.
    messages.answer = kMessageYes;
    using Op = AeqEngineOp;
    // Plots 0 to 2 of the page, read for their cursor flags.
    const auto plot = [this](int i) { return aeqPage->Plot(i); };
    const Edit edits[] = {
        {"target level stepped", [&] { Step(F().UCUpDownTargetLevel, 93); }, Op::Target,
         [&](const aeq::Param& p) {
             // The expectations fix the level at (step − 100) × 0.5 dB: step 93 gives −3.5, and
             // step 200, expected in the next row, gives 50.
             EXPECT_DOUBLE_EQ(p.target.TargetLevel, -3.5);
             EXPECT_EQ(F().TextTargetLevel->text(), QStringLiteral("-3.5"));
         }},
        {"target level typed above the range", [&] { Enter(F().TextTargetLevel, "60"); }, Op::Target,
         [&](const aeq::Param& p) {
             // 60 is above the range and lands on 50, with the spinner following to step 200. The
             // next row's −12.25 sits between two half-dB steps and is expected as −12.5.
             EXPECT_DOUBLE_EQ(p.target.TargetLevel, 50.0);
             EXPECT_EQ(F().TextTargetLevel->text(), QStringLiteral("50"));
             EXPECT_EQ(F().UCUpDownTargetLevel->UpDownVal(), 200);
         }},
        {"target level typed between steps", [&] { Enter(F().TextTargetLevel, "-12.25"); }, Op::Target,
         [&](const aeq::Param& p) { EXPECT_DOUBLE_EQ(p.target.TargetLevel, -12.5); }},
        {"segment typed", [&] { emit G(kGridTargetSeg).CurveChanged(0, "1000.4", "2000", "-3"); }, Op::Target,
         [&](const aeq::Param& p) {
             // The parameter keeps the typed 1000.4 and the state's row keeps its text, while only
             // the grid shows 1000. The preset caption is expected with a trailing asterisk after
             // the edit.
             EXPECT_EQ(p.target.SegmentStarts, std::vector<double>{1000.4});
             EXPECT_EQ(p.target.SegmentSlopes, std::vector<double>{-3.0});
             EXPECT_EQ(G(kGridTargetSeg).Row(0).strCol1, QStringLiteral("1000"));  // the grid rounds
             EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetSeg).Rows[0].strCol1, "1000.4");
             EXPECT_EQ(F().UCLabelFileList->MyCaption(), QStringLiteral("FLAT *"));
         }},
        {"segment dragged on plot 1", [&] { aeqPage->CursorSegChanged(1, 0, "500", "4000", "-1.5"); }, Op::Target,
         [&](const aeq::Param& p) {
             // A drag on plot 1 of row 0 carries start 500 and stop 4000, and the grid's second
             // column follows it.
             EXPECT_EQ(p.target.SegmentStarts, std::vector<double>{500.0});
             EXPECT_EQ(G(kGridTargetSeg).Row(0).strCol2, QStringLiteral("4000"));
         }},
        {"target band typed", [&] { emit G(kGridEQTarget).CurveChanged(0, "1000", "-3", "2"); }, Op::Target,
         [&](const aeq::Param& p) {
             // The typed texts become the band's fields in column order. The target cursors on
             // plots 1 and 2 are expected on afterwards.
             EXPECT_EQ(p.target.Bands[0], (aeq::PeqBand{true, 0, 1000.0, -3.0, 2.0}));
             EXPECT_TRUE(plot(1)->ucShowCursor());
             EXPECT_TRUE(plot(2)->ucShowCursor());
         }},
        {"target band dragged on plot 2", [&] { aeqPage->SendPEQ(2, 0, 1250.04, 3.26); }, Op::Target,
         [&](const aeq::Param& p) {
             // The engine gets the drag's exact 1250.04 and 3.26, while the grid shows them
             // rounded.
             EXPECT_DOUBLE_EQ(p.target.Bands[0].BandFreq, 1250.04);
             EXPECT_DOUBLE_EQ(p.target.Bands[0].BandGain, 3.26);
             // The grid shows 1250 and 3.3. The next row's drag to 1250.2 and 3.3 would show the
             // same texts, so it is expected to send nothing and only leave row 0 selected.
             EXPECT_EQ(G(kGridEQTarget).Row(0).strCol1, QStringLiteral("1250"));
             EXPECT_EQ(G(kGridEQTarget).Row(0).strCol2, QStringLiteral("3.3"));
         }},
        {"target band dragged without a change", [&] { aeqPage->SendPEQ(2, 0, 1250.2, 3.3); }, std::nullopt,
         [&](const aeq::Param&) { EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetPeq).SelectedItem, 0); }},
        {"post band typed", [&] { emit G(kGridEQpostTarget).CurveChanged(1, "3150", "-2", "1.5"); }, Op::PostEq,
         [&](const aeq::Param& p) {
             // Row 1 of the post grid changes through a PostEq call, not a Target one.
             EXPECT_EQ(p.postEq.Bands[1], (aeq::PeqBand{true, 0, 3150.0, -2.0, 1.5}));
             // The post preset caption gains the asterisk just as the target's did, and plot 2
             // shows the post cursor.
             EXPECT_EQ(F().UCLabelFileListPPeq->MyCaption(), QStringLiteral("FLAT *"));
             EXPECT_TRUE(plot(2)->ucShowCursorPost());
         }},
        {"post band dragged", [&] { aeqPage->SendPEQPost(0, 1, 4000.0, -4.0); }, Op::PostEq,
         [&](const aeq::Param& p) { EXPECT_DOUBLE_EQ(p.postEq.Bands[1].BandFreq, 4000.0); }},
        {"magnitude smoothing typed", [&] { emit G(kGridSmoothMagn).CurveChanged(0, "100", "8000", "1/3"); },
         Op::SmoothMagn,
         [&](const aeq::Param& p) {
             // "1/3" reaches the engine as 0.333, and the next row's "1/6" as 0.166, so the
             // fraction is cut to three decimals rather than rounded to 0.167.
             EXPECT_EQ(p.smoothMagn.Starts, std::vector<double>{100.0});
             EXPECT_EQ(p.smoothMagn.Widths, std::vector<double>{0.333});
             EXPECT_TRUE(plot(0)->ucShowCursorSmooth());
         }},
        {"phase smoothing typed", [&] { emit G(kGridSmoothPhase).CurveChanged(0, "20", "500", "1/6"); },
         Op::SmoothPhase, [&](const aeq::Param& p) { EXPECT_EQ(p.smoothPhase.Widths, std::vector<double>{0.166}); }},
        {"magnitude smoothing row chosen", [&] { emit G(kGridSmoothMagn).SendItemSelect(0); }, std::nullopt,
         [&](const aeq::Param&) { EXPECT_EQ(context.aeqState.Rows(AeqRowTable::SmoothMagn).SelectedItem, 0); }},
        {"magnitude smoothing dragged", [&] { aeqPage->SendSmoothVal(1, 0, 200.4, 9000); }, Op::SmoothMagn,
         [&](const aeq::Param& p) {
             // The dragged start 200.4 arrives as 200 while the stop 9000 is kept. Row 0, chosen
             // in the previous row, is the one that moves.
             EXPECT_EQ(p.smoothMagn.Starts, std::vector<double>{200.0});
             // No phase smoothing row has been chosen, so the next drag is expected to send
             // nothing and leave the typed start at 20.
             EXPECT_EQ(p.smoothMagn.Stops, std::vector<double>{9000.0});
         }},
        {"phase smoothing dragged with no row chosen", [&] { aeqPage->SendSmoothPhaseVal(1, 0, 30, 400); },
         std::nullopt, [&](const aeq::Param& p) { EXPECT_EQ(p.smoothPhase.Starts, std::vector<double>{20.0}); }},
        {"magnitude band typed", [&] { emit G(kGridAEQMagn).CurveChanged(0, "250", "1/2", "50"); }, Op::MagnCorr,
         [&](const aeq::Param& p) { EXPECT_EQ(p.magnCorr.Bands[0], (aeq::CorrBand{250.0, 0.5, 0.5})); }},
        {"phase band typed", [&] { emit G(kGridAEQPhase).CurveChanged(0, "125", "1", "80"); }, Op::PhaseCorr,
         [&](const aeq::Param& p) { EXPECT_EQ(p.phaseCorr.Bands[0], (aeq::CorrBand{125.0, 0.8, 1.0})); }},
        {"magnitude point dragged on plot 0", [&] { aeqPage->SendAeqCorrCurVal(0, 0, 300, 75); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             // CorrBand fields are frequency, amount and width. The drag moves 250 Hz to 300 and
             // 50 % to 0.75, while the width "1/2" stays 0.5. Repeating the drag in the next row
             // sends nothing.
             EXPECT_EQ(p.magnCorr.Bands[0], (aeq::CorrBand{300.0, 0.75, 0.5}));
             EXPECT_EQ(G(kGridAEQMagn).Row(0).strCol3, QStringLiteral("75"));
         }},
        {"magnitude point dragged to the same place", [&] { aeqPage->SendAeqCorrCurVal(0, 0, 300, 75); }, std::nullopt,
         [](const aeq::Param&) {}},
        {"magnitude points automatic", [&] { emit G(kGridAEQMagn).SendAutoCorr(); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             // Turning automatic points on is a MagnCorr call like any band edit.
             EXPECT_TRUE(p.magnCorr.AutoPoints);
             // Before the engine's first proposal the automatic table has no row.
             EXPECT_EQ(context.aeqState.Rows(AeqRowTable::AutoCorrMagn).LastItem, -1);
         }},
        {"magnitude Auto Range off", [&] { emit F().UCLabelAutoFreq[0]->Click(); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             EXPECT_FALSE(p.magnCorr.AutoRange);
             EXPECT_EQ(F().TextFreqMinMax[0]->text(), QStringLiteral("300"));
             EXPECT_EQ(F().UCLabelAutoFreq[0]->myStatus(), 0);
         }},
        {"magnitude Min Freq typed below 20", [&] { Enter(F().TextFreqMinMax[0], "10"); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             // 10 is below 20 and is held to 20; a minimum edit leaves the maximum at 8000.
             EXPECT_DOUBLE_EQ(p.magnCorr.MinFreq, 20.0);
             EXPECT_DOUBLE_EQ(p.magnCorr.MaxFreq, 8000.0);
         }},
        {"phase Max Freq typed above 20000", [&] { Enter(F().TextFreqMinMax[3], "25000"); }, Op::PhaseCorr,
         [&](const aeq::Param& p) {
             // Box 3 is the phase maximum: 25000 is held to 20000, and the typed limit leaves
             // AutoRange off.
             EXPECT_DOUBLE_EQ(p.phaseCorr.MaxFreq, 20000.0);
             EXPECT_FALSE(p.phaseCorr.AutoRange);
         }},
        {"magnitude range dropped on plot 0", [&] { aeqPage->SendCorrMagnVal(0, 0, 150, 12000); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             // A drop on plot 0 carries both limits at once and writes the maximum into box 1.
             EXPECT_DOUBLE_EQ(p.magnCorr.MinFreq, 150.0);
             EXPECT_DOUBLE_EQ(p.magnCorr.MaxFreq, 12000.0);
             EXPECT_EQ(F().TextFreqMinMax[1]->text(), QStringLiteral("12000"));
         }},
        {"Max Boost stepped", [&] { Step(F().UCUpDownBoost, 12); }, Op::MaxBoost,
         [&](const aeq::Param& p) {
             // The boost spinner counts whole dB: step 12 gives 12.
             EXPECT_DOUBLE_EQ(p.MaxBoost, 12.0);
             EXPECT_EQ(F().TextBoost->text(), QStringLiteral("12"));
         }},
        {"Max Boost typed above 30", [&] { Enter(F().TextBoost, "45"); }, Op::MaxBoost,
         [&](const aeq::Param& p) {
             // 45 is held to 30, and the spinner follows to 30.
             EXPECT_DOUBLE_EQ(p.MaxBoost, 30.0);
             EXPECT_EQ(F().UCUpDownBoost->UpDownVal(), 30);
         }},
        {"type FIR+IIR", [&] { emit F().LabelSelCorr[2]->Clicked(); }, Op::CorrectionType,
         [&](const aeq::Param& p) {
             // Type 2 shows the IIR frame. Clicking it again in the next row is expected to send
             // nothing.
             EXPECT_EQ(p.CorrectionType, 2);
             EXPECT_FALSE(F().FrameIir->isHidden());
         }},
        {"type FIR+IIR again", [&] { emit F().LabelSelCorr[2]->Clicked(); }, std::nullopt, [](const aeq::Param&) {}},
        {"MAGN off", [&] { emit F().LabelOptionCorr[0]->Clicked(); }, Op::MagnCorr,
         [&](const aeq::Param& p) {
             // Label 0 turns magnitude correction off and hides its frame; image 0 in the next row
             // turns it back on, each with one MagnCorr call.
             EXPECT_FALSE(p.magnCorr.On);
             EXPECT_TRUE(F().FrameMagn->isHidden());
         }},
        {"MAGN on", [&] { emit F().ImgOptionCorr[0]->Clicked(); }, Op::MagnCorr,
         [&](const aeq::Param& p) { EXPECT_TRUE(p.magnCorr.On); }},
        {"Minimize Latency", [&] { emit F().LabelCheckMinLatency->Clicked(); }, Op::Fir,
         [&](const aeq::Param& p) {
             // One click turns MinimizeLatency off and MinimizeError on in the same Fir call.
             EXPECT_FALSE(p.fir.MinimizeLatency);
             EXPECT_TRUE(p.fir.MinimizeError);
         }},
        {"PHASE off", [&] { emit F().LabelOptionCorr[1]->Clicked(); }, Op::PhaseCorr,
         [&](const aeq::Param& p) {
             EXPECT_FALSE(p.phaseCorr.On);
             EXPECT_TRUE(F().FramePhase->isHidden());
         }},
        {"Auto Latency off", [&] { emit F().LabelAutoLatency->Clicked(); }, Op::Fir,
         [&](const aeq::Param& p) { EXPECT_FALSE(p.fir.AutoLatency); }},
        {"Linear Phase", [&] { emit F().LabelCheckLinearPhase->Clicked(); }, Op::Fir,
         [&](const aeq::Param& p) { EXPECT_TRUE(p.fir.LinearPhase); }},
        {"taps typed", [&] { Enter(F().TextTaps, "300"); }, Op::Fir,
         [&](const aeq::Param& p) { EXPECT_EQ(p.fir.Taps, 300); }},
        {"latency typed", [&] { Enter(F().TextLatency, "3.5"); }, Op::Fir,
         [&](const aeq::Param& p) {
             // Typing a latency turns Linear Phase, set two rows earlier, off again in the same
             // call.
             EXPECT_DOUBLE_EQ(p.fir.Latency, 3.5);
             EXPECT_FALSE(p.fir.LinearPhase);
         }},
        {"IIR count stepped beyond the channel", [&] { Step(F().UCUpDownnFilterIIR, 9); }, Op::Iir,
         [&](const aeq::Param& p) {
             // 9 is more than this output allows and is held to 8, with the spinner following.
             EXPECT_EQ(p.iir.IirCount, 8);
             EXPECT_EQ(F().UCUpDownnFilterIIR->UpDownVal(), 8);
             EXPECT_TRUE(F().LabelOptionIIR->isHidden());  // at the channel's maximum
         }},
        {"IIR count typed, not whole", [&] { Enter(F().TextnFilterIIR, "6.5"); }, Op::Iir,
         [&](const aeq::Param& p) {
             // Here 6.5 gives 6, while the input-channel test turns 7.5 into 8, so halves go to
             // the even neighbour.
             EXPECT_EQ(p.iir.IirCount, 6);
             EXPECT_EQ(F().TextnFilterIIR->text(), QStringLiteral("6"));
             // The label shows again below the maximum. The next row clicks it: that sends nothing
             // and is judged by ResetUnusedFilters being 1.
             EXPECT_FALSE(F().LabelOptionIIR->isHidden());
         }},
        {"reset unused filters", [&] { emit F().LabelOptionIIR->Clicked(); }, std::nullopt,
         [&](const aeq::Param&) { EXPECT_EQ(context.aeqState.ResetUnusedFilters(), 1); }},
        {"target preset AUTO", [&] { Page().SetFileTarget(1); }, Op::Target,
         [&](const aeq::Param& p) {
             // Preset 1 replaces the whole target: the state's segment table is left with no row,
             // LastItem −1, and the parameter holds a single start of −1.
             EXPECT_EQ(p.target.TargetKind, 1);
             EXPECT_EQ(p.target.SegmentStarts, std::vector<double>{-1.0});
             EXPECT_EQ(p.target.Bands[0].BandGain, 0.0);
             EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetSeg).LastItem, -1);
             EXPECT_EQ(F().UCLabelFileList->MyCaption(), QStringLiteral("AUTO"));
         }},
        {"post preset FLAT", [&] { Page().SetFileTargetPost(0); }, Op::PostEq,
         [&](const aeq::Param& p) {
             // Preset 0 sets all ten post bands to the default frequencies at 0 dB with the last
             // field 1.0, and the caption loses its asterisk.
             for (size_t b = 0; b < 10; ++b) {
                 EXPECT_EQ(p.postEq.Bands[b], (aeq::PeqBand{true, 0, aeq::kDefaultBandFrequencies[b], 0.0, 1.0}));
             }
             EXPECT_EQ(F().UCLabelFileListPPeq->MyCaption(), QStringLiteral("FLAT"));
         }},
        {"magnitude smoothing rows all removed", [&] { emit G(kGridSmoothMagn).SendRemoveRow(); }, Op::SmoothMagn,
         [&](const aeq::Param& p) {
             // The selected row goes; the table's last row gives way to 20..20000 Hz.
             EXPECT_EQ(p.smoothMagn.Starts.size(), 1u);
         }},
        {"AEQ mode from the welcome page's menu", [&] { Page().AEQModeItemSelected(1); }, Op::AeqMode,
         [&](const aeq::Param& p) {
             // AEQ mode 1 shows LabelGeo[0]. Choosing 1 again in the next row sends nothing.
             EXPECT_EQ(p.AeqMode, 1);
             EXPECT_FALSE(F().LabelGeo[0]->isHidden());
         }},
        {"the same AEQ mode again", [&] { Page().AEQModeItemSelected(1); }, std::nullopt, [](const aeq::Param&) {}},
    };
    // Run without quiet, so messages shown during these rows are not checked.
    RunEdits(edits);
}

// ---- the IR window panel ----

TEST_F(AeqEditsTest, IrWindowEditsReachTheEngineOnceAndRefusedTextsPutTheStoredValueBack)
{
    // The recorder is hooked and no response is given, so no automatic window from an engine
    // result exists anywhere in this test.
    Open();
    using Op = AeqEngineOp;
    // The boxes hold milliseconds while the parameter holds seconds: "-20" in the box is −0.02 s.
    QLineEdit* start = F().TextIrCutWin[0];
    QLineEdit* stop = F().TextIrCutWin[1];
    const auto box = [](QLineEdit* b) { return b->text(); };
    // Expects exactly one message, with the wrong-value text, the given title key and an
    // exclamation icon. Its ASSERT returns from the lambda only, so the caller's other checks
    // still run.
    const auto refused = [this](const char* titleKey) {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, context.language.Text(QStringLiteral("StrWrongValue")));
        EXPECT_EQ(messages.shown[0].title, context.language.Text(QString::fromLatin1(titleKey)));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
    };
    // No IR yet: the automatic window is still empty and the typed times
    // are held to -100 / 500 ms only.
    const Edit edits[] = {
        {"Auto Win off shows the stored pair A", [&] { emit F().UCLabelAutotIrCutWin->Click(); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // The stored pair A shows as −20 and 100 ms, so the width label reads 100 − (−20) =
             // 120. The taper 25 is spinner step 5, at five per step.
             EXPECT_FALSE(p.irWindow.AutoWin);
             EXPECT_EQ(box(start), QStringLiteral("-20"));
             EXPECT_EQ(box(stop), QStringLiteral("100"));
             EXPECT_EQ(F().LabelIrCutWin->Caption(), QStringLiteral("120"));
             EXPECT_EQ(F().TextTaper->text(), QStringLiteral("25"));
             EXPECT_EQ(F().UCUpDownTaper->UpDownVal(), 5);
             EXPECT_EQ(F().UCLabelAutotIrCutWin->myStatus(), 0);
             EXPECT_DOUBLE_EQ(context.aeqState.Store().IrCutStart, -0.02);
             EXPECT_DOUBLE_EQ(context.aeqState.Store().IrCutStop, 0.1);
             // 960 + 4800 samples beside the reference point, the two ends 0.
             EXPECT_EQ(context.aeqState.Store().curves.IrCWinTimeLin.size(), 5762u);
         }},
        {"Auto Win on", [&] { emit F().UCLabelAutotIrCutWin->Click(); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // Turning it on again empties the boxes and the width label and zeroes every gain
             // value of the curve.
             EXPECT_TRUE(p.irWindow.AutoWin);
             EXPECT_EQ(F().UCLabelAutotIrCutWin->myStatus(), 1);
             // No automatic window before the first IR: empty boxes, no curve.
             EXPECT_EQ(box(start), QString());
             EXPECT_EQ(F().LabelIrCutWin->Caption(), QString());
             const std::vector<double>& gain = context.aeqState.Store().curves.IrCWinTimeLin;
             EXPECT_TRUE(std::all_of(gain.begin(), gain.end(), [](double g) { return g == 0.0; }));
         }},
        {"taper stepped while Auto Win shows no window", [&] { Step(F().UCUpDownTaper, 2); }, std::nullopt,
         [&](const aeq::Param& p) {
             // The taper step is refused under the window-cut title: the taper stays 25 and the
             // spinner returns to 0.
             refused("StrIRCutWin");
             EXPECT_TRUE(p.irWindow.AutoWin);
             EXPECT_EQ(p.irWindow.Taper, 25);
             EXPECT_EQ(F().UCUpDownTaper->UpDownVal(), 0);  // back on the automatic taper
         }},
        {"taper stepped while Auto Win is on keeps the window on the screen",
         [&] {
             // The texts are set without Return; the step itself makes the page take the window
             // from the boxes.
             start->setText(QStringLiteral("-10"));
             stop->setText(QStringLiteral("50"));
             Step(F().UCUpDownTaper, 3);
         },
         Op::IrWindow,
         [&](const aeq::Param& p) {
             // The step leaves Auto Win off, with −10 and 50 ms as pair A, a taper of 3 × 5 = 15
             // and a width of 50 − (−10) = 60.
             EXPECT_FALSE(p.irWindow.AutoWin);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.01);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.05);
             EXPECT_EQ(p.irWindow.Taper, 15);
             EXPECT_EQ(F().TextTaper->text(), QStringLiteral("15"));
             EXPECT_EQ(F().LabelIrCutWin->Caption(), QStringLiteral("60"));
             EXPECT_EQ(F().UCLabelAutotIrCutWin->myStatus(), 0);
         }},
        {"cut start typed after -2 ms", [&] { Enter(start, "-1"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // −1 ms lies after −2 ms and is held there; the width becomes 50 − (−2) = 52.
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.002);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.05);
             EXPECT_EQ(box(start), QStringLiteral("-2"));
             EXPECT_EQ(F().LabelIrCutWin->Caption(), QStringLiteral("52"));
         }},
        {"cut start typed with a comma and four decimals", [&] { Enter(start, "-15,1236"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // The comma is read as a decimal point and the start is kept to three decimals of a
             // millisecond: −15.1236 becomes −15.124, that is −0.015124 s.
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.015124);
             EXPECT_EQ(box(start), QStringLiteral("-15.124"));
         }},
        {"cut start typed before -100 ms", [&] { Enter(start, "-150"); }, Op::IrWindow,
         [&](const aeq::Param& p) { EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.1); }},
        {"cut stop typed before 2 ms", [&] { Enter(stop, "1"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // The stop is held at or after 2 ms: 1 becomes 2.
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.002);
             EXPECT_EQ(box(stop), QStringLiteral("2"));
         }},
        {"cut stop typed after 500 ms", [&] { Enter(stop, "600"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // 600 is held to 500. The start is still the −100 ms that the previous row held −150
             // to.
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.5);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.1);
         }},
        {"cut start typed as letters", [&] { Enter(start, "abc"); }, std::nullopt,
         [&](const aeq::Param& p) {
             // Letters are refused with no call, and the box is put back to the stored start, −0.1
             // s, shown as −100.
             refused("StrIRCutWin");
             EXPECT_EQ(box(start), QStringLiteral("-100"));
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.1);
         }},
        {"cut stop typed empty", [&] { Enter(stop, ""); }, std::nullopt,
         [&](const aeq::Param&) {
             // An empty stop is refused the same way and shows the stored 500.
             refused("StrIRCutWin");
             EXPECT_EQ(box(stop), QStringLiteral("500"));
         }},
        {"a stop left unentered is held to its limits with the start",
         [&] {
             // The stop text −4 is never entered, yet entering the start reads it as well and
             // holds it to the 2 ms floor.
             stop->setText(QStringLiteral("-4"));
             Enter(start, "-30");
         },
         Op::IrWindow,
         [&](const aeq::Param& p) {
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.03);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.002);
             EXPECT_EQ(box(stop), QStringLiteral("2"));
         }},
        {"taper typed 33", [&] { Enter(F().TextTaper, "33"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // 33 is brought down to 30, not up to the nearer 35, and shows as step 6.
             EXPECT_EQ(p.irWindow.Taper, 30);
             EXPECT_EQ(F().TextTaper->text(), QStringLiteral("30"));
             EXPECT_EQ(F().UCUpDownTaper->UpDownVal(), 6);
         }},
        {"taper typed 101", [&] { Enter(F().TextTaper, "101"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // 101 is held to 100, which is step 20.
             EXPECT_EQ(p.irWindow.Taper, 100);
             EXPECT_EQ(F().UCUpDownTaper->UpDownVal(), 20);
         }},
        {"taper typed empty", [&] { Enter(F().TextTaper, ""); }, std::nullopt,
         [&](const aeq::Param& p) {
             // An empty taper is refused under the taper's own title key, and the box goes back to
             // the stored 100.
             refused("StrLabelIRWin_3");
             EXPECT_EQ(F().TextTaper->text(), QStringLiteral("100"));
             EXPECT_EQ(p.irWindow.Taper, 100);
         }},
        {"taper stepped", [&] { Step(F().UCUpDownTaper, 1); }, Op::IrWindow,
         [&](const aeq::Param& p) { EXPECT_EQ(p.irWindow.Taper, 5); }},
        {"markers dragged on plot 1", [&] { aeqPage->UpdateIrCutWindow(1, -0.0301f, 0.2f); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             // The plot hands its markers over as singles.
             EXPECT_NEAR(p.irWindow.CutStartA, -0.0301, 1e-8);
             // The boxes show −30.1 and 200 ms, and the store's moved flag is set. The same values
             // dragged on plot 0 in the next row send nothing.
             EXPECT_NEAR(p.irWindow.CutStopA, 0.2, 1e-8);
             EXPECT_EQ(box(start), QStringLiteral("-30.1"));
             EXPECT_EQ(box(stop), QStringLiteral("200"));
             EXPECT_TRUE(context.aeqState.Store().FlagIrCWinMoved);
         }},
        {"markers dragged without a change of the texts", [&] { aeqPage->UpdateIrCutWindow(0, -0.0301f, 0.2f); },
         std::nullopt, [](const aeq::Param&) {}},
        {"markers dragged across the reference point", [&] { aeqPage->UpdateIrCutWindow(0, 0.004f, 0.001f); },
         Op::IrWindow,
         [&](const aeq::Param& p) {
             // A start of 4 ms and a stop of 1 ms, each on the wrong side, are held to −2 ms and 2
             // ms.
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartA, -0.002);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.002);
         }},
        {"AEQ mode 1 shows pair B", [&] { Page().AEQModeItemSelected(1); }, Op::AeqMode,
         [&](const aeq::Param&) {
             // Mode 1 switches the boxes to pair B, −5 and 5 ms, with width 10. A stop typed in
             // this mode changes pair B only.
             EXPECT_EQ(box(start), QStringLiteral("-5"));
             EXPECT_EQ(box(stop), QStringLiteral("5"));
             EXPECT_EQ(F().LabelIrCutWin->Caption(), QStringLiteral("10"));
         }},
        {"cut stop typed in mode 1 goes to pair B", [&] { Enter(stop, "8"); }, Op::IrWindow,
         [&](const aeq::Param& p) {
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopB, 0.008);
             EXPECT_DOUBLE_EQ(p.irWindow.CutStartB, -0.005);
             // Pair A's stop, 0.002 from the crossing drag, stays as it was; mode 0 shows it again
             // as "2".
             EXPECT_DOUBLE_EQ(p.irWindow.CutStopA, 0.002);
         }},
        {"AEQ mode 0 shows pair A again", [&] { Page().AEQModeItemSelected(0); }, Op::AeqMode,
         [&](const aeq::Param&) { EXPECT_EQ(box(stop), QStringLiteral("2")); }},
    };
    // quiet: any row that sends a call must show no message; only the refused rows show one.
    RunEdits(edits, true);
}

TEST_F(AeqEditsTest, IrWindowTextsFollowTheUsersDecimalComma)
{
    Open();
    // The window takes the flag from the locale at its load.
    olvo::test::DecimalCommaScope comma(true);
    // Auto Win is turned off first, so the boxes hold pair A, −20 and 100 ms.
    emit F().UCLabelAutotIrCutWin->Click();
    // A point is still read while the comma flag is set. The box comes back as "-12,5" and the
    // width 100 − (−12.5) = 112.5 is written with a comma.
    Enter(F().TextIrCutWin[0], "-12.5");
    EXPECT_DOUBLE_EQ(W().irWindow.CutStartA, -0.0125);
    EXPECT_EQ(F().TextIrCutWin[0]->text(), QStringLiteral("-12,5"));
    EXPECT_EQ(F().LabelIrCutWin->Caption(), QStringLiteral("112,5"));
}

TEST_F(AeqEditsTest, ARefusedOrVanishedPresetChangesNothing)
{
    // Good holds two segments and three bands, as the checks below count; Bad is a file the page
    // is expected to refuse.
    WriteFile(QStringLiteral("Target/Good.txt"), "TC\r\n1\r\n100 1000 -3\r\n200 2000 1\r\n\r\nEQ\r\n1000 2 -3\r\n500 1 2\r\n1500 3 1\r\n");
    WriteFile(QStringLiteral("Target/Bad.txt"), "TC\r\n100 50 0\r\n");
    Open();
    // Files written after Open show up only once the presets are listed again.
    context.aeqState.RelistPresets();
    const std::vector<std::string> names = context.aeqState.TargetPresetNames();
    const int good = IndexOf(names, "Good");
    // The file must come after entries 0 and 1, which the first table reaches as built-in presets.
    ASSERT_GE(good, 2);
    ASSERT_TRUE(Page().SetFileTarget(good));
    // Two segments, three bands, the file's kind, the cursors on every plot.
    EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetSeg).LastItem, 1);
    EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetPeq).LastItem, 2);
    EXPECT_EQ(W().target.TargetKind, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(aeqPage->Plot(i)->ucShowCursor());
    }
    // The good preset made exactly one call. Its values and segment rows are kept to compare with
    // after the refusals.
    ASSERT_EQ(recorded.calls.size(), 1u);
    const aeq::Param before = W();
    const aeq::GridRowTable rowsBefore = context.aeqState.Rows(AeqRowTable::TargetSeg);

    recorded.calls.clear();
    messages.shown.clear();
    // Bad is refused. Good is then deleted, so choosing it again finds no file and is refused as
    // well.
    EXPECT_FALSE(Page().SetFileTarget(IndexOf(names, "Bad")));
    QFile::remove(dir.filePath(QStringLiteral("AEQ/Target/Good.txt")));
    EXPECT_FALSE(Page().SetFileTarget(good));
    // Both refusals show a message, the first with the wrong-file text under the error title, and
    // neither calls the engine.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, context.language.Text(QStringLiteral("StrWrongFile")));
    EXPECT_EQ(messages.shown[0].title, context.language.Text(QStringLiteral("StrERROR")));
    EXPECT_TRUE(recorded.calls.empty());
    // Index, caption, kind, rows and target all stay those of the good preset.
    EXPECT_EQ(context.aeqState.TargetPreset().index, good);
    EXPECT_EQ(F().UCLabelFileList->MyCaption(), QStringLiteral("Good"));
    EXPECT_EQ(context.aeqState.TargetCurveKind(), 1);
    EXPECT_EQ(context.aeqState.Rows(AeqRowTable::TargetSeg), rowsBefore);
    EXPECT_EQ(W().target, before.target);

    // The post EQ alike.
    WriteFile(QStringLiteral("Post Target/Broken.txt"), "EQ\r\n1000 50 0\r\n");
    // Relisting picks up the post file written just above.
    context.aeqState.RelistPresets();
    EXPECT_FALSE(Page().SetFileTargetPost(IndexOf(context.aeqState.PostPresetNames(), "Broken")));
    // The refused post preset leaves the post selection at 0.
    EXPECT_EQ(context.aeqState.PostPreset().index, 0);
}

TEST_F(AeqEditsTest, LeavingAutomaticBandsBeforeAnyProposalSendsNoMadeUpBand)
{
    Open();
    // Automatic points go on; that call is then cleared, so only the add is counted.
    emit G(kGridAEQMagn).SendAutoCorr();
    recorded.calls.clear();
    // Adding a row leaves automatic mode: the single call carries AutoPoints off.
    emit G(kGridAEQMagn).SendAddRow();
    ASSERT_EQ(recorded.calls.size(), 1u);
    const aeq::Correction& c = recorded.calls[0].second.magnCorr;
    EXPECT_FALSE(c.AutoPoints);
    // No proposal exists yet, so every band sent keeps amount 1.0.
    for (const aeq::CorrBand& b : c.Bands) {
        EXPECT_DOUBLE_EQ(b.CorrAmount, 1.0);
    }
    EXPECT_EQ(context.aeqState.Rows(AeqRowTable::CorrMagn).LastItem, 0);
    // The new row 0 is marked added but not enabled.
    EXPECT_EQ(G(kGridAEQMagn).Row(0).RowAdded, kRowFlagOn);
    EXPECT_EQ(G(kGridAEQMagn).Row(0).RowEnabled, kRowFlagOff);
}

TEST_F(AeqEditsTest, InAutomaticModeAPointDragComparesWithTheProposalOnShow)
{
    Open();
    aeq::Correction c = W().magnCorr;
    c.AutoPoints = true;
    // Automatic points are set through the state, so no page action or engine call is involved.
    context.aeqState.SetMagnCorr(c);
    // Two proposed rows, 500 Hz at 40 % and 2000 Hz at 70 %, are placed in the automatic table.
    aeq::GridRowTable proposal = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    proposal.Rows[0] = {"500", "1/3", "40", true, true, false};
    proposal.Rows[1] = {"2000", "1/6", "70", true, true, false};
    proposal.LastItem = 1;
    context.aeqState.SetRows(AeqRowTable::AutoCorrMagn, proposal);
    recorded.calls.clear();
    // Plot 1, row 0 to 500 Hz and 40: the same as the proposal, so nothing is sent.
    aeqPage->SendAeqCorrCurVal(1, 0, 500, 40);
    EXPECT_TRUE(recorded.calls.empty()) << "the point stands where the proposal puts it";
    // Moving to 600 Hz sends one MagnCorr call, which also leaves automatic mode.
    aeqPage->SendAeqCorrCurVal(1, 0, 600, 40);
    ASSERT_EQ(recorded.calls.size(), 1u);
    const aeq::Correction& sent = recorded.calls[0].second.magnCorr;
    EXPECT_FALSE(sent.AutoPoints);
    // The proposal became the user's bands, the dragged one moved.
    EXPECT_EQ(sent.Bands[0], (aeq::CorrBand{600.0, 0.4, 0.333}));
    // Row 1 keeps its proposed values: 70 % is sent as 0.7 and "1/6" as 0.166.
    EXPECT_DOUBLE_EQ(sent.Bands[1].CorrFreq, 2000.0);
    EXPECT_DOUBLE_EQ(sent.Bands[1].CorrAmount, 0.7);
    EXPECT_DOUBLE_EQ(sent.Bands[1].CorrBw, 0.166);
    // Both proposed rows are now the user's table, so LastItem is 1.
    EXPECT_EQ(context.aeqState.Rows(AeqRowTable::CorrMagn).LastItem, 1);
}

TEST_F(AeqEditsTest, CorrectionBandsRemovedAsTheirGridAsks)
{
    Open();
    messages.answer = kMessageYes;
    GridTab& g = G(kGridAEQMagn);
    // Reads the table anew on each call, so every check sees the current rows.
    const auto rows = [this] { return context.aeqState.Rows(AeqRowTable::CorrMagn); };
    // Five rows; row 2 chosen and removed: rows 3 and 4 move up with their values.
    for (int k = 0; k < 5; ++k) {
        // Row k gets 100(k+1) Hz and an amount of 10(k+1) %, giving 100 to 500 Hz and 10 to 50 %.
        // Row 0 exists already, so only four rows are added.
        if (k > 0) {
            emit g.SendAddRow();
        }
        emit g.CurveChanged(k, QString::number(100 * (k + 1)), QStringLiteral("1/3"), QString::number(10 * (k + 1)));
    }
    // Row 2, the 300 Hz row, is chosen for removal.
    emit g.SendItemSelect(2);
    recorded.calls.clear();
    emit g.SendRemoveRow();
    ASSERT_EQ(recorded.calls.size(), 1u);
    // Rows 3 and 4 moved up: row 2 now holds 400 Hz and row 3 the amount 50, sent as band 3 at
    // 0.5. Band 4 is unused and is sent with amount 1.0.
    EXPECT_EQ(rows().LastItem, 3);
    EXPECT_EQ(rows().Rows[2].strCol1, "400");
    EXPECT_EQ(rows().Rows[3].strCol3, "50");
    EXPECT_DOUBLE_EQ(recorded.calls[0].second.magnCorr.Bands[3].CorrAmount, 0.5);
    EXPECT_DOUBLE_EQ(recorded.calls[0].second.magnCorr.Bands[4].CorrAmount, 1.0);
    // No row chosen, Yes: exactly one row in use, 1000 Hz, 1/3, 100 %.
    emit g.SendRemoveRow();
    EXPECT_EQ(rows().LastItem, 0);
    EXPECT_EQ(rows().Rows[0], (aeq::GridRow{"1000", "1/3", "100", true, true, false}));
    // The only row chosen and removed: no row, and the next ADD makes row 0.
    emit g.SendItemSelect(0);
    emit g.SendRemoveRow();
    EXPECT_EQ(rows().LastItem, -1);
    EXPECT_FALSE(rows().Rows[0].RowAdded);
    emit g.SendAddRow();
    EXPECT_EQ(rows().LastItem, 0);
    EXPECT_TRUE(rows().Rows[0].RowAdded);
    // No to the question changes nothing.
    messages.answer = kMessageNo;
    recorded.calls.clear();
    emit g.SendRemoveRow();
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_EQ(rows().LastItem, 0);
}

TEST_F(AeqEditsTest, IirCountsTypedOnAnInputChannelOf31Filters)
{
    // The served channel is index 0 with InputEqMode 0. These are Open's steps without showing the
    // window or opening the AEQ page.
    HandOffContent c = MakeHandOff(4, 0, [](ParameterRecord& p) { p.Elem(param::InputEqMode, 0) = 0; });
    context.CommitHandOff(c);
    context.aeqState.UseEngineCalls(&recorded);
    aeqPage.reset();
    window = std::make_unique<FrmWizQuelta>(context, pages, engine, MakeWizardPlot, MakeWizardTable);
    aeqPage = std::make_unique<AeqPage>(*window, context);
    // Calls made while loading are not counted, since each case clears the recorder.
    ASSERT_TRUE(window->FormLoad());
    struct Case {
        const char* typed;
        const char* box;
        int count;  // -1: refused
    } const cases[] = {{"40", "31", 31}, {"0", "1", 1}, {"7.5", "8", 8}, {"", "8", -1}, {"12", "12", 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        recorded.calls.clear();
        messages.shown.clear();
        Enter(F().TextnFilterIIR, k.typed);
        EXPECT_EQ(F().TextnFilterIIR->text(), QString::fromLatin1(k.box));
        if (k.count < 0) {
            EXPECT_TRUE(recorded.calls.empty());
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].title, context.language.Text(QStringLiteral("StrNumberFilters")));
        } else {
            ASSERT_EQ(recorded.calls.size(), 1u);
            EXPECT_EQ(recorded.calls[0].second.iir.IirCount, k.count);
            EXPECT_EQ(F().UCUpDownnFilterIIR->UpDownVal(), k.count);
        }
    }
}

TEST_F(AeqEditsTest, ARestoredIirTypeStartsTheEngineWithoutPhaseCorrection)
{
    Open();
    // Type 1 is chosen before phase correction is forced on through the state, so the saved files
    // hold the IIR type with phase on.
    emit F().LabelSelCorr[1]->Clicked();
    aeq::Correction phase = W().phaseCorr;
    phase.On = true;
    context.aeqState.SetPhaseCorr(phase);
    ASSERT_TRUE(context.aeqState.SaveStateFiles());
    recorded.calls.clear();
    // Restarting sends a Param call first, with phase off even though the saved state had it on,
    // and magnitude still on.
    engine.ResetWorkState();
    ASSERT_FALSE(recorded.calls.empty());
    EXPECT_EQ(recorded.calls[0].first, AeqEngineOp::Param);
    EXPECT_FALSE(recorded.calls[0].second.phaseCorr.On);
    EXPECT_TRUE(recorded.calls[0].second.magnCorr.On);
    EXPECT_FALSE(W().phaseCorr.On);
    // Under the IIR type the phase option cannot be used.
    EXPECT_FALSE(F().ImgOptionCorr[1]->isEnabled());
}

TEST_F(AeqEditsTest, TheIirOnlyChannelRefusesFirAndShowsItsBlocks)
{
    // Mode byte 0: the served output is IIR only.
    Open(0);
    messages.shown.clear();
    // IIR is accepted. FIR is then refused with one message titled FIR, and the type stays 1.
    emit F().LabelSelCorr[1]->Clicked();
    EXPECT_EQ(W().CorrectionType, 1);
    emit F().LabelSelCorr[0]->Clicked();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, context.language.Text(QStringLiteral("StrMsgBox_8")));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("FIR"));
    EXPECT_EQ(W().CorrectionType, 1);
    // Only the IIR frame shows; the FIR and phase frames stay hidden.
    EXPECT_TRUE(F().FrameFir->isHidden());
    EXPECT_TRUE(F().FramePhase->isHidden());
    EXPECT_FALSE(F().FrameIir->isHidden());
    EXPECT_FALSE(F().ImgOptionCorr[1]->isEnabled());
}

TEST_F(AeqEditsTest, TheToolBarsSessionChoiceKeepsTheListenPageInStep)
{
    // Five items in the session folder Stage and an empty folder Empty, both under AEQ/Sessions.
    for (int k = 0; k < 5; ++k) {
        WriteFile(QStringLiteral("Sessions/Stage/item%1.aeq").arg(k), "x");
    }
    QDir().mkpath(dir.filePath(QStringLiteral("AEQ/Sessions/Empty")));
    Open();
    // Sessions are listed after Open; index 0 is Empty, as set on the next line.
    ListSessions(context.sessions, context.paths.aeq);
    context.sessions.selected = 0;  // "Empty"
    Page().OpenSessionMenu();
    // Two sessions, with the selected one checked.
    ASSERT_EQ(window->SessionMenu()->actions().size(), 2);
    EXPECT_TRUE(window->SessionMenu()->actions().at(0)->isChecked());
    window->SessionMenu()->hide();
    // Choosing 1 writes Stage into both captions, fills the session grid and moves the selection.
    Page().SessionMenuItemSelect(1);
    EXPECT_EQ(F().UCComboLabelSession->MyCaption(), QStringLiteral("Stage"));
    EXPECT_EQ(F().UCComboSession->MyCaption(), QStringLiteral("Stage"));
    // Items item0 to item4 fill rows 0 to 4; the grid's count is expected as 4, with row 4 holding
    // item4.
    EXPECT_EQ(SessionGrid(window->Form())->CountUsedRows(), 4);
    EXPECT_EQ(SessionGrid(window->Form())->Row(4).name, QStringLiteral("item4"));
    EXPECT_EQ(context.sessions.selected, 1);
    // The current session again: only the tool bar's caption is written.
    F().UCComboSession->cCaption(QStringLiteral("other"));
    Page().SessionMenuItemSelect(1);
    EXPECT_EQ(F().UCComboSession->MyCaption(), QStringLiteral("other"));
    // A session without items leaves the list as it was.
    Page().SessionMenuItemSelect(0);
    EXPECT_EQ(SessionGrid(window->Form())->CountUsedRows(), 4);
}

// ---- the real engine with a synthetic loudspeaker ----


double At(const std::vector<double>& axis, const std::vector<double>& curve, double f)
{
    // Linear scan for the axis point nearest f, where a tie keeps the earlier index. With an axis
    // of 100, 200 and 400 and f = 250, the value at 200 is returned. Only indices present in both
    // vectors are scanned.
    size_t best = 0;
    for (size_t i = 1; i < axis.size() && i < curve.size(); ++i) {
        if (std::abs(axis[i] - f) < std::abs(axis[best] - f)) {
            best = i;
        }
    }
    // An empty curve gives NaN, which fails any EXPECT_NEAR that reads it.
    return curve.empty() ? NAN : curve[best];
}

// Grabs the widget as drawn and writes it into the pictures folder; the .png suffix of each name
// picks the format.
void Save(QWidget& w, const QString& name) { w.grab().save(PictureFolder() + QLatin1Char('/') + name); }

// Runs the real engine: Start opens without the recorder and counts ResultsChanged, so tests can
// wait for fresh results.
class AeqEngineEditsTest : public AeqEditsTest {
protected:
    // The engine's results after an edit: its end, the last refresh, then quiet.
    bool Settle()
    {
        // A round passes its first test only when the engine is idle and a refresh not yet seen
        // has come. It then waits 400 ms and succeeds if nothing became busy and no further
        // refresh arrived. A refresh during the wait leaves seen behind, so the next round tries
        // again. Each Settle therefore needs at least one ResultsChanged more than the last.
        return SpinUntil([&] {
            if (context.aeqState.Busy() || refreshes == seen) {
                return false;
            }
            seen = refreshes;
            SpinFor(400);
            return !context.aeqState.Busy() && refreshes == seen;
        });
    }
    void Start(int modeByte)
    {
        // record false: the engine calls stay the real ones.
        Open(modeByte, 0, false);
        // Counting starts here, so the Settle after the response needs that response's refresh.
        QObject::connect(&context.aeqState, &AeqWorkStateOwner::ResultsChanged, [this](const AeqPlotFlags&) { ++refreshes; });
        const aeq::synth::Table t = Loudspeaker();
        // The synthetic loudspeaker's frequency, magnitude in dB and phase in degrees, given as a
        // response named "synth".
        context.aeqState.GiveResponse(IrResponse{t.freq, t.magnDb, t.phaseDeg, "synth"});
        ASSERT_TRUE(Settle());
    }
    const aeq::AeqResultCurves& C() { return context.aeqState.Store().curves; }
    int IirBands()
    {
        // Counts the IIR frequencies above 0 as bands in use.
        const std::vector<int32_t>& f = C().AeqIirFreq;
        return static_cast<int>(std::count_if(f.begin(), f.end(), [](int32_t v) { return v > 0; }));
    }
    // refreshes counts ResultsChanged signals; seen is the count Settle last accepted.
    int refreshes = 0;
    int seen = 0;
};

TEST_F(AeqEngineEditsTest, EditsOnThePageChangeWhatTheEngineComputes)
{
    Start(2);
    // The target level moves the target curve by as much.
    const double before = At(C().AeqFreqLin, C().TargetMagn, 1000.0);
    Step(F().UCUpDownTargetLevel, 112);  // +6 dB
    ASSERT_TRUE(Settle());
    // Step 112 is 12 half-dB steps above 100, that is 6 dB, read at the axis point nearest 1000 Hz
    // and allowed 0.05 dB off.
    EXPECT_NEAR(At(C().AeqFreqLin, C().TargetMagn, 1000.0) - before, 6.0, 0.05);
    // Back to step 100, so the later checks start from the original level.
    Step(F().UCUpDownTargetLevel, 100);
    ASSERT_TRUE(Settle());

    // A lower Max Boost keeps the correction under it.
    Enter(F().TextBoost, "2");
    ASSERT_TRUE(Settle());
    const std::vector<double>& aeqMagn = C().AeqMagn;
    ASSERT_FALSE(aeqMagn.empty());
    // The correction's peak may pass 2 dB by at most 0.5.
    EXPECT_LE(*std::max_element(aeqMagn.begin(), aeqMagn.end()), 2.0 + 0.5);

    // A narrow range leaves the response outside it as it was.
    emit F().UCLabelAutoFreq[0]->Click();
    Enter(F().TextFreqMinMax[1], "2000");
    Enter(F().TextFreqMinMax[0], "500");
    emit F().LabelOptionCorr[1]->Clicked();  // magnitude only
    ASSERT_TRUE(Settle());
    // Points below 500 Hz and above 2000 Hz must stay within 0.5 dB of no correction.
    for (double f : {60.0, 100.0, 8000.0, 12000.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(At(C().AeqFreqLin, C().AeqMagn, f), 0.0, 0.5);
    }

    // IIR only: bands and no FIR; the count bounds the bands up to the channel's limit.
    emit F().LabelSelCorr[1]->Clicked();
    // Type 1 with a count of 3 is expected to give one to three IIR bands.
    Enter(F().TextnFilterIIR, "3");
    ASSERT_TRUE(Settle());
    EXPECT_GT(IirBands(), 0);
    EXPECT_LE(IirBands(), 3);
    // The design holds no FIR (the store keeps the last one for an upload of both).
    ASSERT_NE(context.aeqState.Engine(), nullptr);
    EXPECT_TRUE(context.aeqState.Engine()->Results().aeq.present);
    EXPECT_TRUE(context.aeqState.Engine()->Results().aeq.firTaps.empty());
    // 40 is held to this output's 8, and the engine then uses more than three bands but no more
    // than eight.
    Enter(F().TextnFilterIIR, "40");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(W().iir.IirCount, 8);
    EXPECT_GT(IirBands(), 3);
    EXPECT_LE(IirBands(), 8);

    // The page with the engine's curves, a target band, a post-EQ band and the target panel open.
    emit G(kGridEQTarget).CurveChanged(0, "250", "4", "1.4");
    emit G(kGridEQpostTarget).CurveChanged(0, "4000", "-3", "2");
    window->TogglePanel(kAeqColumn, 3);
    ASSERT_TRUE(Settle());
    QApplication::processEvents();
    Save(*window, QStringLiteral("aeq_engine_target_en.png"));
}

TEST_F(AeqEngineEditsTest, TheIrWindowPanelShowsTheEnginesWindowAndKeepsTheUsersOwn)
{
    Start(2);
    const aeq::AeqResultStore& s = context.aeqState.Store();
    // Turns seconds into the text the boxes are expected to show: scaled to milliseconds, narrowed
    // to float and printed with seven significant digits.
    const auto ms = [](double seconds) { return QString::number(static_cast<float>(seconds * 1000), 'g', 7); };
    // Auto Win on: the engine's window of pair A, its taper, the markers and the curve.
    ASSERT_LT(s.AutoIrCut[0], 0.0);
    ASSERT_GT(s.AutoIrCut[1], 0.0);
    EXPECT_EQ(F().TextIrCutWin[0]->text(), ms(s.AutoIrCut[0]));
    EXPECT_EQ(F().TextIrCutWin[1]->text(), ms(s.AutoIrCut[1]));
    EXPECT_EQ(F().TextTaper->text(), QString::number(s.AutoIrTaper));
    EXPECT_EQ(F().UCLabelAutotIrCutWin->myStatus(), 1);
    EXPECT_DOUBLE_EQ(s.IrCutStart, s.AutoIrCut[0]);
    // The window curve holds more than its two end points.
    EXPECT_GT(s.curves.IrCWinTimeLin.size(), 2u);

    // A typed start far before the IR is held to the IR's axis or to -100 ms.
    const double first = s.IrTimeFirst;
    Enter(F().TextIrCutWin[0], "-10000");
    // −10000 ms lies before both limits. The start is therefore expected at −100 ms when the IR
    // begins earlier than −0.1 s, and otherwise at the IR's first time rounded to three decimals
    // of a millisecond.
    const double held = first < -0.1 ? -0.1 : aeq::RoundDecimals(first * 1000, 3) * 0.001;
    EXPECT_DOUBLE_EQ(W().irWindow.CutStartA, held);
    EXPECT_FALSE(W().irWindow.AutoWin);
    // The taper shown (the engine's) became the user's.
    EXPECT_EQ(W().irWindow.Taper, static_cast<int>(std::lround(s.AutoIrTaper)));
    ASSERT_TRUE(Settle());

    // Back to the engine's window and off again: the user's pair comes back, not the automatic one.
    emit F().UCLabelAutotIrCutWin->Click();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(F().TextIrCutWin[0]->text(), ms(s.AutoIrCut[0]));
    emit F().UCLabelAutotIrCutWin->Click();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(F().TextIrCutWin[0]->text(), ms(held));
    EXPECT_DOUBLE_EQ(s.IrCutStart, held);

    // The engine cuts with the user's window: the curve spans it after the result.
    Enter(F().TextIrCutWin[1], "40");
    ASSERT_TRUE(Settle());
    EXPECT_NEAR(s.curves.IrCWinTimeAxis.back(), 0.04, 2.0 / 48000);
    window->TogglePanel(kAeqColumn, 1);
    QApplication::processEvents();
    Save(*window, QStringLiteral("aeq_engine_irwindow_en.png"));
}

// ---- panel layouts ----

// `count` rows in use (none: an empty table).
aeq::GridRowTable RowsInUse(int16_t maxItem, int count)
{
    // Rows 0 to count − 1 hold 100(i+1), "200" and "1"; a count of 0 gives LastItem −1.
    aeq::GridRowTable t = aeq::GridRowTable::Empty(maxItem);
    for (int i = 0; i < count; ++i) {
        t.Rows[static_cast<size_t>(i)] = aeq::GridRow{std::to_string(100 * (i + 1)), "200", "1", true, true, false};
    }
    t.LastItem = static_cast<int16_t>(count - 1);
    return t;
}

// The widget's y in pixels, converted to twips, the unit of the layout expectations; at 15 twips a
// pixel, 1530 twips are 102 pixels.
double Top(const QWidget* w) { return PixelsToTwips(w->y()); }

// Positions in twips. A grid is 855 twips plus 330 a row (one row at the
// least, five at the most); the gaps land on whole pixels of 15 twips, so
// 100 becomes 105, 40 becomes 45 and 20 becomes 15.
TEST_F(AeqEditsTest, TheTargetSmoothingAndPostEqPanelsStackTheirControlsByTheirRowCounts)
{
    Open();
    // Height[1] of a panel in the AEQ column, compared as its open height.
    const auto openHeight = [this](int panel) {
        return window->Column(kAeqColumn).panels.at(static_cast<size_t>(panel)).height[1];
    };
    struct TargetCase {
        int segments, bands;
        double segmentsLabel, segmentGrid, peqLabel, peqGrid, save, open;
    } const targets[] = {
        {0, 0, 1530, 1815, 3105, 3390, 4680, 5065},
        {2, 1, 1530, 1815, 3435, 3720, 5010, 5395},
        {1, 6, 1530, 1815, 3105, 3390, 6000, 6385},
        {8, 10, 1530, 1815, 4425, 4710, 7320, 7705},
    };
    // With no segments the grid still takes one row: 1815 + 855 + 330 = 3000, and the gap of 105
    // puts the PEQ label at 3105. Two segments add 330 for 3435. Eight are capped at five rows:
    // 3105 + 4 × 330 = 4425.
    for (const TargetCase& k : targets) {
        SCOPED_TRACE(testing::Message() << "target " << k.segments << " segments, " << k.bands << " bands");
        context.aeqState.SetRows(AeqRowTable::TargetSeg, RowsInUse(aeq::kTargetSegMaxItem, k.segments));
        context.aeqState.SetRows(AeqRowTable::TargetPeq, RowsInUse(aeq::kPeqRowsMaxItem, k.bands));
        EXPECT_EQ(Top(F().Label6[12]), k.segmentsLabel);
        EXPECT_EQ(Top(&G(kGridTargetSeg)), k.segmentGrid);
        EXPECT_EQ(Top(F().Label6[13]), k.peqLabel);
        EXPECT_EQ(Top(&G(kGridEQTarget)), k.peqGrid);
        // Save sits 105 below the PEQ grid: 3390 + 1185 + 105 = 4680 for one row. The open height
        // is 385 more in every case.
        EXPECT_EQ(Top(F().UCLabelSaveTarget), k.save);
        EXPECT_EQ(openHeight(3), k.open);
    }
    struct SmoothCase {
        int magnitude, phase;
        double magnitudeGrid, phaseLabel, phaseGrid, open;  // open: whole steps of 240
    } const smoothing[] = {
        {1, 1, 585, 1920, 2175, 3600},
        {3, 1, 585, 2580, 2835, 4320},
        {1, 5, 585, 1920, 2175, 4800},
        {2, 2, 585, 2250, 2505, 4320},
    };
    // The phase label follows the magnitude grid's rows: one row gives 1920, three give 1920 + 660
    // = 2580. The phase grid sits 255 below its label.
    for (const SmoothCase& k : smoothing) {
        SCOPED_TRACE(testing::Message() << "smoothing " << k.magnitude << " and " << k.phase << " rows");
        context.aeqState.SetRows(AeqRowTable::SmoothMagn, RowsInUse(aeq::kSmoothRowsMaxItem, k.magnitude));
        context.aeqState.SetRows(AeqRowTable::SmoothPhase, RowsInUse(aeq::kSmoothRowsMaxItem, k.phase));
        EXPECT_EQ(Top(F().Label1), 330);
        EXPECT_EQ(Top(&G(kGridSmoothMagn)), k.magnitudeGrid);
        EXPECT_EQ(Top(F().Label3), k.phaseLabel);
        EXPECT_EQ(Top(&G(kGridSmoothPhase)), k.phaseGrid);
        // For one phase row the grid's bottom is 2175 + 1185 = 3360. That is already a whole step
        // of 240, yet the open height is 3600, so some room is kept below the grid.
        EXPECT_EQ(openHeight(2), k.open);
    }
    struct PostCase {
        int bands;
        double save, open;
    } const posts[] = {{0, 2640, 3025}, {1, 2640, 3025}, {4, 3630, 4015}, {10, 3960, 4345}};
    // The post grid does not move with its rows. Zero or one band both take one row, 1350 + 1185 +
    // 105 = 2640, and ten are capped at five, 1350 + 2505 + 105 = 3960.
    for (const PostCase& k : posts) {
        SCOPED_TRACE(testing::Message() << "post EQ " << k.bands << " bands");
        context.aeqState.SetRows(AeqRowTable::PostPeq, RowsInUse(aeq::kPeqRowsMaxItem, k.bands));
        EXPECT_EQ(Top(F().Label6[18]), 1065);
        EXPECT_EQ(Top(&G(kGridEQpostTarget)), 1350);
        EXPECT_EQ(Top(F().UCLabelSavePost), k.save);
        EXPECT_EQ(openHeight(5), k.open);
    }
    // The smoothing panel's toggle lays the target panel out again.
    F().columns[kAeqColumn].state.panels.at(3).height[1] = 1000;
    window->TogglePanel(kAeqColumn, 2);
    EXPECT_EQ(openHeight(3), 7705);
    // Closes the smoothing panel again.
    window->TogglePanel(kAeqColumn, 2);
    // An open panel's growth moves the panels below it by as much.
    context.aeqState.SetRows(AeqRowTable::TargetPeq, RowsInUse(aeq::kPeqRowsMaxItem, 2));
    // The target panel is opened with two bands before the add.
    window->TogglePanel(kAeqColumn, 3);
    const int aeqTop = window->Form().columns[kAeqColumn].panel[4]->y();
    emit G(kGridEQTarget).SendAddRow();
    // One more band adds 330 twips, and panel 4 below moves down by as many pixels.
    EXPECT_EQ(window->Form().columns[kAeqColumn].panel[4]->y(), aeqTop + TwipsToPixels(330));
}

TEST(SmoothPanelHeight, KeepsToWholeStepsOf240AboveThePhaseGrid)
{
    struct Case {
        double phaseBottom, open;
    } const cases[] = {{2280, 2400}, {2300, 2640}, {2379, 2640}, {140, 480}, {0, 240}};
    for (const Case& k : cases) {
        EXPECT_EQ(SmoothPanelOpenHeight(k.phaseBottom), k.open) << k.phaseBottom;
    }
}

// ---- pictures ----

TEST_F(AeqEditsTest, PicturesOfTheWelcomePageAndEachPanelOpen)
{
    for (int language = 0; language < 2; ++language) {
        for (int modeByte : {2, 0}) {
            // Page before window each round, since the page refers to the window.
            aeqPage.reset();
            window.reset();
            Open(modeByte, language);
            const QString suffix = QStringLiteral("_%1_%2.png")
                                       .arg(modeByte == 2 ? QStringLiteral("fir_iir") : QStringLiteral("iir_only"))
                                       .arg(language == 0 ? QStringLiteral("en") : QStringLiteral("es"));
            // FIR and IIR channel: type 2, AEQ mode 1 and geometry 2 are set before the welcome
            // page is saved, then the AEQ page returns.
            if (modeByte == 2) {
                emit F().LabelSelCorr[2]->Clicked();
                Page().AEQModeItemSelected(1);
                Page().ShowGeometry(2);
                window->PageButtonClick(kPageWelcome);
                QApplication::processEvents();
                Save(*window, QStringLiteral("welcome") + suffix);
                window->PageButtonClick(kPageAeq);
            } else {
                // IIR-only channel: type 1.
                emit F().LabelSelCorr[1]->Clicked();
            }
            // A few rows so the grids and markers show.
            emit G(kGridEQTarget).CurveChanged(0, "1000", "-3", "2");
            emit G(kGridEQpostTarget).CurveChanged(0, "3150", "2", "1.5");
            emit G(kGridAEQMagn).CurveChanged(0, "250", "1/2", "50");
            // Each of the six panels is toggled open, saved and toggled back before the next one.
            for (int panel = 0; panel < 6; ++panel) {
                window->TogglePanel(kAeqColumn, panel);
                QApplication::processEvents();
                Save(*window, QStringLiteral("aeq_panel%1").arg(panel) + suffix);
                window->TogglePanel(kAeqColumn, panel);
            }
        }
    }
}

} // namespace
} // namespace olvo::wizard::test
