/*
 * Implements the access rules as functions with no widget or session state. Passwords are compared
 * and stored with trailing blanks ignored. CheckPasswordChange checks the administrator login,
 * then the current password, then the new password's length and characters, and returns the first
 * failure. kLockRows gives every mask bit except 14 its kind, caption key and place on the page.
 */
#include "maintenance/AccessRules.h"

#include "common/Services.h"

namespace olvo {

namespace {

QString WithoutTrailingBlanks(QString text)
{
    // Only trailing spaces are removed; tabs and other blanks remain part of the text.
    while (!text.isEmpty() && text.back() == QLatin1Char(' ')) {
        text.chop(1);
    }
    return text;
}

} // namespace

// Fifteen rows: bits 0..13 and 15, each with column and line of its place.
const std::array<LockRow, kLockRowCount> kLockRows = {{
    {0, LockRowKind::Lock, "StrOUTPUTPEAKLIMITER", 1, 2},
    {1, LockRowKind::Lock, "StrOUTPUTCOMPRESSOR", 1, 1},
    // The hard limiter and plug-in rows are kept off the page.
    {2, LockRowKind::Lock, "StrOUTPUTHARDLIMITER", -1, 0},
    {3, LockRowKind::Lock, "StrOUTPUTXOVERPEQFIR", 1, 0},
    {4, LockRowKind::Lock, "StrOUTPUTDELAY", 0, 1},
    {5, LockRowKind::Lock, "StrOUTPUTGAINPOLARITY", 0, 3},
    {6, LockRowKind::Lock, "StrOUTPUTROUTINGS", 0, 2},
    {7, LockRowKind::Lock, "StrINPUTEQUALIZER", 0, 0},
    {8, LockRowKind::Lock, "StrStoreProgramUC", 1, 5},
    {9, LockRowKind::Lock, "StrFACTORYRECALL", 0, 4},
    {10, LockRowKind::Lock, "StrPLUGIN", -1, 1},
    {11, LockRowKind::Hide, "StrHIDELOCKEDPARAM", 1, 3},
    {12, LockRowKind::Lock, "StrEXPORTPROGRAM", 0, 5},
    {13, LockRowKind::Lock, nullptr, 0, 6},
    {15, LockRowKind::Hide, "StrHIDEALLOUTPUTS", 1, 4},
}};

bool PasswordMatches(std::span<const uint8_t, kDevicePasswordLength> stored, const QString& typed)
{
    QString storedText;
    for (uint8_t b : stored) {
        // Each stored byte becomes the character of the same code, so stored "abc   " compares
        // equal to typed "abc".
        storedText += QChar(static_cast<char16_t>(b));
    }
    return WithoutTrailingBlanks(storedText) == WithoutTrailingBlanks(typed);
}

NewPasswordCheck CheckNewPassword(const QString& typed)
{
    const QString text = WithoutTrailingBlanks(typed);
    // "   " trims to empty and "abcdefg" has seven characters: both give WrongLength.
    if (text.isEmpty() || text.size() > kDevicePasswordLength) {
        return NewPasswordCheck::WrongLength;
    }
    for (QChar c : text) {
        // Codes 32..127 pass, including 127.
        if (c.unicode() < 32 || c.unicode() > 127) {
            return NewPasswordCheck::WrongCharacter;
        }
    }
    return NewPasswordCheck::Ok;
}

DevicePassword PasswordBytes(const QString& typed)
{
    DevicePassword bytes;
    // Prefilling with spaces gives the blank padding: "ab" is stored as 'a', 'b' and four spaces.
    bytes.fill(' ');
    const QString text = WithoutTrailingBlanks(typed);
    for (qsizetype i = 0; i < text.size() && i < kDevicePasswordLength; ++i) {
        // The 0x7F mask keeps seven bits; text CheckNewPassword accepts passes through unchanged.
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(text.at(i).unicode() & 0x7F);
    }
    return bytes;
}

PasswordChangeResult CheckPasswordChange(const PasswordChange& change)
{
    // The login check comes first, so a non-administrator is never told whether the current
    // password was right.
    if (change.needsAdmin && !change.adminLoggedIn) {
        return PasswordChangeResult::NotAdmin;
    }
    if (!PasswordMatches(change.stored, change.current)) {
        return PasswordChangeResult::WrongCurrent;
    }
    switch (CheckNewPassword(change.proposed)) {
    case NewPasswordCheck::WrongLength: return PasswordChangeResult::WrongLength;
    case NewPasswordCheck::WrongCharacter: return PasswordChangeResult::WrongCharacter;
    case NewPasswordCheck::Ok: break;
    }
    return PasswordChangeResult::Ok;
}

QString LockRowCaption(const LockRow& row, bool spanish)
{
    if (row.captionKey != nullptr) {
        return GetLanguageText(QString::fromLatin1(row.captionKey));
    }
    // Only the row with a null key (bit 13) reaches this joined caption.
    if (spanish) {
        return GetLanguageText(QStringLiteral("StrOUTPUT")) + GetLanguageText(QStringLiteral("StrCHANNEL")) +
               GetLanguageText(QStringLiteral("StrPRESET"));
    }
    return QStringLiteral("OUTPUT CH PRESET");
}

bool ToggleLockBit(uint16_t& mask, int bit, bool adminLoggedIn)
{
    constexpr int kNoRowBit = 14;
    if (!adminLoggedIn || bit < 0 || bit > 15 || bit == kNoRowBit) {
        return false;
    }
    // XOR flips only the chosen bit; a second click restores it.
    mask = static_cast<uint16_t>(mask ^ (1u << bit));
    return true;
}

} // namespace olvo
