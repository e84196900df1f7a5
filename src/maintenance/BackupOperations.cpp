/*
 * Works out which of a device's programs may not be exported, then takes the backup. RunBackup
 * asks FindProtectedPrograms first; that reads each stored program's lock bytes and tests them
 * with IsSlotProgramAccessible. After the user accepts the protected programs, it fills a
 * BackupFile in memory. The settings and current program come from the session's image, and each
 * of the 32 stored programs and its FIR channels comes from the device through one transfer. The
 * file is only encoded and saved after every program has been read, so an abort, a lost device or
 * a failed read leaves nothing on disk.
 */
#include "maintenance/BackupOperations.h"

#include "common/AtomicFile.h"
#include "common/Services.h"
#include "device/CommonHelpers.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

constexpr int kExportLockBit = 12;
constexpr int kBackupSteps = kBackupPrograms + 1;

bool ExportLocked(const ProgramSlotLock& lock)
{
    // Byte 6 is the mask's high byte and byte 7 its low byte, so bit 12 is bit 4 of byte 6. For
    // example, lock[6] = 0x10 and lock[7] = 0 give a mask of 4096, which has bit 12 set, so export
    // is locked.
    const int mask = lock[6] * 256 + lock[7];
    return ((mask >> kExportLockBit) & 1) != 0;
}

} // namespace

bool IsSlotProgramAccessible(const DeviceSession& session, const EnteredPasswords& passwords, int slot,
                             const ProgramSlotLock& lock)
{
    // A first password byte of 0 counts as no password, so the program is open to everyone.
    if (lock[0] == 0) {
        return true;
    }
    const DeviceSettings& settings = session.Settings(slot);
    const int admin = SettingsOffset(SettingsFieldId::AdminPassword);
    bool adminPassword = true;
    bool typed = true;
    const auto& entered = passwords.EnteredProgramPassword.at(static_cast<size_t>(slot));
    // Both matches start true and are ANDed byte by byte over kPasswordLength bytes, so a single
    // differing byte fails that match.
    for (int k = 0; k < kPasswordLength; ++k) {
        adminPassword = adminPassword && lock[static_cast<size_t>(k)] == settings[admin + k];
        typed = typed && lock[static_cast<size_t>(k)] == entered[static_cast<size_t>(k)];
    }
    // The administrator's password only opens the program while the session's work record says the
    // administrator is logged in. The typed password opens it regardless.
    return (adminPassword && session.Work(slot).AdminFlag == 1) || typed;
}

std::optional<ProtectedPrograms> FindProtectedPrograms(DeviceSession& session, const EnteredPasswords& passwords,
                                                       int slot)
{
    ProtectedPrograms found;
    // The current program is judged from the session's images, not from the device, and only
    // export lock bit 12 counts.
    found.current = IsProgramFunctionLocked(session.Images(), slot, kExportLockBit) == 1 &&
                    IsProgramAccessible(session.Images(), passwords, slot) == 0;
    DeviceTransfer transfer = session.BeginTransfer(slot);
    for (int s = 0; s < kBackupPrograms; ++s) {
        const std::optional<ProgramSlotLock> lock = transfer.ReadProgramSlotLock(s);
        // A single failed lock read makes the whole answer empty, which RunBackup reports as a
        // failed read.
        if (!lock) {
            return std::nullopt;
        }
        found.stored[static_cast<size_t>(s)] = ExportLocked(*lock) && !IsSlotProgramAccessible(session, passwords, slot, *lock);
    }
    return found;
}

BackupOutcome RunBackup(const BackupSetup& setup)
{
    DeviceSession& session = *setup.session;
    const int slot = setup.slot;
    const RunHooks& hooks = setup.hooks;
    // There are 33 steps. Step 1 is reported once the system block is taken, and step s + 2 after
    // stored program s, so the last program reports 33.
    hooks.progress(0, kBackupSteps);
    if (!session.Device(slot).Active) {
        return BackupOutcome::NotStarted;
    }
    const std::optional<ProtectedPrograms> protectedPrograms = FindProtectedPrograms(session, *setup.passwords, slot);
    if (!protectedPrograms) {
        ShowMessage(Text("StrCantdoBackup"), Text("StrBACKUP"), MessageIcon::Critical);
        return BackupOutcome::ReadFailed;
    }
    if (!AskAboutProtectedPrograms(*protectedPrograms, "Strcantbeexported", "StrBACKUP")) {
        return BackupOutcome::NotStarted;
    }

    auto file = std::make_unique<BackupFile>();
    file->formatWord = BackupFormatWord(session.Device(slot).ModelCode);
    file->currentProtected = protectedPrograms->current;
    file->system = session.PackImageBlock(slot);
    if (session.Work(slot).AdminFlag != 1) {
        // Only the administrator may take the device's passwords away with it.
        for (SettingsFieldId id : {SettingsFieldId::AdminPassword, SettingsFieldId::UserPassword}) {
            std::fill_n(file->system.begin() + SettingsOffset(id), SettingsWidth(id), uint8_t{0});
        }
    }
    // The device's whole work record goes into the file. Each stored program's own work record is
    // filled separately below, holding only its FIR taps and its name.
    file->work = session.Work(slot);
    hooks.progress(1, kBackupSteps);

    const std::vector<int> channels = FirChannels(session, slot);
    DeviceTransfer transfer = session.BeginTransfer(slot);
    // One buffer of kFirBytes is reused for every channel of every slot. TakeChannelFirBytes
    // copies each channel out before the next read overwrites it.
    std::vector<uint8_t> taps(kFirBytes);
    for (int s = 0; s < kBackupPrograms; ++s) {
        if (!hooks.keepGoing()) {
            return BackupOutcome::Aborted;
        }
        BackupProgram& program = file->programs[static_cast<size_t>(s)];
        program.protectedMark = protectedPrograms->stored[static_cast<size_t>(s)];
        const std::optional<ParameterRecord> record = transfer.ReadProgramSlot(s);
        bool read = record.has_value();
        if (read) {
            PackParameterImage(*record, program.image.data());
        }
        // The channel loop stops at the first failed read, and the failure is then reported
        // against this stored program's step.
        for (size_t k = 0; read && k < channels.size(); ++k) {
            read = transfer.ReadBlock(ProgramSlotFirAddress(s, channels[k]), taps);
            if (read) {
                TakeChannelFirBytes(taps, program.work, channels[k]);
            }
        }
        if (!read) {
            ShowStepFailure("StrCantdoBackup", StoredProgramStep(s), "StrBACKUP");
            return BackupOutcome::ReadFailed;
        }
        // Program names are not read from the device. Each slot's name is copied from the
        // session's work record at the slot's own index.
        program.work.ProgramSlotNames[static_cast<size_t>(s)] =
            session.Work(slot).ProgramSlotNames[static_cast<size_t>(s)];
        hooks.progress(s + 2, kBackupSteps);
        // Losing the device returns without a message here. Both this check and the keepGoing
        // checks run after every program, so a stop takes effect between programs.
        if (!session.Device(slot).Active) {
            return BackupOutcome::DeviceLost;
        }
        if (!hooks.keepGoing()) {
            return BackupOutcome::Aborted;
        }
    }
    transfer.End();
    // The file is only encoded once all 32 programs have been read. WriteFileAtomically replaces
    // any old file only with a complete one.
    if (!WriteFileAtomically(setup.path, WriteBackupFile(*file))) {
        ShowMessage(Text("StrCantSaveFile") + QStringLiteral("\r\n") + setup.path, Text("StrBACKUP"),
                    MessageIcon::Critical);
        return BackupOutcome::SaveFailed;
    }
    return BackupOutcome::Written;
}

} // namespace olvo
