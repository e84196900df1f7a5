#pragma once
// What the response plot window shares with the device editor and the rest of
// the program: the device it follows and its locks. Band edits and panel
// clicks go to the editor through its PlotEditorLink (editor/EditorParts.h).
// The channel shown and the trace switches are the program's view state
// (session/ViewState.h).

#include <QString>

#include <array>
#include <cstdint>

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

} // namespace olvo
