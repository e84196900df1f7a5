#include "platform/Brelvor.h"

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
// that the loop over a whole curve vectorises: x = m * 2^e with m in
// [sqrt(1/2), sqrt(2)), ln m = 2*atanh(s) with s = (m-1)/(m+1), |s| <= 0.172,
// summed to s^21 (the next term is below 1e-19).
inline double DecibelOf(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    // The exponent field read as a double through the 2^52 mantissa trick.
    double e = std::bit_cast<double>(0x4330000000000000ULL | (bits >> 52)) - 4503599627370496.0 - 1023.0;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    const bool high = m > std::numbers::sqrt2;
    m = high ? m * 0.5 : m;
    e = high ? e + 1.0 : e;
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    // Estrin's scheme: the same sum as Horner's with a shorter dependency chain.
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    const double q0 = (1.0 + s2 * (1.0 / 3)) + s4 * (1.0 / 5 + s2 * (1.0 / 7));
    const double q1 = (1.0 / 9 + s2 * (1.0 / 11)) + s4 * (1.0 / 13 + s2 * (1.0 / 15));
    const double q2 = (1.0 / 17 + s2 * (1.0 / 19)) + s4 * (1.0 / 21);
    const double p = q0 + s8 * (q1 + s8 * q2);
    const double ln = 2.0 * s * p + e * std::numbers::ln2;
    return ln * (20.0 / std::numbers::ln10);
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
