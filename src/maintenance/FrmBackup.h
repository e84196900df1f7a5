#pragma once
// The backup window: it starts the backup of its device by itself 100 ms
// after it opens, shows the progress, lets the user abort, and closes itself
// when the backup has ended ("done" only after a complete backup).

#include "maintenance/BackupOperations.h"
#include "maintenance/MaintenanceDialog.h"

#include <optional>

class QProgressBar;
class QTimer;

namespace olvo {

struct FrmBackupSetup {
    DeviceSession* session = nullptr;             // required
    const EnteredPasswords* passwords = nullptr;  // required
    int slot = 0;
    QString path{};  // the file chosen for the backup
};

class FrmBackup : public MaintenanceDialog {
    Q_OBJECT
public:
    FrmBackup(const FrmBackupSetup& setup, QWidget* parent = nullptr);

    // The timer's tick: the backup, its "done" box, the window closed.
    void TimerTick();
    // The abort button: the backup asks at its next pause.
    void AbortClick();
    bool Running() const { return running_; }
    // Nothing until the backup has run.
    std::optional<BackupOutcome> Outcome() const { return outcome_; }

    SkinLabel* WaitLabel() const { return label2_; }
    UCButton* AbortButton() const { return abort_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QTimer* StartTimer() const { return timer1_; }
    // The close request: while the backup runs it asks whether to abort.
    void reject() override;

private:
    bool KeepGoing();

    FrmBackupSetup setup_;
    SkinLabel* label2_ = nullptr;
    UCButton* abort_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool running_ = false;
    bool abortRequest_ = false;
    bool abortConfirmed_ = false;
    bool quietClose_ = false;
    std::optional<BackupOutcome> outcome_;
};

} // namespace olvo
