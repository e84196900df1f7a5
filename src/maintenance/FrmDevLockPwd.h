#pragma once
// The unlock dialog of a device that has locked itself (its usage lock's
// power cycles or hours are used up): the user types the unlock password,
// which the device checks. The editor offers it once per set-up for the
// device. The box never shows what is typed; after three refused passwords
// each further try waits a few seconds.

#include "maintenance/SettingsWidgets.h"

namespace olvo {

class DeviceUsageLock;
class PasswordThrottle;

class FrmDevLockPwd : public SkinnedDialog {
    Q_OBJECT
public:
    FrmDevLockPwd(DeviceUsageLock& lock, PasswordThrottle& throttle, int slot, QWidget* parent = nullptr);

    // OK and Enter in the box.
    void SendUnlockPassword();

    QLineEdit* PasswordBox() const { return text1_; }
    SkinLabel* Prompt() const { return label1_; }
    LitLabel* OkButton() const { return apply_; }
    LitLabel* CloseButton() const { return cancel_; }

private:
    void Refuse();

    DeviceUsageLock& lock_;
    PasswordThrottle& throttle_;
    int slot_;
    QLineEdit* text1_ = nullptr;
    SkinLabel* label1_ = nullptr;
    LitLabel* apply_ = nullptr;
    LitLabel* cancel_ = nullptr;
};

} // namespace olvo
