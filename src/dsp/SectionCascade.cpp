#include "dsp/SectionCascade.h"

#include "dsp/CurveMath.h"
#include "platform/Brelvor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace olvo {

namespace {

constexpr uint64_t kMantissaBits = 0x000FFFFFFFFFFFFFULL;
constexpr uint64_t kExponentOne = 0x3FF0000000000000ULL;

// Per-section terms of the two evaluations, computed once per call.
struct Coefficients {
    // Squared amplitude: (n0 - s((1-s)pn + qn)) / (d0 - s((1-s)pd + qd)).
    double n0, pn, qn, d0, pd, qd;
    // Phase: e^(jw) N(e^(jw)) = (b1 + (b0 + b2) cos w) + j (b0 - b2) sin w, and
    // the same of the denominator; the common e^(-jw) cancels in N/D.
    double b1, nc, ns, a1, dc, ds;
    bool level;
};

Coefficients CoefficientsOf(const CascadeTerm& t)
{
    const FilterSection& s = t.section;
    Coefficients c;
    const double a1 = -s.NegA1;
    const double a2 = -s.NegA2;
    const double half = (s.B0 + s.B1 + s.B2) * 0.5;
    c.n0 = half * half;
    const double halfD = (a1 + 1.0 + a2) * 0.5;
    c.d0 = halfD * halfD;
    c.pn = 4.0 * s.B0 * s.B2;
    c.qn = (s.B0 + s.B2) * s.B1;
    c.pd = 4.0 * a2;
    c.qd = (a2 + 1.0) * a1;
    c.b1 = s.B1;
    c.nc = s.B0 + s.B2;
    c.ns = s.B0 - s.B2;
    c.a1 = a1;
    c.dc = 1.0 + a2;
    c.ds = 1.0 - a2;
    c.level = t.level;
    if (!t.level) {
        c.n0 = c.d0 = 1.0;
        c.pn = c.qn = c.pd = c.qd = 0.0;
    }
    return c;
}

// Exponent field of a double, as a double (exact): the field put in the
// mantissa of 2^52, less 2^52. Integer operations only, so that the loops
// vectorise without a 64-bit integer conversion (which AVX2 and plain
// AVX-512 lack).
inline double ExponentField(uint64_t bits)
{
    return std::bit_cast<double>(((bits >> 52) & 0x7FF) | 0x4330000000000000ULL) - 0x1p52;
}

constexpr int kBlock = 256;   // points per block: the block's running products stay in L1

struct BlockProducts {
    // Level: num / den * 2^e, num and den kept in [1, 2) between groups of terms.
    alignas(64) double num[kBlock];
    alignas(64) double den[kBlock];
    alignas(64) double e[kBlock];
    // Phase: the complex product, rescaled by powers of two.
    alignas(64) double re[kBlock];
    alignas(64) double im[kBlock];
};

// Keeps the running products away from overflow and underflow: the level
// parts as mantissas with their exponents moved into e, the complex product
// scaled by the power of two that brings its larger part to [1, 2) (only
// its angle is read).
__attribute__((always_inline)) inline void Renormalise(BlockProducts& b, int count)
{
    for (int j = 0; j < count; ++j) {
        const uint64_t nb = std::bit_cast<uint64_t>(b.num[j]);
        const uint64_t db = std::bit_cast<uint64_t>(b.den[j]);
        b.e[j] = b.e[j] + (ExponentField(nb) - ExponentField(db));
        b.num[j] = std::bit_cast<double>((nb & kMantissaBits) | kExponentOne);
        b.den[j] = std::bit_cast<double>((db & kMantissaBits) | kExponentOne);
        const double ar = std::fabs(b.re[j]), ai = std::fabs(b.im[j]);
        const uint64_t top = std::bit_cast<uint64_t>(ar > ai ? ar : ai);
        const double scale = std::bit_cast<double>((2046 - ((top >> 52) & 0x7FF)) << 52);
        b.re[j] = b.re[j] * scale;
        b.im[j] = b.im[j] * scale;
    }
}

// Multiplies one section into the running products of one point. A term
// whose level is left out has level coefficients that give the ratio 1.
//
// The fast form takes the section's squared-amplitude denominator as
// positive, as it is for every stable section away from a pole, and reports
// any point where it is not; the caller then runs the careful form, which
// handles either sign and a ratio that is not finite exactly as the band
// level curves do. The fast form marks the phase of a point where a section's
// response is exactly zero (a second-order low pass at 24 kHz) as not a
// number, for the caller to redo that point alone.
template <bool kCareful, bool kFirst = false>
__attribute__((always_inline)) inline void Accumulate(const Coefficients& t, double s, double oneMinusS, double cw,
                                                      double sw, double& num, double& den, double& re,
                                                      double& im, int& flag)
{
    // The same expression, in the same order, as the band level curves: near
    // a zero of a section it decides the rounding of what is left.
    const double n = t.n0 - s * (oneMinusS * t.pn + t.qn);
    const double d = t.d0 - s * (oneMinusS * t.pd + t.qd);
    double nd = n, dd = d;
    if constexpr (kCareful) {
        constexpr double kMax = std::numeric_limits<double>::max();
        // A ratio that overflows or is not a number: no level curve.
        flag |= !(std::fabs(n) <= std::fabs(d) * kMax) | (d == 0.0);
        nd = d < 0.0 ? -n : n;
        dd = std::fabs(d);
    } else {
        flag |= !(d > 0.0);
    }
    // Amplitude floored at 1e-10, as the band level curves take it.
    const double floor = 1e-20 * dd;
    // The first term starts from the products 1: no multiplication by them.
    // (Its angle then differs from 1 times it at most in the sign of a zero
    // part, which no angle here reads.)
    num = kFirst ? (nd > floor ? nd : floor) : num * (nd > floor ? nd : floor);
    den = kFirst ? dd : den * dd;
    // Numerator times the conjugate denominator: its angle is the section's
    // phase.
    const double reN = t.b1 + t.nc * cw;
    const double imN = t.ns * sw;
    const double reD = t.a1 + t.dc * cw;
    const double imD = t.ds * sw;
    double x = reN * reD + imN * imD;
    const double y = imN * reD - reN * imD;
    if constexpr (kCareful)
        x = (x == 0.0 && y == 0.0) ? 1.0 : x;   // angle 0, as Atan2(0, 0)
    if constexpr (kFirst) {
        re = x;
        im = y;
    } else {
        const double r = re * x - im * y;
        im = re * y + im * x;
        re = r;
    }
}

// What a pass over the cascade reports: a point the fast form cannot take
// (the careful form must run), and a point whose phase is marked as not a
// number (a response exactly zero there).
// Bit 0: the careful form must run; bit 2 + k: block k of the points has a
// marked phase.
constexpr uint64_t kNeedsCareful = 1;
constexpr int kMarkedShift = 2;
static_assert((detail::kPaddedPoints + kBlock - 1) / kBlock + kMarkedShift <= 64);

uint64_t Report(int flag, uint64_t marked) { return (flag != 0 ? kNeedsCareful : 0) | (marked << kMarkedShift); }

// Scales a complex value by the power of two that brings its larger part
// into [1, 2), as LnAndAngle takes it (only its angle is read). False when
// that part is zero, subnormal or not finite: the fast form marks such a
// point for the careful angle.
__attribute__((always_inline)) inline bool NormalisePair(double& re, double& im)
{
    const double ar = std::fabs(re), ai = std::fabs(im);
    const double top = ar > ai ? ar : ai;
    const uint64_t field = (std::bit_cast<uint64_t>(top) >> 52) & 0x7FF;
    const double scale = std::bit_cast<double>(((2046 - field) & 0x7FF) << 52);
    re *= scale;
    im *= scale;
    return (top >= 0x1p-1022) & (top <= std::numeric_limits<double>::max());
}

// Level (dB) and angle of a point from the running products, in the fast
// form: the angle is not a number where the product is zero (or out of the
// range the one-division kernel takes), for the caller to redo.
__attribute__((always_inline)) inline bool FastLevelAndAngle(double num, double den, double e, double re, double im,
                                                             double& level, double& angle)
{
    constexpr double kDbPerNeper = 10.0 / std::numbers::ln10;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const bool ok = NormalisePair(re, im);
    double ln, a;
    detail::LnAndAngle(num, den, e, im, re, ln, a);
    level = ln * kDbPerNeper;
    angle = ok ? a : kNaN;
    return ok;
}

// One section (a dragged band): its level and angle straight from its own
// response, without the running products and their rescaling. With base
// curves, what is stored is the base plus the section (the fast form only).
template <bool kCareful, bool kOnto = false>
__attribute__((always_inline)) inline uint64_t SingleSectionOf(const Coefficients& t, const double* baseLevel,
                                                          const double* basePhase, double* levelDb, double* phase)
{
    const double* sq = detail::SquaredSineTable();
    const detail::AxisTrig trig = detail::GetAxisTrig();
    constexpr double kDbPerNeper = 10.0 / std::numbers::ln10;
    int flag = 0;
    uint64_t marked = 0;
    if constexpr (kCareful) {
        for (int i = 0; i < detail::kPaddedPoints; ++i) {
            const double s = sq[i];
            double num = 1.0, den = 1.0, re = 1.0, im = 0.0;
            Accumulate<kCareful>(t, s, 1.0 - s, trig.cos1[i], trig.sin1[i], num, den, re, im, flag);
            const uint64_t nb = std::bit_cast<uint64_t>(num);
            const uint64_t db = std::bit_cast<uint64_t>(den);
            const double e = ExponentField(nb) - ExponentField(db);
            const double mn = std::bit_cast<double>((nb & kMantissaBits) | kExponentOne);
            const double md = std::bit_cast<double>((db & kMantissaBits) | kExponentOne);
            levelDb[i] = detail::LnOfMantissaRatio(mn, md, e) * kDbPerNeper;
            phase[i] = detail::FastAtan2(im, re);
        }
    } else {
        // The fast form in two passes over a block: the response, then its
        // level and angle. Each loop keeps its values in registers.
        BlockProducts b;
        for (int start = 0; start < detail::kPaddedPoints; start += kBlock) {
            const int n = std::min(kBlock, detail::kPaddedPoints - start);
            for (int j = 0; j < n; ++j) {
                const int i = start + j;
                const double s = sq[i];
                double num = 1.0, den = 1.0, re = 1.0, im = 0.0;
                Accumulate<kCareful, true>(t, s, 1.0 - s, trig.cos1[i], trig.sin1[i], num, den, re, im, flag);
                const uint64_t nb = std::bit_cast<uint64_t>(num);
                const uint64_t db = std::bit_cast<uint64_t>(den);
                b.e[j] = ExponentField(nb) - ExponentField(db);
                b.num[j] = std::bit_cast<double>((nb & kMantissaBits) | kExponentOne);
                b.den[j] = std::bit_cast<double>((db & kMantissaBits) | kExponentOne);
                b.re[j] = re;
                b.im[j] = im;
            }
            int zeros = 0;
            for (int j = 0; j < n; ++j) {
                const int i = start + j;
                double level, angle;
                const bool ok = FastLevelAndAngle(b.num[j], b.den[j], b.e[j], b.re[j], b.im[j], level, angle);
                zeros |= !ok & (i < kCurvePoints);   // the padding does not count
                if constexpr (kOnto) {
                    levelDb[i] = baseLevel[i] + level;
                    phase[i] = basePhase[i] + angle;
                } else {
                    levelDb[i] = level;
                    phase[i] = angle;
                }
            }
            marked |= static_cast<uint64_t>(zeros != 0) << (start / kBlock);
        }
    }
    return Report(flag, marked);
}

// The running products over the terms, block by block, then one level and
// one angle per point. Returns the report above.
template <bool kCareful>
__attribute__((always_inline)) inline uint64_t CascadeBlocksOf(const Coefficients* terms, int count, double* levelDb, double* phase)
{
    if (count == 1)
        return SingleSectionOf<kCareful>(terms[0], nullptr, nullptr, levelDb, phase);
    const double* table = detail::SquaredSineTable();
    const detail::AxisTrig trig = detail::GetAxisTrig();
    constexpr double kDbPerNeper = 10.0 / std::numbers::ln10;
    BlockProducts b;
    int flag = 0;
    uint64_t marked = 0;
    for (int start = 0; start < detail::kPaddedPoints; start += kBlock) {
        const int n = std::min(kBlock, detail::kPaddedPoints - start);
        const double* sq = table + start;
        const double* c1 = trig.cos1 + start;
        const double* s1 = trig.sin1 + start;
        for (int j = 0; j < n; ++j) {
            b.num[j] = 1.0;
            b.den[j] = 1.0;
            b.e[j] = 0.0;
            b.re[j] = 1.0;
            b.im[j] = 0.0;
        }
        // Two terms per pass over the block: half the traffic of the running
        // products. An odd count ends with a pass of one term.
        for (int k = 0; k + 1 < count; k += 2) {
            const Coefficients& t = terms[k];
            const Coefficients& u = terms[k + 1];
            for (int j = 0; j < n; ++j) {
                const double s = sq[j];
                const double oneMinusS = 1.0 - s;
                const double cw = c1[j], sw = s1[j];
                double num = b.num[j], den = b.den[j], re = b.re[j], im = b.im[j];
                Accumulate<kCareful>(t, s, oneMinusS, cw, sw, num, den, re, im, flag);
                Accumulate<kCareful>(u, s, oneMinusS, cw, sw, num, den, re, im, flag);
                b.num[j] = num;
                b.den[j] = den;
                b.re[j] = re;
                b.im[j] = im;
            }
            if ((k & 3) == 2)
                Renormalise(b, n);
        }
        if (count % 2 == 1) {
            const Coefficients& t = terms[count - 1];
            for (int j = 0; j < n; ++j) {
                double num = b.num[j], den = b.den[j], re = b.re[j], im = b.im[j];
                Accumulate<kCareful>(t, sq[j], 1.0 - sq[j], c1[j], s1[j], num, den, re, im, flag);
                b.num[j] = num;
                b.den[j] = den;
                b.re[j] = re;
                b.im[j] = im;
            }
        }
        Renormalise(b, n);
        int zeros = 0;
        for (int j = 0; j < n; ++j) {
            if constexpr (kCareful) {
                levelDb[start + j] = detail::LnOfMantissaRatio(b.num[j], b.den[j], b.e[j]) * kDbPerNeper;
                phase[start + j] = detail::FastAtan2(b.im[j], b.re[j]);
            } else {
                const bool ok = FastLevelAndAngle(b.num[j], b.den[j], b.e[j], b.re[j], b.im[j], levelDb[start + j],
                                                  phase[start + j]);
                zeros |= !ok & (start + j < kCurvePoints);   // the padding does not count
            }
        }
        marked |= static_cast<uint64_t>(zeros != 0) << (start / kBlock);
    }
    return Report(flag, marked);
}

__attribute__((target_clones("avx512f", "avx2", "default")))
uint64_t CascadeFast(const Coefficients* terms, int count, double* levelDb, double* phase)
{
    return CascadeBlocksOf<false>(terms, count, levelDb, phase);
}

__attribute__((target_clones("avx512f", "avx2", "default")))
uint64_t SectionOntoFast(const Coefficients& term, const double* __restrict baseLevel, const double* __restrict basePhase,
                    double* __restrict levelDb,
                    double* __restrict phase)
{
    return SingleSectionOf<false, true>(term, baseLevel, basePhase, levelDb, phase);
}

__attribute__((target_clones("avx512f", "avx2", "default")))
uint64_t CascadeCareful(const Coefficients* terms, int count, double* levelDb, double* phase)
{
    return CascadeBlocksOf<true>(terms, count, levelDb, phase);
}

// The phase of the cascade at one axis point, as the careful form takes it.
double PhaseAt(const Coefficients* terms, int count, int i)
{
    const detail::AxisTrig trig = detail::GetAxisTrig();
    const double s = detail::SquaredSineTable()[i];
    double num = 1.0, den = 1.0, re = 1.0, im = 0.0;
    int flag = 0;
    for (int k = 0; k < count; ++k) {
        Accumulate<true>(terms[k], s, 1.0 - s, trig.cos1[i], trig.sin1[i], num, den, re, im, flag);
        if ((k & 3) == 3) {
            // The same rescaling as the block loop: powers of two only.
            const double top = std::max(std::fabs(re), std::fabs(im));
            const double scale = std::bit_cast<double>((2046 - ((std::bit_cast<uint64_t>(top) >> 52) & 0x7FF)) << 52);
            re *= scale;
            im *= scale;
        }
    }
    return detail::FastAtan2(im, re);
}

// Replaces the phases marked as not a number (points 1 on) in the blocks
// the report names by what careful(i) gives.
template <typename Careful>
void FixMarkedPhases(uint64_t report, double* phase, const Careful& careful)
{
    const uint64_t marked = report >> kMarkedShift;
    for (int k = 0; k * kBlock < kCurvePoints; ++k) {
        if (((marked >> k) & 1) == 0)
            continue;
        for (int i = std::max(k * kBlock, 1); i < std::min((k + 1) * kBlock, kCurvePoints); ++i)
            if (std::isnan(phase[i]))
                phase[i] = careful(i);
    }
}

} // namespace

double ZeroAmplitudeLevel()
{
    static const double level = [] {
        const double zero = 0.0;
        double out = 0.0;
        LinTodB(std::span<const double>(&zero, 1), std::span<double>(&out, 1));
        return out;
    }();
    return level;
}

int CascadeResponse(std::span<CascadeTerm> terms, double* levelDb, double* phase)
{
    // A channel holds at most 31 bands: no allocation for the cascades it builds.
    std::array<Coefficients, 32> small{};
    std::vector<Coefficients> large;
    Coefficients* coefficients = small.data();
    if (terms.size() > small.size()) {
        large.resize(terms.size());
        coefficients = large.data();
    }
    for (size_t k = 0; k < terms.size(); ++k)
        coefficients[k] = CoefficientsOf(terms[k]);
    int dropped = 0;
    const int count = static_cast<int>(terms.size());
    const uint64_t fast = CascadeFast(coefficients, count, levelDb, phase);
    if ((fast & kNeedsCareful) == 0) {
        // A section's response exactly zero at a point: that point's phase
        // again, reading the zero as angle 0.
        FixMarkedPhases(fast, phase, [&](int i) { return PhaseAt(coefficients, count, i); });
    } else if ((CascadeCareful(coefficients, count, levelDb, phase) & kNeedsCareful) != 0) {
        // Rare: find the sections without a level curve, leave their levels
        // out and compute again.
        std::vector<float> probe(kCurvePoints);
        for (size_t k = 0; k < terms.size(); ++k) {
            if (terms[k].level && !SectionMagnitudeDbInto(terms[k].section, probe)) {
                terms[k].level = false;
                coefficients[k] = CoefficientsOf(terms[k]);
                ++dropped;
            }
        }
        CascadeCareful(coefficients, count, levelDb, phase);
    }
    int levels = 0;
    for (const CascadeTerm& t : terms)
        levels += t.level ? 1 : 0;
    levelDb[0] = levels * ZeroAmplitudeLevel();
    phase[0] = 0.0;
    return dropped;
}

bool SectionOnto(const CascadeTerm& term, const double* baseLevel, const double* basePhase, double* levelDb,
                 double* phase)
{
    const Coefficients c = CoefficientsOf(term);
    const uint64_t fast = SectionOntoFast(c, baseLevel, basePhase, levelDb, phase);
    if ((fast & kNeedsCareful) != 0)
        return false;
    // A zero of the response at a point (a band pass at 24 kHz): that point's
    // angle as CascadeResponse takes it.
    FixMarkedPhases(fast, phase, [&](int i) { return basePhase[i] + PhaseAt(&c, 1, i); });
    // As CascadeResponse leaves point 0: the term's level of amplitude 0 (a
    // term without one counts as 0 * that level), angle 0.
    levelDb[0] = baseLevel[0] + (term.level ? 1.0 : 0.0) * ZeroAmplitudeLevel();
    phase[0] = basePhase[0] + 0.0;
    return true;
}

} // namespace olvo
