#pragma once
// A channel's FIR taps as the emulated device's memory holds them.

#include "device/DeviceMemory.h"
#include "support/DeviceEmulator.h"

#include <vector>

namespace olvo::test {

inline std::vector<int32_t> EmulatorFirTaps(const DeviceEmulator& emulator, int channel)
{
    const std::vector<uint8_t> b = emulator.Memory(0, ChannelFirAddress(channel), kFirBytes);
    std::vector<int32_t> codes;
    for (size_t t = 0; t + 2 < b.size(); t += 3) {
        codes.push_back(b[t] << 16 | b[t + 1] << 8 | b[t + 2]);
    }
    return codes;
}

} // namespace olvo::test
