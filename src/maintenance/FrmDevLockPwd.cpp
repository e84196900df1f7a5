/*
 * Asks for a device's unlock password and sends it with the unlock command. The shared per-slot
 * throttle decides whether a try may go out and counts refusals. HoldWhileThrottled is given the
 * box and OK both at opening and after each refusal. An accepted password clears the record's lock
 * state until the device's next poll, then closes the dialog as accepted.
 */
#include "maintenance/FrmDevLockPwd.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/NamePages.h"
#include "maintenance/PasswordThrottle.h"
#include "maintenance/SettingsPage.h"

#include <QLineEdit>

namespace olvo {

using namespace settings_look;

namespace {
constexpr int kWidth = 4800;
constexpr int kHeight = 1980;
} // namespace

FrmDevLockPwd::FrmDevLockPwd(DeviceUsageLock& lock, PasswordThrottle& throttle, int slot, QWidget* parent)
    : SkinnedDialog(parent, kWidth, kHeight), lock_(lock), throttle_(throttle), slot_(slot)
{
    SetTitle(Text("StrDeviceLocked"));
    label1_ = MakeCaption(this, kCaption, 240, 600, kWidth - 480, 270);
    label1_->SetCaption(Text("StrENTERPASSWORDTOUNLOCK"));
    text1_ = MakeTextBox(this, kLockPasswordSize, true, 240, 960, kWidth - 480);
    InstallNameFilter(text1_);
    apply_ = MakeLitLabel(this, kWidth - 2 * 1200 - 360, 1440, 1200, 360);
    cancel_ = MakeLitLabel(this, kWidth - 1200 - 240, 1440, 1200, 360);
    apply_->SetCaption(Text("StrOK"));
    cancel_->SetCaption(Text("StrCLOSE"));
    connect(apply_, &LitLabel::Clicked, this, &FrmDevLockPwd::SendUnlockPassword);
    connect(cancel_, &LitLabel::Clicked, this, &QDialog::reject);
    connect(text1_, &QLineEdit::returnPressed, this, &FrmDevLockPwd::SendUnlockPassword);
    HoldWhileThrottled(throttle_, slot_, {text1_, apply_}, this);
}

void FrmDevLockPwd::Refuse()
{
    ShowMessage(Text("StrWrongPassword"), Text("StrENTERPASSWORDTOUNLOCK"), MessageIcon::Exclamation);
}

void FrmDevLockPwd::SendUnlockPassword()
{
    if (!throttle_.MayTry(slot_)) {
        return;
    }
    QString password = text1_->text();
    // Trailing spaces are dropped before the block is made, so "abc  " is sent as "abc".
    while (password.endsWith(QLatin1Char(' '))) {
        password.chop(1);
    }
    const std::optional<LockPasswordBlock> block = LockPasswordBlockOf(password);
    // Text that yields no block is refused without reaching the device and without being counted
    // by the throttle.
    if (!block) {
        Refuse();
        return;
    }
    // UnlockDevice returns 0 both for a refused password and for a failed request, so either one
    // counts as a wrong try.
    if (lock_.UnlockDevice(slot_, *block) == 0) {
        throttle_.Wrong(slot_);
        Refuse();
        HoldWhileThrottled(throttle_, slot_, {text1_, apply_}, this);
        return;
    }
    throttle_.Right(slot_);
    lock_.ClearAfterUnlock(slot_);
    accept();
}

} // namespace olvo
