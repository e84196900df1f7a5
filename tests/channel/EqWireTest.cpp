// The EQ, crossover and FIR commands and the editor's EQ handlers against the
// device emulator over loopback TCP: the bytes on the wire, what the image
// and the curves hold afterwards, and what the editor shows.

#include "channel/EqFixture.h"

#include "device/DeviceMemory.h"
#include "session/ChannelRecordCurves.h"
#include "support/FreshCurves.h"
#include "support/SessionTestAccess.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace olvo::test {
namespace {

class EqWireTest : public EqFixture {
protected:
    EqWireTest() { WithEmulator(); }

    void Band(int channel, int band, int type, int freq, int q, int gain)
    {
        const bool in = channel < 4;
        const int k = in ? channel : channel - 4;
        SetCell(in ? param::InputPeqType : param::OutputPeqType, k, band, static_cast<uint8_t>(type));
        SetCell(in ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh, k, band, static_cast<uint8_t>(freq >> 8));
        SetCell(in ? param::InputPeqFreqLow : param::OutputPeqFreqLow, k, band, static_cast<uint8_t>(freq & 0xFF));
        SetCell(in ? param::InputPeqQ : param::OutputPeqQ, k, band, static_cast<uint8_t>(q));
        SetCell(in ? param::InputPeqGain : param::OutputPeqGain, k, band, static_cast<uint8_t>(gain));
    }

    // The channel's total curve as the maths give it for the image as it is.
    Curve ExpectedTotal(int channel) { return FreshTotalMagnitude(session, kSlot, channel); }

    // Output 1's FIR crossover: FIR type 0, low pass at 2000 Hz.
    void LowPassFirOnOutput1()
    {
        Set(param::OutputFirXoverKind, 1, 0);
        SetCell(param::OutputFirXoverFreqA, 1, 0, 0x07);
        SetCell(param::OutputFirXoverFreqA, 1, 1, 0xD0);  // low pass at 2000 Hz
        Set(param::OutputFirXoverParam2, 1, 3);
    }

    std::vector<uint8_t> CommandsSent()
    {
        std::vector<uint8_t> out;
        for (const EmulatedFrame& f : emulator.Frames()) {
            out.push_back(f.command);
        }
        return out;
    }
};

TEST_F(EqWireTest, EveryBandTypeGoesOutAsStoredAndTheCurvesFollowTheMaths)
{
    // Type by type, with frequency, Q and gain at the ends of their ranges and
    // on the bypass bit; the frequency outside 20..20000 is corrected first.
    struct Case {
        int channel, band, type, freq, q, gain;
        Bytes frame;
    };
    std::vector<Case> cases;
    for (int type = 0; type <= 16; ++type) {
        const int band = type % 8;
        cases.push_back({type % 4, type, type, 20, 0, 0, Frame(9, {0, uint8_t(type % 4), uint8_t(type), uint8_t(type), 0, 20, 0, 0})});
        cases.push_back({4 + type % 8, band, type, 20000, 100, 60,
                         Frame(9, {1, uint8_t(type % 8), uint8_t(band), uint8_t(type), 78, 32, 100, 60})});
    }
    cases.push_back({1, 30, 0, 0, 56, 30, Frame(9, {0, 1, 30, 0, 0, 20, 56, 30})});              // 0 Hz -> 20
    cases.push_back({6, 3, 0, 20001, 16, 158, Frame(9, {1, 2, 3, 0, 78, 32, 16, 158})});          // 20001 -> 20000, bypassed
    cases.push_back({2, 12, 14, 1000, 50, 0x80 | 30, Frame(9, {0, 2, 12, 14, 3, 232, 50, 158})}); // notch, band off
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " band " << c.band << " type " << c.type);
        Band(c.channel, c.band, c.type, c.freq, c.q, c.gain);
        TakeFrames();
        eq.ApplyPeqBand(kSlot, c.channel, c.band);
        ASSERT_EQ(TakeFrames(), std::vector<Bytes>{c.frame});
        EXPECT_EQ(session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(c.channel)],
                  ExpectedTotal(c.channel));
    }
}

// A band shown with a stored frequency outside 20..20000 Hz has the shown
// value written into the image, whether the page is drawn whole or the band
// alone: the image (and every file saved from it) holds what the editor
// shows, and the next send carries the same. Showing sends nothing.
TEST_F(EqWireTest, AShownBandOutOfRangeIsCorrectedInTheImage)
{
    struct Case {
        const char* name;
        int channel, band, freq, shown;
        bool wholePage;
    };
    const Case cases[] = {
        {"20001 Hz on an output, the page", 6, 3, 20001, 20000, true},
        {"0 Hz on an input, the page", 1, 30, 0, 20, true},
        {"65535 Hz on an input, the band", 2, 7, 65535, 20000, false},
        {"19 Hz on an output, the band", 9, 0, 19, 20, false},
        {"20000 Hz stays", 5, 1, 20000, 20000, true},
        {"20 Hz stays", 0, 2, 20, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool in = c.channel < 4;
        const int k = in ? c.channel : c.channel - 4;
        const ParamField& high = in ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh;
        const ParamField& low = in ? param::InputPeqFreqLow : param::OutputPeqFreqLow;
        OpenEditor(c.wholePage ? 11 - c.channel : c.channel);
        display.eqView.calls.clear();
        Band(c.channel, c.band, 0, c.freq, 20, 30);
        TakeFrames();
        if (c.wholePage) {
            OpenEditor(c.channel);
            display.Draw(kSlot, [&](ChannelView&, EqView& v) { eq.ShowChannelEq(v, kSlot, c.channel); });
        }
        const std::string shown = "band " + std::to_string(in ? 0 : 1) + " " + std::to_string(c.band) + " 0 " +
                                  std::to_string(c.shown) + " ";
        EXPECT_TRUE(std::any_of(display.eqView.calls.begin(), display.eqView.calls.end(),
                                [&](const std::string& call) { return call.rfind(shown, 0) == 0; }))
            << shown;
        EXPECT_EQ(session.Parameters(kSlot).Cell(high, k, c.band), c.shown >> 8);
        EXPECT_EQ(session.Parameters(kSlot).Cell(low, k, c.band), c.shown & 0xFF);
        EXPECT_TRUE(TakeFrames().empty()) << "showing sends nothing";
        eq.ApplyPeqBand(kSlot, c.channel, c.band);
        EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(9, {uint8_t(in ? 0 : 1), uint8_t(k), uint8_t(c.band), 0,
                                                              uint8_t(c.shown >> 8), uint8_t(c.shown & 0xFF), 20, 30})});
    }
}

TEST_F(EqWireTest, BandCopiesGoOnlyToLinkedChannelsOfTheSameLayout)
{
    Link({0, 1, 2});
    Set(param::InputEqMode, 2, 2);
    Band(1, 5, 0, 1000, 20, 40);
    TakeFrames();
    eq.CopyPeqBandToLinked(kSlot, 1, 5);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(9, {0, 0, 5, 0, 3, 232, 20, 40})});
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputPeqGain, 2, 5), 0);

    // Output 5 in mode 3 with 6 in mode 0 and 7 in mode 3: only 7 takes it.
    Link({5, 6, 7});
    Set(param::OutputXoverMode, 1, 3);
    Set(param::OutputXoverMode, 3, 3);
    Band(5, 2, 0, 500, 10, 0x80 | 50);
    TakeFrames();
    eq.CopyPeqBandToLinked(kSlot, 5, 2);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(9, {1, 3, 2, 0, 1, 244, 10, 0xB2})});
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[3], 1);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[2], 0);
    EXPECT_EQ(session.Curves().Device(kSlot).TotalMagnitude[7], ExpectedTotal(7));
}

TEST_F(EqWireTest, EqBypassBitsFollowTheInputEqMode)
{
    struct Case {
        int mode, section;
        std::vector<Bytes> frames;
    };
    // Input 2 with byte 85 = bit 6 set (main section of a two-section mode off).
    const Case cases[] = {
        {0, 0, {Frame(8, {0, 2, 0})}}, {0, 1, {}},
        {1, 0, {Frame(8, {0, 6, 1})}}, {1, 1, {Frame(8, {0, 2, 0})}},
        {2, 0, {Frame(8, {0, 2, 0})}}, {2, 1, {}},
        {3, 0, {Frame(8, {0, 6, 1})}}, {3, 1, {Frame(8, {0, 2, 0})}},
        {7, 0, {}},  // a mode no device has sends nothing
    };
    OpenEditor(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " section " << c.section);
        Set(param::InputEqMode, 2, static_cast<uint8_t>(c.mode));
        Set(param::InputEqOnMask, 0, 0x40);
        TakeFrames();
        eq.ApplyInputEqBypass(kSlot, 2, c.section);
        EXPECT_EQ(TakeFrames(), c.frames);
    }
    // The editor shows the bypass of the mode's sections.
    display.eqView.calls.clear();
    Set(param::InputEqMode, 2, 1);
    EXPECT_TRUE(display.eqView.Has("button 0 0 0 OFF"));
    EXPECT_TRUE(display.eqView.Has("button 0 2 0 OFF"));

    // The output bypass copies whatever the crossover modes.
    Link({4, 9});
    Set(param::OutputXoverMode, 5, 2);
    Set(param::OutputEqOnMask, 0, 0x01);
    TakeFrames();
    eq.ApplyOutputEqBypass(kSlot, 4);
    eq.CopyOutputEqBypassToLinked(kSlot, 4);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(8, {1, 0, 1}), Frame(8, {1, 5, 1})}));
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[5], 1);
}

TEST_F(EqWireTest, CrossoverSectionsSendTheSlopeOfTheOutputsMode)
{
    OpenEditor(7);
    Set(param::OutputHpFreqHigh, 3, 0);
    Set(param::OutputHpFreqLow, 3, 80);
    Set(param::OutputLpFreqHigh, 3, 0x55);
    Set(param::OutputLpFreqLow, 3, 0xF0);  // 22000 Hz: no cap on an IIR low pass
    for (int mode : {0, 3}) {
        Set(param::OutputXoverMode, 3, static_cast<uint8_t>(mode));
        for (int slope = 0; slope <= 22; ++slope) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " slope " << slope);
            Set(mode == 0 ? param::OutputHpSlope : param::OutputHpShape, 3, static_cast<uint8_t>(slope));
            Set(mode == 0 ? param::OutputLpSlope : param::OutputLpShape, 3, static_cast<uint8_t>(22 - slope));
            Set(mode == 0 ? param::OutputHpShape : param::OutputHpSlope, 3, 9);  // the other mode's byte
            TakeFrames();
            eq.ApplyXoverFilters(kSlot, 7, 0);
            eq.ApplyXoverFilters(kSlot, 7, 1);
            EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(12, {3, 0, 0, 80, uint8_t(slope)}),
                                                        Frame(12, {3, 1, 0x55, 0xF0, uint8_t(22 - slope)})}));
            EXPECT_EQ(session.Curves().Device(kSlot).TotalMagnitude[7], ExpectedTotal(7));
        }
    }
    EXPECT_TRUE(display.eqView.Has("xfreq 1 22000"));
    // A slope code a device could report but no menu offers names nothing.
    Set(param::OutputHpShape, 3, 40);
    eq.ApplyXoverFilters(kSlot, 7, 0);
    EXPECT_TRUE(display.eqView.Has("xslope 0 ?"));
    for (int mode : {1, 2}) {
        Set(param::OutputXoverMode, 3, static_cast<uint8_t>(mode));
        TakeFrames();
        eq.ApplyXoverFilters(kSlot, 7, 0);
        EXPECT_TRUE(TakeFrames().empty());
    }
}

TEST_F(EqWireTest, IirSectionCopiesMarkTheTargetsEdited)
{
    Link({4, 5, 6});
    Set(param::OutputXoverMode, 1, 3);
    Set(param::OutputHpFreqLow, 0, 100);
    Set(param::OutputHpSlope, 0, 7);
    TakeFrames();
    eq.CopyXoverFiltersToLinked(kSlot, 4, 0);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(12, {2, 0, 0, 100, 7})});
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[2], 1);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 0);
}

TEST_F(EqWireTest, FirBypassShowsTheLatencyText)
{
    OpenEditor(6);
    Set(param::OutputFirLatencyHigh, 2, 912 >> 8);
    Set(param::OutputFirLatencyLow, 2, 912 & 0xFF);
    Set(param::OutputFirOnMask, 0, 0x04);
    TakeFrames();
    eq.ApplyFirBypass(kSlot, 6);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(33, {1, 2, 1})});
    EXPECT_TRUE(display.eqView.Has("button 2 1 0 OFF"));
    EXPECT_TRUE(display.eqView.Has("label 2 1 Latency = 0 ms"));
    Set(param::OutputFirOnMask, 0, 0);
    eq.ApplyFirBypass(kSlot, 6);
    EXPECT_TRUE(display.eqView.Has("label 1 7 18.97"));
    EXPECT_TRUE(display.eqView.Has("label 2 1 Latency = 18.97 ms"));
    EXPECT_EQ(FirLatencyText(0), QStringLiteral("Latency = 0 ms"));
    EXPECT_EQ(FirLatencyText(100), QStringLiteral("Latency = 2.08 ms"));

    // Inputs 0, 2 and 3 linked: the copy goes to 0, then 3.
    Link({0, 2, 3});
    Set(param::InputFirOnMask, 0, 0x04);
    TakeFrames();
    eq.CopyFirBypassToLinked(kSlot, 2);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(33, {0, 0, 1}), Frame(33, {0, 3, 1})}));
    EXPECT_EQ(Byte(706), 0x0D);
}

TEST_F(EqWireTest, CrossoverModesResetDesignAndUploadTheFirThenSendTheMode)
{
    OpenEditor(5);
    // Mode 2 with FIR type 0: 512 taps, designed, uploaded, then command 17.
    LowPassFirOnOutput1();
    TakeFrames();
    ASSERT_TRUE(eqHandlers.OutXoverModeItemSelected(kSlot, 2));
    std::vector<Bytes> frames = TakeFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), Frame(17, {1, 1, 2}));
    EXPECT_EQ(Byte(954 + 1), 2);
    EXPECT_EQ(Byte(1365 + 1) * 256 + Byte(1373 + 1), 512);
    const std::vector<uint8_t> taps = emulator.Memory(0, ChannelFirAddress(5), 1536);
    EXPECT_NE(taps, std::vector<uint8_t>(1536, 0));
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 1);
    // The editor's curve is the designed low pass.
    const Curve& firMagnitude = session.Curves().Device(kSlot).FirMagnitude[5];
    ASSERT_EQ(firMagnitude.size(), size_t(kCurvePoints));
    EXPECT_NEAR(firMagnitude[static_cast<size_t>(std::lround(500 / kAxisStepHz))], 0.0, 0.5);
    EXPECT_LT(firMagnitude[static_cast<size_t>(std::lround(6000 / kAxisStepHz))], -15.0);

    // Mode 3: FIR type 4, flat FIR named "FLAT", the unit impulse uploaded.
    ASSERT_TRUE(eqHandlers.OutXoverModeItemSelected(kSlot, 3));
    frames = TakeFrames();
    EXPECT_EQ(frames.back(), Frame(17, {1, 1, 3}));
    EXPECT_EQ(Byte(1526 + 1), 4);
    EXPECT_EQ(Byte(1365 + 1) * 256 + Byte(1373 + 1), 1);
    std::string name;
    for (int c = 0; c < 16; ++c) {
        name.push_back(static_cast<char>(Byte(1381 + 8 * c + 1)));
    }
    EXPECT_EQ(name, "FLAT            ");
    EXPECT_TRUE(display.eqView.Has("upper bands 0"));
    EXPECT_TRUE(display.eqView.Has("frame 19 1 915 510"));

    // Mode 0 sends only the mode; choosing the same mode again does nothing.
    ASSERT_TRUE(eqHandlers.OutXoverModeItemSelected(kSlot, 0));
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(17, {1, 1, 0})});
    EXPECT_FALSE(eqHandlers.OutXoverModeItemSelected(kSlot, 0));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(EqWireTest, AFirUploadsNewRecordsAreSignalledOnceBySession)
{
    OpenEditor(5);
    LowPassFirOnOutput1();
    QSignalSpy replaced(&session, &DeviceSession::ChannelFirChanged);
    // A listener sees the new taps in the image when the signal comes.
    const auto taps = [this] {
        std::vector<int32_t> out;
        for (int t = 0; t < kFirTapsPerChannel; ++t) {
            out.push_back(session.Work(kSlot).FirTap(t, 5));
        }
        return out;
    };
    const std::vector<int32_t> before = taps();
    std::vector<int32_t> atSignal;
    QObject::connect(&session, &DeviceSession::ChannelFirChanged, &session, [&](int, int) { atSignal = taps(); });

    // A missing tool: nothing designed, nothing changed, nothing said.
    EqCommandsSetup toolless{.session = &session, .view = &view, .names = &names};
    UseFirUpload(toolless, [this] { return EqFirTools{nullptr, &channelDesigner, &xoverDesigner}; });
    Set(param::OutputXoverMode, 1, 2);
    EXPECT_FALSE(toolless.designXoverFir(kSlot, 5));
    EXPECT_EQ(replaced.count(), 0);
    Set(param::OutputXoverMode, 1, 0);

    // Mode 2 designs and uploads the output's FIR: one signal for the taps.
    ASSERT_TRUE(eqHandlers.OutXoverModeItemSelected(kSlot, 2));
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(replaced.at(0), (QList<QVariant>{kSlot, 5}));
    EXPECT_NE(atSignal, before);
    EXPECT_EQ(atSignal, taps());
    EXPECT_NE(emulator.Memory(0, ChannelFirAddress(5), 1536), std::vector<uint8_t>(1536, 0));
}

TEST_F(EqWireTest, ZulCrossoverWritesItsBlocksAndCopiesTheWholeFir)
{
    OpenEditor(4);
    Link({4, 5, 6});
    Set(param::OutputXoverMode, 1, 1);
    Set(param::OutputLpFreqHigh, 0, 0x52);
    Set(param::OutputLpFreqLow, 0, 0x08);  // 21000 Hz
    Set(param::OutputHpFreqLow, 0, 100);
    Set(param::OutputLatency19Flag, 0, 7);
    Set(param::OutputLatency40Flag, 0, 12);
    Set(param::OutputLowLatencyMask, 0, 0x01);
    Set(param::OutputXoverMode, 0, 1);
    // Output 4 goes to mode 1 through its handler: the FIR is computed and uploaded.
    TakeFrames();
    eqHandlers.LoadHPLP(kSlot, 4, 0);
    EXPECT_EQ(Byte(1315) * 256 + Byte(1323), 20000);
    EXPECT_EQ(emulator.Memory(0, 1477 + 24, 1), std::vector<uint8_t>{78});
    EXPECT_EQ(emulator.Memory(0, 1477 + 32, 1), std::vector<uint8_t>{32});
    // Output 5 (mode 1) got every tap of output 4, not half of them; 6 (mode 0) nothing.
    for (int tap : {0, 255, 256, 511}) {
        EXPECT_EQ(session.Work(kSlot).FirTap(tap, 5), session.Work(kSlot).FirTap(tap, 4)) << tap;
    }
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(5), 1536), emulator.Memory(0, ChannelFirAddress(4), 1536));
    EXPECT_EQ(Byte(1363) & 0x03, 0x03);
    EXPECT_EQ(Byte(1291 + 2), 0);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 1);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[2], 0);
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), Frame(16, {1, 1}));
}

struct ZulCurveCase {
    const char* name;
    int hpCode, hpFreq, lpCode, lpFreq;
    bool shortLatency;
    double flatFrom, flatTo;   // where the design filters and the FIR add up to a pure delay
};

TEST_F(EqWireTest, AZulOutputShowsItsDesignFiltersWithTheirPhaseTakenOut)
{
    OpenEditor(4);
    const ZulCurveCase cases[] = {
        {"LR24 100 Hz / LR24 2 kHz", 7, 100, 7, 2000, false, 400, 500},
        {"high pass only, short latency", 7, 300, 0, 20000, true, 3000, 15000},
        {"all-pass pair low pass", 0, 20, 18, 1200, false, 20, 100},
    };
    const auto at = [](const Curve& c, double hz) { return c.at(static_cast<size_t>(std::lround(hz / kAxisStepHz))); };
    for (const ZulCurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(param::OutputLatency19Flag, 0, static_cast<uint8_t>(c.hpCode));
        Set(param::OutputLatency40Flag, 0, static_cast<uint8_t>(c.lpCode));
        Set(param::OutputHpFreqHigh, 0, static_cast<uint8_t>(c.hpFreq >> 8));
        Set(param::OutputHpFreqLow, 0, static_cast<uint8_t>(c.hpFreq));
        Set(param::OutputLpFreqHigh, 0, static_cast<uint8_t>(c.lpFreq >> 8));
        Set(param::OutputLpFreqLow, 0, static_cast<uint8_t>(c.lpFreq));
        Set(param::OutputLowLatencyMask, 0, c.shortLatency ? 0x01 : 0x00);
        Set(param::OutputXoverMode, 0, 1);
        eqHandlers.LoadHPLP(kSlot, 4, 0);
        const DeviceCurves& dc = session.Curves().Device(kSlot);
        const Curve& phase = dc.FirPhase[4];
        ASSERT_EQ(phase.size(), size_t(kCurvePoints));
        for (int i = 0; i < kCurvePoints; ++i) {
            const double f = AxisFrequency(i);
            if (f >= c.flatFrom && f <= c.flatTo) {
                ASSERT_NEAR(std::remainder(phase[i], 2 * M_PI), 0.0, 0.3) << f;
            }
        }
        if (c.hpCode == 7 && c.lpCode == 7) {
            // Two fourth-order Linkwitz-Riley sides: -42 dB an octave and a
            // half below the high pass, -51 dB two octaves above the low pass.
            const Curve& total = dc.TotalMagnitude[4];
            EXPECT_LT(at(total, 30) - at(total, 450), -30.0);
            EXPECT_LT(at(total, 8000) - at(total, 450), -40.0);
            EXPECT_NEAR(at(dc.FirMagnitude[4], 450), 0.0, 1.0);
        }
    }
}

TEST_F(EqWireTest, ReconcilesOfAnotherChannelLeaveTheShownCaptionsAlone)
{
    OpenEditor(4);
    ParameterRecord polled = session.Parameters(kSlot);
    polled.Elem(param::OutputXoverMode, 5) = 0;
    polled.Elem(param::OutputHpSlope, 5) = 6;
    Set(param::OutputXoverMode, 5, 2);
    display.eqView.calls.clear();
    TakeFrames();
    eq.ReconcileOutputXoverMode(kSlot, 9, 0, polled);
    EXPECT_TRUE(display.eqView.calls.empty());
    EXPECT_EQ(Byte(954 + 5), 0);
    EXPECT_EQ(Byte(1283 + 5), 6);
    EXPECT_TRUE(TakeFrames().empty());

    // A reconciled band of the shown channel is shown and sent back.
    polled = session.Parameters(kSlot);
    polled.Cell(param::OutputPeqGain, 0, 1) = 44;
    eq.ReconcilePeqBand(kSlot, 4, 1, polled);
    EXPECT_EQ(display.eqView.lastBand.gainText, QStringLiteral("7"));
    EXPECT_EQ(TakeFrames().size(), 1u);
}

TEST_F(EqWireTest, ModeZeroFamilyRuleSendsTheOtherSideItStores)
{
    OpenEditor(6);
    Set(param::OutputXoverMode, 2, 0);
    Set(param::OutputHpSlope, 2, 17);
    TakeFrames();
    eqHandlers.HpLpItemSelected(kSlot, 1, 7);
    EXPECT_EQ(Byte(1283 + 2), 7);
    const std::vector<Bytes> frames = TakeFrames();
    EXPECT_EQ(frames, (std::vector<Bytes>{Frame(12, {2, 1, 0, 0, 7}), Frame(12, {2, 0, 0, 0, 7})}));
}

TEST_F(EqWireTest, AnEqModeChangeSendsTheResetBandsItStores)
{
    OpenEditor(1);
    services.messages.answer = kMessageYes;
    TakeFrames();
    ASSERT_TRUE(eqHandlers.EqModeSelectedItem(kSlot, 3));
    const std::vector<uint8_t> sent = CommandsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 17), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 9), 31);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 8), 2);
    EXPECT_EQ(Byte(85) & 0x22, 0x22);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputPeqQ, 1, 0), 21);
}

TEST_F(EqWireTest, AKnobDragAgainstASlowDeviceSendsTheNewestValueOnly)
{
    // The handlers schedule a drag's send after the events already waiting,
    // as the editor does; moves arrive from the "hand" every millisecond
    // while the device takes 20 ms per answer.
    EqHandlersSetup setup = HandlersSetup();
    setup.schedule = [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); };
    EqHandlers handlers(setup, latencyChecks, pageEditor);
    OpenEditor(0);
    view.SetEditorChannel(kSlot, 0);
    emulator.SetFault(0, EmulatorFault::LateReply, -1, 20);
    TakeFrames();
    constexpr int kMoves = 200;
    std::atomic<bool> done{false};
    std::thread hand([&] {
        for (int m = 0; m < kMoves; ++m) {
            const int position = 1 + m % 61;
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      [&, position] { handlers.SliderMoved(kSlot, 3, position); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { done = true; });
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    hand.join();
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }
    const std::vector<Bytes> frames = TakeFrames();
    EXPECT_LT(frames.size(), static_cast<size_t>(kMoves / 4));
    ASSERT_FALSE(frames.empty());
    const int lastCode = 61 - (1 + (kMoves - 1) % 61);
    EXPECT_EQ(frames.back()[11], lastCode);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputPeqGain, 0, 3), lastCode);
}

} // namespace
} // namespace olvo::test
