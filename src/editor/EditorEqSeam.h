#pragma once
// The editor's side of the EQ, crossover and FIR commands: the view over the
// band columns, EQ and FIR buttons and the crossover block that the commands
// draw on (EqCommands::ShowChannelEq, when the session says a channel's EQ
// changed), and the connections from those controls to the EQ handlers.

#include "channel/EqView.h"
#include "editor/EditorForm.h"

#include <functional>
#include <optional>

namespace olvo {

class EditorHost;
class EqHandlers;

class EditorEqView final : public EqView {
public:
    explicit EditorEqView(EditorForm& form) : f_(form) {}

    void ShowPeqBand(bool output, int band, const PeqBandLook& look) override;
    void SetEqButton(EqButton button, int item, int state, const QString& caption) override;
    void SetEqLabel(EqLabel label, int item, const QString& caption) override;
    void SetXoverFrequency(int section, const QString& text) override;
    void SetXoverSlope(int section, const QString& caption) override;
    void SetXoverModeCaption(const QString& caption) override;
    void PlaceXoverFrame(XoverFrame frame, bool visible, int height, int top) override;
    void SetLowLatencyVisible(bool visible, int frameHeight) override;
    void SetFirLatencyVisible(bool visible) override;
    void SetUpperOutputBandsVisible(bool visible) override;

private:
    EditorForm& f_;
};

// Connects the EQ, crossover and FIR controls of the editor's form to the
// handlers; `slot` gives the device the editor shows at the moment of the event.
void ConnectEqControls(EditorForm& form, QObject* owner, EqHandlers& handlers, const std::function<int()>& slot);

} // namespace olvo
