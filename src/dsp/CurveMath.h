#pragma once
// Inline arithmetic shared by the curve loops of the response mathematics:
// branch-free forms that vectorise and give the same bits in every
// processor-specific variant of a loop (no fused multiply-adds, see CMake).

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/FilterSection.h"
#include "platform/BrelvorKernels.h"

namespace olvo::detail {

// The arctangent's rational approximation p(z) / q(z), z the squared
// reduced ratio, and its range reduction.
namespace atan_terms {
constexpr double kP0 = -8.750608600031904122785e-1, kP1 = -1.615753718733365076637e1,
                 kP2 = -7.500855792314704667340e1, kP3 = -1.228866684490136173410e2,
                 kP4 = -6.485021904942025371773e1;
constexpr double kQ0 = 2.485846490142306297962e1, kQ1 = 1.650270098316988542046e2,
                 kQ2 = 4.328810604912902668951e2, kQ3 = 4.853903996359136964868e2,
                 kQ4 = 1.945506571482613964425e2;
constexpr double kTan3PiOver8 = 2.41421356237309504880;
constexpr double kMoreBits = 6.123233995736765886130e-17;   // pi/2 - (double)(pi/2)
} // namespace atan_terms

// The range reduction of atan(ay / ax), ay, ax >= 0: atan(num / den) plus
// base (and extra, the rounding of base) is the angle.
struct AtanReduction {
    double num, den, base, extra;
};

__attribute__((always_inline)) inline AtanReduction ReduceForAtan(double ay, double ax)
{
    using namespace atan_terms;
    const bool big = ay > kTan3PiOver8 * ax;
    const bool mid = !big && ay > 0.66 * ax;
    return {big ? -ax : (mid ? ay - ax : ay), big ? ay : (mid ? ay + ax : ax),
            big ? std::numbers::pi / 2 : (mid ? std::numbers::pi / 4 : 0.0),
            big ? kMoreBits : (mid ? 0.5 * kMoreBits : 0.0)};
}

// Atan2 of the filter maths (device pi, Atan2(0, x < 0) = +pi) from
// m = atan(|y| / |x|).
__attribute__((always_inline)) inline double AngleOfQuadrant(double m, double y, double x)
{
    const bool sameSign = (y < 0.0) == (x < 0.0);
    const double a = sameSign ? m : -m;   // atan(y / x)
    const double sy = y > 0.0 ? 1.0 : (y < 0.0 ? -1.0 : 0.0);
    const double left = a + sy * kFilterPi + (y == 0.0 ? kFilterPi : 0.0);
    const double axis = sy * kFilterHalfPi;
    return x > 0.0 ? a : (x < 0.0 ? left : axis);
}

// atan(ay / ax) for ay, ax >= 0 by a rational approximation on three
// ranges (ratio up to 0.66, up to tan(3pi/8), beyond), accurate to about one
// unit in the last place. The range reduction works on the two parts, so one
// division serves both the ratio and its reduction; written as selects so
// that curve loops vectorise.
__attribute__((always_inline)) inline double FastAtanOfRatio(double ay, double ax)
{
    // The reduction multiplies and adds the parts: bring them, by an exact
    // power of two, away from overflow at the top and from subnormals at the
    // bottom of the range, where the range tests would misjudge the ratio.
    const double top = ay > ax ? ay : ax;
    const double scale = top > 0x1p1000 ? 0x1p-8 : (top < 0x1p-1000 ? 0x1p200 : 1.0);
    ay *= scale;
    ax *= scale;
    using namespace atan_terms;
    const AtanReduction r = ReduceForAtan(ay, ax);
    const double x = r.num / r.den;
    const double base = r.base, extra = r.extra;
    const double z = x * x;
    const double p = (((kP0 * z + kP1) * z + kP2) * z + kP3) * z + kP4;
    const double q = ((((z + kQ0) * z + kQ1) * z + kQ2) * z + kQ3) * z + kQ4;
    return base + (x * (z * p / q) + x + extra);
}

// Atan2 of the filter maths (device pi, Atan2(0, x < 0) = +pi) without branches.
__attribute__((always_inline)) inline double FastAtan2(double y, double x)
{
    return AngleOfQuadrant(FastAtanOfRatio(std::fabs(y), std::fabs(x)), y, x);
}

// ln(mn / md * 2^exponentDiff), as LnOfMantissaRatio, and FastAtan2(y, x),
// with one division between them: the arctangent's rational function is
// evaluated on the unreduced parts (homogeneous in them, so no ratio is
// needed first) and both quotients come from one reciprocal. Agrees with the
// two functions to a few units in the last place in the angle and to 5e-13
// in the logarithm. The larger of |x|, |y| must lie in [1, 2) (the caller
// scales the pair by a power of two; only the angle is read), and mn, md as
// LnOfMantissaRatio takes them.
__attribute__((always_inline)) inline void LnAndAngle(double mn, double md, double exponentDiff, double y, double x,
                                                      double& ln, double& angle)
{
    const bool high = mn > std::numbers::sqrt2 * md;
    const bool low = md > std::numbers::sqrt2 * mn;
    md = high ? md * 2.0 : md;
    mn = low ? mn * 2.0 : mn;
    const double e = exponentDiff + (high ? 1.0 : 0.0) - (low ? 1.0 : 0.0);
    const double lnNum = mn - md;
    const double lnDen = mn + md;

    using namespace atan_terms;

    const AtanReduction red = ReduceForAtan(std::fabs(y), std::fabs(x));
    const double u = red.num;
    // In [1, 4); kept there for a pair out of range too, whose angle the
    // caller discards, so that the level stays finite.
    const double v = red.den > 1.0 ? red.den : 1.0;
    const double base = red.base, extra = red.extra;
    // p(z) w^4 and q(z) w^5 for z = t / w.
    const double t = u * u, w = v * v;
    const double w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w;
    const double ph = (((kP0 * t + kP1 * w) * t + kP2 * w2) * t + kP3 * w3) * t + kP4 * w4;
    const double qh = ((((t + kQ0 * w) * t + kQ1 * w2) * t + kQ2 * w3) * t + kQ3 * w4) * t + kQ4 * w5;
    const double vq = v * qh;
    const double r = 1.0 / (lnDen * vq);
    const double s = lnNum * vq * r;   // (mn - md) / (mn + md)
    const double uq = u * lnDen * r;   // u / (v q w^5)
    const double ratio = uq * qh;      // u / v
    const double m = base + (uq * (t * ph) + ratio + extra);

    // The series to s^13: the rest is below 5e-13 (2e-12 dB), far inside
    // what the curves are held to, and the loops are bound by arithmetic.
    const double s2 = s * s;
    const double s4 = s2 * s2;
    const double s8 = s4 * s4;
    const double q0 = (1.0 + s2 * (1.0 / 3)) + s4 * (1.0 / 5 + s2 * (1.0 / 7));
    const double q1 = (1.0 / 9 + s2 * (1.0 / 11)) + s4 * (1.0 / 13);
    const double p = q0 + s8 * q1;
    ln = 2.0 * s * p + e * std::numbers::ln2;

    angle = AngleOfQuadrant(m, y, x);
}


using olvo::LnOfMantissaRatio;

// Log10Safe without branches or library calls, for curve loops: -200 for x
// <= 0 or not a number, else log10(x) to about one unit in the last place.
__attribute__((always_inline)) inline double Log10SafeBranchless(double x)
{
    constexpr double kTiny = 0x1p-1000;
    const bool positive = x > 0.0 && x <= 1.7976931348623157e308;
    const double v = positive ? x : 1.0;
    // Subnormal and tiny values are scaled into the normal range first.
    const bool tiny = v < kTiny;
    const double scaled = tiny ? v * 0x1p200 : v;
    const uint64_t bits = std::bit_cast<uint64_t>(scaled);
    // The exponent field read through the 2^52 mantissa trick: no 64-bit
    // integer conversion, which the vector units lack.
    const double exponent = std::bit_cast<double>(((bits >> 52) & 0x7FF) | 0x4330000000000000ULL) - 0x1p52
                            - 1023.0 - (tiny ? 200.0 : 0.0);
    const double mantissa = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL);
    const double ln = LnOfMantissaRatio(mantissa, 1.0, exponent);
    const double inf = x > 1.7976931348623157e308 ? x : 0.0;   // +inf stays +inf
    return positive ? ln / std::numbers::ln10 : (inf > 0.0 ? inf : -200.0);
}

} // namespace olvo::detail
