#pragma once
// Opens the maintenance windows for a device: the about box, the backup
// (after its file is chosen), the restore, the firmware update of a LAN
// device, and the boot-loader window of a device announced in loader mode.
// main() fills the editor's tool-bar hooks and the announce action with it.

#include "common/Hook.h"
#include "maintenance/FrmFirmware.h"
#include "maintenance/FrmRestore.h"

#include <functional>
#include <memory>

class QWidget;

namespace olvo {

class ProcessorContext;

struct MaintenanceWindowsSetup {
    ProcessorContext* context = nullptr;  // required
    std::function<QWidget*()> parent = Unwired{"MaintenanceWindowsSetup::parent"};
    std::function<FirDesigners()> designers = Unwired{"MaintenanceWindowsSetup::designers"};
    // The save dialog of the backup; false when cancelled or refused.
    std::function<bool(int slot)> chooseBackupFile{};
    std::function<QString()> backupPath{};
    std::function<std::optional<BackupChoice>(int slot)> openBackupFile{};
    // The open dialog of firmware files; empty when cancelled.
    std::function<QString()> chooseFirmwareFile{};
    std::function<std::unique_ptr<FirmwareLoader>()> makeLoader{};
};

class MaintenanceWindows {
public:
    explicit MaintenanceWindows(MaintenanceWindowsSetup setup);

    void ShowAbout(int slot);
    void ShowBackup(int slot);
    void ShowRestore(int slot);
    void ShowFirmwareUpdate(int slot);
    // True when the firmware was loaded.
    bool ShowFirmwareLoader(const QString& address, const QString& uniqueId);

private:
    MaintenanceWindowsSetup setup_;
};

} // namespace olvo
