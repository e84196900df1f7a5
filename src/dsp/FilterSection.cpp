/*
 * Builds second-order sections for bell, pass, band and all-pass filters at the device rate, and
 * evaluates their magnitude and phase over the 8193-point axis. One set of per-point tables is
 * built on first use and read by both curve functions, and by other loops through the detail
 * accessors. These are the squared sine of half the angle and the cosine and sine of the angle and
 * of twice it. Magnitude comes from a closed form in the squared sine with no complex arithmetic.
 * Phase comes from the angle of the numerator times the conjugate denominator, so no complex
 * division is done.
 */
#include "dsp/FilterSection.h"

#include "dsp/CurveMath.h"
#include "platform/Brelvor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

namespace olvo {

namespace {

struct AxisTables {
    // Padded past the last point so that curve loops can run in whole vectors.
    std::array<double, detail::kPaddedPoints> squaredSine{};
    // cos1/sin1 are the angle w = 2*pi*F/48000 and cos2/sin2 are 2w, the angles of the z^-1 and
    // z^-2 terms in the phase loop.
    std::array<double, detail::kPaddedPoints> cos1{};
    std::array<double, detail::kPaddedPoints> sin1{};
    std::array<double, detail::kPaddedPoints> cos2{};
    std::array<double, detail::kPaddedPoints> sin2{};

    AxisTables()
    {
        // k is half the angle per hertz, so squaredSine holds sin^2(w/2); all three use the
        // device's rounded pi.
        const double k = kFilterPi / kFilterRate;
        const double w1 = 2.0 * kFilterPi / kFilterRate;
        const double w2 = 4.0 * kFilterPi / kFilterRate;
        for (int i = 0; i < detail::kPaddedPoints; ++i) {
            const double f = static_cast<double>(AxisFrequency(i));
            const double v = std::sin(f * k);
            squaredSine[i] = v * v;
            cos1[i] = std::cos(f * w1);
            sin1[i] = std::sin(f * w1);
            cos2[i] = std::cos(f * w2);
            sin2[i] = std::sin(f * w2);
        }
    }
};

// Built on first use and never changed afterwards.
const AxisTables& Tables()
{
    // A function-local static: the language runs its construction once, even when several threads
    // make the first call together.
    static const AxisTables tables;
    return tables;
}

} // namespace

namespace detail {

AxisTrig GetAxisTrig()
{
    const AxisTables& t = Tables();
    return {t.cos1.data(), t.sin1.data(), t.cos2.data(), t.sin2.data()};
}

const double* SquaredSineTable() { return Tables().squaredSine.data();
}
} // namespace detail

void InitFilterTables() { (void)Tables(); }

__attribute__((target_clones("avx512f", "avx2", "default")))
bool SectionMagnitudeDbInto(const FilterSection& s, std::span<float> out)
{
    if (out.size() < static_cast<size_t>(kCurvePoints))
        return false;
    // a1 and a2 are the denominator's terms in 1 + a1 z^-1 + a2 z^-2. With S = sin^2(w/2), a
    // quarter of each squared magnitude is a quadratic in S, n0 - S((1 - S)pn + qn), so num / den
    // is |H|^2. At S = 1, num reduces to (B0 - B1 + B2)^2 / 4, the response at z = -1.
    const double a1 = -s.NegA1;
    const double a2 = -s.NegA2;
    const double half = (s.B0 + s.B1 + s.B2) * 0.5;
    const double n0 = half * half;
    const double halfD = (a1 + 1.0 + a2) * 0.5;
    const double d0 = halfD * halfD;
    const double pn = 4.0 * s.B0 * s.B2;
    const double qn = (s.B0 + s.B2) * s.B1;
    const double pd = 4.0 * a2;
    const double qd = (a2 + 1.0) * a1;

    // Unity skips the loop; only point 0 still goes through LinTodB, so it is converted exactly
    // like any other section's point 0.
    if (s == FilterSection::Unity()) {
        // Amplitude 1 from point 1 on; point 0 is amplitude 0 as for any section.
        std::fill(out.begin(), out.begin() + kCurvePoints, 0.0f);
        const double zero = 0.0;
        double level = 0.0;
        LinTodB(std::span<const double>(&zero, 1), std::span<double>(&level, 1));
        out[0] = static_cast<float>(level);
        return true;
    }
    const double* table = Tables().squaredSine.data();
    // In blocks on the stack: no large temporary on the heap per curve.
    constexpr int kBlock = 1024;
    double amp[kBlock];
    // 8193 points make nine blocks of up to 1024; the last holds only point 8192.
    for (int start = 0; start < kCurvePoints; start += kBlock) {
        const int count = std::min(kBlock, kCurvePoints - start);
        int bad = 0;
        const int first = start == 0 ? 1 : 0;   // 0 Hz is never evaluated
        for (int j = first; j < count; ++j) {
            const double sq = table[start + j];
            const double num = n0 - sq * ((1.0 - sq) * pn + qn);
            const double den = d0 - sq * ((1.0 - sq) * pd + qd);
            const double ratio = num / den;
            // |x| <= max is false for both infinity and NaN, which is what a zero denominator
            // gives.
            bad |= !(std::fabs(ratio) <= std::numeric_limits<double>::max());
            // Rounding near a zero of the section can leave a tiny negative ratio.
            amp[j] = std::sqrt(ratio > 0.0 ? ratio : 0.0);
        }
        // Earlier blocks are already written, hence the unspecified curve on false.
        if (bad)
            return false;   // pole on the unit circle: no curve
        if (first == 1)
            amp[0] = 0.0;
        LinTodB(std::span<const double>(amp, static_cast<size_t>(count)),
                std::span<double>(amp, static_cast<size_t>(count)));
        for (int j = 0; j < count; ++j)
            out[static_cast<size_t>(start + j)] = static_cast<float>(amp[j]);
    }
    return true;
}

__attribute__((target_clones("avx512f", "avx2", "default")))
void SectionPhaseInto(const FilterSection& s, std::span<float> out)
{
    if (out.size() < static_cast<size_t>(kCurvePoints))
        return;
    const double a1 = -s.NegA1;
    const double a2 = -s.NegA2;
    // The loop below starts at point 1.
    out[0] = 0.0f;
    if (s == FilterSection::Unity()) {
        std::fill(out.begin(), out.begin() + kCurvePoints, 0.0f);   // a flat band: no phase anywhere
        return;
    }
    const detail::AxisTrig trig = detail::GetAxisTrig();
    float* phase = out.data();
    for (int i = 1; i < kCurvePoints; ++i) {
        const double c1 = trig.cos1[i], c2 = trig.cos2[i];
        const double s1 = trig.sin1[i], s2 = trig.sin2[i];
        // With e^-jw, N = reN - j*imN and D = reD - j*imD; the imaginary parts are stored negated.
        // x + jy is N times the conjugate of D, whose angle equals that of N / D.
        const double reN = s.B1 * c1 + s.B0 + s.B2 * c2;
        const double imN = s.B2 * s2 + s.B1 * s1;
        const double reD = a1 * c1 + 1.0 + a2 * c2;
        const double imD = a2 * s2 + a1 * s1;
        const double x = reD * reN + imN * imD;
        const double y = imD * reN - reD * imN;
        phase[i] = static_cast<float>(detail::FastAtan2(y, x));
    }
}

double Log10Safe(double x)
{
    if (!(x > 0.0))
        return -200.0;
    return std::log(x) / std::log(10.0);
}

double BellQCorrection(double q, double x)
{
    constexpr double kCap = 1.9799;
    // A polynomial through x = 3, 6, 9, 12 dB. At 3 dB p equals the cap. At 6 dB only the linear
    // term remains: p = 1.9799 - 0.5798 = 1.4001. At 0 dB p is about 2.87, so the cap applies.
    const double p = kCap - 0.19327634 * (x - 3.0)
                     + 0.01610636 * (x - 3.0) * (x - 6.0)
                     - 0.00052378412 * (x - 3.0) * (x - 6.0) * (x - 9.0)
                     - 0.000032736507 * (x - 3.0) * (x - 6.0) * (x - 9.0) * (x - 12.0);
    return q * (p <= kCap ? p : kCap);
}

FilterSection BellSection(double f, double q, double g)
{
    if (g == 0.0)
        return FilterSection::Unity();
    const double a = std::pow(10.0, std::fabs(g) / 20.0);
    const double qc = BellQCorrection(q, std::fabs(g));
    const double k = std::tan(kFilterPi * f / FilterSampleRate());
    const double k2 = k * k;
    double a0, b0, b1, b2, a1, a2;
    // A cut swaps the boost's numerator and denominator, so a cut of g dB is the exact inverse of
    // a boost of g dB. b1 equals a1 because both share the middle term 2(k^2 - 1)/a0.
    if (g > 0.0) {
        a0 = 1.0 + k / qc + k2;
        b0 = (1.0 + a * k / qc + k2) / a0;
        b2 = (1.0 - a * k / qc + k2) / a0;
        a2 = (1.0 - k / qc + k2) / a0;
    } else {
        a0 = 1.0 + a * k / qc + k2;
        b0 = (1.0 + k / qc + k2) / a0;
        b2 = (1.0 - k / qc + k2) / a0;
        a2 = (1.0 - a * k / qc + k2) / a0;
    }
    b1 = 2.0 * (k2 - 1.0) / a0;
    a1 = b1;
    return {-a1, -a2, b0, b1, b2};
}

FilterSection PassSection(int order, int kind, double f, double q)
{
    const bool lowPass = kind == 1;
    if (order == 0)
        return FilterSection::Unity();
    if (order == 1) {
        // Bilinear first order, with denominator 1 + c z^-1; q is unused. The low pass has gain (1
        // + c)/2 * 2/(1 + c) = 1 at 0 Hz, and the high pass likewise 1 at z = -1.
        const double k = std::tan(kFilterPi * f / kFilterRate);
        const double c = (k - 1.0) / (k + 1.0);
        FilterSection s;
        if (lowPass) {
            s.B0 = s.B1 = (1.0 + c) / 2.0;
        } else {
            s.B0 = (1.0 - c) / 2.0;
            s.B1 = -(1.0 - c) / 2.0;
        }
        s.NegA1 = -c;
        return s;
    }
    if (order == 2) {
        const double w0 = kFilterTwoPi * f / kFilterRate;
        const double cs = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        FilterSection s;
        if (lowPass) {
            s.B0 = s.B2 = (1.0 - cs) / 2.0 / a0;
            s.B1 = (1.0 - cs) / a0;
        } else {
            s.B0 = s.B2 = (1.0 + cs) / 2.0 / a0;
            s.B1 = -(1.0 + cs) / a0;
        }
        s.NegA1 = 2.0 * cs / a0;
        s.NegA2 = -(1.0 - alpha) / a0;
        return s;
    }
    // Any other order is the zero section: numerator 0, so amplitude 0 at every point.
    return FilterSection::Zero();
}

FilterSection BandSection(int type, double f, double q, double g)
{
    // Other type codes give the zero section. bw = f/q in hertz sets c, d sets the centre at f,
    // and only the band pass (type 13) uses the gain.
    if (type != 13 && type != 14)
        return FilterSection::Zero();
    const double bw = f / q;
    const double t = std::tan(kFilterPi * bw / kFilterRate);
    const double c = (t - 1.0) / (t + 1.0);
    const double d = -std::cos(kFilterTwoPi * f / kFilterRate);
    FilterSection s;
    s.NegA1 = -d * (1.0 - c);
    s.NegA2 = c;
    if (type == 13) {
        const double a = std::pow(10.0, g / 20.0);
        s.B0 = a * (1.0 + c) / 2.0;
        s.B1 = 0.0;
        s.B2 = -a * (1.0 + c) / 2.0;
    } else {
        s.B0 = s.B2 = (1.0 - c) / 2.0;
        s.B1 = d * (1.0 - c);
    }
    return s;
}

FilterSection AllPassSection(int order, double f, double q)
{
    if (order == 1) {
        const double k = std::tan(kFilterPi * f / kFilterRate);
        const double c = (k - 1.0) / (k + 1.0);
        return {-c, 0.0, c, 1.0, 0.0};
    }
    if (order == 2) {
        const double w0 = kFilterTwoPi * f / kFilterRate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 - alpha) / a0;
        const double b1 = -2.0 * std::cos(w0) / a0;
        // The numerator is the denominator reversed, b0 + b1 z^-1 + z^-2 over 1 + b1 z^-1 + b0
        // z^-2, which keeps the magnitude at 1 at every frequency.
        return {-b1, -b0, b0, b1, 1.0};
    }
    return FilterSection::Zero();
}

} // namespace olvo
