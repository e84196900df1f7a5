/*
 * LeaveOut replaces a hook only when it is unwired, and EditorAround is one object behind all six
 * editor interfaces. Each override tries the matching real part first and its watch function
 * second, so a test that sets a real part also silences that part's watchers. With neither set,
 * void calls do nothing, the bool calls answer false, and ShowExport answers nullopt. ShowPlot,
 * UnloadPlot and the eq memory calls have no watcher, so without their part they are simply
 * dropped.
 */
#pragma once
// A test that builds part of the main program says which of its windows it
// leaves out. EditorAround stands for the parts around the editor: a call
// reaches the real part the test routes it to (plot, access, programs,
// maintenance, eqMemories), else the function the test set to watch it, else
// nothing. The program's own wiring is checked whole by the end-to-end tests.

#include "common/Hook.h"
#include "editor/EditorHost.h"
#include "editor/EditorParts.h"
#include "editor/FrmEditDevice.h"

#include <functional>
#include <optional>

namespace olvo::test {

// A hook that UnwiredName reports (non-null) gets a function that ignores its arguments and
// returns R(): false for bool, a default value otherwise, nothing for void. A hook that is already
// wired keeps its function.
template <typename R, typename... Args>
void LeaveOut(std::function<R(Args...)>& hook)
{
    if (UnwiredName(hook) != nullptr) {
        hook = [](Args...) { return R(); };
    }
}

class EditorAround final : public EditorPlotPanel,
                           public EditorAccess,
                           public EditorProgramWindows,
                           public EditorMaintenanceWindows,
                           public EditorEqMemories,
                           public EditorSurroundings {
public:
    // All six references are this same object seen through another interface, so every call the
    // editor makes to any of its parts lands in the overrides below.
    EditorParts Parts() { return EditorParts{*this, *this, *this, *this, *this, *this}; }

    // Real parts a test puts around the editor.
    EditorPlotPanel* plot = nullptr;
    EditorAccess* access = nullptr;
    EditorProgramWindows* programs = nullptr;
    EditorMaintenanceWindows* maintenance = nullptr;
    EditorEqMemories* eqMemories = nullptr;

    // What a test watches.
    std::function<void(int slot)> tileEditorClosed;
    // When unset, the device counts as not locked.
    std::function<bool(int slot)> deviceReportsLocked;
    std::function<void(int slot)> showDeviceLockPassword;
    std::function<void()> resetPlotCursor;
    std::function<void(int slot, int input, int trace)> toggleTrace;
    std::function<void(int slot)> showOverview;
    std::function<void(MeterSurface* surface)> setMeterSurface;
    std::function<bool(int slot)> startWizard;
    std::function<void(int slot)> showCopyDialog;
    std::function<void(int slot, int channel)> showInputFirWindow;
    std::function<void(int slot, int channel)> showOutputFirWindow;
    std::function<void(int slot, int channel, int value)> notifyWizard;
    std::function<void(int slot, bool held)> highlightTile;
    std::function<void(int slot, int mode)> showProgramStore;
    // When unset, the export answers nullopt, as a cancelled export would.
    std::function<std::optional<ProgramExport>(int slot)> showProgramExport;
    std::function<void(int slot)> showProgramPassword;
    std::function<void(int slot, int mode)> showPasswordPrompt;
    std::function<void(int slot, int page)> showSettings;
    std::function<void(int slot)> showAbout;
    std::function<void(int slot)> showGenerator;
    std::function<void(int slot)> showFirmwareUpdate;
    std::function<void(int slot)> showRestore;
    std::function<void(int slot)> showBackup;

    // Without a plot part the call is lost, since no watcher backs it.
    void ShowPlot(int slot, int channel, QWidget* frame) override
    {
        if (plot) {
            plot->ShowPlot(slot, channel, frame);
        }
    }
    void UnloadPlot() override
    {
        if (plot) {
            plot->UnloadPlot();
        }
    }
    // When plot is set, the resetPlotCursor watcher is never called, even if it is set too.
    void ResetPlotCursor() override
    {
        if (plot) {
            plot->ResetPlotCursor();
        } else if (resetPlotCursor) {
            resetPlotCursor();
        }
    }
    void ToggleTrace(int slot, int input, int trace) override
    {
        if (plot) {
            plot->ToggleTrace(slot, input, trace);
        } else if (toggleTrace) {
            toggleTrace(slot, input, trace);
        }
    }

    void ShowSettings(int slot, int page) override
    {
        if (access) {
            access->ShowSettings(slot, page);
        } else if (showSettings) {
            showSettings(slot, page);
        }
    }
    void ShowPasswordPrompt(int slot, int mode) override
    {
        if (access) {
            access->ShowPasswordPrompt(slot, mode);
        } else if (showPasswordPrompt) {
            showPasswordPrompt(slot, mode);
        }
    }
    // The && short-circuit means an empty std::function is never invoked, which would throw
    // bad_function_call; with neither access nor watcher the answer is false.
    bool DeviceReportsLocked(int slot) override
    {
        if (access) {
            return access->DeviceReportsLocked(slot);
        }
        return deviceReportsLocked && deviceReportsLocked(slot);
    }
    // The fallback here is the watcher named showDeviceLockPassword, not one named after this
    // method.
    void ShowUnlockDialog(int slot) override
    {
        if (access) {
            access->ShowUnlockDialog(slot);
        } else if (showDeviceLockPassword) {
            showDeviceLockPassword(slot);
        }
    }

    void ShowStore(int slot, int mode) override
    {
        if (programs) {
            programs->ShowStore(slot, mode);
        } else if (showProgramStore) {
            showProgramStore(slot, mode);
        }
    }
    std::optional<ProgramExport> ShowExport(int slot) override
    {
        if (programs) {
            return programs->ShowExport(slot);
        }
        return showProgramExport ? showProgramExport(slot) : std::nullopt;
    }
    void ShowProgramPassword(int slot) override
    {
        if (programs) {
            programs->ShowProgramPassword(slot);
        } else if (showProgramPassword) {
            showProgramPassword(slot);
        }
    }

    // The four maintenance windows share one routing helper, and the member pointer picks which
    // window is shown.
    void ShowAbout(int slot) override { Maintenance(&EditorMaintenanceWindows::ShowAbout, showAbout, slot); }
    void ShowBackup(int slot) override { Maintenance(&EditorMaintenanceWindows::ShowBackup, showBackup, slot); }
    void ShowRestore(int slot) override { Maintenance(&EditorMaintenanceWindows::ShowRestore, showRestore, slot); }
    void ShowFirmwareUpdate(int slot) override
    {
        Maintenance(&EditorMaintenanceWindows::ShowFirmwareUpdate, showFirmwareUpdate, slot);
    }

    // The eq memory calls have no watchers; without eqMemories they do nothing.
    void MemoryClick(int slot, int index, bool save) override
    {
        if (eqMemories) {
            eqMemories->MemoryClick(slot, index, save);
        }
    }
    void ShowLooks(int slot, int channel) override
    {
        if (eqMemories) {
            eqMemories->ShowLooks(slot, channel);
        }
    }
    void ClearEqCompare(int slot, int channel) override
    {
        if (eqMemories) {
            eqMemories->ClearEqCompare(slot, channel);
        }
    }

    // These calls have no real part to route to, so only the watcher can see them.
    void TileEditorClosed(int slot) override { Watch(tileEditorClosed, slot); }
    void HighlightTile(int slot, bool held) override { Watch(highlightTile, slot, held); }
    void SetMeterSurface(MeterSurface* surface) override { Watch(setMeterSurface, surface); }
    // Ignored whatever the test sets.
    void ShowGuiUpdating(bool) override {}
    // When unset, the wizard does not start.
    bool StartWizard(int slot) override { return startWizard && startWizard(slot); }
    void NotifyWizard(int slot, int channel, int value) override { Watch(notifyWizard, slot, channel, value); }
    void ShowOverview(int slot) override { Watch(showOverview, slot); }
    void ShowGenerator(int slot) override { Watch(showGenerator, slot); }
    void ShowCopyDialog(int slot) override { Watch(showCopyDialog, slot); }
    void ShowInputFirWindow(int slot, int channel) override { Watch(showInputFirWindow, slot, channel); }
    void ShowOutputFirWindow(int slot, int channel) override { Watch(showOutputFirWindow, slot, channel); }

private:
    // Args is deduced from both the function type and the call's arguments, so the two must agree
    // exactly. An unset watcher turns the call into a no-op.
    template <typename... Args>
    static void Watch(const std::function<void(Args...)>& watcher, Args... args)
    {
        if (watcher) {
            watcher(args...);
        }
    }
    // The real maintenance part takes precedence; the watcher is only reached when that part is
    // null.
    void Maintenance(void (EditorMaintenanceWindows::*show)(int), const std::function<void(int)>& watcher, int slot)
    {
        if (maintenance) {
            (maintenance->*show)(slot);
        } else {
            Watch(watcher, slot);
        }
    }
};

} // namespace olvo::test
