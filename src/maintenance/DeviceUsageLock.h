#pragma once
// The usage lock of every device: which devices have one (the shell's
// DeviceLockAvailable flags), each device's lock record, the lock's three
// commands and the lines of the device's tile. It follows the session:
//
// - a device that connects is asked for its record once, with one try that
//   never takes the device off line: a whole record means the device has a
//   usage lock; an acknowledgement (a device that does not know the
//   command), a short answer or none leaves it without;
// - every status poll brings the device's lock bits (status row 61, bits 4
//   and 5) into its record;
// - the device-lock tick (DeviceLockPollDue) reads the record of every
//   device whose lock is active and writes its tile's lines.
//
// The settings window's lock page, the unlock dialog, the tiles and the
// editor read the records here and follow RecordChanged; the device tiles
// are told when a tile's lock lines change.

#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"
#include "maintenance/UsageLockRecord.h"

#include <QObject>

#include <array>

namespace olvo {

class DeviceTiles;
class ProcessorContext;

class DeviceUsageLock : public QObject {
    Q_OBJECT
public:
    DeviceUsageLock(ProcessorContext& context, DeviceTiles& tiles, QObject* parent = nullptr);

    // The device has a usage lock the program handles.
    bool Available(int slot) const;
    const DeviceLockRecord& Record(int slot) const;
    // The device reports itself locked (status bit 5): the editor's cue for
    // the unlock dialog.
    bool ReportsLocked(int slot) const { return Available(slot) && Record(slot).Locked(); }
    // Record bytes 0 and 1, for the tile.
    std::array<uint8_t, 2> TileBytes(int slot) const;

    // Asks a device that has just connected whether it has a usage lock.
    void ProbeDevice(int slot);
    // Command 66: the record replaces the device's when it arrived; nothing
    // for a device without the lock. Failed when the request failed.
    RequestResult ReadDeviceLock(int slot);
    // The settings into record bytes 1..5, then command 65 with them and the
    // password block.
    RequestResult WriteDeviceLock(int slot, const LockSettings& settings, const LockPasswordBlock& password);
    // Command 67: the device's answer, 0 = refused; 0 also when the request
    // failed, was refused now, or left the device off line.
    int UnlockDevice(int slot, const LockPasswordBlock& password);
    // An unlock accepted: status and lock kinds read as clear until the next
    // poll and read bring the device's values.
    void ClearAfterUnlock(int slot);
    // The tile's lines from the record (nothing for a device without the lock).
    void ShowDeviceLockStatus(int slot);

signals:
    void RecordChanged(int slot);

private:
    void StatusPollArrived(int slot);
    void PollDue(int slot);
    void Store(int slot, const DeviceLockRecord& record);
    DeviceLockRecord& At(int slot);

    ProcessorContext& context_;
    DeviceTiles& tiles_;
    std::array<DeviceLockRecord, kDeviceSlots> records_{};
};

} // namespace olvo
