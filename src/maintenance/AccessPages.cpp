/*
 * Builds the USER and ADMIN pages of the settings window and runs their edits against the device
 * session. PasswordSection holds a current and a new password box. Its Apply asks the throttle for
 * a try, copies the six stored bytes from the session's settings and lets CheckPasswordChange
 * decide. It then shows the matching message or writes the new bytes through SetSettingsField.
 * UserPage edits the lock mask in mask_ and remembers the mask it last loaded or applied in
 * loadedMask_; a toggle only flips a bit of mask_, and Apply writes the mask as two bytes, high
 * byte first.
 */
#include "maintenance/AccessPages.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "maintenance/PasswordThrottle.h"
#include "maintenance/SettingsWidgets.h"
#include "session/DeviceSession.h"

#include <QLineEdit>

namespace olvo {

using namespace settings_look;

namespace {
constexpr int kRowTop = 450;  // within the locks' panel
constexpr int kRowPitch = 420;
} // namespace

PasswordSection::PasswordSection(const SettingsPageContext& context, SettingsFieldId field, bool needsAdmin,
                                 QWidget* parent, int top)
    : QObject(parent), context_(context), field_(field), needsAdmin_(needsAdmin)
{
    // One panel per section; `top` comes from the page (4680 under the USER locks, 480 on the
    // ADMIN page).
    QWidget* panel = MakePanel(parent, 120, top, 5625, 1500);
    captions_[0] = MakeCaption(panel, kTitle, 120, 90, 5300, 240, true);
    captions_[1] = MakeCaption(panel, kCaption, 240, 540, 3000);
    captions_[2] = MakeCaption(panel, kCaption, 240, 990, 3000);
    // Both boxes accept at most kDevicePasswordLength characters.
    current_ = MakeTextBox(panel, kDevicePasswordLength, true, 3360, 510, 1800);
    proposed_ = MakeTextBox(panel, kDevicePasswordLength, true, 3360, 960, 1800);
}

void PasswordSection::SetCaptions(const char* sectionKey, const char* currentKey, const char* newKey)
{
    captions_[0]->SetCaption(Text(sectionKey));
    captions_[1]->SetCaption(Text(currentKey));
    captions_[2]->SetCaption(Text(newKey));
}

bool PasswordSection::Changed() const { return !current_->text().isEmpty() || !proposed_->text().isEmpty(); }

void PasswordSection::Clear()
{
    current_->clear();
    proposed_->clear();
}

void PasswordSection::Apply()
{
    const int slot = context_.slot;
    DeviceSession& session = *context_.session;
    PasswordThrottle& throttle = *context_.throttle;
    // With the throttle refusing a try, nothing is checked and no message appears.
    if (!throttle.MayTry(slot)) {
        return;
    }
    PasswordChange change;
    // The stored password is the field's first six bytes in the session's settings for this slot.
    for (int k = 0; k < kDevicePasswordLength; ++k) {
        change.stored[static_cast<size_t>(k)] = session.Settings(slot).At(field_, k);
    }
    change.current = current_->text();
    change.proposed = proposed_->text();
    change.needsAdmin = needsAdmin_;
    change.adminLoggedIn = context_.AdminLoggedIn();
    switch (CheckPasswordChange(change)) {
    case PasswordChangeResult::NotAdmin:
        SettingsMessage(Text("StrLoginasadmintomodifytheparameters"), "StrAPPLY", true);
        return;
    // Only a wrong current password counts as a failed try. The current box is emptied, the
    // throttle records the failure and both boxes are handed to HoldWhileThrottled.
    case PasswordChangeResult::WrongCurrent:
        SettingsMessage(Text("StrWrongPassword"), "StrAPPLY");
        current_->clear();
        throttle.Wrong(slot);
        HoldWhileThrottled(throttle, slot, {current_, proposed_}, this);
        return;
    // A bad new password empties only the new box and leaves the throttle's count as it is.
    case PasswordChangeResult::WrongLength:
        SettingsMessage(Text("StrWrongPasswordLenght"), "StrAPPLY");
        proposed_->clear();
        return;
    case PasswordChangeResult::WrongCharacter:
        SettingsMessage(Text("StrWrongPassword"), "StrAPPLY");
        proposed_->clear();
        return;
    case PasswordChangeResult::Ok:
        break;
    }
    // Right is reached only after every check has passed, so a correct current password paired
    // with a bad new one is neither recorded as wrong nor as right.
    throttle.Right(slot);
    // The boxes are emptied only when the write returns Ok; after a failed write the typed text
    // stays for another Apply.
    if (session.SetSettingsField(slot, field_, 0, PasswordBytes(change.proposed)) == RequestResult::Ok) {
        Clear();
    }
}

UserPage::UserPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrUSERSETTINGS");
    QWidget* locks = MakePanel(frame, 120, 480, 5625, 4080);
    MakeCaption(locks, kTitle, 120, 90, 5300, 240, true)->SetCaption(Text("StrUSERMODELOCKEDFUNCTIONS"));
    // Language index 1 selects the Spanish joined caption for the row that has no caption key.
    const bool spanish = GetLanguageIndex() == 1;
    for (const LockRow& row : kLockRows) {
        // Column 1 rows start at 2880; column 0 and the hidden column -1 start at 120.
        const int left = row.column == 1 ? 2880 : 120;
        const int top = kRowTop + kRowPitch * row.line;
        auto* line = new QWidget(locks);
        PlaceTwips(line, left, top, 2700, 390);
        QLabel* caption = MakeWrappedText(line, 60, 0, 1740, 390);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption->setText(LockRowCaption(row, spanish));
        LitLabel* toggle = MakeLitLabel(line, 1860, 30, 780, 330);
        toggle->SetCaption(Text(row.kind == LockRowKind::Hide ? "StrHIDE" : "StrLOCK"));
        const int bit = row.bit;
        // The bit is captured by value, so each toggle reports its own row.
        connect(toggle, &LitLabel::Clicked, this, [this, bit] { LockClick(bit); });
        // Bit 14 has no row in kLockRows, so toggles_[14] stays null and ShowLockRow skips it.
        toggles_[static_cast<size_t>(bit)] = toggle;
        // Column -1 rows are built with their toggles but never shown.
        line->setVisible(row.column >= 0);
    }
    context.placePair(kUserLocksPair, locks, 1260, 3540);
    password_ = new PasswordSection(context, SettingsFieldId::UserPassword, false, frame, 4680);
    password_->SetCaptions("StrCHANGEUSERPASSWORD", "StrUSERPASSWORD", "StrNEWUSERPASSWORD");
    context.placePair(kUserPage, frame, kPairLeft, kPairTop);
}

uint16_t UserPage::StoredMask() const
{
    const DeviceSettings& s = Session().Settings(Slot());
    // Byte 0 of the field is the high byte and byte 1 the low byte: bytes 0x01, 0x20 give mask
    // 0x0120.
    return static_cast<uint16_t>(s.At(SettingsFieldId::UserLockMask, 0) << 8 | s.At(SettingsFieldId::UserLockMask, 1));
}

void UserPage::ShowLockRow(int bit)
{
    if (LitLabel* toggle = toggles_[static_cast<size_t>(bit)]) {
        toggle->SetLit((mask_ >> bit & 1) != 0);
    }
}

void UserPage::Load()
{
    // Loading resets both masks to the stored value and empties the password boxes, so HasEdits is
    // false afterwards.
    mask_ = StoredMask();
    loadedMask_ = mask_;
    for (int bit = 0; bit < 16; ++bit) {
        ShowLockRow(bit);
    }
    password_->Clear();
}

void UserPage::LockClick(int bit)
{
    // ToggleLockBit also refuses bits outside 0..15 and bit 14; the login message appears only
    // when the refusal is for want of an administrator.
    if (!ToggleLockBit(mask_, bit, Context().AdminLoggedIn())) {
        if (!Context().AdminLoggedIn()) {
            SettingsMessage(Text("StrLoginasadmintomodifytheparameters"), "StrUSERSETTINGS", true);
        }
        return;
    }
    ShowLockRow(bit);
}

bool UserPage::Changed(int pair)
{
    // The locks pair compares with the stored mask; any other pair is the password section.
    return pair == kUserLocksPair ? mask_ != StoredMask() : password_->Changed();
}

void UserPage::Apply(int pair)
{
    if (pair != kUserLocksPair) {
        password_->Apply();
        return;
    }
    // The administrator may have logged out since the edit.
    if (!Context().AdminLoggedIn()) {
        SettingsMessage(Text("StrLoginasadmintomodifytheparameters"), "StrUSERSETTINGS", true);
        return;
    }
    // loadedMask_ takes the new mask before the write and whatever the write returns.
    const uint8_t bytes[] = {static_cast<uint8_t>(mask_ >> 8), static_cast<uint8_t>(mask_ & 0xFF)};
    loadedMask_ = mask_;
    Session().SetSettingsField(Slot(), SettingsFieldId::UserLockMask, 0, bytes);
}

bool UserPage::Cancel(int pair)
{
    if (pair == kUserLocksPair) {
        mask_ = StoredMask();
        loadedMask_ = mask_;
        for (int bit = 0; bit < 16; ++bit) {
            ShowLockRow(bit);
        }
    } else {
        // Cancel on the password pair only empties the boxes; both branches return false.
        password_->Clear();
    }
    return false;
}

AdminPage::AdminPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrADMINSETTINGS");
    // The ADMIN section requires the administrator to be logged in and sits at 480, since this
    // page has no locks panel.
    password_ = new PasswordSection(context, SettingsFieldId::AdminPassword, true, frame, 480);
    password_->SetCaptions("StrCHANGEADMINPASSWORD", "StrADMINPASSWORD", "StrNEWADMINPASSWORD");
    context.placePair(kAdminPage, frame, kPairLeft, kPairTop);
}

} // namespace olvo
