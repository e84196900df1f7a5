#pragma once
// The program lock window of an export: before an administrator saves the
// current program as a file, it chooses the locks and the password the file
// carries. The device and its images do not change; OK gives the choice,
// CANCEL (or closing the window) gives nothing and the export stops.

#include "channel/ChannelFiles.h"
#include "programs/ProgramLocks.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

namespace olvo {

class DeviceSession;
class ProgramLockPanel;
class UCButton;

struct FrmExportProgramSetup {
    const DeviceSession* session = nullptr;  // required
    PasswordAttempts* attempts = nullptr;    // the device's wrong program passwords so far
};

class FrmExportProgram : public QDialog {
    Q_OBJECT
public:
    FrmExportProgram(const FrmExportProgramSetup& setup, int slot, QWidget* parent = nullptr);

    // The buttons: 0 OK, 1 CANCEL.
    void ApplyLockChoice(int button);
    // The password and locks for the file after OK; nothing otherwise.
    const std::optional<ProgramExport>& Choice() const { return choice_; }
    ProgramLocks& Locks() { return *locks_; }

    ProgramLockPanel* Frame1 = nullptr;
    std::array<UCButton*, 2> Button{};

private:
    void Layout();

    std::unique_ptr<ProgramLocks> locks_;
    std::optional<ProgramExport> choice_;
};

} // namespace olvo
