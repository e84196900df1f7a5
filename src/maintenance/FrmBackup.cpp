/*
 * Runs one backup of a device from a window that starts it by itself. The single-shot timer fires
 * TimerTick, which holds the session busy while RunBackup reads the device and drives the progress
 * bar through its hooks. At each pause RunBackup calls KeepGoing, which pumps events so that abort
 * clicks and close requests are seen, and either can stop the run. The outcome is kept, and the
 * window closes as accepted only when the backup was written.
 */
#include "maintenance/FrmBackup.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>

namespace olvo {

namespace {

constexpr int kWidth = 5400;
constexpr int kHeight = 2160;

} // namespace

FrmBackup::FrmBackup(const FrmBackupSetup& setup, QWidget* parent)
    : MaintenanceDialog(parent, kWidth, kHeight), setup_(setup)
{
    SetTitle(Text("StrBACKUP"));
    label2_ = Caption(300, 660, kWidth - 600, 285);
    label2_->SetCaption(Text("StrPleasewait") + QStringLiteral("....."));
    label2_->hide();
    progress_ = Progress(300, 1080, kWidth - 600);
    progress_->hide();
    abort_ = Button(Text("StrABORT"), (kWidth - 1125) / 2, 1560);
    connect(abort_, &ButtonBase::Click, this, &FrmBackup::AbortClick);

    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, &FrmBackup::TimerTick);
    timer1_->start();
}

// If running_ or outcome_ is already set, a tick has run or is running, so a stray second tick
// never starts another backup.
void FrmBackup::TimerTick()
{
    timer1_->stop();
    if (running_ || outcome_) {
        return;
    }
    running_ = true;
    abort_->setCursor(Qt::BusyCursor);
    label2_->show();
    label2_->repaint();
    BackupSetup run{.session = setup_.session, .passwords = setup_.passwords, .slot = setup_.slot, .path = setup_.path};
    run.hooks.progress = [this](int value, int maximum) {
        progress_->setMaximum(maximum);
        progress_->setValue(value);
        progress_->show();
        progress_->repaint();
    };
    run.hooks.keepGoing = [this] { return KeepGoing(); };
    {
        // The timers keep away from the devices while the backup reads them.
        const BusyGuard busy = setup_.session->Busy(BusyFlag::PollHold | BusyFlag::DialogBusy);
        outcome_ = RunBackup(run);
    }
    abort_->unsetCursor();
    running_ = false;
    if (*outcome_ == BackupOutcome::Written) {
        ShowMessage(Text("StrDone"), Text("StrBACKUP"), MessageIcon::Information);
    }
    // From here on a reject closes the window without asking whether to abort.
    quietClose_ = true;
    done(*outcome_ == BackupOutcome::Written ? QDialog::Accepted : QDialog::Rejected);
}

void FrmBackup::AbortClick() { abortRequest_ = true; }

// Events are processed first so that clicks queued during the read reach AbortClick and reject. A
// button request asks once and is then cleared, so No carries on and a later click asks again.
bool FrmBackup::KeepGoing()
{
    QCoreApplication::processEvents();
    if (abortConfirmed_) {
        return false;
    }
    if (abortRequest_) {
        abortRequest_ = false;
        if (ShowMessage(Text("StrDoyouwanttoabort"), Text("StrBACKUP"), MessageIcon::Question,
                        MessageButtons::YesNo) == kMessageYes) {
            return false;
        }
    }
    return true;
}

void FrmBackup::reject()
{
    // With no backup running, or during the window's own closing, the request just closes. The
    // timer is stopped only before the first tick, so a window closed that early never starts a
    // backup.
    if (quietClose_ || !running_) {
        quietClose_ = false;
        if (!running_ && !outcome_) {
            timer1_->stop();  // closed before the backup began: nothing is written
        }
        QDialog::reject();
        return;
    }
    // The backup stops at its next pause; the window closes when it has.
    if (ShowMessage(Text("StrDoyouwanttoabort"), Text("StrBACKUP"), MessageIcon::Question, MessageButtons::YesNo) ==
        kMessageYes) {
        // KeepGoing sees this at the next pause and returns false without asking again. The
        // pending button request is dropped so no second question follows.
        abortConfirmed_ = true;
        abortRequest_ = false;
    }
}

} // namespace olvo
