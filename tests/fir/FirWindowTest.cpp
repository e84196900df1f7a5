// Both FIR windows driven as a user drives them, offscreen, with the device
// off line: what they show when they open, the view options and the read-out,
// a file load, the designer, the blink and the question on closing; the
// editor's buttons that open them; and pictures of every view in both
// languages.

#include "support/SessionTestAccess.h"
#include "FirWindowFixture.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "session/DeviceSession.h"

#include <QProgressBar>

#include <string>

namespace olvo::test {
namespace {

// The slot every test here puts its device in and opens its windows on.
constexpr int kSlot = 1;

class FirWindows : public FirWindowFixtureOf<EditorFixture> {
protected:
    // Input 1 gets the name "Stored" and a 0.5 impulse at tap 20, which the opening tests read
    // back as the title "Current FIR - Stored" and a response peak at index 20.
    FirWindows()
    {
        AddDevice(kSlot, 4);
        test::Access(context.session).Images().Work(kSlot).FirNames[1] = "Stored";
        PutImpulse(kSlot, 1, 20, 0.5);
    }

    // Creates the pictures folder before saving; a failed save fails the test.
    void SavePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OLVO_FIR_PICTURES));
        EXPECT_TRUE(w.grab().save(QStringLiteral(OLVO_FIR_PICTURES "/") + name));
    }
    // The output's stored design fields.
    void StoreDesign(int channel, int type, int hp, int lp)
    {
        ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
        // Channels 4 to 7 are outputs 0 to 3; e.g. channel 6 is output 2.
        const int o = channel - 4;
        r.Elem(param::OutputFirXoverKind, o) = static_cast<uint8_t>(type);
        // Each frequency goes high byte first, e.g. 4000 = 0x0FA0 gives cells 15 and 160; hp is
        // the one the window shows as frequency 0.
        r.Cell(param::OutputFirXoverFreqB, o, 0) = static_cast<uint8_t>(hp >> 8);
        r.Cell(param::OutputFirXoverFreqB, o, 1) = static_cast<uint8_t>(hp);
        r.Cell(param::OutputFirXoverFreqA, o, 0) = static_cast<uint8_t>(lp >> 8);
        r.Cell(param::OutputFirXoverFreqA, o, 1) = static_cast<uint8_t>(lp);
        r.Elem(param::OutputFirTapsHigh, o) = 2;   // 512 taps
        r.Elem(param::OutputFirTapsLow, o) = 0;
        r.Elem(param::OutputFirXoverParam2, o) = 1;    // Kaiser
        r.Elem(param::OutputFirXoverParam1, o) = 59;   // 80 dB
    }
};

TEST_F(FirWindows, TheInputWindowOpensOnTheChannelsFirInTheMagnitudeView)
{
    FormExternalFIRPhase w(Setup(kSlot, 1), *this);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Current FIR - Stored"));
    EXPECT_EQ(w.Fir().count, kFirTapsPerChannel);
    EXPECT_EQ(w.Fir().codes[20], EncodeFirTapCode(0.5));
    // The peak follows the impulse the fixture put at tap 20.
    EXPECT_EQ(w.Response().peakIndex, 20);
    EXPECT_EQ(w.View().graphKind, kFirMagnitude);
    EXPECT_EQ(w.View().scaleXMode, 1);
    EXPECT_EQ(w.View().zoomYIndex, 2);
    EXPECT_EQ(w.View().phaseMode, 0);
    EXPECT_EQ(w.View().thresholdDb, kFirStartThresholdDb);
    EXPECT_EQ(w.ThresholdText(), QStringLiteral("-70"));
    EXPECT_FALSE(w.StoreShown());
    EXPECT_FALSE(w.FirNotStored());
    for (const char* frame : {"FrameScaleX", "FrameModePhase", "FrameZoomY", "FrameModeLatency", "FrameThrPhase"}) {
        EXPECT_FALSE(w.FrameShown(QString::fromLatin1(frame))) << frame;
    }
    // Nothing to store: closing asks nothing.
    w.show();
    w.close();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(w.isHidden());
}

TEST_F(FirWindows, ViewOptionsShowTheirFramesAndRedrawThePlot)
{
    FormExternalFIRPhase w(Setup(kSlot, 1), *this);
    // The phase view shows the scale, phase-mode and latency frames; the Y zoom frame only shows
    // once phase mode 1 is chosen.
    w.OptionGraphClick(kFirPhase);
    EXPECT_EQ(w.View().graphKind, kFirPhase);
    EXPECT_TRUE(w.FrameShown(QStringLiteral("FrameScaleX")));
    EXPECT_TRUE(w.FrameShown(QStringLiteral("FrameModePhase")));
    EXPECT_TRUE(w.FrameShown(QStringLiteral("FrameModeLatency")));
    EXPECT_FALSE(w.FrameShown(QStringLiteral("FrameZoomY")));
    w.ModePhaseClick(1);
    EXPECT_TRUE(w.FrameShown(QStringLiteral("FrameZoomY")));
    w.ZoomYClick(0);
    // Grabbing paints the plot, which fills Picture() before its labels are read.
    w.Plot()->grab();
    EXPECT_EQ(w.Plot()->Picture().valueLabels[0].text, QStringLiteral("+100"));
    w.ModePhaseClick(0);
    EXPECT_FALSE(w.FrameShown(QStringLiteral("FrameZoomY")));
    w.ModePhaseClick(1);
    // Switching the phase mode back and forth leaves the zoom index chosen earlier.
    EXPECT_EQ(w.View().zoomYIndex, 0);   // kept while the phase was wrapped

    w.LatencyClick(true);
    EXPECT_EQ(w.View().removeLatency, 1);
    // The two slider ends checked here give 0 -> -40 dB and 40 -> -80 dB, and the text follows the
    // value.
    w.SliderThrPhaseChanged(0);
    EXPECT_EQ(w.View().thresholdDb, -40.0);
    EXPECT_EQ(w.ThresholdText(), QStringLiteral("-40"));
    w.SliderThrPhaseChanged(40);
    EXPECT_EQ(w.View().thresholdDb, -80.0);

    w.OptionGraphClick(kFirGroupDelay);
    EXPECT_FALSE(w.FrameShown(QStringLiteral("FrameScaleX")));
    EXPECT_FALSE(w.FrameShown(QStringLiteral("FrameZoomY")));
    EXPECT_EQ(w.View().removeLatency, 1);   // options outlive the view

    // The read-out shows while a button is held on the picture.
    FirPlotView& plot = *w.Plot();
    plot.grab();
    // Moving with no button held shows no read-out.
    plot.PictureMouseMove(QPointF(10, 10));
    EXPECT_FALSE(plot.ReadoutVisible());
    // Pressing at the left edge, a twelfth down the picture, reads 10 Hz and 9 ms.
    plot.PictureMousePress(QPointF(0, plot.PictureRect().height() / 12.0));
    EXPECT_TRUE(plot.ReadoutVisible());
    EXPECT_EQ(plot.ReadoutText(), QStringLiteral("9ms; 10Hz"));
    // Past the right edge and above the top the read-out is held to the picture's edges: 20000 Hz
    // and 10 ms.
    plot.PictureMouseMove(QPointF(plot.PictureRect().width() + 50, -20));
    EXPECT_EQ(plot.ReadoutText(), QStringLiteral("10ms; 20000Hz"));
    plot.PictureMouseRelease();
    EXPECT_FALSE(plot.ReadoutVisible());
}

TEST_F(FirWindows, AFileLoadShowsTheNewFirAndABadOneLeavesTheWindowAsItWas)
{
    FormExternalFIRPhase w(Setup(kSlot, 1), *this);
    // "abc" is not a number, so the load is refused with the wrong-format message and the window
    // keeps the stored FIR, its title and no store button.
    Choose(QStringLiteral("Broken.csv"), "0.5;abc;0.25");
    w.LoadClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrWrongFileFormat")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Current FIR - Stored"));
    EXPECT_EQ(w.Fir().codes[20], EncodeFirTapCode(0.5));
    EXPECT_FALSE(w.FirNotStored());
    EXPECT_FALSE(w.StoreShown());

    Choose(QStringLiteral("a very long file title.txt"), Coefficients(300));
    w.LoadClick();
    // The file title is cut to its first 13 characters and padded with blanks to 16, and the
    // window title carries that padded name.
    EXPECT_EQ(w.FirName(), QStringLiteral("a very long f   "));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Imported FIR - a very long f    - Taps = 300"));
    EXPECT_EQ(w.Fir().count, 300);
    // Tap 299 is odd, so Coefficients gave it a negative sign.
    EXPECT_EQ(w.Fir().codes[299], EncodeFirTapCode(0.9 * std::pow(0.97, 299) * -1));
    // Taps past the loaded count are zero.
    EXPECT_EQ(w.Fir().codes[300], 0);
    EXPECT_EQ(w.Response().peakIndex, 0);
    EXPECT_TRUE(w.FirNotStored());
    EXPECT_TRUE(w.StoreShown());

    // A later bad file changes nothing of the loaded FIR.
    Choose(QStringLiteral("Too many.txt"), Coefficients(513));
    w.LoadClick();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Please load a file with 512 taps or less."));
    EXPECT_EQ(w.Fir().count, 300);
    EXPECT_EQ(w.FirName(), QStringLiteral("a very long f   "));

    // A ".saf" saved from an imported FIR marks the device's program.
    EXPECT_EQ(context.session.Parameters(kSlot)[param::FirOriginFlag.record], 0);
    SafFirData saf;
    saf.marker = 'A';
    saf.taps = {EncodeFirTapCode(0.25), EncodeFirTapCode(0.5)};
    Choose(QStringLiteral("mark.saf"), *WriteSafFirFile(saf));
    w.LoadClick();
    EXPECT_EQ(w.Fir().count, 2);
    EXPECT_EQ(context.session.Parameters(kSlot)[param::FirOriginFlag.record], 1);
}

TEST_F(FirWindows, AnUnstoredFirBlinksAndClosingAsksFirst)
{
    FormExternalFIRPhase w(Setup(kSlot, 1), *this);
    // Before a load there is nothing unstored, so a tick leaves the store button dark.
    w.BlinkTick();
    EXPECT_FALSE(w.StoreLit());
    Choose(QStringLiteral("two.txt"), "0.5\n0.25\n");
    w.LoadClick();
    std::vector<bool> lit;
    for (int k = 0; k < 4; ++k) {
        w.BlinkTick();
        lit.push_back(w.StoreLit());
    }
    // After the load each tick toggles the button, starting lit.
    EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false}));

    w.show();
    messages.answer = kMessageNo;
    w.close();
    // Closing with an unstored FIR asks Yes/No; No keeps the window and the loaded FIR, Yes closes
    // it.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrAreyuoSure")));
    EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrExitFIRnotimported")));
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Fir().count, 2);
    messages.answer = kMessageYes;
    w.close();
    EXPECT_TRUE(w.isHidden());
    // Nothing went anywhere: the image keeps its FIR.
    EXPECT_EQ(context.session.Work(kSlot).FirTap(20, 1), EncodeFirTapCode(0.5));
}

TEST_F(FirWindows, TheOutputWindowOffersTypesOrOnlyALoadByCrossoverMode)
{
    // Output 2 (channel 6) in crossover mode 3 offers only a load, with type 4 lit from the stored
    // design.
    test::Access(context.session).Images().Parameters(kSlot).Elem(param::OutputXoverMode, 2) = 3;
    StoreDesign(6, 4, 250, 1000);
    {
        FormExternalFIRPhaseOut w(Setup(kSlot, 6), *this);
        EXPECT_TRUE(w.LoadButtonShown());
        EXPECT_FALSE(w.TypeButtonsShown());
        EXPECT_FALSE(w.ListsShown());
        EXPECT_FALSE(w.FrequencyShown(0));
        EXPECT_FALSE(w.FrequencyShown(1));
        EXPECT_EQ(w.LitType(), 4);
    }
    // In mode 2 the type buttons, lists and both frequencies show the stored design; tapsIndex 8
    // is the 512 taps StoreDesign writes.
    test::Access(context.session).Images().Parameters(kSlot).Elem(param::OutputXoverMode, 2) = 2;
    StoreDesign(6, 2, 300, 4000);
    FormExternalFIRPhaseOut w(Setup(kSlot, 6), *this);
    EXPECT_FALSE(w.LoadButtonShown());
    EXPECT_TRUE(w.TypeButtonsShown());
    EXPECT_TRUE(w.ListsShown());
    EXPECT_EQ(w.FrequencyText(0), QStringLiteral("300"));
    EXPECT_EQ(w.FrequencyText(1), QStringLiteral("4000"));
    EXPECT_EQ(w.LitType(), 2);
    EXPECT_EQ(w.Fields().tapsIndex, 8);
    EXPECT_FALSE(w.StoreShown());
}

TEST_F(FirWindows, TheDesignerDesignsOnEveryChangeAndKeepsTheLastGoodDesign)
{
    StoreDesign(4, 0, 250, 1000);
    FormExternalFIRPhaseOut w(Setup(kSlot, 4), *this);
    // Clicking the type already shown designs nothing, so there is still nothing to store.
    w.TypeClick(0);   // the type shown: nothing
    EXPECT_FALSE(w.StoreShown());

    // High Pass designs at once with the stored 512 taps and shows only frequency 0.
    w.TypeClick(1);
    EXPECT_EQ(w.LitType(), 1);
    EXPECT_EQ(w.FirName(), QStringLiteral("High Pass"));
    EXPECT_TRUE(w.FrequencyShown(0));
    EXPECT_FALSE(w.FrequencyShown(1));
    EXPECT_TRUE(w.FirNotStored());
    EXPECT_TRUE(w.StoreShown());
    EXPECT_EQ(w.Fir().count, 512);

    // Entries are held to 250..20000: 100 becomes 250, 30000 becomes 20000.
    w.FrequencyEnter(0, QStringLiteral("100"));
    EXPECT_EQ(w.FrequencyText(0), QStringLiteral("250"));
    w.FrequencyEnter(0, QStringLiteral("30000"));
    EXPECT_EQ(w.FrequencyText(0), QStringLiteral("20000"));
    EXPECT_EQ(w.Fields().highPassHz, 20000);
    // A non-number is refused with a message and the last good value stays.
    w.FrequencyEnter(0, QStringLiteral("-"));
    EXPECT_EQ(messages.shown.back().text, GetLanguageText(QStringLiteral("StrWrongValue")));
    EXPECT_EQ(w.FrequencyText(0), QStringLiteral("20000"));

    w.WindowClick(4);   // Hamming fixes 53 dB
    EXPECT_EQ(w.AttenuationSelection(), 32);
    EXPECT_FALSE(w.AttenuationEnabled());
    w.WindowClick(1);   // Kaiser lets the user choose, from 80 dB
    EXPECT_EQ(w.AttenuationSelection(), 59);
    EXPECT_TRUE(w.AttenuationEnabled());
    // Taps button 0 redesigns with 256 taps.
    w.TapsClick(0);
    EXPECT_EQ(w.Fir().count, 256);
    EXPECT_EQ(w.Fields().tapsIndex, 0);

    // A band whose edges meet is refused: the FIR, its type and name stay.
    w.FrequencyEnter(0, QStringLiteral("20000"));
    const FirTapSet before = w.Fir();
    const size_t shown = messages.shown.size();
    // The refusal leaves both the lit and the shown type at 1 and the 256-tap FIR as it was.
    w.TypeClick(2);
    ASSERT_EQ(messages.shown.size(), shown + 1);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Wrong XOver paramaters"));
    EXPECT_EQ(w.LitType(), 1);
    EXPECT_EQ(w.ShownType(), 1);
    EXPECT_EQ(w.FirName(), QStringLiteral("High Pass"));
    EXPECT_EQ(w.Fir().codes, before.codes);
    EXPECT_EQ(w.Fir().count, 256);
}

TEST_F(FirWindows, ARefusedDesignRightAfterOpeningLeavesNothingToStore)
{
    // Both edges at 20000 make any design of this band refuse.
    StoreDesign(5, 2, 20000, 20000);
    FormExternalFIRPhaseOut w(Setup(kSlot, 5), *this);
    const FirTapSet before = w.Fir();
    // The refused design right after opening leaves the window on the channel's FIR with nothing
    // to store.
    w.TapsClick(3);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Wrong XOver paramaters"));
    EXPECT_FALSE(w.FirNotStored());
    EXPECT_FALSE(w.StoreShown());
    EXPECT_EQ(w.Fir().codes, before.codes);

    // Leaving an import for a design takes the tap count the output holds.
    Choose(QStringLiteral("short.txt"), Coefficients(40));
    // Type 4 opens the file dialog, which the fixture answers with the file written just before.
    w.TypeClick(4);
    EXPECT_EQ(w.LitType(), 4);
    EXPECT_FALSE(w.ListsShown());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Imported FIR - short - Taps = 40"));
    w.TypeClick(0);
    EXPECT_EQ(w.Fields().tapsIndex, 8);
    EXPECT_EQ(w.Fir().count, 512);
}

TEST_F(FirWindows, TheEditorOpensTheWindowOfTheShownChannelAndRefreshesAfterIt)
{
    FrmEditDevice& e = Open(kSlot, 4);
    std::vector<std::pair<int, int>> opened;
    std::vector<bool> busy;
    // Stands in for the input window: records the slot and channel, notes that the session's
    // dialog-busy flag is set while it is open, and sets a name as a store would.
    around.showInputFirWindow = [&](int slot, int channel) {
        opened.emplace_back(slot, channel);
        busy.push_back(context.session.Links().DialogBusyFlag);
        // What a store leaves in the image.
        context.session.SetFirName(slot, 1, "New one");
    };
    around.showOutputFirWindow = [&](int slot, int channel) {
        opened.emplace_back(slot, channel);
        EXPECT_EQ(e.UCBtnFirEdit->myStatus(), 1);
    };
    // Page 1 shows input 1, so its load picture opens input 1's window.
    emit e.UCBtnPage[1]->Click();
    emit e.ImageLoadInpFirext[1]->Clicked();
    // The strip's FIR label shows the new name once the window returns.
    EXPECT_EQ(e.LabelinpFIrInfoIn[0]->Caption(), QStringLiteral("New one"));
    emit e.UCBtnPage[5]->Click();
    // The FIR edit button reads status 1 while the output window is open and 0 after it.
    emit e.UCBtnFirEdit->Click();
    EXPECT_EQ(e.UCBtnFirEdit->myStatus(), 0);
    // The load picture of an output strip opens the output's own window.
    emit e.ImageLoadInpFirext[1]->Clicked();
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{kSlot, 1}, {kSlot, 5}, {kSlot, 5}}));
    EXPECT_EQ(busy, std::vector<bool>{true});
    // The busy flag is cleared again once the window returns.
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    if (host.Window()) host.Window()->close();
}

// Pictures of both windows in every view, in both languages.
struct PictureCase {
    const char* name;
    int kind;
    int phaseMode;
    int scaleX;
};

// The parameter is the language: 0 English, 1 Spanish.
class FirPictures : public FirWindows, public ::testing::WithParamInterface<int> {};

TEST_P(FirPictures, OfEveryViewWithALoadedFir)
{
    const int language = GetParam();
    // Language 0 is taken as is; only the other one is chosen.
    if (language != 0) {
        ASSERT_TRUE(context.language.Choose(language));
    }
    const char* suffix = language == 0 ? "en" : "es";
    StoreDesign(7, 2, 250, 4000);
    FormExternalFIRPhaseOut out(Setup(kSlot, 7), *this);
    // Clicking type 0 first makes the click on type 2 a change, so the output window designs a FIR
    // to draw.
    out.TypeClick(0);
    out.TypeClick(2);
    FormExternalFIRPhase in(Setup(kSlot, 1), *this);
    Choose(QStringLiteral("Room correction.txt"), Coefficients(300));
    in.LoadClick();
    ASSERT_TRUE(in.StoreShown());
    const PictureCase views[] = {{"magnitude", kFirMagnitude, 0, 1},
                                 {"phase_wrapped", kFirPhase, 0, 1},
                                 {"phase_unwrapped_linear", kFirPhase, 1, 0},
                                 {"group_delay", kFirGroupDelay, 0, 1}};
    for (const PictureCase& v : views) {
        // Both windows take the same view clicks through their common FirWindow base.
        for (FirWindow* w : std::initializer_list<FirWindow*>{&out, &in}) {
            w->OptionGraphClick(v.kind);
            w->ModePhaseClick(v.phaseMode);
            w->ScaleXClick(v.scaleX);
            w->ZoomYClick(1);
            const char* which = w == &out ? "output" : "input";
            SavePicture(*w, QStringLiteral("%1_%2_%3.png").arg(QLatin1String(which), QLatin1String(v.name),
                                                                QLatin1String(suffix)));
            // Every view of both windows must have drawn a curve.
            EXPECT_FALSE(w->Plot()->Picture().curve.empty()) << which << " " << v.name;
        }
    }
    // No step of the picture run may raise a message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, FirPictures, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "English" : "Spanish"); });

} // namespace
} // namespace olvo::test
