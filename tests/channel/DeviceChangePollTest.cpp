// Changes made on the device reach the program through the status poll, on
// the device emulator over loopback TCP: the device's values win in the image
// and on the open editor and are not sent back; a program recalled on the
// device, settings, group membership and the wizard follow; two devices'
// polls never mix.

#include "channel/SyncFixture.h"
#include "support/CurveSizing.h"
#include "device/MemoryMap.h"
#include "support/FreshCurves.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace olvo::test {
namespace {

// A test makes a change on the emulated device, raises change flags with ReportChange and calls
// PollStatus. It then inspects the image, the recorded view calls and the frames that went out.
class DeviceChangePollTest : public SyncFixture {
protected:
    // Each test starts with the device holding the session's image and settings, so the poll
    // should find only the differences the test makes.
    DeviceChangePollTest()
    {
        WithEmulator();
        DeviceHoldsTheImage();
        DeviceHoldsTheSettings();
    }

    // Tests clear the view log first, so only calls made by the poll are matched.
    bool ViewShows(const std::string& call) const
    {
        const auto& calls = display.view.calls;
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Commands other than the status poll and memory reads that reached the device.
    static std::vector<uint8_t> Sent(const std::vector<Bytes>& frames)
    {
        std::vector<uint8_t> out;
        for (const Bytes& f : frames) {
            // Byte 3 is a frame's command, and shorter frames have none. With poll and read
            // traffic filtered out, an empty result means nothing was written back to the device.
            if (f.size() > 3 && f[3] != kCmdStatus && f[3] != kCmdReadMemory) {
                out.push_back(f[3]);
            }
        }
        return out;
    }

    // Group 0 in use with input `input` of the device as a member.
    void GroupWith(int input, int16_t pending = 0)
    {
        GroupRecordData& g = test::Access(session).Groups().Table().groups[0];
        // Members and their states are indexed by slot times four plus the input, so input 1 of
        // kSlot sits at kSlot * 4 + 1.
        g.used = -1;
        g.members[static_cast<size_t>(kSlot * 4 + input)] = -1;
        // A nonzero pending state asks a poll to assert the membership on the device, as the
        // pending-membership test does with -1.
        g.memberStates[static_cast<size_t>(kSlot * 4 + input)] = pending;
    }
};

TEST_F(DeviceChangePollTest, AFrontPanelChangeReachesTheImageAndTheOpenEditorWithinOnePoll)
{
    OpenEditor(5);
    FrontPanel(param::OutputGainHigh, 0, 1, 0x02);
    FrontPanel(param::OutputGainLow, 0, 1, 0x58);  // code 600: 0 dB
    FrontPanel(param::InputMuteMask, 0, 0, 0x04);
    // Flag 0x02 makes the poll re-read the records. The next two lines drop earlier traffic and
    // view calls, so the checks see only what the poll caused.
    ReportChange(0x02);
    TakeFrames();
    display.view.calls.clear();

    session.PollStatus(kSlot);

    EXPECT_EQ(session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, 1), 600);
    EXPECT_EQ(Byte(param::InputMuteMask.record), 0x04);
    // Channel 5 is output 1, the cell the gain bytes went to, so the open editor's gain fader is
    // redrawn.
    EXPECT_TRUE(ViewShows("fader Gain 5 180 0"));
    EXPECT_TRUE(ViewShows("block 2 1"));
    EXPECT_TRUE(Sent(TakeFrames()).empty()) << "what the device reported is not sent back";
    // Output 1 was marked as changed, and the same poll made the mark its changed bit.
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::OutputLabels, 1, 0) & 0x02, 0x02);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::OutputLabels, 0, 0) & 0x02, 0);
    EXPECT_EQ(session.Work(kSlot).OutputMarkFlags[1], 0);
}

TEST_F(DeviceChangePollTest, ADeviceNotInTheEditorTakesItsMutesAndRecordsButNoEditorRefresh)
{
    FrontPanel(param::OutputMuteMask, 0, 0, 0x01);
    FrontPanel(param::OutputGainLow, 0, 3, 0x11);
    ReportChange(0x02);
    session.PollStatus(kSlot);
    EXPECT_EQ(display.tiles, std::vector<std::string>{"3 4 1"});
    EXPECT_EQ(Byte(param::OutputGainLow.record + 3), 0x11);
    EXPECT_TRUE(display.view.calls.empty());
    EXPECT_TRUE(panel.empty()) << "no latency alignment without the editor";
}

TEST_F(DeviceChangePollTest, AProgramRecalledOnTheDeviceReappliesTheWholeDeviceWithoutSending)
{
    OpenEditor(12);
    // A change to settings byte 39 makes this poll a program recall rather than a plain record
    // change.
    FrontPanelSettings(39, 3);
    FrontPanel(param::OutputLinkMask, 0, 0, 0x03);
    FrontPanel(param::InputGainHigh, 0, 0, 0x02);
    ReportChange(0x02);
    TakeFrames();
    session.PollStatus(kSlot);

    EXPECT_EQ(session.Settings(kSlot)[39], 3);
    EXPECT_EQ(Byte(param::InputGainHigh.record), 0x02);
    // Link mask 0x03 has bits 0 and 1 set, so outputs 0 and 1, channels 4 and 5, come out linked
    // and channel 6 does not.
    const auto& links = session.Work(kSlot).ChannelLinkFlags;
    EXPECT_EQ(links[4], 1);
    EXPECT_EQ(links[5], 1);
    EXPECT_EQ(links[6], 0);
    for (int16_t stale : session.Work(kSlot).ChannelReloadFlags) {
        EXPECT_EQ(stale, -1) << "every channel's curves are built again when shown";
    }
    EXPECT_EQ(page.laidOut, std::vector<int>{kSlot}) << "the editor's page is laid out again once";
    EXPECT_TRUE(Sent(TakeFrames()).empty());
}

TEST_F(DeviceChangePollTest, BitSevenOfTheProgramByteAloneIsNoProgramChange)
{
    OpenEditor(12);
    // Only bit 7 differs from the stored value. The byte is stored, but no channel is marked
    // stale, so that bit does not count as a new program.
    FrontPanelSettings(39, 0x80);
    ReportChange(0x02);
    session.PollStatus(kSlot);
    EXPECT_EQ(session.Settings(kSlot)[39], 0x80);
    for (int16_t stale : session.Work(kSlot).ChannelReloadFlags) {
        EXPECT_EQ(stale, 0);
    }
}

TEST_F(DeviceChangePollTest, SettingsChangedOnTheDeviceWinInTheImage)
{
    OpenEditor(0);
    FrontPanelSettings(55, 1);      // GUI lock
    FrontPanelSettings(3, 'Z');     // first name character
    FrontPanelSettings(67 + 1, 2);  // input B's group gain, high byte
    ReportChange(0x02);
    TakeFrames();
    session.PollStatus(kSlot);
    const DeviceSettings& s = session.Settings(kSlot);
    EXPECT_EQ(s[55], 1);
    EXPECT_EQ(s[3], 'Z');
    EXPECT_EQ(s[68], 2);
    EXPECT_TRUE(Sent(TakeFrames()).empty());
}

TEST_F(DeviceChangePollTest, AnInputTheDeviceDroppedFromAGroupIsPutBackOnce)
{
    OpenEditor(0);
    GroupWith(1);
    // Only the image has input 1's bit 0x02 in byte 91, while the device reports 0x00. The poll
    // therefore sees the device as having dropped the input.
    session.SetSettingsByte(kSlot, SettingsFieldId::GroupBits, 0, 0x02, WriteMode::ImageOnly);
    FrontPanelSettings(91, 0x00);
    ReportChange(0x02);
    TakeFrames();
    session.PollStatus(kSlot);

    EXPECT_EQ(Sent(TakeFrames()), std::vector<uint8_t>{kCmdWriteMemory});
    EXPECT_EQ(emulator.Memory(0, 91, 1)[0], 0x02) << "the device holds the bit again";
    EXPECT_EQ(session.Settings(kSlot)[91], 0x02) << "and the image says what the device holds";

    // On the second poll device and image agree, so nothing is sent.
    session.PollStatus(kSlot);
    EXPECT_TRUE(Sent(TakeFrames()).empty()) << "once";
}

TEST_F(DeviceChangePollTest, APendingMembershipIsAssertedOnTheDeviceOnce)
{
    // The pending state -1 makes the poll write bit 0x04 for input 2. Because it clears the state
    // to 0, the second poll stays silent.
    GroupWith(2, -1);
    ReportChange(0x04);
    TakeFrames();
    session.PollStatus(kSlot);
    EXPECT_EQ(Sent(TakeFrames()), std::vector<uint8_t>{kCmdWriteMemory});
    EXPECT_EQ(emulator.Memory(0, 91, 1)[0], 0x04);
    EXPECT_EQ(session.Groups().Table().groups[0].memberStates[kSlot * 4 + 2], 0);
    session.PollStatus(kSlot);
    EXPECT_TRUE(Sent(TakeFrames()).empty());
}

TEST_F(DeviceChangePollTest, AFlagOnlyPollReadsNothingAndKeepsEditsMadeSince)
{
    OpenEditor(0);
    ReportChange(0x02);
    session.PollStatus(kSlot);
    // The user edits after that read; the device's memory still has the old value.
    Set(param::InputDelayHigh, 0, 7);
    // 0x04 alone asks for no record re-read, so the device's older value must not overwrite the
    // edit.
    ReportChange(0x04);
    TakeFrames();
    session.PollStatus(kSlot);
    EXPECT_EQ(Byte(param::InputDelayHigh.record), 7);
    for (const Bytes& read : OfCommand(TakeFrames(), kCmdReadMemory)) {
        // Bytes 4 to 6 hold the address, high byte first; for example, 0x00 0x80 0x00 gives 32768.
        const int address = read[4] << 16 | read[5] << 8 | read[6];
        EXPECT_GE(address, 32768) << "only the current program's slot name is read";
    }
}

TEST_F(DeviceChangePollTest, TwoDevicesPolledWithDifferentChangesStaySeparate)
{
    // A second device is placed at slot 4, with its own emulated unit at address 6 on its own
    // loopback port.
    constexpr int kOther = 4;
    DeviceRecord& other = test::Access(session).Devices()[kOther];
    other.Present = true;
    other.ModelCode = 4;
    other.Link = LinkType::Lan;
    const int device = emulator.AddDevice(EmulatedIdentity{.address = 6, .modelCode = 4});
    const uint16_t port = emulator.StartTcp(device);
    ASSERT_NE(port, 0);
    LinkHub& hub = test::Access(session).Links();
    ASSERT_EQ(hub.Lan().Connect(kOther, QStringLiteral("127.0.0.1"), port, 1000), 0);
    hub.DeviceAddress[kOther] = 6;
    other.Active = true;
    DeviceHoldsTheSettings(device, kOther);

    // The second device holds 0x44 where the first reports 0x33, so any mixing of the two polls
    // would show in the images.
    std::vector<uint8_t> image(kParameterImageSize);
    PackParameterImage(session.Parameters(kOther), image.data());
    image[static_cast<size_t>(param::InputGainLow.ImageIndex(0, 0))] = 0x44;
    emulator.SetMemory(device, kProgramAddress, image);
    FrontPanel(param::InputGainLow, 0, 0, 0x33);
    ReportChange(0x02);
    ReportChange(0x02, 0, 0, device);

    session.PollStatus(kSlot);
    session.PollStatus(kOther);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputGainLow, 0), 0x33);
    EXPECT_EQ(session.Parameters(kOther).Elem(param::InputGainLow, 0), 0x44);

    // A flag-only poll of the first device after the second one's read.
    ReportChange(0x04);
    session.PollStatus(kSlot);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputGainLow, 0), 0x33);
}

TEST_F(DeviceChangePollTest, TheLinkedWizardIsToldWhichKindOfChangeItsChannelHad)
{
    OpenEditor(2);
    Set(param::InputEqMode, 2, 1);
    DeviceHoldsTheImage();
    // The wizard is tied to channel 2 of kSlot.
    wizard = WizardTarget{true, kSlot, 2};

    FrontPanel(param::InputEqOnMask, 0, 0, 0x40);  // bit 2 + 4: the main section of input 2 in mode 1
    ReportChange(0x02);
    session.PollStatus(kSlot);
    FrontPanel(param::InputEqMode, 0, 2, 3);
    session.PollStatus(kSlot);
    // Another channel's change tells it nothing.
    FrontPanel(param::InputEqOnMask, 0, 0, 0x41);
    session.PollStatus(kSlot);

    // Two notes arrive in order, one for the on-bit change and one for the mode change. The third
    // poll changes bit 0, another channel's, and adds none.
    EXPECT_EQ(wizardNotes, (std::vector<std::string>{"3 2 1", "3 2 2"}));
}

TEST_F(DeviceChangePollTest, ARefusedPollLeavesTheChangesAlone)
{
    ReportChange(0x02);
    FrontPanel(param::InputGainLow, 0, 0, 0x55);
    // While this guard lives, the poll is refused and the device's 0x55 stays out of the image.
    const BusyGuard quiet = session.Busy(BusyFlag::SuspendSend);
    session.PollStatus(kSlot);
    EXPECT_EQ(session.Parameters(kSlot).Elem(param::InputGainLow, 0), 0);
}

// A change a device reports re-reads what it did and builds no curves unless
// a window shows the channel; then only that channel's, equal to a whole
// computation.
TEST_F(DeviceChangePollTest, AReportedChangeBuildsCurvesOnlyForTheChannelOnShow)
{
    constexpr int kShown = 5;
    test::SizeAllChannels(test::Access(session).Curves(), kSlot, false);
    struct Case {
        const char* what;
        std::function<void(int round)> change;
    };
    const Case cases[] = {
        {"records re-read, no editor",
         [&](int round) {
             FrontPanel(param::OutputGainLow, 0, 3, static_cast<uint8_t>(0x20 + round));
             ReportChange(0x02);
         }},
        {"a band of the editor's channel",
         [&](int round) {
             OpenEditor(kShown);
             FrontPanel(param::OutputPeqGain, 1, 2, static_cast<uint8_t>(40 + round));
             ReportChange(0x02);
         }},
        {"a program recalled on the device",
         [&](int round) {
             OpenEditor(12);
             FrontPanelSettings(39, static_cast<uint8_t>(3 + round));
             FrontPanel(param::OutputPeqGain, 1, 0, static_cast<uint8_t>(20 + round));
             ReportChange(0x02);
         }},
        {"FIRs changed",
         [&](int round) {
             const std::vector<uint8_t> tap = {0x10, static_cast<uint8_t>(round), 0x00};
             emulator.SetMemory(0, ChannelFirAddress(kShown) + 30, tap);
             ReportChange(0x04, 0x01, 0x02);
         }},
    };
    // Each case runs twice. In round 0 no window shows the device, so nothing is built. In round 1
    // channel 5 is held, so only its curves are built, and they must equal a fresh full
    // computation. The round number changes the written values, so each round is a new change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy built(&session, &DeviceSession::ChannelCurvesChanged);
        c.change(0);
        session.PollStatus(kSlot);
        EXPECT_EQ(built.count(), 0) << "no window shows the device";
        EXPECT_EQ(session.Curves().StorageBytes(), 0u);

        const CurveHold shown = session.HoldChannelCurves(kSlot, kShown);
        built.clear();
        c.change(1);
        session.PollStatus(kSlot);
        ASSERT_GT(built.count(), 0);
        for (const QList<QVariant>& signal : built) {
            EXPECT_EQ(signal.at(1).toInt(), kShown);
        }
        const std::unique_ptr<ResponseCurves> fresh = FreshDeviceCurves(session, kSlot, &fft);
        EXPECT_EQ(session.Curves().Device(kSlot).TotalMagnitude[kShown], fresh->Device(kSlot).TotalMagnitude[kShown]);
        EXPECT_EQ(session.Curves().Device(kSlot).TotalPhase[kShown], fresh->Device(kSlot).TotalPhase[kShown]);
        EXPECT_EQ(session.Curves().Device(kSlot).FirMagnitude[kShown], fresh->Device(kSlot).FirMagnitude[kShown]);
        // Closing the editor and resetting the shown slot lets the next case's round 0 again run
        // with nothing shown.
        test::Access(session).Devices()[kSlot].EditorOpen = false;
        display.shownSlot = 0;
    }
}

} // namespace
} // namespace olvo::test
