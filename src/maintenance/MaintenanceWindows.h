#pragma once
// Opens the maintenance windows for a device: the about box, the backup
// (after its file is chosen), the restore, the firmware update of a LAN
// device, and the boot-loader window of a device announced in loader mode.
// The editor's tool bar opens them through it; the announce action too.

#include "common/Hook.h"
#include "editor/EditorParts.h"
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
    std::function<bool(int slot)> chooseBackupFile = Unwired{"MaintenanceWindowsSetup::chooseBackupFile"};
    std::function<QString()> backupPath = Unwired{"MaintenanceWindowsSetup::backupPath"};
    std::function<std::optional<BackupChoice>(int slot)> openBackupFile =
        Unwired{"MaintenanceWindowsSetup::openBackupFile"};
    // The open dialog of firmware files; empty when cancelled.
    std::function<QString()> chooseFirmwareFile = Unwired{"MaintenanceWindowsSetup::chooseFirmwareFile"};
    std::function<std::unique_ptr<FirmwareLoader>()> makeLoader = Unwired{"MaintenanceWindowsSetup::makeLoader"};
};

class MaintenanceWindows final : public EditorMaintenanceWindows {
public:
    explicit MaintenanceWindows(MaintenanceWindowsSetup setup);

    void ShowAbout(int slot) override;
    void ShowBackup(int slot) override;
    void ShowRestore(int slot) override;
    void ShowFirmwareUpdate(int slot) override;
    // True when the firmware was loaded.
    bool ShowFirmwareLoader(const QString& address, const QString& uniqueId);

private:
    MaintenanceWindowsSetup setup_;
};

} // namespace olvo
