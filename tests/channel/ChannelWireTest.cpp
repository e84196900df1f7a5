// The channel commands and handlers against the device emulator over
// loopback TCP, through the session's real link: the bytes on the wire.

#include "channel/ChannelFixture.h"

#include "device/DeviceSettings.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <functional>

namespace olvo::test {
namespace {

// Every case in this suite starts with the device on line on the emulator, so each command that
// reaches the link turns up as a frame from TakeFrames.
class ChannelWireTest : public ChannelFixture {
protected:
    // WithEmulator asserts on the listening port and on the connect result, so a failed connect
    // ends the setup before any case body runs.
    ChannelWireTest() { WithEmulator(); }
};

// The long compressor frame: nine payload bytes instead of eight parameters.
Bytes CompressorFrame(std::initializer_list<uint8_t> payload)
{
    // Byte 3 carries the command, the byte the other cases inspect to tell frames apart: 10 for
    // this long compressor frame, 20 for a poll's reads, 21 for a memory write.
    Bytes f{0xF0, 0x90, kAddress, 10};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0xF7);
    return f;
}

TEST_F(ChannelWireTest, EachBlockSendsItsCommandFromTheImage)
{
    // Each case stores values with ImageOnly writes, which send nothing, then calls one Apply
    // command, which must put exactly one frame on the wire built from the stored values.
    struct Case {
        const char* name;
        std::function<void()> run;
        Bytes frame;
    };
    const Case cases[] = {
        {"mute input 2", [&] { Set(param::InputMuteMask, 0, 0x04); commands.ApplyMute(kSlot, 2); },
         Frame(3, {0, 2, 1})},
        {"mute of the editor's channel (12 = output 6)",
         [&] {
             // Channel 12 stands for the editor's channel, here channel 6, which goes out as
             // output index 2 and reads bit 2 of the output mute mask.
             view.SetEditorChannel(kSlot, 6);
             Set(param::OutputMuteMask, 0, 0x04);
             commands.ApplyMute(kSlot, 12);
         },
         Frame(3, {1, 2, 1})},
        {"gain input 1, code 450", [&] { Set(param::InputGainHigh, 1, 0x01); Set(param::InputGainLow, 1, 0xC2);
                                          // Code 450 is 0x01C2, split over the high and low image
                                          // bytes, and the frame carries high then low.
                                          commands.ApplyGain(kSlot, 1); },
         Frame(4, {0, 1, 0x01, 0xC2})},
        {"gain output 6 at the top, code 720",
         [&] { Set(param::OutputGainHigh, 2, 0x02); Set(param::OutputGainLow, 2, 0xD0); commands.ApplyGain(kSlot, 6); },
         Frame(4, {1, 2, 0x02, 0xD0})},
        {"gain code below the range goes out as stored",
         [&] { Set(param::InputGainHigh, 0, 0x01); Set(param::InputGainLow, 0, 0x00); commands.ApplyGain(kSlot, 0); },
         Frame(4, {0, 0, 0x01, 0x00})},
        {"polarity output 10", [&] { Set(param::OutputPolarityMask, 0, 0x40); commands.ApplyPolarity(kSlot, 10); },
         Frame(5, {1, 6, 1})},
        {"noise gate input 2",
         [&] { Set(param::InputGateThreshold, 2, 40); Set(param::InputGateTimeA, 2, 5);
               // The gate frame carries the two time bytes before the threshold: channel 2, then 5
               // and 0x8C, then 40.
               Set(param::InputGateTimeB, 2, 0x8C); commands.ApplyNoiseGate(kSlot, 2); },
         Frame(13, {2, 5, 0x8C, 40})},
        {"loudness filter input 0",
         [&] { Set(param::InputLoudness1, 0, 0x32); Set(param::InputLoudness2, 0, 100); Set(param::InputLoudness3, 0, 2);
               Set(param::InputLoudness4, 0, 2); commands.ApplyLoudnessFilter(kSlot, 0); },
         Frame(34, {0, 0x32, 100, 2, 2})},
        {"compressor input 1 (long command)",
         [&] { Set(param::InputCompThreshold, 1, 40); Set(param::InputCompRatio, 1, 12);
               Set(param::InputCompAttack, 1, 0x85); Set(param::InputCompRelease, 1, 2);
               Set(param::InputCompByte5, 1, 50); Set(param::InputCompMakeup, 1, 30);
               // The nine payload bytes go out as input or output flag, channel, ratio, attack,
               // threshold, release, byte five, make-up and a trailing zero, which is not the
               // order the fields are set in.
               commands.ApplyCompressor(kSlot, 1); },
         CompressorFrame({0, 1, 12, 0x85, 40, 2, 50, 30, 0})},
        {"compressor output 11", [&] { Set(param::OutputCompThreshold, 7, 200); commands.ApplyCompressor(kSlot, 11); },
         CompressorFrame({1, 7, 0, 0, 200, 0, 0, 0, 0})},
        {"peak limiter output 5",
         [&] { Set(param::OutputLimThreshold, 1, 60); Set(param::OutputLimAttack, 1, 10);
               // The limiter frame carries attack and release before the threshold, as the gate
               // frame does.
               Set(param::OutputLimRelease, 1, 0x14); commands.ApplyLimiter(kSlot, 5); },
         Frame(11, {1, 10, 0x14, 60})},
        {"hard limiter output 8",
         [&] { Set(param::OutputHardLimit, 4, 2); Set(param::OutputHardLimitText, 4, 1);
               commands.ApplyHardLimiter(kSlot, 8); },
         Frame(18, {4, 2, 1})},
        {"hard limiter output 8 with clip prevention",
         [&] { session.SetSettingsByte(kSlot, SettingsFieldId::PreventClip, 0, 1, WriteMode::ImageOnly);
               // With the PreventClip settings byte set, the same stored limit of 2 goes out as 4.
               commands.ApplyHardLimiter(kSlot, 8); },
         Frame(18, {4, 4, 1})},
        {"delay input 0: 1 ms and 24 samples",
         [&] { Set(param::InputDelayLow, 0, 1); Set(param::InputDelayFine, 0, 24); commands.ApplyDelay(kSlot, 0); },
         Frame(6, {0, 0, 0, 1, 24})},
        {"delay output 7 above 200 ms goes out as 200",
         [&] { Set(param::OutputDelayHigh, 3, 0x02); Set(param::OutputDelayLow, 3, 0x58);
               // 0x0258 is 600 ms on output 3, above the 200 ms output cap, so the frame carries 0
               // and 200, and the capped value is also stored.
               Set(param::OutputDelayFine, 3, 5); commands.ApplyDelay(kSlot, 7); },
         Frame(6, {1, 3, 0, 200, 5})},
        {"routing cell 13: input 1 to output 3", [&] { SetCell(param::RoutingMatrix, 3, 1, 0x9E);
                                                       commands.ApplyRouting(kSlot, 13); },
         Frame(7, {0, 1, 3, 0x9E})},
        {"routing crossing off keeps its mix value", [&] { SetCell(param::RoutingMatrix, 0, 0, 100);
                                                           commands.ApplyRouting(kSlot, 0); },
         Frame(7, {0, 0, 0, 100})},
        {"output sum cell 10: row 2 into column 1", [&] { SetCell(param::OutputSumMatrix, 2, 1, 0x8A);
                                                          commands.ApplyOutputSum(kSlot, 10); },
         Frame(7, {1, 2, 1, 0x8A})},
        {"input EQ mode", [&] { Set(param::InputEqMode, 1, 3); commands.ApplyInputEqMode(kSlot, 1); },
         Frame(17, {0, 1, 3})},
    };
    // All cases share one image and one emulator; TakeFrames empties the received frames, so each
    // case sees only its own frame.
    for (const Case& c : cases) {
        c.run();
        const std::vector<Bytes> frames = TakeFrames();
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0], c.frame) << c.name;
        EXPECT_EQ(session.LastResult(), RequestResult::Ok) << c.name;
    }
    // Only the output delay's cap and nothing else wrote the image.
    EXPECT_EQ(Byte(932), 0);
    // Output delay low bytes start at 937 and high bytes at 929, so 940 and 932 are output 3's low
    // and high bytes after the cap.
    EXPECT_EQ(Byte(940), 200);
    EXPECT_EQ(Byte(1666), 2);
}

TEST_F(ChannelWireTest, TypedValuesGoOutQuantisedAndClamped)
{
    // Each case opens the editor on its page, types text through a handler and expects true plus
    // one frame built from the quantised, clamped value.
    struct Case {
        const char* name;
        int page;
        std::function<bool()> type;
        Bytes frame;
    };
    // Gain code 600 is 0.0 dB at 0.1 dB per code, so "15" clamps to the top 720 (0x02D0), "-30" to
    // the bottom 420 (0x01A4), "0.04" rounds to 600, "0,06" with a comma to 601, and " -17.9 "
    // with spaces to 421.
    auto gain = [&](const char* text) { return [this, text] { return handlers.GainTyped(kSlot, 12, text); }; };
    // "12.5" is 12 ms plus 24 fine samples; "1000" clamps to 600 ms (0x0258) and fine 47 on an
    // input, to 200 ms and 47 on an output; "-5" gives all zeros; "250" in metres reaches the same
    // input maximum.
    auto delay = [&](const char* text) { return [this, text] { return handlers.DelayTyped(kSlot, text); }; };
    // The compressor threshold code is 5 × (dB + 20): "-10" gives 50, "25" clamps to 200, and
    // "-9,85" gives 50.75, rounded to 51.
    auto dyn = [&](DynamicsControl control, int item, const char* text) {
        return [this, control, item, text] { return handlers.DynamicsTyped(kSlot, control, item, text); };
    };
    // The cases run in order on one image, so later frames carry values earlier cases stored:
    // threshold 51 stays in every later input compressor frame, and 0x89 in the limiter threshold
    // case is the attack stored one case before.
    const Case cases[] = {
        {"gain above the range", 0, gain("15"), Frame(4, {0, 0, 0x02, 0xD0})},
        {"gain below the range", 0, gain("-30"), Frame(4, {0, 0, 0x01, 0xA4})},
        {"gain nearer to 0.0", 0, gain("0.04"), Frame(4, {0, 0, 0x02, 0x58})},
        {"gain nearer to 0.1, comma", 0, gain("0,06"), Frame(4, {0, 0, 0x02, 0x59})},
        {"gain on an output page", 5, gain(" -17.9 "), Frame(4, {1, 1, 0x01, 0xA5})},
        {"gate threshold above -45", 0, dyn(DynamicsControl::Gate, 0, "-20"), Frame(13, {0, 0, 0, 6})},
        {"gate threshold below -80", 0, dyn(DynamicsControl::Gate, 0, "-100"), Frame(13, {0, 0, 0, 0})},
        {"gate release keeps the bypass bit", 1,
         [&] { Set(param::InputGateTimeB, 1, 0x80); return handlers.DynamicsTyped(kSlot, DynamicsControl::Gate, 1, "1000"); },
         Frame(13, {1, 0, 0x80 | 28, 0})},
        {"loudness boost above 10 dB", 0, dyn(DynamicsControl::Loudness, 1, "12"), Frame(34, {0, 0, 100, 0, 0})},
        {"compressor threshold at -10", 0, dyn(DynamicsControl::Compressor, 0, "-10"),
         CompressorFrame({0, 0, 0, 0, 50, 0, 0, 0, 0})},
        {"compressor threshold above +20", 0, dyn(DynamicsControl::Compressor, 0, "25"),
         CompressorFrame({0, 0, 0, 0, 200, 0, 0, 0, 0})},
        {"compressor threshold one step up", 0, dyn(DynamicsControl::Compressor, 0, "-9,85"),
         CompressorFrame({0, 0, 0, 0, 51, 0, 0, 0, 0})},
        {"compressor ratio 4:1", 0, dyn(DynamicsControl::Compressor, 1, "4:1"),
         CompressorFrame({0, 0, 0, 0, 51, 2, 0, 0, 0})},
        {"compressor ratio above 32", 0, dyn(DynamicsControl::Compressor, 1, "40"),
         CompressorFrame({0, 0, 0, 0, 51, 30, 0, 0, 0})},
        {"compressor knee half to even down", 0, dyn(DynamicsControl::Compressor, 2, "50.5"),
         CompressorFrame({0, 0, 0, 0, 51, 30, 50, 0, 0})},
        {"compressor knee half to even up", 0, dyn(DynamicsControl::Compressor, 2, "51.5"),
         CompressorFrame({0, 0, 0, 0, 51, 30, 52, 0, 0})},
        {"compressor make-up above 12", 0, dyn(DynamicsControl::Compressor, 5, "12,5"),
         CompressorFrame({0, 0, 0, 0, 51, 30, 52, 120, 0})},
        {"output compressor time on fader 3, stored + 9", 4, dyn(DynamicsControl::Compressor, 9, "10"),
         CompressorFrame({1, 0, 0, 9, 0, 0, 0, 0, 0})},
        {"limiter attack with the limiter bypassed", 4,
         [&] { Set(param::OutputLimRelease, 0, 0x80); return handlers.DynamicsTyped(kSlot, DynamicsControl::Limiter, 1, "10"); },
         Frame(11, {0, 0, 0x80 | 9, 0})},
        {"limiter threshold at +20", 4, dyn(DynamicsControl::Limiter, 0, "20"), Frame(11, {0, 0, 0x89, 200})},
        {"delay 12.5 ms", 0, delay("12.5"), Frame(6, {0, 0, 0, 12, 24})},
        {"delay 12,5 ms", 1, delay("12,5"), Frame(6, {0, 1, 0, 12, 24})},
        {"input delay above the range", 0, delay("1000"), Frame(6, {0, 0, 0x02, 0x58, 47})},
        {"output delay above the range", 5, delay("1000"), Frame(6, {1, 1, 0, 200, 47})},
        {"negative delay", 0, delay("-5"), Frame(6, {0, 0, 0, 0, 0})},
        {"input delay in metres above the range", 2,
         [&] { handlers.DelayUnitClick(kSlot, 1); return handlers.DelayTyped(kSlot, "250"); },
         Frame(6, {0, 2, 0x02, 0x58, 47})},
    };
    // The page also picks the channel the typed value goes to: page 0 is input 0, page 4 output 0
    // and page 5 output 1.
    for (const Case& c : cases) {
        OpenEditor(c.page);
        EXPECT_TRUE(c.type()) << c.name;
        const std::vector<Bytes> frames = TakeFrames();
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0], c.frame) << c.name;
    }
    // No entry here, clamped or not, showed a message box.
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ChannelWireTest, RefusedEntriesShowTheBlocksMessageAndSendNothing)
{
    // Each refusal must return false, show one WrongValue box titled with the block's name (texts
    // come from the fixture's table, keys without "Str"), leave the image equal and send nothing.
    struct Case {
        const char* name;
        int page;
        std::function<bool()> type;
        const char* title;
    };
    const Case cases[] = {
        {"gain not a number", 0, [&] { return handlers.GainTyped(kSlot, 12, "abc"); }, "GAIN"},
        {"gain empty", 4, [&] { return handlers.GainTyped(kSlot, 12, " "); }, "GAIN"},
        {"gate two separators", 0, [&] { return handlers.DynamicsTyped(kSlot, DynamicsControl::Gate, 0, "1.,2"); },
         "GATE"},
        {"compressor ratio empty", 0, [&] { return handlers.DynamicsTyped(kSlot, DynamicsControl::Compressor, 1, ""); },
         "RMSCOMPRESSOR"},
        {"loudness letters", 1, [&] { return handlers.DynamicsTyped(kSlot, DynamicsControl::Loudness, 0, "x"); },
         "LOUDNESSFILTER"},
        {"limiter empty", 6, [&] { return handlers.DynamicsTyped(kSlot, DynamicsControl::Limiter, 2, ""); },
         "PEAKLIMITER"},
        {"delay empty", 0, [&] { return handlers.DelayTyped(kSlot, ""); }, "DELAY"},
        {"delay letters", 7, [&] { return handlers.DelayTyped(kSlot, "1O"); }, "DELAY"},
    };
    // Input 0 stores 10 ms, so the redraw after the refused "-" has a known value to show.
    Set(param::InputDelayLow, 0, 10);
    for (const Case& c : cases) {
        OpenEditor(c.page);
        const ParameterRecord before = session.Parameters(kSlot);
        services.messages.shown.clear();
        EXPECT_FALSE(c.type()) << c.name;
        ASSERT_EQ(services.messages.shown.size(), 1) << c.name;
        EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("WrongValue")) << c.name;
        EXPECT_EQ(services.messages.shown[0].title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation) << c.name;
        EXPECT_TRUE(session.Parameters(kSlot) == before) << c.name;
        EXPECT_TRUE(TakeFrames().empty()) << c.name;
    }
    // A refused delay shows the stored one again.
    OpenEditor(0);
    display.view.calls.clear();
    // A lone minus sign is refused like the other entries; the handler draws nothing itself, and
    // only the binding's DelayText redraw puts the stored 10 back.
    EXPECT_FALSE(handlers.DelayTyped(kSlot, "-"));
    EXPECT_TRUE(display.view.calls.empty()) << "the refusal changed nothing";
    binding->Redraw(kSlot, ChannelShow::DelayText);  // as the editor's box does on a refusal
    EXPECT_EQ(display.view.calls, std::vector<std::string>{"delay text 10"});
}

TEST_F(ChannelWireTest, LinkedChannelsGetTheSameCommandInAscendingOrder)
{
    // The link group mixes inputs 0, 2, 3 and outputs 4, 5; an edit of input 2 copies only to
    // linked inputs: 2 first, then 0 and 3, while outputs 4 and 5 get nothing.
    OpenEditor(2);
    Link({0, 2, 3, 4, 5});
    handlers.MuteButtonClick(kSlot, 2);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(3, {0, 2, 1}), Frame(3, {0, 0, 1}), Frame(3, {0, 3, 1})}));
    // 0x0D is bits 0, 2 and 3 of the input mute mask; 912 holds the output mute mask, which stays
    // zero.
    EXPECT_EQ(Byte(47), 0x0D);
    EXPECT_EQ(Byte(912), 0);

    // The editor's delay boxes keep showing the source.
    display.view.calls.clear();
    handlers.DelayCoarseChanged(kSlot, 10);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(6, {0, 2, 0, 10, 0}), Frame(6, {0, 0, 0, 10, 0}),
                                                Frame(6, {0, 3, 0, 10, 0})}));
    // The boxes show 10, 0 and 10 once each, for the source channel only and not for each copy.
    EXPECT_EQ(display.view.calls, (std::vector<std::string>{"delay coarse 10", "delay fine 0", "delay text 10"}));

    handlers.DynamicsFaderMoved(kSlot, DynamicsControl::Gate, 0, 3);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(13, {2, 0, 0, 3}), Frame(13, {0, 0, 0, 3}),
                                                Frame(13, {3, 0, 0, 3})}));

    // Outputs: the edited output's mark, and each copy's.
    session.SetWorkWord(kSlot, WorkWord::ChannelLink, 4, 0);
    session.SetWorkWord(kSlot, WorkWord::ChannelLink, 5, 0);
    Link({8, 10, 11});
    OpenEditor(10);
    // Page 10 is output 6, so the click sends output 6, then linked outputs 4 and 7 (channels 8
    // and 11), and leaves marks on 4, 6 and 7.
    handlers.PolarityClick(kSlot);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(5, {1, 6, 1}), Frame(5, {1, 4, 1}), Frame(5, {1, 7, 1})}));
    const auto& marks = session.Work(kSlot).OutputMarkFlags;
    EXPECT_EQ((std::array<int16_t, 8>{marks[0], marks[1], marks[2], marks[3], marks[4], marks[5], marks[6], marks[7]}),
              (std::array<int16_t, 8>{0, 0, 0, 0, 1, 0, 1, 1}));

    // Fader 150 goes out as threshold 200 on all three outputs, edited output 6 first.
    handlers.DynamicsFaderMoved(kSlot, DynamicsControl::Compressor, 6, 150);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{CompressorFrame({1, 6, 0, 0, 200, 0, 0, 0, 0}),
                                                CompressorFrame({1, 4, 0, 0, 200, 0, 0, 0, 0}),
                                                CompressorFrame({1, 7, 0, 0, 200, 0, 0, 0, 0})}));

    // A channel that is not linked itself copies to nobody.
    OpenEditor(9);
    // Channel 9 is output 5, outside the group, so the bypass click sends only its own frame with
    // 0x80; output 4's limiter release byte at 1654 + 4 stays zero.
    handlers.DynamicsBypassClick(kSlot, DynamicsControl::Limiter);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(11, {5, 0, 0x80, 0})}));
    EXPECT_EQ(Byte(1654 + 4), 0);
}

TEST_F(ChannelWireTest, GainLinkMovesTheGroupByTheLargestStepInsideTheRange)
{
    // The gain fader calls name their channel, so the editor page does not pick it here.
    OpenEditor(13);
    Link({0, 1});
    Set(param::InputGainLinkMask, 0, 1);
    // 580 is 0x0244: high byte 2, low byte 0x44.
    Set(param::InputGainHigh, 0, 580 >> 8);  // -2.0 dB
    Set(param::InputGainLow, 0, 580 & 0xFF);
    Set(param::InputGainHigh, 1, 700 >> 8);  // +10.0 dB
    Set(param::InputGainLow, 1, 700 & 0xFF);
    // Fader 230 is code 650, +70 on input 0; input 1 would reach 770, above 720, so the group
    // moves by the largest step that fits, +20: input 0 to 600 (0x0258), input 1 to 720 (0x02D0).
    handlers.GainFaderMoved(kSlot, 0, 230);  // +5.0 dB
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(4, {0, 0, 0x02, 0x58}), Frame(4, {0, 1, 0x02, 0xD0})}));

    // Without the gain link the linked channel gets the absolute value.
    Set(param::InputGainLinkMask, 0, 0);
    // Fader 100 is code 520 (0x0208, -8.0 dB), sent to input 1 first and copied unchanged to input
    // 0.
    handlers.GainFaderMoved(kSlot, 1, 100);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(4, {0, 1, 0x02, 0x08}), Frame(4, {0, 0, 0x02, 0x08})}));
    // Input edits leave the output mark flags alone.
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[0], 0);
}

TEST_F(ChannelWireTest, AnEditOfADeviceOffLineChangesTheImageOnly)
{
    // Clearing Active takes the device off line while the TCP connection from WithEmulator stays
    // open.
    test::Access(session).Devices()[kSlot].Active = false;
    OpenEditor(4);
    Link({4, 5});
    // On page 4 "6" is code 660 on output 0 and on linked output 1; the checks read output 1's
    // bytes.
    handlers.GainTyped(kSlot, 12, "6");
    handlers.MuteButtonClick(kSlot, 12);
    handlers.DelayTyped(kSlot, "3");
    handlers.DynamicsFaderMoved(kSlot, DynamicsControl::Compressor, 6, 10);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 1), 660);
    // 0x03 is the mute bits of outputs 0 and 1.
    EXPECT_EQ(Byte(912), 0x03);
    EXPECT_EQ(Byte(937 + 1), 3);
    EXPECT_EQ(Byte(1582 + 1), 60);
    // Skipping the send for a device off line is no failure: the last result stays Ok.
    EXPECT_EQ(session.LastResult(), RequestResult::Ok);
}

TEST_F(ChannelWireTest, AFailedSendKeepsTheNewValueAndTakesTheDeviceOffLine)
{
    OpenEditor(0);
    Link({0, 1});
    QSignalSpy failed(&session, &DeviceSession::RequestFailed);
    // With DropLink set, the mute send fails: one RequestFailed for the linked pair, the device
    // goes off line, and the image keeps both mutes (0x03).
    emulator.SetFault(0, EmulatorFault::DropLink);
    handlers.MuteButtonClick(kSlot, 0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(session.Device(kSlot).Active);
    EXPECT_EQ(Byte(47), 0x03);
}

TEST_F(ChannelWireTest, APollBringsTheDevicesValuesInAndSendsNothingBack)
{
    // Page 9 shows output 5, whose gain the front panel changes.
    OpenEditor(9);
    // The device starts with a copy of the image, so only the FrontPanel bytes differ when Poll
    // reads it.
    DeviceHoldsTheImage();
    FrontPanel(param::OutputGainHigh, 0, 5, 0x02);
    FrontPanel(param::OutputGainLow, 0, 5, 0x58);
    FrontPanel(param::InputMuteMask, 0, 0, 0x02);
    FrontPanel(param::OutputDelayFine, 0, 1, 7);
    FrontPanel(param::InputPolarityMask, 0, 0, 0x01);
    FrontPanel(param::RoutingMatrix, 2, 1, 0x9E);
    // The checks below confirm each changed byte reached the image, the editor and the tile, and
    // that every frame on the wire was a read (command 20).
    Poll();

    EXPECT_EQ(session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 5), 600);
    EXPECT_EQ(Byte(47), 0x02);
    EXPECT_EQ(Byte(945 + 1), 7);
    EXPECT_EQ(Byte(68), 0x01);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::RoutingMatrix, 2, 1), 0x9E);
    EXPECT_EQ(display.view.calls,
              (std::vector<std::string>{"fader Gain 12 180 0", "fader Gain 9 180 0", "block 1 1", "button Mute 1 1 MUTE",
                                        "routcell 9 30 1", "routlines 1>2"}));
    EXPECT_EQ(display.tiles, std::vector<std::string>{"3 1 1"});
    for (const Bytes& frame : TakeFrames()) {
        EXPECT_EQ(frame[3], 20) << "only the poll's reads";
    }
    // Outputs 5 and 1, whose gain and delay changed on the panel, end marked.
    const auto& marks = session.Work(kSlot).OutputMarkFlags;
    EXPECT_EQ(marks[5], 1);
    EXPECT_EQ(marks[1], 1);

    // Nothing changed since: nothing is shown.
    display.view.calls.clear();
    // A second poll finds the same values and draws nothing.
    Poll();
    EXPECT_TRUE(display.view.calls.empty());
}

TEST_F(ChannelWireTest, APollWithTheEditorClosedChangesTheTileAndLeavesTheRestToTheFinalCopy)
{
    DeviceHoldsTheImage();
    // With the editor closed, only the tile hears the mute change; input 3's gain low byte at 52 +
    // 3 still reaches the image.
    FrontPanel(param::InputMuteMask, 0, 0, 0x04);
    FrontPanel(param::InputGainLow, 0, 3, 0x99);
    Poll();
    EXPECT_EQ(display.tiles, std::vector<std::string>{"3 2 1"});
    EXPECT_TRUE(display.view.calls.empty());
    EXPECT_EQ(Byte(52 + 3), 0x99);
    EXPECT_EQ(Byte(47), 0x04);
    for (const Bytes& frame : TakeFrames()) {
        EXPECT_EQ(frame[3], 20);
    }
}

TEST_F(ChannelWireTest, APollCorrectsALimiterTimeOutsideTheTableOnTheDevice)
{
    OpenEditor(4);
    DeviceHoldsTheImage();
    // 0x30 is outside the limiter's time table; the reconcile stores 0x22 and sends one limiter
    // frame, the only frame besides the poll's reads.
    FrontPanel(param::OutputLimRelease, 0, 0, 0x30);
    Poll();
    EXPECT_EQ(Byte(1654), 0x22);
    std::vector<Bytes> sent;
    for (const Bytes& frame : TakeFrames()) {
        if (frame[3] != 20) {
            sent.push_back(frame);
        }
    }
    EXPECT_EQ(sent, std::vector<Bytes>{Frame(11, {0, 0, 0x22, 0})});
}

TEST_F(ChannelWireTest, AnEqModeChangedOnTheDeviceShowsTheDevicesBands)
{
    OpenEditor(1);
    DeviceHoldsTheImage();
    // The device switches input 1 to mode 2 and changes one of its bands; the image keeps the
    // device's band value 77 and the editor redraws both mode boxes and input 1's EQ.
    FrontPanel(param::InputEqMode, 0, 1, 2);
    FrontPanel(param::InputPeqFreqLow, 1, 3, 77);
    FrontPanel(param::InputEqOnMask, 0, 0, 0x02);
    Poll();
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputEqMode, 1), 2);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::InputPeqFreqLow, 1, 3), 77);
    EXPECT_EQ(display.view.calls,
              (std::vector<std::string>{"eqmode 0 EqInpMode_2", "eqmode 1 EqInpMode_2", "inputeq 1"}));
    for (const Bytes& frame : TakeFrames()) {
        EXPECT_EQ(frame[3], 20);
    }
}

TEST_F(ChannelWireTest, CopyingTheEqModeSendsTheLinkedInputsResetBands)
{
    OpenEditor(1);
    Link({1, 2});
    Set(param::InputEqMode, 1, 3);
    // The reset and the mode apply leave only the mode frame for input 1 on the wire.
    commands.ResetInputEqToFlat(kSlot, 1);
    commands.ApplyInputEqMode(kSlot, 1);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(17, {0, 1, 3})});

    // The argument names input 1, the source; linked input 2 gets the mode and the source's flat
    // bands and FIR.
    commands.CopyInputEqModeToLinked(kSlot, 2 - 1);
    const std::vector<Bytes> frames = TakeFrames();
    // The mode, 31 bands, two section bits, then the flat FIR the reset gave
    // the input (name, tap count, latency and state, four pieces of taps,
    // the take command and the FIR's bypass bit).
    ASSERT_EQ(frames.size(), 1u + 31u + 2u + 9u);
    EXPECT_EQ(frames[0], Frame(17, {0, 2, 3}));
    EXPECT_EQ(frames[1], Frame(9, {0, 2, 0, 0, 0, 62, 21, 30}));
    EXPECT_EQ(frames[8], Frame(9, {0, 2, 7, 0, 0, 125, 56, 30}));
    EXPECT_EQ(frames[14], Frame(9, {0, 2, 13, 0, 3, 0xE8, 56, 30}));
    EXPECT_EQ(frames[32], Frame(8, {0, 6, 1}));
    EXPECT_EQ(frames[33], Frame(8, {0, 2, 1}));
    // Input 2's FIR name at 192 + 709 + 2 x 16 = 933.
    const std::string name(frames[34].begin() + 9, frames[34].end() - 1);
    EXPECT_EQ((Bytes(frames[34].begin() + 3, frames[34].begin() + 9)), (Bytes{21, 0x00, 0x03, 0xA5, 0, 16}));
    EXPECT_EQ(name, "FLAT            ");
    // Frames 35 to 40 are the six remaining memory writes: tap count, latency and state, and four
    // pieces of taps.
    for (size_t k = 35; k < 41; ++k) {
        EXPECT_EQ(frames[k][3], 21) << k;
    }
    EXPECT_EQ(frames[41], Frame(16, {0, 2}));
    EXPECT_EQ(frames[42], Frame(33, {0, 2, 0}));  // the reset cleared its bit
    EXPECT_EQ(Byte(85), 0x66);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputEqMode, 2), 3);
}

} // namespace
} // namespace olvo::test

namespace olvo::test {
namespace {

// A memory write of the current program's bytes at image offset `offset`.
Bytes ProgramWrite(int offset, std::initializer_list<uint8_t> bytes)
{
    // Device addresses sit 192 above image offsets, so offset 1780 is address 1972, sent as 0x07
    // and 0xB4.
    const int address = 192 + offset;
    Bytes f{0xF0, 0x90, kAddress, 21, 0, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0,
            static_cast<uint8_t>(bytes.size())};
    f.insert(f.end(), bytes.begin(), bytes.end());
    f.push_back(0xF7);
    return f;
}

TEST_F(ChannelWireTest, LinkButtonsWriteAllFourLinkBytesAndTheLastUnlinkClearsTheGainLink)
{
    OpenEditor(13);
    // Linking input 2 writes all four link bytes at 1780; input 2 is bit 2 of the first byte,
    // 0x04.
    handlers.LinkClick(kSlot, 2);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{ProgramWrite(1780, {0x04, 0, 0, 0})});
    EXPECT_EQ(session.Work(kSlot).ChannelLinkFlags[2], 1);
    handlers.GainLinkClick(kSlot, 0);
    // The input gain link toggle writes only the third link byte.
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{ProgramWrite(1782, {1})});
    handlers.LinkClick(kSlot, 9);
    // Channel 9 sets 0x20 in the second byte, while the first and third keep 0x04 and 1.
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{ProgramWrite(1780, {0x04, 0x20, 1, 0})});

    display.view.calls.clear();
    // Unlinking input 2, the last linked input, also clears the input gain link in the same write
    // and redraws both gain link buttons off.
    handlers.LinkClick(kSlot, 2);
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{ProgramWrite(1780, {0, 0x20, 0, 0})});
    EXPECT_EQ(session.Work(kSlot).ChannelLinkFlags[2], 0);
    EXPECT_EQ(display.view.calls,
              (std::vector<std::string>{"button Link 2 0 C", "button GainLink 0 0 OFF", "enabled GainLink 0 0",
                                        "button GainLink 1 0 OFF", "enabled GainLink 1 1"}));
}

} // namespace
} // namespace olvo::test
