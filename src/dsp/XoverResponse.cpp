/*
 * Evaluates, at each point of the shared axis tables, a first-order all pass with coefficient c
 * and a second-order section. It then forms the squares of their sum and of their negated
 * difference, without the factor 1/4. The level functions pick one branch by kind and write dB in
 * the display or design form, while the phase function picks the louder branch per point.
 * Templates and target_clones keep every loop free of per-point tests.
 */
#include "dsp/XoverResponse.h"

#include "dsp/CurveMath.h"

#include <cmath>

namespace olvo {

namespace {

struct Branches {
    double xPlus, yPlus, xMinus, yMinus;
};

// Squares of the sum and of the negated difference of the two all passes at
// axis point i.
__attribute__((always_inline)) inline Branches Evaluate(const detail::AxisTrig& trig, int i, double c,
                                                        const FilterSection& s)
{
    const double cw = trig.cos1[i], sw = trig.sin1[i];
    const double cw2 = trig.cos2[i], sw2 = trig.sin2[i];

    const double reN1 = c + cw, imN1 = sw;
    const double reD1 = c * cw + 1.0, imD1 = c * sw;
    const double den1 = reD1 * reD1 + imD1 * imD1;
    // The division gives the conjugate of N/D, the response at e^{-jw}; at w = 0 it is (c + 1)/(c
    // + 1) = 1.
    const double r1 = (imN1 * imD1 + reD1 * reN1) / den1;
    const double i1 = (imD1 * reN1 - reD1 * imN1) / den1;

    const double a1 = -s.NegA1, a2 = -s.NegA2;
    const double reN2 = s.B1 * cw + s.B0 + s.B2 * cw2;
    const double imN2 = s.B2 * sw2 + s.B1 * sw;
    // The denominator is 1 + a1 z + a2 z^2, with a1 and a2 the negated stored terms, divided in
    // the same conjugate way.
    const double reD2 = a1 * cw + 1.0 + a2 * cw2;
    const double imD2 = a2 * sw2 + a1 * sw;
    const double den2 = reD2 * reD2 + imD2 * imD2;
    const double r2 = (imN2 * imD2 + reD2 * reN2) / den2;
    const double i2 = (imD2 * reN2 - reD2 * imN2) / den2;

    // This expands (r1 + j i1 plus or minus (r2 + j i2))^2 into real and imaginary parts, and the
    // minus branch is then negated.
    const double squares = r1 * r1 - i1 * i1 + r2 * r2 - i2 * i2;
    Branches b;
    b.xPlus = squares + 2.0 * r1 * r2 - 2.0 * i1 * i2;
    b.yPlus = 2.0 * (i1 * r1 + r2 * i2 + r1 * i2 + i1 * r2);
    b.xMinus = -(squares - 2.0 * r1 * r2 + 2.0 * i1 * i2);
    b.yMinus = -2.0 * (i1 * r1 + r2 * i2 - r1 * i2 - i1 * r2);
    return b;
}

// Level of the chosen branch in dB at every point: the display form
// 20*log10|X + jY| - 20*log10(4), or the design form 10*log10(|X + jY|^2 / 16);
// both the same level. The factor 4 of the two halves is taken out exactly.
constexpr double kFourDb = 12.041199826559248;   // 20*log10(4)

template <bool kLow, bool kDesign>
__attribute__((always_inline)) inline void BranchLevelsOf(const FilterSection& first, const FilterSection& second,
                                                          float* out)
{
    const detail::AxisTrig trig = detail::GetAxisTrig();
    const double c = first.B0;
    const FilterSection s = second;
    for (int i = 0; i < kCurvePoints; ++i) {
        const Branches b = Evaluate(trig, i, c, s);
        const double x = kLow ? b.xPlus : b.xMinus;
        const double y = kLow ? b.yPlus : b.yMinus;
        double level;
        // Example: A1 = A2 = 1 gives X = 4 and Y = 0. The design form is 10*log10(16/16) = 0 dB,
        // and the display form is 20*log10(4) - kFourDb = 0 dB.
        if constexpr (kDesign)
            level = 10.0 * detail::Log10SafeBranchless((x * x + y * y) * 0.0625);
        else
            level = 20.0 * detail::Log10SafeBranchless(std::sqrt(x * x + y * y)) - kFourDb;
        // The value is narrowed to float only at the store; the sums stay in double.
        out[i] = static_cast<float>(level);
    }
}

// One loop per branch and form, each without a test per point: the loops
// vectorise.
__attribute__((target_clones("avx512f", "avx2", "default")))
void BranchLevels(int kind, const FilterSection& first, const FilterSection& second, bool design, float* out)
{
    if (kind == 1) {
        if (design)
            BranchLevelsOf<true, true>(first, second, out);
        else
            BranchLevelsOf<true, false>(first, second, out);
    } else if (design) {
        BranchLevelsOf<false, true>(first, second, out);
    } else {
        BranchLevelsOf<false, false>(first, second, out);
    }
}

} // namespace

void XoverMagnitudeDbInto(int kind, const FilterSection& first, const FilterSection& second, float* out)
{
    BranchLevels(kind, first, second, false, out);
}

void XoverDesignMagnitudeDbInto(int kind, const FilterSection& first, const FilterSection& second, float* out)
{
    BranchLevels(kind, first, second, true, out);
}

__attribute__((target_clones("avx512f", "avx2", "default")))
void XoverPhaseInto(const FilterSection& first, const FilterSection& second, float* out)
{
    const detail::AxisTrig trig = detail::GetAxisTrig();
    const double c = first.B0;
    const FilterSection s = second;
    for (int i = 0; i < kCurvePoints; ++i) {
        const Branches b = Evaluate(trig, i, c, s);
        const float mPlus = static_cast<float>(std::sqrt(b.xPlus * b.xPlus + b.yPlus * b.yPlus));
        const float mMinus = static_cast<float>(std::sqrt(b.xMinus * b.xMinus + b.yMinus * b.yMinus));
        // Magnitudes are compared as floats, so values equal at float precision tie, and a tie
        // takes the minus (high pass) branch.
        const bool plus = mMinus < mPlus;
        const double phase = detail::FastAtan2(plus ? b.yPlus : b.yMinus, plus ? b.xPlus : b.xMinus);
        out[i] = static_cast<float>(phase);
    }
}

} // namespace olvo
