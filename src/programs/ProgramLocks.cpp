/*
 * Checks program passwords and runs the state machine behind the lock panel. Free functions test
 * typed text for blankness, length and symbols, turn it into PasswordCodes, and compare it with a
 * program's codes, counting misses in a PasswordAttempts that imposes a wait after kFreeTries
 * misses. ProgramLocks picks one of four panel states from its LockSource and holds the ticked
 * lock bits and a pending password; the Enter and Set calls move it between states. Confirm then
 * turns the state into the LockChoice to write: which of password and mask, with which codes.
 */
#include "programs/ProgramLocks.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

// True for the empty string too, since all_of holds over no characters.
bool Blank(const QString& text) { return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; }); }

// Space (32) through 127.
bool Admitted(QChar c) { return c.unicode() >= 32 && c.unicode() <= 127; }

PasswordCheck Fault(PasswordFault fault, QChar symbol = QChar())
{
    PasswordCheck check;
    check.fault = fault;
    check.symbol = symbol;
    return check;
}

// The first of the first six characters that a password may not hold.
PasswordCheck CheckSymbols(const QString& text)
{
    // Characters past kProgramPasswordLength are never checked.
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), kProgramPasswordLength); ++i) {
        if (!Admitted(text.at(i))) {
            return Fault(PasswordFault::BadSymbol, text.at(i));
        }
    }
    return {};
}

PasswordCheck CheckLengthAndSymbols(const QString& text)
{
    // Length is checked before symbols, so short text holding a bad symbol reports TooShort.
    if (text.size() < kProgramPasswordLength) {
        return Fault(PasswordFault::TooShort);
    }
    return CheckSymbols(text);
}

// Zero in the first code means no password, since PasswordCodesOf zero-fills after the text.
bool HasPassword(const PasswordCodes& codes) { return codes[0] != 0; }

// The rows each dialog shows, top to bottom.
constexpr int kStoreRows[] = {7, 10, 0, 1, 2, 3, 4, 5, 6, 12, 11, 15};
constexpr int kExportRows[] = {7, 0, 1, 3, 4, 5, 6, 12, 11, 15};

struct RowOrders {
    std::array<int, kLockRows> store{};
    std::array<int, kLockRows> exported{};
};

// The listed bits come first, then every other bit in ascending order. The listed bits must be
// distinct and below kLockRows to fit in the array.
std::array<int, kLockRows> OrderOf(std::span<const int> first)
{
    std::array<int, kLockRows> order{};
    size_t n = 0;
    for (int bit : first) {
        order[n++] = bit;
    }
    for (int bit = 0; bit < kLockRows; ++bit) {
        if (std::find(first.begin(), first.end(), bit) == first.end()) {
            order[n++] = bit;
        }
    }
    return order;
}

// Built once, on the first call.
const RowOrders& Orders()
{
    static const RowOrders orders{OrderOf(kStoreRows), OrderOf(kExportRows)};
    return orders;
}

} // namespace

// Blank text gives Empty, text shorter than kProgramPasswordLength gives TooShort, and longer text
// passes with only its head checked.
PasswordCheck CheckNewProgramPassword(const QString& text)
{
    if (Blank(text)) {
        return Fault(PasswordFault::Empty);
    }
    return CheckLengthAndSymbols(text);
}

// The prompt needs exactly kProgramPasswordLength characters; blank is tested first, so "" gives
// Empty and "abc" gives WrongLength.
PasswordCheck CheckPromptPassword(const QString& text)
{
    if (Blank(text) || text.size() != kProgramPasswordLength) {
        return Fault(Blank(text) ? PasswordFault::Empty : PasswordFault::WrongLength);
    }
    return CheckSymbols(text);
}

// Text longer than kProgramPasswordLength is cut, shorter text is zero-filled, and each character
// keeps only the low byte of its code.
PasswordCodes PasswordCodesOf(const QString& text)
{
    PasswordCodes codes{};
    for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), kProgramPasswordLength); ++i) {
        codes[static_cast<size_t>(i)] = static_cast<uint8_t>(text.at(i).unicode());
    }
    return codes;
}

// Zero and other codes outside 32..127 are dropped, so a zero-filled tail gives a shorter string.
QString RefillText(const PasswordCodes& pending)
{
    QString text;
    for (uint8_t code : pending) {
        if (code >= 32 && code <= 127) {
            text.append(QChar(code));
        }
    }
    return text;
}

// BadSymbol uses its own wrong-password title whatever the box; Empty, WrongLength and Mismatch
// share the generic wrong-password message.
MessageRequest PasswordMessage(const PasswordCheck& check, PasswordBox box)
{
    const QString title = box == PasswordBox::Prompt ? Text("StrPROGRAMPASSWORDlc") : Text("StrInsertPassword");
    switch (check.fault) {
    case PasswordFault::None:
        return {};
    case PasswordFault::TooShort:
        return {Text("StrPleaseinput6charactersLC"), title, MessageIcon::Exclamation};
    case PasswordFault::BadSymbol:
        return {Text("StrSymbollc") + u' ' + check.symbol + u' ' + Text("Strnotadmitted") + u'.', Text("StrWrongPassword"),
                MessageIcon::Exclamation};
    case PasswordFault::Wait:
        return {Text("StrWaitBeforeNextPassword"), title, MessageIcon::Exclamation};
    case PasswordFault::Empty:
    case PasswordFault::WrongLength:
    case PasswordFault::Mismatch:
        break;
    }
    return {Text("StrWrongPassword"), title, MessageIcon::Information};
}

// No wait before kFreeTries misses. After that, the wait is what is left of kWaitMs since the last
// miss, and never below zero.
int64_t PasswordAttempts::WaitMs(int64_t now) const
{
    if (failures_ < kFreeTries) {
        return 0;
    }
    return std::max<int64_t>(0, lastFailure_ + kWaitMs - now);
}

void PasswordAttempts::Failed(int64_t now)
{
    ++failures_;
    lastFailure_ = now;
}

// The wait is checked first, so while it lasts the text is not compared and no miss is counted; a
// null `attempts` disables counting. The comparison is over the whole codes array, so text past
// kProgramPasswordLength plays no part.
PasswordCheck CheckProgramPassword(const QString& text, const PasswordCodes& program, PasswordAttempts* attempts,
                                   int64_t now)
{
    if (attempts && attempts->WaitMs(now) > 0) {
        PasswordCheck wait = Fault(PasswordFault::Wait);
        wait.waitMs = static_cast<int>(attempts->WaitMs(now));
        return wait;
    }
    if (PasswordCodesOf(text) != program) {
        if (attempts) {
            attempts->Failed(now);
        }
        return Fault(PasswordFault::Mismatch);
    }
    if (attempts) {
        attempts->Succeeded();
    }
    return {};
}

// Rows 11 and 15 have no "LOCK" prefix; bits with no caption of their own, such as 14, show their
// number.
QString LockRowCaption(int bit)
{
    const QString lock = Text("StrLOCK") + u' ';
    switch (bit) {
    case 0: return lock + Text("StrOUTPUTPEAKLIMITER");
    case 1: return lock + Text("StrOUTPUTCOMPRESSOR");
    case 2: return lock + Text("StrOUTPUTHARDLIMITER");
    case 3: return lock + Text("StrOUTPUTXOVERPEQFIR");
    case 4: return lock + Text("StrOUTPUTDELAY");
    case 5: return lock + Text("StrOUTPUTGAINPOLARITY");
    case 6: return lock + Text("StrOUTPUTROUTINGS");
    case 7: return lock + Text("StrINPUTEQUALIZER");
    case 8: return lock + Text("StrStoreProgramUC");
    case 9: return lock + Text("StrFACTORYRECALL");
    case 10: return lock + Text("StrPLUGIN");
    case 11: return Text("StrHIDELOCKEDPARAM");
    case 12: return lock + Text("StrEXPORTPROGRAM");
    case 13: return lock + QStringLiteral("OUTPUT CH PRESET");
    case 15: return Text("StrHIDEALLOUTPUTS");
    default: return lock + QString::number(bit);
    }
}

ProgramLocks::ProgramLocks(LockDialog dialog, const LockSource& source, PasswordAttempts* attempts)
    : dialog_(dialog), source_(source), attempts_(attempts)
{
    // The dialog's listed rows are shown from the start; LoadRows can show further rows later, but
    // only by ticking them.
    for (int bit : RowOrder().first(dialog == LockDialog::Store ? std::size(kStoreRows) : std::size(kExportRows))) {
        shown_[static_cast<size_t>(bit)] = true;
    }
    const bool password = HasPassword(source.programPassword);
    const bool adminsOwn = source.programPassword == source.adminPassword;
    // A program password different from the administrator's must be typed first. The
    // administrator's own password counts as typed in an export; every other case, no password
    // included, starts at the first password with the administrator box ticked.
    if (password && !adminsOwn) {
        panel_ = LockPanel::NotTyped;
    } else if (password && dialog == LockDialog::Export) {
        // The export knows the administrator's own password: it is as typed.
        panel_ = LockPanel::Typed;
        pending_ = source.programPassword;
    } else {
        panel_ = LockPanel::FirstPassword;
        useAdmin_ = true;
    }
    LoadRows();
}

std::span<const int> ProgramLocks::RowOrder() const
{
    return dialog_ == LockDialog::Store ? std::span<const int>(Orders().store) : std::span<const int>(Orders().exported);
}

void ProgramLocks::LoadRows()
{
    // The program's own mask while its password is not typed; else what the
    // user mode and the program lock together.
    const uint16_t mask = panel_ == LockPanel::NotTyped ? source_.programMask
                                                        : static_cast<uint16_t>(source_.programMask | source_.userMask);
    // shown_ only grows: a ticked bit outside the dialog's list becomes shown and stays shown
    // after it is unticked.
    for (int bit = 0; bit < kLockRows; ++bit) {
        const auto b = static_cast<size_t>(bit);
        ticked_[b] = ((mask >> bit) & 1u) != 0;
        shown_[b] = shown_[b] || ticked_[b];
    }
}

uint16_t ProgramLocks::Mask() const
{
    uint16_t mask = 0;
    for (int bit = 0; bit < kLockRows; ++bit) {
        if (ticked_[static_cast<size_t>(bit)]) {
            mask = static_cast<uint16_t>(mask | (1u << bit));
        }
    }
    return mask;
}

// Ignored outside the first-password state. The export reloads its rows so they follow the choice.
void ProgramLocks::SetUseAdminPassword(bool use)
{
    if (panel_ != LockPanel::FirstPassword) {
        return;
    }
    useAdmin_ = use;
    if (dialog_ == LockDialog::Export) {
        LoadRows();
    }
}

void ProgramLocks::SetRow(int bit, bool ticked)
{
    // Out-of-range bits and calls while the rows are disabled change nothing.
    if (bit < 0 || bit >= kLockRows || !RowsEnabled()) {
        return;
    }
    ticked_[static_cast<size_t>(bit)] = ticked;
}

PasswordCheck ProgramLocks::EnterNewPassword(const QString& text)
{
    const PasswordCheck check = CheckNewProgramPassword(text);
    // The check result is returned in every state, but the codes are kept only in the
    // first-password state.
    if (check.Ok() && panel_ == LockPanel::FirstPassword) {
        pending_ = PasswordCodesOf(text);
        if (dialog_ == LockDialog::Export) {
            LoadRows();
        }
    }
    return check;
}

PasswordCheck ProgramLocks::EnterCurrentPassword(const QString& text, int64_t now)
{
    // The format is checked first, so blank, short or bad-symbol text never counts as a miss.
    PasswordCheck check = CheckNewProgramPassword(text);
    if (!check.Ok()) {
        return check;
    }
    // Outside the not-typed state, a well-formed text is accepted without any comparison.
    if (panel_ != LockPanel::NotTyped) {
        return check;
    }
    check = CheckProgramPassword(text, source_.programPassword, attempts_, now);
    if (check.Ok()) {
        pending_ = source_.programPassword;
        panel_ = LockPanel::Typed;
        // Reloads the rows, now with the user mask added to the program mask.
        LoadRows();
    }
    return check;
}

PasswordCheck ProgramLocks::EnterChangedPassword(const QString& text)
{
    const PasswordCheck check = CheckNewProgramPassword(text);
    // Codes are kept only in the new-password state.
    if (check.Ok() && panel_ == LockPanel::NewPassword) {
        pending_ = PasswordCodesOf(text);
    }
    return check;
}

void ProgramLocks::ChangePassword()
{
    if (panel_ == LockPanel::Typed) {
        panel_ = LockPanel::NewPassword;
    }
}

// Returns the pending codes as text to refill the box, dropping codes outside 32..127.
QString ProgramLocks::LeaveNewPasswordBox()
{
    if (dialog_ == LockDialog::Export) {
        LoadRows();
    }
    return RefillText(pending_);
}

LockChoice ProgramLocks::Choice(LockWrite write, const PasswordCodes& password) const
{
    return LockChoice{write, password, Mask()};
}

// On a refusal the result carries the check and a default choice.
LockOutcome ProgramLocks::Confirm(const QString& ownPassword, const QString& newPassword)
{
    LockOutcome out;
    switch (panel_) {
    case LockPanel::FirstPassword:
        if (!useAdmin_) {
            const PasswordCheck check = CheckNewProgramPassword(ownPassword);
            if (!check.Ok()) {
                out.refusal = check;
                return out;
            }
            pending_ = PasswordCodesOf(ownPassword);
            out.choice = Choice(LockWrite::PasswordAndMask, pending_);
        } else if (HasPassword(source_.programPassword)) {
            // The administrator's own password stays; only the locks change.
            out.choice = Choice(LockWrite::MaskOnly, source_.programPassword);
        } else {
            // No lock chosen: no password either.
            out.choice = Choice(LockWrite::PasswordAndMask, Mask() != 0 ? source_.adminPassword : PasswordCodes{});
        }
        break;
    case LockPanel::NotTyped:
        // The program keeps its own password and locks.
        out.choice = LockChoice{dialog_ == LockDialog::Store ? LockWrite::None : LockWrite::PasswordAndMask,
                                source_.programPassword, source_.programMask};
        break;
    case LockPanel::Typed:
        out.choice = Choice(LockWrite::PasswordAndMask, pending_);
        break;
    case LockPanel::NewPassword:
        // A blank new password keeps the program's own password; other text needs the full length
        // and admitted symbols.
        if (Blank(newPassword)) {
            pending_ = source_.programPassword;
        } else {
            const PasswordCheck check = CheckLengthAndSymbols(newPassword);
            if (!check.Ok()) {
                out.refusal = check;
                return out;
            }
            pending_ = PasswordCodesOf(newPassword);
        }
        out.choice = Choice(LockWrite::PasswordAndMask, pending_);
        break;
    }
    return out;
}

} // namespace olvo
