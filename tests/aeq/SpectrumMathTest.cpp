#include "EngineRun.h"

#include "aeq/DeviceBell.h"
#include "aeq/SpectrumMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::aeq {
namespace {

using test::At;
using test::RunIr;

std::vector<double> ToIr(std::span<const double> freq, std::span<const double> magnDb,
                         std::span<const double> phaseDeg)
{
    FftCache ffts;
    return SpectrumToIr(freq, magnDb, phaseDeg, ffts);
}

// An IR as the wizard hands it on, measured or imported: its spectrum
// table; false where the wizard refuses it.
bool LoadAsTheWizardDoes(CorrectionEngine& engine, std::span<const double> samples)
{
    std::vector<double> f, m, p;
    if (!IrToSpectrum(samples, 48000, f, m, p))
        return false;
    engine.LoadIr(f, m, p);
    return true;
}

constexpr double kTwoPi = 2.0 * kPi;

std::vector<double> Impulse(size_t n, size_t at)
{
    std::vector<double> ir(n, 0.0);
    ir[at] = 1.0;
    return ir;
}

// A delayed impulse: flat magnitude, the delay as the group delay and as the
// unwrapped phase's slope, on the IR and on the cut IR.
TEST(SpectrumMath, DelayedImpulseIsFlatWithItsDelay)
{
    for (size_t delay : {0u, 37u, 480u}) {
        ParamSnapshot p = DefaultSnapshot();
        const ResultSet r = RunIr(Impulse(32768, delay), p);
        ASSERT_TRUE(r.ir.present);
        EXPECT_EQ(r.ir.refOffset, static_cast<int32_t>(delay));
        const double ms = delay / 48.0;
        for (double f : {50.0, 1000.0, 10000.0, 20000.0}) {
            EXPECT_NEAR(At(r.ir.freqLin, r.ir.magn, f), 0.0, 1e-3) << f;
            EXPECT_NEAR(At(r.ir.freqLin, r.ir.groupDly, f), ms, 1e-3) << f;
            const double fi = At(r.ir.freqLin, r.ir.freqLin, f);
            EXPECT_NEAR(At(r.ir.freqLin, r.ir.phaseUnwr, f), -kTwoPi * fi * delay / kRate, 1e-3) << f;
            EXPECT_NEAR(At(r.irC.freqLin, r.irC.magn, f), 0.0, 1e-3) << f;
            EXPECT_NEAR(At(r.irC.freqLin, r.irC.groupDly, f), ms, 1e-3) << f;
        }
        // The reference sits at time zero of the cut IR's axis plus its offset.
        size_t peak = 0;
        for (size_t i = 0; i < r.irC.timeLin.size(); ++i) {
            if (std::fabs(r.irC.timeLin[i]) > std::fabs(r.irC.timeLin[peak])) {
                peak = i;
            }
        }
        EXPECT_NEAR(r.irC.timeAxis[peak], delay / kRate, 1e-9);
    }
}

// The IR of a known biquad (the device's bell) matches its analytic
// response in magnitude and phase.
TEST(SpectrumMath, BiquadIrMatchesItsAnalyticResponse)
{
    const FilterSection s = BellBand(1000.0, 2.0, 9.0);
    std::vector<double> ir(32768, 0.0);
    // Run the section's difference equation on an impulse.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < ir.size(); ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        const double y = s.B0 * x + s.B1 * x1 + s.B2 * x2 + s.NegA1 * y1 + s.NegA2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        ir[n] = y;
    }
    const ResultSet r = RunIr(ir, DefaultSnapshot());
    ASSERT_TRUE(r.ir.present);
    EXPECT_EQ(r.ir.refOffset, 0);
    for (double f : {100.0, 700.0, 1000.0, 1500.0, 8000.0}) {
        const double fi = At(r.ir.freqLin, r.ir.freqLin, f);
        const std::vector<double> one{fi};
        const GridTrig g(one);
        const Complex h = SectionResponse(s, g, 0);
        EXPECT_NEAR(At(r.ir.freqLin, r.ir.magn, f), 20.0 * std::log10(std::abs(h)), 0.01) << f;
        EXPECT_NEAR(std::remainder(At(r.ir.freqLin, r.ir.phase, f) - std::arg(h), kTwoPi), 0.0, 0.005) << f;
    }
}

TEST(SpectrumMath, UnwrapAndGroupDelayOfARamp)
{
    // A 2 ms delay sampled every 10 Hz: the wrapped phase unwraps back to the
    // ramp and its derivative is the delay.
    std::vector<double> f, wrapped;
    for (int i = 0; i < 500; ++i) {
        f.push_back(10.0 * i);
        wrapped.push_back(std::remainder(-kTwoPi * f.back() * 0.002, kTwoPi));
    }
    std::vector<double> unwr, gd;
    Unwrap(wrapped, unwr);
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_NEAR(unwr[i], -kTwoPi * f[i] * 0.002, 1e-9);
    }
    GroupDelayMs(f, unwr, gd);
    for (double v : gd) {
        EXPECT_NEAR(v, 2.0, 1e-9);
    }
}

TEST(SpectrumMath, FrequencyAxesByLength)
{
    std::vector<double> lin(kDesignPoints), log(1);
    FrequencyAxes(lin, log);
    EXPECT_EQ(lin, DesignAxis());
    EXPECT_DOUBLE_EQ(lin.front(), 10.0);
    EXPECT_NEAR(lin[48], 20.0, 1e-9);  // 1/48 octave a point
    EXPECT_NEAR(log[48], std::log10(20.0), 1e-12);

    std::vector<double> uni(16385), ulog;
    FrequencyAxes(uni, ulog);
    EXPECT_DOUBLE_EQ(uni.front(), 0.0);
    EXPECT_DOUBLE_EQ(uni.back(), 24000.0);
    EXPECT_NEAR(uni[1], 48000.0 / 32768.0, 1e-9);
    // Finite at 0 Hz as well.
    EXPECT_TRUE(std::isfinite(ulog.front()));
}

// A measured IR's latency drops out: the spectrum has its reference at time
// zero, and the spectrum back to an IR gives the same samples.
TEST(SpectrumMath, IrToSpectrumMovesTheReferenceToZero)
{
    synth::Speaker sp = synth::RandomSpeaker(3);
    const std::vector<double> ir = synth::SpeakerIr(sp, 0.0125, 24000);
    std::vector<double> freq, mag, ph;
    ASSERT_TRUE(IrToSpectrum(ir, 48000, freq, mag, ph));
    EXPECT_EQ(freq.size(), RealFft::FastSize(ir.size()) / 2 + 1);
    const std::vector<double> back = ToIr(freq, mag, ph);
    ASSERT_FALSE(back.empty());
    size_t peak = 0;
    for (size_t i = 0; i < back.size(); ++i) {
        if (std::fabs(back[i]) > std::fabs(back[peak])) {
            peak = i;
        }
    }
    // The speaker's peak is within a few samples of time zero (the last
    // samples are the negative times).
    const long signedPeak = peak < back.size() / 2 ? static_cast<long>(peak) : static_cast<long>(peak) - static_cast<long>(back.size());
    EXPECT_LE(std::labs(signedPeak), 8);
}

TEST(SpectrumMath, RefusesWhatItCannotTake)
{
    using V = std::vector<double>;
    V freq, mag, ph;
    EXPECT_FALSE(IrToSpectrum(V{}, 48000, freq, mag, ph));
    EXPECT_FALSE(IrToSpectrum(V{1.0, NAN, 0.0}, 48000, freq, mag, ph));
    EXPECT_FALSE(IrToSpectrum(V(kMaxSamples + 1, 0.0), 48000, freq, mag, ph));
    EXPECT_TRUE(freq.empty());
    EXPECT_TRUE(ToIr(V{0.0, 24000.0}, V{0.0}, V{0.0, 0.0}).empty());
    EXPECT_TRUE(ToIr(V{0.0, 24000.0}, V{0.0, INFINITY}, V{0.0, 0.0}).empty());
    EXPECT_TRUE(ToIr(V{0.0, 0.0}, V{0.0, 0.0}, V{0.0, 0.0}).empty());  // not increasing
    EXPECT_TRUE(ToIr(V{0.0}, V{0.0}, V{0.0}).empty());
}

// Samples far outside the single-precision range still give their exact
// spectrum, level shifted by the scale; a spectrum beyond the range of a
// double is refused with empty outputs, never handed on as infinities.
TEST(SpectrumMath, IrToSpectrumAtTheEdgesOfTheNumberRange)
{
    const std::vector<double> ir = synth::SpeakerIr(synth::RandomSpeaker(6), 0.004, 4800);
    std::vector<double> freq, base, ph;
    ASSERT_TRUE(IrToSpectrum(ir, 48000, freq, base, ph));
    for (double scale : {3.0e38, 1.0e150}) {
        std::vector<double> scaled(ir);
        for (double& v : scaled) {
            v *= scale;
        }
        std::vector<double> f, m, p;
        ASSERT_TRUE(IrToSpectrum(scaled, 48000, f, m, p)) << scale;
        ASSERT_EQ(m.size(), base.size());
        for (double at : {100.0, 1000.0, 10000.0}) {
            EXPECT_NEAR(At(f, m, at), At(freq, base, at) + 20.0 * std::log10(scale), 1e-3) << scale << " " << at;
        }
    }
    // Finite samples whose sum is not: refused, and nothing left behind.
    std::vector<double> f{1.0}, m{1.0}, p{1.0};
    EXPECT_FALSE(IrToSpectrum(std::vector<double>(4096, 1.0e306), 48000, f, m, p));
    EXPECT_TRUE(f.empty());
    EXPECT_TRUE(m.empty());
    EXPECT_TRUE(p.empty());

    // The verification takes the same samples the same way.
    IrWindow w = DefaultSnapshot().irWindow;
    const Smoothing none;
    std::vector<double> loud(ir);
    for (double& v : loud) {
        v *= 3.0e38;
    }
    const VerifyCurves v = Verify(loud, 1, w, none, none);
    ASSERT_FALSE(v.magCS.empty());
    for (const Curve* c : {&v.magC, &v.phaseUnwrC, &v.groupDlyC, &v.magCS, &v.phaseUnwrCS, &v.groupDlyCS}) {
        EXPECT_TRUE(AllFinite(*c));
    }
    EXPECT_TRUE(Verify(std::vector<double>(4096, 1.0e306), 1, w, none, none).magC.empty());
}

// IRs of any length load through their spectrum (odd, prime and tiny
// lengths included): the same loudspeaker gives the same reference and
// spectrum as at an even length, and every curve is finite.
TEST(SpectrumMath, IrOfAnyLengthLoads)
{
    synth::System sys;
    sys.speaker = synth::RandomSpeaker(8);
    sys.room = synth::QuasiAnechoicRoom(8);
    sys.delay = 0.004;
    const std::vector<double> full = synth::SystemIr(sys, 52800, -90.0, 1);
    ParamSnapshot p = DefaultSnapshot();
    p.AeqMode = 1;
    CorrectionEngine even;
    ASSERT_TRUE(LoadAsTheWizardDoes(even, full));
    const ResultSet reference = test::RunOnce(even, p);
    ASSERT_TRUE(reference.aeq.present);
    for (size_t n : {size_t{52799}, size_t{48337}, size_t{24001}}) {
        CorrectionEngine engine;
        ASSERT_TRUE(LoadAsTheWizardDoes(engine, std::span<const double>(full).first(n))) << n;
        const ResultSet r = test::RunOnce(engine, p);
        ASSERT_TRUE(r.ir.present) << n;
        ASSERT_FALSE(r.ir.magn.empty()) << n;
        EXPECT_EQ(r.ir.refOffset, reference.ir.refOffset) << n;
        ASSERT_FALSE(r.irCs.magn.empty()) << n;
        for (double at : {200.0, 1000.0, 8000.0}) {
            EXPECT_NEAR(At(r.irC.freqLin, r.irCs.magn, at), At(reference.irC.freqLin, reference.irCs.magn, at), 0.1)
                << n << " " << at;
        }
        EXPECT_FALSE(r.aeq.firTaps.empty()) << n;
        for (const Curve* c : {&r.ir.magn, &r.ir.groupDly, &r.irC.magn, &r.aeq.magn, &r.aeq.eqMagn}) {
            EXPECT_TRUE(AllFinite(*c)) << n;
        }
    }
    for (size_t n : {size_t{3}, size_t{5}, size_t{7}}) {
        CorrectionEngine engine;
        ASSERT_TRUE(LoadAsTheWizardDoes(engine, std::span<const double>(full).first(n))) << n;
        int reports = 0;
        const ResultSet r = test::RunOnce(engine, p, &reports);
        EXPECT_GE(reports, 1) << n;
        EXPECT_TRUE(AllFinite(r.ir.magn)) << n;
    }
}

// The default IR (6001 points 0..24 kHz, 0 dB, no phase) is an impulse at
// time zero; a log-spaced table is resampled and keeps its magnitude.
TEST(SpectrumMath, SpectrumTablesBackToIrs)
{
    std::vector<double> f(6001), m(6001, 0.0), p(6001, 0.0);
    for (size_t i = 0; i < f.size(); ++i) {
        f[i] = 4.0 * i;
    }
    const std::vector<double> ir = ToIr(f, m, p);
    ASSERT_EQ(ir.size(), 12000u);
    EXPECT_NEAR(ir[0], 1.0, 1e-6);
    EXPECT_NEAR(ir[1], 0.0, 1e-6);

    std::vector<double> lf, lm, lp;
    for (double x = 20.0; x <= 20000.0; x *= std::exp2(1.0 / 24.0)) {
        lf.push_back(x);
        lm.push_back(x < 1000.0 ? -6.0 : 0.0);
        lp.push_back(0.0);
    }
    const std::vector<double> ir2 = ToIr(lf, lm, lp);
    ASSERT_FALSE(ir2.empty());
    std::vector<double> freq, mag, ph;
    // Time zero is kept (the IR's own zero), so compare the table directly.
    const synth::Table t = synth::TableOf(ir2);
    EXPECT_NEAR(At(t.freq, t.magnDb, 200.0), -6.0, 0.2);
    EXPECT_NEAR(At(t.freq, t.magnDb, 5000.0), 0.0, 0.2);
}

// What the wizard calls without the engine's thread: the helpers that
// rebuild a stored item's curves, the IR of a measurement or an import turned
// into a spectrum, and a verification's analysis.
TEST(SpectrumMath, TheHelpersTheWizardCallsAtOnce)
{
    std::vector<double> level;
    LevelDb(std::vector<double>{0.1, -1.0, 0.0}, level);
    ASSERT_EQ(level.size(), 3u);
    EXPECT_NEAR(level[0], -20.0, 1e-12);
    EXPECT_NEAR(level[1], 0.0, 1e-12);
    EXPECT_EQ(level[2], -200.0);
    std::vector<double> axis(3);
    TimeAxis(axis, -0.001);
    EXPECT_NEAR(axis[2], -0.001 + 2.0 / 48000.0, 1e-15);
    std::vector<double> lin(kDesignPoints), log;
    FrequencyAxes(lin, log);
    EXPECT_EQ(lin, DesignAxis());
    std::vector<double> unwr, gd;
    Unwrap(std::vector<double>{3.0, -3.0}, unwr);
    EXPECT_NEAR(unwr[1], -3.0 + 2.0 * kPi, 1e-12);
    GroupDelayMs(std::vector<double>{0.0, 1000.0}, std::vector<double>{0.0, -2.0 * kPi}, gd);
    EXPECT_NEAR(gd[0], 1.0, 1e-12);

    std::vector<double> ir(4800, 0.0), f, m, ph;
    ir[100] = 1.0;
    ASSERT_TRUE(IrToSpectrum(ir, 48000, f, m, ph));
    EXPECT_EQ(f.size(), 2401u);
    EXPECT_NEAR(m[300], 0.0, 1e-4);
    EXPECT_NEAR(ph[300], 0.0, 0.01);  // the reference moved to time zero
    EXPECT_FALSE(IrToSpectrum(std::vector<double>{}, 48000, f, m, ph));

    // The verification analyses new samples as the engine analyses its IR.
    IrWindow w;
    w.AutoWin = false;
    const Smoothing none;
    const VerifyCurves v = Verify(ir, 0, w, none, none);
    EXPECT_EQ(v.afterIr.size(), v.afterIrLevel.size());
    EXPECT_EQ(v.afterIr.size(), 960u + 4800u + 2u);
    EXPECT_EQ(v.magC.size(), v.freqLin.size());
    EXPECT_EQ(v.phaseUnwrCS.size(), v.freqLin.size());
    EXPECT_NEAR(test::At(v.freqLin, v.magC, 1000.0), 0.0, 1e-3);
}

} // namespace
} // namespace olvo::aeq
