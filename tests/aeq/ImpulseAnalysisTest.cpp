#include "aeq/ImpulseAnalysis.h"

#include "aeq/SpectrumMath.h"
#include "aeq/synth/SynthBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace olvo::aeq {
namespace {

// The window curve at its edges, as defined: the outermost samples 0, each
// side fading over its share of samples with a raised cosine, 1 between.
TEST(CutWindow, CurveMatchesItsDefinitionAtTheEdges)
{
    // -20 .. 100 ms around a reference at 0: 960 and 4800 samples a side.
    const WindowCurve w = CutWindowCurve(-0.02, 0.1, 0, 25);
    ASSERT_EQ(w.gain.size(), 5762u);
    EXPECT_NEAR(w.time.front(), -0.02 - 1.0 / 48000.0, 1e-15);
    EXPECT_NEAR(w.time[1], -0.02, 1e-15);
    EXPECT_EQ(w.gain.front(), 0.0);
    EXPECT_EQ(w.gain.back(), 0.0);
    const double pi = 3.14159265358979;
    // Left fade: 240 samples; right fade: 1200 samples.
    for (int i : {1, 100, 239, 240}) {
        EXPECT_DOUBLE_EQ(w.gain[static_cast<size_t>(i)], 0.5 * (1.0 + std::cos(i * pi / 240.0 - pi))) << i;
    }
    EXPECT_DOUBLE_EQ(w.gain[241], 1.0);
    EXPECT_DOUBLE_EQ(w.gain[960 + 4800 - 1200], 1.0);
    for (int j : {0, 599, 1199}) {
        EXPECT_DOUBLE_EQ(w.gain[static_cast<size_t>(960 + 4800 - j)],
                         0.5 * (1.0 + std::cos((j + 1) * pi / 1200.0 - pi)))
            << j;
    }
    // The reference point sits at time 0.
    EXPECT_NEAR(w.time[961], 0.0, 1e-15);
}

TEST(CutWindow, TaperExtremes)
{
    const WindowCurve flat = CutWindowCurve(-0.002, 0.002, 0, 0);
    ASSERT_EQ(flat.gain.size(), 96u + 96u + 2u);
    EXPECT_EQ(flat.gain.front(), 0.0);
    EXPECT_EQ(flat.gain.back(), 0.0);
    for (size_t i = 1; i + 1 < flat.gain.size(); ++i) {
        EXPECT_EQ(flat.gain[i], 1.0);
    }
    // Taper 100: one raised-cosine half a side, 1 only beside the reference.
    const WindowCurve full = CutWindowCurve(-0.002, 0.002, 0, 100);
    int ones = 0;
    for (double g : full.gain) {
        ones += g == 1.0 ? 1 : 0;
    }
    EXPECT_EQ(ones, 2);
    EXPECT_NEAR(full.gain[48], 0.5, 1e-12);
}

// Impossible windows and tapers are refused, never drawn silently wrong.
TEST(CutWindow, RefusesNegativeSidesAndBadTapers)
{
    EXPECT_TRUE(CutWindowCurve(0.001, 0.005, 0, 25).gain.empty());   // start after the reference
    EXPECT_TRUE(CutWindowCurve(-0.005, -0.001, 0, 25).gain.empty()); // stop before it
    EXPECT_TRUE(CutWindowCurve(-0.005, 0.005, 0, 101).gain.empty());
    EXPECT_TRUE(CutWindowCurve(-0.005, 0.005, 0, -1).gain.empty());
    EXPECT_TRUE(CutWindowCurve(NAN, 0.005, 0, 25).gain.empty());
    EXPECT_TRUE(CutWindowCurve(-30.0, 30.0, 0, 25).gain.empty());    // longer than the engine takes
    std::vector<double> buf(10, 1.0);
    EXPECT_FALSE(TukeyWin(buf, 5, 5, 25));  // wrong size
    EXPECT_EQ(buf, std::vector<double>(10, 1.0));
}

struct TypedCase {
    const char* text;
    double limit;  // IrTimeFirst or IrTimeLast, s
    double expect; // ms; NAN: refused
};

TEST(CutWindow, TypedCutStartAndStopAreBroughtWithinTheirLimits)
{
    const TypedCase starts[] = {
        {"-1", -0.2, -2.0},    {"-150", -0.2, -100.0}, {"-150", -0.05, -50.0}, {"-30,1234", -0.2, -30.123},
        {"5", -0.001, -1.0},  // first -2, then raised to the axis's start
        {"", -0.2, NAN},       {"abc", -0.2, NAN},      {"1e400", -0.2, NAN},
    };
    for (const TypedCase& c : starts) {
        const PanelValue v = TypedCutStart(c.text, c.limit);
        if (std::isnan(c.expect)) {
            EXPECT_FALSE(v.value) << c.text;
            EXPECT_EQ(v.messageKey, "StrWrongValue");
            EXPECT_EQ(v.titleKey, "StrIRCutWin");
        } else {
            ASSERT_TRUE(v.value) << c.text;
            EXPECT_DOUBLE_EQ(*v.value, c.expect) << c.text;
        }
    }
    const TypedCase stops[] = {
        {"1", 1.0, 2.0}, {"600", 1.0, 500.0}, {"600", 0.25, 250.0}, {"7.5", 1.0, 7.5}, {"-", 1.0, NAN},
    };
    for (const TypedCase& c : stops) {
        const PanelValue v = TypedCutStop(c.text, c.limit);
        if (std::isnan(c.expect)) {
            EXPECT_FALSE(v.value) << c.text;
        } else {
            ASSERT_TRUE(v.value) << c.text;
            EXPECT_DOUBLE_EQ(*v.value, c.expect) << c.text;
        }
    }
}

TEST(CutWindow, TypedTaperAndDraggedMarkers)
{
    EXPECT_DOUBLE_EQ(*TypedTaper("33").value, 30.0);
    EXPECT_DOUBLE_EQ(*TypedTaper("101").value, 100.0);
    EXPECT_DOUBLE_EQ(*TypedTaper("4").value, 0.0);
    const PanelValue empty = TypedTaper("");
    EXPECT_FALSE(empty.value);
    EXPECT_EQ(empty.messageKey, "StrWrongValue");
    EXPECT_EQ(empty.titleKey, "StrLabelIRWin_3");

    const auto [start, stop] = ClampDraggedWindow(-0.001, 0.001);
    EXPECT_DOUBLE_EQ(start, -0.002);
    EXPECT_DOUBLE_EQ(stop, 0.002);

    // A taper set while Auto Win is on keeps the shown window, unless a box
    // holds no usable window.
    const ManualPair ok = PairFromBoxes("-5", "12,5");
    ASSERT_TRUE(ok.pair);
    EXPECT_DOUBLE_EQ(ok.pair->first, -0.005);
    EXPECT_DOUBLE_EQ(ok.pair->second, 0.0125);
    for (auto [a, b] : {std::pair{"", "10"}, std::pair{"-5", ""}, std::pair{"3", "3"}, std::pair{"x", "10"}}) {
        const ManualPair bad = PairFromBoxes(a, b);
        EXPECT_FALSE(bad.pair) << a << " " << b;
        EXPECT_EQ(bad.messageKey, "StrWrongValue");
    }
}

// The first strong arrival, not the loudest: a tweeter leading the woofer
// by up to 0.3 ms, and a floor bounce louder in band than the direct sound.
TEST(Reference, FirstStrongArrival)
{
    for (double lead : {0.0001, 0.0003}) {
        synth::Speaker sp = synth::RandomSpeaker(11);
        sp.tweeterLead = lead;
        const std::vector<double> direct = synth::SpeakerIr(sp, 0.005, 16384);
        FftCache ffts;
        const Reference clean = FindReference(direct, 0, ffts);
        EXPECT_NEAR(clean.sample, 240 - std::lround(lead * 48000), 8) << lead;
        synth::System sys;
        sys.speaker = sp;
        sys.delay = 0.005;
        sys.room.reflections.push_back({0.0015, 1.2, 20000.0});
        const std::vector<double> withBounce = synth::SystemIr(sys, 16384, -70.0, 3);
        EXPECT_NEAR(FindReference(withBounce, 0, ffts).sample, clean.sample, 1) << lead;
    }
}

// The automatic windows: mode 1 stops just before the floor bounce; mode 0
// runs at least 100 ms and at most 500 ms; both starts keep -2 ms or earlier.
TEST(AutoWindow, StopsBeforeTheFirstReflection)
{
    for (double bounce : {0.0015, 0.003, 0.006}) {
        synth::System sys;
        sys.speaker = synth::RandomSpeaker(5);
        sys.delay = 0.0;
        sys.room.reflections.push_back({bounce, 0.5, 8000.0});
        // Time zero at sample 0 and the last `pre` samples the negative
        // times, as the engine holds an IR.
        const std::vector<double> ir = synth::SystemIr(sys, 48000, -80.0, 9);
        FftCache ffts;
        const size_t pre = 9600;
        const std::vector<double> env = BandEnvelope(ir, ffts);
        const Reference ref = ReferenceFromEnvelope(env, pre);
        const AutoWindow w = FindAutoWindow(ir, pre, ref.sample);
        const double tr = ref.sample / 48000.0 + bounce;
        EXPECT_GE(w.stopB, tr - 0.0005) << bounce;
        EXPECT_LE(w.stopB, tr) << bounce;
        EXPECT_LE(w.startB, -0.002);
        EXPECT_LE(w.startA, -0.02 + 1e-12);
        EXPECT_GE(w.stopA, ref.sample / 48000.0 + 0.1 - 1e-9);
        EXPECT_LE(w.stopA, ref.sample / 48000.0 + 0.5 + 1e-9);
        EXPECT_GE(w.taperB, 5);
        EXPECT_LE(w.taperB, 25);
    }
}

// An exponential decay (a reverberation time) in white noise meets it where
// the decay's level, extrapolated, falls to the noise's: Lundeby's crossing,
// with the noise measured from the tail and the slope from the late decay.
TEST(AutoWindow, DecayMeetsNoiseWhereTheLevelsCross)
{
    struct Case {
        double rt60, noiseDb;  // s; noise re the decay's start
    };
    for (const Case c : {Case{0.3, -50.0}, Case{0.6, -45.0}, Case{0.8, -60.0}, Case{0.4, -30.0}}) {
        std::mt19937_64 rng(static_cast<uint64_t>(c.rt60 * 1000 - c.noiseDb));
        std::normal_distribution<double> gauss;
        const size_t n = 48000;  // 1 s
        std::vector<double> power(n);
        const double noise = std::pow(10.0, c.noiseDb / 20.0);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / 48000.0;
            const double v = gauss(rng) * std::pow(10.0, -3.0 * t / c.rt60) + noise * gauss(rng);
            power[i] = v * v;
        }
        // Where -60 dB / rt60 of decay reaches the noise.
        const double truth = -c.noiseDb / 60.0 * c.rt60;
        const double found = DecayMeetsNoise(power) / 48000.0;
        EXPECT_NEAR(found, std::min(truth, 1.0), 0.1 * truth + 0.01) << c.rt60 << " " << c.noiseDb;
    }
    // No decay at all: noise alone gives the whole length.
    std::vector<double> flat(24000, 1.0);
    EXPECT_EQ(DecayMeetsNoise(flat), 24000);
}

// A room whose first reflections come after quiet gaps, then a diffuse tail:
// mode 0's window runs on to where the tail meets the noise, not to the first
// quiet gap, and its taper comes from its own stop (mode 1's from its own).
TEST(AutoWindow, RoomWindowRunsPastQuietGapsToTheNoise)
{
    synth::System sys;
    sys.speaker = synth::RandomSpeaker(12);
    sys.delay = 0.0;
    for (double d : {0.004, 0.011, 0.019}) {
        sys.room.reflections.push_back({d, 0.4, 6000.0});
    }
    sys.room.tailRt60 = 0.5;
    sys.room.tailLevelDb = -30.0;
    sys.room.tailStart = 0.025;
    const size_t pre = 9600;
    const std::vector<double> ir = synth::SystemIr(sys, 52800, -70.0, 4);
    FftCache ffts;
    const Reference ref = ReferenceFromEnvelope(BandEnvelope(ir, ffts), pre);
    const AutoWindow w = FindAutoWindow(ir, pre, ref.sample);
    const double stop = w.stopA - ref.sample / 48000.0;
    // The tail starts 30 dB down and falls 60 dB in 0.5 s: it meets noise
    // 40 dB below it after about 0.33 s (the tail's own sample variance
    // blurs that by a few tens of ms).
    EXPECT_GT(stop, 0.25);
    EXPECT_LT(stop, 0.45);
    EXPECT_EQ(w.Taper(0), w.taperA);
    EXPECT_EQ(w.Taper(1), w.taperB);
    EXPECT_EQ(w.taperA, 25);  // a long right side keeps a quarter
    EXPECT_GT(w.reflection, 0.003);
}

} // namespace
} // namespace olvo::aeq
