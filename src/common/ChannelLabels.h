#pragma once
// A device's channels: 0..3 the inputs, 4..11 the outputs, and their short
// names as every window labels them.

#include <array>
#include <string_view>

namespace olvo {

constexpr bool IsInput(int channel) { return channel >= 0 && channel < 4; }
constexpr bool IsOutput(int channel) { return channel >= 4 && channel < 12; }
constexpr bool IsChannel(int channel) { return channel >= 0 && channel < 12; }

// Index = channel 0..11 (inputs A..D, outputs 1..8), then "R" and "G".
constexpr std::array<std::string_view, 14> kChannelLabels = {"A", "B", "C", "D", "1", "2", "3",
                                                             "4", "5", "6", "7", "8", "R", "G"};

} // namespace olvo
