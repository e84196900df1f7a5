#pragma once
// The wizard's engine: the work state's owner (WizardContext::aeqState) for
// the correction page, and the engine's own sweep deconvolution, IR spectrum
// and verification for the measurement and the verify plots.

#include "wizard/state/WizardEngine.h"

namespace olvo::wizard {

class WizardContext;

class AeqWizardEngine final : public WizardEngine {
public:
    explicit AeqWizardEngine(WizardContext& context) : context_(context) {}

    void ResetWorkState() override;
    void GiveResponse(const IrResponse& ir) override;
    int AeqMode() const override;
    int CorrectionType() const override;
    void SelectCorrectionType(int type) override;
    void LimitFirTaps(int maxTaps) override;
    void LimitIirBands(int maxBands) override;
    void SetIirLimits(int sampleRate, double upper, double lower) override;
    CorrectionSource LastDesign() const override;
    bool PlotsReady() const override;
    void Close() override;

    std::vector<double> DeconvolveSweep(const MeasureRecording& recording) const override;
    std::optional<IrResponse> IrToSpectrum(const std::vector<double>& samples) const override;
    std::optional<VerifyAnalysis> Verify(std::span<const double> samples, int aeqMode,
                                         ItemAnalysis& item) const override;

private:
    WizardContext& context_;
};

} // namespace olvo::wizard
