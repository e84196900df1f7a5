#pragma once
// The seams through which the shell opens, closes and sets up the windows and
// dialogs of subsystems that join it later (tiles, editor, groups, file
// dialogs). What changes in a device, its connection or its groups is not
// told here: the windows listen to the device session's signals. The
// program's wiring sets every hook; one left unset names itself when called
// (common/Hook.h).

#include "common/Hook.h"
#include "device/DeviceTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace olvo {

enum class FileDialogKind { SaveProject, OpenProject, SaveBackup, OpenBackup };

struct ShellHooks {
    // Start-up steps of other subsystems, in the order the main window's load
    // calls them.
    std::function<void()> initTileGrid = Unwired{"ShellHooks::initTileGrid"};
    std::function<void()> initGroups = Unwired{"ShellHooks::initGroups"};
    std::function<void()> initCompareEqTable = Unwired{"ShellHooks::initCompareEqTable"};
    // The exit sequence begins (answered yes): windows undo what they left
    // running on the devices, before the groups are left and the links close.
    std::function<void()> exitStarts = Unwired{"ShellHooks::exitStarts"};

    // Tiles, editor, groups.
    std::function<void(int slot)> openDeviceTile = Unwired{"ShellHooks::openDeviceTile"};
    std::function<void(int slot)> closeDeviceTile = Unwired{"ShellHooks::closeDeviceTile"};
    // The device editor: a tile's edit action shows it for the tile's slot;
    // closing hands it back from a device that goes away.
    std::function<void(int slot)> openEditor = Unwired{"ShellHooks::openEditor"};
    std::function<void(int slot)> closeEditor = Unwired{"ShellHooks::closeEditor"};
    std::function<void(int group, int32_t top, int32_t left)> showGroupWindow = Unwired{"ShellHooks::showGroupWindow"};
    std::function<void(int group)> closeGroupWindow = Unwired{"ShellHooks::closeGroupWindow"};
    std::function<void(int group)> deleteGroup = Unwired{"ShellHooks::deleteGroup"};
    // The response plot window for a device's channel (the editor's plot
    // panel, the tiles and groups when they show a device).
    std::function<void(int slot, int channel)> openPlotWindow = Unwired{"ShellHooks::openPlotWindow"};

    // A file name chosen in the main window's dialog; empty when cancelled.
    std::function<QString(FileDialogKind kind, const QString& folder, const QString& filter)> chooseFile =
        Unwired{"ShellHooks::chooseFile"};
    std::function<void(bool busy)> setBusyPointer = Unwired{"ShellHooks::setBusyPointer"};

    // Dialogs and windows of the main window's tool buttons. These start
    // empty: a tool whose window is not set here is shown disabled.
    std::function<void()> showAddGroupDialog;
    // The devices the search found (entries 0..32), nothing when cancelled.
    std::function<std::optional<std::array<DeviceRecord, kDeviceSlots>>()> runSearchDialog;
    std::function<void()> showConnectDialog;
    // True when the dialog added a device into the slot.
    std::function<bool(int slot)> showAddDeviceDialog;
    std::function<void()> showChannelPresets;
    // A new device's tile gets its cell in the grid.
    std::function<void(int slot)> assignTileCell = Unwired{"ShellHooks::assignTileCell"};
};

// The hooks of a ShellHooks, for the program's wiring check.
inline void AuditHooks(HookAudit& audit, const ShellHooks& hooks)
{
    audit.Check("ShellHooks::initTileGrid", hooks.initTileGrid);
    audit.Check("ShellHooks::initGroups", hooks.initGroups);
    audit.Check("ShellHooks::initCompareEqTable", hooks.initCompareEqTable);
    audit.Check("ShellHooks::exitStarts", hooks.exitStarts);
    audit.Check("ShellHooks::openDeviceTile", hooks.openDeviceTile);
    audit.Check("ShellHooks::closeDeviceTile", hooks.closeDeviceTile);
    audit.Check("ShellHooks::openEditor", hooks.openEditor);
    audit.Check("ShellHooks::closeEditor", hooks.closeEditor);
    audit.Check("ShellHooks::showGroupWindow", hooks.showGroupWindow);
    audit.Check("ShellHooks::closeGroupWindow", hooks.closeGroupWindow);
    audit.Check("ShellHooks::deleteGroup", hooks.deleteGroup);
    audit.Check("ShellHooks::openPlotWindow", hooks.openPlotWindow);
    audit.Check("ShellHooks::chooseFile", hooks.chooseFile);
    audit.Check("ShellHooks::setBusyPointer", hooks.setBusyPointer);
    audit.Check("ShellHooks::showAddGroupDialog", hooks.showAddGroupDialog);
    audit.Check("ShellHooks::runSearchDialog", hooks.runSearchDialog);
    audit.Check("ShellHooks::showConnectDialog", hooks.showConnectDialog);
    audit.Check("ShellHooks::showAddDeviceDialog", hooks.showAddDeviceDialog);
    audit.Check("ShellHooks::showChannelPresets", hooks.showChannelPresets);
    audit.Check("ShellHooks::assignTileCell", hooks.assignTileCell);
}

} // namespace olvo
