// The group operations against two emulated LAN devices through the real
// links: the frames each member's device receives, what the devices' memory
// holds afterwards, and a member whose device drops the link midway.

#include "groups/EmulatedGroupFixture.h"

#include "device/DeviceRequester.h"

namespace olvo::test {
namespace {

constexpr uint32_t kGroupBits = 91;
constexpr uint32_t kInputMutes = 192 + 41;

class GroupLinkTest : public EmulatedGroupFixture {};

TEST_F(GroupLinkTest, AGroupAcrossTwoDevicesReachesEveryMemberAndLeavesThemCleanWhenDeleted)
{
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Stage"), Checks({{1, 0}, {1, 2}, {2, 1}})), AddGroupRefusal::None);
    // Gain and mute already as the group has them: only the group bits go,
    // one-byte memory writes of byte 91.
    EXPECT_EQ(FramesOf(0), (std::vector<Bytes>{{0xF0, 0x90, 5, 21, 0, 0, 91, 0, 1, 0x01, 0xF7},
                                               {0xF0, 0x90, 5, 21, 0, 0, 91, 0, 1, 0x05, 0xF7}}));
    EXPECT_EQ(FramesOf(1), (std::vector<Bytes>{{0xF0, 0x90, 6, 21, 0, 0, 91, 0, 1, 0x02, 0xF7}}));
    EXPECT_EQ(Memory(0, kGroupBits), 0x05);
    EXPECT_EQ(Memory(1, kGroupBits), 0x02);
    emulator.ClearFrames();

    ops.SetGroupGainStep(0, 215);
    ops.SetGroupMute(0, 1);
    EXPECT_EQ(FramesOf(0), (std::vector<Bytes>{CommandFrame(5, kCmdGain, {2, 0, 2, 123}),
                                               CommandFrame(5, kCmdGain, {2, 2, 2, 123}),
                                               CommandFrame(5, kCmdMute, {0, 0, 1}),
                                               CommandFrame(5, kCmdMute, {0, 2, 1})}));
    EXPECT_EQ(FramesOf(1), (std::vector<Bytes>{CommandFrame(6, kCmdGain, {2, 1, 2, 123}),
                                               CommandFrame(6, kCmdMute, {0, 1, 1})}));
    struct Member {
        int device;
        int input;
    };
    for (Member m : {Member{0, 0}, Member{0, 2}, Member{1, 1}}) {
        EXPECT_EQ(GroupGainOnDevice(m.device, m.input), 635) << m.device << m.input;
    }
    EXPECT_EQ(GroupGainOnDevice(0, 1), 600);
    EXPECT_EQ(Memory(0, kInputMutes), 0x05);
    EXPECT_EQ(Memory(1, kInputMutes), 0x02);

    ops.DeleteGroup(0);
    for (Member m : {Member{0, 0}, Member{0, 2}, Member{1, 1}}) {
        EXPECT_EQ(GroupGainOnDevice(m.device, m.input), 600) << m.device << m.input;
    }
    EXPECT_EQ(Memory(0, kInputMutes), 0);
    EXPECT_EQ(Memory(1, kInputMutes), 0);
    EXPECT_EQ(Memory(0, kGroupBits), 0);
    EXPECT_EQ(Memory(1, kGroupBits), 0);
}

TEST_F(GroupLinkTest, AMemberWhoseDeviceDropsTheLinkDoesNotStopTheOthers)
{
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Stage"), Checks({{1, 1}, {2, 0}})), AddGroupRefusal::None);
    emulator.ClearFrames();
    emulator.SetFault(0, EmulatorFault::DropLink);

    ops.SetGroupGainStep(0, 100);

    EXPECT_FALSE(context.session.Device(1).Active) << "the failed request takes the device off line";
    EXPECT_EQ(FramesOf(1), (std::vector<Bytes>{CommandFrame(6, kCmdGain, {2, 0, 2, 8})}));
    EXPECT_EQ(GroupGainOnDevice(1, 0), 520);
    EXPECT_EQ(context.session.Settings(1).At(SettingsFieldId::InputGroupGainLow, 1), 8) << "the image keeps the edit";

    // Off line, the member's image follows and nothing more is sent to it.
    emulator.ClearFrames();
    ops.SetGroupGainStep(0, 110);
    EXPECT_TRUE(FramesOf(0).empty());
    EXPECT_EQ(FramesOf(1).size(), 1u);
    EXPECT_EQ(context.session.Settings(1).At(SettingsFieldId::InputGroupGainLow, 1), 18);
}

} // namespace
} // namespace olvo::test
