#pragma once
// Keeps the one response plot window of the program with the state it shares
// with the editor, and opens it for a device's channel.

#include "plot/FrmPlotEdit.h"
#include "editor/EditorParts.h"
#include "plot/PlotEditorState.h"
#include "session/DeviceSession.h"

#include <memory>

namespace olvo {

class EditorHost;

class PlotWindowHost final : public EditorPlotPanel {
public:
    PlotWindowHost(ProcessorContext& context, DspToolObject* fft, QWidget* mainWindow)
        : context_(context), fft_(fft), mainWindow_(mainWindow) {}

    PlotEditorView view;
    // The window gets these when it is created.
    PlotEditorHooks hooks;

    // The window, created on first use (set up for the current device, hidden).
    FrmPlotEdit& Window();
    bool Exists() const { return window_ != nullptr; }
    // Shows the channel's curves: docked in `frame` when given, else free.
    // The session keeps the curves of the channel on show, and only those.
    void Open(int slot, int channel, QWidget* frame = nullptr);
    // Only the editor's unload removes the window, and lets its curves go.
    void Unload();

    // The editor's plot panel.
    void ShowPlot(int slot, int channel, QWidget* frame) override { Open(slot, channel, frame); }
    void UnloadPlot() override { Unload(); }
    void ResetPlotCursor() override;
    void ToggleTrace(int slot, int input, int trace) override;

private:
    ProcessorContext& context_;
    DspToolObject* fft_;
    QWidget* mainWindow_;
    CurveHold shown_;
    std::unique_ptr<FrmPlotEdit> window_;
};

// The plot panel's trace and view buttons act through the editor while it
// shows the plot's device, and on the plot alone otherwise. Both hosts must
// outlive the windows.
void InstallPlotPanelHooks(PlotWindowHost& host, EditorHost& editors);

} // namespace olvo
