#include "EngineRun.h"
#include "support/SectionCurves.h"

#include "aeq/CorrectionRange.h"
#include "aeq/DeviceBell.h"
#include "aeq/SpectrumMath.h"
#include "aeq/synth/Baselines.h"
#include "aeq/synth/Scoring.h"
#include "dsp/FilterSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

namespace olvo::aeq {
namespace {

using test::At;

constexpr size_t kIrLength = 52800;

std::vector<double> Loudspeaker(uint64_t seed)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(seed);
    s.room = synth::QuasiAnechoicRoom(seed);
    s.delay = 0.004;
    return synth::SystemIr(s, kIrLength, -80.0, seed);
}

ParamSnapshot FirDefaults()
{
    ParamSnapshot p = DefaultSnapshot();
    p.AeqMode = 1;
    return p;
}

// Deviation (dB) of a magnitude from the target, 1/6-octave smoothed, over
// the correction range, as its largest absolute value (rises only: its
// largest value above the target).
double LargestDeviation(const std::vector<double>& freqs, const std::vector<double>& magn,
                        const std::vector<double>& target, double lo, double hi, bool risesOnly = false)
{
    std::vector<double> e(freqs.size());
    for (size_t i = 0; i < freqs.size(); ++i) {
        e[i] = magn[i] - target[i];
    }
    double worst = 0.0;
    for (size_t i = 0; i < freqs.size(); ++i) {
        if (freqs[i] < lo || freqs[i] > hi) {
            continue;
        }
        double s = 0.0;
        int c = 0;
        for (size_t j = i >= 4 ? i - 4 : 0; j <= std::min(freqs.size() - 1, i + 4); ++j) {
            s += e[j];
            ++c;
        }
        worst = std::max(worst, risesOnly ? s / c : std::fabs(s / c));
    }
    return worst;
}

// The FIR correction convolved with the cut IR is flat (on its target)
// within 1 dB, 1/6-octave smoothed, over the correction range, but for the
// loudspeaker's own narrow dips, which are not the FIR's to fill.
TEST(FirDesign, CorrectedLoudspeakerIsFlatOverTheRange)
{
    for (uint64_t seed : {2u, 5u, 9u}) {
        const ResultSet r = test::RunIr(Loudspeaker(seed), FirDefaults());
        ASSERT_TRUE(r.aeq.present);
        // The equalised cut IR, as time samples, back to a spectrum.
        std::vector<double> circ(65536, 0.0);
        for (size_t i = 0; i < r.aeq.eqTimeLin.size(); ++i) {
            const long t = std::lround(r.aeq.eqTimeAxis[i] * 48000.0);
            circ[static_cast<size_t>((t % 65536 + 65536) % 65536)] = r.aeq.eqTimeLin[i];
        }
        const synth::Table t = synth::TableOf(circ);
        const auto& axis = DesignAxis();
        std::vector<double> mag(axis.size());
        for (size_t k = 0; k < axis.size(); ++k) {
            mag[k] = InterpolateUniform(t.magnDb, 48000.0 / 65536.0, axis[k]);
        }
        const double lo = r.magnCorr.AutoMinFreq * std::exp2(1.0 / 3.0);
        const double hi = r.magnCorr.AutoMaxFreq;
        EXPECT_LT(LargestDeviation(axis, SmoothOnAxis(mag, 1.0 / 12.0), r.targetPostEq.magn, lo, hi, true), 1.0)
            << seed;
        // A dip is left only as deep as the loudspeaker's own narrow dip:
        // its 1/6-octave response below its 1/3-octave one.
        std::vector<double> before(axis.size());
        for (size_t k = 0; k < axis.size(); ++k) {
            before[k] = InterpolateUniform(r.irC.magn, r.irC.freqLin[1], axis[k]);
        }
        const std::vector<double> after6 = SmoothOnAxis(mag, 1.0 / 12.0);
        const std::vector<double> before6 = SmoothOnAxis(before, 1.0 / 12.0);
        const std::vector<double> before3 = SmoothOnAxis(before, 1.0 / 6.0);
        for (size_t k = 0; k < axis.size(); ++k) {
            if (axis[k] >= lo && axis[k] <= hi) {
                const double narrowDip = std::max(0.0, before3[k] - before6[k]);
                EXPECT_GT(after6[k] - r.targetPostEq.magn[k], -1.0 - narrowDip) << seed << " at " << axis[k];
            }
        }
    }
}

// Max Boost holds on the whole correction, and outside the range the
// correction fades to unity.
TEST(FirDesign, BoostBoundAndUnityOutsideTheRange)
{
    ParamSnapshot p = FirDefaults();
    p.MaxBoost = 3.0;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = 800.0;
    p.magnCorr.MaxFreq = 5000.0;
    p.phaseCorr.On = false;
    // A speaker 8 dB down inside the range: the correction wants more than 3 dB.
    synth::Speaker sp = synth::RandomSpeaker(4);
    sp.breakupHz = 2000.0;
    sp.breakupQ = 1.0;
    sp.breakupDb = -8.0;
    synth::System sys;
    sys.speaker = sp;
    sys.delay = 0.004;
    const ResultSet r = test::RunIr(synth::SystemIr(sys, kIrLength, -90.0, 1), p);
    ASSERT_TRUE(r.aeq.present);
    std::vector<double> dense;
    for (double f = 10.0; f < 24000.0; f *= std::exp2(1.0 / 200.0)) {
        dense.push_back(f);
    }
    const std::vector<Complex> c = FirResponse(r.aeq.firTaps, dense);
    double peak = -1e9;
    for (const Complex& z : c) {
        peak = std::max(peak, MagDb(z));
    }
    EXPECT_LE(peak, 3.0 + 0.05);
    EXPECT_GT(peak, 2.0);  // it does boost, up to the bound
    for (double f : {60.0, 150.0, 15000.0}) {
        EXPECT_NEAR(MagDb(FirResponse(r.aeq.firTaps, {f})[0]), 0.0, 0.5) << f;
    }
}

// Taps and latency: the tap count asked for, the latency within
// (taps - 48) / 48 ms or as typed, linear phase symmetric, minimum phase at 0.
TEST(FirDesign, TapsLatencyAndPhaseModes)
{
    const std::vector<double> ir = Loudspeaker(7);
    struct Case {
        int taps;
        bool autoLatency, phaseOn, linear, minimum;
        double latency;
    };
    const Case cases[] = {
        {512, true, true, false, false, 5.0},  {256, true, false, false, false, 5.0},
        {512, false, true, false, false, 3.0}, {512, false, false, true, false, 5.0},
        {400, false, false, true, false, 5.0}, {512, false, false, false, true, 5.0},
    };
    for (const Case& c : cases) {
        ParamSnapshot p = FirDefaults();
        p.fir.Taps = c.taps;
        p.fir.AutoLatency = c.autoLatency;
        p.fir.Latency = c.latency;
        p.phaseCorr.On = c.phaseOn;
        p.fir.LinearPhase = c.linear;
        p.fir.MinimumPhase = c.minimum;
        const ResultSet r = test::RunIr(ir, p);
        ASSERT_TRUE(r.aeq.present);
        const auto& taps = r.aeq.firTaps;
        ASSERT_EQ(taps.size(), static_cast<size_t>(c.taps));
        EXPECT_LE(r.aeq.latencyMs, (c.taps - 48) / 48.0 + 1e-9);
        for (double v : taps) {
            // Every tap is a device code: c * 2^21 whole, within -4 .. 4.
            EXPECT_DOUBLE_EQ(v * 2097152.0, std::round(v * 2097152.0));
            EXPECT_LT(std::fabs(v), 4.0);
        }
        if (c.linear) {
            EXPECT_DOUBLE_EQ(r.aeq.latencyMs, (c.taps - 1) / 2.0 / 48.0);
            for (int i = 0; i < c.taps; ++i) {
                EXPECT_DOUBLE_EQ(taps[static_cast<size_t>(i)], taps[static_cast<size_t>(c.taps - 1 - i)]) << i;
            }
        } else if (c.minimum) {
            EXPECT_EQ(r.aeq.latencyMs, 0.0);
            EXPECT_EQ(r.aeq.latencySamples, 0);
        } else if (!c.autoLatency) {
            EXPECT_DOUBLE_EQ(r.aeq.latencyMs, c.latency);
            EXPECT_EQ(r.aeq.latencySamples, static_cast<int32_t>(c.latency * 48));
        }
    }
}

// The automatic latency is the scan's choice by the rule of the two
// switches, over every delay up to taps - 48.
TEST(FirDesign, AutoLatencyFollowsItsRule)
{
    const std::vector<double> ir = Loudspeaker(3);
    CorrectionEngine engine;
    const synth::Table t = synth::TableOf(ir);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    struct Rule {
        bool latency, error;
        double tolerance;
    };
    for (const Rule rule : {Rule{false, true, 0.0}, Rule{true, false, 0.25}, Rule{true, true, 0.1}}) {
        ParamSnapshot p = FirDefaults();
        p.fir.MinimizeLatency = rule.latency;
        p.fir.MinimizeError = rule.error;
        test::RunOnce(engine, p);
        const auto& d = engine.LastDesign();
        const auto& scan = d.firResult.scanErrorDb;
        ASSERT_EQ(scan.size(), 465u);
        double best = 1e9;
        for (double e : scan) {
            if (e >= 0.0) {
                best = std::min(best, e);
            }
        }
        const size_t chosen = static_cast<size_t>(d.firResult.delay);
        ASSERT_GE(scan[chosen], 0.0);
        EXPECT_LE(scan[chosen], best + rule.tolerance + 1e-9);
        for (size_t tau = 0; tau < chosen; ++tau) {
            if (scan[tau] >= 0.0) {
                EXPECT_GT(scan[tau], best + rule.tolerance) << tau;
            }
        }
    }
}

IirDesignInput ProblemFrom(const std::vector<double>& desiredDb)
{
    IirDesignInput in;
    for (double f : DesignAxis()) {
        if (f >= 20.0 && f <= 20000.0) {
            in.freqs.push_back(f);
        }
    }
    in.desiredDb = desiredDb;
    in.weight.assign(in.freqs.size(), 1.0);
    for (size_t i = 0; i < in.freqs.size(); ++i) {
        in.weight[i] = ErbDensity(in.freqs[i]) * 1.05;
    }
    return in;
}

// A single known resonance on a flat response is recovered within one code
// step, with a residual of 0.1 dB at most.
TEST(IirDesign, KnownResonanceWithinOneCodeStep)
{
    struct Resonance {
        int freq, gain, q;
    };
    for (const Resonance res : {Resonance{120, 46, 40}, Resonance{1250, 20, 30}, Resonance{5000, 50, 60}}) {
        IirDesignInput in = ProblemFrom({});
        const std::vector<double> curve = IirCurveDb({{res.freq, res.gain, res.q}}, in.freqs);
        // The correction wanted is the resonance's inverse.
        in.desiredDb.resize(curve.size());
        std::transform(curve.begin(), curve.end(), in.desiredDb.begin(), [](double v) { return -v; });
        in.count = 10;
        const IirDesignResult r = DesignIir(in);
        ASSERT_TRUE(r.ok);
        ASSERT_GE(r.bands.size(), 1u);
        // The largest band is the resonance's mirror.
        const auto main = *std::max_element(r.bands.begin(), r.bands.end(), [](const auto& a, const auto& b) {
            return std::abs(a.gain - 30) < std::abs(b.gain - 30);
        });
        EXPECT_NEAR(main.freq, res.freq, std::max(1.0, res.freq * 0.004) + 1e-9);
        EXPECT_NEAR(main.gain, 60 - res.gain, 1);
        EXPECT_NEAR(main.q, res.q, 1);
        EXPECT_LE(r.rmsDb, 0.1);
    }
}

// Boosts are broad: a narrow dip wanted filled gets no band narrower than
// Q 4, while a narrow peak is still cut at its own Q; a wanted curve that a
// boost and a cut side by side would draw ends in no such pair.
TEST(IirDesign, BoostsAreBroadCutsKeepTheirQAndNoPairCancels)
{
    auto gainCode = [](double db) { return static_cast<int>(std::lround((db + 15.0) * 2.0)); };
    struct Case {
        const char* name;
        std::vector<IirBandCode> wanted;  // the correction wanted, as bands
        int narrowCutQ;                   // a cut of this Q code is expected; -1: none
    };
    const Case cases[] = {
        {"narrow dip", {{1000, gainCode(10.0), 70}}, -1},
        {"narrow dip in the bass", {{63, gainCode(9.0), 60}, {150, gainCode(-6.0), 30}}, -1},
        {"narrow peak", {{1000, gainCode(-10.0), 70}}, 70},
        {"boost beside a cut", {{345, gainCode(-4.5), 40}, {350, gainCode(4.5), 40}}, -1},
    };
    for (const Case& c : cases) {
        IirDesignInput in = ProblemFrom({});
        in.desiredDb = IirCurveDb(c.wanted, in.freqs);
        in.count = 10;
        const IirDesignResult r = DesignIir(in);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(synth::NarrowBoosts(r.bands), 0) << c.name;
        EXPECT_EQ(synth::CancellingPairs(r.bands), 0) << c.name;
        if (c.narrowCutQ >= 0) {
            ASSERT_FALSE(r.bands.empty()) << c.name;
            const auto main = *std::min_element(r.bands.begin(), r.bands.end(),
                                                [](const auto& a, const auto& b) { return a.gain < b.gain; });
            EXPECT_NEAR(main.q, c.narrowCutQ, 1) << c.name;
            EXPECT_LE(r.rmsDb, 0.1) << c.name;
        }
    }
}

// A narrow dip near 560 Hz, as the loopback card's response has: the
// default IIR-only design once stored +14 dB at 544 Hz beside -15 dB at
// 591 Hz, a broad boost narrowed by a cut. No such pair is kept, and the
// judge itself sees that one.
TEST(IirDesign, NoBoostFightsACutBesideIt)
{
    const int boost = MaxGainCodeFor(14.0), cut = MinGainCodeFor(-15.0);
    EXPECT_EQ(synth::FightingPairs({{544, boost, PeqQCodeOf(3.8)}, {591, cut, PeqQCodeOf(7.1)}}), 1);
    EXPECT_EQ(synth::FightingPairs({{544, boost, PeqQCodeOf(3.8)}, {1500, cut, PeqQCodeOf(7.1)}}), 0);
    struct Dip {
        int freq;
        double depthDb, q;
    };
    for (const Dip d : {Dip{520, 12.0, 14.0}, Dip{560, 12.0, 14.0}, Dip{560, 15.0, 14.0}, Dip{560, 6.0, 10.0},
                        Dip{600, 12.0, 14.0}}) {
        SCOPED_TRACE(std::to_string(d.freq) + " Hz, " + std::to_string(d.depthDb) + " dB, Q " + std::to_string(d.q));
        // The default range with its fade, weighed as the engine weighs it.
        IirDesignInput in = ProblemFrom({});
        const std::vector<double> amount = AmountCurve(in.freqs, 300.0, 8000.0, {});
        for (size_t i = 0; i < in.freqs.size(); ++i) {
            in.weight[i] = ErbDensity(in.freqs[i]) * amount[i];
        }
        in.minFreq = 300.0;
        in.maxFreq = 8000.0;
        in.count = 10;
        in.desiredDb = IirCurveDb({{d.freq, MaxGainCodeFor(d.depthDb), PeqQCodeOf(d.q)}}, in.freqs);
        const IirDesignResult r = DesignIir(in);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(synth::FightingPairs(r.bands), 0);
        EXPECT_EQ(synth::NarrowBoosts(r.bands), 0);
        // Filled as far as broad boosts go: the dip's skirts, not nothing.
        const std::vector<double> drawn = IirCurveDb(r.bands, in.freqs);
        std::vector<double> left(drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            left[i] = in.desiredDb[i] - drawn[i];
        }
        EXPECT_LT(synth::ResidualRms(in.freqs, left, 300.0, 8000.0),
                  0.8 * synth::ResidualRms(in.freqs, in.desiredDb, 300.0, 8000.0));
    }
}

// Codes within the device's ranges and count; what the design predicts is
// what the device's filter maths draws.
TEST(IirDesign, CodesInRangeAndTheDeviceDrawsThePrediction)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(21);
    s.room = synth::ListeningRoom(21);
    s.delay = 0.004;
    ParamSnapshot p = DefaultSnapshot();
    p.CorrectionType = 1;
    p.iir.IirCount = 7;
    p.iir.IirMaxGain = 6.0;
    p.iir.IirMinGain = -12.0;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = 20.0;
    p.magnCorr.MaxFreq = 20000.0;
    const ResultSet r = test::RunIr(synth::SystemIr(s, kIrLength, -80.0, 2), p);
    ASSERT_TRUE(r.aeq.present);
    const auto& a = r.aeq;
    ASSERT_EQ(a.iirFreq.size(), a.iirGain.size());
    ASSERT_EQ(a.iirFreq.size(), a.iirQ.size());
    EXPECT_GE(a.iirFreq.size(), 1u);
    EXPECT_LE(a.iirFreq.size(), 7u);
    std::vector<IirBandCode> bands;
    for (size_t b = 0; b < a.iirFreq.size(); ++b) {
        EXPECT_GE(a.iirFreq[b], 20);
        EXPECT_LE(a.iirFreq[b], 20000);
        EXPECT_GE(a.iirGain[b], MinGainCodeFor(-12.0));
        EXPECT_LE(a.iirGain[b], MaxGainCodeFor(6.0));
        EXPECT_GE(a.iirQ[b], 0);
        EXPECT_LE(a.iirQ[b], 100);
        if (b > 0) {
            EXPECT_LE(a.iirFreq[b - 1], a.iirFreq[b]);
        }
        bands.push_back({a.iirFreq[b], a.iirGain[b], a.iirQ[b]});
    }
    // The device's own curves, on its own axis.
    std::vector<double> axis, device(kCurvePoints, 0.0);
    for (int i = 1; i < kCurvePoints; ++i) {
        axis.push_back(AxisFrequency(i));
    }
    for (const IirBandCode& b : bands) {
        const olvo::Curve c = olvo::test::MagnitudeCurve(BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain)));
        ASSERT_EQ(c.size(), static_cast<size_t>(kCurvePoints));
        for (int i = 1; i < kCurvePoints; ++i) {
            device[static_cast<size_t>(i)] += c[static_cast<size_t>(i)];
        }
    }
    const std::vector<double> predicted = IirCurveDb(bands, axis);
    for (size_t i = 0; i < axis.size(); i += 37) {
        // The device keeps its curves in single precision.
        EXPECT_NEAR(predicted[i], device[i + 1], 1e-3) << axis[i];
    }
}

// More bands never fit worse; the count is never exceeded.
TEST(IirDesign, MoreBandsNeverFitWorse)
{
    for (uint64_t seed : {3u, 8u}) {
        synth::System s;
        s.speaker = synth::RandomSpeaker(seed);
        s.room = synth::ListeningRoom(seed);
        s.delay = 0.004;
        ParamSnapshot p = DefaultSnapshot();
        p.CorrectionType = 1;
        p.magnCorr.AutoRange = false;
        p.magnCorr.MinFreq = 20.0;
        p.magnCorr.MaxFreq = 20000.0;
        CorrectionEngine engine;
        const synth::Table t = synth::TableOf(synth::SystemIr(s, kIrLength, -80.0, seed));
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        test::RunOnce(engine, p);
        IirDesignInput in = engine.LastDesign().iir;
        double previous = 1e300;
        for (int count = 1; count <= 12; ++count) {
            in.count = count;
            const IirDesignResult r = DesignIir(in);
            ASSERT_TRUE(r.ok);
            EXPECT_LE(r.bands.size(), static_cast<size_t>(count));
            EXPECT_LE(r.cost, previous * (1.0 + 1e-12)) << "seed " << seed << " count " << count;
            previous = r.cost;
        }
    }
}

std::vector<double> RoomIr(uint64_t seed)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(seed);
    s.room = synth::RingingRoom(seed);
    s.delay = 0.004;
    return synth::SystemIr(s, kIrLength, -60.0, seed);
}

ParamSnapshot IirOver(double lo, double hi)
{
    ParamSnapshot p = DefaultSnapshot();
    p.CorrectionType = 1;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = lo;
    p.magnCorr.MaxFreq = hi;
    return p;
}

// The FIR, solved where nothing but the least squares acts (no held
// pre-response, the desired phase kept, no bound, no rounding), reaches the
// minimum of its normal equations solved directly: on a dense log axis, and
// on a sparse one with a uniform tail that the design evaluates by FFT.
TEST(FirDesign, LeastSquaresSolveMatchesItsNormalEquations)
{
    for (bool withTail : {false, true}) {
        FirDesignInput in;
        in.taps = 256;
        if (!withTail) {
            // Dense enough for the taps, the ends of the band held too, so
            // that the problem is well posed.
            in.freqs = {0.0, 4.0, 8.0};
        }
        for (double f = 20.0; f < 24000.0; f *= std::exp2(withTail ? 1.0 / 6.0 : 1.0 / 192.0)) {
            in.freqs.push_back(f);
        }
        if (!withTail) {
            in.freqs.push_back(24000.0);
        } else {
            for (int i = 0; i <= 512; ++i) {
                in.freqs.push_back(i * 24000.0 / 512.0);
            }
        }
        for (double f : in.freqs) {
            // A smooth correction with a minimum-phase-like twist.
            const double db = 4.0 * std::sin(std::log2(std::max(f, 10.0) / 100.0)) - 2.0;
            in.desired.push_back(std::polar(std::pow(10.0, db / 20.0), -0.3 * std::sin(f / 3000.0)));
            in.weight.push_back(ErbDensity(std::max(f, 1.0)) + 0.01);
        }
        in.bound.assign(in.freqs.size(), 0.0);
        in.mode = FirDelayMode::Fixed;
        in.fixedDelay = 100.0;
        in.holdPreRinging = false;
        in.magnitudeOnly = false;
        in.quantize = false;
        const FirDesignResult r = DesignFir(in);
        ASSERT_TRUE(r.ok) << "uniform tail " << withTail;
        // The weighted squared error each reaches: the same minimum (the two
        // regularise a little differently, which moves it by a few 1e-4).
        auto error = [&](const std::vector<double>& taps) {
            const std::vector<Complex> c = FirResponse(taps, in.freqs);
            double j = 0.0;
            for (size_t k = 0; k < c.size(); ++k) {
                const Complex d = in.desired[k] * std::polar(1.0, -2.0 * kPi * in.freqs[k] / kRate * 100.0);
                j += in.weight[k] * std::norm(c[k] - d);
            }
            return j;
        };
        const double ours = error(r.taps), direct = error(synth::BaselineB5(in, 100.0));
        EXPECT_NEAR(ours, direct, 2e-3 * direct) << "uniform tail " << withTail;
    }
}

// Without phase correction the taps earlier than the latency less 1 ms are
// exactly zero: no pre-ringing at all. A phase correction keeps its
// pre-response, which it needs.
TEST(FirDesign, NoPreRingingUnlessThePhaseIsCorrected)
{
    const std::vector<double> ir = Loudspeaker(6);
    struct Case {
        double latencyMs;
        bool phaseOn;
        bool held;  // taps before latency - 1 ms all zero
    };
    for (const Case c : {Case{5.0, false, true}, Case{9.0, false, true}, Case{5.0, true, false}}) {
        ParamSnapshot p = FirDefaults();
        p.fir.AutoLatency = false;
        p.fir.Latency = c.latencyMs;
        p.phaseCorr.On = c.phaseOn;
        const ResultSet r = test::RunIr(ir, p);
        ASSERT_EQ(r.aeq.firTaps.size(), 512u);
        const size_t edge = static_cast<size_t>(std::lround((c.latencyMs - 1.0) * 48.0));
        double early = 0.0, peak = 0.0;
        for (size_t i = 0; i < r.aeq.firTaps.size(); ++i) {
            peak = std::max(peak, std::fabs(r.aeq.firTaps[i]));
            if (i < edge) {
                early = std::max(early, std::fabs(r.aeq.firTaps[i]));
            }
        }
        if (c.held) {
            EXPECT_EQ(early, 0.0) << c.latencyMs;
        } else {
            EXPECT_GT(early, 1e-4 * peak) << c.latencyMs;
        }
    }
}

// A narrow dip is not the FIR's to fill: a notch of -12 dB at Q 40 lifted
// only as far as its 1/3-octave power average (the triangular kernel of the
// engine's smoothing) falls below the response around it, by the FIR alone
// and beside the bands.
TEST(FirDesign, NarrowDipIsLiftedOnlyAsFarAsItsThirdOctaveAverage)
{
    const double f0 = 2000.0;
    const FilterSection notch = BellBand(f0, 40.0, -12.0);
    // The notch's average over 1/3 octave, weights falling linearly in Hz
    // from f0 to either edge.
    double num = 0.0, den = 0.0;
    const double lo = f0 * std::exp2(-1.0 / 6.0), hi = f0 * std::exp2(1.0 / 6.0);
    for (double f = lo; f <= hi; f += 0.25) {
        const double w = f < f0 ? (f - lo) / (f0 - lo) : (hi - f) / (hi - f0);
        const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / 48000.0), z2 = z1 * z1;
        num += w * std::norm((notch.B0 + notch.B1 * z1 + notch.B2 * z2) / (1.0 - notch.NegA1 * z1 - notch.NegA2 * z2));
        den += w;
    }
    const double averageDeficitDb = -10.0 * std::log10(num / den);
    ASSERT_GT(averageDeficitDb, 1.0);
    ASSERT_LT(averageDeficitDb, 6.0);  // narrow: filling it would lift it by 12 dB

    const std::vector<double> plain = synth::SpeakerIr(synth::RandomSpeaker(3), 0.004, kIrLength);
    std::vector<double> dipped = plain;
    synth::RunSection(notch, dipped);
    for (const int32_t type : {0, 2}) {
        ParamSnapshot p = FirDefaults();
        p.CorrectionType = type;
        p.phaseCorr.On = false;
        p.magnCorr.AutoRange = false;
        p.magnCorr.MinFreq = 300.0;
        p.magnCorr.MaxFreq = 18000.0;
        p.fir.AutoLatency = false;
        p.fir.Latency = 5.0;
        // The correction at f0 from the taps and the bands, dB.
        auto lift = [&](const std::vector<double>& ir) {
            const ResultSet r = test::RunIr(ir, p);
            std::complex<double> c = FirResponse(r.aeq.firTaps, {f0})[0];
            for (size_t b = 0; b < r.aeq.iirFreq.size(); ++b) {
                const FilterSection s = BellBand(r.aeq.iirFreq[b], PeqCodeQ(r.aeq.iirQ[b]), PeqCodeGainDb(r.aeq.iirGain[b]));
                const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f0 / 48000.0), z2 = z1 * z1;
                c *= (s.B0 + s.B1 * z1 + s.B2 * z2) / (1.0 - s.NegA1 * z1 - s.NegA2 * z2);
            }
            return 20.0 * std::log10(std::abs(c));
        };
        const double extra = lift(dipped) - lift(plain);
        std::printf("type %d: the notch lifted by %.2f dB, its 1/3-octave average %.2f dB down\n", type, extra,
                    averageDeficitDb);
        EXPECT_LE(extra, averageDeficitDb + 1.0) << type;
    }
}

// The target of a bass-only range meets the passband: its level is the
// loudspeaker's ERB-weighted dB mean over 300 Hz..18 kHz, not the mean of
// the room's raised bass.
TEST(IirDesign, BassTargetMeetsThePassband)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(9);
    s.speaker.rollOffHz = 24000.0;  // the passband reaches 18 kHz
    s.speaker.ventHz = 25.0;
    s.room.modes.push_back({90.0, 0.8, 12.0});  // the room lifts the bass broadly
    s.delay = 0.004;
    CorrectionEngine engine;
    const synth::Table t = synth::TableOf(synth::SystemIr(s, kIrLength, -80.0, 1));
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    const ResultSet r = test::RunOnce(engine, IirOver(20.0, 300.0));
    const std::vector<double>& seen = engine.LastDesign().designMagDb;
    const auto& axis = DesignAxis();
    double num = 0.0, den = 0.0, bassEnergy = 0.0, count = 0.0;
    for (size_t k = 0; k < axis.size(); ++k) {
        if (axis[k] >= 300.0 && axis[k] <= 18000.0) {
            const double w = axis[k] / (axis[k] + 228.8);
            num += w * seen[k];
            den += w;
        }
        if (axis[k] >= 20.0 && axis[k] <= 300.0) {
            bassEnergy += std::pow(10.0, seen[k] / 10.0);
            count += 1.0;
        }
    }
    EXPECT_NEAR(At(axis, r.target.magn, 100.0), num / den, 0.01);
    EXPECT_NEAR(At(axis, r.target.magn, 5000.0), num / den, 0.01);
    // The bass's own level (its energy mean) is not where the target sits.
    EXPECT_GT(std::fabs(10.0 * std::log10(bassEnergy / count) - num / den), 3.0);
}

// Bands stay inside the correction range, and nothing outside the range and
// its 1/3-octave fade weighs in the design.
TEST(IirDesign, BandsStayInsideTheRange)
{
    struct Range {
        double lo, hi;
    };
    CorrectionEngine engine;
    const synth::Table t = synth::TableOf(RoomIr(14));
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    for (const Range range : {Range{20.0, 300.0}, Range{800.0, 5000.0}, Range{40.0, 16000.0}}) {
        const ResultSet r = test::RunOnce(engine, IirOver(range.lo, range.hi));
        ASSERT_FALSE(r.aeq.iirFreq.empty()) << range.lo;
        for (int32_t f : r.aeq.iirFreq) {
            EXPECT_GE(f, range.lo) << range.lo << ".." << range.hi;
            EXPECT_LE(f, range.hi) << range.lo << ".." << range.hi;
        }
        const IirDesignInput& in = engine.LastDesign().iir;
        for (size_t i = 0; i < in.freqs.size(); ++i) {
            if (in.freqs[i] < range.lo * std::exp2(-1.0 / 3.0) || in.freqs[i] > range.hi * std::exp2(1.0 / 3.0)) {
                EXPECT_EQ(in.weight[i], 0.0) << in.freqs[i];
            }
        }
    }
}

// The designs see the response smoothed over 1/6 octave at least, however
// little the user smooths (the curves shown stay as asked); the user's wider
// smoothing wins.
TEST(IirDesign, DesignsSeeAtLeastOneSixthOctave)
{
    const std::vector<double> ir = RoomIr(15);
    const auto& axis = DesignAxis();
    auto shownOnAxis = [&](const ResultSet& r) {
        std::vector<double> out(axis.size());
        for (size_t k = 0; k < axis.size(); ++k) {
            out[k] = InterpolateUniform(r.irCs.magn, r.irC.freqLin[1], axis[k]);
        }
        return out;
    };
    struct Case {
        double userWidth, seenWidth;
    };
    for (const Case c : {Case{0.0, 1.0 / 6.0}, Case{1.0 / 12.0, 1.0 / 6.0}, Case{1.0 / 3.0, 1.0 / 3.0}}) {
        ParamSnapshot p = IirOver(20.0, 20000.0);
        p.smoothMagn.Widths = {c.userWidth};
        CorrectionEngine engine;
        const synth::Table t = synth::TableOf(ir);
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        test::RunOnce(engine, p);
        const std::vector<double> seen = engine.LastDesign().designMagDb;
        p.smoothMagn.Widths = {c.seenWidth};
        const std::vector<double> expected = shownOnAxis(test::RunIr(ir, p));
        // (Up to 20 kHz: the user's segment ends at 24 kHz, where its width
        // blends away.)
        for (size_t k = 0; k < axis.size() && axis[k] <= 20000.0; k += 7) {
            EXPECT_NEAR(seen[k], expected[k], 1e-9) << c.userWidth << " at " << axis[k];
        }
    }
}

// An edit of the wanted curve (a post-EQ band dragged down step by step)
// starts the IIR from the last design and lands no worse than a fresh
// design would, even where the edit wants a band where none was; an edit of
// the weights (the range) designs afresh. (Where the bass guard holds a
// design down, the two may settle up to a tenth of a dB apart either way.)
TEST(IirDesign, AnEditStartsFromTheLastDesign)
{
    const synth::Table t = synth::TableOf(RoomIr(16));
    // What an engine that has designed nothing before makes of p.
    const auto fresh = [&](const ParamSnapshot& p) {
        CorrectionEngine engine;
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        test::RunOnce(engine, p);
        return engine.LastDesign().iirResult;
    };
    CorrectionEngine engine;
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    ParamSnapshot p = IirOver(20.0, 20000.0);
    test::RunOnce(engine, p);
    p.postEq.Bands[3].BandOn = true;
    for (double gain = -0.5; gain >= -4.0; gain -= 0.5) {
        p.postEq.Bands[3].BandGain = gain;
        test::RunOnce(engine, p);
        EXPECT_LE(engine.LastDesign().iirResult.rmsDb, fresh(p).rmsDb + 0.1) << gain;
    }
    p.magnCorr.MinFreq = 30.0;
    test::RunOnce(engine, p);
    EXPECT_EQ(engine.LastDesign().iirResult.bands, fresh(p).bands);
}

// Needs or delays that are not finite end the scan like any other value:
// a bounded list of finite points comes back, never a scan that stalls.
TEST(Suggestions, ValuesThatAreNotFiniteEndTheScan)
{
    const auto& axis = DesignAxis();
    const size_t n = axis.size();
    struct Case {
        const char* name;
        double value;
        bool everywhere;
    };
    const Case cases[] = {{"NaN at one point", NAN, false},  {"NaN everywhere", NAN, true},
                          {"+inf at one point", INFINITY, false}, {"-inf everywhere", -INFINITY, true},
                          {"+inf everywhere", INFINITY, true}};
    for (const Case& c : cases) {
        std::vector<double> needed(n, 3.0), gd(n, 0.1);
        for (size_t i = 0; i < n; ++i) {
            if (c.everywhere || i == 300) {
                needed[i] = c.value;
                gd[i] = c.value;
            }
        }
        for (bool phase : {false, true}) {
            SuggestInputs in;
            in.freqs = axis;
            in.neededDb = needed;
            in.directNeedDb = needed;
            in.excessGroupDelayMs = gd;
            in.lo = 20.0;
            in.hi = 20000.0;
            in.maxBoost = 6.0;
            in.latencyBudgetMs = 1.0;
            in.phase = phase;
            const std::vector<CorrBand> points = SuggestPoints(in);
            EXPECT_GE(points.size(), 1u) << c.name << phase;
            EXPECT_LE(points.size(), 10u) << c.name << phase;
            for (const CorrBand& b : points) {
                EXPECT_TRUE(std::isfinite(b.CorrFreq) && std::isfinite(b.CorrAmount) && std::isfinite(b.CorrBw))
                    << c.name << phase;
            }
        }
    }
}

} // namespace
} // namespace olvo::aeq
