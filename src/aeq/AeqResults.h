#pragma once
// What one engine report carries: every result family with its presence
// flag. A family whose flag is clear holds nothing and the reader keeps its
// previous curves. Phases are radians, group delays milliseconds, magnitudes
// dB; frequency curves are finite over their whole axis.

#include "aeq/AeqParamObjects.h"

#include <cstdint>
#include <vector>

namespace olvo::aeq {

using Curve = std::vector<double>;

// The engine's proposal for one correction: its automatic range and up to
// ten suggested points (at least one when automatic points are on).
struct CorrectionProposal {
    double AutoMinFreq = 0.0;
    double AutoMaxFreq = 0.0;
    std::vector<CorrBand> Suggestions;
    // Index of the last suggestion, -1 when there is none.
    int32_t LastSuggestion() const { return static_cast<int32_t>(Suggestions.size()) - 1; }
};

struct IrFamily {  // the measured IR
    bool present = false;
    Curve timeAxis, timeLin, timeLog;  // s, linear, dB
    Curve freqLin, freqLog;            // Hz and the log view's axis
    Curve magn, phase, phaseUnwr, groupDly;
    int32_t refOffset = 0;  // reference point, samples at 48 kHz from t = 0
};

struct IrCFamily {  // the cut IR
    bool present = false;
    Curve timeAxis, timeLin, timeLog;
    Curve aeqFreqLin, aeqFreqLog;  // the design axis of every later curve
    Curve freqLin, freqLog;        // the axis of the IR-C and IR-CS curves
    Curve magn, phase, phaseUnwr, groupDly;
};

struct IrCsFamily {  // cut and smoothed, on the IR-C axis
    bool present = false;
    Curve magn, phase, phaseUnwr, groupDly;
};

struct SingleCurve {  // on the design axis
    bool present = false;
    Curve magn;
};

struct AeqFamily {  // the designed correction and its effect
    bool present = false;
    Curve firTaps;  // coefficients as the device holds them
    std::vector<int32_t> iirFreq, iirGain, iirQ;  // Hz, gain codes, Q codes
    double latencyMs = 0.0;
    int32_t latencySamples = 0;  // the figure reported with the correction
    Curve timeAxis, timeLin, timeLog;
    Curve magn, phase, phaseUnwr, groupDly;  // on the design axis
    Curve eqTimeAxis, eqTimeLin, eqTimeLog;  // IR-C Equalized
    Curve eqMagn, eqPhase, eqPhaseUnwr, eqGroupDly;
    Curve csEqMagn, csEqPhase, csEqPhaseUnwr, csEqGroupDly;  // IR-CS Equalized
};

struct ResultSet {
    IrFamily ir;
    IrCFamily irC;
    IrCsFamily irCs;
    SingleCurve target, postEq, targetPostEq;
    AeqFamily aeq;
    SingleCurve magnAmount, phaseAmount;  // percent over the design axis

    // Readable with any report: the engine's IR window (the pairs it works
    // with and its automatic values) and its proposals for both corrections.
    IrWindow window;
    CorrectionProposal magnCorr, phaseCorr;

    bool Any() const
    {
        return ir.present || irC.present || irCs.present || target.present || postEq.present ||
               targetPostEq.present || aeq.present || magnAmount.present || phaseAmount.present;
    }
};

// The twelve curves of a verification, in the order the caller takes them.
struct VerifyCurves {
    Curve afterIr, afterIrLevel, freqLin, freqLog;
    Curve magC, phaseC, phaseUnwrC, groupDlyC;
    Curve magCS, phaseCS, phaseUnwrCS, groupDlyCS;
};

} // namespace olvo::aeq
