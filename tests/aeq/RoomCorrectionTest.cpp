// The correction a user gets with the wizard's defaults (mode 0, magnitude
// and phase correction on, Auto Range, FIR + IIR, 512 taps, Auto Latency)
// on a loudspeaker in a room that rings: the loopback card's own response
// and ringing rooms of the corpus. Judged on what reaches the listener: the
// filter's own magnitude, the whole corrected IR, and the direct sound alone,
// which a room correction must not make worse.

#include "EngineRun.h"

#include "aeq/DeviceBell.h"
#include "aeq/SpectrumMath.h"
#include "aeq/synth/Scoring.h"
#include "platform/LoopbackAudioBackend.h"

#include <gtest/gtest.h>
#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>

namespace olvo::aeq {
namespace {

using namespace synth;
using Cx = std::complex<double>;
constexpr double kFs = 48000.0;
constexpr double kPiD = 3.14159265358979323846;
constexpr size_t kIrLength = 52800;
constexpr size_t kNfft = size_t{1} << 17;

std::vector<double> Power(const std::vector<Cx>& x)
{
    std::vector<double> pw(x.size() / 2 + 1);
    for (size_t k = 0; k < pw.size(); ++k) {
        pw[k] = std::norm(x[k]);
    }
    return pw;
}

std::vector<double> LogAxis(double from, double to, double perOctave)
{
    std::vector<double> at;
    for (double f = from; f <= to; f *= std::exp2(1.0 / perOctave)) {
        at.push_back(f);
    }
    return at;
}

// The deepest dip of the filter (FIR times bands) above 2 kHz against its own
// 1/3-octave mean: a dip the ear never hears in the room but the direct
// sound carries.
double DeepestNotchDb(const std::vector<double>& taps, const std::vector<IirBandCode>& bands)
{
    const size_t n = 16384;
    const std::vector<Cx> h = Spectrum(taps.empty() ? std::vector<double>{1.0} : taps, n);
    std::vector<double> pw(n / 2 + 1);
    for (size_t k = 0; k < pw.size(); ++k) {
        pw[k] = std::norm(h[k] * BandsAt(bands, static_cast<double>(k) * kFs / static_cast<double>(n)));
    }
    const std::vector<double> at = LogAxis(2000.0, 18000.0, 384.0);
    const std::vector<double> raw = AveragedDb(pw, kFs / n, 0.0, at);
    const std::vector<double> third = AveragedDb(pw, kFs / n, 1.0 / 3.0, at);
    double deepest = 0.0;
    for (size_t i = 0; i < at.size(); ++i) {
        deepest = std::min(deepest, raw[i] - third[i]);
    }
    return deepest;
}

std::vector<double> Corrected(const std::vector<double>& ir, const std::vector<double>& taps,
                              const std::vector<IirBandCode>& bands)
{
    const std::vector<Cx> h = Spectrum(ir, kNfft);
    const std::vector<Cx> c = Spectrum(taps.empty() ? std::vector<double>{1.0} : taps, kNfft);
    std::vector<Cx> y(kNfft), out(kNfft);
    for (size_t k = 0; k < kNfft; ++k) {
        const bool negative = k > kNfft / 2;
        const double f = static_cast<double>(negative ? kNfft - k : k) * kFs / kNfft;
        const Cx b = BandsAt(bands, f);
        y[k] = h[k] * c[k] * (negative ? std::conj(b) : b);
    }
    kissfft<double>(kNfft, true).transform(y.data(), out.data());
    std::vector<double> x(kNfft);
    for (size_t i = 0; i < kNfft; ++i) {
        x[i] = out[i].real() / static_cast<double>(kNfft);
    }
    return x;
}

// 1/3-octave deviation (ERB-weighted RMS about the mean) of the whole IR.
double ThirdOctaveDeviationDb(const std::vector<double>& x)
{
    const std::vector<double> db = AveragedDb(Power(Spectrum(x, kNfft)), kFs / kNfft, 1.0 / 3.0, ScoreGrid());
    return Residual(db, PassbandLevel(db), 300.0, 18000.0);
}

struct DirectSound {
    double deviationDb = 0.0;     // 1/3 octave, 1-16 kHz, about its mean
    double excessPhaseDeg = 0.0;  // RMS over 1-10 kHz, its delay taken out
};

// The first 2.5 ms after the arrival at `centre`, and 1 ms before it, with
// half-Hann sides: what the listener hears before the room answers.
DirectSound Direct(const std::vector<double>& x, double centre)
{
    std::vector<double> g(kNfft, 0.0);
    const double a = centre - 0.001 * kFs, b = centre + 0.0025 * kFs;
    for (long i = static_cast<long>(a); i <= static_cast<long>(b); ++i) {
        if (i < 0 || i >= static_cast<long>(x.size())) {
            continue;
        }
        const double t = (static_cast<double>(i) - a) / (b - a);
        const double w = t < 0.25   ? 0.5 - 0.5 * std::cos(kPiD * t / 0.25)
                         : t > 0.75 ? 0.5 - 0.5 * std::cos(kPiD * (1.0 - t) / 0.25)
                                    : 1.0;
        g[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] * w;
    }
    const std::vector<Cx> y = Spectrum(g, kNfft);
    DirectSound d;
    const std::vector<double> db = AveragedDb(Power(y), kFs / kNfft, 1.0 / 3.0, ScoreGrid());
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < ScoreGrid().size(); ++i) {
        const double f = ScoreGrid()[i];
        if (f >= 1000.0 && f <= 16000.0) {
            num += ErbWeight(f) * db[i];
            den += ErbWeight(f);
        }
    }
    d.deviationDb = Residual(db, num / den, 1000.0, 16000.0);

    // Excess phase: the gate is short, so a coarser grid resolves it.
    const size_t m = 16384, step = kNfft / m;
    std::vector<double> mag(m / 2 + 1), wrapped(m / 2 + 1), unwrapped, minPhase;
    for (size_t k = 0; k <= m / 2; ++k) {
        const Cx v = y[k * step] * std::polar(1.0, 2.0 * kPiD * static_cast<double>(k) / m * centre);
        mag[k] = 20.0 * std::log10(std::abs(v) + 1e-30);
        wrapped[k] = std::arg(v);
    }
    Unwrap(wrapped, unwrapped);
    FftCache ffts;
    MinimumPhase(mag, ffts, minPhase);
    std::vector<double> f, e;
    for (size_t k = 0; k <= m / 2; ++k) {
        const double hz = static_cast<double>(k) * kFs / m;
        if (hz >= 1000.0 && hz <= 10000.0) {
            f.push_back(hz);
            e.push_back(unwrapped[k] - minPhase[k]);
        }
    }
    double sf = 0.0, sff = 0.0, se = 0.0, sfe = 0.0;
    const double count = static_cast<double>(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        sf += f[i];
        sff += f[i] * f[i];
        se += e[i];
        sfe += f[i] * e[i];
    }
    const double slope = (count * sfe - sf * se) / (count * sff - sf * sf), offset = (se - slope * sf) / count;
    double e2 = 0.0;
    for (size_t i = 0; i < f.size(); ++i) {
        const double r = e[i] - offset - slope * f[i];
        e2 += r * r;
    }
    d.excessPhaseDeg = std::sqrt(e2 / count) * 180.0 / kPiD;
    return d;
}

struct Measured {
    std::vector<double> ir;
    double arrival = 0.0;  // sample of the direct sound
};

Measured Loopback()
{
    Measured m;
    const std::vector<float> r = DefaultLoopbackResponse(48000);
    m.arrival = 96.0;
    m.ir.assign(kIrLength, 0.0);
    for (size_t i = 0; i < r.size(); ++i) {
        m.ir[i + 96] = r[i];
    }
    // The card's response is noiseless; a measured one never is.
    double peak = 0.0;
    for (double v : m.ir) {
        peak = std::max(peak, std::fabs(v));
    }
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0.0, peak * 1e-5);
    for (double& v : m.ir) {
        v += noise(rng);
    }
    return m;
}

Measured RingingSystem(uint64_t seed)
{
    System s;
    s.speaker = RandomSpeaker(seed * 31 + 7);
    s.room = RingingRoom(seed);
    s.delay = 0.002 + 0.001 * static_cast<double>(seed % 7);
    return {SystemIr(s, kIrLength, -60.0, seed), s.delay * kFs};
}

struct Case {
    const char* name;
    std::function<Measured()> make;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DefaultCorrection : public ::testing::TestWithParam<Case> {};

// With phase correction the filter must take out the loudspeaker's excess
// phase as the direct sound carries it, not the room's: a filter that
// inverts the room's fine structure at high frequencies notches the direct
// sound by 20-45 dB, leaves its excess phase worse than the loudspeaker's own
// and the whole response no better than uncorrected.
TEST_P(DefaultCorrection, CorrectsTheLoudspeakerAndNotTheRoomsFineDetail)
{
    const Measured m = GetParam().make();
    ParamSnapshot p = DefaultSnapshot();
    p.AeqMode = 0;
    p.CorrectionType = 2;  // FIR + IIR
    ASSERT_TRUE(p.magnCorr.On);
    ASSERT_TRUE(p.phaseCorr.On);
    const ResultSet r = test::RunIr(m.ir, p);
    ASSERT_TRUE(r.aeq.present);
    const std::vector<double>& taps = r.aeq.firTaps;
    ASSERT_FALSE(taps.empty());
    std::vector<IirBandCode> bands;
    for (size_t b = 0; b < r.aeq.iirFreq.size(); ++b) {
        bands.push_back({r.aeq.iirFreq[b], r.aeq.iirGain[b], r.aeq.iirQ[b]});
    }

    const double notch = DeepestNotchDb(taps, bands);
    const Loudspeaker speaker(m.ir);
    const double before = ScoreDesign(speaker, {}, {}, 300.0, 18000.0, false);
    const double after = ScoreDesign(speaker, taps, bands, 300.0, 18000.0, false);
    const std::vector<double> corrected = Corrected(m.ir, taps, bands);
    const double thirdBefore = ThirdOctaveDeviationDb(m.ir);
    const double thirdAfter = ThirdOctaveDeviationDb(corrected);
    const DirectSound directBefore = Direct(m.ir, m.arrival);
    const DirectSound directAfter = Direct(corrected, m.arrival + r.aeq.latencySamples);
    std::printf("%-9s latency %.2f ms  notch %5.1f dB  score %.3f -> %.3f  1/3 oct %.3f -> %.3f  "
                "direct %.3f -> %.3f dB, excess phase %.1f -> %.1f deg\n",
                GetParam().name, r.aeq.latencyMs, notch, before, after, thirdBefore, thirdAfter,
                directBefore.deviationDb, directAfter.deviationDb, directBefore.excessPhaseDeg,
                directAfter.excessPhaseDeg);

    EXPECT_GT(notch, -6.0) << "the filter notches the direct sound above 2 kHz";
    EXPECT_LT(after, 0.4 * before) << "scored on the whole IR";
    EXPECT_LT(thirdAfter, 0.5 * thirdBefore) << "the whole IR in 1/3 octave";
    EXPECT_LT(directAfter.deviationDb, 0.6 * directBefore.deviationDb) << "the direct sound";
    EXPECT_LT(directAfter.excessPhaseDeg, std::max(5.0, 0.5 * directBefore.excessPhaseDeg))
        << "the direct sound's excess phase";
}

// What a user would store, on the card and in rooms, with the defaults and
// the settings that used to give narrow boosts into dips (Max Boost 6, 256
// taps, IIR only): every boost broad, no boost fighting a cut beside it.
TEST_P(DefaultCorrection, StoresBroadBoostsAndNoCancellingPair)
{
    const Measured m = GetParam().make();
    struct Setting {
        const char* name;
        double maxBoost;
        int32_t taps, type;
    };
    for (const Setting& set : {Setting{"defaults", 20.0, 512, 2}, Setting{"Max Boost 6", 6.0, 512, 2},
                               Setting{"256 taps", 20.0, 256, 2}, Setting{"IIR only", 20.0, 512, 1}}) {
        ParamSnapshot p = DefaultSnapshot();
        p.AeqMode = 0;
        p.CorrectionType = set.type;
        p.MaxBoost = set.maxBoost;
        p.fir.Taps = set.taps;
        const ResultSet r = test::RunIr(m.ir, p);
        ASSERT_TRUE(r.aeq.present) << set.name;
        std::vector<IirBandCode> bands;
        std::printf("%-9s %-11s bands:", GetParam().name, set.name);
        for (size_t b = 0; b < r.aeq.iirFreq.size(); ++b) {
            bands.push_back({r.aeq.iirFreq[b], r.aeq.iirGain[b], r.aeq.iirQ[b]});
            std::printf(" %d Hz %+.1f dB Q %.2f;", r.aeq.iirFreq[b], PeqCodeGainDb(r.aeq.iirGain[b]),
                        PeqCodeQ(r.aeq.iirQ[b]));
        }
        if (!r.aeq.firTaps.empty()) {
            std::printf("  FIR %zu taps at %.2f ms, boost at most %+.1f dB", r.aeq.firTaps.size(), r.aeq.latencyMs,
                        BoostOvershootDb(r.aeq.firTaps, bands, 0.0));
        }
        std::printf("\n");
        EXPECT_EQ(NarrowBoosts(bands), 0) << set.name;
        EXPECT_EQ(CancellingPairs(bands), 0) << set.name;
    }
}

std::vector<Case> Cases()
{
    std::vector<Case> cases{{"loopback", Loopback}};
    static const char* const names[] = {"ringing1", "ringing2", "ringing3", "ringing4",
                                        "ringing5", "ringing6", "ringing7", "ringing8"};
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        cases.push_back({names[seed - 1], [seed] { return RingingSystem(seed); }});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WizardDefaults, DefaultCorrection, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace olvo::aeq
