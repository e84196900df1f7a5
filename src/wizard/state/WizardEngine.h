#pragma once
// What the wizard's pages need of the correction engine: the work state's
// answers and changes (the AEQ page and the window), the measurement's
// deconvolution and the IR's spectrum (the measure page), and the
// verification of a new measurement (the listen page's verify plots). The
// pages take it by reference when they are made, so a page without an
// engine does not build; AeqWizardEngine is the one over the engine.

#include "aeq/AeqParamObjects.h"
#include "wizard/state/CorrectionUpload.h"
#include "wizard/formats/IrStateFile.h"

#include <optional>
#include <span>
#include <vector>

namespace olvo {
struct MeasureRecording;
} // namespace olvo

namespace olvo::wizard {

// The analysis settings of a stored item: how its IR was cut and smoothed.
struct ItemAnalysis {
    aeq::IrWindow irWindow;
    aeq::Smoothing smoothMagn, smoothPhase;
};

// The engine's twelve results of a verification, phases in radians.
struct VerifyAnalysis {
    std::vector<double> afterIr, afterIrLevel;   // linear, dB
    std::vector<double> freqLin, freqLog;        // Hz, log10 Hz
    std::vector<double> magC, phaseC, unwrappedC, groupDelayC;
    std::vector<double> magCS, phaseCS, unwrappedCS, groupDelayCS;
};

class WizardEngine {
public:
    virtual ~WizardEngine() = default;

    // ---- The correction page's work state ----
    // The window's reset: every group from the state files, the start-up set
    // handed to the engine.
    virtual void ResetWorkState() = 0;
    // The response in use becomes the engine's.
    virtual void GiveResponse(const IrResponse& ir) = 0;
    virtual int AeqMode() const = 0;
    virtual int CorrectionType() const = 0;
    virtual void SelectCorrectionType(int type) = 0;
    // The design held to the channel's maxima and the IIR design's limits.
    virtual void LimitFirTaps(int maxTaps) = 0;
    virtual void LimitIirBands(int maxBands) = 0;
    virtual void SetIirLimits(int sampleRate, double upper, double lower) = 0;
    // The last design as the upload takes it.
    virtual CorrectionSource LastDesign() const = 0;
    // A plot refresh has run since the reset.
    virtual bool PlotsReady() const = 0;
    // The state files written back, then the engine ends.
    virtual void Close() = 0;

    // ---- Measurement ----
    // A recording into its impulse response from the moment the sweep
    // started; runs on the measurement's worker thread and throws with the
    // cause when it cannot.
    virtual std::vector<double> DeconvolveSweep(const MeasureRecording& recording) const = 0;
    // Samples at 48 kHz into frequency (Hz), magnitude (dB) and phase
    // (degrees); nothing for samples the engine cannot take.
    virtual std::optional<IrResponse> IrToSpectrum(const std::vector<double>& samples) const = 0;
    // A verify measurement analysed in `aeqMode` as the stored item was (the
    // item's IR window takes the automatic window found); nothing when the
    // engine cannot.
    virtual std::optional<VerifyAnalysis> Verify(std::span<const double> samples, int aeqMode,
                                                 ItemAnalysis& item) const = 0;
};

} // namespace olvo::wizard
