#pragma once
// What a measurement sends to a 4-input, 8-output device to switch its
// processes off: every input's gate, loudness and compressor, every output's
// limiter and compressor, then the measured output's EQ and FIR bypass, in
// that order; the restore sends the same again.

#include <cstdint>
#include <vector>

namespace olvo::test {

// The command codes among them.
inline const std::vector<uint8_t> kSwitchOffCommandCodes{8, 10, 11, 13, 33, 34};

inline std::vector<int> DeviceSwitchOffCommands()
{
    std::vector<int> once;
    for (int i = 0; i < 4; ++i)
        once.insert(once.end(), {13, 34, 10});
    for (int o = 0; o < 8; ++o)
        once.insert(once.end(), {11, 10});
    once.insert(once.end(), {8, 33});
    return once;
}

} // namespace olvo::test
