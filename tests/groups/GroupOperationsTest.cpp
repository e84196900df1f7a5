// The group operations headless, on the fake request routine: what each
// member input's device is sent for a group gain, a group mute, a new or
// edited group and a deleted one; members across devices, off line, and
// grouped on their device from elsewhere.

#include "groups/GroupFixture.h"

#include "common/Services.h"

#include <QSignalSpy>

namespace olvo::test {
namespace {

using Strings = std::vector<std::string>;
using Members = std::vector<std::pair<int, int>>;

// Group writes only the name, the used flag and the member entries, and leaves memberTable as it
// is. Arrange resets group 0 and the shared state around it before each case.
class GroupOperationsTest : public GroupFixture {
protected:
    void Group(int group, const Members& members)
    {
        GroupRecordData& g = Record(group);
        g.name = "Front";
        g.used = -1;
        for (auto [slot, input] : members) {
            g.members[static_cast<size_t>(MemberIndex(slot, input))] = -1;
        }
    }
    // Group 0 holds the members again, its mute flag 0, no input grouped
    // elsewhere, no input muted but those named.
    void Arrange(const Members& members, const Members& muted, const Members& elsewhere)
    {
        // The record, the grouped-elsewhere flags and the mute masks of slots 1 to 3 start blank,
        // so each case builds exactly its own state.
        Record(0) = GroupRecordData{};
        context.store.inputGroupedOnDevice.fill(0);
        for (int slot : {1, 2, 3}) {
            Access(context.session).Images().Parameters(slot)[param::InputMuteMask.record] = 0;
        }
        Group(0, members);
        for (auto [slot, input] : muted) {
            SetMuted(slot, input, true);
        }
        for (auto [slot, input] : elsewhere) {
            GroupedElsewhere(slot, input);
        }
        // Setup requests are dropped so that Sent() shows only what the operation sends.
        requester.requests.clear();
    }
    ChannelChecks Checks(const Members& chosen)
    {
        ChannelChecks checks{};
        for (auto [slot, input] : chosen) {
            checks[static_cast<size_t>(MemberIndex(slot, input))] = ChannelCheck::Chosen;
        }
        return checks;
    }
};

TEST_F(GroupOperationsTest, GroupGainGoesToEveryDrivenMemberOfAPresentDevice)
{
    struct Case {
        const char* name;
        Members members;
        Members elsewhere;  // grouped on their device before the program did
        int step;
        Strings sent;
        std::vector<int> gains;  // each member's group gain in its image afterwards
    };
    // Requests read slot:4:2,input,high,low, with the gain code as step plus 420: 215 gives 635 =
    // 2 * 256 + 123, 0 gives 420 = 1 * 256 + 164, and 300 gives 720 = 2 * 256 + 208. Step 180
    // gives 600, the gain each image already holds, so nothing goes out.
    const Case cases[] = {
        {"members across devices, in slot and input order", {{2, 1}, {1, 2}, {1, 0}}, {}, 215,
         {"1:4:2,0,2,123", "1:4:2,2,2,123", "2:4:2,1,2,123"}, {635, 635, 635}},
        {"an input grouped elsewhere is left alone", {{1, 0}, {2, 1}}, {{2, 1}}, 0, {"1:4:2,0,1,164"}, {420, 600}},
        {"an off-line member's image follows, nothing is sent", {{1, 3}, {3, 2}}, {}, 300, {"1:4:2,3,2,208"},
         {720, 720}},
        {"an off-line member grouped elsewhere still follows in its image", {{3, 2}}, {{3, 2}}, 300, {}, {720}},
        {"a gain the devices already hold costs nothing", {{1, 0}, {2, 0}}, {}, 180, {}, {600, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int slot : {1, 2, 3}) {
            // Adding each device again resets its group gains to 600 and puts slot 3 back off
            // line.
            AddDevice(slot, slot == 2 ? 0 : 4, slot != 3);  // group gains at 0 dB again
        }
        Arrange(c.members, {}, c.elsewhere);

        ops.SetGroupGainStep(0, c.step);

        // Requests come out sorted by slot, then by input, whatever order the members were listed
        // in.
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(ops.GainCode(0), c.step + 420);
        // Expected gains are listed in slot and input order, so the members are sorted to match.
        Members sorted = c.members;
        std::sort(sorted.begin(), sorted.end());
        for (size_t k = 0; k < sorted.size(); ++k) {
            EXPECT_EQ(GroupGain(sorted[k].first, sorted[k].second), c.gains[k]) << k;
        }
        // A second call with the same step finds every image already at that code and sends
        // nothing.
        ops.SetGroupGainStep(0, c.step);
        EXPECT_TRUE(Sent().empty()) << "the same gain again sends nothing";
    }
}

TEST_F(GroupOperationsTest, AMemberOfADeviceThatLeftTheProjectKeepsItsGroupGain)
{
    Group(0, {{1, 0}, {4, 1}});  // slot 4 is in no project slot
    ops.SetGroupGainStep(0, 200);
    // Only slot 1 input 0 gets step 200, which is code 620 = 2 * 256 + 108.
    EXPECT_EQ(Sent(), (Strings{"1:4:2,0,2,108"}));
    // The image of the slot-4 member is never written and keeps 0.
    EXPECT_EQ(GroupGain(4, 1), 0);
}

TEST_F(GroupOperationsTest, GroupMuteGoesToEveryDrivenMemberWhoseBitDiffers)
{
    struct Case {
        const char* name;
        Members members;
        Members mutedBefore;
        Members elsewhere;
        int flag;
        Strings sent;
        Members mutedAfter;
    };
    // Mute requests read slot:3:0,input,flag,0. A member whose bit already equals the flag is
    // skipped, and an off-line member's bit changes only in its image.
    const Case cases[] = {
        {"members already muted get nothing", {{1, 0}, {1, 1}, {2, 0}}, {{1, 1}}, {}, 1,
         {"1:3:0,0,1,0", "2:3:0,0,1,0"}, {{1, 0}, {1, 1}, {2, 0}}},
        {"unmute", {{1, 0}, {2, 1}}, {{1, 0}, {2, 1}}, {}, 0, {"1:3:0,0,0,0", "2:3:0,1,0,0"}, {}},
        {"an off-line member's mute bit follows", {{1, 2}, {3, 3}}, {}, {}, 1, {"1:3:0,2,1,0"}, {{1, 2}, {3, 3}}},
        {"an input grouped elsewhere keeps its mute", {{1, 2}, {2, 0}}, {}, {{2, 0}}, 1, {"1:3:0,2,1,0"}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange(c.members, c.mutedBefore, c.elsewhere);

        ops.SetGroupMute(0, c.flag);

        EXPECT_EQ(Sent(), c.sent);
        // Collects every muted input of slots 1 to 3, in slot and input order, for comparison.
        Members muted;
        for (int slot : {1, 2, 3}) {
            for (int input = 0; input < 4; ++input) {
                if (Muted(slot, input)) {
                    muted.emplace_back(slot, input);
                }
            }
        }
        EXPECT_EQ(muted, c.mutedAfter);
        ops.SetGroupMute(0, c.flag);
        EXPECT_TRUE(Sent().empty()) << "the same mute again sends nothing";
    }
}

TEST_F(GroupOperationsTest, TheMuteButtonShowsTheDrivenMembersAndFollowsThem)
{
    // Red means muted, yellow partly muted and grey unmuted. Idle appears only as the second
    // colour of a group with no members at all.
    const QColor red(255, 0, 0), yellow(255, 255, 0), grey(100, 100, 100), idle(82, 99, 131);
    struct Case {
        const char* name;
        Members members;
        Members muted;
        Members elsewhere;
        int flagBefore;
        GroupMuteLook look;
        int flagAfter;
    };
    // Only driven members count: an input grouped elsewhere is left out, while an off-line one
    // counts. With no driven member the look follows the flag alone. AlignMuteFlag keeps the flag
    // only when members are partly muted or when none is driven.
    const Case cases[] = {
        {"partly muted: yellow, flag kept", {{1, 0}, {2, 1}}, {{1, 0}}, {}, 0, {yellow, yellow, GroupMutePicture::Partly}, 0},
        {"all muted: red, flag set", {{1, 0}, {2, 1}}, {{1, 0}, {2, 1}}, {}, 0, {red, red, GroupMutePicture::Muted}, 1},
        {"none muted: grey, flag cleared", {{1, 0}, {2, 1}}, {}, {}, 1, {grey, grey, GroupMutePicture::Unmuted}, 0},
        {"no driven member, flag 1", {{2, 1}}, {}, {{2, 1}}, 1, {red, red, GroupMutePicture::Muted}, 1},
        {"no driven member, flag 0", {}, {}, {}, 0, {grey, idle, GroupMutePicture::Unmuted}, 0},
        {"an off-line member counts", {{1, 0}, {3, 0}}, {{3, 0}}, {}, 0, {yellow, yellow, GroupMutePicture::Partly}, 0},
        {"an input grouped elsewhere does not count", {{1, 0}, {2, 0}}, {{2, 0}}, {{2, 0}}, 1,
         {grey, grey, GroupMutePicture::Unmuted}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange(c.members, c.muted, c.elsewhere);
        // parameters[0] holds the group's mute flag, the value MuteFlag reads back.
        Record(0).parameters[0] = static_cast<uint8_t>(c.flagBefore);
        EXPECT_EQ(ops.MuteLook(0), c.look);
        ops.AlignMuteFlag(0);
        EXPECT_EQ(ops.MuteFlag(0), c.flagAfter);
    }
}

TEST_F(GroupOperationsTest, TheMuteButtonMutesAPartlyMutedGroupAndFlipsOtherwise)
{
    Group(0, {{1, 0}, {2, 1}});
    SetMuted(1, 0, true);
    // The group is partly muted, so the click mutes every member and sets flag 1. After that, each
    // click flips all members.
    ops.GroupMuteClick(0);  // yellow
    EXPECT_TRUE(Muted(1, 0) && Muted(2, 1));
    EXPECT_EQ(ops.MuteFlag(0), 1);
    ops.GroupMuteClick(0);  // red
    EXPECT_FALSE(Muted(1, 0) || Muted(2, 1));
    ops.GroupMuteClick(0);  // grey
    EXPECT_TRUE(Muted(1, 0) && Muted(2, 1));
}

TEST_F(GroupOperationsTest, AMemberMutedElsewhereBringsTheFlagInLine)
{
    // Group 2 is used so that the signal's argument can be checked as the group index.
    Group(2, {{1, 0}, {2, 1}});
    QSignalSpy changed(&ops, &GroupOperations::GroupChanged);
    // The editor or a tile mutes both members, one by one.
    for (auto [slot, input] : Members{{1, 0}, {2, 1}}) {
        uint8_t bits = context.session.Parameters(slot)[param::InputMuteMask.record];
        bits = static_cast<uint8_t>(bits | (1 << input));
        // An image-only write of the mute mask, as the editor makes it, is enough for the
        // operations to realign the group's flag.
        context.session.SetParameterCell(slot, param::InputMuteMask, 0, 0, bits, WriteMode::ImageOnly);
    }
    EXPECT_EQ(ops.MuteFlag(2), 1);
    // At least two change signals arrive over the two writes, and the last one names group 2.
    EXPECT_GE(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toInt(), 2);
}

TEST_F(GroupOperationsTest, GainIsShownAndTypedInWholeTenthsOfADecibel)
{
    struct Shown {
        int code;
        int position;
        const char* text;
    };
    // The position is the code minus 420, held at 0, and the text is the code's distance from 600
    // in decibels. So 635 gives position 215 and text 3.5, and 400 gives position 0 and text -18.
    for (const Shown& s : {Shown{600, 180, "0"}, Shown{420, 0, "-18"}, Shown{720, 300, "12"}, Shown{400, 0, "-18"},
                           Shown{635, 215, "3.5"}}) {
        EXPECT_EQ(GroupGainDisplay(s.code).position, s.position) << s.code;
        EXPECT_EQ(GroupGainDisplay(s.code).text, QString::fromLatin1(s.text)) << s.code;
    }
    Group(0, {{1, 0}});
    struct Typed {
        const char* text;
        bool accepted;
        int code;
    };
    // Typed decibels accept a comma as the decimal point and are held within -18..12: 15 gives
    // 720, -30 gives 420, and -3,5 gives 565. A refused text leaves the code at 600 from the reset
    // above.
    for (const Typed& t : {Typed{"15", true, 720}, Typed{"-30", true, 420}, Typed{"0", true, 600},
                           Typed{"-3,5", true, 565}, Typed{"-", false, 600}, Typed{"abc", false, 600}}) {
        ops.SetGroupGainStep(0, 180);
        EXPECT_EQ(ops.SetGroupGainText(0, QString::fromLatin1(t.text)), t.accepted) << t.text;
        EXPECT_EQ(ops.GainCode(0), t.code) << t.text;
    }
}

TEST_F(GroupOperationsTest, ANewGroupIsFilledAndSentToItsMembers)
{
    // These leftover values reach the new members: each gets mute 1 and gain bytes 2,123.
    Record(0).parameters[0] = 1;  // a mute flag and gain left in the free slot
    Record(0).parameters[2] = 123;
    ChannelChecks checks = Checks({{2, 1}, {1, 3}});
    // An unavailable check is not a choice, so slot 1 input 0 stays out.
    checks[MemberIndex(1, 0)] = ChannelCheck::Unavailable;

    // The spaces around the name are trimmed, as the stored name shows.
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral(" Stage "), checks), AddGroupRefusal::None);

    const GroupRecordData& g = Record(0);
    EXPECT_EQ(g.name, "Stage");
    EXPECT_EQ(g.used, -1);
    EXPECT_EQ(ops.Members(0), (std::vector<int>{MemberIndex(1, 3), MemberIndex(2, 1)}));
    EXPECT_EQ(g.memberTable[MemberTableIndex(1, 3)], -1);
    EXPECT_EQ(g.memberTable[MemberTableIndex(2, 1)], -1);
    // Per member: group gain, mute, group bit (one-byte write of byte 91).
    EXPECT_EQ(Sent(), (Strings{"1:4:2,3,2,123", "1:3:0,3,1,0", "1:21:0,0,91,0=8", "2:4:2,1,2,123", "2:3:0,1,1,0",
                               "2:21:0,0,91,0=2"}));
    // Each device's group bits hold one bit per member input: input 3 gives 0x08, and input 1
    // gives 0x02.
    EXPECT_EQ(GroupBits(1), 0x08);
    EXPECT_EQ(GroupBits(2), 0x02);
}

TEST_F(GroupOperationsTest, AGroupIsRefusedWithoutChannelsNameOrWithAnotherGroupsInput)
{
    Group(1, {{2, 0}});
    Record(1).name = "Delays";
    struct Case {
        const char* name;
        const char* groupName;
        Members chosen;
        AddGroupRefusal refusal;
    };
    // Names are compared after trimming and regardless of case, so "delays " with a space matches
    // Delays. A chosen input of slot 5, which is outside the project, does not count as a channel.
    const Case cases[] = {
        {"no channel", "Front", {}, AddGroupRefusal::NoChannel},
        {"a channel of a device not in the project", "Front", {{5, 0}}, AddGroupRefusal::NoChannel},
        {"empty name", "  ", {{1, 0}}, AddGroupRefusal::EmptyName},
        {"another group's name", "delays ", {{1, 0}}, AddGroupRefusal::DuplicateName},
        {"another group's input", "Front", {{1, 0}, {2, 0}}, AddGroupRefusal::MemberOfOtherGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ops.AddGroup(0, QString::fromLatin1(c.groupName), Checks(c.chosen)), c.refusal);
        // A refusal leaves the slot's record untouched and sends nothing.
        EXPECT_EQ(Record(0), GroupRecordData{});
        EXPECT_TRUE(Sent().empty());
    }
    // Its own name and inputs are the group's to keep when it is edited.
    EXPECT_EQ(ops.AddGroup(1, QStringLiteral("Delays"), Checks({{2, 0}, {2, 1}})), AddGroupRefusal::None);
}

TEST_F(GroupOperationsTest, TheSyncLeavesAnInputGroupedElsewhereAlone)
{
    // Slot 2 input 1 is grouped on its device from elsewhere, so only input 0 gets its bit, 0x01.
    // Its gain and mute already match, so only the bit write goes out.
    GroupedElsewhere(2, 1);
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Front"), Checks({{2, 1}, {2, 0}})), AddGroupRefusal::None);
    EXPECT_EQ(Sent(), (Strings{"2:21:0,0,91,0=1"}));
}

TEST_F(GroupOperationsTest, DeletingAGroupReleasesItsDrivenMembersOnTheirDevices)
{
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Front"), Checks({{1, 0}, {2, 1}, {3, 2}})), AddGroupRefusal::None);
    // Step 240 gives code 660. Slot 2 input 1 is then marked as grouped elsewhere, so the delete
    // must pass over it.
    ops.SetGroupGainStep(0, 240);
    ops.SetGroupMute(0, 1);
    GroupedElsewhere(2, 1);
    SetMuted(1, 3, true);  // muted on its own, not by the group
    // Drops the requests made while building the group.
    Sent();

    ops.DeleteGroup(0);

    // Gain back to 0 dB, the group's mute lifted, the group bit cleared.
    EXPECT_EQ(Sent(), (Strings{"1:4:2,0,2,88", "1:3:0,0,0,0", "1:21:0,0,91,0=0"}));
    EXPECT_EQ(GroupGain(1, 0), 600);
    EXPECT_EQ(GroupGain(3, 2), 600) << "off line: the image is released";
    EXPECT_FALSE(Muted(1, 0) || Muted(3, 2));
    EXPECT_TRUE(Muted(1, 3));
    EXPECT_EQ(GroupGain(2, 1), 660) << "grouped elsewhere: left as it is";
    EXPECT_EQ(GroupBits(2), 0x02);
    EXPECT_EQ(Record(0), GroupRecordData{});
    // The emptied slot is the first free one again.
    EXPECT_EQ(ops.FirstFreeGroup(), 0);

    // A new group in the slot starts at 0 dB and unmuted.
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Again"), Checks({{1, 0}})), AddGroupRefusal::None);
    // The deleted group left gain 600 and mute 0 everywhere, so the new member needs only its bit.
    EXPECT_EQ(Sent(), (Strings{"1:21:0,0,91,0=1"}));
}

TEST_F(GroupOperationsTest, AnInputTakenOutByAnEditLeavesTheGroupOnItsDevice)
{
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Front"), Checks({{1, 0}, {1, 1}})), AddGroupRefusal::None);
    ops.SetGroupGainStep(0, 100);
    Sent();
    // Editing group 0 to hold only input 0 releases input 1: its gain returns to 2,88 (600) and
    // slot 1's group bits drop to 0x01. Input 0 keeps the code 520 from step 100.
    ASSERT_EQ(ops.AddGroup(0, QStringLiteral("Front"), Checks({{1, 0}})), AddGroupRefusal::None);
    const Strings sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "1:4:2,1,2,88");
    EXPECT_EQ(sent[1], "1:21:0,0,91,0=1");
    EXPECT_EQ(GroupGain(1, 1), 600);
    EXPECT_EQ(GroupGain(1, 0), 520);
}

} // namespace
} // namespace olvo::test
