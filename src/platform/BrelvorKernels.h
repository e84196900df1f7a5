#pragma once
// The logarithm kernel of the maths library stand-in, shared with the curve
// loops of the response mathematics: branch-free, no library call, so that a
// loop over a whole curve vectorises.

#include <numbers>

namespace olvo {

// ln(n / d) for positive, finite n and d given as mantissas in [1, 2) and the
// difference of their whole exponents: the ratio is brought into
// [sqrt(1/2), sqrt(2)] by a power of two, ln r = 2 atanh(s) with
// s = (r - 1)/(r + 1) = (mn - md)/(mn + md), |s| <= 0.172, summed to s^21
// (the next term is below 1e-19). One division.
__attribute__((always_inline)) inline double LnOfMantissaRatio(double mn, double md, double exponentDiff)
{
    const bool high = mn > std::numbers::sqrt2 * md;
    const bool low = md > std::numbers::sqrt2 * mn;
    md = high ? md * 2.0 : md;
    mn = low ? mn * 2.0 : mn;
    const double e = exponentDiff + (high ? 1.0 : 0.0) - (low ? 1.0 : 0.0);
    const double s = (mn - md) / (mn + md);
    const double s2 = s * s;
    // Estrin's scheme: the same sum as Horner's with a shorter dependency chain.
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    const double q0 = (1.0 + s2 * (1.0 / 3)) + s4 * (1.0 / 5 + s2 * (1.0 / 7));
    const double q1 = (1.0 / 9 + s2 * (1.0 / 11)) + s4 * (1.0 / 13 + s2 * (1.0 / 15));
    const double q2 = (1.0 / 17 + s2 * (1.0 / 19)) + s4 * (1.0 / 21);
    const double p = q0 + s8 * (q1 + s8 * q2);
    return 2.0 * s * p + e * std::numbers::ln2;
}

} // namespace olvo
