// The shell's device traffic through the real request routine and LAN link
// against the device emulator on loopback.
#include "shell/MDIFrmMain.h"
#include "shell/MeterPollTimer.h"
#include "shell/SessionService.h"

#include "shell/EmulatedLanDevice.h"
#include "shell/FakeStartupObjects.h"
#include "support/DeviceEmulator.h"
#include "support/ShellAround.h"
#include "support/FakeServices.h"
#include "support/SessionTestAccess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

// Drives the shell's poll timer, main window exit and project close against a loopback device
// emulator. Each test then checks two things: the frames the emulator received and the session
// state left behind. Before every test the fixture registers an emulated LAN device at slot 2 with
// address 5. Commands reduces the emulator's frame log to command bytes in sending order, so a
// test can compare the exact sequence of traffic. Session state is read and set through the
// session test access, for example to hold the poll back or to seed group bits.
constexpr int kSlot = 2;
constexpr uint8_t kAddress = 5;

class ShellLinkTest : public ::testing::Test {
protected:
    // Declared before context, which is built from its path; members are constructed in
    // declaration order, so moving this below context would hand it an unmade directory.
    QTemporaryDir dir;
    test::FakeServices services;
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ProcessorContext context{dir.path()};

    void SetUp() override
    {
        test::AddEmulatedLanDevice(context, emulator, kSlot, kAddress, 4);
        test::Access(context.session).Devices()[kSlot].UniqueId = "001122334455";
    }

    // Keeps only each frame's command byte, in the order the emulator received the frames.
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> commands;
        for (const test::EmulatedFrame& f : emulator.Frames()) {
            commands.push_back(f.command);
        }
        return commands;
    }
};

TEST_F(ShellLinkTest, PollTickStoresTheDevicesStatusAndMarksASilentDevice)
{
    // Rows hold 200 down to 137, with a zero put in at row 61, so the stored copy can be compared
    // byte for byte against varied values.
    std::array<uint8_t, 64> status{};
    for (size_t row = 0; row < status.size(); ++row) {
        status[row] = static_cast<uint8_t>(200 - row);
    }
    status[61] = 0;
    emulator.SetStatus(0, status);
    MeterPollTimer timer(context);

    timer.MeterPollTick();
    // One tick sends exactly one status request: a 13-byte frame carrying the device's address and
    // eight zero parameter bytes.
    ASSERT_EQ(Commands(), std::vector<uint8_t>{kCmdStatus});
    const std::vector<uint8_t> frame = emulator.Frames()[0].bytes;
    EXPECT_EQ(frame, (std::vector<uint8_t>{0xF0, 0x90, kAddress, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}));
    // A tick that gets an answer copies all 64 status bytes into the session and leaves the device
    // marked Active.
    EXPECT_TRUE(std::equal(status.begin(), status.end(), context.session.Status(kSlot).begin()));
    EXPECT_TRUE(test::Access(context.session).Devices()[kSlot].Active);

    // Busy words hold the poll back.
    test::Access(context.session).Links().PollHoldFlag = true;
    timer.MeterPollTick();
    test::Access(context.session).Links().PollHoldFlag = false;
    EXPECT_EQ(emulator.Frames().size(), 1u);

    // Once the emulator stops answering, one tick clears Active and replaces the stored status
    // with OfflineStatus, and later ticks keep that status without sending.
    emulator.SetFault(0, test::EmulatorFault::Silent);
    timer.MeterPollTick();
    EXPECT_FALSE(test::Access(context.session).Devices()[kSlot].Active);
    EXPECT_EQ(context.session.Status(kSlot), OfflineStatus());
    const size_t sent = emulator.Frames().size();
    timer.MeterPollTick();
    EXPECT_EQ(emulator.Frames().size(), sent) << "an inactive device is not asked again";
    EXPECT_EQ(context.session.Status(kSlot), OfflineStatus());
}

TEST_F(ShellLinkTest, ExitTakesTheDeviceOutOfItsGroupsAndReleasesItsLink)
{
    std::vector<std::string> log;
    test::FakeStartupObjects objects{log};
    test::ShellAround hooks;
    MDIFrmMain window(context, hooks.Parts(), objects);
    ASSERT_EQ(window.Load(), LoadResult::Loaded);
    ASSERT_TRUE(test::Access(context.session).Links().Lan().IsConnected(kSlot));
    // Group bits 0x06 are seeded both in the settings image and in device memory at byte 91, and
    // the store's group 3 lists the slot's member entry kSlot * 4 + 1 = 9.
    test::Access(context.session).Images().Settings(kSlot).At(SettingsFieldId::GroupBits) = 0x06;
    const uint8_t bits[] = {0x06};
    emulator.SetMemory(0, 91, bits);
    context.store.groups[3].used = -1;
    context.store.groups[3].members[kSlot * 4 + 1] = -1;

    window.SetQuietExit(true);
    ASSERT_TRUE(window.QueryUnload());
    // Exit sends command 21 and then 15; afterwards the memory byte reads 0x04 with one group bit
    // cleared, the LAN link is down and the session file has been written.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{21, 15}));
    EXPECT_EQ(emulator.Memory(0, 91, 1), std::vector<uint8_t>{0x04});
    EXPECT_FALSE(test::Access(context.session).Links().Lan().IsConnected(kSlot));
    EXPECT_TRUE(QFile::exists(SessionService::SessionPath(context)));
}

TEST_F(ShellLinkTest, ClosingTheProjectSaysGoodbyeToTheDeviceAndClosesItsConnection)
{
    test::ShellAround hooks;
    SessionService sessions(context, hooks.Parts());
    // Closing the project sends only command 15, then drops the connection and clears Present for
    // the slot.
    EXPECT_TRUE(sessions.CloseProject());
    EXPECT_EQ(Commands(), std::vector<uint8_t>{15});
    EXPECT_FALSE(test::Access(context.session).Links().Lan().IsConnected(kSlot));
    EXPECT_FALSE(test::Access(context.session).Devices()[kSlot].Present);
}

} // namespace
} // namespace olvo
