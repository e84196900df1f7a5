/*
 * Drives the generator of the one device the window serves, plus every device on which this
 * control switched the signal on. Serve sets the served slot and announces it. Each user change
 * writes one byte into the settings image, then builds the generator command from that image.
 * Close stops the started signals, clears the served slot and announces 0.
 */
#include "groups/GeneratorControl.h"

#include "common/NumericText.h"
#include "device/BitPacking.h"
#include "device/Quantizers.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <utility>

namespace olvo {

GeneratorBytes ReadGeneratorBytes(const DeviceSettings& s)
{
    return {s.At(SettingsFieldId::GeneratorOn), s.At(SettingsFieldId::GeneratorType),
            s.At(SettingsFieldId::GeneratorLevel), s.At(SettingsFieldId::GeneratorOutputMask),
            s.At(SettingsFieldId::GeneratorInjection)};
}

// Parameter order: enable, type, level, mask, mode, then three zero bytes.
DeviceParams GeneratorCommandParams(const GeneratorBytes& b) { return {b.enable, b.type, b.level, b.mask, b.mode, 0, 0, 0}; }

GeneratorControl::GeneratorControl(DeviceSession& session, QObject* parent) : QObject(parent), session_(session) {}

GeneratorControl::~GeneratorControl() = default;

GeneratorBytes GeneratorControl::Bytes() const
{
    // When no device is served, all five bytes read as zero.
    return device_ != 0 ? ReadGeneratorBytes(session_.Settings(device_)) : GeneratorBytes{};
}

void GeneratorControl::Serve(int slot)
{
    // An out-of-range slot keeps the current device and emits nothing.
    if (slot < 1 || slot > kMaxDevices) {
        return;
    }
    device_ = slot;
    emit DeviceChanged(slot);
}

void GeneratorControl::StopStarted()
{
    // The set is emptied up front, so each slot is stopped at most once. Slots that are gone or
    // already off are dropped without sending anything.
    const std::set<int> started = std::exchange(started_, {});
    for (int slot : started) {
        if (session_.Device(slot).Present && session_.Settings(slot).At(SettingsFieldId::GeneratorOn) == 1) {
            Write(slot, SettingsFieldId::GeneratorOn, 0);
        }
    }
}

void GeneratorControl::Close()
{
    StopStarted();
    device_ = 0;
    emit DeviceChanged(0);
}

void GeneratorControl::Write(int slot, SettingsFieldId field, uint8_t value)
{
    session_.SetSettingsByte(slot, field, 0, value, WriteMode::ImageOnly);
    // The command is built from the image after the write, so it carries the new byte together
    // with the other four current ones.
    session_.SendCommand(slot, kCmdGenerator, GeneratorCommandParams(ReadGeneratorBytes(session_.Settings(slot))));
}

void GeneratorControl::ToggleEnable()
{
    if (device_ == 0) {
        return;
    }
    // Byte values other than 0 and 1 read as on: the click switches off.
    const uint8_t enable = Bytes().enable == 0 ? 1 : 0;
    if (enable == 1) {
        // Only switch-ons made here are remembered, so StopStarted leaves signals started
        // elsewhere alone.
        started_.insert(device_);
    } else {
        started_.erase(device_);
    }
    Write(device_, SettingsFieldId::GeneratorOn, enable);
}

void GeneratorControl::ToggleChannel(int input)
{
    if (device_ == 0 || input < 0 || input > 7) {
        return;
    }
    uint8_t mask = Bytes().mask;
    SetBit(input, 1 - GetBit(input, mask), mask);
    Write(device_, SettingsFieldId::GeneratorOutputMask, mask);
}

void GeneratorControl::SelectType(int type)
{
    // Choosing the type that is already set sends nothing.
    if (device_ == 0 || type < 0 || type >= kGeneratorTypes || Bytes().type == type) {
        return;
    }
    Write(device_, SettingsFieldId::GeneratorType, static_cast<uint8_t>(type));
}

void GeneratorControl::SelectMode(int mode)
{
    if (device_ == 0 || mode < 0 || mode >= kGeneratorModes || Bytes().mode == mode) {
        return;
    }
    Write(device_, SettingsFieldId::GeneratorInjection, static_cast<uint8_t>(mode));
}

void GeneratorControl::SetLevelCode(int code)
{
    if (device_ == 0) {
        return;
    }
    // Codes outside 0..40 are clamped, so 55 is sent as 40 and −3 as 0.
    Write(device_, SettingsFieldId::GeneratorLevel, static_cast<uint8_t>(std::clamp(code, 0, kGeneratorLevels)));
}

bool GeneratorControl::SetLevelText(const QString& text)
{
    const std::optional<double> value = ReadNumber(text);
    if (!value) {
        return false;
    }
    // The typed value is clamped in dB before it is quantized, so "15" is treated as +10.
    SetLevelCode(QuantizeGeneratorLevel(std::clamp(*value, -30.0, 10.0)));
    return true;
}

} // namespace olvo
