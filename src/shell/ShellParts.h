#pragma once
// What the shell reaches in the parts of the program made after it: the
// device list, the group windows, the editor and the rest of the program.
// Each is an interface implemented by the part that owns it (or by the
// program's wiring) and handed to the shell by reference, so a shell without
// one does not compile. What changes in a device, its connection or its
// groups is not told here: the windows listen to the device session's signals.

#include "device/DeviceTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace olvo {

enum class FileDialogKind { SaveProject, OpenProject, SaveBackup, OpenBackup };

// The device tiles and the device dialogs (the device list).
class ShellDeviceList {
public:
    virtual ~ShellDeviceList() = default;
    virtual void OpenDeviceTile(int slot) = 0;
    virtual void CloseDeviceTile(int slot) = 0;
    // A new device's tile gets its cell in the grid.
    virtual void AssignTileCell(int slot) = 0;
    // True when the dialog added a device into the slot.
    virtual bool ShowAddDeviceDialog(int slot) = 0;
    virtual void ShowConnectDialog() = 0;
    // The devices the search found (entries 0..32), nothing when cancelled.
    virtual std::optional<std::array<DeviceRecord, kDeviceSlots>> RunSearchDialog() = 0;
};

// The groups of inputs and their windows (the group windows).
class ShellGroups {
public:
    virtual ~ShellGroups() = default;
    // The start-up's and a project load's reset of the groups.
    virtual void InitGroups() = 0;
    virtual void ShowGroupWindow(int group, int32_t top, int32_t left) = 0;
    virtual void CloseGroupWindow(int group) = 0;
    virtual void DeleteGroup(int group) = 0;
    virtual void ShowAddGroupDialog() = 0;
};

// The device editor: a tile's edit action shows it for the tile's slot;
// closing hands it back from a device that goes away.
class ShellEditor {
public:
    virtual ~ShellEditor() = default;
    virtual void OpenEditor(int slot) = 0;
    virtual void CloseEditor(int slot) = 0;
};

// The rest of the program around the main window (its wiring).
class ShellProgram {
public:
    virtual ~ShellProgram() = default;
    // The splash's step: loads and shows the main window; false when its
    // load failed.
    virtual bool ShowMainWindow() = 0;
    // The program must end after a failed start.
    virtual void EndProgram() = 0;
    // The A/B EQ memories are made for the devices at the start-up.
    virtual void InitCompareEqTable() = 0;
    // The channel preset window of the preset tool.
    virtual void ShowChannelPresets() = 0;
    // The exit sequence begins (answered yes): windows undo what they left
    // running on the devices, before the groups are left and the links close.
    virtual void ExitStarts() = 0;
    // A file name chosen in the main window's dialog; empty when cancelled.
    virtual QString ChooseFile(FileDialogKind kind, const QString& folder, const QString& filter) = 0;
    virtual void SetBusyPointer(bool busy) = 0;
};

// Every part the shell reaches, each held by reference.
struct ShellParts {
    ShellDeviceList& devices;
    ShellGroups& groups;
    ShellEditor& editor;
    ShellProgram& program;
};

} // namespace olvo
