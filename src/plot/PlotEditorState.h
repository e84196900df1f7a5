#pragma once
// What the response plot window shares with the device editor and the rest of
// the program: the device it follows, its locks, and the hooks
// through which the plot hands band edits and panel clicks to the editor. The
// channel shown and the trace switches are the program's view state
// (session/ViewState.h).

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace olvo {

constexpr int kPlotSlots = 33;

// Set by the editor; read by the plot.
struct PlotEditorView {
    int currentDevice = 1;
    bool userLocked = false;    // handles locked for a user without administrator access
    bool frameLocked = false;   // the plot is covered by the editor's frame table
    bool unloadAllowed = false; // only the editor's own unload may close the plot
    bool pollingPaused = false; // the main window's timers leave the devices alone
};

// The editor's side of the plot; each hook has a working default in the plot
// window, so the plot runs before the editor's handlers join it.
struct PlotEditorHooks {
    // A band handle's frequency (Hz) and gain code 0..60, or its Q code
    // 0..100; index 0..30 input bands, 31..38 output bands of the editor's
    // device and channel.
    std::function<void(int index, int freq, int gainCode)> receivePeq;
    std::function<void(int index, int qCode)> receivePeqQ;
    std::function<void(int trace)> plotClickTrakes;
    std::function<void()> plotClickView;
};

} // namespace olvo
