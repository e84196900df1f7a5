#pragma once
// LoadEdit: a stored AEQ (read before by the listen page's reader or the
// project reader into a staging set) becomes the correction page's work:
// its IR, every parameter object, the row tables behind the grids, the
// preset choices and the boxes, each handed to the engine in a fixed order.
// The staging is only read, so a second load gives the same page.
//
// Staged counts are checked against their tables, and the IR against the
// most points an IR file holds, before anything changes (a staging that
// does not fit is refused whole); a preset index outside its list keeps the
// first preset, marked as changed.

#include "aeq/AeqParamObjects.h"
#include "aeq/GridRowTable.h"
#include "wizard/formats/AeqItemFile.h"
#include "wizard/state/AeqWorkStateOwner.h"

#include <QString>

#include <string>
#include <vector>

namespace olvo::wizard {

class FrmWizQuelta;
class WizardContext;

// LoadedIr with LoadedIrName, and the parameter records.
struct AeqStaging {
    IrResponse ir;
    AeqParamSection params;
};

// The correction page as LoadEdit drives it, in the order of its calls.
class LoadEditPage {
public:
    virtual ~LoadEditPage() = default;
    virtual void SetResetUnusedOption(int16_t on) = 0;
    virtual QString CurrentIrName() const = 0;
    // The question when the AEQ was computed from another IR; true for yes.
    virtual bool AskLoadOtherIr() = 0;
    // The IR in use: the IR state file, its name shown, the engine's load-IR.
    // False when the state file could not be written: the IR in use stays
    // and the user was told.
    virtual bool TakeIr(const IrResponse& ir) = 0;
    virtual void SelectAeqMode(int mode) = 0;
    // family 0 magnitude, 1 phase: the smoothing object and its rows.
    virtual void SetSmoothing(int family, const aeq::Smoothing& smoothing, const aeq::GridRowTable& rows) = 0;
    virtual std::vector<std::string> TargetPresetNames() const = 0;
    virtual void ChooseTargetPreset(int index) = 0;
    virtual void ApplyTarget(const aeq::Target& target, const aeq::GridRowTable& segRows,
                             const aeq::GridRowTable& peqRows, const AeqPreset& preset, int16_t kind) = 0;
    virtual void ShowTargetLevel(double dB) = 0;
    virtual std::vector<std::string> PostPresetNames() const = 0;
    virtual void ChoosePostPreset(int index) = 0;
    // The post EQ with its rows; the chosen post-EQ preset keeps its index and takes `modified`.
    virtual void ApplyPostEq(const aeq::PostEq& postEq, const aeq::GridRowTable& rows, bool modified) = 0;
    // The settings object keeps `stored`; the step control and the engine take `whole`.
    virtual void SetMaxBoost(double stored, int whole) = 0;
    virtual void SelectCorrectionType(int type) = 0;
    virtual void ApplyCorrection(int family, const aeq::Correction& correction) = 0;
    virtual void ApplyFir(const aeq::AeqFir& fir, double maxLatencyMs) = 0;
    virtual int ChannelMaxIir() const = 0;
    virtual void ApplyIir(const aeq::AeqIir& iir) = 0;
    virtual void ApplyIrWindow(const aeq::IrWindow& window) = 0;
    // A staging that does not fit its tables.
    virtual void Refuse() = 0;
    // A staged IR of more points than an IR file holds.
    virtual void RefuseIr() = 0;
};

enum class LoadEditResult { Loaded, Declined, Refused };
LoadEditResult LoadEdit(const AeqStaging& staging, LoadEditPage& page);

// The correction page's state as LoadEdit drives it: the work state (and
// through it the engine), the engine's hooks and the IR state file.
class StateLoadEditPage : public LoadEditPage {
public:
    explicit StateLoadEditPage(WizardContext& context);
    void SetResetUnusedOption(int16_t on) override;
    QString CurrentIrName() const override { return irName_; }
    bool AskLoadOtherIr() override;
    bool TakeIr(const IrResponse& ir) override;
    void SelectAeqMode(int mode) override;
    void SetSmoothing(int family, const aeq::Smoothing& smoothing, const aeq::GridRowTable& rows) override;
    std::vector<std::string> TargetPresetNames() const override;
    void ChooseTargetPreset(int index) override;
    void ApplyTarget(const aeq::Target& target, const aeq::GridRowTable& segRows, const aeq::GridRowTable& peqRows,
                     const AeqPreset& preset, int16_t kind) override;
    void ShowTargetLevel(double) override {}
    std::vector<std::string> PostPresetNames() const override;
    void ChoosePostPreset(int index) override;
    void ApplyPostEq(const aeq::PostEq& postEq, const aeq::GridRowTable& rows, bool modified) override;
    void SetMaxBoost(double stored, int whole) override;
    void SelectCorrectionType(int type) override;
    void ApplyCorrection(int family, const aeq::Correction& correction) override;
    void ApplyFir(const aeq::AeqFir& fir, double maxLatencyMs) override;
    int ChannelMaxIir() const override;
    void ApplyIir(const aeq::AeqIir& iir) override;
    void ApplyIrWindow(const aeq::IrWindow& window) override;
    void Refuse() override;
    void RefuseIr() override;

    // The IR name in use (the window's caption of it).
    QString irName_;

protected:
    WizardContext& context_;
};

// The same with the wizard window's boxes and captions.
class WindowLoadEditPage final : public StateLoadEditPage {
public:
    explicit WindowLoadEditPage(FrmWizQuelta& window);
    bool TakeIr(const IrResponse& ir) override;
    void ApplyTarget(const aeq::Target& target, const aeq::GridRowTable& segRows, const aeq::GridRowTable& peqRows,
                     const AeqPreset& preset, int16_t kind) override;
    void ShowTargetLevel(double dB) override;
    void ApplyPostEq(const aeq::PostEq& postEq, const aeq::GridRowTable& rows, bool modified) override;
    void SetMaxBoost(double stored, int whole) override;
    void ApplyCorrection(int family, const aeq::Correction& correction) override;
    void ApplyFir(const aeq::AeqFir& fir, double maxLatencyMs) override;
    void ApplyIir(const aeq::AeqIir& iir) override;

private:
    FrmWizQuelta& window_;
};

} // namespace olvo::wizard
