#pragma once
// Owns the one editor window and the editor's per-device state for the life
// of the program, opens it for a slot (a tile's edit action) and closes it.
//
// It owns the channel and EQ commands and their handlers, and binds the
// editor's controls to the device: when the session says what changed (a
// channel's block, EQ or FIR, a work word, the device's own fields), the
// controls of the device the editor shows are drawn from the image
// (ChannelCommands::Show, EqCommands::ShowChannelEq on the editor's views).
// The commands never draw by themselves.

#include "common/Hook.h"
#include "channel/ChannelBinding.h"
#include "channel/ChannelCommands.h"
#include "channel/ChannelCopy.h"
#include "channel/ChannelFiles.h"
#include "channel/ChannelHandlers.h"
#include "channel/DeviceChangePoll.h"
#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"
#include "channel/WholeApply.h"
#include "channel/EqFirUpload.h"
#include "editor/EditorChannelSeam.h"
#include "editor/EditorEqMenus.h"
#include "editor/EditorEqSeam.h"
#include "editor/EditorParts.h"
#include "editor/EditorFileButtons.h"
#include "channel/EqHandlers.h"
#include "editor/EditorToolBar.h"
#include "editor/FrmEditDevice.h"
#include "platform/FileDialogs.h"
#include "shell/ShellParts.h"

#include <QMetaObject>

#include <memory>
#include <vector>

namespace olvo {

class ProcessorContext;
struct MenuTargets;

class EditorHost final : public ShellEditor,
                         public PlotEditorLink,
                         private LatencyPanel,
                         private EqPageEditor,
                         private EditorPageRefresh {
public:
    EditorHost(ProcessorContext& context, const EditorParts& parts);
    ~EditorHost() override;

    // Shows the editor for the slot: creates it when closed, hands it over
    // from the device it shows otherwise.
    void Open(int slot);
    // Closes it because the slot's device goes away (removal, project load).
    void HandOverClose(int slot);
    // The shell's editor: a tile's edit action, a device that goes away.
    void OpenEditor(int slot) override { Open(slot); }
    void CloseEditor(int slot) override { HandOverClose(slot); }
    // The response plot's band drags and panel buttons.
    void ReceivePeqFromPlot(int slot, int index, int frequency, int gainCode) override;
    void ReceivePeqFromPlotQ(int slot, int index, int qCode) override;
    void PlotClickTrakes(int slot, int trace) override;
    void PlotClickView(int slot) override;

    FrmEditDevice* Window() const { return window_.get(); }
    FrmEditDevice* EditorFor(int slot) const;
    // Channel 0..11, or 12 for whatever channel page the editor shows.
    FrmEditDevice* EditorForChannel(int slot, int channel) const;

    EditorState& State() { return state_; }
    const EditorState& State() const { return state_; }
    const EditorParts& Parts() const { return parts_; }
    // The channel page of the device has just been filled from the image: the
    // channel commands show their blocks on it (nothing is sent).
    void ChannelShown(int slot, int channel);
    // A FIR window has closed: the channel's FIR labels, the latency link
    // and the channel's curves follow what it may have stored.
    void FirWindowClosed(int slot, int channel);
    // The channel commands (tiles and group windows call them too) and the
    // editor's handlers of the channel controls.
    ChannelCommands& Commands() { return commands_; }
    ChannelHandlers& Handlers() { return handlers_; }
    EqCommands& Eq() { return eq_; }
    EqHandlers& EqControls() { return eqHandlers_; }
    // The latency link, the whole-device and channel apply, the processing
    // of changes the status poll reports, and the channel copy.
    LatencyAlign& Latency() { return latency_; }
    WholeApply& Apply() { return apply_; }
    DeviceChangePoll& ChangePoll() { return changePoll_; }
    ChannelCopy& Copy() { return copy_; }
    // The EQ, FIR, preset and program files of the editor's file buttons.
    ChannelFiles& Files() { return files_; }
    EditorFileButtons& FileButtons() { return fileButtons_; }
    // The tool bar's items and the identify button.
    EditorToolBar& ToolBar() { return toolBar_; }

    // The file dialog of those buttons (a test answers it) and the FIR design
    // of a crossover-mode-1 output after a preset or program load (the EQ
    // commands' designer).
    // The class sets the dialog itself: the platform's file dialog over the editor.
    std::function<QString(ChannelFileKind kind, bool save, const QString& folder, const QString& filter)>
        chooseChannelFile = [this](ChannelFileKind, bool save, const QString& folder, const QString& filter) {
            return ChooseFileName(window_.get(), save, folder, filter);
        };
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"EditorHost::computeAndSendFir"};

    // The FIR tools the crossover modes design with (the main window's
    // analysis objects, made at its load); asked for at each design.
    void SetFirTools(EqFirToolSource tools) { firTools_ = std::move(tools); }
    // The main window's shared pop-ups: the editor fills and opens them, and
    // takes the chosen items through `targets`.
    void UseMenus(const EditorMenus& menus, MenuTargets& targets);

private:
    EqCommandsSetup EqSetup();
    // Draws on the views of the editor while it shows `slot`.
    void Draw(int slot, const std::function<void(ChannelView&, EqView&)>& draw);
    // The editor's part of a status poll of the device it shows.
    void PollDone(int slot);
    int ShownDevice() const;
    // The page of the editor that shows the device, after a device-wide change.
    void LayoutEditorPage(int slot) override;
    void RefreshNameLabels(int slot) override;
    void RefreshEditorChannelLabel(int slot, int channel) override;
    // The EQ page of the editor that shows the device.
    void ResetPlotCursor() override;
    void RedrawEq(int slot, int channel) override;
    bool ConfirmXoverChange() override;
    // The latency panel of the editor that shows the device.
    int LatencySide(int slot) const override;
    void ShowLatency(int slot, int k, const QString& text, int linked) override;
    // The channel names of the block diagram and the routing page.
    void ShowNames(int slot);

    ProcessorContext& context_;
    EqFirToolSource firTools_;
    EditorMenus menus_;
    int peqMenuBand_ = 0;
    EditorState state_;
    EditorParts parts_;
    LatencyAlign latency_;
    ChannelCommands commands_;
    ChannelHandlers handlers_;
    EqCommands eq_;
    EqHandlers eqHandlers_;
    WholeApply apply_;
    DeviceChangePoll changePoll_;
    ChannelCopy copy_;
    ChannelFiles files_;
    EditorFileButtons fileButtons_;
    EditorToolBar toolBar_;
    ChannelBinding binding_;
    std::unique_ptr<FrmEditDevice> window_;
    std::vector<QMetaObject::Connection> sessionLinks_;
};

} // namespace olvo
