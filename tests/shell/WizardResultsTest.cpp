// The writing of the wizard's results into the served channel, against a
// fake request routine: which bands, bits and FIR fields change, what is
// sent, what the links repeat, and what the guards and the lock refuse.
#include "shell/WizardResults.h"

#include "device/FieldLayout.h"
#include "platform/DspToolObject.h"
#include "shell/ProcessorContext.h"
#include "support/FakeRequester.h"
#include "support/SessionTestAccess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace olvo {
namespace {

// The device slot every test writes through; the fixture sets this slot up so the guards in
// WizardResults let requests through.
constexpr int kSlot = 2;

// The fixture attaches a fake requester to the session, so every request WizardResults makes is
// recorded in fake.requests in order. Each test starts with slot kSlot present, active, editor
// open and channel 0 served.
class WizardResultsTest : public ::testing::Test {
protected:
    WizardResultsTest()
    {
        test::Attach(fake, context.session);
        // The record is seeded directly. EditorOpen matters: the last test shows that clearing it
        // refuses every upload and enable.
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.Active = true;
        d.EditorOpen = true;
        d.ModelCode = 4;
        // Channel 0 is served by default, so a call naming any other channel of kSlot is refused
        // unless a test calls Serve first.
        Serve(0);
    }

    // Sets the device and channel the wizard serves. The Apply and Set calls act only when both
    // match the slot and channel they are given, as the last test shows with channel 1 and device
    // 5.
    void Serve(int channel)
    {
        context.shell.wizardDevice = kSlot;
        context.shell.wizardChannel = static_cast<int16_t>(channel);
    }
    // The slot's parameter image, which tests both seed, for example with modes, masks and links,
    // and read back after a call.
    ParameterRecord& Program() { return test::Access(context.session).Images().Parameters(kSlot); }
    DeviceWorkRecord& Work() { return test::Access(context.session).Images().Work(kSlot); }

    // Keeps the recorded requests with this command byte, in the order they were made.
    std::vector<test::Request> Sent(uint8_t command) const
    {
        std::vector<test::Request> out;
        for (const test::Request& r : fake.requests) {
            if (r.command == command) {
                out.push_back(r);
            }
        }
        return out;
    }
    // Band numbers, taken from params[2], of the PEQ band requests for one side and channel index.
    // Side 0 is an input and side 1 an output, as the cases use them.
    std::vector<int> PeqBandsSent(int side, int index) const
    {
        std::vector<int> bands;
        for (const test::Request& r : Sent(kCmdPeqBand)) {
            if (r.params[0] == side && r.params[1] == index) {
                bands.push_back(r.params[2]);
            }
        }
        return bands;
    }

    // Member order matters: dir and fake are built before context, which takes dir.path() and
    // &fake. results comes last because it binds to context, view and analysis.
    QTemporaryDir dir;
    test::FakeRequester fake;
    ProcessorContext context{dir.path(), &fake};
    WizardLinkView view;
    DspToolObject analysis;
    WizardResults results{context.session, context.view, context.shell, view, analysis};
};

// Builds count five-byte PEQ records: a type byte of 0, the frequency 100 + 10·j Hz high byte
// first, a Q byte of 20, then the gain byte. For example, j = 3 gives 130 Hz, the bytes 0, 0, 130,
// 20, 40.
std::vector<uint8_t> Records(int count, uint8_t gain = 40)
{
    std::vector<uint8_t> data;
    for (int j = 0; j < count; ++j) {
        const int freq = 100 + 10 * j;
        data.insert(data.end(), {0, static_cast<uint8_t>(freq >> 8), static_cast<uint8_t>(freq & 0xFF), 20, gain});
    }
    return data;
}

// Inclusive on both ends, so Range(7, 30) holds 24 bands.
std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int b = first; b <= last; ++b) {
        out.push_back(b);
    }
    return out;
}

TEST_F(WizardResultsTest, PeqRecordsFillTheBandsTheChannelsModeAllows)
{
    // dataBytes is whole five-byte records, except the short-record case: 13 bytes hold two
    // records plus three stray bytes, and those stray bytes are ignored.
    struct Case {
        const char* name;
        int channel;
        int mode;
        size_t dataBytes;
        std::vector<int> bands;
    } cases[] = {
        {"input mode 0", 1, 0, 5 * 3, Range(0, 2)},
        {"input mode 1, 24 records", 1, 1, 5 * 24, Range(7, 30)},
        {"input mode 1, more than fit", 1, 1, 5 * 31, Range(7, 30)},
        {"input mode 2, limit 12", 1, 2, 5 * 20, Range(0, 12)},
        {"input mode 3, 6 records", 1, 3, 5 * 6, Range(7, 12)},
        {"output mode 3, 8 records", 6, 3, 5 * 8, Range(0, 3)},
        {"output mode 1, 10 records", 6, 1, 5 * 10, Range(0, 7)},
        {"a short last record is not read", 1, 0, 5 * 2 + 3, Range(0, 1)},
        {"no data", 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so that each case checks only its own requests.
        fake.requests.clear();
        Serve(c.channel);
        // Channels 0 to 3 are inputs and the rest are outputs counted from 4, so channel 6 is
        // output 2.
        const bool input = c.channel < 4;
        const int k = input ? c.channel : c.channel - 4;
        // The mode that decides the bands lives in the input EQ mode field for an input and in the
        // output crossover mode field for an output.
        Program().Elem(input ? param::InputEqMode : param::OutputXoverMode, k) = static_cast<uint8_t>(c.mode);
        std::vector<uint8_t> data = Records(31);
        // Thirty-one records are built and then cut to the case's length. For example, 5·24 = 120
        // bytes leaves records 0 to 23, which mode 1 places in bands 7 to 30.
        data.resize(c.dataBytes);
        results.ApplyWizardPeq(kSlot, c.channel, data);
        EXPECT_EQ(PeqBandsSent(input ? 0 : 1, k), c.bands);
        if (!c.bands.empty()) {
            const int band = c.bands.back();
            // The last band was filled from record j. Mode 1 with 24 records gives band 30 and j =
            // 23: 330 Hz, whose low byte is 330 & 0xFF = 74.
            const int j = band - c.bands.front();
            const ParamField& freqLow = input ? param::InputPeqFreqLow : param::OutputPeqFreqLow;
            EXPECT_EQ(Program().Cell(freqLow, k, band), (100 + 10 * j) & 0xFF);
        }
        // Even the no-data case expects the origin flag set.
        EXPECT_EQ(Program().Elem(param::FirOriginFlag, 0), 1);
        ASSERT_FALSE(fake.requests.empty());
        EXPECT_EQ(fake.requests.back().command, kCmdWriteMemory) << "the origin flag is written last";
    }
}

TEST_F(WizardResultsTest, ABandTheCorrectionDoesNotUseKeepsItsOffBitAndLinkedInputsFollow)
{
    // Inputs 0, 1 and 2 are linked. Input 2 gets a mode other than input 0's, so only input 1
    // follows it.
    Work().ChannelLinkFlags[0] = 1;
    Work().ChannelLinkFlags[1] = 1;
    Work().ChannelLinkFlags[2] = 1;
    Program().Elem(param::InputEqMode, 2) = 2;  // another mode: not copied
    // Bit 7 of the gain byte (0x80 | 30) is the band-off bit, and it must survive into what is
    // sent and stored.
    results.ApplyWizardPeq(kSlot, 0, Records(2, 0x80 | 30));
    const auto sent = Sent(kCmdPeqBand);
    // Two records times two matching inputs make four requests, with each band sent to input 0 and
    // then to its linked input.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].params, (DeviceParams{0, 0, 0, 0, 0, 100, 20, 0x80 | 30}));
    EXPECT_EQ(sent[1].params, (DeviceParams{0, 1, 0, 0, 0, 100, 20, 0x80 | 30})) << "the linked input";
    EXPECT_EQ(Program().Cell(param::InputPeqGain, 1, 1), 0x80 | 30);
    // Input 2, with its other mode, keeps a zero gain in band 1.
    EXPECT_EQ(Program().Cell(param::InputPeqGain, 2, 1), 0);
}

TEST_F(WizardResultsTest, AFirIsScaledStoredNamedAndSentToTheChannel)
{
    UploadTaps taps{};
    // The peak of 8.0 exceeds 4, so every tap is scaled by 4/8. The 4.0 this gives times 2^21 is
    // 0x800000, one beyond the 24-bit range, so the code is held at 0x7FFFFF.
    taps[10] = 8.0;   // halved to exactly 4.0: the largest positive code
    taps[11] = -2.0;
    results.ApplyWizardFir(kSlot, 0, taps);

    EXPECT_EQ(Work().FirTap(10, 0), 0x7FFFFF);
    // -2.0 halved is -1.0, and -1.0 · 2^21 = -2097152 is 0xE00000 in 24-bit two's complement.
    EXPECT_EQ(Work().FirTap(11, 0), 0xE00000);
    EXPECT_EQ(Work().FirNames[0], "Quelta IN");
    std::string name;
    for (int k = 0; k < 16; ++k) {
        name.push_back(static_cast<char>(Program().Cell(param::InputFirNames, 0, k)));
    }
    // The stored name is padded with spaces to 16 bytes.
    EXPECT_EQ(name, "Quelta IN       ");
    EXPECT_EQ(Program().Word(param::InputFirTapsHigh, param::InputFirTapsLow, 0, 0), 512);
    // The latency is 10, the index of the only nonzero large tap here. The later tests give 100
    // and 5 the same way.
    EXPECT_EQ(Program().Word(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, 0), 10);
    EXPECT_EQ(Program().Elem(param::FirOriginFlag, 0), 1);
    const auto applied = Sent(kCmdApplyFilterData);
    ASSERT_EQ(applied.size(), 1u);
    // Parameters are side then index: input 0.
    EXPECT_EQ(applied[0].params, (DeviceParams{0, 0}));
    // Name, tap count, latency and flags, the taps in pieces, then the origin flag.
    EXPECT_GE(Sent(kCmdWriteMemory).size(), 5u);
    EXPECT_EQ(fake.requests.back().command, kCmdWriteMemory);
}

TEST_F(WizardResultsTest, TheOutputVariantMarksItsKindAndItsOutput)
{
    // Channel 6 is output 2, so the output fields use index 2 and the apply request carries {1,
    // 2}.
    Serve(6);
    UploadTaps taps{};
    taps[0] = 1.0;
    results.ApplyWizardFir(kSlot, 6, taps);
    EXPECT_EQ(Work().FirNames[6], "Quelta OUT");
    EXPECT_EQ(Program().Elem(param::OutputFirXoverKind, 2), 4);
    EXPECT_EQ(Program().Word(param::OutputFirTapsHigh, param::OutputFirTapsLow, 0, 2), 512);
    EXPECT_EQ(Work().OutputMarkFlags[2], 1);
    ASSERT_EQ(Sent(kCmdApplyFilterData).size(), 1u);
    EXPECT_EQ(Sent(kCmdApplyFilterData)[0].params, (DeviceParams{1, 2}));
    // A unit impulse has no delay: the phase flag marks it.
    EXPECT_EQ(Program().Elem(param::OutputFirStateMask, 0) & 0x04, 0x04);
}

TEST_F(WizardResultsTest, ALinearPhaseFirClearsThePhaseFlag)
{
    // Every state bit is set beforehand so that the clearing of bit 0 alone shows.
    Program().Elem(param::InputFirStateMask, 0) = 0x0F;
    UploadTaps taps{};
    for (int k = -20; k <= 20; ++k) {
        // The taps are symmetric around index 100, which is why the expected latency is 100 and
        // bit 0 of the mask is cleared (0x0F to 0x0E).
        taps[static_cast<size_t>(100 + k)] = 0.5 / (1.0 + k * k);
    }
    results.ApplyWizardFir(kSlot, 0, taps);
    EXPECT_EQ(Program().Word(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, 0), 100);
    EXPECT_EQ(Program().Elem(param::InputFirStateMask, 0), 0x0E);
}

TEST_F(WizardResultsTest, LinkedInputsOfTheSameModeGetTheSameFir)
{
    Work().ChannelLinkFlags[0] = 1;
    Work().ChannelLinkFlags[1] = 1;
    Work().ChannelLinkFlags[3] = 1;
    // Input 3 is linked but given mode 1, unlike input 0, so only input 1 gets the FIR.
    Program().Elem(param::InputEqMode, 3) = 1;
    UploadTaps taps{};
    taps[5] = 0.25;
    results.ApplyWizardFir(kSlot, 0, taps);
    EXPECT_EQ(Work().FirNames[1], "Quelta IN");
    EXPECT_EQ(Work().FirTap(5, 1), Work().FirTap(5, 0));
    EXPECT_EQ(Program().Word(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, 1), 5);
    EXPECT_NE(Work().FirNames[3], "Quelta IN") << "another EQ mode";
    std::vector<DeviceParams> applied;
    for (const test::Request& r : Sent(kCmdApplyFilterData)) {
        applied.push_back(r.params);
    }
    EXPECT_EQ(applied, (std::vector<DeviceParams>{{0, 0}, {0, 1}}));
}

TEST_F(WizardResultsTest, EnableBitsFollowTheChannelsMode)
{
    Program().Elem(param::InputEqMode, 0) = 1;
    results.SetWizardEqEnable(kSlot, 0, 1);
    // In mode 1 the EQ bit for input i is bit i + 4, so input 0 gives 0x10. The bypass request
    // carries side, bit, value.
    EXPECT_EQ(Program().Elem(param::InputEqOnMask, 0), 0x10) << "mode 1: bit i + 4";
    ASSERT_EQ(Sent(kCmdEqBypass).size(), 1u);
    EXPECT_EQ(Sent(kCmdEqBypass)[0].params, (DeviceParams{0, 4, 1}));

    results.SetWizardFirEnable(kSlot, 0, 1);
    EXPECT_TRUE(Sent(kCmdFirBypass).empty()) << "a mode without FIR changes nothing";
    EXPECT_EQ(Program().Elem(param::InputFirOnMask, 0), 0);
    Program().Elem(param::InputEqMode, 0) = 2;
    // Mode 2 uses bit i for the FIR. Any nonzero value, 7 here, sets the bit to 1.
    results.SetWizardFirEnable(kSlot, 0, 7);
    EXPECT_EQ(Program().Elem(param::InputFirOnMask, 0), 0x01);
    ASSERT_EQ(Sent(kCmdFirBypass).size(), 1u);
    EXPECT_EQ(Sent(kCmdFirBypass)[0].params, (DeviceParams{0, 0, 1}));

    // Channel 9 is output 5, linked to channel 4, which is output 0.
    Serve(9);
    Work().ChannelLinkFlags[9] = 1;
    Work().ChannelLinkFlags[4] = 1;
    Program().Elem(param::OutputEqOnMask, 0) = 0xFF;
    results.SetWizardEqEnable(kSlot, 9, 0);
    // Clearing bits 5 and 0 of 0xFF leaves 0xDE, and both outputs are marked.
    EXPECT_EQ(Program().Elem(param::OutputEqOnMask, 0), 0xDE) << "output 5 and its linked output 0";
    EXPECT_EQ(Work().OutputMarkFlags[5], 1);
    EXPECT_EQ(Work().OutputMarkFlags[0], 1);
}

TEST_F(WizardResultsTest, TheLockQueryAndTheUploadsHonourTheChannelLock)
{
    DeviceSettings& settings = test::Access(context.session).Images().Settings(kSlot);
    // Bit 7 of lock mask byte 1 locks the input equaliser, so input 0 reports locked while output
    // 4 and channel 12 do not.
    settings.At(SettingsFieldId::UserLockMask, 1) = 0x80;  // function 7: the input equaliser
    EXPECT_EQ(results.IsWizardChannelLocked(kSlot, 0), 1);
    EXPECT_EQ(results.IsWizardChannelLocked(kSlot, 4), 0);
    EXPECT_EQ(results.IsWizardChannelLocked(kSlot, 12), 0);

    results.ApplyWizardPeq(kSlot, 0, Records(3));
    UploadTaps taps{};
    taps[0] = 1.0;
    results.ApplyWizardFir(kSlot, 0, taps);
    // Neither upload sends anything on a locked channel, and the origin flag stays 0.
    EXPECT_TRUE(fake.requests.empty()) << "a locked channel keeps its equaliser";
    EXPECT_EQ(Program().Elem(param::FirOriginFlag, 0), 0);

    // The administrator flag lifts the lock for both the query and the upload.
    Work().AdminFlag = 1;  // the administrator, with a program without password
    EXPECT_EQ(results.IsWizardChannelLocked(kSlot, 0), 0);
    results.ApplyWizardPeq(kSlot, 0, Records(1));
    EXPECT_EQ(PeqBandsSent(0, 0), std::vector<int>{0});
}

TEST_F(WizardResultsTest, OnlyTheServedChannelOfADeviceWithItsEditorOpenChanges)
{
    UploadTaps taps{};
    taps[0] = 1.0;
    // Four refused paths follow: another channel, another served device (5), and a closed editor
    // for the FIR upload and the FIR enable.
    results.ApplyWizardPeq(kSlot, 1, Records(1));  // not the served channel
    results.ApplyWizardFir(kSlot, 1, taps);
    context.shell.wizardDevice = 5;
    results.ApplyWizardPeq(kSlot, 0, Records(1));
    results.SetWizardEqEnable(kSlot, 0, 1);
    Serve(0);
    test::Access(context.session).Devices()[kSlot].EditorOpen = false;
    results.ApplyWizardFir(kSlot, 0, taps);
    results.SetWizardFirEnable(kSlot, 0, 1);
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_EQ(Work().FirNames[0], "");
}

} // namespace
} // namespace olvo
