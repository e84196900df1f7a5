#pragma once
// The program windows as the editor's tool bar and the connect dialog open
// them: store and recall, the program lock window of an export, and the
// program password prompt, each modal over the editor, each for one device.
// The wrong program passwords of each device are counted across the windows
// for the run.

#include "common/Hook.h"
#include "channel/ChannelFiles.h"
#include "device/DeviceTable.h"
#include "editor/EditorParts.h"
#include "programs/ProgramLocks.h"
#include "programs/ProgramSlots.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMenu;

namespace olvo {

class EditorHost;
class ProcessorContext;
struct MenuTargets;

struct ProgramDialogsSetup {
    ProcessorContext* context = nullptr;  // required
    EditorHost* editors = nullptr;        // required
    // The main window's program pop-up (made at its load, asked for when a
    // store window opens), its three submenus' items, and its routing (the
    // store window's number selector).
    std::function<QMenu*()> presetMenu = Unwired{"ProgramDialogsSetup::presetMenu"};
    std::function<QList<QAction*>(int submenu)> presetItems = Unwired{"ProgramDialogsSetup::presetItems"};
    MenuTargets* targets = nullptr;
    // Shows a modal window (the program's wiring runs it modally); a test
    // acts on the window instead.
    std::function<int(QDialog& dialog)> runModal = Unwired{"ProgramDialogsSetup::runModal"};
};

class ProgramDialogs final : public EditorProgramWindows {
public:
    explicit ProgramDialogs(const ProgramDialogsSetup& setup);

    void ShowStore(int slot, int mode) override;
    std::optional<ProgramExport> ShowExport(int slot) override;
    // A password taken opens the program's locked functions at once: the
    // editor's locks and the device's curves follow.
    void ShowProgramPassword(int slot) override;

    ProgramSlots& Programs() { return programs_; }

private:
    PasswordAttempts* Attempts(int slot);

    ProgramDialogsSetup setup_;
    ProgramSlots programs_;
    std::array<PasswordAttempts, kDeviceSlots> attempts_{};
};

} // namespace olvo
