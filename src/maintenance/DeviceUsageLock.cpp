/*
 * Keeps one lock record per device slot and keeps it in step with the device. Connecting a device
 * probes it, which decides whether it has a usage lock at all and seeds its record. Each status
 * poll then merges the two status bits into the record. The lock poll rereads the full record, but
 * only while the lock is active. Writing settings, unlocking and clearing change the record
 * through Store, which emits RecordChanged only when the bytes actually differ.
 */
#include "maintenance/DeviceUsageLock.h"

#include "common/Services.h"
#include "devicelist/DeviceTiles.h"
#include "shell/ProcessorContext.h"

#include <stdexcept>

namespace olvo {

namespace {

constexpr int kLockStatusRow = 61;
// This mask covers just the active and locked bits of the record's byte 0, the bits the status
// poll carries.
constexpr uint8_t kLockStatusBits = (1u << kLockActiveBit) | (1u << kLockLockedBit);
// The record's reply: F0 90 address 66, the 11 bytes, F7.
constexpr size_t kRecordReplyLength = 4 + kLockRecordSize + 1;

DeviceLockRecord RecordOfReply(std::span<const uint8_t> reply)
{
    // The record starts after the 4 reply bytes in front of it. The fixed-size subspan needs the
    // reply to hold at least 4 + kLockRecordSize bytes.
    return ParseDeviceLockRecord(reply.subspan<4, kLockRecordSize>());
}

} // namespace

DeviceUsageLock::DeviceUsageLock(ProcessorContext& context, DeviceTiles& tiles, QObject* parent)
    : QObject(parent), context_(context), tiles_(tiles)
{
    DeviceSession& session = context_.session;
    // Only a connection that comes up triggers a probe. Going off line leaves the slot's record as
    // it was.
    connect(&session, &DeviceSession::ConnectionChanged, this, [this](int slot, bool active) {
        if (active) {
            ProbeDevice(slot);
        }
    });
    connect(&session, &DeviceSession::StatusPollArrived, this, &DeviceUsageLock::StatusPollArrived);
    connect(&session, &DeviceSession::DeviceLockPollDue, this, &DeviceUsageLock::PollDue);
}

DeviceLockRecord& DeviceUsageLock::At(int slot)
{
    // A slot outside 0..kDeviceSlots-1 throws std::out_of_range, and Record reaches this same
    // check through the const_cast.
    if (slot < 0 || slot >= kDeviceSlots) {
        throw std::out_of_range("usage lock slot");
    }
    return records_[static_cast<size_t>(slot)];
}

const DeviceLockRecord& DeviceUsageLock::Record(int slot) const { return const_cast<DeviceUsageLock*>(this)->At(slot); }

bool DeviceUsageLock::Available(int slot) const
{
    // Unlike At, an out-of-range slot here simply answers false.
    return slot >= 0 && slot < kDeviceSlots && context_.shell.deviceUsageLocked[static_cast<size_t>(slot)];
}

std::array<uint8_t, 2> DeviceUsageLock::TileBytes(int slot) const
{
    const DeviceLockRecord& r = Record(slot);
    return {r.bytes[0], r.bytes[1]};
}

void DeviceUsageLock::Store(int slot, const DeviceLockRecord& record)
{
    // Storing an identical record emits nothing, so repeated polls that bring no change cause no
    // redraws.
    if (At(slot) == record) {
        return;
    }
    At(slot) = record;
    emit RecordChanged(slot);
}

void DeviceUsageLock::ProbeDevice(int slot)
{
    bool& available = context_.shell.deviceUsageLocked.at(static_cast<size_t>(slot));
    // Availability is cleared before the probe, so a failed or odd-sized reply leaves the device
    // without a usage lock and with an empty record.
    available = false;
    const std::optional<std::vector<uint8_t>> reply = context_.session.ProbeCommand(slot, kCmdReadUsageLock);
    // The reply must be exactly kRecordReplyLength bytes. Any other length is read as a device
    // without a usage lock.
    if (reply && reply->size() == kRecordReplyLength) {
        available = true;
        Store(slot, RecordOfReply(*reply));
    } else {
        Store(slot, DeviceLockRecord{});
    }
    tiles_.RefreshLockLines(slot);
}

RequestResult DeviceUsageLock::ReadDeviceLock(int slot)
{
    DeviceSession& session = context_.session;
    // With no usage lock or a refusing device, nothing is sent and Ok is returned, so callers
    // cannot tell a skip from a read.
    if (!Available(slot) || session.Refuses(slot)) {
        return RequestResult::Ok;
    }
    const RequestResult result = session.SendCommand(slot, kCmdReadUsageLock, DeviceParams{});
    // The reply is only stored if the device is still active after the command.
    if (result == RequestResult::Ok && session.Device(slot).Active) {
        Store(slot, RecordOfReply(session.LastReply()));
    }
    return result;
}

RequestResult DeviceUsageLock::WriteDeviceLock(int slot, const LockSettings& settings, const LockPasswordBlock& password)
{
    DeviceLockRecord record = Record(slot);
    record.SetSettings(settings);
    // The new settings are stored locally before the command is sent, whatever its result.
    Store(slot, record);
    const auto payload = LockSettingsPayload(settings, password);
    return context_.session.SendLongCommand(slot, kCmdWriteUsageLock, payload);
}

int DeviceUsageLock::UnlockDevice(int slot, const LockPasswordBlock& password)
{
    DeviceSession& session = context_.session;
    if (session.Refuses(slot)) {
        return 0;
    }
    if (session.SendLongCommand(slot, kCmdUnlockDevice, password) != RequestResult::Ok ||
        !session.Device(slot).Active) {
        return 0;
    }
    // Reply byte 4, the first after the header, is the device's verdict, and 0 means the password
    // was refused.
    return session.LastReply()[4];
}

void DeviceUsageLock::ClearAfterUnlock(int slot)
{
    DeviceLockRecord record = Record(slot);
    // Bytes 0 and 1 are the ones TileBytes reports and the status poll updates.
    record.bytes[0] = 0;
    record.bytes[1] = 0;
    Store(slot, record);
    tiles_.RefreshLockLines(slot);
}

void DeviceUsageLock::ShowDeviceLockStatus(int slot)
{
    if (!Available(slot)) {
        return;
    }
    const LockLines lines = DeviceLockLines(Record(slot), GetLanguageText(QStringLiteral("StrAVAILABLEONOFF")),
                                            GetLanguageText(QStringLiteral("StrMAXTIMEON")));
    tiles_.ShowLockLines(slot, lines.cycles, lines.time);
}

void DeviceUsageLock::StatusPollArrived(int slot)
{
    if (!Available(slot)) {
        return;
    }
    DeviceLockRecord record = Record(slot);
    const uint8_t bits = context_.session.Status(slot)[kLockStatusRow] & kLockStatusBits;
    // Bits inside kLockStatusBits are taken from the status byte, and all other bits of byte 0 are
    // kept from the stored record.
    record.bytes[0] = static_cast<uint8_t>((record.bytes[0] & ~kLockStatusBits) | bits);
    Store(slot, record);
    tiles_.RefreshLockLines(slot);
}

void DeviceUsageLock::PollDue(int slot)
{
    // A device whose lock is not active is left alone: its bits come with
    // the status poll.
    if (!Available(slot) || !Record(slot).Active()) {
        return;
    }
    // The counters shown on the device's tile are rebuilt from the record just read, or from the
    // stored one when the read was skipped.
    ReadDeviceLock(slot);
    ShowDeviceLockStatus(slot);
}

} // namespace olvo
