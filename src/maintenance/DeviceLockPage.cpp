/*
 * Builds the DEVICE LOCK page and moves it between its two views. Load chooses the view from
 * whether the stored record's lock is active. In the settings view, edits go into edit_, while
 * loaded_ keeps the state Load started from so HasEdits can see changes. Apply checks
 * availability, the connection and the administrator, then hands off to ApplySettings or
 * ApplyUnlock. Both of those reread the record from the device on success and call Load again, so
 * the page always ends up showing the device's state.
 */
#include "maintenance/DeviceLockPage.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "devicelist/DeviceListLook.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/NamePages.h"
#include "maintenance/PasswordThrottle.h"
#include "maintenance/SettingsWidgets.h"
#include "session/DeviceSession.h"

#include <QLineEdit>

namespace olvo {

using namespace settings_look;

namespace {

// These three tables are indexed by row: 0 is power cycles and 1 is hours of use.
constexpr int kMaxima[] = {kMaxLockCycles, kMaxLockHours};
constexpr const char* kHeaderKeys[] = {"StrLOCKDEVICEAFTERXPOWERCYCLES", "StrLOCKDEVICEAFTERXHOURSOFUSE"};
constexpr const char* kValueKeys[] = {"StrMAXONOFFUC", "StrMAXHOURS"};
// Frame tops in the page (twips): the two rows' header and value, then the
// password and its confirmation; the unlock view's counters use the first two.
constexpr int kHeaderTops[] = {540, 2670};
constexpr int kValueTops[] = {1380, 3540};
constexpr int kPasswordTop = 4950;
constexpr int kConfirmTop = 5940;

// The password as typed, without the blanks in front.
QString PasswordText(const QLineEdit* box)
{
    // Only leading blanks are dropped, so "  ab " becomes "ab ". Trailing blanks stay part of the
    // password.
    QString text = box->text();
    while (text.startsWith(QLatin1Char(' '))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

LockSettings EditableLockSettings(const DeviceLockRecord& record)
{
    LockSettings s = record.Settings();
    // The spinners below start at a minimum of 1, so a stored limit of 0 is raised to fit. Changed
    // compares against this same raised form, so the raise alone never counts as an edit.
    if (CycleLimitOf(s) == 0) {
        SetCycleLimit(s, 1);
    }
    if (HourLimitOf(s) == 0) {
        SetHourLimit(s, 1);
    }
    return s;
}

DeviceLockPage::DeviceLockPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrDEVICELOCKSETTINGS");
    for (int row = 0; row < 2; ++row) {
        QWidget* header = MakePanel(frame, 120, kHeaderTops[row], 5625, 690);
        LitLabel* mark = MakeLitLabel(header, 120, 180, 1260, 330);
        mark->SetCaption(Text("StrENABLE"));
        connect(mark, &LitLabel::Clicked, this, [this, row] { RowClick(row); });
        MakeCaption(header, kCaption, 1560, 180, 3900, 330)->SetCaption(Text(kHeaderKeys[row]));
        marks_[static_cast<size_t>(row)] = mark;

        QWidget* value = MakePanel(frame, 120, kValueTops[row], 5625, 1080);
        MakeCaption(value, kCaption, 240, 120, 2400, 300)->SetCaption(Text(kValueKeys[row]));
        auto* limitFrame = new QWidget(value);
        PlaceTwips(limitFrame, 2760, 90, 2100, 390);
        auto* box = new NumericLineEdit(limitFrame);
        ApplyTextBoxLook(box);
        box->setMaxLength(4);
        box->setAlignment(Qt::AlignCenter);
        PlaceTwips(box, 0, 30, 1200, 315);
        auto* spinner = new UCUpDown(limitFrame);
        // Each row's spinner runs from 1 to that row's maximum in kMaxima.
        spinner->Inizialize(1, static_cast<short>(kMaxima[row]), static_cast<short>(row == 0 ? 10 : 1), true, 495, 330);
        PlaceTwips(spinner, 1320, 30, 495, 330);
        connect(box, &NumericLineEdit::EnterPressed, this, [this, row] { LimitEntered(row); });
        connect(spinner, &UpDownBase::UpDownClick, this, [this, row](short, short v) { SpinnerClick(row, v); });
        limits_[static_cast<size_t>(row)] = box;
        spinners_[static_cast<size_t>(row)] = spinner;
        limitFrames_[static_cast<size_t>(row)] = limitFrame;
        // Row 0 fills settingsFrames_ 0 and 1, row 1 fills 2 and 3, and the confirmation panel
        // takes 4. These are the frames hidden in the unlock view.
        settingsFrames_[static_cast<size_t>(2 * row)] = header;
        settingsFrames_[static_cast<size_t>(2 * row + 1)] = value;
        if (row == 1) {
            daysHours_ = MakeCaption(value, kTitle, 240, 600, 5000, 300);
        }
    }

    // The password panel is not in settingsFrames_, so it stays visible in both views and only its
    // caption changes.
    QWidget* password = MakePanel(frame, 120, kPasswordTop, 5625, 870);
    passwordCaption_ = MakeCaption(password, kCaption, 240, 90, 5200, 300);
    passwords_[0] = MakeTextBox(password, kLockPasswordSize, true, 240, 450, 3000);
    QWidget* confirm = MakePanel(frame, 120, kConfirmTop, 5625, 870);
    MakeCaption(confirm, kCaption, 240, 90, 5200, 300)->SetCaption(Text("StrCONFIRMPASSWORD"));
    passwords_[1] = MakeTextBox(confirm, kLockPasswordSize, true, 240, 450, 3000);
    settingsFrames_[4] = confirm;
    for (QLineEdit* box : passwords_) {
        InstallNameFilter(box);
    }

    const char* statusKeys[] = {"StrAVAILABLEONOFF", "StrMAXTIMEON"};
    for (int kind = 0; kind < 2; ++kind) {
        // The two counter panels sit at the same tops as row 0's header and value panels. They
        // take that place while the settings frames are hidden.
        QWidget* status = MakePanel(frame, 120, kind == 0 ? kHeaderTops[0] : kValueTops[0], 5625, 690);
        MakeCaption(status, kCaption, 240, 180, 3000, 330)->SetCaption(Text(statusKeys[kind]));
        status_[static_cast<size_t>(kind)] = MakeCaption(status, kTitle, 3300, 180, 2100, 330, true);
        statusFrames_[static_cast<size_t>(kind)] = status;
    }
    context.placePair(kDeviceLockPage, frame, kPairLeft, kPairTop);
}

const DeviceLockRecord& DeviceLockPage::Record() const { return Context().usageLock->Record(Slot()); }

int DeviceLockPage::Limit(int row) const { return row == 0 ? CycleLimitOf(edit_) : HourLimitOf(edit_); }

void DeviceLockPage::SetLimit(int row, int value)
{
    if (row == 0) {
        SetCycleLimit(edit_, value);
    } else {
        SetHourLimit(edit_, value);
    }
}

void DeviceLockPage::Load()
{
    for (QLineEdit* box : passwords_) {
        box->clear();
    }
    // The view is chosen again on every Load, so a lock that has just been set or lifted switches
    // the page.
    unlockView_ = Record().Active();
    for (QWidget* f : settingsFrames_) {
        f->setVisible(!unlockView_);
    }
    if (!unlockView_) {
        edit_ = EditableLockSettings(Record());
        // Starting loaded_ equal to edit_ means HasEdits reports nothing right after a load.
        loaded_ = edit_;
        for (int row = 0; row < 2; ++row) {
            spinners_[static_cast<size_t>(row)]->SetValues(static_cast<short>(Limit(row)));
            ShowRow(row);
        }
        for (QWidget* f : statusFrames_) {
            f->hide();
        }
        passwordCaption_->SetCaption(Text("StrENTERPASSWORD"));
    } else {
        ShowStatus();
        passwordCaption_->SetCaption(Text("StrENTERPASSWORDTOUNLOCK"));
    }
}

void DeviceLockPage::ShowRow(int row)
{
    // Bit `row` of byte 0 is that row's enable flag. For example, edit_[0] = 2 means cycles are
    // off and hours are on.
    const bool on = (edit_[0] >> row & 1) != 0;
    marks_[static_cast<size_t>(row)]->SetLit(on);
    limitFrames_[static_cast<size_t>(row)]->setEnabled(on);
    if (on) {
        ShowLimit(row);
    } else {
        // Turning a row off only blanks the box. The limit stays in edit_ and comes back when the
        // row is turned on again.
        limits_[static_cast<size_t>(row)]->clear();
        if (row == 1) {
            daysHours_->SetCaption(QString());
        }
    }
}

void DeviceLockPage::ShowLimit(int row)
{
    limits_[static_cast<size_t>(row)]->setText(QString::number(Limit(row)));
    if (row == 1) {
        daysHours_->SetCaption(DaysAndHoursText(Limit(1), Text("strDays"), Text("strHours")));
    }
}

void DeviceLockPage::ShowStatus()
{
    const DeviceLockRecord& r = Record();
    const auto show = [](QWidget* frame, SkinLabel* label, bool visible, const QString& text) {
        // The caption and visibility are only touched when they differ from what is shown, since
        // Tick calls this repeatedly.
        if (visible && label->Caption() != text) {
            label->SetCaption(text);
        }
        if (frame->isVisibleTo(frame->parentWidget()) != visible) {
            frame->setVisible(visible);
        }
    };
    show(statusFrames_[0], status_[0], r.CyclesEnabled(), QString::number(r.AvailableCycles()));
    show(statusFrames_[1], status_[1], r.HoursEnabled(), TimeOfUseText(r));
}

void DeviceLockPage::RowClick(int row)
{
    if (row < 0 || row > 1) {
        return;
    }
    // Without the administrator, the click only shows a message and the flag stays as it was.
    if (!Context().AdminLoggedIn()) {
        SettingsMessage(Text("StrLoginasadmintomodifytheparameters"), "StrDEVICELOCKSETTINGS", true);
        return;
    }
    // XOR flips just this row's bit and leaves the other row's flag alone.
    edit_[0] = static_cast<uint8_t>(edit_[0] ^ (1u << row));
    ShowRow(row);
}

void DeviceLockPage::LimitEntered(int row)
{
    // When the text is refused, nothing changes. ShowLimit below then puts the last accepted limit
    // back into the box.
    const std::optional<int> value = ClampLockLimit(limits_[static_cast<size_t>(row)]->text(), kMaxima[row]);
    if (!value) {
        SettingsMessage(Text("StrWrongValue"), kValueKeys[row]);
    } else {
        SetLimit(row, *value);
        spinners_[static_cast<size_t>(row)]->SetValues(static_cast<short>(*value));
    }
    ShowLimit(row);
}

void DeviceLockPage::SpinnerClick(int row, int value)
{
    SetLimit(row, value);
    ShowLimit(row);
}

void DeviceLockPage::Tick()
{
    // The counters only refresh while the unlock view is shown and the device has a usage lock.
    if (Context().usageLock->Available(Slot()) && unlockView_) {
        ShowStatus();
    }
}

bool DeviceLockPage::HasEdits() const
{
    // Unlike Changed, this compares against the state Load started from, ignores the settings in
    // the unlock view, and also counts any text in the confirmation box.
    return (!unlockView_ && edit_ != loaded_) || !passwords_[0]->text().isEmpty() || !passwords_[1]->text().isEmpty();
}

bool DeviceLockPage::Changed(int)
{
    // A device without a usage lock never reports a change, so Apply is not reached through this
    // page.
    if (!Context().usageLock->Available(Slot())) {
        return false;
    }
    if (unlockView_) {
        // In the unlock view only the password box matters. The confirmation box is hidden there.
        return !passwords_[0]->text().isEmpty();
    }
    return edit_ != EditableLockSettings(Record()) || !passwords_[0]->text().isEmpty() ||
           !passwords_[1]->text().isEmpty();
}

void DeviceLockPage::Apply(int)
{
    if (!Context().usageLock->Available(Slot())) {
        return;
    }
    if (!Context().Online()) {
        SettingsMessage(Text("StrDevoffline"), "StrCantAPPLY");
        return;
    }
    // Setting and lifting the lock are the administrator's.
    if (!Context().AdminLoggedIn()) {
        SettingsMessage(Text("StrLoginasadmintomodifytheparameters"), "StrCantAPPLY", true);
        return;
    }
    if (unlockView_) {
        ApplyUnlock();
    } else {
        ApplySettings();
    }
}

void DeviceLockPage::ApplySettings()
{
    // A lock with both kinds off is never sent.
    if (!Changed(kDeviceLockPage) || edit_[0] == 0) {
        return;
    }
    const std::optional<LockPasswordBlock> password = LockPasswordBlockOf(PasswordText(passwords_[0]));
    const std::optional<LockPasswordBlock> confirmation = LockPasswordBlockOf(PasswordText(passwords_[1]));
    // Both boxes must convert to a password block before they are compared. The comparison is made
    // on the text after leading blanks are dropped.
    if (!password || !confirmation) {
        SettingsMessage(Text("StrInvalidpassword"), "StrCantAPPLY");
        return;
    }
    if (PasswordText(passwords_[0]) != PasswordText(passwords_[1])) {
        SettingsMessage(Text("StrPasswordmismatch"), "StrCantAPPLY");
        return;
    }
    DeviceUsageLock& lock = *Context().usageLock;
    // The record is reread from the device only when the write succeeded. Load runs either way,
    // which resets the page from whatever record is stored.
    if (lock.WriteDeviceLock(Slot(), edit_, *password) == RequestResult::Ok) {
        lock.ReadDeviceLock(Slot());
    }
    Load();
}

void DeviceLockPage::ApplyUnlock()
{
    PasswordThrottle& throttle = *Context().throttle;
    // While the throttle refuses a try, Apply does nothing and shows no message.
    if (!throttle.MayTry(Slot())) {
        return;
    }
    const std::optional<LockPasswordBlock> password = LockPasswordBlockOf(PasswordText(passwords_[0]));
    if (!password) {
        SettingsMessage(Text("StrInvalidpassword"), "StrCantAPPLY");
        return;
    }
    DeviceUsageLock& lock = *Context().usageLock;
    // A result of 0 covers a refused device, a failed request and a reply that rejects the
    // password. Each of these counts as a wrong try.
    if (lock.UnlockDevice(Slot(), *password) == 0) {
        SettingsMessage(Text("StrWrongPassword"), "StrCantAPPLY");
        passwords_[0]->clear();
        throttle.Wrong(Slot());
        HoldWhileThrottled(throttle, Slot(), {passwords_[0]}, this);
        return;
    }
    throttle.Right(Slot());
    lock.ReadDeviceLock(Slot());
    Load();
}

bool DeviceLockPage::Cancel(int)
{
    // Cancelling discards the page's edits by reloading from the stored record, and it always
    // succeeds.
    Load();
    return true;
}

} // namespace olvo
