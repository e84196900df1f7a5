#pragma once
// The program's groups and which device inputs belong to them, with the one
// copy of the rules that keep a device's group bits in step: what a connect
// learns from the device's bits, which bits a sync sets, which bits a
// disconnect or the exit clears. Member index m = slot * 4 + input.
//
// The group records are the project's (the shell's ProjectStore holds them
// in the form the files store); the session reaches them through GroupTable
// and runs the rules; windows hear of changes through its signals.

#include "common/Hook.h"
#include "device/CommonHelpers.h"
#include "device/DeviceRequester.h"
#include "device/WorkRecordOps.h"

#include <functional>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace olvo {

constexpr int kGroupMembers = 256;

// A group as the files store it, with the defaults of a free group slot.
struct GroupRecordData {
    std::string name;
    int16_t used = 0;
    int16_t windowState = 0;
    int32_t windowHandle = 255;
    int32_t windowSpare = 255;
    // Bytes 1 and 2: the group gain, high and low byte (600 = 0 dB).
    std::array<uint8_t, 27> parameters{0, 2, 88, 0, 0, 0, 0, 0, 0, 1, 3, 7, 250, 244,
                                       232, 208, 16, 16, 16, 16, 30, 30, 30, 30, 0, 0, 0};
    std::vector<int16_t> memberTable = std::vector<int16_t>(65 * 4, 0);
    std::vector<int16_t> members = std::vector<int16_t>(kGroupMembers, 0);  // -1 member
    std::vector<int16_t> reserved9 = std::vector<int16_t>(kGroupMembers, 255);
    int16_t reserved10 = 0;
    std::vector<int16_t> reserved11 = DefaultReserved11();
    std::vector<int16_t> memberStates = std::vector<int16_t>(kGroupMembers, 0);  // pending word per member
    int16_t reserved13 = 2;

    static std::vector<int16_t> DefaultReserved11();
    bool operator==(const GroupRecordData&) const = default;
};

struct GroupTable {
    std::array<GroupRecordData, kGroupCount> groups;
    // -1 where an input's group bit was already set on the device before the
    // program grouped it: such a bit is left alone on disconnect.
    std::array<int16_t, kGroupMembers> inputGroupedOnDevice{};
};

class GroupMembership final : public GroupSyncState {
public:
    explicit GroupMembership(GroupTable& table) : table_(table) {}

    const GroupTable& Table() const { return table_; }
    GroupTable& Table() { return table_; }

    bool GroupInUse(int group) const override;
    bool IsMember(int group, int member) const override;
    uint8_t GainHigh(int group) const override;
    uint8_t GainLow(int group) const override;
    void ClearPending(int group, int member) override;
    // The input's membership is established on its device.
    bool MembershipEstablished(int member) const override;
    void SetMembershipEstablished(int member, bool established) override;
    // The device had the input's group bit before the program set it.
    bool GroupBitKept(int member) const;
    void SetGroupBitKept(int member, bool kept) override;
    void RefreshListFrmGroup(int group, int slot) override;

    // Groups in use that have one of the slot's inputs as member.
    std::vector<int> GroupsOfSlot(int slot) const;
    // Groups in use that have the input as member, ascending: the group
    // windows a change of the input's block concerns (none for an output).
    std::vector<int> GroupsOfInput(int slot, int input) const;

    // Told when a group's members on a device changed. The session that owns
    // this object is its one listener and turns it into GroupMembersChanged.
    std::function<void(int group, int slot)> membersChanged = Unwired{"GroupMembership::membersChanged"};

    // A disconnect of the device: each member input whose bit the program set
    // gets it cleared (removeBit(slot, input)); a bit the device had before
    // is left. Every group with a member on the device is told.
    void LeaveDeviceGroups(int slot, const std::function<void(int slot, int input)>& removeBit);
    // The exit: every member input of a device slot leaves its group.
    void LeaveAllGroups(const std::function<void(int slot, int input)>& removeBit) const;

private:
    GroupTable& table_;
    std::array<bool, kGroupMembers> established_{};
};

// The group rules of a connect, over any group state:
// the device's bits as read tell which memberships it already carries.
void NoteDeviceGroupBits(GroupSyncState& groups, const DeviceImages& images, int slot);
// Each member input of an active device not yet established gets its group
// bit (one-byte write) and, when it differs, the group's gain (gain command);
// each group in use is then told. Results go to the hub's request status.
void SyncGroupBits(GroupSyncState& groups, DeviceRequester& requester, const DeviceTable& devices, LinkHub& hub,
                   DeviceImages& images, int slot);

} // namespace olvo
