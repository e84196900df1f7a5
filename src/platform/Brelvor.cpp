#include "platform/Brelvor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace olvo {

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kAmplitudeFloor = 1e-10;   // -200 dB
} // namespace

void LinTodB(std::span<const double> in, std::span<double> out)
{
    const size_t n = std::min(in.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = 20.0 * std::log10(std::max(in[i], kAmplitudeFloor));
}

void fdUnwrapPhase(std::span<const double> in, std::span<double> out)
{
    const size_t n = std::min(in.size(), out.size());
    if (n == 0)
        return;
    double turns = 0.0;   // whole turns added so far
    double previous = in[0];
    out[0] = in[0];
    for (size_t i = 1; i < n; ++i) {
        const double current = in[i];   // read before out[i] may overwrite it
        const double step = current - previous;
        if (step > kPi || step < -kPi)
            turns -= std::round(step / kTwoPi);
        previous = current;
        out[i] = current + turns * kTwoPi;
    }
}

void fdWrapPhase(std::span<const double> in, std::span<double> out)
{
    const size_t n = std::min(in.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        const double v = in[i];
        if (v >= -kPi && v < kPi) {
            out[i] = v;
            continue;
        }
        double w = v - kTwoPi * std::floor((v + kPi) / kTwoPi);
        if (w >= kPi)   // rounding at the upper end of the turn
            w -= kTwoPi;
        out[i] = w;
    }
}

} // namespace olvo
