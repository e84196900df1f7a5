#pragma once
// What the device editor reaches in the parts of the program around it. Each
// is a required constructor argument of the editor host, implemented by the
// part that owns the window (or by the program's wiring), so an editor
// without one does not compile.

#include "channel/ChannelFiles.h"
#include "channel/EqCompareMemories.h"

#include <optional>

class QWidget;

namespace olvo {

struct MeterSurface;

// The response plot docked in the editor's plot panel (the plot window host).
class EditorPlotPanel {
public:
    virtual ~EditorPlotPanel() = default;
    // The plot follows the channel page on show, docked in `frame`; it goes
    // away with the editor.
    virtual void ShowPlot(int slot, int channel, QWidget* frame) = 0;
    virtual void UnloadPlot() = 0;
    // The plot drops its highlighted cursor.
    virtual void ResetPlotCursor() = 0;
    // The plot toggles trace 0..4 of the input and redraws.
    virtual void ToggleTrace(int slot, int input, int trace) = 0;
};

// The editor's side of the response plot (the editor host): band handle
// drags and the plot panel's trace and view buttons, for the device the plot
// shows.
class PlotEditorLink {
public:
    virtual ~PlotEditorLink() = default;
    // A band handle's frequency (whole Hz) and gain code 0..60, or its Q
    // code; index 0..30 input bands, 31..38 output bands 0..7 of the device's
    // shown channel. The editor stores, sends, marks and copies the band.
    virtual void ReceivePeqFromPlot(int slot, int index, int frequency, int gainCode) = 0;
    virtual void ReceivePeqFromPlotQ(int slot, int index, int qCode) = 0;
    // Trace 0..4 of the shown input; the view button.
    virtual void PlotClickTrakes(int slot, int trace) = 0;
    virtual void PlotClickView(int slot) = 0;
};

// The settings window, the password prompt of the access buttons and the
// usage lock (the access windows).
class EditorAccess {
public:
    virtual ~EditorAccess() = default;
    // Modal, on the settings window's page `page`.
    virtual void ShowSettings(int slot, int page) = 0;
    // Mode 0 GUI lock, 1 administrator login, 10 panel lock.
    virtual void ShowPasswordPrompt(int slot, int mode) = 0;
    // True while the device reports itself locked by its usage lock.
    virtual bool DeviceReportsLocked(int slot) = 0;
    virtual void ShowUnlockDialog(int slot) = 0;
};

// The stored programs' windows (the program dialogs), each modal.
class EditorProgramWindows {
public:
    virtual ~EditorProgramWindows() = default;
    // Store (mode 1) or recall (mode 0) of a stored program.
    virtual void ShowStore(int slot, int mode) = 0;
    // The program lock window of an export: the password and locks the file
    // carries; nothing when the user cancelled (then nothing is saved).
    virtual std::optional<ProgramExport> ShowExport(int slot) = 0;
    // The current program's password typed once for the rest of the run.
    virtual void ShowProgramPassword(int slot) = 0;
};

// The device's maintenance windows (backup, restore, about, firmware), modal.
class EditorMaintenanceWindows {
public:
    virtual ~EditorMaintenanceWindows() = default;
    virtual void ShowAbout(int slot) = 0;
    virtual void ShowBackup(int slot) = 0;
    virtual void ShowRestore(int slot) = 0;
    virtual void ShowFirmwareUpdate(int slot) = 0;
};

// The A/B EQ memories' buttons, and the memories that a replaced channel
// EQ clears.
class EditorEqMemories : public EqCompareMemories {
public:
    virtual ~EditorEqMemories() = default;
    // Save (true) or load button 0..3 clicked: 0, 1 the input page's A and
    // B, 2, 3 the output page's.
    virtual void MemoryClick(int slot, int index, bool save) = 0;
    // The page's load buttons drawn for a channel the editor has just shown.
    virtual void ShowLooks(int slot, int channel) = 0;
};

// The rest of the program around the editor: the main window, the tiles,
// the level meters, the wizard, and the overview, generator, FIR and copy
// windows.
class EditorSurroundings {
public:
    virtual ~EditorSurroundings() = default;
    // The editor lets the slot's device go.
    virtual void TileEditorClosed(int slot) = 0;
    // The tile shows the device's identify mark while the button is held.
    virtual void HighlightTile(int slot, bool held) = 0;
    // The meter poll draws on the editor while it is open; nullptr on close.
    virtual void SetMeterSurface(MeterSurface* surface) = 0;
    // The main window's "GUI updating" label while a poll takes a device's changes.
    virtual void ShowGuiUpdating(bool shown) = 0;
    // Starts the auto-EQ wizard for the device's editor channel; false when it
    // did not start (nothing of it is left behind then).
    virtual bool StartWizard(int slot) = 0;
    // The wizard serving the device is told that its channel changed.
    virtual void NotifyWizard(int slot, int channel, int value) = 0;
    // The overview of all channels, shown modally.
    virtual void ShowOverview(int slot) = 0;
    virtual void ShowGenerator(int slot) = 0;
    // The channel copy dialog for the device (modal).
    virtual void ShowCopyDialog(int slot) = 0;
    // The FIR windows of an input (0..3) and of an output (4..11), modal.
    virtual void ShowInputFirWindow(int slot, int channel) = 0;
    virtual void ShowOutputFirWindow(int slot, int channel) = 0;
};

// Every part the editor reaches, each held by reference.
struct EditorParts {
    EditorPlotPanel& plot;
    EditorAccess& access;
    EditorProgramWindows& programs;
    EditorMaintenanceWindows& maintenance;
    EditorEqMemories& eqMemories;
    EditorSurroundings& surroundings;
};

} // namespace olvo
