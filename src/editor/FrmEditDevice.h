#pragma once
// The device editor: one window that shows one device at a time, with its
// tool bar, page tabs, the channel pages, the routing page and the level
// page. InitGUI builds it for a device: layout for the model, texts in the
// current language, every value from the device image, the page it showed
// last and the lock passes. It reads the device and never writes it here;
// the channel commands change values through their own seam (EditorHost).

#include "common/Hook.h"
#include "channel/ChannelCopy.h"
#include "channel/ChannelFiles.h"
#include "editor/EditorForm.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTexts.h"
#include "editor/LockPasses.h"
#include "language/Relabel.h"
#include "shell/LevelMeters.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace olvo {

class ProcessorContext;
class DeviceSession;
class EditorSettingsLabels;
struct DeviceRecord;

// What the editor keeps per device slot beyond its own life: the page and
// latency side it showed last and the routing anchors. Owned by the editor
// host for the life of the program. The plot's trace flags are the plot's own.
struct EditorState {
    RoutAnchors anchors;
    int RequestedEditorDevice = 0;
    bool EditorHandOver = false;
    int EditorHandOverDevice = 0;
    // The program part of each device's window title (" - P3: Name", or the
    // loaded program file's name) and the program number it was made for.
    std::array<QString, 33> ProgramCaption{};
    std::array<int16_t, 33> CaptionProgram{};

    EditorState();
};

// The calls the editor makes into windows that other parts of the program
// own; the program's wiring sets each (one left unset names itself when called).
struct EditorHooks {
    std::function<void(int slot)> tileEditorClosed = Unwired{"EditorHooks::tileEditorClosed"};
    // True while the device of the slot reports itself locked by its usage lock.
    std::function<bool(int slot)> deviceReportsLocked = Unwired{"EditorHooks::deviceReportsLocked"};
    std::function<void(int slot)> showDeviceLockPassword = Unwired{"EditorHooks::showDeviceLockPassword"};
    // The channel page of the device has just been filled from the image: the
    // channel commands show their blocks on it (nothing is sent).
    std::function<void(int slot, int channel)> channelShown = Unwired{"EditorHooks::channelShown"};
    // The response plot follows the channel page on show, docked in `frame`;
    // it goes away with the editor.
    std::function<void(int slot, int channel, QWidget* frame)> showPlot = Unwired{"EditorHooks::showPlot"};
    std::function<void()> unloadPlot = Unwired{"EditorHooks::unloadPlot"};
    // The plot drops its highlighted cursor.
    std::function<void()> resetPlotCursor = Unwired{"EditorHooks::resetPlotCursor"};
    // The plot toggles trace 0..4 of the input and redraws.
    std::function<void(int slot, int input, int trace)> toggleTrace = Unwired{"EditorHooks::toggleTrace"};
    // The overview of all channels, shown modally; nothing until that window exists.
    std::function<void(int slot)> showOverview = Unwired{"EditorHooks::showOverview"};
    // The meter poll draws on the editor while it is open; nullptr on close.
    std::function<void(MeterSurface* surface)> setMeterSurface = Unwired{"EditorHooks::setMeterSurface"};
    // Starts the auto-EQ wizard for the device's editor channel; false when it
    // did not start (nothing of it is left behind then).
    std::function<bool(int slot)> startWizard = Unwired{"EditorHooks::startWizard"};
    // The latency link aligns the device's linked delays and fills the panel.
    std::function<void(int slot)> alignLinkedLatency = Unwired{"EditorHooks::alignLinkedLatency"};
    // The device-wide apply after the editor has shown the device's values.
    std::function<void(int slot)> applyDeviceState = Unwired{"EditorHooks::applyDeviceState"};
    // Copies sections of a channel onto another (the copy dialog); false
    // when a request failed.
    std::function<bool(int slot, int source, int destination, const CopySections& sections)> copyChannel =
        Unwired{"EditorHooks::copyChannel"};
    // A channel of the latency panel clicked: it joins or leaves the link.
    std::function<void(int slot, int side, int row)> latencyLinkClick = Unwired{"EditorHooks::latencyLinkClick"};
    // The channel copy dialog for the device (modal).
    std::function<void(int slot)> showCopyDialog = Unwired{"EditorHooks::showCopyDialog"};
    // The FIR windows of an input (0..3) and of an output (4..11), modal.
    std::function<void(int slot, int channel)> showInputFirWindow = Unwired{"EditorHooks::showInputFirWindow"};
    std::function<void(int slot, int channel)> showOutputFirWindow = Unwired{"EditorHooks::showOutputFirWindow"};
    // A FIR window has closed: the channel's FIR labels, the latency link
    // and the channel's curves follow what it may have stored.
    std::function<void(int slot, int channel)> firWindowClosed = Unwired{"EditorHooks::firWindowClosed"};
    // The main window's "GUI updating" label while a poll takes a device's changes.
    std::function<void(bool shown)> showGuiUpdating = Unwired{"EditorHooks::showGuiUpdating"};
    // The wizard serving the device is told that its channel changed.
    std::function<void(int slot, int channel, int value)> notifyWizard = Unwired{"EditorHooks::notifyWizard"};
    // The A/B EQ memories: save (true) or load button 0..3 clicked (0, 1 the
    // input page's A and B, 2, 3 the output page's), and the page's load
    // buttons drawn for a channel the editor has just shown.
    std::function<void(int slot, int index, bool save)> eqMemoryClick = Unwired{"EditorHooks::eqMemoryClick"};
    std::function<void(int slot, int channel)> showEqMemories = Unwired{"EditorHooks::showEqMemories"};
    // The tile shows the device's identify mark while the button is held.
    std::function<void(int slot, bool held)> highlightTile = Unwired{"EditorHooks::highlightTile"};

    // The tool bar's windows, each modal. They join the program one by one:
    // until its entry is filled, a window's tool bar item is disabled and its
    // tip says that it is not available yet (EditorToolBar.h).
    // Store (mode 1) or recall (mode 0) of a stored program.
    std::function<void(int slot, int mode)> showProgramStore;
    // The program lock window of an export: the password and locks the file
    // carries; nothing when the user cancelled (then nothing is saved).
    std::function<std::optional<ProgramExport>(int slot)> showProgramExport;
    // The current program's password typed once for the rest of the run.
    std::function<void(int slot)> showProgramPassword;
    // The password window: mode 0 GUI lock, 1 administrator login, 10 panel lock.
    std::function<void(int slot, int mode)> showPasswordPrompt;
    std::function<void(int slot)> showAbout;
    std::function<void(int slot)> showGenerator;
    std::function<void(int slot)> showFirmwareUpdate;
    std::function<void(int slot, int page)> showSettings;
    std::function<void(int slot)> showRestore;
    std::function<void(int slot)> showBackup;
};

// The hooks of a EditorHooks, for the program's wiring check.
inline void AuditHooks(HookAudit& audit, const EditorHooks& hooks)
{
    audit.Check("EditorHooks::tileEditorClosed", hooks.tileEditorClosed);
    audit.Check("EditorHooks::deviceReportsLocked", hooks.deviceReportsLocked);
    audit.Check("EditorHooks::showDeviceLockPassword", hooks.showDeviceLockPassword);
    audit.Check("EditorHooks::channelShown", hooks.channelShown);
    audit.Check("EditorHooks::showPlot", hooks.showPlot);
    audit.Check("EditorHooks::unloadPlot", hooks.unloadPlot);
    audit.Check("EditorHooks::resetPlotCursor", hooks.resetPlotCursor);
    audit.Check("EditorHooks::toggleTrace", hooks.toggleTrace);
    audit.Check("EditorHooks::showOverview", hooks.showOverview);
    audit.Check("EditorHooks::setMeterSurface", hooks.setMeterSurface);
    audit.Check("EditorHooks::startWizard", hooks.startWizard);
    audit.Check("EditorHooks::alignLinkedLatency", hooks.alignLinkedLatency);
    audit.Check("EditorHooks::applyDeviceState", hooks.applyDeviceState);
    audit.Check("EditorHooks::copyChannel", hooks.copyChannel);
    audit.Check("EditorHooks::latencyLinkClick", hooks.latencyLinkClick);
    audit.Check("EditorHooks::showCopyDialog", hooks.showCopyDialog);
    audit.Check("EditorHooks::showInputFirWindow", hooks.showInputFirWindow);
    audit.Check("EditorHooks::showOutputFirWindow", hooks.showOutputFirWindow);
    audit.Check("EditorHooks::firWindowClosed", hooks.firWindowClosed);
    audit.Check("EditorHooks::showGuiUpdating", hooks.showGuiUpdating);
    audit.Check("EditorHooks::notifyWizard", hooks.notifyWizard);
    audit.Check("EditorHooks::eqMemoryClick", hooks.eqMemoryClick);
    audit.Check("EditorHooks::showEqMemories", hooks.showEqMemories);
    audit.Check("EditorHooks::highlightTile", hooks.highlightTile);
    audit.Check("EditorHooks::showProgramStore", hooks.showProgramStore);
    audit.Check("EditorHooks::showProgramExport", hooks.showProgramExport);
    audit.Check("EditorHooks::showProgramPassword", hooks.showProgramPassword);
    audit.Check("EditorHooks::showPasswordPrompt", hooks.showPasswordPrompt);
    audit.Check("EditorHooks::showAbout", hooks.showAbout);
    audit.Check("EditorHooks::showGenerator", hooks.showGenerator);
    audit.Check("EditorHooks::showFirmwareUpdate", hooks.showFirmwareUpdate);
    audit.Check("EditorHooks::showSettings", hooks.showSettings);
    audit.Check("EditorHooks::showRestore", hooks.showRestore);
    audit.Check("EditorHooks::showBackup", hooks.showBackup);
}

// The page the settings window shows first (its names).
constexpr int kSettingsFirstPage = 1;

class FrmEditDevice : public QWidget, public EditorForm, public MeterSurface {
    Q_OBJECT
public:
    FrmEditDevice(ProcessorContext& context, EditorState& state, EditorHooks& hooks, QWidget* parent = nullptr);
    ~FrmEditDevice() override;

    // Form_Load: set-up, then InitGUI for RequestedEditorDevice.
    void FormLoad();
    void InitGUI(int& slot);
    void SetPageTab(int slot, int page);
    void SetPageChannel(int slot, int channel);
    void refreshLanguageFrm(int slot);
    void LayoutEditorPage(int slot);
    // A trace button of the plot panel: toggles trace `index` of the shown input.
    void PlotClickTrakes(int index);
    // The view button of the plot panel: the overview of all channels, then
    // the shown channel's curves again.
    void PlotClickView();
    // The device-lock check, every second while the window is open.
    void DevLockTimerTick();
    // A block title of the block diagram: input 0..3 or output 4..11.
    void BlockTitleClick(int channel);
    // The auto-EQ button: starts the wizard for the channel on show.
    void WizardButtonClick();
    // The wizard's link events: connected restores the pointers, gone
    // releases the button.
    void WizardConnected();
    void WizardGone();
    // LabelLatencySel item 0 inputs, 1 outputs: the side the latency panel shows.
    void LatencySideClick(int side);
    // ImageLoadInpFirext and UCBtnFirEdit: the FIR window of the shown
    // channel, the input window for an input, the output window for an output.
    void InputFirClick();
    void OutputFirEditClick();

    // Refreshes after a change of the device image; other slots are ignored.
    // A program value: every value shown and the current page again.
    void ProgramChanged(int slot);
    // A settings value (locks, program number): the lock passes and the title.
    void SettingsChanged(int slot);
    void ConnectionChanged(int slot, bool active);
    // The editor's part of a status poll of its device: the generator
    // button's caption colour and the online label.
    void ShowPollState(int slot);

    // The program part of the title after a program file load; it stays
    // until the device's program changes or the window is built again.
    void SetProgramCaption(int slot, const QString& caption);
    // The title names the device's program again (after a store or a recall).
    void ShowProgramTitle(int slot);

    int EditorDevice() const { return editorDevice_; }
    int ShownChannel() const;
    bool GuiLocked() const { return guiLocked_; }
    bool EqEditLocked() const { return eqEditLocked_; }
    const EditorTexts& Texts() const { return texts_; }

    // The level meters, channel LEDs and strip dynamics LEDs of the form.
    void SetEditorMeter(int index, double db) override;
    void SetEditorChannelLeds(int channel, LedPicture clip, LedPicture dynamics) override;
    void SetStripDynamicsLed(int index, LedPicture picture) override;
    void SetStripLeds(bool clip, bool limit) override;
    void SetReductionBar(int index, const ReductionBar& bar) override;

signals:
    void Closed(int slot);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyDeviceState(int slot);
    void ShowLatencySide(int side);
    void ShowTitle(int slot);
    void RebuildProgramCaption(int slot);
    void ShowToolbarLocks(int slot);
    void ShowOnline(bool active);
    void ConnectControls();
    void ConnectSession();
    // The program's own flags of the device record: editor open, its window.
    void MarkEditorOf(int slot, bool open, int32_t window);

    ProcessorContext& context_;
    const DeviceSession& session_;
    EditorState& state_;
    EditorHooks& hooks_;
    EditorTexts texts_;
    RelabelRegistry::Handle relabel_;
    int editorDevice_ = 0;
    bool lockPasswordShown_ = false;
    bool guiLocked_ = false;
    bool eqEditLocked_ = false;
    bool sendSuspended_ = false;
    bool closed_ = false;
    QCursor wizardButtonCursor_;
    std::unique_ptr<EditorSettingsLabels> settingsLabels_;
};

} // namespace olvo
