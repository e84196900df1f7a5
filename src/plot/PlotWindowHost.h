#pragma once
// Keeps the one response plot window of the program with the state it shares
// with the editor, and opens it for a device's channel.

#include "plot/FrmPlotEdit.h"
#include "editor/EditorParts.h"
#include "plot/PlotEditorState.h"
#include "session/DeviceSession.h"

#include <memory>

namespace olvo {

class PlotWindowHost final : public EditorPlotPanel {
public:
    // Band drags and the panel's buttons go to `editor` (it may be built
    // later: the window, made on first use, is the first to reach it).
    PlotWindowHost(ProcessorContext& context, DspToolObject* fft, QWidget* mainWindow, PlotEditorLink& editor)
        : context_(context), fft_(fft), mainWindow_(mainWindow), editor_(editor) {}

    PlotEditorView view;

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
    PlotEditorLink& editor_;
    CurveHold shown_;
    std::unique_ptr<FrmPlotEdit> window_;
};

} // namespace olvo
