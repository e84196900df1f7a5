/*
 * Opens each maintenance window modally over the widget the setup's parent hook returns. Each
 * window's setup is built from the shared processor context (its session and, for backup and
 * restore, its passwords) together with the file and loader hooks this object was given. Every
 * Show method builds its window on the stack, runs exec, and returns only when that window has
 * closed.
 */
#include "maintenance/MaintenanceWindows.h"

#include "maintenance/FrmBackup.h"
#include "maintenance/FrmVersion.h"
#include "shell/ProcessorContext.h"

namespace olvo {

MaintenanceWindows::MaintenanceWindows(MaintenanceWindowsSetup setup) : setup_(std::move(setup)) {}

void MaintenanceWindows::ShowAbout(int slot)
{
    // The setup's context must be set; it is dereferenced here with no check.
    ProcessorContext& context = *setup_.context;
    FrmVersion window(FrmVersionSetup{.session = &context.session, .softwareVersion = context.shell.versionText, .slot = slot},
                      setup_.parent());
    window.exec();
}

void MaintenanceWindows::ShowBackup(int slot)
{
    // The backup window opens only after the save dialog returns true. backupPath is read only
    // after that, so it gives the path just chosen.
    if (!setup_.chooseBackupFile(slot)) {
        return;
    }
    ProcessorContext& context = *setup_.context;
    FrmBackup window(FrmBackupSetup{.session = &context.session,
                                    .passwords = &context.passwords,
                                    .slot = slot,
                                    .path = setup_.backupPath()},
                     setup_.parent());
    window.exec();
}

void MaintenanceWindows::ShowRestore(int slot)
{
    ProcessorContext& context = *setup_.context;
    FrmRestore window(FrmRestoreSetup{.session = &context.session,
                                      .passwords = &context.passwords,
                                      .slot = slot,
                                      .designers = setup_.designers(),
                                      .openBackupFile = setup_.openBackupFile},
                      setup_.parent());
    window.exec();
}

void MaintenanceWindows::ShowFirmwareUpdate(int slot)
{
    ProcessorContext& context = *setup_.context;
    // A request that fails while the device restarts into its loader is no news.
    const BusyGuard update = context.session.Busy(BusyFlag::FirmwareUpdate);
    FrmFirmware window(FrmFirmwareSetup{.kind = FirmwareWindowKind::Update,
                                        .session = &context.session,
                                        .slot = slot,
                                        .makeLoader = setup_.makeLoader,
                                        .chooseFile = setup_.chooseFirmwareFile},
                       setup_.parent());
    window.exec();
}

bool MaintenanceWindows::ShowFirmwareLoader(const QString& address, const QString& uniqueId)
{
    ProcessorContext& context = *setup_.context;
    FrmFirmware window(FrmFirmwareSetup{.kind = FirmwareWindowKind::Bootloader,
                                        .session = &context.session,
                                        .address = address,
                                        .uniqueId = uniqueId,
                                        .makeLoader = setup_.makeLoader,
                                        .chooseFile = setup_.chooseFirmwareFile},
                       setup_.parent());
    window.exec();
    // The window is still alive here, so Loaded reports what happened during exec.
    return window.Loaded();
}

} // namespace olvo
