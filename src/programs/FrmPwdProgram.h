#pragma once
// The program password prompt: the user types the password of the device's
// current program; once it matches, the device keeps it as typed for the
// rest of the run, and its administrator reaches the program's locked
// functions. Enter in the box checks; the window closes on a match, or by
// its frame (then nothing changes). After three wrong passwords in a row
// the next try waits a few seconds.

#include "programs/ProgramLocks.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTimer;

namespace olvo {

class DeviceSession;
struct EnteredPasswords;

// Milliseconds of the machine's steady clock.
int64_t SteadyClockMs();

struct FrmPwdProgramSetup {
    const DeviceSession* session = nullptr;  // required
    EnteredPasswords* passwords = nullptr;   // required: the passwords typed in this run
    PasswordAttempts* attempts = nullptr;    // the device's wrong passwords so far
    // Milliseconds of a steady clock (a test sets its own).
    // The class sets it itself: the machine's steady clock.
    std::function<int64_t()> clock = SteadyClockMs;
};

class FrmPwdProgram : public QDialog {
    Q_OBJECT
public:
    FrmPwdProgram(const FrmPwdProgramSetup& setup, int slot, QWidget* parent = nullptr);

    // Enter in the box.
    void PasswordEntered();
    bool Accepted() const { return accepted_; }

    QLineEdit* Text1 = nullptr;

private:
    FrmPwdProgramSetup setup_;
    int slot_;
    bool accepted_ = false;
    QTimer* wait_ = nullptr;
};

} // namespace olvo
