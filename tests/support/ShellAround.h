/*
 * One test double stands in for every shell-facing part at once. It derives from the four shell
 * interfaces and the metered generator, so Parts() hands this same object out in each role.
 * Device, group and editor calls go to the matching real pointer when a test set it, else to the
 * matching std::function. Program-level calls never forward and only reach the functions. Calls
 * with a result fall back to false, an empty optional or an empty QString when nothing answers, so
 * an unconfigured double lets the shell run without any reaction.
 */
#pragma once
// The parts around the shell as a test that builds part of the main program
// leaves them: a call reaches the real part the test routes it to (devices,
// groups, editor), else the function the test set to watch or answer it,
// else nothing. The program's own wiring is checked by the end-to-end tests.
// As the generator window, it shows `generatorDevice`.

#include "shell/MeterPollTimer.h"
#include "shell/ShellParts.h"

#include <functional>
#include <optional>

namespace olvo::test {

class ShellAround final : public ShellDeviceList,
                          public ShellGroups,
                          public ShellEditor,
                          public ShellProgram,
                          public MeteredGenerator {
public:
    // All four entries are built from this one object, so a test configures a single object for
    // every role the shell asks for.
    ShellParts Parts() { return ShellParts{*this, *this, *this, *this}; }

    // Real parts a test puts around the shell.
    ShellDeviceList* devices = nullptr;
    // When set, every group call goes here and the group functions below are not consulted.
    ShellGroups* groups = nullptr;
    // When set, OpenEditor and CloseEditor go here instead of openEditor and closeEditor.
    ShellEditor* editor = nullptr;

    // What a test watches or answers.
    std::function<void(int slot)> openDeviceTile;
    std::function<void(int slot)> closeDeviceTile;
    std::function<void(int slot)> assignTileCell;
    std::function<bool(int slot)> showAddDeviceDialog;
    std::function<void()> showConnectDialog;
    std::function<std::optional<std::array<DeviceRecord, kDeviceSlots>>()> runSearchDialog;
    std::function<void()> initGroups;
    std::function<void(int group, int32_t top, int32_t left)> showGroupWindow;
    std::function<void(int group)> closeGroupWindow;
    std::function<void(int group)> deleteGroup;
    std::function<void()> showAddGroupDialog;
    std::function<void(int slot)> openEditor;
    std::function<void(int slot)> closeEditor;
    std::function<bool()> showMainWindow;
    std::function<void()> endProgram;
    std::function<void()> initCompareEqTable;
    std::function<void()> showChannelPresets;
    std::function<void()> exitStarts;
    std::function<QString(FileDialogKind kind, const QString& folder, const QString& filter)> chooseFile;
    std::function<void(bool busy)> setBusyPointer;
    // What GeneratorDevice returns; 0 unless a test changes it.
    int generatorDevice = 0;

    void OpenDeviceTile(int slot) override
    {
        // A set devices pointer wins even when openDeviceTile is also set; the function is only
        // consulted while devices is null.
        devices ? devices->OpenDeviceTile(slot) : Watch(openDeviceTile, slot);
    }
    void CloseDeviceTile(int slot) override
    {
        devices ? devices->CloseDeviceTile(slot) : Watch(closeDeviceTile, slot);
    }
    void AssignTileCell(int slot) override
    {
        devices ? devices->AssignTileCell(slot) : Watch(assignTileCell, slot);
    }
    bool ShowAddDeviceDialog(int slot) override
    {
        if (devices) {
            return devices->ShowAddDeviceDialog(slot);
        }
        // With neither a real part nor a function, the dialog counts as declined and returns
        // false.
        return showAddDeviceDialog && showAddDeviceDialog(slot);
    }
    void ShowConnectDialog() override { devices ? devices->ShowConnectDialog() : Watch(showConnectDialog); }
    std::optional<std::array<DeviceRecord, kDeviceSlots>> RunSearchDialog() override
    {
        if (devices) {
            return devices->RunSearchDialog();
        }
        // No device list and no function: the search yields nullopt rather than an array of
        // records.
        return runSearchDialog ? runSearchDialog() : std::nullopt;
    }

    void InitGroups() override { groups ? groups->InitGroups() : Watch(initGroups); }
    void ShowGroupWindow(int group, int32_t top, int32_t left) override
    {
        groups ? groups->ShowGroupWindow(group, top, left) : Watch(showGroupWindow, group, top, left);
    }
    void CloseGroupWindow(int group) override
    {
        groups ? groups->CloseGroupWindow(group) : Watch(closeGroupWindow, group);
    }
    void DeleteGroup(int group) override { groups ? groups->DeleteGroup(group) : Watch(deleteGroup, group); }
    void ShowAddGroupDialog() override { groups ? groups->ShowAddGroupDialog() : Watch(showAddGroupDialog); }

    void OpenEditor(int slot) override { editor ? editor->OpenEditor(slot) : Watch(openEditor, slot); }
    void CloseEditor(int slot) override { editor ? editor->CloseEditor(slot) : Watch(closeEditor, slot); }

    // Never forwarded to a real part; false when showMainWindow is unset.
    bool ShowMainWindow() override { return showMainWindow && showMainWindow(); }
    void EndProgram() override { Watch(endProgram); }
    void InitCompareEqTable() override { Watch(initCompareEqTable); }
    void ShowChannelPresets() override { Watch(showChannelPresets); }
    void ExitStarts() override { Watch(exitStarts); }
    QString ChooseFile(FileDialogKind kind, const QString& folder, const QString& filter) override
    {
        // An empty QString when chooseFile is unset.
        return chooseFile ? chooseFile(kind, folder, filter) : QString();
    }
    void SetBusyPointer(bool busy) override { Watch(setBusyPointer, busy); }

    int GeneratorDevice() const override { return generatorDevice; }

private:
    // Args is deduced from both the function's type and the passed arguments, so each caller must
    // pass exactly the declared types, for example int32_t for top and left; an unset watcher
    // makes the call do nothing.
    template <typename... Args>
    static void Watch(const std::function<void(Args...)>& watcher, Args... args)
    {
        if (watcher) {
            watcher(args...);
        }
    }
};

} // namespace olvo::test
