// The correction type, switches and FIR options as one state machine: what
// each channel capability allows, the options' exclusions, the goals of the
// automatic latency, the taps and latency limits, and the panel's blocks.
#include "wizard/formats/CorrectionTypeRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace olvo::wizard {
namespace {

using Cap = ChannelCapability;

CorrectionTypeRules::State StateOf(int type, bool magn = true, bool phase = true)
{
    CorrectionTypeRules::State s;
    s.type = type;
    s.magnOn = magn;
    s.phaseOn = phase;
    return s;
}

struct TypeCase {
    Cap capability;
    int from;
    int index;
    const char* refusedKey;  // nullptr: accepted
    const char* refusedTitle;
    bool changes;
};

TEST(CorrectionTypeRules, EachCapabilityAllowsItsTypesAndRefusesTheOthersWithTheirMessage)
{
    const TypeCase cases[] = {
        {Cap::None, 1, 0, nullptr, nullptr, true},  // FIR stays open to an unknown channel
        {Cap::None, 0, 1, "StrMsgBox_9", "IIR", false},
        {Cap::None, 0, 2, "StrMsgBox_10", "FIR", false},
        {Cap::IirOnly, 1, 0, "StrMsgBox_8", "FIR", false},
        {Cap::IirOnly, 0, 1, nullptr, nullptr, true},
        {Cap::IirOnly, 1, 2, "StrMsgBox_10", "FIR", false},
        {Cap::FirAndIir, 2, 0, nullptr, nullptr, true},
        {Cap::FirAndIir, 0, 1, nullptr, nullptr, true},
        {Cap::FirAndIir, 0, 2, nullptr, nullptr, true},
        {Cap::FirAndIir, 2, 2, nullptr, nullptr, false},  // the type in use: nothing at all
        {Cap::FirAndIir, 0, 3, nullptr, nullptr, false},  // no such type
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "capability " << static_cast<int>(c.capability) << " from " << c.from
                                        << " to " << c.index);
        CorrectionTypeRules rules(StateOf(c.from));
        const RuleStep step = rules.ChooseType(c.index, c.capability);
        ASSERT_EQ(step.refused.has_value(), c.refusedKey != nullptr);
        if (c.refusedKey != nullptr) {
            EXPECT_EQ(step.refused->promptKey, c.refusedKey);
            EXPECT_EQ(step.refused->title, c.refusedTitle);
        }
        EXPECT_EQ(step.typeChanged, c.changes);
        EXPECT_EQ(rules.Current().type, c.changes ? c.index : c.from);
    }
}

TEST(CorrectionTypeRules, IirHidesThePhaseSwitchWithoutChangingItAndFirShowsItAgain)
{
    CorrectionTypeRules rules(StateOf(0, true, true));
    RuleStep step = rules.ChooseType(1, Cap::FirAndIir);
    EXPECT_TRUE(step.hidePhaseCursors);
    CorrectionTypeView v = rules.View();
    EXPECT_TRUE(rules.Current().phaseOn);
    EXPECT_FALSE(v.phaseChecked);
    EXPECT_FALSE(v.phaseEnabled);
    EXPECT_FALSE(v.showPhaseBlock);
    EXPECT_FALSE(v.showFirBlock);
    // The disabled switch takes no click.
    EXPECT_FALSE(rules.ToggleCorrection(1, false).phaseChanged);
    rules.ChooseType(0, Cap::FirAndIir);
    v = rules.View();
    EXPECT_TRUE(v.phaseChecked);
    EXPECT_TRUE(v.phaseEnabled);
}

TEST(CorrectionTypeRules, BlocksShownByTypeAndSwitches)
{
    struct Case {
        int type;
        bool magn, phase;
        bool showMagn, showPhase, showFir, showIir;
    } const cases[] = {
        {0, true, true, true, true, true, false},  {1, true, true, true, false, false, true},
        {2, true, true, true, true, true, true},   {0, false, false, false, false, true, false},
        {2, true, false, true, false, true, true}, {1, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " magn " << c.magn << " phase " << c.phase);
        const CorrectionTypeView v = CorrectionTypeRules(StateOf(c.type, c.magn, c.phase)).View();
        EXPECT_EQ(v.showMagnBlock, c.showMagn);
        EXPECT_EQ(v.showPhaseBlock, c.showPhase);
        EXPECT_EQ(v.showFirBlock, c.showFir);
        EXPECT_EQ(v.showIirBlock, c.showIir);
    }
}

TEST(CorrectionTypeRules, ThePhaseOptionsAndAutoLatencyExcludeOneAnotherWhileThePhaseIsOff)
{
    // Switching the phase off with both phase options stored on keeps
    // Minimum Phase, and the FIR that changed goes to the engine.
    CorrectionTypeRules::State s = StateOf(0, true, true);
    s.fir.MinimumPhase = s.fir.LinearPhase = s.fir.AutoLatency = true;
    CorrectionTypeRules rules(s);
    EXPECT_FALSE(rules.View().minPhaseEnabled);
    RuleStep step = rules.ToggleCorrection(1, false);
    EXPECT_TRUE(step.phaseChanged);
    EXPECT_TRUE(step.firChanged);
    EXPECT_TRUE(rules.Current().fir.MinimumPhase);
    EXPECT_FALSE(rules.Current().fir.LinearPhase);
    EXPECT_FALSE(rules.Current().fir.AutoLatency);

    // Linear Phase on: Minimum Phase and Auto Latency off.
    step = rules.ToggleLinearPhase();
    EXPECT_TRUE(step.firChanged);
    EXPECT_TRUE(rules.Current().fir.LinearPhase);
    EXPECT_FALSE(rules.Current().fir.MinimumPhase);
    // Auto Latency on: both phase options off.
    rules.ToggleAutoLatency();
    EXPECT_TRUE(rules.Current().fir.AutoLatency);
    EXPECT_FALSE(rules.Current().fir.LinearPhase);
    EXPECT_FALSE(rules.Current().fir.MinimumPhase);

    // A type switch that runs the exclusions hands the FIR over with it.
    CorrectionTypeRules::State both = StateOf(0, true, false);
    both.fir.MinimumPhase = both.fir.LinearPhase = true;
    CorrectionTypeRules typed(both);
    step = typed.ChooseType(2, Cap::FirAndIir);
    EXPECT_TRUE(step.typeChanged);
    EXPECT_TRUE(step.firChanged);
    EXPECT_FALSE(typed.Current().fir.LinearPhase);

    // With the phase on, the phase options take no click and keep their values.
    CorrectionTypeRules::State on = StateOf(0, true, true);
    on.fir.LinearPhase = true;
    CorrectionTypeRules locked(on);
    EXPECT_FALSE(locked.ToggleMinimumPhase().firChanged);
    EXPECT_TRUE(locked.Current().fir.LinearPhase);
}

TEST(CorrectionTypeRules, AClickNeverLeavesBothGoalsOff)
{
    struct Case {
        bool latency, error;
        bool afterLatencyClick[2];
        bool afterErrorClick[2];
    } const cases[] = {
        {true, true, {false, true}, {true, false}},
        {true, false, {false, true}, {true, true}},
        {false, true, {true, true}, {true, false}},
        {false, false, {true, false}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.latency << c.error);
        CorrectionTypeRules::State s = StateOf(0, true, true);
        s.fir.AutoLatency = true;
        s.fir.MinimizeLatency = c.latency;
        s.fir.MinimizeError = c.error;
        CorrectionTypeRules a(s), b(s);
        a.ToggleMinimizeLatency();
        EXPECT_EQ(a.Current().fir.MinimizeLatency, c.afterLatencyClick[0]);
        EXPECT_EQ(a.Current().fir.MinimizeError, c.afterLatencyClick[1]);
        b.ToggleMinimizeError();
        EXPECT_EQ(b.Current().fir.MinimizeLatency, c.afterErrorClick[0]);
        EXPECT_EQ(b.Current().fir.MinimizeError, c.afterErrorClick[1]);
    }
    // Without Auto Latency the goals take no click.
    CorrectionTypeRules::State s = StateOf(0);
    s.fir.AutoLatency = false;
    CorrectionTypeRules r(s);
    EXPECT_FALSE(r.ToggleMinimizeLatency().firChanged);
    EXPECT_FALSE(r.View().goalsEnabled);
}

TEST(CorrectionTypeRules, TapsAndLatencyLimits)
{
    struct Case {
        double typedTaps;
        bool autoLatency;
        double latencyBox;
        int taps;
        double limit;
        double latency;
    } const cases[] = {
        {100, false, 2.0, 256, 4.3, 5.0},   // the lower bound wins
        {1000, false, 2.0, 512, 9.7, 5.0},
        {300, false, 2.0, 300, 5.2, 5.0},
        {276, false, 2.0, 276, 4.7, 5.0},   // a half-way product rounds down
        {256, false, 5.0, 256, 4.3, 4.3},   // a latency above the new limit comes down
        {256, true, 5.0, 256, 4.3, 5.0},    // unless the engine chooses it
        {300.5, false, 2.0, 300, 5.2, 5.0}, // halves to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "taps " << c.typedTaps << " auto " << c.autoLatency);
        CorrectionTypeRules::State s = StateOf(0);
        s.fir.AutoLatency = c.autoLatency;
        s.fir.Latency = 5.0;
        CorrectionTypeRules r(s);
        EXPECT_TRUE(r.LimitTaps(c.typedTaps, 512, c.latencyBox).firChanged);
        EXPECT_EQ(r.Current().fir.Taps, c.taps);
        EXPECT_DOUBLE_EQ(r.MaxLatencyMs(), c.limit);
        EXPECT_DOUBLE_EQ(r.Current().fir.Latency, c.latency);
    }

    struct Latency {
        double typed;
        bool phaseOn;
        double latency;
    } const latencies[] = {{0.5, false, 1.0}, {12.0, false, 9.7}, {3.456, true, 3.46}};
    for (const Latency& c : latencies) {
        SCOPED_TRACE(testing::Message() << "latency " << c.typed);
        CorrectionTypeRules::State s = StateOf(0, true, c.phaseOn);
        s.fir.AutoLatency = true;
        s.fir.MinimumPhase = true;
        CorrectionTypeRules r(s);
        r.EnterLatency(c.typed);
        EXPECT_DOUBLE_EQ(r.Current().fir.Latency, c.latency);
        EXPECT_FALSE(r.Current().fir.AutoLatency);
        // With the phase correction off a typed latency ends the phase options.
        EXPECT_EQ(r.Current().fir.MinimumPhase, c.phaseOn);
    }
}

} // namespace
} // namespace olvo::wizard
