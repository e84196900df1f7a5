/*
 * Tracks which device inputs belong to which input groups and keeps the inputs' group bits on the
 * devices in step. A member is numbered slot * 4 + input, so each slot owns four consecutive
 * members. A -1 marker in inputGroupedOnDevice records that the device already had the bit set,
 * and established_ records that joining is done. SyncGroupBits sets missing bits and pushes the
 * group gain, and NoteDeviceGroupBits reads the bits from the settings image. The leave calls
 * clear only bits the program set itself. Changes are announced through membersChanged.
 */
#include "device/GroupMembership.h"

#include "device/BitPacking.h"
#include "device/FieldLayout.h"
#include "device/LinkHub.h"

namespace olvo {

// Holds 3072 entries (256 * 12); the first 1024 are 255 and the rest are 0.
std::vector<int16_t> GroupRecordData::DefaultReserved11()
{
    std::vector<int16_t> v(256 * 12, 0);
    for (size_t i = 0; i < 256 * 4; ++i) {  // second index 0..3
        v[i] = 255;
    }
    return v;
}

namespace {

bool ValidMember(int member) { return member >= 0 && member < kGroupMembers; }
bool ValidGroup(int group) { return group >= 0 && group < kGroupCount; }

} // namespace

// An out-of-range group or member gives false here instead of throwing. GainHigh and GainLow
// differ: they use at() and throw.
bool GroupMembership::GroupInUse(int group) const
{
    return ValidGroup(group) && table_.groups[static_cast<size_t>(group)].used != 0;
}

bool GroupMembership::IsMember(int group, int member) const
{
    return ValidGroup(group) && ValidMember(member) &&
           table_.groups[static_cast<size_t>(group)].members[static_cast<size_t>(member)] != 0;
}

uint8_t GroupMembership::GainHigh(int group) const { return table_.groups.at(static_cast<size_t>(group)).parameters[1]; }
uint8_t GroupMembership::GainLow(int group) const { return table_.groups.at(static_cast<size_t>(group)).parameters[2]; }

void GroupMembership::ClearPending(int group, int member)
{
    if (ValidGroup(group) && ValidMember(member)) {
        table_.groups[static_cast<size_t>(group)].memberStates[static_cast<size_t>(member)] = 0;
    }
}

bool GroupMembership::MembershipEstablished(int member) const
{
    return ValidMember(member) && established_[static_cast<size_t>(member)];
}

void GroupMembership::SetMembershipEstablished(int member, bool established)
{
    if (ValidMember(member)) {
        established_[static_cast<size_t>(member)] = established;
    }
}

// True only for the -1 marker; any other stored value counts as not kept.
bool GroupMembership::GroupBitKept(int member) const
{
    return ValidMember(member) && table_.inputGroupedOnDevice[static_cast<size_t>(member)] == -1;
}

void GroupMembership::SetGroupBitKept(int member, bool kept)
{
    if (ValidMember(member)) {
        table_.inputGroupedOnDevice[static_cast<size_t>(member)] = kept ? -1 : 0;
    }
}

void GroupMembership::RefreshListFrmGroup(int group, int slot)
{
    membersChanged(group, slot);
}

// Slot 3 covers members 12..15. A group is listed once, however many of the slot's inputs it
// holds.
std::vector<int> GroupMembership::GroupsOfSlot(int slot) const
{
    std::vector<int> found;
    for (int g = 0; g < kGroupCount; ++g) {
        bool member = false;
        for (int m = slot * 4; m < slot * 4 + 4; ++m) {
            member = member || IsMember(g, m);
        }
        if (GroupInUse(g) && member) {
            found.push_back(g);
        }
    }
    return found;
}

std::vector<int> GroupMembership::GroupsOfInput(int slot, int input) const
{
    std::vector<int> found;
    // An input outside 0..3 would name another slot's member, so it gives an empty list.
    if (input < 0 || input >= 4) {
        return found;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        if (GroupInUse(g) && IsMember(g, slot * 4 + input)) {
            found.push_back(g);
        }
    }
    return found;
}

void GroupMembership::LeaveDeviceGroups(int slot, const std::function<void(int slot, int input)>& removeBit)
{
    for (int g = 0; g < kGroupCount; ++g) {
        if (!GroupInUse(g)) {
            continue;
        }
        bool member = false;
        for (int k = slot * 4; k < slot * 4 + 4; ++k) {
            if (!IsMember(g, k)) {
                continue;
            }
            member = true;
            // The marker is reset either way. removeBit runs only for inputs whose bit the program
            // set itself, leaving alone a bit the device already had.
            int16_t& kept = table_.inputGroupedOnDevice[static_cast<size_t>(k)];
            if (kept == -1) {
                kept = 0;
            } else {
                kept = 0;
                removeBit(slot, k % 4);
            }
        }
        // The group list is refreshed once for each group in which the slot had any member.
        if (member) {
            RefreshListFrmGroup(g, slot);
        }
    }
}

void GroupMembership::LeaveAllGroups(const std::function<void(int slot, int input)>& removeBit) const
{
    // Connected or not: the image changes either way, the request reaches
    // only active devices.
    for (int g = 0; g < kGroupCount; ++g) {
        if (!GroupInUse(g)) {
            continue;
        }
        for (int k = 0; k < kGroupMembers; ++k) {
            const int slot = k / 4;
            // Members of slot 0 and of slots above kMaxDevices are skipped, and this const method
            // leaves the table unchanged.
            if (IsMember(g, k) && slot >= 1 && slot <= kMaxDevices) {
                removeBit(slot, k % 4);
            }
        }
    }
}

void NoteDeviceGroupBits(GroupSyncState& groups, const DeviceImages& images, int slot)
{
    const uint8_t bits = images.Settings(slot).At(SettingsFieldId::GroupBits);
    for (int g = 0; g < kGroupCount; ++g) {
        if (!groups.GroupInUse(g)) {
            continue;
        }
        for (int m = slot * 4; m < slot * 4 + 4; ++m) {
            if (!groups.IsMember(g, m)) {
                continue;
            }
            // A set bit marks the membership as kept. A clear bit marks it not established, so the
            // next SyncGroupBits sets the bit.
            if (GetBit32(m % 4, 0, 0, 0, bits) == 1) {
                groups.SetGroupBitKept(m, true);
            } else {
                groups.SetMembershipEstablished(m, false);
            }
        }
    }
}

void SyncGroupBits(GroupSyncState& groups, DeviceRequester& requester, const DeviceTable& devices, LinkHub& hub,
                   DeviceImages& images, int slot)
{
    // Each request overwrites hub.LastRequestStatus, so only the last result is left.
    const auto status = [&hub](int result) { hub.LastRequestStatus = static_cast<int16_t>(result); };
    DeviceSettings& settings = images.Settings(slot);
    for (int g = 0; g < kGroupCount; ++g) {
        if (!groups.GroupInUse(g)) {
            continue;
        }
        for (int m = slot * 4; m < slot * 4 + 4; ++m) {
            // Members already established, and every member of an inactive device, are skipped.
            if (!groups.IsMember(g, m) || groups.MembershipEstablished(m) || !devices[slot].Active) {
                continue;
            }
            const int i = m % 4;
            // bits refers into the settings image, so SetBit changes the image and the one-byte
            // write then sends the image's byte.
            uint8_t& bits = settings.At(SettingsFieldId::GroupBits);
            if (GetBit(i, bits) == 1) {
                groups.SetGroupBitKept(m, true);
                continue;
            }
            groups.SetGroupBitKept(m, false);
            SetBit(i, 1, bits);
            status(WriteDeviceField(requester, slot, static_cast<uint32_t>(kSettingsFieldOffsets.OffGroupBits), &bits, 1));
            uint8_t& high = settings.At(SettingsFieldId::InputGroupGainHigh, i);
            uint8_t& low = settings.At(SettingsFieldId::InputGroupGainLow, i);
            // The gain is sent only when the image differs from the group's gain. The image is
            // updated first, so the two agree after the request.
            if (high != groups.GainHigh(g) || low != groups.GainLow(g)) {
                high = groups.GainHigh(g);
                low = groups.GainLow(g);
                status(requester.DeviceTransaction(slot, kCmdGain, {2, static_cast<uint8_t>(i), high, low, 0, 0, 0, 0}));
            }
            groups.ClearPending(g, m);
        }
        // The list is refreshed for every group in use, even when none of its members changed.
        groups.RefreshListFrmGroup(g, slot);
    }
}

} // namespace olvo
