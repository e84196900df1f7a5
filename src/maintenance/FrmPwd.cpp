/*
 * Prompts for a device password and, on a match, toggles one access state of the device at slot:
 * the GUI lock, the panel lock or the administrator login. StateOn reads the current state, from
 * the work record's AdminFlag for the login or a settings byte for the locks. That state picks the
 * title at opening and decides the new value after a match. CheckPassword compares the typed text
 * with the stored password bytes and reports each try to the shared per-slot throttle.
 */
#include "maintenance/FrmPwd.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "maintenance/AccessRules.h"
#include "maintenance/PasswordThrottle.h"
#include "maintenance/SettingsPage.h"
#include "session/DeviceSession.h"

#include <QLineEdit>

namespace olvo {

using namespace settings_look;

namespace {

constexpr int kWidth = 4320;
constexpr int kHeight = 2280;

// GuiLock and AdminLogin both map to the GUI lock field, but StateOn and CheckPassword read it
// only for the two lock modes.
SettingsFieldId StateField(PasswordPromptMode mode)
{
    return mode == PasswordPromptMode::PanelLock ? SettingsFieldId::PanelLock : SettingsFieldId::GuiLock;
}

SettingsFieldId PasswordField(PasswordPromptMode mode)
{
    return mode == PasswordPromptMode::AdminLogin ? SettingsFieldId::AdminPassword : SettingsFieldId::UserPassword;
}

} // namespace

FrmPwd::FrmPwd(const PasswordPromptSetup& setup, int slot, PasswordPromptMode mode, QWidget* parent)
    : SkinnedDialog(parent, kWidth, kHeight), setup_(setup), slot_(slot), mode_(mode)
{
    const char* titles[2] = {"StrLockGUI", "StrUnLockGUI"};
    const char* prompt = "StrInsertUserPassword";
    if (mode == PasswordPromptMode::AdminLogin) {
        titles[0] = "StrAdminLogin";
        titles[1] = "StrAdminLogout";
        prompt = "StrInsertAdminPassword";
    } else if (mode == PasswordPromptMode::PanelLock) {
        titles[0] = "StrLockPanel";
        titles[1] = "StrunLockPanel";
    }
    // Index 1 is used when the state is on, so the title names the action: a GUI lock that is on
    // shows "StrUnLockGUI".
    SetTitle(Text(titles[StateOn() ? 1 : 0]));
    label3_ = MakeCaption(this, kTitle, 240, 540, kWidth - 480, 300, true);
    label3_->SetCaption(Title());
    label1_ = MakeCaption(this, kCaption, 240, 930, kWidth - 480, 270);
    label1_->SetCaption(Text(prompt));
    text1_ = MakeTextBox(this, kDevicePasswordLength, true, 240, 1260, kWidth - 480);
    buttons_[0] = MakeLitLabel(this, kWidth - 2 * 1200 - 360, 1740, 1200, 360);
    buttons_[1] = MakeLitLabel(this, kWidth - 1200 - 240, 1740, 1200, 360);
    buttons_[0]->SetCaption(Text("StrOK"));
    buttons_[1]->SetCaption(Text("StrCANCEL"));
    connect(buttons_[0], &LitLabel::Clicked, this, &FrmPwd::CheckPassword);
    connect(buttons_[1], &LitLabel::Clicked, this, &QDialog::reject);
    connect(text1_, &QLineEdit::returnPressed, this, &FrmPwd::CheckPassword);
    HoldWhileThrottled(*setup_.throttle, slot_, {text1_, buttons_[0]}, this);
}

bool FrmPwd::StateOn() const
{
    if (mode_ == PasswordPromptMode::AdminLogin) {
        return setup_.session->Work(slot_).AdminFlag != 0;
    }
    return setup_.session->Settings(slot_).At(StateField(mode_)) != 0;
}

void FrmPwd::PlaceUnder(const QWidget* button)
{
    if (button) {
        // The dialog's top-left goes to the button's bottom-left in screen coordinates; with a
        // null button the dialog stays where it is.
        move(button->mapToGlobal(QPoint(0, button->height())));
    }
}

void FrmPwd::CheckPassword()
{
    PasswordThrottle& throttle = *setup_.throttle;
    if (!throttle.MayTry(slot_)) {
        return;
    }
    DeviceSession& session = *setup_.session;
    DevicePassword stored{};
    // The stored password is the kDevicePasswordLength bytes of the mode's field: the
    // administrator password for the login, or the user password for either lock.
    for (int k = 0; k < kDevicePasswordLength; ++k) {
        stored[static_cast<size_t>(k)] = session.Settings(slot_).At(PasswordField(mode_), k);
    }
    if (!PasswordMatches(stored, text1_->text())) {
        ShowMessage(Text("StrWrongPassword"), Text("StrInsertPassword"), MessageIcon::Information);
        // A wrong password clears the box, counts against the throttle and holds input again.
        text1_->clear();
        throttle.Wrong(slot_);
        HoldWhileThrottled(throttle, slot_, {text1_, buttons_[0]}, this);
        return;
    }
    throttle.Right(slot_);
    if (mode_ == PasswordPromptMode::AdminLogin) {
        // StateOn is read before the write, so each match flips the state: 0 becomes 1, and any
        // non-zero value becomes 0.
        session.SetWorkWord(slot_, WorkWord::AdminLogin, 0, static_cast<int16_t>(StateOn() ? 0 : 1));
    } else {
        const uint8_t now = session.Settings(slot_).At(StateField(mode_));
        session.SetSettingsByte(slot_, StateField(mode_), 0, static_cast<uint8_t>(now == 0 ? 1 : 0));
    }
    accept();
}

} // namespace olvo
