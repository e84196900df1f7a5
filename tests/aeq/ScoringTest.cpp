// The quality yardstick itself: a score that a broken design can pass proves
// nothing about the engine. Hand-made filters with known answers.

#include "aeq/DeviceBell.h"
#include "aeq/synth/Baselines.h"
#include "aeq/synth/Scoring.h"
#include "aeq/synth/SynthBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace olvo::aeq {
namespace {

using namespace synth;

// A loudspeaker without a room: 8192 samples, enough for 6 Hz bins.
const std::vector<double>& SpeakerAlone()
{
    static const std::vector<double> ir = [] {
        Speaker s;
        s.ventHz = 90.0;
        s.highPassOrder = 2;
        return SpeakerIr(s, 0.002, 8192);
    }();
    return ir;
}

int GainCode(double db) { return static_cast<int>(std::lround((db + 15.0) * 2.0)); }

struct LevelCase {
    const char* name;
    double gain;  // of a one-tap filter
    bool passes;
};

class ScoreLevel : public ::testing::TestWithParam<LevelCase> {};

// However flat a silent or attenuated filter leaves the response, its
// passband misses the target's level, and the score fails it; within half a
// decibel it counts as the loudspeaker's own.
TEST_P(ScoreLevel, FailsAFilterThatMissesTheTargetLevel)
{
    const LevelCase& c = GetParam();
    const Loudspeaker speaker(SpeakerAlone());
    const std::vector<double> taps{c.gain};
    const double score = ScoreDesign(speaker, taps, {}, 300.0, 18000.0, false);
    const double wide = ScoreWideband(speaker, taps, {}, 300.0, 18000.0);
    if (c.passes) {
        EXPECT_NEAR(score, ScoreDesign(speaker, {}, {}, 300.0, 18000.0, false), 1e-9);
        EXPECT_TRUE(std::isfinite(wide));
    } else {
        EXPECT_EQ(score, std::numeric_limits<double>::infinity());
        EXPECT_EQ(wide, std::numeric_limits<double>::infinity());
    }
    if (c.gain > 0.0) {
        EXPECT_NEAR(LevelOffsetDb(speaker, taps, {}), 20.0 * std::log10(c.gain), 1e-9);
    } else {
        EXPECT_LT(LevelOffsetDb(speaker, taps, {}), -100.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreLevel,
                         ::testing::Values(LevelCase{"silent", 0.0, false}, LevelCase{"down60dB", 1e-3, false},
                                           LevelCase{"down0p6dB", std::pow(10.0, -0.6 / 20.0), false},
                                           LevelCase{"up0p6dB", std::pow(10.0, 0.6 / 20.0), false},
                                           LevelCase{"down0p4dB", std::pow(10.0, -0.4 / 20.0), true},
                                           LevelCase{"unity", 1.0, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.name); });

// A silent filter's pre-ringing is no figure that passes a limit.
TEST(Scoring, ASilentFilterHasNoPassingPreRinging)
{
    EXPECT_EQ(PreRingingDb(std::vector<double>(512, 0.0), 240.0), std::numeric_limits<double>::infinity());
    std::vector<double> clean(512, 0.0);
    clean[240] = 1.0;
    EXPECT_EQ(PreRingingDb(clean, 240.0), -std::numeric_limits<double>::infinity());
}

// Damage outside the range is invisible to the in-range score and shows in
// the wide one; a filter that leaves everything as it was scores there as
// the uncorrected response does.
TEST(Scoring, TheWideScoreSeesDamageOutsideTheRange)
{
    const Loudspeaker speaker(SpeakerAlone());
    const std::vector<IirBandCode> cutInTheBass{{40, GainCode(-12.0), 40}};
    const double inside = ScoreDesign(speaker, {}, {}, 300.0, 18000.0, false);
    EXPECT_NEAR(ScoreDesign(speaker, {}, cutInTheBass, 300.0, 18000.0, false), inside, 0.02);
    const double wideBefore = ScoreWideband(speaker, {}, {}, 300.0, 18000.0);
    const double wideAfter = ScoreWideband(speaker, {}, cutInTheBass, 300.0, 18000.0);
    EXPECT_GT(wideAfter, wideBefore + 0.3);
}

// The boost of the whole correction, from the taps and the bands: a one-tap
// filter of 2 (6.02 dB) and a bell whose peak is its gain.
TEST(Scoring, OvershootComesFromTheTapsAndTheBands)
{
    EXPECT_NEAR(BoostOvershootDb({2.0}, {}, 6.0), 20.0 * std::log10(2.0) - 6.0, 1e-9);
    EXPECT_NEAR(BoostOvershootDb({}, {{1000, GainCode(6.0), 20}}, 3.0), 3.0, 0.05);
    EXPECT_NEAR(BoostOvershootDb({2.0}, {{1000, GainCode(6.0), 20}}, 12.0), 0.02, 0.05);
    EXPECT_LT(BoostOvershootDb({1.0}, {{1000, GainCode(-6.0), 20}}, 0.0), 1e-9);
}

struct BandsCase {
    const char* name;
    std::vector<IirBandCode> bands;
    int narrowBoosts;
    int cancellingPairs;
};

class BandRules : public ::testing::TestWithParam<BandsCase> {};

// Boosts no narrower than Q 4 (the table's code 40); cuts of any Q; a
// boost and a cut close together whose sum stays within 1 dB cancel.
TEST_P(BandRules, CountsNarrowBoostsAndCancellingPairs)
{
    const BandsCase& c = GetParam();
    EXPECT_EQ(NarrowBoosts(c.bands), c.narrowBoosts);
    EXPECT_EQ(CancellingPairs(c.bands), c.cancellingPairs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandRules,
    ::testing::Values(BandsCase{"broadBoost", {{500, GainCode(6.0), 40}}, 0, 0},
                      BandsCase{"narrowBoost", {{500, GainCode(4.5), 50}}, 1, 0},
                      BandsCase{"narrowCut", {{500, GainCode(-9.0), 90}}, 0, 0},
                      BandsCase{"zeroGainNarrow", {{500, GainCode(0.0), 90}}, 0, 0},
                      BandsCase{"cancellingPair", {{345, GainCode(-4.5), 40}, {350, GainCode(4.5), 40}}, 0, 1},
                      BandsCase{"pairOctaveApart", {{500, GainCode(-4.5), 40}, {1000, GainCode(4.5), 40}}, 0, 0},
                      BandsCase{"pairThatShapes", {{400, GainCode(-6.0), 60}, {480, GainCode(6.0), 30}}, 0, 0}),
    [](const ::testing::TestParamInfo<BandsCase>& i) { return std::string(i.param.name); });

// Where the loudspeaker lies below the target (its own roll-off), a bass
// boost that overshoots the target shows as a lift; no bands leave it below.
TEST(Scoring, LiftAboveTheTargetWhereTheLoudspeakerLayBelow)
{
    const Loudspeaker speaker(SpeakerAlone());
    EXPECT_LT(LiftAboveTargetDb(speaker, {}, 20.0, 300.0), 0.0);
    const std::vector<IirBandCode> boost{{70, GainCode(15.0), 16}, {70, GainCode(15.0), 16}};
    EXPECT_GT(LiftAboveTargetDb(speaker, boost, 20.0, 300.0), 5.0);
}

} // namespace
} // namespace olvo::aeq
