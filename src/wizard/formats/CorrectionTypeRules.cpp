/*
 * Holds the AEQ panel's correction type, MAGN and PHASE switches and FIR options in one State that
 * only the step methods change. Each step returns a RuleStep flagging what changed, so the caller
 * sends just those objects to the engine. Most FIR steps end in Exclusions, which, while PHASE is
 * off, leaves at most one of Minimum Phase, Linear Phase and Auto Latency on. View derives every
 * check, enabled flag and visible block from the same State.
 */
#include "wizard/formats/CorrectionTypeRules.h"

#include "aeq/ImpulseAnalysis.h"

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

// (taps - 48) times about 1/48 ms per tap, rounded to one decimal: 256 taps give 208 × 0.0208333 ≈
// 4.33, so 4.3 ms, and 48 taps give 0.
double CorrectionTypeRules::LatencyLimitMs(int taps) { return aeq::RoundDecimals((taps - 48) * 0.0208333333333333, 1); }

// Index 0, 1 and 2 are the types View shows as the FIR block only, the IIR block only, and both. A
// refusal leaves the state untouched and only fills step.refused for the caller's message box.
RuleStep CorrectionTypeRules::ChooseType(int index, ChannelCapability capability)
{
    RuleStep step;
    // FIR stays open to a channel of unknown capability: the channel-limits
    // refresh falls back to it.
    if (index == 0 && capability == ChannelCapability::IirOnly) {
        step.refused = TypeRefusal{"StrMsgBox_8", "FIR"};
    } else if (index == 1 && capability == ChannelCapability::None) {
        step.refused = TypeRefusal{"StrMsgBox_9", "IIR"};
    } else if (index == 2 && capability != ChannelCapability::FirAndIir) {
        step.refused = TypeRefusal{"StrMsgBox_10", "FIR"};
    } else if (index < 0 || index > 2) {
        return step;
    }
    // Reselecting the type already in force, or a refused choice, changes nothing and sends
    // nothing to the engine.
    if (step.refused || index == s_.type) {
        return step;
    }
    const aeq::AeqFir before = s_.fir;
    s_.type = index;
    step.typeChanged = true;
    // Choosing IIR hides the phase cursors, since View disables PHASE and hides its block for type
    // 1.
    step.hidePhaseCursors = index == 1;
    Exclusions();
    // The exclusions may have changed the FIR; the engine must hold what the
    // panel shows, so the FIR goes with the type.
    step.firChanged = !(before == s_.fir);
    return step;
}

RuleStep CorrectionTypeRules::ToggleCorrection(int index, bool cursorsShown)
{
    RuleStep step;
    if (index == 0) {
        s_.magnOn = !s_.magnOn;
        step.magnChanged = true;
        // The MAGN cursors are hidden only when the switch has just gone off while they were
        // shown.
        step.hideMagnCursors = !s_.magnOn && cursorsShown;
    } else if (index == 1) {
        // The switch is disabled while the type is IIR.
        if (s_.type == 1) {
            return step;
        }
        s_.phaseOn = !s_.phaseOn;
        step.phaseChanged = true;
        step.hidePhaseCursors = !s_.phaseOn && cursorsShown;
        const aeq::AeqFir before = s_.fir;
        // Turning PHASE off lets the exclusions act, which may clear FIR options set while PHASE
        // was on.
        Exclusions();
        step.firChanged = !(before == s_.fir);
    }
    return step;
}

// Priority while PHASE is off is Minimum Phase, then Linear Phase, then Auto Latency: with all
// three on, only Minimum Phase stays. With PHASE on the options are left as they are.
void CorrectionTypeRules::Exclusions()
{
    if (s_.phaseOn) {
        return;
    }
    aeq::AeqFir& f = s_.fir;
    if (f.MinimumPhase) {
        f.LinearPhase = false;
        f.AutoLatency = false;
    } else if (f.LinearPhase) {
        f.MinimumPhase = false;
        f.AutoLatency = false;
    } else if (f.AutoLatency) {
        f.MinimumPhase = false;
        f.LinearPhase = false;
    }
}

RuleStep CorrectionTypeRules::ToggleAutoLatency()
{
    aeq::AeqFir& f = s_.fir;
    f.AutoLatency = !f.AutoLatency;
    // Clearing both phase options first keeps Auto Latency on; otherwise Exclusions would keep a
    // set phase option and turn Auto Latency straight back off.
    if (!s_.phaseOn && f.AutoLatency) {
        f.LinearPhase = false;
        f.MinimumPhase = false;
    }
    Exclusions();
    RuleStep step;
    step.firChanged = true;
    return step;
}

RuleStep CorrectionTypeRules::TogglePhaseOption(bool aeq::AeqFir::*option, bool aeq::AeqFir::*other)
{
    RuleStep step;
    // While PHASE is on, View disables both phase options, so a click does nothing here.
    if (s_.phaseOn) {
        return step;
    }
    aeq::AeqFir& f = s_.fir;
    f.*option = !(f.*option);
    if (f.*option) {
        f.*other = false;
        f.AutoLatency = false;
    }
    Exclusions();
    step.firChanged = true;
    return step;
}

RuleStep CorrectionTypeRules::ToggleMinimumPhase()
{
    return TogglePhaseOption(&aeq::AeqFir::MinimumPhase, &aeq::AeqFir::LinearPhase);
}

RuleStep CorrectionTypeRules::ToggleLinearPhase()
{
    return TogglePhaseOption(&aeq::AeqFir::LinearPhase, &aeq::AeqFir::MinimumPhase);
}

namespace {

// A click never leaves both goals off: clicking the only one on moves the
// check to the other.
void Goal(bool& clicked, bool& other)
{
    // With the other goal on, the click just flips this one, so both may end up on; with the other
    // off, a checked goal hands its check over instead of going blank.
    if (other) {
        clicked = !clicked;
    } else if (clicked) {
        clicked = false;
        other = true;
    } else {
        clicked = true;
    }
}

} // namespace

RuleStep CorrectionTypeRules::ToggleGoal(bool aeq::AeqFir::*clicked, bool aeq::AeqFir::*other)
{
    RuleStep step;
    // The goals apply, and View enables them, only with Auto Latency on.
    if (!s_.fir.AutoLatency) {
        return step;
    }
    Goal(s_.fir.*clicked, s_.fir.*other);
    Exclusions();
    step.firChanged = true;
    return step;
}

RuleStep CorrectionTypeRules::ToggleMinimizeLatency()
{
    return ToggleGoal(&aeq::AeqFir::MinimizeLatency, &aeq::AeqFir::MinimizeError);
}

RuleStep CorrectionTypeRules::ToggleMinimizeError()
{
    return ToggleGoal(&aeq::AeqFir::MinimizeError, &aeq::AeqFir::MinimizeLatency);
}

RuleStep CorrectionTypeRules::LimitTaps(double typedTaps, int maxTaps, double latencyBox)
{
    double taps = typedTaps;
    if (taps > maxTaps) {
        taps = maxTaps;
    }
    // The lower bound is tested last, so it wins.
    if (taps < kMinTaps) {
        taps = kMinTaps;
    }
    aeq::AeqFir& f = s_.fir;
    f.Taps = static_cast<int32_t>(aeq::RoundDecimals(taps, 0));
    const double limit = LatencyLimitMs(f.Taps);
    // The test uses the latency box's number, not the stored latency; with Auto Latency on the
    // latency is left as it is.
    if (!f.AutoLatency && latencyBox > limit) {
        f.Latency = aeq::RoundDecimals(limit, 2);
    }
    RuleStep step;
    step.firChanged = true;
    return step;
}

RuleStep CorrectionTypeRules::EnterLatency(double typed)
{
    double v = typed;
    const double limit = MaxLatencyMs();
    if (v > limit) {
        v = limit;
    }
    // The lower bound is tested last: when the taps' limit is under 1 ms, 1 ms is stored anyway.
    if (v < 1.0) {
        v = 1.0;
    }
    aeq::AeqFir& f = s_.fir;
    f.Latency = aeq::RoundDecimals(v, 2);
    // A typed latency is a manual one: Auto Latency goes off, and with PHASE off so do both phase
    // options.
    f.AutoLatency = false;
    if (!s_.phaseOn) {
        f.MinimumPhase = false;
        f.LinearPhase = false;
    }
    Exclusions();
    RuleStep step;
    step.firChanged = true;
    return step;
}

CorrectionTypeView CorrectionTypeRules::View() const
{
    CorrectionTypeView v;
    const aeq::AeqFir& f = s_.fir;
    v.chosenType = s_.type;
    v.magnChecked = s_.magnOn;
    v.phaseEnabled = s_.type != 1;
    v.phaseChecked = s_.phaseOn && s_.type != 1;
    v.minPhaseEnabled = v.linearPhaseEnabled = !s_.phaseOn;
    v.minPhaseChecked = !s_.phaseOn && f.MinimumPhase;
    v.linearPhaseChecked = !s_.phaseOn && f.LinearPhase;
    v.autoLatencyOn = f.AutoLatency;
    v.goalsEnabled = f.AutoLatency;
    v.minLatencyChecked = f.AutoLatency && f.MinimizeLatency;
    v.minErrorChecked = f.AutoLatency && f.MinimizeError;
    v.showMagnBlock = s_.magnOn;
    v.showPhaseBlock = s_.phaseOn && s_.type != 1;
    v.showFirBlock = s_.type != 1;
    v.showIirBlock = s_.type != 0;
    return v;
}

} // namespace olvo::wizard
