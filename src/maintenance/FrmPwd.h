#pragma once
// The password prompt of the editor's access buttons: the GUI lock (mode 0)
// and the panel lock (mode 10) with the user password, the administrator's
// login (mode 1) with the administrator password. A right password toggles
// the state: the lock bytes are written to the device, the login only into
// the program's work record. The box never shows what is typed; after three
// wrong passwords each further try waits a few seconds.

#include "maintenance/SettingsWidgets.h"

namespace olvo {

class DeviceSession;
class PasswordThrottle;

enum class PasswordPromptMode : int { GuiLock = 0, AdminLogin = 1, PanelLock = 10 };

struct PasswordPromptSetup {
    DeviceSession* session = nullptr;      // required
    PasswordThrottle* throttle = nullptr;  // required
};

class FrmPwd : public SkinnedDialog {
    Q_OBJECT
public:
    FrmPwd(const PasswordPromptSetup& setup, int slot, PasswordPromptMode mode, QWidget* parent = nullptr);

    // Left edge under the tool button that opened the prompt.
    void PlaceUnder(const QWidget* button);
    // OK and Enter in the box.
    void CheckPassword();

    QLineEdit* PasswordBox() const { return text1_; }
    SkinLabel* StateTitle() const { return label3_; }
    SkinLabel* Prompt() const { return label1_; }
    LitLabel* OkButton() const { return buttons_[0]; }
    LitLabel* CancelButton() const { return buttons_[1]; }

private:
    bool StateOn() const;

    PasswordPromptSetup setup_;
    int slot_;
    PasswordPromptMode mode_;
    QLineEdit* text1_ = nullptr;
    SkinLabel* label3_ = nullptr;
    SkinLabel* label1_ = nullptr;
    LitLabel* buttons_[2] = {};
};

} // namespace olvo
