// The channel copy against the device emulator: the exact commands and
// memory blocks on the wire for each section of each side, the mute that
// holds the destination while it changes, the editor refresh, and a copy
// whose requests fail.

#include "channel/SyncFixture.h"
#include "channel/WireSteps.h"
#include "support/SessionTestAccess.h"

#include <string>

namespace olvo::test {
namespace {

// Writes the command number followed by its parameters, padded with zeros to eight. For example,
// Cmd(3, {0, 1, 1}) gives "3 0 1 1 0 0 0 0 0", the form the expected steps are compared in.
std::string Cmd(int command, std::initializer_list<int> params)
{
    std::string s = std::to_string(command);
    size_t n = 0;
    for (int p : params) {
        s += " " + std::to_string(p);
        ++n;
    }
    for (; n < 8; ++n) {
        s += " 0";
    }
    return s;
}

// Describes a memory write as "21@address/length", where the address is the image offset plus 192;
// Block(701, 8) gives "21@893/8".
std::string Block(int imageOffset, int length)
{
    return "21@" + std::to_string(192 + imageOffset) + "/" + std::to_string(length);
}

// The 512 taps of a channel, in the pieces a LAN write carries.
void AddFir(Steps& steps, int channel)
{
    // Four writes of 384 bytes each, 1536 bytes per channel starting at 8192, so channel 1 gives
    // addresses 9728, 10112, 10496 and 10880.
    for (int piece = 0; piece < 4; ++piece) {
        steps.push_back("21@" + std::to_string(8192 + 1536 * channel + 384 * piece) + "/384");
    }
}

// Builds a section set with only the given section on.
CopySections Only(int section)
{
    CopySections s{};
    s[static_cast<size_t>(section)] = 1;
    return s;
}

class ChannelCopyTest : public SyncFixture {
protected:
    ChannelCopyTest()
    {
        WithEmulator();
        // Something to copy in every byte of the source channels (input 0, output 0).
        uint8_t v = 11;
        // Distinct values counting up from 11 let each comparison tell one field from another. The
        // mute masks stay unset, so the source is muted only when a test sets it.
        for (const ParamField& f : kParameterFields) {
            if (f.record == param::InputMuteMask.record || f.record == param::OutputMuteMask.record) {
                continue;
            }
            if (f.rows == 1 && (f.cols == 4 || f.cols == 8)) {
                Set(f, 0, v++);
            }
        }
    }

    Steps Copy(int source, int destination, const CopySections& sections, bool* ok = nullptr)
    {
        // Frames sent before the copy are taken and dropped, so the result holds only the copy's
        // own steps.
        TakeFrames();
        const bool result = copy.CopyChannel(kSlot, source, destination, sections);
        if (ok) {
            *ok = result;
        }
        return Describe(TakeFrames());
    }
    // Reads element k of field f from the session's image, and the expected commands are built
    // from it.
    int P(const ParamField& f, int k) const { return session.Parameters(kSlot).Elem(f, k); }
};

TEST_F(ChannelCopyTest, EachInputSectionSendsItsCommandBetweenMuteAndUnmute)
{
    struct Case {
        int section;
        std::function<std::string()> sent;
    };
    const std::vector<Case> cases = {
        {kCopyGain, [&] { return Cmd(4, {0, 1, P(param::InputGainHigh, 0), P(param::InputGainLow, 0)}); }},
        {kCopyDelay,
         [&] {
             return Cmd(6, {0, 1, P(param::InputDelayHigh, 0), P(param::InputDelayLow, 0), P(param::InputDelayFine, 0)});
         }},
        {kCopyInputGate,
         [&] {
             return Cmd(13, {1, P(param::InputGateTimeA, 0), P(param::InputGateTimeB, 0), P(param::InputGateThreshold, 0)});
         }},
        {kCopyInputLoudness,
         [&] {
             return Cmd(34, {1, P(param::InputLoudness1, 0), P(param::InputLoudness2, 0), P(param::InputLoudness3, 0),
                             P(param::InputLoudness4, 0)});
         }},
        {kCopyInputCompressor, [] { return std::string("10"); }},
    };
    for (const Case& c : cases) {
        const Steps steps = Copy(0, 1, Only(c.section));
        // In the mute commands, the first parameter is the side (0 for input, 1 for output) and
        // the second is the channel within that side.
        EXPECT_EQ(steps, (Steps{Cmd(3, {0, 1, 1}), c.sent(), Cmd(3, {0, 1, 0})})) << c.section;
    }
    // Besides what goes on the wire, the destination's image takes the source's values.
    EXPECT_EQ(P(param::InputGainHigh, 1), P(param::InputGainHigh, 0));
    EXPECT_EQ(P(param::InputLoudnessAux, 1), P(param::InputLoudnessAux, 0)) << "the seventh compressor byte travels too";

    // With bit 0 of the source's polarity mask set, the copy sends polarity 1 to input 1.
    Set(param::InputPolarityMask, 0, 0x01);
    EXPECT_EQ(Copy(0, 1, Only(kCopyPolarity)), (Steps{Cmd(3, {0, 1, 1}), Cmd(5, {0, 1, 1}), Cmd(3, {0, 1, 0})}));
}

TEST_F(ChannelCopyTest, EachOutputSectionSendsItsCommandAndMarksTheOutput)
{
    // Copies output 0 (channel 4) to output 2 (channel 6), with sections 1 and 4 left off.
    const Steps steps = Copy(4, 6, CopySections{1, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_EQ(steps, (Steps{Cmd(3, {1, 2, 1}),
                            Cmd(4, {1, 2, P(param::OutputGainHigh, 0), P(param::OutputGainLow, 0)}),
                            Cmd(5, {1, 2, 0}),
                            Cmd(6, {1, 2, P(param::OutputDelayHigh, 0), P(param::OutputDelayLow, 0),
                                    P(param::OutputDelayFine, 0)}),
                            "10",
                            Cmd(11, {2, P(param::OutputLimAttack, 0), P(param::OutputLimRelease, 0),
                                     P(param::OutputLimThreshold, 0)}),
                            Cmd(18, {2, P(param::OutputHardLimit, 0), P(param::OutputHardLimitText, 0)}),
                            Cmd(3, {1, 2, 0})}));
    // Output 2 is channel 6, the destination.
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[2], 1);
}

TEST_F(ChannelCopyTest, MuteSectionFromAMutedSourceLeavesTheDestinationMuted)
{
    // Bit 0 mutes output 0, the source.
    Set(param::OutputMuteMask, 0, 0x01);
    // The single step mutes the destination, and no unmute follows because the source is muted;
    // 0x03 then holds bits 0 and 1, the source and the destination.
    EXPECT_EQ(Copy(4, 5, Only(kCopyMute)), Steps{Cmd(3, {1, 1, 1})});
    EXPECT_EQ(Byte(param::OutputMuteMask.record), 0x03);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 1) << "a mute-only copy marks the output too";
    // Muted already: no mute around the copy, and no section at all still runs.
    EXPECT_TRUE(Copy(4, 5, CopySections{}).empty());
    // Output 3 was not muted, so even a copy of no sections mutes and unmutes it.
    EXPECT_EQ(Copy(4, 7, CopySections{}), (Steps{Cmd(3, {1, 3, 1}), Cmd(3, {1, 3, 0})}));
}

TEST_F(ChannelCopyTest, InputEqualiserInAFirModeCarriesBandsBypassAndFirBlocks)
{
    // Mode 2 on both sides, with the source's EQ on, so the copy sends bands, bypass and FIR
    // blocks instead of a mode change.
    Set(param::InputEqMode, 0, 2);
    Set(param::InputEqMode, 1, 2);
    Set(param::InputEqOnMask, 0, 0x01);
    Steps expected{Cmd(3, {0, 1, 1})};
    // Each of the 13 bands carries its gain, b + 1, as the last parameter.
    for (int b = 0; b < 13; ++b) {
        SetCell(param::InputPeqGain, 0, b, static_cast<uint8_t>(b + 1));
        expected.push_back(Cmd(9, {0, 1, b, 0, 0, 0, 0, b + 1}));
    }
    expected.push_back(Cmd(8, {0, 1, 1}));
    expected.push_back(Block(709 + 16, 16));
    expected.push_back(Block(701, 8));
    expected.push_back(Block(773, 9));
    AddFir(expected, 1);
    expected.push_back(Cmd(16, {0, 1}));
    expected.push_back(Cmd(33, {0, 1, 0}));
    expected.push_back(Cmd(6, {3, 1, P(param::LatencyBytesA, 0), P(param::LatencyBytesB, 0)}));
    expected.push_back(Cmd(3, {0, 1, 0}));
    // Tap 5 of channel 0, set through the test access, must arrive in channel 1.
    test::Access(session).Images().Work(kSlot).FirTap(5, 0) = 1234;

    EXPECT_EQ(Copy(0, 1, Only(kCopyInputEqualizer)), expected);
    EXPECT_EQ(session.Work(kSlot).FirTap(5, 1), 1234);
    // The destination is the only channel whose comparison is cleared.
    EXPECT_EQ(compareCleared.channels, std::vector<int>{1});
}

TEST_F(ChannelCopyTest, InputEqualiserOfAnotherModeSendsTheModeAndBothBypasses)
{
    Set(param::InputEqMode, 0, 1);
    Set(param::InputEqOnMask, 0, 0x10);
    const Steps steps = Copy(0, 2, Only(kCopyInputEqualizer));
    // The 37 steps are the mute, the mode command, 31 band commands (steps 2 to 32), two bypasses
    // (steps 33 and 34), one more step, and the unmute.
    ASSERT_EQ(steps.size(), 1u + 1 + 31 + 2 + 1 + 1);
    EXPECT_EQ(steps[1], Cmd(17, {0, 2, 1}));
    EXPECT_EQ(steps[2], Cmd(9, {0, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(steps[33], Cmd(8, {0, 2, 0}));
    EXPECT_EQ(steps[34], Cmd(8, {0, 6, 1}));
    EXPECT_EQ(P(param::InputEqMode, 2), 1);
}

TEST_F(ChannelCopyTest, OutputFilterChainSequencePerCrossoverMode)
{
    struct Case {
        const char* what;
        int sourceMode;
        int destinationMode;
    };
    const Case cases[] = {{"IIR kept", 0, 0}, {"IIR and FIR kept", 3, 3}, {"FIR kept", 2, 2}, {"mode changed", 2, 0}};
    for (const Case& c : cases) {
        Set(param::OutputXoverMode, 0, static_cast<uint8_t>(c.sourceMode));
        Set(param::OutputXoverMode, 2, static_cast<uint8_t>(c.destinationMode));
        // Every mode shares this first part: the mute, the bypass, eight zeroed bands and six
        // blocks; FIR modes 2 and 3 then add a block and the taps of channel 6.
        Steps expected{Cmd(3, {1, 2, 1}), Cmd(8, {1, 2, 0})};
        for (int b = 0; b < 8; ++b) {
            expected.push_back(Cmd(9, {1, 2, b, 0, 0, 0, 0, 0}));
        }
        for (const std::string& s : {Block(1277, 48), Block(1325, 34), Block(1375 + 32, 16), Block(1359, 16),
                                     Block(1520, 8), Block(1528, 48)}) {
            expected.push_back(s);
        }
        const int m = c.sourceMode;
        if (m == 2 || m == 3) {
            expected.push_back(Block(1503, 17));
            AddFir(expected, 6);
        }
        // Mode 3 sends the shape byte where the other modes send the slope.
        const std::string hp0 = Cmd(12, {2, 0, P(param::OutputHpFreqHigh, 0), P(param::OutputHpFreqLow, 0),
                                         m == 3 ? P(param::OutputHpShape, 0) : P(param::OutputHpSlope, 0)});
        const std::string lp1 = Cmd(12, {2, 1, P(param::OutputLpFreqHigh, 0), P(param::OutputLpFreqLow, 0),
                                         m == 3 ? P(param::OutputLpShape, 0) : P(param::OutputLpSlope, 0)});
        // A changed mode sends the mode command in place of the filter commands.
        if (c.sourceMode != c.destinationMode) {
            expected.push_back(Cmd(17, {1, 2, m}));
        } else if (m == 0) {
            expected.insert(expected.end(), {hp0, lp1});
        } else if (m == 2) {
            expected.insert(expected.end(), {Cmd(16, {1, 2}), Cmd(33, {1, 2, 0})});
        } else {
            expected.insert(expected.end(), {hp0, lp1, Cmd(16, {1, 2}), Cmd(33, {1, 2, 0})});
        }
        expected.push_back(Cmd(6, {4, 2, P(param::LatencyBytesC, 0), P(param::LatencyBytesD, 0)}));
        expected.push_back(Cmd(3, {1, 2, 0}));
        EXPECT_EQ(Copy(4, 6, Only(kCopyOutputFilterChain)), expected) << c.what;
        EXPECT_EQ(P(param::OutputXoverMode, 2), c.sourceMode) << c.what;
        EXPECT_EQ(P(param::OutputHpSlope, 2), P(param::OutputHpSlope, 0)) << c.what;
    }
}

TEST_F(ChannelCopyTest, TheEditorIsRedrawnWithoutSendingWhenItShowsTheDestination)
{
    OpenEditor(5);
    // Calls made while the editor opened are cleared, so only the copy's redraw is examined.
    display.view.calls.clear();
    const Steps steps = Copy(4, 5, Only(kCopyGain));
    // The three steps are the mute, the gain and the unmute.
    EXPECT_EQ(steps.size(), 3u) << "the redraw sends nothing";
    bool shown = false;
    for (const std::string& call : display.view.calls) {
        shown = shown || call.rfind("fader Gain 12", 0) == 0;
    }
    EXPECT_TRUE(shown);
}

TEST_F(ChannelCopyTest, AFailedRequestIsReportedAndTheImageStillGetsEverySection)
{
    // The link drops during the copy, so at least one of its requests fails.
    emulator.SetFault(0, EmulatorFault::DropLink, -1, 0, 2);
    bool ok = true;
    Copy(4, 6, CopySections{1, 0, 1, 1, 0, 1, 1, 1}, &ok);
    EXPECT_FALSE(ok);
    // The device goes inactive, yet the checks below find every section in the destination's
    // image, including the last ones.
    EXPECT_FALSE(session.Device(kSlot).Active);
    EXPECT_EQ(P(param::OutputHardLimit, 2), P(param::OutputHardLimit, 0));
    EXPECT_EQ(P(param::OutputLimThreshold, 2), P(param::OutputLimThreshold, 0));
}

TEST_F(ChannelCopyTest, ChannelsOfDifferentSidesCopyNothing)
{
    const ParameterRecord before = session.Parameters(kSlot);
    // Input 0 and channel 5 are on different sides, so nothing is sent and the image stays as it
    // was.
    EXPECT_TRUE(Copy(0, 5, CopySections{1, 1, 1, 1, 1, 1, 1, 1}).empty());
    EXPECT_EQ(session.Parameters(kSlot), before);
}

} // namespace
} // namespace olvo::test
