#pragma once
// Independent evaluation for the response tests: sections as complex transfer
// functions, and the analog prototypes the bilinear designs come from.

#include "dsp/FilterSection.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace olvo::test {

using cd = std::complex<double>;

inline double AxisOmega(int i) { return 2.0 * std::numbers::pi * AxisFrequency(i) / 48000.0; }

// H(e^jw) of a section straight from its difference equation.
inline cd SectionAt(const FilterSection& s, double w)
{
    const cd z1 = std::polar(1.0, -w);
    const cd z2 = z1 * z1;
    return (s.B0 + s.B1 * z1 + s.B2 * z2) / (1.0 - s.NegA1 * z1 - s.NegA2 * z2);
}

// Analog frequency that the bilinear transform pre-warped at f0 (on a rate
// fs) maps the digital angle w to, as s = j*Omega.
inline cd WarpedS(double w, double f0, double fs)
{
    return cd(0.0, std::tan(w / 2.0) / std::tan(std::numbers::pi * f0 / fs));
}

inline double Db(cd h) { return 20.0 * std::log10(std::abs(h)); }

// Difference of two angles brought into -pi..pi.
inline double AngleDiff(double a, double b)
{
    return std::remainder(a - b, 2.0 * std::numbers::pi);
}

} // namespace olvo::test
