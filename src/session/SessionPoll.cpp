/*
 * Polls each device's status into its status column, or fills in an offline column when the device
 * is not active. After each poll, output marks set since the last one become the changed bit in
 * the output's label flag byte. Also emits the lock poll for connected devices and forwards the
 * input group helpers.
 */
#include "session/DeviceSession.h"

#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/WorkRecordOps.h"

namespace olvo {

// The status poll, the lock poll and the device's input groups.

namespace {

// Bit 1 of an output's flag byte (the first of its label row): changed since
// its preset was loaded.
constexpr uint8_t kOutputChangedBit = 0x02;

} // namespace

// Every row is zero except rows 36 to 55, which are set to 120.
StatusColumn OfflineStatus()
{
    StatusColumn s{};
    for (int row = 36; row <= 55; ++row) {
        s[static_cast<size_t>(row)] = 120;
    }
    return s;
}

RequestResult DeviceSession::PollStatus(int slot)
{
    RequestResult result = RequestResult::Ok;
    // The status counts as stale only when the device is active but the requester refuses it. In
    // that case no request is sent and the old column stays.
    statusFresh_.at(static_cast<size_t>(slot)) = !(devices_[slot].Active && requester_->Refuses(slot));
    if (statusFresh_[static_cast<size_t>(slot)]) {
        if (devices_[slot].Active) {
            result = Record(Requester().DeviceTransaction(slot, kCmdStatus, DeviceParams{}));
        }
        // Read the flag again: a failed request has just taken the device off
        // line, and its stale reply must not reach the table.
        StatusColumn& status = status_.at(static_cast<size_t>(slot));
        if (!devices_[slot].Active) {
            status = OfflineStatus();
        } else {
            const ReplyBuffer& reply = requester_->Reply();
            for (int row = 0; row < kStatusRows; ++row) {
                status[static_cast<size_t>(row)] = reply[static_cast<size_t>(kStatusReplyOffset + row)];
            }
        }
    }
    // The marks are taken between the two signals, so listeners of StatusPollDone see the updated
    // label flags.
    emit StatusPollArrived(slot);
    TakeOutputMarks(slot);
    emit StatusPollDone(slot);
    return result;
}

// Each output whose mark is 1 gets the changed bit in its image only, with no device write, and
// its mark is reset to 0.
void DeviceSession::TakeOutputMarks(int slot)
{
    for (int o = 0; o < kMaxOutputs; ++o) {
        if (images_.Work(slot).OutputMarkFlags[static_cast<size_t>(o)] != 1) {
            continue;
        }
        const uint8_t flags = images_.Parameters(slot).Cell(param::OutputLabels, o, 0);
        SetParameterCell(slot, param::OutputLabels, o, 0, static_cast<uint8_t>(flags | kOutputChangedBit),
                         WriteMode::ImageOnly);
        SetWorkWord(slot, WorkWord::OutputMark, o, 0);
    }
}

// Only slots that are both present and active are due a lock poll.
void DeviceSession::PollDeviceLocks()
{
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (devices_[slot].Present && devices_[slot].Active) {
            emit DeviceLockPollDue(slot);
        }
    }
}

RequestResult DeviceSession::RemoveGroupBit(int slot, int input)
{
    // Only the given input's bit is cleared from the group bits byte, using SetSettingsByte's
    // default mode.
    const uint8_t bits = images_.Settings(slot).At(SettingsFieldId::GroupBits);
    return SetSettingsByte(slot, SettingsFieldId::GroupBits, 0, static_cast<uint8_t>(bits & ~(1u << input)));
}

void DeviceSession::LeaveAllGroups()
{
    groups_->LeaveAllGroups([this](int slot, int input) { RemoveGroupBit(slot, input); });
}

void DeviceSession::SyncDeviceGroups(int slot)
{
    // The copy lets SignalSettingsChanges report what the operations changed.
    const DeviceSettings before = images_.Settings(slot);
    Ops().SyncDeviceGroups(slot);
    SignalSettingsChanges(slot, before);
}

void DeviceSession::ClearGroupPending(int group, int member) { groups_->ClearPending(group, member); }

void DeviceSession::RefreshGroupMembers(int group, int slot) { groups_->RefreshListFrmGroup(group, slot); }

void DeviceSession::SetGroupMembershipEstablished(int member, bool established)
{
    groups_->SetMembershipEstablished(member, established);
}

} // namespace olvo
