#pragma once
// A test that builds part of the main program says which of its windows it
// leaves out: the hooks into them that nothing wired are set to do nothing
// (a hook the test or the part itself wired stays as it is). The program's
// own wiring is checked whole by the end-to-end tests.

#include "common/Hook.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"

namespace olvo::test {

template <typename R, typename... Args>
void LeaveOut(std::function<R(Args...)>& hook)
{
    if (UnwiredName(hook) != nullptr) {
        hook = [](Args...) { return R(); };
    }
}

// The editor with none of the windows around it: no main window, tiles,
// plot, level meters, wizard, overview, generator, FIR, copy or EQ memory
// windows.
inline void LeaveOutAroundEditor(EditorHooks& h)
{
    LeaveOut(h.tileEditorClosed);
    LeaveOut(h.deviceReportsLocked);
    LeaveOut(h.showDeviceLockPassword);
    LeaveOut(h.showPlot);
    LeaveOut(h.unloadPlot);
    LeaveOut(h.resetPlotCursor);
    LeaveOut(h.toggleTrace);
    LeaveOut(h.showOverview);
    LeaveOut(h.setMeterSurface);
    LeaveOut(h.startWizard);
    LeaveOut(h.showCopyDialog);
    LeaveOut(h.showInputFirWindow);
    LeaveOut(h.showOutputFirWindow);
    LeaveOut(h.showGuiUpdating);
    LeaveOut(h.notifyWizard);
    LeaveOut(h.eqMemoryClick);
    LeaveOut(h.showEqMemories);
    LeaveOut(h.highlightTile);
}

// The same for the editor host's own hooks: no A/B memories either.
inline void LeaveOutAroundEditor(EditorHost& host)
{
    LeaveOutAroundEditor(host.Hooks());
    LeaveOut(host.clearEqCompare);
}

} // namespace olvo::test
