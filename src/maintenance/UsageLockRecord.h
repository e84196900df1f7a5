#pragma once
// The usage lock of a device as the program keeps it: its 11-byte record
// (numbers high byte first, as they travel), the payload of its settings
// command, the password block of its commands, and the texts a tile and
// the lock page show. Plain code: no session, no widgets.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace olvo {

constexpr int kLockRecordSize = 11;
constexpr int kLockPasswordSize = 16;
constexpr int kLockSettingsSize = 5;
constexpr int kLockSettingsPayloadSize = kLockSettingsSize + kLockPasswordSize;
constexpr int kMaxLockCycles = 5000;
constexpr int kMaxLockHours = 2399;
// Bits of the status byte and of the lock-kind byte.
constexpr int kLockActiveBit = 4;
constexpr int kLockLockedBit = 5;
constexpr int kLockAfterCyclesBit = 0;
constexpr int kLockAfterHoursBit = 1;

// Bytes 1..5 of the record, the part the lock page edits: the lock kinds,
// the power-cycle limit and the hour limit.
using LockSettings = std::array<uint8_t, kLockSettingsSize>;
using LockPasswordBlock = std::array<uint8_t, kLockPasswordSize>;

struct DeviceLockRecord {
    std::array<uint8_t, kLockRecordSize> bytes{};

    uint8_t StatusFlags() const { return bytes[0]; }
    uint8_t LockFlags() const { return bytes[1]; }
    int CycleLimit() const { return Word(2); }
    int HourLimit() const { return Word(4); }
    int AvailableCycles() const { return Word(6); }
    int TimeOnHours() const { return Word(8); }
    int TimeOnMinutes() const { return bytes[10]; }
    // The lock is set on the device / the device has locked itself.
    bool Active() const { return (bytes[0] >> kLockActiveBit & 1) != 0; }
    bool Locked() const { return (bytes[0] >> kLockLockedBit & 1) != 0; }
    bool CyclesEnabled() const { return (bytes[1] >> kLockAfterCyclesBit & 1) != 0; }
    bool HoursEnabled() const { return (bytes[1] >> kLockAfterHoursBit & 1) != 0; }

    LockSettings Settings() const;
    void SetSettings(const LockSettings& settings);

    bool operator==(const DeviceLockRecord&) const = default;

private:
    int Word(size_t at) const { return bytes[at] * 256 + bytes[at + 1]; }
};

// A lock setting's value into the edited bytes (byte 1..2 the cycles, 3..4
// the hours of LockSettings).
void SetCycleLimit(LockSettings& settings, int cycles);
void SetHourLimit(LockSettings& settings, int hours);
int CycleLimitOf(const LockSettings& settings);
int HourLimitOf(const LockSettings& settings);

// Bytes 4..14 of the record's reply into a record: taken as they are, but a
// power-cycle limit above 5000 becomes 5000 and an hour limit above 2399
// becomes 2399.
DeviceLockRecord ParseDeviceLockRecord(std::span<const uint8_t, kLockRecordSize> bytes);

// The payload of the settings command: record bytes 1..5, then the block.
std::array<uint8_t, kLockSettingsPayloadSize> LockSettingsPayload(const LockSettings& settings,
                                                                   const LockPasswordBlock& password);

// The block of a typed unlock password: its character codes, then blanks up
// to 16 bytes. Nothing for an empty password, one longer than 16 characters
// or one with a character code above 127.
std::optional<LockPasswordBlock> LockPasswordBlockOf(const QString& password);

// A typed limit rounded and held in 1..maximum; nothing when it is no number.
std::optional<int> ClampLockLimit(const QString& text, int maximum);

// The hours as days and hours: "2 Days: 1 Hours" for 49 (the two words given).
QString DaysAndHoursText(int hours, const QString& daysWord, const QString& hoursWord);
// The time of use: "2 D: 1 H: 5 M" for 49 hours and 5 minutes.
QString TimeOfUseText(const DeviceLockRecord& record);

// The two lines of a device's tile: the available power cycles and the time
// of use, each after its caption and " = ", each empty when its kind is off
// or the lock is not active.
struct LockLines {
    QString cycles;
    QString time;
    bool operator==(const LockLines&) const = default;
};
LockLines DeviceLockLines(const DeviceLockRecord& record, const QString& cyclesCaption, const QString& timeCaption);

} // namespace olvo
