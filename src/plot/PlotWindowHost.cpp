/*
 * Owns the one plot window, which is built hidden on first request, and opens it for a slot's
 * channel. Open records the device and editor channel, has the session hold that channel's curves,
 * refreshes the window's contents and shows it docked or free. Unload destroys the window and
 * releases the held curves.
 */
#include "plot/PlotWindowHost.h"

#include "controls/ScreenPlacement.h"
#include "shell/ProcessorContext.h"

namespace olvo {

FrmPlotEdit& PlotWindowHost::Window()
{
    if (!window_) {
        window_ = std::make_unique<FrmPlotEdit>(context_, view, editor_, fft_, mainWindow_);
        window_->PlotInitialize(view.currentDevice);
        window_->hide();
    }
    return *window_;
}

void PlotWindowHost::Open(int slot, int channel, QWidget* frame)
{
    if (slot < 0 || slot >= kPlotSlots || channel < 0 || channel > 11)
        return;
    view.currentDevice = slot;
    context_.view.SetEditorChannel(slot, channel);
    shown_ = context_.session.HoldChannelCurves(slot, channel);
    FrmPlotEdit& w = Window();
    if (frame)
        w.Dock(frame);
    w.SetLabelCursor(context_.view.CursorMode(slot, channel));
    w.RefreshTrakes(slot, channel);
    w.PrintExtIR(slot, channel);
    w.UpdatePlot(slot, channel);
    w.RefreshPlot(slot, channel);
    w.SetAllPosCursor(slot, channel);
    if (!frame && w.DockState() != 0) {
        w.ShowFreeCaption();
        // A window already on screen keeps its place; only a hidden one is centred over the main
        // window.
        if (!w.isVisible()) {
            CentreOnScreen(&w, mainWindow_ ? mainWindow_->frameGeometry().center() : QPoint());
        }
        w.show();
        w.raise();
    }
}

void PlotWindowHost::Unload()
{
    // The flag is up only while the window is being destroyed, which is the editor's own unload
    // that PlotEditorView allows.
    view.unloadAllowed = true;
    window_.reset();
    view.unloadAllowed = false;
    shown_.Release();
}

void PlotWindowHost::ResetPlotCursor()
{
    if (Exists()) {
        Window().ResetCursorBig();
    }
}

void PlotWindowHost::ToggleTrace(int slot, int input, int trace) { Window().ToggleTrace(slot, input, trace); }

} // namespace olvo
