#pragma once
// Small helpers shared by the main program's windows: the program-password
// and function-lock tests that guard the editor's functions, enabling and
// disabling every program window, the generator's device, a folder creator,
// and a list of string pairs.
//
// A function group n is blocked for a device when IsFunctionLocked(n) is 1
// and HasAdminAccess is not 1.

#include "device/DeviceImages.h"
#include "device/DeviceTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace olvo {

constexpr int kPasswordLength = 6;

// The user's decimal separator, as the locale gives it, and whether it is
// not "." (the value start-up installs as the decimal-comma flag).
QString GetLocaleDecimalSeparator();
bool LocaleUsesDecimalComma();

// The program passwords the user typed in this run, per slot; filled by the
// program-password prompt and the backup.
struct EnteredPasswords {
    std::array<std::array<int16_t, kPasswordLength>, kDeviceSlots> EnteredProgramPassword{};
};

// The current program has a password (its first byte is not 0).
bool HasProgramPassword(const DeviceImages& images, int slot);
// The program password equals the device's administrator password.
bool MatchStoredProgramPassword(const DeviceImages& images, int slot);
// The program password equals what the user typed for the slot.
bool MatchEnteredProgramPassword(const DeviceImages& images, const EnteredPasswords& entered, int slot);

// 1 when function group n is locked by the user-mode mask of the settings,
// respectively by the current program's mask; else 0 (also for n outside 0..31).
int IsUserFunctionLocked(const DeviceImages& images, int slot, int n);
int IsProgramFunctionLocked(const DeviceImages& images, int slot, int n);
int IsFunctionLocked(const DeviceImages& images, int slot, int n);

// 1 when the administrator is logged in on the device and the current program
// is open to them; else 0.
int HasAdminAccess(const DeviceImages& images, const EnteredPasswords& entered, int slot);
// 1 when the current program may be opened: no password, the administrator's
// own password while logged in, or the password the user typed; else 0.
int IsProgramAccessible(const DeviceImages& images, const EnteredPasswords& entered, int slot);

// The program's windows as LockAllWindows reaches them; the shell implements it.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    virtual void SetTileEnabled(int slot, bool enabled) = 0;
    virtual void SetEditorEnabled(bool enabled) = 0;
    // The signal generator window serves this device.
    virtual bool GeneratorServes(int slot) const = 0;
    virtual void SetGeneratorEnabled(bool enabled) = 0;
    virtual bool GroupEnabled(int group) const = 0;
    virtual void SetGroupWindowEnabled(int group, bool enabled) = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
};

constexpr int kGroupCount = 8;

// Every tile, the editor (and the generator with it when it serves the
// editor's device), the windows of enabled groups and last the main window
// get enabled = !lock.
void LockAllWindows(const DeviceTable& devices, ProgramWindows& windows, bool lock);

// Creates the folder when it is missing; only the last level, so the parent
// must exist. True when the folder exists afterwards.
bool EnsureFolder(const QString& path);

// Entry 0 is not used; an entry whose first string is empty is free.
using StringPairList = std::vector<std::pair<std::string, std::string>>;
// Stores the pair in the lowest free entry 1..; the list grows by one entry
// when none is free. Returns the entry's index.
size_t AddStringPair(StringPairList& list, std::string first, std::string second);

} // namespace olvo
