/*
 * Shows the program lock panel for an export and turns the user's OK into a password and a
 * two-byte lock mask, which the caller reads through Choice. A ProgramLocks built from the slot's
 * lock source checks the entries. Layout reflows the window whenever the panel's height changes.
 */
#include "programs/FrmExportProgram.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "editor/EditorGeometry.h"
#include "programs/ProgramLockPanel.h"
#include "programs/ProgramSlots.h"

namespace olvo {

namespace {

const QColor kDialogBack(64, 64, 64);
constexpr double kButtonWidth = 1335;
constexpr double kButtonHeight = 345;

} // namespace

FrmExportProgram::FrmExportProgram(const FrmExportProgramSetup& setup, int slot, QWidget* parent)
    : QDialog(parent),
      locks_(std::make_unique<ProgramLocks>(LockDialog::Export, ReadLockSource(*setup.session, slot), setup.attempts))
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogBack);
    pal.setColor(QPalette::WindowText, QColor(192, 192, 192));
    setPalette(pal);
    setWindowTitle(Text("StrProgramLocksLc"));

    Frame1 = new ProgramLockPanel(*locks_, this);
    connect(Frame1, &ProgramLockPanel::HeightChanged, this, &FrmExportProgram::Layout);
    const char* captions[] = {"StrOK", "StrCANCEL"};
    for (size_t k = 0; k < Button.size(); ++k) {
        auto* button = new UCButton(this);
        button->Initialize(Text(captions[k]), 8, QString(), 0, kDialogBack, QColor(0, 0, 0), true, kButtonHeight,
                           kButtonWidth);
        // The button's index becomes the ApplyLockChoice argument, so index 0 is OK and index 1 is
        // CANCEL.
        connect(button, &ButtonBase::Click, this, [this, k] { ApplyLockChoice(static_cast<int>(k)); });
        Button[k] = button;
    }
    Layout();
}

void FrmExportProgram::Layout()
{
    SetBounds(Frame1, 120, 120, ProgramLockPanel::kWidth, Height(Frame1));
    // The buttons sit 240 below the panel. For example, a panel 2000 high puts them at 2360 and
    // makes the window 2945 high.
    const double top = 120 + Height(Frame1) + 240;
    const double right = 120 + ProgramLockPanel::kWidth;
    // CANCEL on the left, OK on the right.
    SetBounds(Button[0], right - kButtonWidth, top, kButtonWidth, kButtonHeight);
    SetBounds(Button[1], 120, top, kButtonWidth, kButtonHeight);
    setFixedSize(TwipsToPixels(right + 120), TwipsToPixels(top + kButtonHeight + 240));
}

void FrmExportProgram::ApplyLockChoice(int button)
{
    if (button == 1) {
        choice_.reset();
        reject();
        return;
    }
    if (button != 0) {
        return;
    }
    // The texts of the panel's Text2 and Text4 go to Confirm. A refusal shows its password message
    // and leaves the window open for another try.
    const LockOutcome outcome = locks_->Confirm(Frame1->Text2->text(), Frame1->Text4->text());
    if (outcome.refusal) {
        const MessageRequest m = PasswordMessage(*outcome.refusal, PasswordBox::Dialog);
        ShowMessage(m.text, m.title, m.icon);
        return;
    }
    ProgramExport exported;
    exported.password = outcome.choice.password;
    // Splits the mask high byte first, so 0x1234 becomes {0x12, 0x34}.
    exported.lockMask = {static_cast<uint8_t>(outcome.choice.mask >> 8), static_cast<uint8_t>(outcome.choice.mask & 0xFF)};
    choice_ = exported;
    accept();
}

} // namespace olvo
