/*
 * Checks the filter maths. It covers the floored log, the fast arc tangent against a plain
 * four-quadrant reference, the bell Q correction and the squared-sine table with its frequency
 * axis. Each section designer (bell, pass, all pass, band pass, notch, shelf) is compared at
 * chosen axis points with its analog prototype under the pre-warped bilinear map. The closed-form
 * magnitude and phase curves are compared with a direct evaluation of the section. Defining
 * levels, boost/cut symmetry and the Zero or Unity results for unknown orders and types are
 * checked separately.
 */
#include "dsp/CurveMath.h"
#include "dsp/FilterSection.h"
#include "support/SectionCurves.h"
#include "dsp/ShelfSection.h"

#include "Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <numbers>
#include <string>

namespace olvo {
namespace {

using test::cd;

// Zero, negative and NaN inputs all give the -200 floor that a silent curve point carries;
// positive inputs give the plain log10, so 0.001 gives -3.
TEST(FilterPrimitives, Log10SafeFloorsNonPositiveAndNan)
{
    struct Case { double x, expected; };
    const Case cases[] = {{0.0, -200.0}, {-1.0, -200.0}, {std::nan(""), -200.0},
                          {1.0, 0.0}, {100.0, 2.0}, {0.001, -3.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(Log10Safe(c.x), c.expected, 1e-12) << c.x;
    // The floor must be exact, not just within the tolerance used above.
    EXPECT_EQ(Log10Safe(0.0), -200.0);
}

// The four-quadrant angle of the filter maths, plainly: the device's own
// rounded pi, and +pi on the negative x axis.
double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// Reference angle: for x < 0 it adds Sign(y)*pi, and when y is 0 (including -0.0, since Sign(-0.0)
// is 0) the extra kFilterPi makes the result +pi. So (0, -1) gives atan(0) + 0 + pi = pi, and x ==
// 0 gives plus or minus half pi, or 0 at the origin.
double Atan2(double y, double x)
{
    if (x > 0.0)
        return std::atan(y / x);
    if (x < 0.0) {
        double r = std::atan(y / x) + Sign(y) * kFilterPi;
        if (y == 0.0)
            r += kFilterPi;
        return r;
    }
    return Sign(y) * kFilterHalfPi;
}

// EXPECT_DOUBLE_EQ allows four ULPs, so these literals pin kFilterPi to the rounded
// 3.14159265358979. The library's pi differs from it by many ULPs.
TEST(FilterPrimitives, Atan2QuadrantsUseTheDevicePi)
{
    struct Case { double y, x, expected; };
    const Case cases[] = {
        {0, -1, 3.14159265358979}, {1, 0, 1.5707963267949}, {-1, 0, -1.5707963267949},
        {0, 0, 0}, {1, -1, std::atan(-1.0) + 3.14159265358979},
        {-1, -1, std::atan(1.0) - 3.14159265358979}, {1, 1, std::atan(1.0)}, {0, 5, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Atan2(c.y, c.x), c.expected) << c.y << "," << c.x;
}

// The sweep covers ordinary values, tiny ones (t*1e-4) and large ones (1/t). The 1e-9 keeps the
// reciprocal finite should t come near zero. The quadrant cases then compare with the reference
// Atan2, so the kernel's offsets for x < 0 must follow the same pi.
TEST(FilterPrimitives, CurveLoopArcTangentAgreesWithTheLibrary)
{
    double worst = 0.0;
    for (double t = -60.0; t <= 60.0; t += 0.00731) {
        for (double v : {t, t * 1e-4, 1.0 / (t + 1e-9)})
            worst = std::max(worst, std::fabs(detail::FastAtan2(v, 1.0) - std::atan(v)));
    }
    EXPECT_LT(worst, 5e-16);
    EXPECT_NEAR(detail::FastAtan2(std::numeric_limits<double>::infinity(), 1.0), std::numbers::pi / 2, 1e-16);
    struct Case { double y, x; };
    const Case cases[] = {{0, -1}, {1, 0}, {-1, 0}, {0, 0}, {1, -1}, {-1, -1}, {3, 4}, {-2, 0.5}, {-0.0, -2}};
    for (const Case& c : cases)
        EXPECT_NEAR(detail::FastAtan2(c.y, c.x), Atan2(c.y, c.x), 5e-16) << c.y << "," << c.x;
}

TEST(FilterPrimitives, CurveLoopArcTangentHoldsOverTheWholeDoubleRange)
{
    // Both parts from subnormal to the largest finite value, in every quadrant,
    // with ratios near 1 (where the range reduction adds the parts) as well as
    // far apart: the kernel must agree with the plain Atan2 everywhere.
    const double mantissas[] = {1.0, 1.2, 1.4142, 1.7, 1.9999};
    double worst = 0.0, worstY = 0.0, worstX = 0.0;
    // ldexp(m, -1074) reaches the smallest subnormal, and the exponent of x is clamped into the
    // same range for every offset dx.
    for (int ey = -1074; ey <= 1023; ++ey) {
        for (int dx : {-60, -3, -1, 0, 1, 2, 40}) {
            const int ex = std::clamp(ey + dx, -1074, 1023);
            for (double my : mantissas) {
                for (double mx : mantissas) {
                    for (double sy : {1.0, -1.0}) {
                        for (double sx : {1.0, -1.0}) {
                            // ldexp(1.9999, 1023) overflows to infinity; min keeps the part at the
                            // largest finite value instead.
                            const double y = sy * std::min(std::ldexp(my, ey), std::numeric_limits<double>::max());
                            const double x = sx * std::min(std::ldexp(mx, ex), std::numeric_limits<double>::max());
                            const double e = std::fabs(detail::FastAtan2(y, x) - Atan2(y, x));
                            // Written as !(e <= worst) so that a NaN error is also recorded. A NaN
                            // then makes the final EXPECT_LT fail.
                            if (!(e <= worst)) {
                                worst = e;
                                worstY = y;
                                worstX = x;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_LT(worst, 1e-15) << "y " << worstY << " x " << worstX;
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    struct Case { double y, x; };
    // Pairs with a subnormal, a zero or the largest value test the range reduction at its
    // extremes, where a ratio can underflow or overflow.
    const Case edges[] = {{tiny, tiny}, {-tiny, tiny}, {tiny, -tiny}, {huge, huge}, {-huge, -huge},
                          {huge, 0.9 * huge}, {tiny, 0.0}, {0.0, -tiny}, {huge, tiny}, {tiny, huge}};
    for (const Case& c : edges)
        EXPECT_NEAR(detail::FastAtan2(c.y, c.x), Atan2(c.y, c.x), 1e-15) << c.y << "," << c.x;
    // A part that is not a number gives what the plain form gives.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(detail::FastAtan2(nan, 1.0)));
    // With x NaN the reference takes neither x branch and returns Sign(1)*kFilterHalfPi, so the
    // kernel must give exactly that.
    EXPECT_EQ(detail::FastAtan2(1.0, nan), Atan2(1.0, nan));
    const double inf = std::numeric_limits<double>::infinity();
    // The reference gives atan(-inf) + pi, which is half of the device pi, for an infinite y over
    // a negative x.
    EXPECT_NEAR(detail::FastAtan2(inf, -1.0), Atan2(inf, -1.0), 1e-15);
}

// The factor stays at 1.9799 up to 3 dB and falls to just under 1 by 15 dB. The 2.5 rows show that
// it scales linearly with q.
TEST(FilterPrimitives, BellQCorrectionFactorFallsWithGain)
{
    struct Case { double gain, factor; };
    const Case cases[] = {{0, 1.9799}, {3, 1.9799}, {6, 1.40007098}, {9, 1.11015644},
                          {12, 1.02530335256}, {15, 0.997018920632}};
    for (const Case& c : cases) {
        EXPECT_NEAR(BellQCorrection(1.0, c.gain), c.factor, 1e-9) << c.gain;
        EXPECT_NEAR(BellQCorrection(2.5, c.gain), 2.5 * c.factor, 1e-8) << c.gain;
    }
}

// InitFilterTables must run before the table is read. Entry i holds sin^2(pi*i/16384), so 1024
// gives sin^2(pi/16). AxisFrequency(i) is i*24000/8192, so index 4096 is 12 kHz.
TEST(FilterPrimitives, SquaredSineTableSpansZeroToOne)
{
    InitFilterTables();
    const double* squaredSine = detail::SquaredSineTable();
    EXPECT_EQ(squaredSine[0], 0.0);
    EXPECT_NEAR(squaredSine[4096], 0.5, 1e-14);
    EXPECT_NEAR(squaredSine[8192], 1.0, 1e-14);
    EXPECT_NEAR(squaredSine[1024], std::pow(std::sin(std::numbers::pi / 16), 2), 1e-13);
    EXPECT_EQ(AxisFrequency(4096), 12000.0f);
    EXPECT_EQ(AxisFrequency(8192), 24000.0f);
}

TEST(SectionCurves, UnitySectionIsFlatAndZeroSectionIsSilent)
{
    const Curve mag = test::MagnitudeCurve(FilterSection::Unity());
    const Curve ph = test::PhaseCurve(FilterSection::Unity());
    ASSERT_EQ(mag.size(), size_t(kCurvePoints));
    ASSERT_EQ(ph.size(), size_t(kCurvePoints));
    // Every later point must be exactly 0 dB, with no rounding left from the curve formula.
    EXPECT_EQ(mag[0], -200.0f);   // point 0 is amplitude 0 by definition
    for (int i = 1; i < kCurvePoints; ++i)
        ASSERT_EQ(mag[i], 0.0f) << i;
    for (int i = 0; i < kCurvePoints; ++i)
        ASSERT_EQ(ph[i], 0.0f) << i;

    // The Zero section has no level anywhere, so every point, point 0 included, is the floor.
    const Curve silent = test::MagnitudeCurve(FilterSection::Zero());
    ASSERT_EQ(silent.size(), size_t(kCurvePoints));
    for (float v : silent)
        ASSERT_EQ(v, -200.0f);
}

// Storage pre-filled with 123 shows that the Into forms write every point. A curve one point short
// (kPointCount) is refused by the magnitude form, and both forms leave its 7s untouched.
TEST(SectionCurves, CurvesIntoHeldStorageEqualTheNewOnesAndShortStorageIsRefused)
{
    const FilterSection s = BellSection(777, 3.0, -9.0);
    Curve mag(kCurvePoints, 123.0f), ph(kCurvePoints, 123.0f);
    ASSERT_TRUE(SectionMagnitudeDbInto(s, mag));
    SectionPhaseInto(s, ph);
    EXPECT_EQ(mag, test::MagnitudeCurve(s));
    EXPECT_EQ(ph, test::PhaseCurve(s));
    // Held storage from an earlier section is overwritten everywhere.
    ASSERT_TRUE(SectionMagnitudeDbInto(FilterSection::Unity(), mag));
    SectionPhaseInto(FilterSection::Unity(), ph);
    EXPECT_EQ(mag, test::MagnitudeCurve(FilterSection::Unity()));
    EXPECT_EQ(ph, Curve(kCurvePoints, 0.0f));

    Curve shortCurve(kPointCount, 7.0f);
    EXPECT_FALSE(SectionMagnitudeDbInto(s, shortCurve));
    SectionPhaseInto(s, shortCurve);
    EXPECT_EQ(shortCurve, Curve(kPointCount, 7.0f));
}

TEST(SectionCurves, PoleOnTheUnitCircleGivesNoCurve)
{
    // Double pole at z = -1: the denominator term is 0 at 24 kHz.
    const FilterSection s{-2.0, -1.0, 1.0, 0.0, 0.0};
    const Curve c = test::MagnitudeCurve(s);
    // The denominator is exactly zero only if the table's last entry is exactly 1.0, which gives
    // an empty curve. Otherwise a rounding remainder is left, and every point must at least not be
    // NaN.
    if (detail::SquaredSineTable()[kPointCount] == 1.0) {
        EXPECT_TRUE(c.empty());
    } else {
        for (float v : c)
            ASSERT_FALSE(std::isnan(v));
    }
}

TEST(SectionCurves, LastPointMatchesTheNyquistClosedForm)
{
    const FilterSection s = BellSection(5000, 1.2, -7.5);
    // The section stores its denominator coefficients negated. At z = -1 the response is (B0 - B1
    // + B2)/(1 - a1 + a2), and index kPointCount is the 24 kHz point.
    const double a1 = -s.NegA1, a2 = -s.NegA2;
    const double amp = std::fabs(s.B0 - s.B1 + s.B2) / std::fabs(1 - a1 + a2);
    EXPECT_NEAR(test::MagnitudeCurve(s)[kPointCount], 20 * std::log10(amp), 1e-4);
}

// Every designer against its analog prototype through the pre-warped bilinear
// map, and the evaluated curves against the complex transfer function: a wrong
// coefficient or a wrong curve formula moves the level or the phase.
struct DesignCase {
    std::string name;
    std::function<FilterSection()> design;
    // Returns the reference complex response at a digital angle in radians on the 48 kHz axis.
    std::function<cd(double w)> expected;   // digital angle -> response
};

// Maps the digital angle through the pre-warped bilinear s, normalised to f0 at rate fs, and
// evaluates the analog prototype there.
cd Prototype(double w, double f0, double fs, const std::function<cd(cd)>& h)
{
    return h(test::WarpedS(w, f0, fs));
}

std::vector<DesignCase> DesignCases()
{
    using test::cd;
    std::vector<DesignCase> cases;
    auto add = [&](std::string name, std::function<FilterSection()> d, std::function<cd(double)> e) {
        cases.push_back({std::move(name), std::move(d), std::move(e)});
    };
    for (double g : {12.0, 3.0, -4.5, -15.0}) {
        const double f = 1000, q = 1.4;
        // The Q correction takes the gain's magnitude, so a cut is built as the exact reciprocal
        // of the boost of the same size.
        const double a = std::pow(10.0, std::fabs(g) / 20), qc = BellQCorrection(q, std::fabs(g));
        add("bell g=" + std::to_string(g), [=] { return BellSection(f, q, g); }, [=](double w) {
            return Prototype(w, f, 48000, [=](cd s) {
                const cd boost = (s * s + s * a / qc + 1.0), plain = (s * s + s / qc + 1.0);
                return g > 0 ? boost / plain : plain / boost;
            });
        });
    }
    // Only kind 1 takes the low-pass form. Kinds 0 and 7 both expect the high-pass numerator, and
    // the first order ignores its q of 3.0.
    for (int kind : {1, 0, 7}) {
        const bool lp = kind == 1;
        const double f = 2500;
        add("pass1 kind=" + std::to_string(kind), [=] { return PassSection(1, kind, f, 3.0); },
            [=](double w) { return Prototype(w, f, 48000, [=](cd s) { return (lp ? cd(1) : s) / (s + 1.0); }); });
        for (double q : {0.707, 0.3, 4.0})
            add("pass2 kind=" + std::to_string(kind) + " q=" + std::to_string(q),
                [=] { return PassSection(2, kind, f, q); }, [=](double w) {
                    return Prototype(w, f, 48000, [=](cd s) { return (lp ? cd(1) : s * s) / (s * s + s / q + 1.0); });
                });
    }
    // The expected first-order all pass has no q term, so the 9.0 passed to the designer must not
    // change the response.
    add("allpass1", [] { return AllPassSection(1, 800, 9.0); },
        [](double w) { return Prototype(w, 800, 48000, [](cd s) { return (1.0 - s) / (1.0 + s); }); });
    add("allpass2", [] { return AllPassSection(2, 800, 2.2); }, [](double w) {
        return Prototype(w, 800, 48000, [](cd s) { return (s * s - s / 2.2 + 1.0) / (s * s + s / 2.2 + 1.0); });
    });
    // Band pass and notch from the all pass of bandwidth f/Q they are built on.
    for (double g : {6.0, -6.0, 0.0}) {
        const double f = 3000, q = 6;
        // Digital second-order all pass with bandwidth f/q. c comes from the tangent of half the
        // bandwidth angle and d from the cosine of the centre angle. The band pass is the gain
        // times (1 - A)/2, and the notch is (1 + A)/2 whatever the gain.
        auto allPass = [=](double w) {
            const double t = std::tan(std::numbers::pi * (f / q) / 48000);
            const double c = (t - 1) / (t + 1), d = -std::cos(2 * std::numbers::pi * f / 48000);
            const cd z1 = std::polar(1.0, -w), z2 = z1 * z1;
            return (-c + d * (1 - c) * z1 + z2) / (1.0 + d * (1 - c) * z1 - c * z2);
        };
        add("bandpass g=" + std::to_string(g), [=] { return BandSection(13, f, q, g); },
            [=](double w) { return std::pow(10.0, g / 20) * (1.0 - allPass(w)) / 2.0; });
        add("notch g=" + std::to_string(g), [=] { return BandSection(14, f, q, g); },
            [=](double w) { return (1.0 + allPass(w)) / 2.0; });
    }
    // Shelves: A*(s^2 + sqrt(A)*R*s + A)/(A*s^2 + sqrt(A)*R*s + 1) for the low
    // shelf and its mirror for the high shelf, warped at f on the effective rate.
    struct Shelf { int type; double f, q, g, r; int kind; };
    // Each row gives the type, frequency, q, gain, the damping term r of the prototype, and the
    // kind passed to ShelfSampleRate. A kind of -1 keeps 48 kHz.
    const Shelf shelves[] = {
        {1, 1000, 2.0, 4.0, 2.25, 0}, {1, 1000, 2.0, 15.0, 2.25, 0}, {2, 6000, 2.0, -9.5, 1.578486 / 1.3081, 1},
        {4, 300, 2.0, -12.0, 2.25, 2}, {5, 150, 2.0, 7.0, 1.578486 / 1.3081, 3}, {5, 150, 2.0, -3.0, 1.578486 / 1.3081, 3},
        {3, 4000, 0.5, 9.0, 2.0, -1}, {3, 4000, 1.0, -9.0, 1.56, -1}, {6, 200, 3.0, 5.0, (0.06 * 3 + 1.5) / 3, -1},
        {6, 200, 0.2, -2.0, 0.7 / 0.2, -1}};
    for (const Shelf& sh : shelves) {
        const double fs = sh.kind < 0 ? 48000.0 : ShelfSampleRate(sh.kind, sh.g, sh.f);
        add("shelf type=" + std::to_string(sh.type) + " g=" + std::to_string(sh.g),
            [=] { return ShelfSection(sh.type, sh.f, sh.q, sh.g); }, [=](double w) {
                // The digital section maps its angle on the effective rate; the
                // axis angle w is on 48 kHz, so the warp uses the same tan ratio.
                const double a = std::pow(10.0, sh.g / 40), b = std::sqrt(a) * sh.r;
                const cd s(0.0, std::tan(w / 2) / std::tan(std::numbers::pi * sh.f / fs));
                // Types up to 3 take the first form and types 4 and above its mirror; a is
                // 10^(g/40), so a*a is the linear gain.
                if (sh.type <= 3)
                    return a * (a * s * s + b * s + 1.0) / (s * s + b * s + a);
                return a * (s * s + b * s + a) / (a * s * s + b * s + 1.0);
            });
    }
    return cases;
}

TEST(SectionCurves, DesignsMatchTheirPrototypesAndCurvesMatchTheTransferFunction)
{
    InitFilterTables();
    // These axis indices run from just above 0 Hz to near Nyquist; 1024 is 3000 Hz.
    const int points[] = {1, 40, 341, 1024, 2900, 4096, 6500, 8100};
    for (const DesignCase& c : DesignCases()) {
        SCOPED_TRACE(c.name);
        const FilterSection s = c.design();
        const Curve mag = test::MagnitudeCurve(s);
        const Curve ph = test::PhaseCurve(s);
        ASSERT_EQ(mag.size(), size_t(kCurvePoints));
        for (int i : points) {
            const double w = test::AxisOmega(i);
            const cd want = c.expected(w);
            // SectionAt evaluates the section's coefficients directly at w, independently of the
            // closed-form curves.
            const cd got = test::SectionAt(s, w);
            // Coefficients: the section equals its prototype.
            EXPECT_NEAR(std::abs(got - want), 0.0, 1e-6 * std::max(1.0, std::abs(want))) << "point " << i;
            // Curves: the closed forms equal the direct evaluation.
            if (std::abs(want) > 1e-6) {
                // Near a response zero, such as a notch centre, dB and phase are ill defined,
                // hence the |want| guard above.
                EXPECT_NEAR(mag[i], test::Db(want), 2e-4) << "point " << i;
                EXPECT_NEAR(test::AngleDiff(ph[i], std::arg(want)), 0.0, 2e-5) << "point " << i;
            }
        }
    }
}

// Index 1024 is 3000 Hz, the bell's centre, where the level must be the gain whatever the q.
TEST(BellSection, CentreLevelEqualsGainForAnyQ)
{
    for (double q : {0.4, 1.0, 5.0, 128.0})
        for (double g : {12.0, -12.0, 0.5})
            EXPECT_NEAR(test::MagnitudeCurve(BellSection(3000, q, g))[1024], g, 1e-4) << q << " " << g;
}

TEST(BellSection, BoostAndCutAreExactInverses)
{
    const Curve bm = test::MagnitudeCurve(BellSection(1234, 2.0, 9.0));
    const Curve cm = test::MagnitudeCurve(BellSection(1234, 2.0, -9.0));
    const Curve bp = test::PhaseCurve(BellSection(1234, 2.0, 9.0));
    const Curve cp = test::PhaseCurve(BellSection(1234, 2.0, -9.0));
    // Index 0 is skipped because both curves hold the floor there.
    for (int i = 1; i < kCurvePoints; i += 7) {
        ASSERT_NEAR(bm[i], -cm[i], 1e-5) << i;
        ASSERT_NEAR(bp[i], -cp[i], 1e-6) << i;
    }
    // A gain of 0 must give the Unity section exactly, not an approximately flat one.
    EXPECT_EQ(BellSection(1000, 3.0, 0.0), FilterSection::Unity());
}

// Index 1024 is 3000 Hz, the corner, where both second-order passes with q 0.707 read
// 20*log10(0.707).
TEST(PassBandAllPass, DefiningLevels)
{
    // Second-order pass with the fixed Q 0.707 at its corner.
    EXPECT_NEAR(test::MagnitudeCurve(PassSection(2, 1, 3000, 0.707))[1024], 20 * std::log10(0.707), 1e-3);
    EXPECT_NEAR(test::MagnitudeCurve(PassSection(2, 0, 3000, 0.707))[1024], 20 * std::log10(0.707), 1e-3);
    // First-order low pass vanishes at Nyquist, high pass at 0 Hz.
    const FilterSection lp1 = PassSection(1, 1, 3000, 1.0), hp1 = PassSection(1, 0, 3000, 1.0);
    // B0 == B1 puts the low pass's zero at z = -1 and B0 == -B1 puts the high pass's zero at z =
    // 1. The Nyquist point of the low pass therefore hits the -200 floor exactly.
    EXPECT_EQ(lp1.B0, lp1.B1);
    EXPECT_EQ(hp1.B0, -hp1.B1);
    EXPECT_EQ(test::MagnitudeCurve(lp1)[kPointCount], -200.0f);
    // Band pass peaks at A; notch vanishes at its frequency.
    EXPECT_NEAR(test::MagnitudeCurve(BandSection(13, 3000, 5, 6.0))[1024], 6.0, 1e-4);
    EXPECT_NEAR(test::MagnitudeCurve(BandSection(13, 3000, 5, 0.0))[1024], 0.0, 1e-4);
    // The notch sits at 3000 Hz, index 1024, and must fall below -100 dB there while staying at 0
    // dB at Nyquist.
    EXPECT_LT(test::MagnitudeCurve(BandSection(14, 3000, 5, 6.0))[1024], -100.0f);
    EXPECT_NEAR(test::MagnitudeCurve(BandSection(14, 3000, 5, 6.0))[kPointCount], 0.0, 1e-4);
    // All passes: flat, and the second order turns half a turn at f.
    const Curve ap2m = test::MagnitudeCurve(AllPassSection(2, 3000, 1.3));
    for (int i = 1; i < kCurvePoints; i += 13)
        ASSERT_NEAR(ap2m[i], 0.0, 1e-5);
    // The phase at the all pass's frequency is half a turn in magnitude, compared with the device
    // pi.
    EXPECT_NEAR(std::fabs(test::PhaseCurve(AllPassSection(2, 3000, 1.3))[1024]), kFilterPi, 1e-5);
    EXPECT_EQ(AllPassSection(2, 3000, 1.3).B2, 1.0);
}

// Only orders 0, 1 and 2 are designed, with order 0 giving Unity; band types other than 13 and 14
// and all-pass orders other than 1 and 2 give Zero.
TEST(PassBandAllPass, UnknownOrdersAndTypesGiveTheZeroSection)
{
    EXPECT_EQ(PassSection(3, 1, 1000, 1), FilterSection::Zero());
    EXPECT_EQ(PassSection(-1, 0, 1000, 1), FilterSection::Zero());
    EXPECT_EQ(PassSection(0, 0, 1000, 1), FilterSection::Unity());
    EXPECT_EQ(BandSection(12, 1000, 4, 3), FilterSection::Zero());
    EXPECT_EQ(AllPassSection(0, 1000, 1), FilterSection::Zero());
    EXPECT_EQ(AllPassSection(3, 1000, 1), FilterSection::Zero());
}

} // namespace
} // namespace olvo
