#pragma once
// The device's access scheme as plain rules: the user and administrator
// passwords (six characters in the settings, blank-padded), the checks of a
// password change, and the rows of the user-mode function-lock mask. No
// session, no widgets: the pages and the prompt show what these decide.

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace olvo {

constexpr int kDevicePasswordLength = 6;
using DevicePassword = std::array<uint8_t, kDevicePasswordLength>;

// The typed password is the stored one. Blanks at the end of either do not
// count: a short password is stored blank-padded, and the user types it
// without the padding. Otherwise exact, case-sensitive.
bool PasswordMatches(std::span<const uint8_t, kDevicePasswordLength> stored, const QString& typed);

// What a new password's text comes to.
enum class NewPasswordCheck {
    Ok,
    WrongLength,     // nothing but blanks, or more than six characters
    WrongCharacter,  // a character code below 32 or above 127
};
// Trailing blanks are dropped first.
NewPasswordCheck CheckNewPassword(const QString& typed);
// The six bytes a new password is stored as: its codes, then blanks (only
// for a text CheckNewPassword accepts).
DevicePassword PasswordBytes(const QString& typed);

// A password change on the USER or ADMIN page.
struct PasswordChange {
    DevicePassword stored{};
    QString current;
    QString proposed;
    bool needsAdmin = false;  // the administrator password is changed only by the administrator
    bool adminLoggedIn = false;
};
enum class PasswordChangeResult {
    Ok,
    NotAdmin,        // StrLoginasadmintomodifytheparameters
    WrongCurrent,    // StrWrongPassword
    WrongLength,     // StrWrongPasswordLenght
    WrongCharacter,  // StrWrongPassword
};
PasswordChangeResult CheckPasswordChange(const PasswordChange& change);

// The rows of the user-mode lock mask (bit n set = function group n locked;
// the two HIDE bits hide instead). Bit 14 has no row and keeps its value.
enum class LockRowKind { Lock, Hide };
struct LockRow {
    int bit;
    LockRowKind kind;
    const char* captionKey;  // nullptr: the output channel preset row's joined text
    int column;              // 0 left, 1 right; -1 outside the page's visible area
    int line;                // from the top of its column
};
constexpr int kLockRowCount = 15;
extern const std::array<LockRow, kLockRowCount> kLockRows;

// The row's caption: its key's text, or for the output channel preset row
// the texts of "StrOUTPUT", "StrCHANNEL" and "StrPRESET" joined in Spanish
// and the fixed "OUTPUT CH PRESET" otherwise.
QString LockRowCaption(const LockRow& row, bool spanish);
// The mask with bit n inverted; only the administrator may (false: unchanged).
bool ToggleLockBit(uint16_t& mask, int bit, bool adminLoggedIn);

} // namespace olvo
