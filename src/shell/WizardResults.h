#pragma once
// What the wizard's requests change in the channel it serves: the EQ and FIR
// enable bits, the lock query, and the writing of an uploaded FIR and of
// uploaded PEQ bands into the image and the device, repeated on the linked
// channels. Every device write goes through the device session; the editor
// and plot follow its change signals.

#include "common/Hook.h"
#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"
#include "language/NameTables.h"
#include "link/WizardLinkFrames.h"

#include <cstdint>
#include <functional>
#include <span>

namespace olvo {

class DeviceSession;
class ViewState;
class DspToolObject;
struct ShellState;

// What the link needs of windows that join later (editor, snapshot store,
// latency link). Every hook has a harmless default.
struct WizardLinkView {
    std::function<void(int slot)> checkLatencyLink = Unwired{"WizardLinkView::checkLatencyLink"};
    // The editor's wizard button: linked (its own pointer, the editor's
    // pointer back to normal) and released with its normal caption.
    std::function<void(int slot)> wizardButtonLinked = Unwired{"WizardLinkView::wizardButtonLinked"};
    std::function<void(int slot)> wizardButtonReleased = Unwired{"WizardLinkView::wizardButtonReleased"};
    // The main window's handle, written into the hand-off file.
    std::function<int32_t()> mainWindowHandle = Unwired{"WizardLinkView::mainWindowHandle"};
};


class WizardResults final : private LatencyLink {
public:
    WizardResults(DeviceSession& session, const ViewState& shown, const ShellState& shell, WizardLinkView& view,
                  DspToolObject& analysis);

    // 1 when the channel's equaliser functions are locked for the user
    // (input: function 7, output: function 3) without administrator access;
    // 0 otherwise and for channels outside 0..11.
    int IsWizardChannelLocked(int slot, int channel) const;
    void SetWizardEqEnable(int slot, int channel, uint8_t value);
    void SetWizardFirEnable(int slot, int channel, uint8_t value);
    // Nothing happens unless the device is the served one with its editor
    // open, the channel is the served one and it is not locked.
    void ApplyWizardFir(int slot, int channel, const UploadTaps& taps);
    void ApplyWizardPeq(int slot, int channel, std::span<const uint8_t> records);

private:
    static EqCommandsSetup ResultsEqSetup(DeviceSession& session, const ViewState& shown,
                                          const LanguageNameTables& names, DspToolObject& analysis);
    // The editor's latency link, through the main window's wiring.
    void CheckLatencyLink(int slot) override { view_.checkLatencyLink(slot); }
    bool Serves(int slot) const;
    bool AcceptsUpload(int slot, int channel) const;
    bool WriteTaps(int slot, int channel, const UploadTaps& taps);
    void CopyFir(int slot, int from, int to);
    void SetFirOriginFlag(int slot);

    DeviceSession& session_;
    const ViewState& shown_;
    const ShellState& shell_;
    WizardLinkView& view_;
    DspToolObject& analysis_;
    LanguageNameTables names_;  // captions only a view would show
    EqCommands eq_;
};

// The analysis object's phase test: 1 when the FIR is linear-phase around a
// delayed main peak, 0 otherwise (a minimum-phase or zero-delay filter, the
// kind the program's FIR phase-flag bit marks). `magnitude` and `phase` are
// the 16,384-point spectrum's bins, `peak` the taps' main peak index.
int FirPhaseTest(std::span<const double> magnitude, std::span<const double> phase, int peak, int fftLength);

} // namespace olvo
