/*
 * Converts the usage-lock record between its byte form and the values the program edits and shows.
 * Two-byte numbers are read and written high byte first. The settings slice of the record is
 * copied out and back, limits are clamped both when parsed and when typed, and the command payload
 * and the tile and page texts are built from the record.
 */
#include "maintenance/UsageLockRecord.h"

#include "common/NumericText.h"

#include <algorithm>
#include <cmath>

namespace olvo {

namespace {

void PutWord(uint8_t* at, int value)
{
    // Only the low 16 bits are stored: 300 becomes the bytes 1 and 44.
    at[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace

LockSettings DeviceLockRecord::Settings() const
{
    LockSettings s{};
    std::copy(bytes.begin() + 1, bytes.begin() + 1 + kLockSettingsSize, s.begin());
    return s;
}

void DeviceLockRecord::SetSettings(const LockSettings& settings)
{
    // Writes bytes 1..5 only; the status byte and the counters after byte 5 keep their values.
    std::copy(settings.begin(), settings.end(), bytes.begin() + 1);
}

// Settings index 1 is record byte 2, so these match the record's CycleLimit and HourLimit.
void SetCycleLimit(LockSettings& settings, int cycles) { PutWord(settings.data() + 1, cycles); }
void SetHourLimit(LockSettings& settings, int hours) { PutWord(settings.data() + 3, hours); }
int CycleLimitOf(const LockSettings& settings) { return settings[1] * 256 + settings[2]; }
int HourLimitOf(const LockSettings& settings) { return settings[3] * 256 + settings[4]; }

DeviceLockRecord ParseDeviceLockRecord(std::span<const uint8_t, kLockRecordSize> bytes)
{
    DeviceLockRecord record;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    // Clamped in place, so the Settings taken from this record carry the clamped limits too.
    if (record.CycleLimit() > kMaxLockCycles) {
        PutWord(record.bytes.data() + 2, kMaxLockCycles);
    }
    if (record.HourLimit() > kMaxLockHours) {
        PutWord(record.bytes.data() + 4, kMaxLockHours);
    }
    return record;
}

std::array<uint8_t, kLockSettingsPayloadSize> LockSettingsPayload(const LockSettings& settings,
                                                                   const LockPasswordBlock& password)
{
    std::array<uint8_t, kLockSettingsPayloadSize> payload{};
    std::copy(settings.begin(), settings.end(), payload.begin());
    std::copy(password.begin(), password.end(), payload.begin() + kLockSettingsSize);
    return payload;
}

std::optional<LockPasswordBlock> LockPasswordBlockOf(const QString& password)
{
    // The length counts UTF-16 code units; a 17-unit password is refused rather than cut.
    if (password.isEmpty() || password.size() > kLockPasswordSize) {
        return std::nullopt;
    }
    LockPasswordBlock block;
    // Blank padding: "abc" gives its three codes followed by 13 blanks.
    block.fill(' ');
    for (qsizetype i = 0; i < password.size(); ++i) {
        const char16_t code = password.at(i).unicode();
        if (code > 127) {
            return std::nullopt;
        }
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(code);
    }
    return block;
}

std::optional<int> ClampLockLimit(const QString& text, int maximum)
{
    const std::optional<double> value = ReadNumber(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    // Clamped before rounding: "0" gives 1 and "7000" with a maximum of 5000 gives 5000; the
    // rounding itself is RoundHalfEven's.
    return static_cast<int>(RoundHalfEven(std::clamp(*value, 1.0, static_cast<double>(maximum))));
}

QString DaysAndHoursText(int hours, const QString& daysWord, const QString& hoursWord)
{
    return QString::number(hours / 24) + QLatin1Char(' ') + daysWord + QStringLiteral(": ") +
           QString::number(hours % 24) + QLatin1Char(' ') + hoursWord;
}

QString TimeOfUseText(const DeviceLockRecord& record)
{
    const int hours = record.TimeOnHours();
    // Integer division and remainder: 30 hours and 7 minutes give "1 D: 6 H: 7 M".
    return QString::number(hours / 24) + QStringLiteral(" D: ") + QString::number(hours % 24) +
           QStringLiteral(" H: ") + QString::number(record.TimeOnMinutes()) + QStringLiteral(" M");
}

LockLines DeviceLockLines(const DeviceLockRecord& record, const QString& cyclesCaption, const QString& timeCaption)
{
    LockLines lines;
    // An inactive lock shows neither line, whatever its kind bits say.
    if (!record.Active()) {
        return lines;
    }
    if (record.CyclesEnabled()) {
        lines.cycles = cyclesCaption + QStringLiteral(" = ") + QString::number(record.AvailableCycles());
    }
    if (record.HoursEnabled()) {
        lines.time = timeCaption + QStringLiteral(" = ") + TimeOfUseText(record);
    }
    return lines;
}

} // namespace olvo
