#pragma once
// The short names of a device's channels as every window labels them.

#include <array>
#include <string_view>

namespace olvo {

// Index = channel 0..11 (inputs A..D, outputs 1..8), then "R" and "G".
constexpr std::array<std::string_view, 14> kChannelLabels = {"A", "B", "C", "D", "1", "2", "3",
                                                             "4", "5", "6", "7", "8", "R", "G"};

} // namespace olvo
