#pragma once
// The editor's side of the channel commands: the view over the editor's
// controls that the commands draw on (ChannelCommands::Show, when the session
// says a channel changed), and the connections from the editor's channel
// controls to the channel handlers.

#include "channel/ChannelCommands.h"
#include "channel/ChannelView.h"
#include "editor/EditorForm.h"

#include <functional>
#include <optional>

namespace olvo {

class ChannelHandlers;
class EditorHost;
class ProcessorContext;
struct EditorState;

class EditorChannelView final : public ChannelView {
public:
    EditorChannelView(EditorForm& form, ProcessorContext& context, const EditorState& state, int slot);

    void SetButton(ChannelButton button, int item, int state, const QString& caption) override;
    void SetButtonEnabled(ChannelButton button, int item, bool enabled) override;
    void SetFader(ChannelFader fader, int item, int position, const QString& text) override;
    void SetBlockMute(int channel, int muted) override;
    void SetGroupGainLabel(int item, const QString& caption) override;
    void SetGroupGainLabelVisible(bool visible) override;
    void SetLimiterVolts(const QString& caption) override;
    void SetDelayCoarse(int ms) override;
    void SetDelayFine(int samples) override;
    void SetDelayText(const QString& text) override;
    void SetEqModeCaption(int item, const QString& caption) override;
    void SetRoutingCell(int cell, int value, int on) override;
    void SetOutputSumCell(int cell, int value, int on) override;
    void DrawRoutingLines(std::span<const MatrixLine> lines) override;
    void DrawOutputSumLines(std::span<const MatrixLine> lines) override;
    void SetOutputLabel(int output, const OutputLabelLook& look) override;
    void RefreshInputEq(int input) override;

private:
    EditorForm& f_;
    ProcessorContext& context_;
    const EditorState& state_;
    int slot_;
};

// Connects the channel controls of the editor's form to the handlers; `slot`
// gives the device the editor shows at the moment of the event. A value the
// handlers refuse changes no image: `redraw` puts the control back.
void ConnectChannelControls(EditorForm& form, QObject* owner, ChannelHandlers& handlers,
                            const std::function<int()>& slot,
                            const std::function<void(int slot, ChannelShow what)>& redraw);

} // namespace olvo
