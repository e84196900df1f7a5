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
class EditorHost;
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

// The page the settings window shows first (its names).
constexpr int kSettingsFirstPage = 1;

class FrmEditDevice : public QWidget, public EditorForm, public MeterSurface {
    Q_OBJECT
public:
    FrmEditDevice(ProcessorContext& context, EditorState& state, EditorHost& host, QWidget* parent = nullptr);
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
    EditorHost& host_;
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
