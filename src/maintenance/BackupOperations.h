#pragma once
// Writing the backup of one device: its settings and current program as the
// session's image holds them, then its 32 stored programs and their FIRs as
// read from the device, into one file that is saved whole or not at all.

#include "maintenance/BackupFile.h"
#include "maintenance/MaintenanceRun.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace olvo {

class DeviceSession;
struct EnteredPasswords;

// A stored program's password (6 bytes) and lock mask (high, low) as read.
using ProgramSlotLock = std::array<uint8_t, 8>;

// Whether the stored program with these lock bytes may be exported: no
// password; the administrator's password while the administrator is logged
// in; or the password the user typed for the device in this run.
bool IsSlotProgramAccessible(const DeviceSession& session, const EnteredPasswords& passwords, int slot,
                             const ProgramSlotLock& lock);
// The current program and the stored programs whose export is locked and not
// opened to the user. Reads each stored program's lock from the device;
// nothing when a read failed.
std::optional<ProtectedPrograms> FindProtectedPrograms(DeviceSession& session, const EnteredPasswords& passwords,
                                                       int slot);

struct BackupSetup {
    DeviceSession* session = nullptr;
    const EnteredPasswords* passwords = nullptr;
    int slot = 0;
    QString path{};  // the file written; an old one there stays until the new one is whole
    RunHooks hooks{};
};

enum class BackupOutcome {
    Written,
    NotStarted,  // the device is off line, or the user declined the protected programs
    ReadFailed,  // a stored program or FIR could not be read (the user told)
    DeviceLost,  // the device went off line between two programs (the request routine told)
    Aborted,
    SaveFailed,  // the file could not be written (the user told)
};

// The backup as the backup window runs it: the protected programs asked
// about first, progress 0..33, the window's events let run before and after
// each stored program. The file is written only when every program was read;
// a file already at the path stays as it was otherwise. Without the
// administrator logged in the file carries no passwords of the device.
BackupOutcome RunBackup(const BackupSetup& setup);

} // namespace olvo
