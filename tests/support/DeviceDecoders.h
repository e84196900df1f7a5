#pragma once
// The tests' own reading of a device's memory, written from the device's
// memory layout and not from the programs' codecs: a channel's FIR as taps
// and an output's PEQ band records of the current program.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olvo::test {

constexpr uint32_t kDeviceProgramStart = 192;
constexpr uint32_t kDeviceFirStart = 8192;
constexpr uint32_t kDeviceFirLength = 1536;
constexpr double kTapScale = 2097152.0;  // a tap's code is the tap times 2^21

inline uint32_t DeviceFirAt(int channel) { return kDeviceFirStart + kDeviceFirLength * static_cast<uint32_t>(channel); }

// 512 taps of three bytes, high byte first, 24-bit two's complement.
inline std::vector<double> DecodeFirTaps(const std::vector<uint8_t>& bytes)
{
    std::vector<double> taps;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        int32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        if (v > 8388607) {
            v -= 16777216;
        }
        taps.push_back(v / kTapScale);
    }
    return taps;
}

// The taps as the device is to hold them: a design whose largest tap is
// above 4 is scaled down to 4 first.
inline std::vector<double> TapsAsSent(const std::vector<double>& design)
{
    double peak = 0.0;
    for (double t : design) {
        peak = std::max(peak, std::abs(t));
    }
    const double k = peak > 4.0 ? 4.0 / peak : 1.0;
    std::vector<double> taps(512, 0.0);
    for (size_t i = 0; i < design.size() && i < taps.size(); ++i) {
        taps[i] = k * design[i];
    }
    return taps;
}

// The largest difference in codes between two tap sets.
inline double LargestCodeDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double worst = a.size() == b.size() ? 0.0 : 1e9;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]) * kTapScale);
    }
    return worst;
}

struct PeqRecord {
    int type = 0;
    int freq = 0;  // Hz
    int q = 0;     // Q index
    int gain = 0;  // the gain byte: the gain code, bit 7 the band off
    bool operator==(const PeqRecord&) const = default;
};

// Band `band` (0..7) of output `output` (0..7) in a current program of
// 1,920 bytes read from the device's address 192: each field an 8 x 8 block,
// output-major.
inline PeqRecord OutputPeqRecord(const std::vector<uint8_t>& program, int output, int band)
{
    const auto at = [&](size_t base) { return static_cast<int>(program.at(base + 8 * output + band)); };
    return PeqRecord{at(957), at(1021) * 256 + at(1085), at(1149), at(1213)};
}

// An output's crossover mode byte in the same program.
inline int OutputCrossoverMode(const std::vector<uint8_t>& program, int output)
{
    return program.at(948 + static_cast<size_t>(output));
}

} // namespace olvo::test
