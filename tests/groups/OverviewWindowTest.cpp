// The overview window on a device connected to the emulator: its traces
// against each channel's total computed apart from the session, for a
// 2-in/4-out and a 4-in/8-out device, kept only while it is open; nothing
// goes on the wire while it is open; the choice kept in the view record; the
// editor's view button opens it; pictures in both languages.

#include "groups/EmulatedGroupFixture.h"

#include "controls/Buttons.h"
#include "editor/EditorHost.h"
#include "groups/FrmViewAll.h"
#include "groups/OverviewOpener.h"
#include "support/LeftOutWindows.h"
#include "support/FreshCurves.h"


namespace olvo::test {
namespace {

// Emulated-device fixture that shapes every channel's equaliser and opens the overview through an
// opener. Each test's checks run inside `runWindow`, which is called while the window is open.
class OverviewWindowTest : public EmulatedGroupFixture {
protected:
    // Bands with gain on every channel of the device, so no two totals agree.
    void ShapeChannels(int slot)
    {
        // Starts from the factory record so each case shapes the same parameters, whatever an
        // earlier case left.
        context.session.ResetDeviceToFactory(slot);
        ParameterRecord& r = Access(context.session).Images().Parameters(slot);
        r.Elem(param::InputEqOnMask, 0) = 0;   // no section bypassed
        r.Elem(param::OutputEqOnMask, 0) = 0;
        // Channels 0-3 are inputs and 4 and up are outputs, so outputs use row c - 4 of the output
        // tables.
        for (int c = 0; c < kMaxChannels; ++c) {
            if (c < 4) {
                r.Elem(param::InputEqMode, c) = 0;
            }
            const bool input = c < 4;
            const int row = input ? c : c - 4;
            for (int band = 0; band < 3; ++band) {
                // Every channel and band gets its own frequency; for example, channel 5 band 2 is
                // 120*6*3 = 2160 Hz.
                const int hz = 120 * (c + 1) * (band + 1);
                r.SetWord(input ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh,
                          input ? param::InputPeqFreqLow : param::OutputPeqFreqLow, row, band, hz);
                // The gain byte cycles through 22, 26, 30, 34 and 38 as channel plus band steps
                // through five values. For example, channel 0 band 0 is 30 - 2*4 = 22.
                r.Cell(input ? param::InputPeqGain : param::OutputPeqGain, row, band) =
                    static_cast<uint8_t>(30 + ((c + band) % 5 - 2) * 4);
                r.Cell(input ? param::InputPeqQ : param::OutputPeqQ, row, band) = 20;
                r.Cell(input ? param::InputPeqType : param::OutputPeqType, row, band) = 0;  // bell
            }
        }
        // Rebuilds the session's curves from the edited record, so the fresh totals used below
        // reflect these bands.
        context.session.RecomputeDeviceCurves(slot);
    }
    // 20 log10 of a linear magnitude, -4000 where it underflows to 0 (the
    // logarithm's floor of -200).
    static float Db(double linear) { return linear > 0 ? static_cast<float>(20 * std::log10(linear)) : -4000.0f; }
    // Largest absolute pointwise difference. Curves of unequal length give 1e9, so any tolerance
    // check fails.
    static double Gap(const Curve& a, const Curve& b)
    {
        double gap = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            gap = std::max(gap, std::fabs(static_cast<double>(a[i]) - b[i]));
        }
        return a.size() == b.size() ? gap : 1e9;
    }

    // The opener is given no plot menu and an empty icon.
    OverviewOpener overview{OverviewOpenerSetup{.context = &context, .plotMenu = []() -> QMenu* { return nullptr; }, .icon = {}}};
};

TEST_F(OverviewWindowTest, TracesAreEachChannelsTotalAndNothingGoesToTheDevice)
{
    struct Case {
        int slot;
        int inputs;
        int outputs;
        const char* picture;
    };
    for (const Case& c : {Case{2, 2, 4, "overview_2in4out"}, Case{1, 4, 8, "overview_4in8out"}}) {
        SCOPED_TRACE(c.picture);
        ShapeChannels(c.slot);
        // Making channel 1 the editor's channel is what the first opening must show alone.
        context.view.SetEditorChannel(c.slot, 1);
        // Cleared frames mean anything found after the window closes was sent by the overview.
        emulator.ClearFrames();
        bool ran = false;
        overview.runWindow = [&](FrmViewAll& w) {
            ran = true;
            const DeviceSession& s = context.session;
            // While the window is open, the session keeps curves for every channel, including
            // those the device lacks.
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                EXPECT_TRUE(s.CurvesKept(c.slot, ch)) << ch;
            }
            // A first opening shows the editor's channel only.
            EXPECT_EQ(w.Selection().shown[1], 1);
            EXPECT_EQ(std::count(w.Selection().shown.begin(), w.Selection().shown.end(), 1), 1);
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                // An input exists below the input count; an output exists when its row is below
                // the output count.
                const bool exists = ch < 4 ? ch < c.inputs : ch - 4 < c.outputs;
                EXPECT_EQ(!w.ChannelButton(ch)->isHidden(), exists) << ch;
                // Clicking every other existing channel shows all traces, so each can be compared
                // with its fresh total.
                if (exists && ch != 1) {
                    w.ChannelClick(ch);
                }
            }
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                const bool exists = ch < 4 ? ch < c.inputs : ch - 4 < c.outputs;
                if (exists) {
                    EXPECT_LT(Gap(w.Traces().magnitude[static_cast<size_t>(ch)], FreshTotalMagnitude(s, c.slot, ch)), 1e-3)
                        << ch;
                } else {
                    // A channel the device lacks keeps a zero trace; point 100 is checked as a
                    // sample.
                    EXPECT_EQ(w.Traces().magnitude[static_cast<size_t>(ch)][100], 0.0f) << ch;
                }
            }
            // Input B cascaded into output 2, output 1 summed with output 4.
            w.InputAddClick(1, 1);
            w.OutputAddClick(3, 0);
            Curve cascaded = FreshTotalMagnitude(s, c.slot, 5);
            const Curve inputB = FreshTotalMagnitude(s, c.slot, 1);
            for (size_t i = 0; i < cascaded.size(); ++i) {
                // In cascade the dB values add. Going to linear and back through `Db` applies the
                // same -4000 floor to the expected curve.
                cascaded[i] = Db(std::pow(10.0, (static_cast<double>(cascaded[i]) + inputB[i]) / 20.0));
            }
            EXPECT_LT(Gap(w.Traces().magnitude[5], cascaded), 1e-3);
            Curve summed = FreshTotalMagnitude(s, c.slot, 4);
            const Curve out4 = FreshTotalMagnitude(s, c.slot, 7);
            for (size_t i = 0; i < summed.size(); ++i) {
                // Summed outputs add in linear magnitude; for example, two 0 dB traces give
                // 20*log10(2), about 6.02 dB.
                summed[i] = Db(std::pow(10.0, summed[i] / 20.0) + std::pow(10.0, out4[i] / 20.0));
            }
            EXPECT_LT(Gap(w.Traces().magnitude[4], summed), 1e-3);
            EXPECT_TRUE(w.SumNoticeShown());
            SavePicture(w, QString::fromLatin1(c.picture) + QStringLiteral("_en.png"));
            // The Spanish picture comes from a second window on the same slot and view record,
            // shown in phase. The language is set back to index 0 afterwards, so later checks and
            // the next case run in English.
            context.language.table.SetLanguageIndex(1);
            context.language.RefreshLanguage();
            FrmViewAll spanish(OverviewSetup{.session = &context.session,
                                             .names = &context.language.names,
                                             .view = &context.store.views[static_cast<size_t>(c.slot)],
                                             .plotMenu = []() -> QMenu* { return nullptr; },
                                             .icon = {}},
                               c.slot, 1);
            spanish.Plot()->PlotMenuItemSelected(1);
            SavePicture(spanish, QString::fromLatin1(c.picture) + QStringLiteral("_phase_es.png"));
            context.language.table.SetLanguageIndex(0);
            context.language.RefreshLanguage();
        };
        EXPECT_EQ(context.session.Curves().StorageBytes(c.slot), 0u) << "no window shows the device yet";
        // `Show` returns only after `runWindow` has run, so everything after this line sees the
        // closed window.
        overview.Show(c.slot, nullptr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(context.session.Curves().StorageBytes(c.slot), 0u) << "its curves went with the window";
        EXPECT_TRUE(emulator.Frames().empty()) << "the overview sends nothing";
        const OverviewViewState& view = context.store.views[static_cast<size_t>(c.slot)];
        // The view record stores the output addition with row first, `ViewOutputAddWord(0, 3)` for
        // `OutputAddClick(3, 0)`, while the input word keeps the click's order.
        EXPECT_EQ(view[ViewShownWord(0)], 1);
        EXPECT_EQ(view[ViewInputAddWord(1, 1)], 1);
        EXPECT_EQ(view[ViewOutputAddWord(0, 3)], 1);
    }
}

TEST_F(OverviewWindowTest, TheChoiceComesBackAndResetClearsItAfterAQuestion)
{
    ShapeChannels(1);
    // In this opening, channel 6 (output row 2) gets additions while its trace is hidden and shown
    // again.
    overview.runWindow = [](FrmViewAll& w) {
        w.ChannelClick(6);
        w.OutputAddClick(0, 2);
        EXPECT_EQ(w.OutputAddButton(0, 2)->myStatus(), 1);
        w.ChannelClick(6);
        EXPECT_EQ(w.OutputAddButton(0, 2)->myStatus(), 0) << "hidden trace: its row looks released";
        w.OutputAddClick(1, 2);
        // A click on a hidden row's button changes no stored choice.
        EXPECT_EQ(w.Selection().outputAdd[2][1], 0) << "ignored while the trace is hidden";
        w.ChannelClick(6);  // shown again: its row's additions come back
        EXPECT_EQ(w.OutputAddButton(0, 2)->myStatus(), 1);
        w.InputAddClick(0, 2);
        // A second input on the same output replaces the first, leaving only input 3 set.
        w.InputAddClick(3, 2);
        EXPECT_EQ(w.Selection().inputAdd[2], (std::array<int16_t, 4>{0, 0, 0, 1})) << "one input per output";
        EXPECT_TRUE(w.OutputAddButton(2, 2)->isHidden()) << "a row's own output is never offered";
    };
    overview.Show(1, nullptr);
    // The second opening starts from the choice saved by the first.
    overview.runWindow = [this](FrmViewAll& w) {
        EXPECT_EQ(w.Selection().shown[6], 1);
        EXPECT_EQ(w.Selection().inputAdd[2][3], 1);
        // Answering no leaves the choice untouched. Answering yes clears both the window's
        // selection and, once it closes, the stored view.
        messages.answer = kMessageNo;
        w.ResetClick();
        EXPECT_EQ(w.Selection().shown[6], 1);
        messages.answer = kMessageYes;
        w.ResetClick();
        EXPECT_EQ(messages.shown.back().title, QStringLiteral("RESET ALL"));
        EXPECT_EQ(w.Selection(), OverviewSelection{});
    };
    overview.Show(1, nullptr);
    EXPECT_EQ(context.store.views[1], OverviewViewState{});

    // A factory reset of the device also clears a stored choice set outside any window.
    context.store.views[1][ViewShownWord(3)] = 1;
    context.session.ResetDeviceToFactory(1);
    EXPECT_EQ(context.store.views[1], OverviewViewState{}) << "a factory reset clears the choice";
}

TEST_F(OverviewWindowTest, TheEditorsViewButtonOpensTheOverviewOfItsDevice)
{
    EditorAround around;
    EditorHost editors(context, around.Parts());
    // The editor's view button reaches the opener through `showOverview`, with the editor window
    // as the parent.
    around.showOverview = [this, &editors](int slot) { overview.Show(slot, editors.Window()); };
    int opened = 0;
    bool busy = false;
    overview.runWindow = [&](FrmViewAll& w) {
        ++opened;
        // Read inside the window, so it shows the session's busy flag as it is while the overview
        // is open.
        busy = context.session.Links().DialogBusyFlag;
        EXPECT_EQ(w.windowTitle(), GetLanguageText(QStringLiteral("StrViewAlllc")));
    };
    editors.Open(2);
    editors.Window()->PlotClickView();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(busy) << "announcements wait while it is open";
    editors.Window()->close();
}

} // namespace
} // namespace olvo::test
