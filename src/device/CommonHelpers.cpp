/*
 * Answers the editor's access questions by comparing the current program's password and lock mask
 * with the device settings and with what the user typed. It also locks the program windows,
 * creates folders and fills a string-pair list. Both access tests build on the same three password
 * checks, combined differently.
 */
#include "device/CommonHelpers.h"

#include "device/BitPacking.h"

#include <QDir>
#include <QLocale>

namespace olvo {

namespace {

uint8_t ProgramPasswordByte(const DeviceImages& images, int slot, int k)
{
    return images.Parameters(slot).Elem(param::ProgramPassword, k);
}

bool AdminLoggedIn(const DeviceImages& images, int slot) { return images.Work(slot).AdminFlag == 1; }

} // namespace

QString GetLocaleDecimalSeparator() { return QLocale::system().decimalPoint(); }

// Any separator other than "." counts, not only a comma.
bool LocaleUsesDecimalComma() { return GetLocaleDecimalSeparator() != QLatin1String("."); }

// Only byte 0 is tested: a program whose first password byte is 0 counts as open whatever the
// other five bytes hold.
bool HasProgramPassword(const DeviceImages& images, int slot) { return ProgramPasswordByte(images, slot, 0) != 0; }

bool MatchStoredProgramPassword(const DeviceImages& images, int slot)
{
    const DeviceSettings& settings = images.Settings(slot);
    for (int k = 0; k < kPasswordLength; ++k) {
        // All six bytes must match; the first difference ends the compare.
        if (ProgramPasswordByte(images, slot, k) != settings.At(SettingsFieldId::AdminPassword, k)) {
            return false;
        }
    }
    return true;
}

bool MatchEnteredProgramPassword(const DeviceImages& images, const EnteredPasswords& entered, int slot)
{
    const auto& typed = entered.EnteredProgramPassword.at(static_cast<size_t>(slot));
    for (int k = 0; k < kPasswordLength; ++k) {
        if (ProgramPasswordByte(images, slot, k) != typed[static_cast<size_t>(k)]) {
            return false;
        }
    }
    return true;
}

int IsUserFunctionLocked(const DeviceImages& images, int slot, int n)
{
    const DeviceSettings& s = images.Settings(slot);
    // The two elements of the settings' user-lock mask are handed to GetBit32 together with n.
    return GetBit32(n, 0, 0, s.At(SettingsFieldId::UserLockMask, 0), s.At(SettingsFieldId::UserLockMask, 1));
}

int IsProgramFunctionLocked(const DeviceImages& images, int slot, int n)
{
    const ParameterRecord& p = images.Parameters(slot);
    return GetBit32(n, 0, 0, p.Elem(param::ProgramLockMask, 0), p.Elem(param::ProgramLockMask, 1));
}

int IsFunctionLocked(const DeviceImages& images, int slot, int n)
{
    // Either mask alone locks the group.
    return IsUserFunctionLocked(images, slot, n) == 1 || IsProgramFunctionLocked(images, slot, n) == 1 ? 1 : 0;
}

int HasAdminAccess(const DeviceImages& images, const EnteredPasswords& entered, int slot)
{
    if (!AdminLoggedIn(images, slot)) {
        return 0;
    }
    // Unlike IsProgramAccessible, every path here needs the administrator logged in first, even
    // for a program without a password.
    const bool open = !HasProgramPassword(images, slot) || MatchStoredProgramPassword(images, slot) ||
                      MatchEnteredProgramPassword(images, entered, slot);
    return open ? 1 : 0;
}

int IsProgramAccessible(const DeviceImages& images, const EnteredPasswords& entered, int slot)
{
    if (!HasProgramPassword(images, slot)) {
        return 1;
    }
    if (MatchStoredProgramPassword(images, slot) && AdminLoggedIn(images, slot)) {
        return 1;
    }
    // Here a typed match opens the program without an administrator login.
    return MatchEnteredProgramPassword(images, entered, slot) ? 1 : 0;
}

void LockAllWindows(const DeviceTable& devices, ProgramWindows& windows, bool lock)
{
    const bool enabled = !lock;
    // The loop starts at slot 1, so slot 0 is never touched; the editor and generator calls repeat
    // for each present device whose editor is open.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (!devices[slot].Present) {
            continue;
        }
        windows.SetTileEnabled(slot, enabled);
        if (devices[slot].EditorOpen) {
            windows.SetEditorEnabled(enabled);
            if (windows.GeneratorServes(slot)) {
                windows.SetGeneratorEnabled(enabled);
            }
        }
    }
    for (int g = 0; g < kGroupCount; ++g) {
        if (windows.GroupEnabled(g)) {
            windows.SetGroupWindowEnabled(g, enabled);
        }
    }
    // The main window comes last, after the windows above.
    windows.SetMainWindowEnabled(enabled);
}

bool EnsureFolder(const QString& path)
{
    QDir dir(path);
    if (dir.exists()) {
        return true;
    }
    // QDir().mkdir creates one level only and resolves a relative path from the current directory.
    return QDir().mkdir(path);
}

size_t AddStringPair(StringPairList& list, std::string first, std::string second)
{
    // Entry 0 is a placeholder, so an empty list first gets it; example: an empty list ends as
    // {unused, pair} and returns 1, while {unused, ("a","b"), ("","x")} reuses entry 2.
    if (list.empty()) {
        list.resize(1);
    }
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].first.empty()) {
            list[i] = {std::move(first), std::move(second)};
            return i;
        }
    }
    list.emplace_back(std::move(first), std::move(second));
    return list.size() - 1;
}

} // namespace olvo
