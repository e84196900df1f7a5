#pragma once
// The rules of the AEQ panel's correction type, its MAGN and PHASE switches
// and the FIR options, as one plain state machine: what the channel's
// capability allows, the options that exclude one another, the taps and
// latency limits. The panel's widgets only show its state (View) and the
// window hands the changed objects to the engine after each step.

#include "aeq/AeqParamObjects.h"

#include <optional>
#include <string>

namespace olvo::wizard {

// The channel's capability: 0 none known (FIR only), 1 IIR only, 2 FIR and IIR.
enum class ChannelCapability { None = 0, IirOnly = 1, FirAndIir = 2 };

// A refused choice: the language key of the prompt and the fixed title.
struct TypeRefusal {
    std::string promptKey;
    std::string title;
};

// What a step changed, so the caller knows which objects go to the engine.
struct RuleStep {
    std::optional<TypeRefusal> refused;
    bool typeChanged = false;   // the correction type goes to the engine
    bool magnChanged = false;   // the magnitude correction object
    bool phaseChanged = false;  // the phase correction object
    bool firChanged = false;    // the FIR options
    // The phase correction cursors are to be hidden (IIR chosen or PHASE off).
    bool hidePhaseCursors = false;
    bool hideMagnCursors = false;
};

// How the panel shows the rules' state.
struct CorrectionTypeView {
    int chosenType = 0;
    bool magnChecked = true;
    bool phaseChecked = true;
    bool phaseEnabled = true;
    bool minPhaseChecked = false, minPhaseEnabled = true;
    bool linearPhaseChecked = false, linearPhaseEnabled = true;
    bool autoLatencyOn = false;
    bool minLatencyChecked = false, minErrorChecked = false;
    bool goalsEnabled = false;  // Minimize Latency and Minimize Error
    bool showMagnBlock = true, showPhaseBlock = true, showFirBlock = true, showIirBlock = false;
};

class CorrectionTypeRules {
public:
    static constexpr int kMinTaps = 256;

    // The state the rules work on: the settings' type, the two switches and
    // the FIR options of the working parameter objects.
    struct State {
        int type = 0;
        bool magnOn = true;
        bool phaseOn = true;
        aeq::AeqFir fir;
    };

    explicit CorrectionTypeRules(const State& state) : s_(state) {}
    const State& Current() const { return s_; }

    // LabelSelCorr_Click.
    RuleStep ChooseType(int index, ChannelCapability capability);
    // ToggleCorrectionOption: 0 MAGN, 1 PHASE; another index does nothing.
    RuleStep ToggleCorrection(int index, bool cursorsShown);
    RuleStep ToggleAutoLatency();
    RuleStep ToggleMinimumPhase();
    RuleStep ToggleLinearPhase();
    RuleStep ToggleMinimizeLatency();
    RuleStep ToggleMinimizeError();
    // SetLimitFIRTap: the typed taps held to 256..maxTaps; a latency above
    // the new limit lowered to it unless Auto Latency is on. `latencyBox`:
    // the latency box's number.
    RuleStep LimitTaps(double typedTaps, int maxTaps, double latencyBox);
    // A latency typed and confirmed: held to 1..limit, 2 decimals.
    RuleStep EnterLatency(double typed);
    // ShowFirOptions' exclusions, run by every step but LimitTaps and MAGN.
    void Exclusions();

    // The latency limit of a number of taps, ms (a little below 1/48 per
    // tap, so a half-way product rounds down).
    static double LatencyLimitMs(int taps);
    double MaxLatencyMs() const { return LatencyLimitMs(s_.fir.Taps); }
    CorrectionTypeView View() const;

private:
    RuleStep TogglePhaseOption(bool aeq::AeqFir::*option, bool aeq::AeqFir::*other);
    RuleStep ToggleGoal(bool aeq::AeqFir::*clicked, bool aeq::AeqFir::*other);
    State s_;
};

} // namespace olvo::wizard
