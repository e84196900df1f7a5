/*
 * Checks a typed password in two steps: first against the prompt's own rules, then against the
 * current program's password read from the slot's lock source, with setup_.attempts counting tries
 * and setup_.clock giving the time. On a match it copies the password's codes into the slot's
 * entry of the entered passwords, sets accepted_ and closes the dialog. On a failure it shows the
 * message and clears the box only for a mismatch. When the attempts ask for a pause, the box is
 * disabled and a single-shot timer enables and focuses it again.
 */
#include "programs/FrmPwdProgram.h"

#include "controls/SkinCommon.h"
#include "device/CommonHelpers.h"
#include "editor/EditorGeometry.h"
#include "programs/ProgramLockPanel.h"
#include "programs/ProgramSlots.h"
#include "session/DeviceSession.h"

#include <QLineEdit>
#include <QTimer>

#include <chrono>

namespace olvo {

int64_t SteadyClockMs()
{
    // A steady clock never goes back when the wall clock is changed, so waits measured with it
    // stay correct.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrmPwdProgram::FrmPwdProgram(const FrmPwdProgramSetup& setup, int slot, QWidget* parent)
    : QDialog(parent), setup_(setup), slot_(slot)
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);
    setWindowTitle(Text("StrPROGRAMPASSWORDlc"));
    Text1 = NewPasswordBox(this, 0);
    SetBounds(Text1, 240, 240, 2400, 315);
    setFixedSize(TwipsToPixels(2880), TwipsToPixels(795));
    connect(Text1, &QLineEdit::returnPressed, this, &FrmPwdProgram::PasswordEntered);
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] {
        Text1->setEnabled(true);
        Text1->setFocus();
    });
}

void FrmPwdProgram::PasswordEntered()
{
    const QString typed = Text1->text();
    PasswordCheck check = CheckPromptPassword(typed);
    if (check.Ok()) {
        // The stored password is read here only after the prompt rules pass, so a malformed entry
        // is refused without touching the attempt count.
        check = CheckProgramPassword(typed, ReadLockSource(*setup_.session, slot_).programPassword, setup_.attempts,
                                     setup_.clock());
    }
    if (check.Ok()) {
        auto& entered = setup_.passwords->EnteredProgramPassword.at(static_cast<size_t>(slot_));
        const PasswordCodes codes = PasswordCodesOf(typed);
        // Copies all codes from the start of the slot's entry, so the entry must hold at least
        // codes.size() elements.
        std::copy(codes.begin(), codes.end(), entered.begin());
        accepted_ = true;
        Text1->clear();
        accept();
        return;
    }
    const MessageRequest m = PasswordMessage(check, PasswordBox::Prompt);
    ShowMessage(m.text, m.title, m.icon);
    if (check.fault == PasswordFault::Mismatch) {
        Text1->clear();
    }
    // attempts is optional; without it there is never a pause.
    const int64_t wait = setup_.attempts ? setup_.attempts->WaitMs(setup_.clock()) : 0;
    if (wait > 0) {
        // Too many wrong passwords: the box takes the next one after a pause.
        Text1->setEnabled(false);
        wait_->start(static_cast<int>(wait));
    }
}

} // namespace olvo
