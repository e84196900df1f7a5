#pragma once
// Device addresses of single fields of the settings and program images, the
// one-field writes that send an edited field to the device, and the
// fixed-width text fields in which the device stores names.

#include "device/DeviceSettings.h"
#include "device/ParameterRecord.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace olvo {

class DeviceImages;
class DeviceRequester;

// Image offset (= device address) of the first byte of each settings field
// that is written on its own, in the order the program keeps them.
struct SettingsFieldOffsets {
    int16_t OffFirmwareVersion = 0;
    int16_t OffDeviceName = 0;
    int16_t OffIdentityBytes = 0;
    int16_t OffLanMode = 0;
    int16_t OffIpAddress = 0;
    int16_t OffChangeCounter = 0;
    int16_t OffBusId = 0;
    int16_t OffAdminPassword = 0;
    int16_t OffAdminSessionByte = 0;
    int16_t OffUserLockMask = 0;
    int16_t OffUserPassword = 0;
    int16_t OffPanelLock = 0;
    int16_t OffReservedByte = 0;
    int16_t OffGuiLock = 0;
    int16_t OffRecallMode = 0;
    int16_t OffSpareByte = 0;
    int16_t OffGeneratorOn = 0;
    int16_t OffInputGroupGain = 0;
    int16_t OffInputBytesA = 0;
    int16_t OffInputBytesD = 0;
    int16_t OffGroupBits = 0;
    int16_t OffFourByteField = 0;
};

// Image offset (0..1919) of each program field that is written on its own.
struct ParameterFieldOffsets {
    int16_t OffInputNames = 0;
    int16_t OffOutputNames = 0;
    int16_t OffOutputEqOn = 0;
    int16_t OffInputFirTaps = 0;
    int16_t OffInputFirNames = 0;
    int16_t OffOutputFirOn = 0;
    int16_t OffOutputFirTaps = 0;
    int16_t OffOutputFirNames = 0;
    int16_t OffOutputHpSlope = 0;
    int16_t OffOutputHpFreq = 0;
    int16_t OffOutputLpFreq = 0;
    int16_t OffFirXoverKind = 0;
    int16_t OffFirXoverFreqA = 0;
    int16_t OffFirXoverFreqB = 0;
    int16_t OffFirXoverParam1 = 0;
    int16_t OffFirXoverParam2 = 0;
    int16_t OffOutputHpShape = 0;
    int16_t OffOutputLatency19 = 0;
    int16_t OffInputFirLatency = 0;
    int16_t OffOutputFirLatency = 0;
    int16_t OffInputFirState = 0;
    int16_t OffOutputFirState = 0;
    int16_t OffOutputLowLatency = 0;
    int16_t OffProgramPassword = 0;
    int16_t OffProgramLockMask = 0;
    int16_t OffFirOrigin = 0;
    int16_t OffLatencyBytesA = 0;
    int16_t OffLatencyBytesC = 0;
    int16_t OffLatencyLinkOn = 0;
    int16_t OffLatencyLinkMask = 0;
    int16_t OffInputLinkMask = 0;
    int16_t OffOutputLinkMask = 0;
    int16_t OffInputGainLinkMask = 0;
    int16_t OffOutputGainLinkMask = 0;
    int16_t OffOutputLabels = 0;
};

// Both walk the fields in image order with a byte counter, as the codecs do.
constexpr SettingsFieldOffsets InitSettingsLayout()
{
    SettingsFieldOffsets o{};
    int counter = 0;
    for (const SettingsField& f : kSettingsFields) {
        const auto at = static_cast<int16_t>(counter);
        switch (f.id) {
        case SettingsFieldId::FirmwareMajor: o.OffFirmwareVersion = at; break;
        case SettingsFieldId::DeviceName: o.OffDeviceName = at; break;
        case SettingsFieldId::IdentityBytes: o.OffIdentityBytes = at; break;
        case SettingsFieldId::LanMode: o.OffLanMode = at; break;
        case SettingsFieldId::IpAddress: o.OffIpAddress = at; break;
        case SettingsFieldId::ChangeCounter: o.OffChangeCounter = at; break;
        case SettingsFieldId::BusId: o.OffBusId = at; break;
        case SettingsFieldId::AdminPassword: o.OffAdminPassword = at; break;
        case SettingsFieldId::AdminSessionByte: o.OffAdminSessionByte = at; break;
        case SettingsFieldId::UserLockMask: o.OffUserLockMask = at; break;
        case SettingsFieldId::UserPassword: o.OffUserPassword = at; break;
        case SettingsFieldId::PanelLock: o.OffPanelLock = at; break;
        case SettingsFieldId::ReservedByte: o.OffReservedByte = at; break;
        case SettingsFieldId::GuiLock: o.OffGuiLock = at; break;
        case SettingsFieldId::RecallMode: o.OffRecallMode = at; break;
        case SettingsFieldId::SpareByte: o.OffSpareByte = at; break;
        case SettingsFieldId::GeneratorOn: o.OffGeneratorOn = at; break;
        case SettingsFieldId::InputGroupGainHigh: o.OffInputGroupGain = at; break;
        case SettingsFieldId::InputBytesA: o.OffInputBytesA = at; break;
        case SettingsFieldId::InputBytesD: o.OffInputBytesD = at; break;
        case SettingsFieldId::GroupBits: o.OffGroupBits = at; break;
        case SettingsFieldId::FourByteField: o.OffFourByteField = at; break;
        default: break;
        }
        counter += f.width;
    }
    return o;
}

constexpr ParameterFieldOffsets InitParameterLayout()
{
    ParameterFieldOffsets o{};
    int counter = 0;
    for (const ParamField& f : kParameterFields) {
        const auto at = static_cast<int16_t>(counter);
        if (f.record == param::InputNames.record) o.OffInputNames = at;
        if (f.record == param::OutputNames.record) o.OffOutputNames = at;
        if (f.record == param::OutputEqOnMask.record) o.OffOutputEqOn = at;
        if (f.record == param::InputFirTapsHigh.record) o.OffInputFirTaps = at;
        if (f.record == param::InputFirNames.record) o.OffInputFirNames = at;
        if (f.record == param::OutputFirOnMask.record) o.OffOutputFirOn = at;
        if (f.record == param::OutputFirTapsHigh.record) o.OffOutputFirTaps = at;
        if (f.record == param::OutputFirNames.record) o.OffOutputFirNames = at;
        if (f.record == param::OutputHpSlope.record) o.OffOutputHpSlope = at;
        if (f.record == param::OutputHpFreqHigh.record) o.OffOutputHpFreq = at;
        if (f.record == param::OutputLpFreqHigh.record) o.OffOutputLpFreq = at;
        if (f.record == param::OutputFirXoverKind.record) o.OffFirXoverKind = at;
        if (f.record == param::OutputFirXoverFreqA.record) o.OffFirXoverFreqA = at;
        if (f.record == param::OutputFirXoverFreqB.record) o.OffFirXoverFreqB = at;
        if (f.record == param::OutputFirXoverParam1.record) o.OffFirXoverParam1 = at;
        if (f.record == param::OutputFirXoverParam2.record) o.OffFirXoverParam2 = at;
        if (f.record == param::OutputHpShape.record) o.OffOutputHpShape = at;
        if (f.record == param::OutputLatency19Flag.record) o.OffOutputLatency19 = at;
        if (f.record == param::InputFirLatencyHigh.record) o.OffInputFirLatency = at;
        if (f.record == param::OutputFirLatencyHigh.record) o.OffOutputFirLatency = at;
        if (f.record == param::InputFirStateMask.record) o.OffInputFirState = at;
        if (f.record == param::OutputFirStateMask.record) o.OffOutputFirState = at;
        if (f.record == param::OutputLowLatencyMask.record) o.OffOutputLowLatency = at;
        if (f.record == param::ProgramPassword.record) o.OffProgramPassword = at;
        if (f.record == param::ProgramLockMask.record) o.OffProgramLockMask = at;
        if (f.record == param::FirOriginFlag.record) o.OffFirOrigin = at;
        if (f.record == param::LatencyBytesA.record) o.OffLatencyBytesA = at;
        if (f.record == param::LatencyBytesC.record) o.OffLatencyBytesC = at;
        if (f.record == param::LatencyLinkOn.record) o.OffLatencyLinkOn = at;
        if (f.record == param::LatencyLinkMask.record) o.OffLatencyLinkMask = at;
        if (f.record == param::InputLinkMask.record) o.OffInputLinkMask = at;
        if (f.record == param::OutputLinkMask.record) o.OffOutputLinkMask = at;
        if (f.record == param::InputGainLinkMask.record) o.OffInputGainLinkMask = at;
        if (f.record == param::OutputGainLinkMask.record) o.OffOutputGainLinkMask = at;
        if (f.record == param::OutputLabels.record) o.OffOutputLabels = at;
        counter += f.rows * f.cols;
    }
    return o;
}

constexpr SettingsFieldOffsets kSettingsFieldOffsets = InitSettingsLayout();
constexpr ParameterFieldOffsets kParameterFieldOffsets = InitParameterLayout();

// Program areas in device memory: the current program, or stored program s.
constexpr int kCurrentProgram = -1;
constexpr int kStoredProgramCount = 51;
constexpr uint32_t ProgramBaseAddress(int program)
{
    return program == kCurrentProgram ? 192u : 32768u * static_cast<uint32_t>(program + 1) + 192u;
}
// Element (i, j) of a program field whose rows are cols bytes long, at image
// offset entry; a one-row field uses i = 0, and a whole row starts at j = 0.
constexpr uint32_t ProgramFieldAddress(int program, int entry, int cols, int i, int j)
{
    return ProgramBaseAddress(program) + static_cast<uint32_t>(entry + cols * i + j);
}

// One memory write (command 21) of length bytes at address; the result of the
// request routine (0, also when refused; -1 failed). A field longer than the
// request's payload is refused with -1 and nothing is sent.
int WriteDeviceField(DeviceRequester& requester, int slot, uint32_t address, const uint8_t* data, int length);
// Bytes offset .. offset+length-1 of the device's own settings record.
int WriteSettingsField(DeviceRequester& requester, const DeviceImages& images, int slot, int offset, int length);
// count elements of one row of a field of the device's current program,
// from element first on, taken from its record.
int WriteParameterField(DeviceRequester& requester, const DeviceImages& images, int slot, const ParamField& field,
                        int row, int first, int count);

// n bytes: the text's characters, then blanks. A text longer than n is cut to
// n characters (nothing past byte n-1 is ever written).
std::vector<uint8_t> TextToFieldBytes(std::string_view text, int n);
inline std::vector<uint8_t> TextToFieldBytes(const char* text, int n)
{
    return TextToFieldBytes(std::string_view(text), n);
}
// The same from a display text, in the 8-bit code page the device uses;
// characters it cannot hold become "?".
std::vector<uint8_t> TextToFieldBytes(const QString& text, int n);
// The reverse for reading: a field's text without its leading and trailing blanks.
std::string TrimBlanks(std::string text);

} // namespace olvo
