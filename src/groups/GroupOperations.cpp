/*
 * Keeps the group table records (name, member flags, a 16-bit gain code and a mute byte) and
 * pushes group gain and mute to the member inputs' devices. Each push writes the image first, then
 * sends a mute or gain command. Session signals about mute bits, replaced images and connections
 * realign each affected group's mute byte with its members' real mute bits. `muteRefreshActive_`
 * is set around this class's own bulk writes so the signals they cause do not realign half-done
 * groups.
 */
#include "groups/GroupOperations.h"

#include "common/NumericText.h"
#include "device/BitPacking.h"
#include "device/DeviceRequester.h"
#include "device/Quantizers.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace olvo {

namespace {

const QColor kMutedRed(255, 0, 0);
const QColor kPartlyYellow(255, 255, 0);
const QColor kUnmutedGrey(100, 100, 100);
const QColor kIdleBorder(82, 99, 131);

constexpr uint8_t kInputSide = 0;
constexpr uint8_t kGroupGainSide = 2;

// Runs at compile time: finds the index of the input mute mask in the field table, to compare with
// the field number ParameterFieldChanged reports. If the field is not found the result is −1.
constexpr int FieldIndexOf(const ParamField& field)
{
    for (size_t i = 0; i < kParameterFields.size(); ++i) {
        if (kParameterFields[i].record == field.record) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
constexpr int kInputMuteField = FieldIndexOf(param::InputMuteMask);

// A 16-bit code is stored and sent high byte first.
uint8_t High(int code) { return static_cast<uint8_t>((code >> 8) & 0xFF); }
uint8_t Low(int code) { return static_cast<uint8_t>(code & 0xFF); }

} // namespace

GroupGainShown GroupGainDisplay(int code)
{
    // A code below the offset shows as step 0. Each step is 0.1 dB from −18, so step 180 shows 0
    // and step 0 shows −18.
    const int step = std::max(0, code - kGroupGainOffset);
    return {step, FormatNumber(step / 10.0 - 18.0)};
}

GroupOperations::GroupOperations(DeviceSession& session, GroupTable& groups, QObject* parent)
    : QObject(parent), session_(session), table_(groups)
{
    // The mute display counts the members' own mute bits and which of them
    // the group drives: both follow the device's image and connection.
    connect(&session, &DeviceSession::ParameterFieldChanged, this, [this](int slot, int field, int, int, int) {
        if (field == kInputMuteField) {
            AlignFromSession(slot);
        }
    });
    connect(&session, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int) {
        if ((kinds & kImageParameters) != 0) {
            AlignFromSession(slot);
        }
    });
    connect(&session, &DeviceSession::ConnectionChanged, this, [this](int slot, bool) { AlignFromSession(slot); });
}

const GroupTable& GroupOperations::Table() const { return table_; }

GroupRecordData& GroupOperations::Record(int group)
{
    return table_.groups.at(static_cast<size_t>(group));
}

const GroupRecordData& GroupOperations::Group(int group) const { return Table().groups.at(static_cast<size_t>(group)); }

bool GroupOperations::InUse(int group) const { return group >= 0 && group < kGroupCount && Group(group).used != 0; }

int GroupOperations::GainCode(int group) const
{
    const GroupRecordData& g = Group(group);
    // The gain code is read big-endian from two consecutive parameter bytes.
    return g.parameters[kGroupGainHighByte] * 256 + g.parameters[kGroupGainHighByte + 1];
}

int GroupOperations::MuteFlag(int group) const { return Group(group).parameters[kGroupMuteByte]; }

bool GroupOperations::IsMember(int group, int member) const
{
    return member >= 0 && member < kGroupMembers && Group(group).members[static_cast<size_t>(member)] != 0;
}

std::vector<int> GroupOperations::Members(int group) const
{
    std::vector<int> members;
    // The members are returned in ascending member index.
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        if (IsMember(group, m)) {
            members.push_back(m);
        }
    }
    return members;
}

int GroupOperations::FirstFreeGroup() const
{
    for (int g = 0; g < kGroupCount; ++g) {
        if (!InUse(g)) {
            return g;
        }
    }
    // Returns −1 when every group is in use.
    return -1;
}

bool GroupOperations::Present(int slot) const { return session_.Device(slot).Present; }
bool GroupOperations::Active(int slot) const { return session_.Device(slot).Active; }

void GroupOperations::InitGroups()
{
    for (int g = 0; g < kGroupCount; ++g) {
        Record(g) = GroupRecordData{};
        emit GroupChanged(g);
    }
}

bool GroupOperations::IsGroupMemberControlled(int /*group*/, int slot, int input) const
{
    if (!Active(slot)) {
        return true;  // the images follow; the device gets it when it is back
    }
    // An input that its device reports as grouped on its own is left alone by the group.
    return Table().inputGroupedOnDevice[static_cast<size_t>(MemberIndex(slot, input))] == 0;
}

bool GroupOperations::MemberMuted(int member) const
{
    // Reads the member's mute bit from the device's parameter image, not from the device.
    return GetBit(MemberInput(member), session_.Parameters(MemberSlot(member))[param::InputMuteMask.record]) == 1;
}

void GroupOperations::WriteMemberMute(int member, int flag)
{
    const int slot = MemberSlot(member);
    const int input = MemberInput(member);
    // The new mask byte goes into the image, then a mute command for that one input is sent (side
    // 0).
    uint8_t bits = session_.Parameters(slot)[param::InputMuteMask.record];
    SetBit(input, flag, bits);
    session_.SetParameterCell(slot, param::InputMuteMask, 0, 0, bits, WriteMode::ImageOnly);
    session_.SendCommand(slot, kCmdMute, {kInputSide, static_cast<uint8_t>(input), static_cast<uint8_t>(flag)});
}

void GroupOperations::WriteMemberGain(int member, int code)
{
    const int slot = MemberSlot(member);
    const int input = MemberInput(member);
    // Both gain bytes go into the image before the single command that carries them (side 2).
    session_.SetSettingsByte(slot, SettingsFieldId::InputGroupGainHigh, input, High(code), WriteMode::ImageOnly);
    session_.SetSettingsByte(slot, SettingsFieldId::InputGroupGainLow, input, Low(code), WriteMode::ImageOnly);
    session_.SendCommand(slot, kCmdGain, {kGroupGainSide, static_cast<uint8_t>(input), High(code), Low(code)});
}

bool GroupOperations::InputInUsedGroup(int slot, int input) const
{
    const int member = MemberIndex(slot, input);
    for (int g = 0; g < kGroupCount; ++g) {
        if (InUse(g) && IsMember(g, member)) {
            return true;
        }
    }
    return false;
}

RequestResult GroupOperations::ResetInputGroup(int slot, int input)
{
    const int member = MemberIndex(slot, input);
    session_.SetSettingsByte(slot, SettingsFieldId::InputGroupGainHigh, input, High(kGroupGainZeroDb), WriteMode::ImageOnly);
    session_.SetSettingsByte(slot, SettingsFieldId::InputGroupGainLow, input, Low(kGroupGainZeroDb), WriteMode::ImageOnly);
    // If the send fails, the on-device flag and the group bit are kept. Otherwise the result of
    // removing the group bit is returned.
    if (session_.SendCommand(slot, kCmdGain, {kGroupGainSide, static_cast<uint8_t>(input), High(kGroupGainZeroDb),
                                              Low(kGroupGainZeroDb)}) != RequestResult::Ok) {
        return RequestResult::Failed;
    }
    table_.inputGroupedOnDevice[static_cast<size_t>(member)] = 0;
    return session_.RemoveGroupBit(slot, input);
}

void GroupOperations::ReleaseMember(int group, int member)
{
    const int slot = MemberSlot(member);
    const int input = MemberInput(member);
    const DeviceSettings& s = session_.Settings(slot);
    // Only present devices are reset to 0 dB, and only when their stored gain differs.
    if (Present(slot) && (s.At(SettingsFieldId::InputGroupGainHigh, input) != High(kGroupGainZeroDb) ||
                          s.At(SettingsFieldId::InputGroupGainLow, input) != Low(kGroupGainZeroDb))) {
        WriteMemberGain(member, kGroupGainZeroDb);
    }
    // The member is unmuted only if the group had muted it. A member muted on its own under an
    // unmuted group stays muted.
    if (MuteFlag(group) == 1 && MemberMuted(member)) {
        WriteMemberMute(member, 0);
    }
    session_.RemoveGroupBit(slot, input);
    session_.SetGroupMembershipEstablished(member, false);
}

void GroupOperations::DeleteGroup(int group)
{
    if (group < 0 || group >= kGroupCount) {
        return;
    }
    // The suppression covers the mute writes below, which raise ParameterFieldChanged for every
    // member.
    muteRefreshActive_ = true;
    for (int m : Members(group)) {
        // Inputs that their device grouped by itself keep their settings.
        if (Table().inputGroupedOnDevice[static_cast<size_t>(m)] == 0) {
            ReleaseMember(group, m);
        }
    }
    muteRefreshActive_ = false;
    // The whole record goes, its mute flag and gain with it: a group made in
    // this slot later starts at 0 dB, unmuted.
    Record(group) = GroupRecordData{};
    // Every slot is refreshed, because the record has already been cleared and its old members are
    // gone from it.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        session_.RefreshGroupMembers(group, slot);
    }
    emit GroupChanged(group);
}

void GroupOperations::SendGroupMute(int group)
{
    const int flag = MuteFlag(group);
    for (int m : Members(group)) {
        // Only members whose mute differs from the group flag are written.
        if (IsGroupMemberControlled(group, MemberSlot(m), MemberInput(m)) && (MemberMuted(m) ? 1 : 0) != flag) {
            WriteMemberMute(m, flag);
        }
    }
}

void GroupOperations::SetGroupMute(int group, int flag)
{
    if (!InUse(group)) {
        return;
    }
    // Any nonzero flag is stored as 1.
    Record(group).parameters[kGroupMuteByte] = static_cast<uint8_t>(flag != 0 ? 1 : 0);
    muteRefreshActive_ = true;
    SendGroupMute(group);
    muteRefreshActive_ = false;
    AlignMuteFlag(group);
    emit GroupChanged(group);
}

void GroupOperations::GroupMuteClick(int group)
{
    if (!InUse(group)) {
        return;
    }
    const bool partly = MuteLook(group).picture == GroupMutePicture::Partly;
    // A partly muted group mutes everyone on the click; otherwise the flag toggles.
    SetGroupMute(group, partly ? 1 : 1 - MuteFlag(group));
}

GroupMuteLook GroupOperations::MuteLook(int group) const
{
    // Only controlled members are counted. For example, 2 muted and 1 unmuted gives the yellow
    // partly-muted look. With no controlled members, the stored flag decides, and an unmuted flag
    // also gets the idle border.
    int muted = 0;
    int unmuted = 0;
    for (int m : Members(group)) {
        if (IsGroupMemberControlled(group, MemberSlot(m), MemberInput(m))) {
            (MemberMuted(m) ? muted : unmuted) += 1;
        }
    }
    if (muted > 0 && unmuted > 0) {
        return {kPartlyYellow, kPartlyYellow, GroupMutePicture::Partly};
    }
    if (unmuted > 0) {
        return {kUnmutedGrey, kUnmutedGrey, GroupMutePicture::Unmuted};
    }
    if (muted > 0 || MuteFlag(group) == 1) {
        return {kMutedRed, kMutedRed, GroupMutePicture::Muted};
    }
    return {kUnmutedGrey, kIdleBorder, GroupMutePicture::Unmuted};
}

void GroupOperations::AlignMuteFlag(int group)
{
    int muted = 0;
    int unmuted = 0;
    for (int m : Members(group)) {
        if (IsGroupMemberControlled(group, MemberSlot(m), MemberInput(m))) {
            (MemberMuted(m) ? muted : unmuted) += 1;
        }
    }
    // A mixed group or one without controlled members keeps its stored flag.
    if (muted > 0 && unmuted == 0) {
        Record(group).parameters[kGroupMuteByte] = 1;
    } else if (unmuted > 0 && muted == 0) {
        Record(group).parameters[kGroupMuteByte] = 0;
    }
}

void GroupOperations::AlignFromSession(int slot)
{
    // Ignores signals caused by this class's own bulk writes, and slots outside the device range.
    if (muteRefreshActive_ || slot < 1 || slot > kMaxDevices) {
        return;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        bool holds = false;
        for (int input = 0; input < kMaxInputs; ++input) {
            holds = holds || IsMember(g, MemberIndex(slot, input));
        }
        // Only used groups with a member on this slot are realigned and announced.
        if (InUse(g) && holds) {
            AlignMuteFlag(g);
            emit GroupChanged(g);
        }
    }
}

void GroupOperations::SendGroupGain(int group)
{
    const int code = GainCode(group);
    for (int m : Members(group)) {
        const int slot = MemberSlot(m);
        const int input = MemberInput(m);
        // Device-grouped inputs and absent devices are skipped; members already at the code get no
        // command.
        if (!IsGroupMemberControlled(group, slot, input) || !Present(slot)) {
            continue;  // a device that is not in the project keeps what it has
        }
        const DeviceSettings& s = session_.Settings(slot);
        if (s.At(SettingsFieldId::InputGroupGainHigh, input) != High(code) ||
            s.At(SettingsFieldId::InputGroupGainLow, input) != Low(code)) {
            WriteMemberGain(m, code);
        }
    }
}

void GroupOperations::SetGroupGainStep(int group, int step)
{
    if (!InUse(group)) {
        return;
    }
    // The step is clamped, then offset into the stored code, so a negative step is stored as the
    // offset itself (−18 dB).
    const int code = std::clamp(step, 0, kGroupGainMaxStep) + kGroupGainOffset;
    Record(group).parameters[kGroupGainHighByte] = High(code);
    Record(group).parameters[kGroupGainHighByte + 1] = Low(code);
    SendGroupGain(group);
    emit GroupChanged(group);
}

bool GroupOperations::SetGroupGainText(int group, const QString& text)
{
    const std::optional<double> value = ReadNumber(text);
    if (!value) {
        return false;
    }
    // The typed dB value is clamped to −18..+12 before it is quantized to a step.
    SetGroupGainStep(group, QuantizeGain(std::clamp(*value, -18.0, 12.0)));
    return true;
}

AddGroupRefusal GroupOperations::AddGroup(int group, const QString& name, const ChannelChecks& checks)
{
    // An out-of-range group index is refused with NoChannel.
    if (group < 0 || group >= kGroupCount) {
        return AddGroupRefusal::NoChannel;
    }
    bool chosen = false;
    // At least one chosen input on a present device is required, and none of the chosen may belong
    // to another used group.
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        if (Present(MemberSlot(m)) && checks[static_cast<size_t>(m)] == ChannelCheck::Chosen) {
            chosen = true;
            for (int other = 0; other < kGroupCount; ++other) {
                if (other != group && InUse(other) && IsMember(other, m)) {
                    return AddGroupRefusal::MemberOfOtherGroup;
                }
            }
        }
    }
    if (!chosen) {
        return AddGroupRefusal::NoChannel;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return AddGroupRefusal::EmptyName;
    }
    // The name must differ from every other used group's name, ignoring case and surrounding
    // spaces.
    for (int other = 0; other < kGroupCount; ++other) {
        if (other != group && InUse(other) &&
            QString::fromStdString(Group(other).name).trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) {
            return AddGroupRefusal::DuplicateName;
        }
    }

    // The old member list is kept so that inputs removed by this edit can be released afterwards.
    const std::vector<int> before = InUse(group) ? Members(group) : std::vector<int>{};
    GroupRecordData& g = Record(group);
    g.name = trimmed.toStdString();
    // The record is written with the same fixed values for every group added here; a nonzero
    // `used` makes InUse true.
    g.used = -1;
    g.windowState = 0;
    g.reserved13 = 2;
    g.windowHandle = 255;
    g.windowSpare = 255;
    // The member list is rebuilt from the checks alone, so members on absent devices are dropped.
    std::fill(g.members.begin(), g.members.end(), int16_t{0});
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        const int slot = MemberSlot(m);
        if (!Present(slot)) {
            continue;
        }
        const auto table = static_cast<size_t>(MemberTableIndex(slot, MemberInput(m)));
        // The member table marks chosen inputs −1 and free ones 0; unavailable inputs keep
        // whatever entry they had.
        switch (checks[static_cast<size_t>(m)]) {
        case ChannelCheck::Chosen:
            g.memberTable[table] = -1;
            g.members[static_cast<size_t>(m)] = -1;
            break;
        case ChannelCheck::Free:
            g.memberTable[table] = 0;
            break;
        case ChannelCheck::Unavailable:
            break;
        }
    }
    g.reserved10 = 0;

    // Inputs the edit took out leave the group on their devices.
    muteRefreshActive_ = true;
    for (int m : before) {
        // Only inputs the edit removed are released; inputs still in the group are handled by
        // SyncGroup.
        if (!IsMember(group, m) && Table().inputGroupedOnDevice[static_cast<size_t>(m)] == 0) {
            ReleaseMember(group, m);
        }
    }
    muteRefreshActive_ = false;
    // Pushes the record's gain, mute and group bit to every controlled member.
    SyncGroup(group);
    return AddGroupRefusal::None;
}

void GroupOperations::SyncGroup(int group)
{
    const int code = GainCode(group);
    const int flag = MuteFlag(group);
    muteRefreshActive_ = true;
    for (int m : Members(group)) {
        const int slot = MemberSlot(m);
        const int input = MemberInput(m);
        // An input its device grouped before the program did stays as it is.
        if (!IsGroupMemberControlled(group, slot, input)) {
            continue;
        }
        const DeviceSettings& s = session_.Settings(slot);
        if (s.At(SettingsFieldId::InputGroupGainHigh, input) != High(code) ||
            s.At(SettingsFieldId::InputGroupGainLow, input) != Low(code)) {
            WriteMemberGain(m, code);
        }
        if ((MemberMuted(m) ? 1 : 0) != flag) {
            WriteMemberMute(m, flag);
        }
        // Unlike the gain and mute writes, the group bit is written without ImageOnly. Membership
        // counts as established only when that write returns Ok and the device is active.
        uint8_t bits = session_.Settings(slot).At(SettingsFieldId::GroupBits);
        SetBit(input, 1, bits);
        const bool sent = session_.SetSettingsByte(slot, SettingsFieldId::GroupBits, 0, bits) == RequestResult::Ok;
        if (sent && Active(slot)) {
            session_.SetGroupMembershipEstablished(m, true);
        }
        session_.ClearGroupPending(group, m);
    }
    muteRefreshActive_ = false;
    // Realigned once all writes are done, with suppression already off.
    AlignMuteFlag(group);
    // Only slots that hold a member of this group are refreshed.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        bool holds = false;
        for (int input = 0; input < kMaxInputs; ++input) {
            holds = holds || IsMember(group, MemberIndex(slot, input));
        }
        if (holds) {
            session_.RefreshGroupMembers(group, slot);
        }
    }
    emit GroupChanged(group);
}

} // namespace olvo
