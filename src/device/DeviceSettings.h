#pragma once
// The device-wide settings: the first 192 bytes of device memory, held per
// slot byte for byte as the device stores them (multi-byte numbers high byte
// first, texts blank-padded without terminator). Offsets are at once record
// offsets and device addresses.

#include <array>
#include <cstddef>
#include <cstdint>

namespace olvo {

constexpr int kSettingsSize = 192;

// The fields in memory order; one entry per field, each covering its bytes.
enum class SettingsFieldId : uint8_t {
    FirstByte, FirmwareMajor, FirmwareMinor, DeviceName, IdentityBytes, LanMode, IpAddress,
    SubnetMask, Gateway, BusId, ChangeCounter, AdminPassword, AdminSessionByte, UserLockMask,
    UserPassword, GuiLock, ReservedByte, PanelLock, RecallMode, SpareByte, ReservedFour,
    GeneratorOn, GeneratorType, GeneratorLevel, InputGroupGainHigh, InputGroupGainLow,
    InputBytesA, InputBytesB, InputBytesC, InputBytesD, GroupBits, PreventClip,
    GeneratorOutputMask, GeneratorInjection, FourByteField, ReservedTail,
};

struct SettingsField {
    SettingsFieldId id;
    int offset;
    int width;
};

constexpr std::array<SettingsField, 36> kSettingsFields = {{
    {SettingsFieldId::FirstByte, 0, 1},
    {SettingsFieldId::FirmwareMajor, 1, 1},
    {SettingsFieldId::FirmwareMinor, 2, 1},
    {SettingsFieldId::DeviceName, 3, 16},
    {SettingsFieldId::IdentityBytes, 19, 6},
    {SettingsFieldId::LanMode, 25, 1},
    {SettingsFieldId::IpAddress, 26, 4},
    {SettingsFieldId::SubnetMask, 30, 4},
    {SettingsFieldId::Gateway, 34, 4},
    {SettingsFieldId::BusId, 38, 1},
    {SettingsFieldId::ChangeCounter, 39, 1},
    {SettingsFieldId::AdminPassword, 40, 6},
    {SettingsFieldId::AdminSessionByte, 46, 1},
    {SettingsFieldId::UserLockMask, 47, 2},
    {SettingsFieldId::UserPassword, 49, 6},
    {SettingsFieldId::GuiLock, 55, 1},    // 1: the program's editing surface is locked
    {SettingsFieldId::ReservedByte, 56, 1},
    {SettingsFieldId::PanelLock, 57, 1},  // 1: the device's front panel is locked
    {SettingsFieldId::RecallMode, 58, 1},
    {SettingsFieldId::SpareByte, 59, 1},
    {SettingsFieldId::ReservedFour, 60, 4},
    {SettingsFieldId::GeneratorOn, 64, 1},
    {SettingsFieldId::GeneratorType, 65, 1},
    {SettingsFieldId::GeneratorLevel, 66, 1},
    {SettingsFieldId::InputGroupGainHigh, 67, 4},
    {SettingsFieldId::InputGroupGainLow, 71, 4},
    {SettingsFieldId::InputBytesA, 75, 4},
    {SettingsFieldId::InputBytesB, 79, 4},
    {SettingsFieldId::InputBytesC, 83, 4},
    {SettingsFieldId::InputBytesD, 87, 4},
    {SettingsFieldId::GroupBits, 91, 1},
    {SettingsFieldId::PreventClip, 92, 1},
    {SettingsFieldId::GeneratorOutputMask, 93, 1},
    {SettingsFieldId::GeneratorInjection, 94, 1},
    {SettingsFieldId::FourByteField, 95, 4},
    {SettingsFieldId::ReservedTail, 99, 93},
}};

constexpr int SettingsOffset(SettingsFieldId id) { return kSettingsFields[static_cast<size_t>(id)].offset; }
constexpr int SettingsWidth(SettingsFieldId id) { return kSettingsFields[static_cast<size_t>(id)].width; }

// Byte 95 never reaches a record from an image: the device uses it on its own.
constexpr int kSettingsForcedByte = 95;

struct DeviceSettings {
    std::array<uint8_t, kSettingsSize> bytes{};

    uint8_t& operator[](int offset) { return bytes.at(static_cast<size_t>(offset)); }
    uint8_t operator[](int offset) const { return bytes.at(static_cast<size_t>(offset)); }
    uint8_t& At(SettingsFieldId id, int k = 0) { return (*this)[SettingsOffset(id) + k]; }
    uint8_t At(SettingsFieldId id, int k = 0) const { return (*this)[SettingsOffset(id) + k]; }

    bool operator==(const DeviceSettings&) const = default;
};

// The number of the program the device runs: the change counter's low seven bits.
inline int ProgramNumber(const DeviceSettings& settings) { return settings.At(SettingsFieldId::ChangeCounter) & 0x7F; }

} // namespace olvo
