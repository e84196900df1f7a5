#pragma once
// The device's 32 stored programs (P1..P32, slots 0..31): how they are
// listed, and the store and recall through the session. A store writes the
// current program's name (and, for an administrator, its protect flag,
// password and locks) and has the device copy it into the slot; a recall has
// the device copy the slot into the current program, which is then read
// back whole and shown without being sent again.
//
// A store or recall that the device did not take leaves the program's name,
// the stored programs' names, the program number and the editor's title as
// they were. The editor shows the recalled program and the new title.

#include "programs/ProgramLocks.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace olvo {

class DeviceSession;
class EditorHost;
struct DeviceSettings;
struct DeviceWorkRecord;

constexpr int kListedPrograms = 32;
constexpr int kProgramNameLength = 16;

// "01: " and the slot's name as the stored-program list keeps it.
QString ProgramEntryText(const DeviceWorkRecord& work, int program);
// The program the list opens on: the device's current one, or P1 when its
// number is not one of the 32.
int OpenedProgram(const DeviceSettings& settings);
// The name as a program stores it: the typed text padded with blanks to 16.
std::array<uint8_t, kProgramNameLength> ProgramNameBytes(const QString& name);
// What the lock rules read of the device's images.
LockSource ReadLockSource(const DeviceSession& session, int slot);

enum class ProgramTransfer {
    Done,
    Refused,  // the device is off line: nothing sent, nothing changed
    Failed,   // a request failed (the link has told the user)
};

// What an administrator's store writes besides the name.
struct AdminStore {
    uint8_t protect = 0;  // 1: only an administrator may store over the slot
    LockChoice locks;
};

class ProgramSlots {
public:
    ProgramSlots(DeviceSession& session, EditorHost& editors);

    // The current program into slot `program` under `name` (as typed, blanks included).
    ProgramTransfer Store(int slot, int program, const QString& name, const std::optional<AdminStore>& admin);
    // Slot `program` into the current program; the number and the title
    // follow once the device has taken it.
    ProgramTransfer Recall(int slot, int program);

private:
    // The editor's title names the device's program again.
    void ShowTitle(int slot);

    DeviceSession& session_;
    EditorHost& editors_;
};

} // namespace olvo
