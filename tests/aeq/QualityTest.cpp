// The quality bench: the engine against its baselines on the seeded
// synthetic corpus. Each test prints its figures; OLVO_AEQ_CORPUS sets the
// number of systems (the goals are stated for 200).

#include "EngineRun.h"

#include "aeq/DeviceBell.h"
#include "aeq/ImpulseAnalysis.h"
#include "aeq/SpectrumMath.h"
#include "aeq/SweepDeconvolution.h"
#include "aeq/synth/Baselines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace olvo::aeq {
namespace {

using namespace synth;

int CorpusSize(int fallback)
{
    const char* v = std::getenv("OLVO_AEQ_CORPUS");
    return v ? std::max(1, std::atoi(v)) : fallback;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

constexpr size_t kIrLength = 52800;  // 1.1 s

System InRoom(uint64_t seed)
{
    System s;
    s.speaker = RandomSpeaker(seed);
    s.room = ListeningRoom(seed);
    s.delay = 0.004;
    return s;
}

System Anechoic(uint64_t seed)
{
    System s;
    s.speaker = RandomSpeaker(seed + 1000);
    s.room = QuasiAnechoicRoom(seed);
    s.delay = 0.004;
    return s;
}

std::vector<double> ErrorOf(const std::vector<double>& s, const std::vector<double>& desired)
{
    std::vector<double> e(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        e[i] = s[i] - desired[i];
    }
    return e;
}

// G3: the parametric design in code space against B1 and B2, in a room,
// ten bands, over 20 Hz..20 kHz with 1/6-octave smoothing.
TEST(Quality, IirAgainstBaselines)
{
    const int n = CorpusSize(16);
    std::vector<double> ours, b1, b2, oursBass, b2Bass, loss, b2Loss;
    double worstOvershoot = -1e9;
    for (int i = 0; i < n; ++i) {
        const System sys = InRoom(static_cast<uint64_t>(i + 1));
        ParamSnapshot p = DefaultSnapshot();
        p.CorrectionType = 1;
        p.magnCorr.AutoRange = false;
        p.magnCorr.MinFreq = 20.0;
        p.magnCorr.MaxFreq = 20000.0;
        p.smoothMagn.Widths = {0.166};
        CorrectionEngine engine;
        const Table t = TableOf(SystemIr(sys, kIrLength, -80.0, static_cast<uint64_t>(i)));
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        const ResultSet r = test::RunOnce(engine, p);
        const auto& d = engine.LastDesign();
        ASSERT_TRUE(d.iirDesigned);
        const IirDesignInput& in = d.iir;
        const auto measure = [&](const std::vector<IirBandCode>& bands, double lo, double hi) {
            return ResidualRms(in.freqs, ErrorOf(IirCurveDb(bands, in.freqs), in.desiredDb), lo, hi);
        };
        std::vector<IirBandCode> mine;
        for (size_t b = 0; b < r.aeq.iirFreq.size(); ++b) {
            mine.push_back({r.aeq.iirFreq[b], r.aeq.iirGain[b], r.aeq.iirQ[b]});
        }
        EXPECT_LE(mine.size(), 10u);
        const std::vector<IirBandCode> base1 = BaselineB1(in);
        const std::vector<IirBandCode> base2 = BaselineB2(in);
        ours.push_back(measure(mine, 20.0, 20000.0));
        b1.push_back(measure(base1, 20.0, 20000.0));
        b2.push_back(measure(base2, 20.0, 20000.0));
        oursBass.push_back(measure(mine, 20.0, 300.0));
        b2Bass.push_back(measure(base2, 20.0, 300.0));
        loss.push_back(d.iirResult.rmsDb - d.iirResult.continuousRmsDb);
        worstOvershoot = std::max(worstOvershoot, d.iirResult.overshootDb);
        // No boost beyond Max Boost, on a grid denser than the design's.
        std::vector<double> dense;
        for (double f = 20.0; f <= 24000.0; f *= std::exp2(1.0 / 200.0)) {
            dense.push_back(f);
        }
        for (double v : IirCurveDb(mine, dense)) {
            EXPECT_LE(v, p.MaxBoost + 0.05);
        }
    }
    std::printf("G3 IIR residual, %d rooms, 10 bands (dB, median / p95):\n", n);
    std::printf("  ours %.3f / %.3f   B1 %.3f / %.3f   B2 %.3f / %.3f\n", Median(ours), Percentile95(ours),
                Median(b1), Percentile95(b1), Median(b2), Percentile95(b2));
    std::printf("  ratio ours/B1 %.3f  ours/B2 %.3f   bass (20-300 Hz) ours %.3f B2 %.3f ratio %.3f\n",
                Median(ours) / Median(b1), Median(ours) / Median(b2), Median(oursBass), Median(b2Bass),
                Median(oursBass) / Median(b2Bass));
    std::printf("  quantisation loss median %.4f dB; largest overshoot %.3f dB\n", Median(loss), worstOvershoot);
    EXPECT_LE(Median(ours), 0.8 * Median(b1));
    EXPECT_LE(Median(ours), 0.9 * Median(b2));
}

// G4: the FIR against B3 (inverse then truncate) and B5 (least squares at
// the exact taps), loudspeakers measured quasi-anechoic, defaults.
TEST(Quality, FirAgainstBaselines)
{
    const int n = CorpusSize(16);
    std::vector<double> ours, b3, b5, preRing, overshoot;
    for (int i = 0; i < n; ++i) {
        const System sys = Anechoic(static_cast<uint64_t>(i + 1));
        ParamSnapshot p = DefaultSnapshot();
        p.AeqMode = 1;
        CorrectionEngine engine;
        const Table t = TableOf(SystemIr(sys, kIrLength, -80.0, static_cast<uint64_t>(i)));
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        const ResultSet r = test::RunOnce(engine, p);
        const auto& d = engine.LastDesign();
        ASSERT_TRUE(d.firDesigned);
        const FirDesignInput& in = d.fir;
        const double delay = d.firResult.delay;
        const std::vector<double> axis(in.freqs.begin(), in.freqs.begin() + kDesignPoints);
        std::vector<double> want(kDesignPoints);
        for (int k = 0; k < kDesignPoints; ++k) {
            want[static_cast<size_t>(k)] = MagDb(in.desired[static_cast<size_t>(k)]);
        }
        const auto measure = [&](const std::vector<double>& taps) {
            const std::vector<Complex> c = FirResponse(taps, axis);
            std::vector<double> e(c.size());
            for (size_t k = 0; k < c.size(); ++k) {
                e[k] = MagDb(c[k]) - want[k];
            }
            const double lo = std::max(300.0, r.magnCorr.AutoMinFreq);
            const double hi = std::min(18000.0, r.magnCorr.AutoMaxFreq);
            return ResidualRms(axis, e, lo, hi);
        };
        ours.push_back(measure(r.aeq.firTaps));
        b3.push_back(measure(BaselineB3(in, delay)));
        b5.push_back(measure(BaselineB5(in, delay)));
        preRing.push_back(PreRingingDb(r.aeq.firTaps, delay));
        overshoot.push_back(d.firResult.overshootDb);
        EXPECT_LE(d.firResult.overshootDb, 0.05);
        EXPECT_EQ(r.aeq.firTaps.size(), 512u);
        EXPECT_LE(delay, 512 - 48);
    }
    std::printf("G4 FIR residual, %d loudspeakers, 512 taps (dB, median / p95):\n", n);
    std::printf("  ours %.3f / %.3f   B3 %.3f / %.3f   B5 %.3f / %.3f\n", Median(ours), Percentile95(ours),
                Median(b3), Percentile95(b3), Median(b5), Percentile95(b5));
    std::printf("  ratio ours/B3 %.3f  ours/B5 %.3f  pre-ringing median %.1f dB p95 %.1f dB  overshoot max %.3f dB\n",
                Median(ours) / Median(b3), Median(ours) / Median(b5), Median(preRing), Percentile95(preRing),
                *std::max_element(overshoot.begin(), overshoot.end()));
    EXPECT_LE(Median(ours), 0.6 * Median(b3));
}

} // namespace
} // namespace olvo::aeq
