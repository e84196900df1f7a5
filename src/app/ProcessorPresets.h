#pragma once
// The A/B EQ memories and the channel preset window as the main program
// holds them: one snapshot table for the program's life, kept in step with
// the devices, the editor's memory buttons, and the main window's preset
// tool, which opens the preset window on every device of the project.

#include "fir/FirWindow.h"
#include "programs/EqCompareFollower.h"
#include "programs/EqCompareTable.h"
#include "programs/EqMemoryButtons.h"
#include "programs/EqSnapshotRecall.h"

class QWidget;

namespace olvo {

class EditorHost;
class ProcessorContext;

class ProcessorPresets final : public FirEqChanges {
public:
    // Fills the editor's copy hook.
    ProcessorPresets(ProcessorContext& context, EditorHost& editors, QWidget* mainWindow);

    // The shell's start-up step and its preset tool.
    void InitCompareEqTable() { follower_.InitCompareEqTable(); }
    void ShowChannelPresets();

    // A FIR window stored a channel's FIR.
    void FirStored(int slot, int channel) override { table_.MarkChanged(slot, channel); }
    const EqCompareTable& Table() const { return table_; }
    // The editor's memory buttons.
    EqMemoryButtons& Memories() { return buttons_; }

private:
    ProcessorContext& context_;
    EditorHost& editors_;
    QWidget* mainWindow_;
    EqCompareTable table_;
    EqCompareFollower follower_;
    EqSnapshotRecall recall_;
    EqMemoryButtons buttons_;
};

} // namespace olvo
