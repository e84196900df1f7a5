/*
 * Turns a slot's stored name bytes and an output's label bytes into trimmed text, pads a name out
 * to the 16 bytes the device stores, and copies the bits of the program's input and output link
 * masks into the work record's twelve per-channel flags. Each function works on the per-slot
 * images, so their text and flags follow whatever those images hold.
 */
#include "device/DeviceNames.h"

#include "device/BitPacking.h"
#include "device/FieldLayout.h"

namespace olvo {

std::string GetDeviceName(const DeviceImages& images, int slot)
{
    const DeviceSettings& settings = images.Settings(slot);
    std::string text;
    for (int i = 0; i < kDeviceNameBytes; ++i) {
        // A never-written name (zero bytes) reads as blanks, not as control characters.
        const uint8_t b = settings.At(SettingsFieldId::DeviceName, i);
        text.push_back(b < 32 ? ' ' : static_cast<char>(b));
    }
    return TrimBlanks(text);
}

std::array<uint8_t, kDeviceNameBytes> PaddedName16(std::string& name)
{
    // A longer name is not cut in `name`; only its first 16 characters reach the bytes. "Amp"
    // becomes "Amp" and 13 blanks, in the caller's string too.
    if (name.size() < kDeviceNameBytes) {
        name.resize(kDeviceNameBytes, ' ');
    }
    std::array<uint8_t, kDeviceNameBytes> bytes{};
    for (int i = 0; i < kDeviceNameBytes; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(name[static_cast<size_t>(i)]);
    }
    return bytes;
}

std::string GetOutputLabelText(const DeviceImages& images, int slot, int channel)
{
    // Channels 0..3 are inputs and have no label; channel 6 reads label row 2.
    if (channel < kFirstOutputChannel || channel >= kMaxChannels) {
        return {};
    }
    const ParameterRecord& record = images.Parameters(slot);
    const int o = channel - kFirstOutputChannel;
    std::string text;
    // Element 0 of an output's label row is its flag byte; the text follows.
    for (int j = 1; j <= kDeviceNameBytes; ++j) {
        text.push_back(static_cast<char>(record[param::OutputLabels.RecordIndex(o, j)]));
    }
    return TrimBlanks(text);
}

void RefreshChannelLinkFlags(DeviceImages& images, const DeviceTable& devices, int slot)
{
    const ParameterRecord& record = images.Parameters(slot);
    DeviceWorkRecord& work = images.Work(slot);
    const uint8_t inputMask = record[param::InputLinkMask.record];
    const uint8_t outputMask = record[param::OutputLinkMask.record];
    // Inputs fill flags 0..3 and outputs flags 4..11; a two-input model leaves flags 2 and 3 at 0
    // whatever its mask holds.
    for (int c = 0; c < kMaxInputs; ++c) {
        work.ChannelLinkFlags[static_cast<size_t>(c)] =
            c < devices.GetInputCount(slot) ? static_cast<int16_t>(GetBit32(c, 0, 0, 0, inputMask)) : int16_t{0};
    }
    for (int o = 0; o < kMaxOutputs; ++o) {
        work.ChannelLinkFlags[static_cast<size_t>(kFirstOutputChannel + o)] =
            o < devices.GetOutputCount(slot) ? static_cast<int16_t>(GetBit32(o, 0, 0, 0, outputMask)) : int16_t{0};
    }
}

} // namespace olvo
