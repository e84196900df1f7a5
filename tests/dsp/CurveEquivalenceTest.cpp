// The fast curve engine against a straightforward evaluation of the same
// maths: every section on its own, in double precision, levels and phases
// added up, wrapped at the end. The engine must agree to 1e-9 dB and 1e-9 rad
// before its curves are stored in single precision, over every band type,
// crossover slope and the edge codes of the band fields.

#include "dsp/ChannelCurves.h"
#include "support/CurveSizing.h"
#include "dsp/SectionCascade.h"
#include "dsp/ShelfSection.h"
#include "dsp/XoverResponse.h"

#include "device/ParameterRecord.h"
#include "session/ChannelRecordCurves.h"

#include "Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace olvo {
namespace {

using test::cd;

constexpr int kDevice = 2;
// One bound serves for both levels in dB and phases in radians; comparisons against stored singles
// widen it by half a float step in Stored, and by fixed margins in the phase checks.
constexpr double kTolerance = 1e-9;
// 180/pi, for the phase curves, which the engine stores in degrees.
constexpr double kRadToDeg = 57.2957795130823;

// One section as the band curves define it: the level from the squared-sine
// form with its floor, the phase of the transfer function. A level of NaN
// marks a section without a level curve.
struct SectionReference {
    // One value per axis point, kCurvePoints long; index 0 is not evaluated by the loop.
    std::vector<double> level, phase;
    std::vector<bool> phaseDefined;   // false where the response is rounding noise
};

// Level comes from the closed form |H|^2 = N/D in sq = sin^2(w/2), with N and D built from the
// numerator and denominator coefficients. Phase comes from H(z) evaluated directly at z^-1 =
// e^{-jw}, so the two halves check each other's maths independently of the engine.
SectionReference Evaluate(const FilterSection& s)
{
    SectionReference r;
    r.level.assign(kCurvePoints, 0.0);
    r.phase.assign(kCurvePoints, 0.0);
    r.phaseDefined.assign(kCurvePoints, true);
    // The section stores its feedback coefficients negated, so they are flipped back to the usual
    // 1 + a1 z^-1 + a2 z^-2 form.
    const double a1 = -s.NegA1, a2 = -s.NegA2;
    // The DC terms ((b0+b1+b2)/2)^2 and ((1+a1+a2)/2)^2, the value of each polynomial at sq = 0.
    const double n0 = std::pow((s.B0 + s.B1 + s.B2) * 0.5, 2), d0 = std::pow((a1 + 1.0 + a2) * 0.5, 2);
    bool levelCurve = true;
    for (int i = 1; i < kCurvePoints; ++i) {
        // sin(w/2) with w = 2*pi*f/48000; for f = 12000, v = sin(pi/4) ≈ 0.707 and sq = 0.5.
        const double v = std::sin(static_cast<double>(AxisFrequency(i)) * (kFilterPi / 48000.0));
        const double sq = v * v;
        const double num = n0 - sq * ((1.0 - sq) * (4.0 * s.B0 * s.B2) + (s.B0 + s.B2) * s.B1);
        const double den = d0 - sq * ((1.0 - sq) * (4.0 * a2) + (a2 + 1.0) * a1);
        const double ratio = num / den;
        // One non-finite ratio anywhere, such as a zero denominator, turns the whole section into
        // one without a level curve.
        levelCurve = levelCurve && std::isfinite(ratio);
        // The 1e-20 floor caps a zero of the numerator at -200 dB instead of minus infinity; a
        // negative ratio from rounding is floored the same way.
        r.level[static_cast<size_t>(i)] = 10.0 * std::log10(std::max(ratio, 1e-20));
        const cd z1 = std::polar(1.0, -2.0 * kFilterPi * static_cast<double>(AxisFrequency(i)) / 48000.0);
        const cd n = s.B0 + s.B1 * z1 + s.B2 * z1 * z1;
        const cd d = 1.0 + a1 * z1 + a2 * z1 * z1;
        r.phase[static_cast<size_t>(i)] = std::arg(n / d);
        const double scale = std::abs(s.B0) + std::abs(s.B1) + std::abs(s.B2);
        // The numerator bound scales with the coefficient sizes, so a deep notch of a small
        // section is still judged relative to that section; the denominator bound is absolute
        // because its leading coefficient is 1.
        r.phaseDefined[static_cast<size_t>(i)] = std::abs(n) > 1e-6 * scale && std::abs(d) > 1e-6;
    }
    // Point 0 is not evaluated: it is pinned at the -200 dB floor and its phase stays 0.
    r.level[0] = -200.0;
    // NaN across the whole curve, point 0 included, so callers can test any single point, as the
    // cascade test does with point 1.
    if (!levelCurve)
        r.level.assign(kCurvePoints, std::numeric_limits<double>::quiet_NaN());
    return r;
}

// The all-pass pair at axis point i, as the crossover loops define it: the
// squared sum (low pass) and the negated squared difference (high pass) of
// the two all passes, each evaluated from its coefficients.
struct Pair {
    std::complex<double> plus, minus;
};

// First all pass from its single coefficient c: (c + e^{-jw}) / (1 + c e^{-jw}); second from its
// biquad coefficients at e^{-jw} and e^{-2jw}. w2 is 2w.
Pair PairAt(const FilterSection& first, const FilterSection& second, int i)
{
    const double w = static_cast<double>(AxisFrequency(i)) * (2.0 * kFilterPi / 48000.0);
    const double w2 = static_cast<double>(AxisFrequency(i)) * (4.0 * kFilterPi / 48000.0);
    const double c = first.B0;
    // Real and imaginary parts written out so that this evaluation does not share std::polar with
    // Evaluate.
    const cd a1 = cd(c + std::cos(w), -std::sin(w)) / cd(c * std::cos(w) + 1.0, -c * std::sin(w));
    const cd n2(second.B1 * std::cos(w) + second.B0 + second.B2 * std::cos(w2),
                -(second.B2 * std::sin(w2) + second.B1 * std::sin(w)));
    const cd d2(-second.NegA1 * std::cos(w) + 1.0 - second.NegA2 * std::cos(w2),
                -(-second.NegA2 * std::sin(w2) - second.NegA1 * std::sin(w)));
    const cd a2 = n2 / d2;
    // Where the two all passes are in phase, plus has magnitude 4, which is why the crossover test
    // subtracts 20*log10(4) to reach 0 dB, and minus is 0.
    return {(a1 + a2) * (a1 + a2), -(a1 - a2) * (a1 - a2)};
}

// |got - want| within the tolerance plus the rounding of a stored single.
::testing::AssertionResult Stored(float got, double want, double tolerance = kTolerance)
{
    // The spacing of floats at want: for a value between 64 and 128 it is 2^-17 ≈ 7.6e-6, so half
    // of it, about 3.8e-6, is added to the tolerance.
    const double ulp = std::abs(static_cast<double>(std::nextafter(static_cast<float>(want), INFINITY)
                                                    - static_cast<float>(want)));
    if (std::abs(got - want) <= tolerance + 0.5 * ulp)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << want;
}

// The same for angles, compared within one turn.
::testing::AssertionResult SameAngle(double got, double want, double tolerance)
{
    // test::AngleDiff supplies the wrapped difference, so 179.9 and -179.9 degrees' worth of
    // radians count as close.
    if (std::abs(test::AngleDiff(got, want)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << want;
}

// The band table: every type, with the edge codes of Q, gain and frequency.
struct BandCode {
    // Raw record codes, not decoded values: freq is split into high and low bytes by SetBand, and
    // the others are written as single bytes.
    int type, freq, qCode, gainByte;
};

std::vector<BandCode> BandTable()
{
    std::vector<BandCode> bands;
    // Endpoints and the top of the 48 kHz axis, at 24000 and just below it, are included on
    // purpose.
    const int freqs[] = {1, 20, 1000, 3000, 12000, 20000, 23999, 24000};
    const int qCodes[] = {0, 18, 100, 255};
    // 128 + 42 sets the top bit of the byte.
    const int gains[] = {0, 30, 31, 60, 128 + 42};
    int n = 0;
    // 19 types × 4 Q codes × 5 gain codes gives 380 entries; types 17 and 18 are read back and
    // then skipped as over 16 by every consumer.
    for (int type = 0; type <= 18; ++type)
        for (int q : qCodes)
            for (int g : gains) {
                // Every frequency for every type, spread over the Q and gain codes.
                bands.push_back({type, freqs[n % 8], q, g});
                // Each type spans 20 consecutive values of n, and since 20 ≥ 8 the index n % 8
                // reaches all eight frequencies within that span.
                ++n;
            }
    return bands;
}

FilterSection SectionOf(const FilterParams& p)
{
    // Types 7–9 pass 1 as the second PassSection argument and 10–12 pass 0; the crossover test
    // passes isLP there, so 7–9 are the low passes and 10–12 the high passes.
    switch (p.FilterType) {
    case 0: return BellSection(p.Freq, p.Q, p.Gain);
    case 1: case 2: case 3: case 4: case 5: case 6: return ShelfSection(p.FilterType, p.Freq, p.Q, p.Gain);
    case 7: return PassSection(1, 1, p.Freq, 1.0);
    case 8: return PassSection(2, 1, p.Freq, 0.707);
    case 9: return PassSection(2, 1, p.Freq, p.Q);
    case 10: return PassSection(1, 0, p.Freq, 1.0);
    case 11: return PassSection(2, 0, p.Freq, 0.707);
    case 12: return PassSection(2, 0, p.Freq, p.Q);
    case 13: case 14: return BandSection(p.FilterType, p.Freq, p.Q, p.Gain);
    case 15: return AllPassSection(1, p.Freq, p.Q);
    // Type 16 and anything above it; callers drop types over 16 before getting here.
    default: return AllPassSection(2, p.Freq, p.Q);
    }
}

class CurveEquivalence : public ::testing::Test {
protected:
    ResponseCurves curves;
    ParameterRecord rec;

    // Runs before each test; every curve read later belongs to kDevice.
    void SetUp() override { test::SizeAllChannels(curves, kDevice, true); }
    DeviceCurves& dc() { return curves.Device(kDevice); }

    void SetBand(int channel, int band, const BandCode& b)
    {
        // Channels 0–3 are inputs at rows 0–3; channels from 4 up are outputs at row channel - 4.
        const bool in = channel < 4;
        const int row = in ? channel : channel - 4;
        rec.Cell(in ? param::InputPeqType : param::OutputPeqType, row, band) = static_cast<uint8_t>(b.type);
        // High byte then low byte: 20000 becomes 78 and 32, since 78 × 256 + 32 = 20000.
        rec.Cell(in ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh, row, band) = static_cast<uint8_t>(b.freq >> 8);
        rec.Cell(in ? param::InputPeqFreqLow : param::OutputPeqFreqLow, row, band) = static_cast<uint8_t>(b.freq & 255);
        rec.Cell(in ? param::InputPeqQ : param::OutputPeqQ, row, band) = static_cast<uint8_t>(b.qCode);
        rec.Cell(in ? param::InputPeqGain : param::OutputPeqGain, row, band) = static_cast<uint8_t>(b.gainByte);
    }

    // Level and phase of bands first..last of a channel, added up section by
    // section; phaseDefined false where a section's phase is noise.
    SectionReference Section(int channel, int first, int last)
    {
        SectionReference sum;
        sum.level.assign(kCurvePoints, 0.0);
        sum.phase.assign(kCurvePoints, 0.0);
        sum.phaseDefined.assign(kCurvePoints, true);
        for (int b = first; b <= last; ++b) {
            // Bands are read back through ReadPeqBand, so the reference sees the same decoding of
            // the raw codes as the engine.
            const FilterParams p = ReadPeqBand(rec, channel, b);
            if (p.BandOff == 1 || p.FilterType > 16)
                continue;
            const SectionReference r = Evaluate(SectionOf(p));
            // All passes (15, 16) contribute phase only; a level that is NaN marks a section
            // without a level curve and is likewise left out.
            const bool allPass = p.FilterType >= 15;
            for (size_t i = 0; i < kCurvePoints; ++i) {
                if (!allPass && !std::isnan(r.level[i]))
                    sum.level[i] += r.level[i];
                sum.phase[i] += r.phase[i];
                sum.phaseDefined[i] = sum.phaseDefined[i] && r.phaseDefined[i];
            }
        }
        return sum;
    }
};

TEST_F(CurveEquivalence, CascadeMatchesTheSectionsOneByOne)
{
    // Every band of the table alone, then the table in cascades of 31: the
    // engine's double results before they are stored.
    const std::vector<BandCode> table = BandTable();
    // Buffers sized to the engine's padded length; only the first kCurvePoints points are checked.
    std::vector<double> level(detail::kPaddedPoints), phase(detail::kPaddedPoints);
    // 380 bands in groups of 31 gives 12 full groups and a last one of 8, starting at 372.
    for (size_t start = 0; start < table.size(); start += 31) {
        SCOPED_TRACE(testing::Message() << "bands from " << start);
        std::vector<CascadeTerm> terms;
        std::vector<SectionReference> refs;
        for (size_t k = start; k < std::min(table.size(), start + 31); ++k) {
            // Every band goes through band 0 of input 0 and is read back, so each term holds the
            // decoded parameters.
            SetBand(0, 0, table[k]);
            const FilterParams p = ReadPeqBand(rec, 0, 0);
            if (p.BandOff == 1 || p.FilterType > 16)
                continue;
            // The second field asks for a level curve; all passes never ask for one.
            terms.push_back({SectionOf(p), p.FilterType < 15});
            refs.push_back(Evaluate(terms.back().section));
        }
        // A copy, because CascadeResponse may rewrite the level flags, and the requested flags in
        // terms are compared against the result.
        std::vector<CascadeTerm> cascade = terms;
        CascadeResponse(cascade, level.data(), phase.data());
        double wantLevel0 = 0.0;
        for (size_t k = 0; k < terms.size(); ++k) {
            // A level curve must survive exactly where it was requested and the reference level is
            // finite.
            ASSERT_EQ(cascade[k].level, terms[k].level && !std::isnan(refs[k].level[1])) << k;
            // Each section with a level contributes its -200 dB at point 0, so point 0 of the sum
            // is -200 times that count.
            wantLevel0 += cascade[k].level ? -200.0 : 0.0;
        }
        EXPECT_NEAR(level[0], wantLevel0, 1e-9);
        EXPECT_EQ(phase[0], 0.0);
        for (int i = 1; i < kCurvePoints; ++i) {
            double wantLevel = 0.0, wantPhase = 0.0;
            bool defined = true;
            for (size_t k = 0; k < terms.size(); ++k) {
                if (cascade[k].level)
                    wantLevel += refs[k].level[static_cast<size_t>(i)];
                wantPhase += refs[k].phase[static_cast<size_t>(i)];
                defined = defined && refs[k].phaseDefined[static_cast<size_t>(i)];
            }
            ASSERT_NEAR(level[static_cast<size_t>(i)], wantLevel, kTolerance) << i;
            // Phases are compared only where every section's phase is above noise; levels are
            // compared everywhere.
            if (defined) {
                ASSERT_TRUE(SameAngle(phase[static_cast<size_t>(i)], wantPhase, kTolerance)) << i;
            }
        }
    }
}

TEST_F(CurveEquivalence, InputCurvesMatchTheReferenceAssembly)
{
    // Input 1 in each EQ mode, with gain, polarity, a FIR whose level falls
    // below -60 dB in places, and a shown imported response.
    const std::vector<BandCode> table = BandTable();
    const int k = 1;
    rec.Elem(param::InputGainHigh, k) = 1;
    rec.Elem(param::InputGainLow, k) = 0xC7;   // 455: +-14.5 dB
    // Bit k of the mask inverts input 1; the reference expects this as a phase offset of -pi,
    // rounded to float.
    rec.Elem(param::InputPolarityMask, 0) = 1 << k;
    Curve firMag(kCurvePoints), firPhase(kCurvePoints), extMag(kCurvePoints), extPhase(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        // -80 × sin(i × 0.001) drops below -60 dB wherever the sine exceeds 0.75, which exercises
        // the rule that drops the FIR phase there.
        firMag[static_cast<size_t>(i)] = static_cast<float>(-80.0 * std::sin(i * 0.001));
        firPhase[static_cast<size_t>(i)] = static_cast<float>(-0.01 * i);
        extMag[static_cast<size_t>(i)] = static_cast<float>(3.0 * std::cos(i * 0.002));
        extPhase[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(i * 0.003));
    }
    dc().FirMagnitude[k] = firMag;
    dc().FirPhase[k] = firPhase;
    dc().ExtIrMagnitude[k] = extMag;
    dc().ExtIrPhase[k] = extPhase;
    // The imported response is switched on, so its magnitude and phase are added to every input
    // curve checked below.
    dc().ExtIrOn[k] = 1;
    const double gain = (455 - 420) * 0.1 - 18.0;

    for (int mode = 0; mode <= 3; ++mode)
        for (size_t start : {size_t(0), size_t(150), table.size() - 31}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " bands from " << start);
            for (int b = 0; b < 31; ++b)
                SetBand(k, b, table[(start + static_cast<size_t>(b)) % table.size()]);
            rec.Elem(param::InputEqMode, k) = static_cast<uint8_t>(mode);
            for (int b = 0; b < 31; ++b)
                ComputePeqBandCurve(curves, kDevice, rec, k, b);
            BuildPlotCurves(curves, kDevice, k, rec, {});

            // Modes 1 and 3 split the EQ: bands 0–6 form the separate seven-band curve and bands
            // 7..last the main one. Modes 2 and 3 add the FIR and use bands up to 12 only.
            const bool two = mode == 1 || mode == 3;
            const int last = mode < 2 ? 30 : 12;
            const SectionReference eq7 = two ? Section(k, 0, 6) : SectionReference{};
            const SectionReference eq = Section(k, two ? 7 : 0, last);
            const bool fir = mode >= 2;
            for (size_t i = 0; i < kCurvePoints; ++i) {
                double totalM = gain + (two ? eq7.level[i] : 0.0) + eq.level[i];
                double totalP = -static_cast<double>(3.14159265358979f) + (two ? eq7.phase[i] : 0.0) + eq.phase[i];
                double firM = 0.0, firP = 0.0;
                if (fir) {
                    totalM += firMag[i];
                    firM = firMag[i];
                    // The FIR phase is kept at point 0 and wherever the FIR level is not below -60
                    // dB; its level is always added.
                    if (i == 0 || !(firMag[i] < -60.0f)) {
                        totalP += firPhase[i];
                        firP = firPhase[i];
                    }
                }
                // Both EQ parts must have a defined phase for the phase checks at this point.
                const bool defined = eq.phaseDefined[i] && (!two || eq7.phaseDefined[i]);
                ASSERT_TRUE(Stored(dc().TotalMagnitude[k][i], totalM + extMag[i])) << i;
                // The main EQ curve carries the channel gain and imported response but not the
                // seven-band part, the FIR or the polarity.
                ASSERT_TRUE(Stored(dc().InEqMagnitude[k][i], eq.level[i] + extMag[i] + gain)) << i;
                ASSERT_TRUE(Stored(dc().InEq7Magnitude[k][i], (two ? eq7.level[i] : 0.0) + extMag[i] + gain)) << i;
                // InFirMagnitude belongs to the ResponseCurves object, not to the device; in the
                // non-FIR modes it holds only gain and imported response.
                ASSERT_TRUE(Stored(curves.InFirMagnitude[i], firM + extMag[i] + gain)) << i;
                if (!defined)
                    continue;
                // Degrees, compared within one turn: the tolerance in radians
                // plus the rounding of a stored single near 180 degrees.
                const double degTolerance = kTolerance * kRadToDeg + 2e-5;
                const auto deg = [](double rad) { return rad * kRadToDeg; };
                const auto near = [&](float got, double wantRad) {
                    // std::remainder folds the difference into [-180, 180], so a stored -180
                    // matches a wanted +180.
                    return std::abs(std::remainder(got - deg(wantRad), 360.0)) <= degTolerance;
                };
                ASSERT_TRUE(near(dc().TotalPhase[k][i], totalP + extPhase[i])) << i;
                ASSERT_TRUE(near(dc().InEqPhase[k][i], eq.phase[i] + extPhase[i])) << i;
                if (two) {
                    ASSERT_TRUE(near(dc().InEq7Phase[k][i], eq7.phase[i] + extPhase[i])) << i;
                }
                ASSERT_TRUE(near(curves.InFirPhase[i], firP + extPhase[i])) << i;
                // Stored total phase must itself lie in [-180, 180], not merely match modulo a
                // turn.
                ASSERT_GE(dc().TotalPhase[k][i], -180.0f);
                ASSERT_LE(dc().TotalPhase[k][i], 180.0f);
            }
        }
}

TEST_F(CurveEquivalence, CrossoverCurvesMatchTheirSectionsForEverySlope)
{
    // Sections per slope code: count, order of each and its Q; the entry's index is the code, 0
    // being no filter.
    struct Slope { int count; int order[4]; double q[4]; };
    const Slope slopes[] = {
        {0, {}, {}},
        {1, {1}, {1.0}}, {1, {2}, {0.707}}, {2, {1, 1}, {1.0, 1.0}}, {1, {2}, {0.48}},
        {2, {1, 2}, {1.0, 1.0}}, {2, {2, 2}, {0.54, 1.3}}, {2, {2, 2}, {0.707, 0.707}},
        {2, {2, 2}, {0.54, 0.806}}, {3, {2, 2, 2}, {0.518, 0.7, 1.932}}, {3, {2, 2, 2}, {0.54, 0.707, 1.3}},
        {4, {2, 2, 2, 2}, {0.51, 0.6, 0.9, 2.583}}, {4, {2, 2, 2, 2}, {0.54, 0.54, 1.3, 1.3}},
    };
    for (int freq : {20, 3000, 20000})
        for (int code = 0; code <= 23; ++code)
            for (int isLP : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "code " << code << " freq " << freq << " lp " << isLP);
                FilterParams p;
                p.Freq = freq;
                p.Q = 1.0;
                p.FilterType = static_cast<int16_t>(code);
                // Writes the curve of output channel 4, the first output, for the low or high pass
                // side chosen by isLP.
                ComputeXoverCurve(curves, kDevice, 4, isLP, p);
                const Curve& mag = dc().XoverMagnitude[static_cast<size_t>(XoverSlot(4, isLP))];
                const Curve& ph = dc().XoverPhase[static_cast<size_t>(XoverSlot(4, isLP))];
                // Codes 15–22 are all-pass pair crossovers: a first-order all pass with Q 1 and a
                // second-order one whose Q comes from kNxfQTable.
                if (code >= 15 && code <= 22) {
                    const FilterSection a1 = AllPassSection(1, freq, 1.0);
                    const FilterSection a2 = AllPassSection(2, freq, kNxfQTable[static_cast<size_t>(code - 15)]);
                    for (size_t i = 0; i < kCurvePoints; ++i) {
                        const Pair want = PairAt(a1, a2, static_cast<int>(i));
                        const std::complex<double> branch = isLP ? want.plus : want.minus;
                        // Near the pair's zero the level is rounding noise of the cancellation.
                        if (std::abs(branch) > 1e-4) {
                            ASSERT_TRUE(Stored(mag[i], 20.0 * Log10Safe(std::abs(branch)) - 20.0 * std::log10(4.0))) << i;
                        }
                        // The expected phase is that of whichever branch is larger in magnitude,
                        // on either side.
                        const double louder = std::abs(want.minus) < std::abs(want.plus) ? std::arg(want.plus)
                                                                                          : std::arg(want.minus);
                        // Where the two magnitudes tie within 1e-6, the choice of branch is
                        // ambiguous and the phase is not checked.
                        if (std::abs(std::abs(want.minus) - std::abs(want.plus)) > 1e-6) {
                            ASSERT_TRUE(SameAngle(ph[i], louder, kTolerance + 2e-6)) << i;
                        }
                    }
                    continue;
                }
                // Code 0 and codes 13, 14 and 23 give a flat 0 dB, 0 rad curve; codes 15–22 were
                // handled above.
                const bool none = code == 0 || code > 12;
                std::vector<double> wantLevel(kCurvePoints, 0.0), wantPhase(kCurvePoints, 0.0);
                std::vector<bool> defined(kCurvePoints, true);
                if (!none) {
                    const Slope& s = slopes[code];
                    for (int k = 0; k < s.count; ++k) {
                        const SectionReference r = Evaluate(PassSection(s.order[k], isLP, freq, s.q[k]));
                        for (size_t i = 0; i < kCurvePoints; ++i) {
                            wantLevel[i] += r.level[i];
                            wantPhase[i] += r.phase[i];
                            defined[i] = defined[i] && r.phaseDefined[i];
                        }
                    }
                }
                for (size_t i = 0; i < kCurvePoints; ++i) {
                    ASSERT_TRUE(Stored(mag[i], wantLevel[i])) << i;
                    if (defined[i]) {
                        ASSERT_TRUE(SameAngle(ph[i], wantPhase[i], kTolerance + 5e-7)) << i;
                    }
                    if (i > 0) {
                        // Neighbouring points may differ by no more than pi, plus float rounding.
                        ASSERT_LE(std::abs(ph[i] - ph[i - 1]), kFilterPi + 1e-5) << i;   // unwrapped
                    }
                }
            }
}

TEST_F(CurveEquivalence, DeviceBuildIsTheSameOnAnyNumberOfThreadsAndDragsStayExact)
{
    const std::vector<BandCode> table = BandTable();
    // Four inputs with 31 bands and eight outputs with 8; the index 7ch + 3b spreads the bands
    // over the table.
    for (int ch = 0; ch < 12; ++ch)
        for (int b = 0; b < (ch < 4 ? 31 : 8); ++b)
            SetBand(ch, b, table[static_cast<size_t>(7 * ch + 3 * b) % table.size()]);
    for (int o = 0; o < 8; ++o) {
        // High passes get codes 5–12 and low passes codes 15–22, so every output mixes a section
        // crossover with an all-pass pair.
        rec.Elem(param::OutputHpSlope, o) = static_cast<uint8_t>(o + 5);
        rec.Elem(param::OutputLpSlope, o) = static_cast<uint8_t>(o + 15);
        rec.Elem(param::OutputHpFreqLow, o) = 90;
        rec.Elem(param::OutputLpFreqHigh, o) = 0x10;
    }
    // Input 2 uses the seven-band split, so the InEq7 curves in the snapshot are not all empty.
    rec.Elem(param::InputEqMode, 2) = 1;
    std::array<ChannelBuildParams, kCurveChannels> params;
    for (int ch = 0; ch < 12; ++ch)
        params[static_cast<size_t>(ch)] = ReadChannelBuild(rec, ch);
    // Per-channel band and crossover work, handed to BuildDeviceCurves to run for each channel.
    const auto blocks = [&](int ch) {
        for (int b = 0; b < (ch < 4 ? 31 : 8); ++b)
            ComputePeqBandCurve(curves, kDevice, rec, ch, b);
        if (ch >= 4) {
            ComputeXoverCurve(curves, kDevice, rec, ch, 0);
            ComputeXoverCurve(curves, kDevice, rec, ch, 1);
        }
    };
    // The full set of assembled curves; EXPECT_EQ on these float vectors demands bit-identical
    // results, not merely closeness.
    const auto snapshot = [&] {
        std::vector<Curve> all;
        for (int ch = 0; ch < 12; ++ch) {
            all.push_back(dc().TotalMagnitude[ch]);
            all.push_back(dc().TotalPhase[ch]);
        }
        for (int k = 0; k < 4; ++k)
            for (const Curve* c : {&dc().InEqMagnitude[k], &dc().InEqPhase[k], &dc().InEq7Magnitude[k], &dc().InEq7Phase[k]})
                all.push_back(*c);
        all.push_back(curves.InFirMagnitude);
        all.push_back(curves.InFirPhase);
        return all;
    };
    // A single-thread build is the baseline every later build must reproduce exactly.
    BuildDeviceCurves(curves, kDevice, params, {}, 1, blocks);
    const std::vector<Curve> one = snapshot();
    BuildDeviceCurves(curves, kDevice, params, {}, 8, blocks);
    EXPECT_EQ(snapshot(), one);
    // The helper threads stay for the next builds, with any number of them.
    for (int threads : {4, 2, 12, 3}) {
        BuildDeviceCurves(curves, kDevice, params, {}, threads, blocks);
        EXPECT_EQ(snapshot(), one) << threads << " threads";
    }
    // Channel by channel, the curves are the device build's.
    for (int ch = 0; ch < 12; ++ch)
        BuildPlotCurves(curves, kDevice, ch, rec, {});
    EXPECT_EQ(snapshot(), one);

    // Dragging band 5 of input 0: each step adds the band to the cached
    // product of the others, and stays within the tolerance of a fresh build.
    for (int step = 0; step < 4; ++step) {
        // Frequency low byte 3, 20, 37, 54 over the steps, type 0 and gain codes 40–43.
        rec.Cell(param::InputPeqFreqLow, 0, 5) = static_cast<uint8_t>(17 * step + 3);
        rec.Cell(param::InputPeqType, 0, 5) = 0;
        rec.Cell(param::InputPeqGain, 0, 5) = static_cast<uint8_t>(40 + step);
        // Only band 5 is recomputed, so the plot build must combine it with what it keeps of the
        // other bands.
        ComputePeqBandCurve(curves, kDevice, rec, 0, 5);
        BuildPlotCurves(curves, kDevice, 0, rec, {});
        const Curve dragged = dc().TotalMagnitude[0];
        const Curve draggedPhase = dc().TotalPhase[0];
        // A separate ResponseCurves with all 31 bands computed from scratch, the reference for the
        // incremental path.
        ResponseCurves fresh;
        for (int b = 0; b < 31; ++b)
            ComputePeqBandCurve(fresh, kDevice, rec, 0, b);
        BuildPlotCurves(fresh, kDevice, 0, rec, {});
        for (size_t i = 0; i < kCurvePoints; ++i) {
            const float want = fresh.Device(kDevice).TotalMagnitude[0][i];
            // Relative slack of 1e-6 on top of the tolerance, since combining with the cached
            // bands rounds in a different order from a fresh build.
            ASSERT_TRUE(Stored(dragged[i], want, kTolerance + 1e-6 * std::abs(want))) << step << "/" << i;
            // Phases in degrees, compared modulo a turn within 1e-4.
            ASSERT_LE(std::abs(std::remainder(draggedPhase[i] - fresh.Device(kDevice).TotalPhase[0][i], 360.0)), 1e-4)
                << step << "/" << i;
        }
    }
}

} // namespace
} // namespace olvo
