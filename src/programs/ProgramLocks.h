#pragma once
// The rules of a program's password and lock mask, as one plain state
// machine with its validators. The store dialog (an administrator storing a
// program), the program lock dialog of an export and the program password
// prompt only show what it holds and hand it what the user typed.
//
// A password is six characters with codes 32..127, compared code by code;
// a first byte 0 means "no password". The lock mask has one bit per function
// group (see LockRowCaption).
//
//     ProgramLocks locks(LockDialog::Store, ReadLockSource(session, slot));
//     locks.EnterCurrentPassword(typed, now);   // panel "not typed" -> "typed"
//     const LockOutcome out = locks.Confirm(text2, text4);
//     if (out.refusal) ShowMessage(...);        // the dialog stays open

#include "common/Services.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace olvo {

constexpr int kProgramPasswordLength = 6;
constexpr int kLockRows = 16;
using PasswordCodes = std::array<uint8_t, kProgramPasswordLength>;

// ---- Validators ----

enum class PasswordFault {
    None,
    Empty,        // nothing but blanks
    TooShort,     // fewer than six characters
    WrongLength,  // the prompt: not exactly six characters
    BadSymbol,    // a character of the first six outside 32..127
    Mismatch,     // not the program's password
    Wait,         // too many wrong entries: the next try must wait
};

struct PasswordCheck {
    PasswordFault fault = PasswordFault::None;
    QChar symbol;   // the refused character (BadSymbol)
    int waitMs = 0; // Wait: how long still
    bool Ok() const { return fault == PasswordFault::None; }
};

// A new password (store and export dialogs): blanks only, fewer than six
// characters, a character outside 32..127.
PasswordCheck CheckNewProgramPassword(const QString& text);
// A typed password in the prompt: blanks only, not exactly six characters,
// a character outside 32..127.
PasswordCheck CheckPromptPassword(const QString& text);
// The codes of the first six characters (a checked text has six).
PasswordCodes PasswordCodesOf(const QString& text);
// What a password box shows again when it loses the focus: the pending
// password's characters with codes 32..127, in order (a blank included, as
// the checks admit it); a password not set shows nothing.
QString RefillText(const PasswordCodes& pending);

// Where a refusal is told: the dialogs title their boxes "insert password",
// the prompt names the program password.
enum class PasswordBox { Dialog, Prompt };
MessageRequest PasswordMessage(const PasswordCheck& check, PasswordBox box);

// Wrong program passwords typed for one device: after three in a row the
// next try waits a few seconds after the last one. Times in milliseconds
// of any steady clock.
class PasswordAttempts {
public:
    static constexpr int kFreeTries = 3;
    static constexpr int64_t kWaitMs = 5000;

    int64_t WaitMs(int64_t now) const;
    void Failed(int64_t now);
    void Succeeded() { failures_ = 0; }
    int Failures() const { return failures_; }

private:
    int failures_ = 0;
    int64_t lastFailure_ = 0;
};

// The prompt's whole check: throttle, the text, then the program's password.
// Counts a mismatch and clears the count on a match.
PasswordCheck CheckProgramPassword(const QString& text, const PasswordCodes& program, PasswordAttempts* attempts,
                                   int64_t now);

// ---- Lock rows ----

// The caption of the row of mask bit b ("LOCK OUTPUT DELAY", "HIDE ALL OUTPUTS", ...).
QString LockRowCaption(int bit);

// ---- The state machine ----

enum class LockDialog { Store, Export };

enum class LockPanel {
    FirstPassword = 0,  // the program has no password, or the administrator's
    NotTyped = 1,       // another password, not typed yet: rows read-only
    Typed = 2,          // the program's password was typed (or is the administrator's, export)
    NewPassword = 3,    // a new password is being given
};

// What the machine reads of the device.
struct LockSource {
    PasswordCodes programPassword{};  // the current program's password
    PasswordCodes adminPassword{};    // the device's administrator password
    uint16_t userMask = 0;            // the user-mode lock mask
    uint16_t programMask = 0;         // the current program's lock mask
};

// What a confirmed choice writes into the current program (store) or
// carries into the file (export).
enum class LockWrite { None, MaskOnly, PasswordAndMask };
struct LockChoice {
    LockWrite write = LockWrite::None;
    PasswordCodes password{};
    uint16_t mask = 0;
};
struct LockOutcome {
    std::optional<PasswordCheck> refusal;  // set: nothing chosen, the dialog stays open
    LockChoice choice;
};

class ProgramLocks {
public:
    ProgramLocks(LockDialog dialog, const LockSource& source, PasswordAttempts* attempts = nullptr);

    LockDialog Dialog() const { return dialog_; }
    LockPanel Panel() const { return panel_; }
    bool UseAdminPassword() const { return useAdmin_; }
    // The own-password box is shown while the administrator's password is not used.
    bool OwnPasswordShown() const { return panel_ == LockPanel::FirstPassword && !useAdmin_; }
    const PasswordCodes& Pending() const { return pending_; }
    bool Ticked(int bit) const { return ticked_.at(static_cast<size_t>(bit)); }
    bool RowsEnabled() const { return panel_ != LockPanel::NotTyped; }
    // A row is shown when the dialog has it, and any other row as soon as
    // it carries a tick, so that nothing is stored unseen.
    bool RowShown(int bit) const { return shown_.at(static_cast<size_t>(bit)); }
    // The dialog's rows from top to bottom, then the others in bit order.
    std::span<const int> RowOrder() const;
    uint16_t Mask() const;

    // ---- Events ----
    void SetUseAdminPassword(bool use);
    void SetRow(int bit, bool ticked);
    // Enter in the own-password box (panel FirstPassword).
    PasswordCheck EnterNewPassword(const QString& text);
    // Enter in the current-password box (panel NotTyped): the program's password opens the rows.
    PasswordCheck EnterCurrentPassword(const QString& text, int64_t now);
    // Enter in the new-password box (panel NewPassword).
    PasswordCheck EnterChangedPassword(const QString& text);
    // CHANGE PASSWORD (panel Typed): a new password may be given.
    void ChangePassword();
    // The own-password box lost the focus (export): its text comes back from
    // the pending password and the rows are loaded again.
    QString LeaveNewPasswordBox();
    // STORE or OK: the checks of the panel, then what to write.
    LockOutcome Confirm(const QString& ownPassword, const QString& newPassword);

private:
    void LoadRows();
    LockChoice Choice(LockWrite write, const PasswordCodes& password) const;

    LockDialog dialog_;
    LockSource source_;
    PasswordAttempts* attempts_;
    LockPanel panel_ = LockPanel::FirstPassword;
    bool useAdmin_ = false;
    PasswordCodes pending_{};
    std::array<bool, kLockRows> ticked_{};
    std::array<bool, kLockRows> shown_{};
};

} // namespace olvo
