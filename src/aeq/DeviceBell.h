#pragma once
// The device's peaking band as the main program draws it: the bell section of
// the device's filter maths, its gain and Q taken from the device's codes,
// at 48 kHz, the rate at which the main program runs every filter (the IIR
// object's rate of 96000 is a value the page carries, not the bells' rate).
// The engine only evaluates these sections at its own frequencies; the
// section design itself is the one the main program uses.

#include "aeq/RealFft.h"
#include "dsp/FilterSection.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace olvo::aeq {

constexpr int kPeqGainCodes = 61;  // 0..60, dB = code / 2 - 15
constexpr int kPeqQCodes = 101;    // 0..100, the bell Q table
constexpr int kIirMinFreq = 20;
constexpr int kIirMaxFreq = 20000;
constexpr int kMaxIirBands = 50;

double PeqCodeGainDb(int code);
double PeqCodeQ(int code);
// Nearest Q code of a Q (ties to the lower code).
int PeqQCodeOf(double q);

// Boosts are broad: a band with a positive gain is no narrower than Q 4
// (about 1/3 octave; the table's nearest code). A narrow dip in a room is a
// cancellation at one place, and filling it spends headroom for that place
// alone; a narrow peak (a mode) is safely cut, so cuts keep every code.
constexpr double kBoostQLimit = 4.0;
int BroadestBoostQCode();
inline bool NarrowBoost(int gainCode, int qCode) { return gainCode > 30 && qCode > BroadestBoostQCode(); }

FilterSection BellBand(double freq, double q, double gainDb);

// The trigonometry of a frequency set at the device rate, computed once.
struct GridTrig {
    std::vector<double> c1, s1, c2, s2;
    explicit GridTrig(std::span<const double> freqs);
    size_t size() const { return c1.size(); }
};

// |H|^2 of a section at point i of the grid.
inline double SectionPower(const FilterSection& s, const GridTrig& g, size_t i)
{
    const double a1 = -s.NegA1, a2 = -s.NegA2;
    const double num = s.B0 * s.B0 + s.B1 * s.B1 + s.B2 * s.B2 +
                       2.0 * (s.B0 * s.B1 + s.B1 * s.B2) * g.c1[i] + 2.0 * s.B0 * s.B2 * g.c2[i];
    const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * g.c1[i] + 2.0 * a2 * g.c2[i];
    return num / den;
}

// 10 log10 of a power, by the exponent and a short series (within 1e-9 dB);
// a power at or below 1e-20 gives the engine's floor. For the inner loops
// of the designs, which evaluate band curves by the thousand.
inline double FastPowerDb(double power)
{
    if (!(power > 1e-20) || !(power < 1e300)) {
        return power >= 1e300 ? 3000.0 : -200.0;
    }
    // power = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s),
    // s = (m - 1) / (m + 1), |s| < 0.172.
    const auto bits = std::bit_cast<uint64_t>(power);
    int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series =
        s * (2.0 + s2 * (2.0 / 3.0 + s2 * (2.0 / 5.0 + s2 * (2.0 / 7.0 + s2 * (2.0 / 9.0 + s2 * (2.0 / 11.0))))));
    return 4.342944819032518 * (series + e * 0.6931471805599453);  // 10 / ln 10 * ln
}

Complex SectionResponse(const FilterSection& s, const GridTrig& g, size_t i);
// Magnitude dB of a section over the grid, added to out.
void AddSectionDb(const FilterSection& s, const GridTrig& g, std::span<double> out);

} // namespace olvo::aeq
