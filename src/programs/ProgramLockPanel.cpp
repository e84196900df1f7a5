/*
 * Builds the lock panel: one check box per lock row, and four stacked password frames of which
 * ShowState shows only the one matching the ProgramLocks panel state. Enter, focus-out, click and
 * toggle events reach the handlers, each hands the text or tick to locks_ and then redraws from
 * it. settingValues_ is raised while the panel sets boxes itself, so the toggled handlers do not
 * feed those changes back into the machine. Positions are in twips through SetBounds; ShowRows
 * stacks the visible rows, puts the password frames beneath them and resizes the panel.
 */
#include "programs/ProgramLockPanel.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "editor/EditorGeometry.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

#include <chrono>

namespace olvo {

namespace {

const QColor kTicked(250, 160, 28);
const QColor kUnticked(192, 192, 192);
const QColor kPanelBack(64, 64, 64);

// kRowsTop is the gap above the first row; kPasswordPanelHeight is the height of every password
// frame.
constexpr double kRowsTop = 90;
constexpr double kRowHeight = 255;
constexpr double kPasswordPanelHeight = 1230;

// Steady-clock milliseconds; only differences between two readings mean anything, which is all the
// attempt wait needs.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A grey caption with a fixed height of 255, owned by `parent`.
SkinLabel* Caption(QWidget* parent, const QString& text, double left, double top, double width)
{
    auto* label = new SkinLabel(parent);
    label->SetTextColour(kUnticked);
    label->SetCaption(text);
    SetBounds(label, left, top, width, 255);
    return label;
}

} // namespace

// Only repaints the text. Callers must call it again after each change of the tick, as ShowRows
// and RowClicked do.
void ColourCheck(QCheckBox* box)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, box->isChecked() ? kTicked : kUnticked);
    box->setPalette(pal);
}

QLineEdit* NewPasswordBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    // A length of zero or less keeps Qt's default limit.
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
    }
    // Typed passwords stay inside the box: no copying them out, no undo history to read back.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

ProgramLockPanel::ProgramLockPanel(ProgramLocks& locks, QWidget* parent) : QWidget(parent), locks_(locks)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanelBack);
    setPalette(pal);

    // One box per lock bit, all hidden until ShowRows places the shown ones.
    for (int bit = 0; bit < kLockRows; ++bit) {
        auto* box = new QCheckBox(LockRowCaption(bit), this);
        box->hide();
        // Toggles made while settingValues_ is up come from ShowRows and are not user clicks.
        connect(box, &QCheckBox::toggled, this, [this, bit](bool ticked) {
            if (!settingValues_) {
                RowClicked(bit, ticked);
            }
        });
        Check1[static_cast<size_t>(bit)] = box;
    }

    // Frame indexes follow the panel states: 0 not typed, 1 typed, 2 new password, 3 first
    // password.
    for (auto& frame : Frame2) {
        frame = new QWidget(this);
    }
    // Leaves a margin of 120 twips on each side.
    const double inner = kWidth - 240;
    // First password: the administrator's or an own one.
    Caption(Frame2[3], Text("StrPROGRAMPASSWORD"), 120, 60, inner);
    CheckPwdAdmin = new QCheckBox(Text("StrUSEADMINPASSWORD"), Frame2[3]);
    SetBounds(CheckPwdAdmin, 120, 360, inner, 255);
    connect(CheckPwdAdmin, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!settingValues_) {
            AdminBoxClicked(ticked);
        }
    });
    // Kept so that ShowState can hide this caption together with Text2.
    Label4 = Caption(Frame2[3], Text("StrPASSWORD"), 120, 720, 1500);
    Text2 = NewPasswordBox(Frame2[3], kProgramPasswordLength);
    SetBounds(Text2, 1680, 690, 1500, 315);
    // The program's password not typed yet.
    Caption(Frame2[0], Text("StrINSERTTHE") + u' ' + Text("StrPROGRAMPASSWORD"), 120, 60, inner);
    Caption(Frame2[0], Text("StrTOEDITLOCKSETTINGS"), 120, 330, inner);
    Text3 = NewPasswordBox(Frame2[0], kProgramPasswordLength);
    SetBounds(Text3, 120, 690, 1500, 315);
    // Typed: the password may be changed.
    ButtonChange = new UCButton(Frame2[1]);
    ButtonChange->Initialize(Text("StrCHANGEPASSWORD"), 8, QString(), 0, kPanelBack, kUnticked, true, 345, 2400);
    SetBounds(ButtonChange, 120, 360, 2400, 345);
    connect(ButtonChange, &ButtonBase::Click, this, &ProgramLockPanel::ChangePasswordClicked);
    // A new password.
    Caption(Frame2[2], Text("StrINSERTNEW"), 120, 60, inner);
    Caption(Frame2[2], Text("StrPROGRAMPASSWORD"), 120, 330, inner);
    Text4 = NewPasswordBox(Frame2[2], kProgramPasswordLength);
    SetBounds(Text4, 120, 690, 1500, 315);

    connect(Text2, &QLineEdit::returnPressed, this, &ProgramLockPanel::NewPasswordEntered);
    connect(Text3, &QLineEdit::returnPressed, this, &ProgramLockPanel::CurrentPasswordEntered);
    connect(Text4, &QLineEdit::returnPressed, this, &ProgramLockPanel::ChangedPasswordEntered);
    // Focus-out is watched only on Text2 and Text4; Text3 acts on Enter alone.
    Text2->installEventFilter(this);
    Text4->installEventFilter(this);
    ShowState();
}

// Focus-out is handled, then the event is passed on, never consumed.
bool ProgramLockPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Text2) {
            NewPasswordLeft();
        } else if (watched == Text4) {
            ChangedPasswordLeft();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProgramLockPanel::ShowRows()
{
    settingValues_ = true;
    int shown = 0;
    for (int bit : locks_.RowOrder()) {
        QCheckBox* box = Check1[static_cast<size_t>(bit)];
        box->setChecked(locks_.Ticked(bit));
        box->setEnabled(locks_.RowsEnabled());
        ColourCheck(box);
        // Hidden rows take no space. For example, 3 shown rows put the frames at 90 + 300 * 3 + 90
        // = 1080, and the panel height becomes 1080 + 1230 = 2310.
        if (locks_.RowShown(bit)) {
            SetBounds(box, 120, kRowsTop + kRowPitch * shown, kWidth - 240, kRowHeight);
            box->show();
            ++shown;
        } else {
            box->hide();
        }
    }
    settingValues_ = false;
    const double passwordTop = kRowsTop + kRowPitch * shown + 90;
    for (QWidget* frame : Frame2) {
        SetBounds(frame, 0, passwordTop, kWidth, kPasswordPanelHeight);
    }
    // True on any change in the count of shown rows, fewer rows as well as more.
    const bool grew = shown != shownRows_;
    shownRows_ = shown;
    // Keeps the panel's position and changes only its size.
    SetBounds(this, Left(this), Top(this), kWidth, passwordTop + kPasswordPanelHeight);
    if (grew) {
        emit HeightChanged();
    }
}

void ProgramLockPanel::ShowState()
{
    ShowRows();
    const int front = [this] {
        switch (locks_.Panel()) {
        case LockPanel::FirstPassword: return 3;
        case LockPanel::NotTyped: return 0;
        case LockPanel::Typed: return 1;
        case LockPanel::NewPassword: return 2;
        }
        // Any other state shows the first-password frame.
        return 3;
    }();
    for (int k = 0; k < 4; ++k) {
        Frame2[static_cast<size_t>(k)]->setVisible(k == front);
    }
    // Guarded, so setting the box does not call AdminBoxClicked.
    settingValues_ = true;
    CheckPwdAdmin->setChecked(locks_.UseAdminPassword());
    settingValues_ = false;
    ColourCheck(CheckPwdAdmin);
    Text2->setVisible(locks_.OwnPasswordShown());
    Label4->setVisible(locks_.OwnPasswordShown());
}

// The message is built with the dialog's titles, not the prompt's.
void ProgramLockPanel::Refused(const PasswordCheck& check, QLineEdit* box)
{
    const MessageRequest m = PasswordMessage(check, PasswordBox::Dialog);
    ShowMessage(m.text, m.title, m.icon);
    // The store dialog empties a refused box; the lock dialog keeps what was typed.
    if (locks_.Dialog() == LockDialog::Store) {
        box->clear();
    }
}

void ProgramLockPanel::NewPasswordEntered()
{
    const PasswordCheck check = locks_.EnterNewPassword(Text2->text());
    if (!check.Ok()) {
        Refused(check, Text2);
        return;
    }
    // Only the rows are redrawn; the frame stays, while an export may have loaded new rows for the
    // entered password.
    ShowRows();
    emit PasswordTaken();
}

void ProgramLockPanel::CurrentPasswordEntered()
{
    const PasswordCheck check = locks_.EnterCurrentPassword(Text3->text(), NowMs());
    if (!check.Ok()) {
        Refused(check, Text3);
        return;
    }
    // Both boxes are emptied once the current password is taken, so a later change starts blank.
    Text3->clear();
    Text4->clear();
    ShowState();
    emit PasswordTaken();
}

void ProgramLockPanel::ChangedPasswordEntered()
{
    const PasswordCheck check = locks_.EnterChangedPassword(Text4->text());
    if (!check.Ok()) {
        Refused(check, Text4);
        return;
    }
    emit PasswordTaken();
}

void ProgramLockPanel::NewPasswordLeft()
{
    // Acts only in the export dialog while the own-password box is shown; the box is refilled from
    // the pending codes, which drops any symbols those codes cannot hold.
    if (locks_.Dialog() != LockDialog::Export || !locks_.OwnPasswordShown()) {
        return;
    }
    Text2->setText(locks_.LeaveNewPasswordBox());
    ShowRows();
}

void ProgramLockPanel::ChangedPasswordLeft()
{
    // Outside the new-password state the box keeps whatever was typed.
    if (locks_.Panel() == LockPanel::NewPassword) {
        Text4->setText(RefillText(locks_.Pending()));
    }
}

void ProgramLockPanel::AdminBoxClicked(bool ticked)
{
    locks_.SetUseAdminPassword(ticked);
    // Unticking the administrator box also empties any own password typed so far.
    if (!ticked) {
        Text2->clear();
    }
    ShowState();
}

void ProgramLockPanel::RowClicked(int bit, bool ticked)
{
    locks_.SetRow(bit, ticked);
    ColourCheck(Check1[static_cast<size_t>(bit)]);
}

void ProgramLockPanel::ChangePasswordClicked()
{
    // Only the typed state can move on to a new password.
    if (locks_.Panel() != LockPanel::Typed) {
        return;
    }
    locks_.ChangePassword();
    Text4->clear();
    ShowState();
}

} // namespace olvo
