/*
 * Evaluates the device's bell sections at arbitrary frequencies. Gain and Q codes map through the
 * device quantizers, and GridTrig computes cos and sin of w and 2w per frequency once.
 * SectionResponse and AddSectionDb then reuse that grid for every section.
 */
#include "aeq/DeviceBell.h"

#include "aeq/SpectrumMath.h"
#include "device/Quantizers.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

// Gain codes outside 0..60 are clamped first.
double PeqCodeGainDb(int code) { return PeqGainByteToDb(std::clamp(code, 0, kPeqGainCodes - 1)); }

double PeqCodeQ(int code) { return PeqQCodeToQ(code, PeqQGroup(0)); }

int PeqQCodeOf(double q) { return QuantizePeqQ(q, PeqQGroup(0)); }

int BroadestBoostQCode()
{
    // Computed once, on the first call; static initialisation is thread-safe.
    static const int code = PeqQCodeOf(kBoostQLimit);
    return code;
}

FilterSection BellBand(double freq, double q, double gainDb) { return BellSection(freq, q, gainDb); }

GridTrig::GridTrig(std::span<const double> freqs)
{
    const size_t n = freqs.size();
    c1.resize(n);
    s1.resize(n);
    c2.resize(n);
    s2.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double w = 2.0 * kPi * freqs[i] / kRate;
        c1[i] = std::cos(w);
        s1[i] = std::sin(w);
        c2[i] = std::cos(2.0 * w);
        s2[i] = std::sin(2.0 * w);
    }
}

Complex SectionResponse(const FilterSection& s, const GridTrig& g, size_t i)
{
    // H(e^{jw}) from e^{-jw} = cos w - j sin w; NegA1 and NegA2 enter with their sign reversed.
    const Complex num(s.B0 + s.B1 * g.c1[i] + s.B2 * g.c2[i], -(s.B1 * g.s1[i] + s.B2 * g.s2[i]));
    const Complex den(1.0 - s.NegA1 * g.c1[i] - s.NegA2 * g.c2[i], s.NegA1 * g.s1[i] + s.NegA2 * g.s2[i]);
    return num / den;
}

void AddSectionDb(const FilterSection& s, const GridTrig& g, std::span<double> out)
{
    // A unity section adds 0 dB everywhere, so the loop is skipped.
    if (s == FilterSection::Unity()) {
        return;
    }
    // Only the overlap of out and the grid is touched.
    const size_t n = std::min(out.size(), g.size());
    for (size_t i = 0; i < n; ++i) {
        out[i] += FastPowerDb(SectionPower(s, g, i));
    }
}

} // namespace olvo::aeq
