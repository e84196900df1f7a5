#include "platform/Brelvor.h"

#include "platform/BrelvorKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace olvo {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAmplitudeFloor = 1e-10;   // -200 dB

// 20*log10(x) for x >= the floor, written without branches or library calls so
// that the loop over a whole curve vectorises: x = m * 2^e with m in [1, 2).
inline double DecibelOf(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    // The exponent field read as a double through the 2^52 mantissa trick.
    const double e = std::bit_cast<double>(0x4330000000000000ULL | (bits >> 52)) - 4503599627370496.0 - 1023.0;
    const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    return LnOfMantissaRatio(m, 1.0, e) * (20.0 / std::numbers::ln10);
}

} // namespace

__attribute__((target_clones("avx512f", "avx2", "default")))
void LinTodB(std::span<const double> in, std::span<double> out)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const size_t n = std::min(in.size(), out.size());
    const double* src = in.data();
    double* dst = out.data();
    for (size_t i = 0; i < n; ++i) {
        const double x = src[i];
        const double v = x > kAmplitudeFloor ? x : kAmplitudeFloor;   // NaN too
        const double db = DecibelOf(v < kInf ? v : 1.0);
        dst[i] = v < kInf ? db : kInf;
    }
}

// Whole turns are rare along a phase curve: eight points at a time, the
// steps are checked together and only a group with a jump beyond half a turn
// takes the point-by-point path. The arithmetic is the same on both paths.
__attribute__((target_clones("avx512f", "avx2", "default")))
void fdUnwrapPhase(std::span<const double> in, std::span<double> out)
{
    const size_t n = std::min(in.size(), out.size());
    if (n == 0)
        return;
    const double* src = in.data();
    double* dst = out.data();
    double turns = 0.0;   // whole turns added so far
    double previous = src[0];
    dst[0] = src[0];
    size_t i = 1;
    constexpr size_t kGroup = 8;
    while (i < n) {
        if (i + kGroup <= n) {
            // Read the group before writing it: input and output may be one array.
            double group[kGroup];
            bool jump = false;
            for (size_t j = 0; j < kGroup; ++j) {
                group[j] = src[i + j];
                const double step = group[j] - (j == 0 ? previous : src[i + j - 1]);
                jump |= step > kPi || step < -kPi;
            }
            if (!jump) {
                for (size_t j = 0; j < kGroup; ++j)
                    dst[i + j] = group[j] + turns * kTwoPi;
                previous = group[kGroup - 1];
                i += kGroup;
                continue;
            }
        }
        const size_t end = std::min(n, i + kGroup);
        for (; i < end; ++i) {
            const double current = src[i];   // read before out[i] may overwrite it
            const double step = current - previous;
            if (step > kPi || step < -kPi)
                turns -= std::round(step / kTwoPi);
            previous = current;
            dst[i] = current + turns * kTwoPi;
        }
    }
}

// Without branches, so that the curve loops of the plot finishing vectorise;
// a value already within the turn is passed through untouched.
__attribute__((target_clones("avx512f", "avx2", "default")))
void fdWrapPhase(std::span<const double> in, std::span<double> out)
{
    const size_t n = std::min(in.size(), out.size());
    const double* src = in.data();
    double* dst = out.data();
    for (size_t i = 0; i < n; ++i) {
        const double v = src[i];
        double w = v - kTwoPi * std::floor((v + kPi) / kTwoPi);
        w = w >= kPi ? w - kTwoPi : w;   // rounding at the upper end of the turn
        dst[i] = (v >= -kPi && v < kPi) ? v : w;
    }
}

} // namespace olvo
