/*
 * Passes the work-state calls of the wizard engine interface on to the context's aeqState, and
 * runs the engine's own signal steps for the measurement and verify plots. Those steps turn a
 * recorded sweep into an impulse response, turn impulse samples into a spectrum at a fixed 48 kHz,
 * and compute the verify curves. A failed deconvolution throws runtime_error, while a failed
 * spectrum or verification returns nullopt.
 */
#include "wizard/state/AeqWizardEngine.h"

#include "aeq/CorrectionEngine.h"
#include "aeq/SpectrumMath.h"
#include "aeq/SweepDeconvolution.h"
#include "platform/AsioMeasureObject.h"
#include "wizard/state/WizardContext.h"

#include <stdexcept>

namespace olvo::wizard {

namespace {

constexpr double kIrRate = 48000.0;

} // namespace

void AeqWizardEngine::ResetWorkState()
{
    WizardContext& c = context_;
    // The model code is only asked for when a device is linked (device 1 or above); with none
    // linked, the reset gets model 0.
    const int16_t model = c.link.device >= 1 ? static_cast<int16_t>(c.ModelCode()) : int16_t{0};
    // The reset's off text is the first on/off caption, or "OFF" when there are no captions.
    const std::string off = c.texts.onOff.isEmpty() ? std::string("OFF") : c.texts.onOff.front().toStdString();
    c.aeqState.Reset({model, off});
}

void AeqWizardEngine::GiveResponse(const IrResponse& ir) { context_.aeqState.GiveResponse(ir); }

int AeqWizardEngine::AeqMode() const { return static_cast<int>(context_.aeqState.Working().AeqMode); }

int AeqWizardEngine::CorrectionType() const { return static_cast<int>(context_.aeqState.Working().CorrectionType); }

void AeqWizardEngine::SelectCorrectionType(int type) { context_.aeqState.SelectCorrectionType(type); }

void AeqWizardEngine::LimitFirTaps(int maxTaps) { context_.aeqState.LimitFirTaps(maxTaps); }

void AeqWizardEngine::LimitIirBands(int maxBands) { context_.aeqState.LimitIirBands(maxBands); }

void AeqWizardEngine::SetIirLimits(int sampleRate, double upper, double lower)
{
    context_.aeqState.SetIirLimits(sampleRate, upper, lower);
}

CorrectionSource AeqWizardEngine::LastDesign() const { return context_.aeqState.LastDesign(); }

bool AeqWizardEngine::PlotsReady() const { return context_.aeqState.PlotsReady(); }

void AeqWizardEngine::Close() { context_.aeqState.Close(); }

std::vector<double> AeqWizardEngine::DeconvolveSweep(const MeasureRecording& r) const
{
    // A sweep of 48000 samples needs at least 48001 recorded samples; a recording of equal length
    // also throws.
    if (r.sweep.empty() || r.recorded.size() <= r.sweep.size())
        throw std::runtime_error("the recording is shorter than the sweep.");
    aeq::Sweep played;
    played.signal.assign(r.sweep.begin(), r.sweep.end());
    played.rate = r.sampleRate;
    played.sweepLength = r.sweep.size();
    // The recording is copied into a vector of doubles, and the played sweep carries its own rate
    // and length into the deconvolution.
    const aeq::Deconvolved d = aeq::Deconvolve(std::vector<double>(r.recorded.begin(), r.recorded.end()), played);
    if (d.ir.empty())
        throw std::runtime_error("the recording is too long for the engine.");
    // The response from the sweep's start on, as long as what was recorded
    // beyond the sweep: the card's latency stays in front, the reference
    // search takes it out.
    const size_t length = std::min(d.ir.size(), r.recorded.size() - r.sweep.size());
    // Example: 60000 samples recorded against a 48000-sample sweep keeps at most 12000 response
    // samples, or fewer when the deconvolved response is shorter.
    return {d.ir.begin(), d.ir.begin() + static_cast<std::ptrdiff_t>(length)};
}

std::optional<IrResponse> AeqWizardEngine::IrToSpectrum(const std::vector<double>& samples) const
{
    IrResponse ir;
    // An empty frequency axis counts as a failure, just as a false return does.
    if (!aeq::IrToSpectrum(samples, kIrRate, ir.frequency, ir.magnitude, ir.phase) || ir.frequency.empty())
        return std::nullopt;
    return ir;
}

std::optional<VerifyAnalysis> AeqWizardEngine::Verify(std::span<const double> samples, int aeqMode,
                                                      ItemAnalysis& item) const
{
    const aeq::VerifyCurves v = aeq::Verify(samples, aeqMode, item.irWindow, item.smoothMagn, item.smoothPhase);
    // If either the corrected response or the linear frequency axis is empty, the whole analysis
    // is nullopt.
    if (v.afterIr.empty() || v.freqLin.empty())
        return std::nullopt;
    return VerifyAnalysis{v.afterIr, v.afterIrLevel, v.freqLin, v.freqLog, v.magC, v.phaseC, v.phaseUnwrC,
                          v.groupDlyC, v.magCS, v.phaseCS, v.phaseUnwrCS, v.groupDlyCS};
}

} // namespace olvo::wizard
