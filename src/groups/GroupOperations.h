#pragma once
// The group operations over the project's group records and the device
// session: the member test, group mute and group gain sent to every member
// input the group drives, a group filled from the add-group dialog and sent
// to its members, and the deletion of a group. No widgets: the group windows
// draw what GroupMuteLook and GroupGainShown give, and redraw when the
// session or GroupChanged says something changed.
//
// A device learns of a group through its own fields: the input's group bit
// (settings byte 91, a memory write), the input's group gain (settings bytes
// 67+n and 71+n, the gain command on side 2) and the input's ordinary mute
// bit (the mute command). The channel's own gain is never touched.

#include "device/DeviceRequester.h"
#include "device/GroupMembership.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace olvo {

class DeviceSession;

constexpr int kGroupGainOffset = 420;    // code = fader step + 420
constexpr int kGroupGainZeroDb = 600;    // 0.0 dB
constexpr int kGroupGainMaxStep = 300;   // +12.0 dB
constexpr int kGroupMuteByte = 0;        // parameter block: mute flag
constexpr int kGroupGainHighByte = 1;    // parameter block: gain code, high then low
constexpr int kFirstMember = 4;          // slot 1, input 0
constexpr int kLastMember = 4 * kMaxDevices + 3;

// The member index of a device input, and back.
constexpr int MemberIndex(int slot, int input) { return 4 * slot + input; }
constexpr int MemberSlot(int member) { return member / 4; }
constexpr int MemberInput(int member) { return member % 4; }
// Entry (slot, input) of a group's member table (the dialog's choices).
constexpr int MemberTableIndex(int slot, int input) { return slot + 65 * input; }

// The group's mute button: picture 0 unmuted, 1 muted, 2 partly muted.
enum class GroupMutePicture : int { Unmuted = 0, Muted = 1, Partly = 2 };
struct GroupMuteLook {
    QColor fill;
    QColor border;
    GroupMutePicture picture = GroupMutePicture::Unmuted;
    bool operator==(const GroupMuteLook&) const = default;
};

// The gain fader's position (0..300) and value text for a group gain code.
struct GroupGainShown {
    int position = 0;
    QString text;
};
GroupGainShown GroupGainDisplay(int code);

// The add-group dialog's choice of one device input.
enum class ChannelCheck : int16_t { Free = 0, Chosen = 1, Unavailable = 2 };
using ChannelChecks = std::array<ChannelCheck, kGroupMembers>;

// Why the dialog's OK was refused; None: the group was filled and sent.
enum class AddGroupRefusal { None, NoChannel, EmptyName, DuplicateName, MemberOfOtherGroup };

class GroupOperations : public QObject {
    Q_OBJECT
public:
    // `groups`: the project's group records, which this code owns the edits of
    // (the session reads the same table for its membership rules).
    GroupOperations(DeviceSession& session, GroupTable& groups, QObject* parent = nullptr);

    const GroupRecordData& Group(int group) const;
    bool InUse(int group) const;
    int GainCode(int group) const;
    int MuteFlag(int group) const;
    bool IsMember(int group, int member) const;
    // The group's members in walk order: slots 1..32, inputs 0..3.
    std::vector<int> Members(int group) const;
    // The first free group slot 0..7; -1 when all are used.
    int FirstFreeGroup() const;

    // Every record back to the empty group (start-up, project open and close).
    void InitGroups();
    // The members leave the group on their devices (group bit cleared, group
    // gain back to 0 dB, the group's mute lifted) and the record is emptied,
    // its mute flag and gain included; inputs grouped on their device from
    // elsewhere are left alone.
    void DeleteGroup(int group);

    // Whether the group operations drive this input: an input whose device
    // grouped it before the program did is left alone while it is on line.
    bool IsGroupMemberControlled(int group, int slot, int input) const;

    // Mute: the new flag to every driven member whose mute bit differs.
    void SetGroupMute(int group, int flag);
    // The mute button: a partly muted group mutes, otherwise the flag flips.
    void GroupMuteClick(int group);
    // What the mute button shows; counts the driven members only.
    GroupMuteLook MuteLook(int group) const;
    // The mute flag brought into line with the driven members (all muted: 1,
    // none muted: 0, mixed or none driven: unchanged).
    void AlignMuteFlag(int group);

    // Gain: code step + 420 to every driven member of a present device whose
    // group gain differs.
    void SetGroupGainStep(int group, int step);
    // A gain typed into the fader's box, clamped to -18..+12 dB; false (and
    // nothing changed) when the text is no number.
    bool SetGroupGainText(int group, const QString& text);

    // The dialog's OK: name and members from the dialog, then the group is
    // sent to its members. Refuses (and changes nothing) an empty name, a name
    // another group has, no chosen input of a present device, and an input
    // that another group holds. Inputs an edit took out of the group leave it
    // on their devices as a deleted group's members do.
    AddGroupRefusal AddGroup(int group, const QString& name, const ChannelChecks& checks);
    // Group gain, mute and group bit to every driven member.
    void SyncGroup(int group);

    // Whether a group in use holds the device's input.
    bool InputInUsedGroup(int slot, int input) const;
    // The input's group setting on its device undone (the settings window's
    // group reset): group gain back to 0 dB (the gain command on side 2),
    // the group bit cleared, and the program no longer takes the input as
    // grouped on its device. Failed at the first request that failed.
    RequestResult ResetInputGroup(int slot, int input);

signals:
    // The group's record changed: name, members, used flag, gain or mute flag.
    void GroupChanged(int group);

private:
    GroupRecordData& Record(int group);
    const GroupTable& Table() const;
    bool Present(int slot) const;
    bool Active(int slot) const;
    bool MemberMuted(int member) const;
    void WriteMemberMute(int member, int flag);
    void WriteMemberGain(int member, int code);
    void SendGroupMute(int group);
    void SendGroupGain(int group);
    // Group gain back to 0 dB, the group's mute lifted, the group bit cleared.
    void ReleaseMember(int group, int member);
    void AlignFromSession(int slot);

    DeviceSession& session_;
    GroupTable& table_;
    bool muteRefreshActive_ = false;
};

} // namespace olvo
