#pragma once
// A device's name as the device stores it (16 blank-padded bytes of its
// settings) and as the program shows it (the trimmed Name of its record),
// the label text of an output, and the channel link flags the tile refresh
// derives from the program's link masks.

#include "device/DeviceImages.h"
#include "device/DeviceTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace olvo {

constexpr int kDeviceNameBytes = 16;

// The 16 name bytes of the settings, trimmed at both ends.
std::string GetDeviceName(const DeviceImages& images, int slot);
// Pads `name` in place to 16 characters; its first 16 are the name bytes, for
// a write through the session.
std::array<uint8_t, kDeviceNameBytes> PaddedName16(std::string& name);
// The 16 label characters of output channel 4..11, trimmed; empty otherwise.
std::string GetOutputLabelText(const DeviceImages& images, int slot, int channel);
// The 12 channel link flags of the work record from the program's input and
// output link masks; channels beyond the model's counts get 0.
void RefreshChannelLinkFlags(DeviceImages& images, const DeviceTable& devices, int slot);

} // namespace olvo
