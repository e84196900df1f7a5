/*
 * Builds the FIR replace confirmation box and shows it. There are four language-text lines, plus a
 * check box and a clickable line that both change the caller's dontAskAgain word, and Yes and No
 * buttons. ShowDontAsk keeps the check mark and the line's colour in step with the word after
 * every change. ConfirmFirReplace runs the box modally and returns whether Yes closed it.
 */
#include "wizard/frame/UploadConfirm.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "language/FrmWarning.h"
#include "wizard/frame/WizardForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

namespace olvo::wizard {

namespace {

// Makes an auto-sized 9-point label with its text from the language key, placed at a twips
// position in the box.
SkinLabel* TextLine(QWidget* box, const QString& key, double left, double top)
{
    auto* label = new SkinLabel(box);
    label->SetFontPointSize(9);
    label->SetTextColour(skin::kText);
    label->SetAutoSize(true);
    label->SetCaption(GetLanguageText(key));
    label->move(TwipsToPixels(left), TwipsToPixels(top));
    return label;
}

} // namespace

// The box has a fixed size of 5430 × 2790 twips and is centred on the primary screen's available
// area. Without a primary screen it stays where Qt places it.
FrmWarning::FrmWarning(int16_t& dontAskAgain, QWidget* parent) : QDialog(parent), dontAskAgain_(dontAskAgain)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(GetLanguageText(QStringLiteral("StrSTORE")));
    setFixedSize(TwipsToPixels(5430), TwipsToPixels(2790));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, skin::kBackground);
    setPalette(p);
    setModal(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Array index does not follow vertical order: indices 0, 3 and 1 run down the box, and index 2
    // is the "don't ask" line beside the check box at 1980.
    lines_[0] = TextLine(this, QStringLiteral("StrMsgWarning_3"), 120, 180);
    lines_[3] = TextLine(this, QStringLiteral("StrMsgWarning_5"), 120, 570);
    lines_[1] = TextLine(this, QStringLiteral("StrMsgWarning_1"), 120, 930);
    lines_[2] = TextLine(this, QStringLiteral("StrMsgWarning_2"), 420, 1980);
    lines_[2]->SetHandPointer(true);
    connect(lines_[2], &SkinLabel::Clicked, this, [this] {
        // 1 - value flips 0 to 1 and 1 to 0.
        dontAskAgain_ = static_cast<int16_t>(1 - dontAskAgain_);
        ShowDontAsk();
    });
    check_ = new QCheckBox(this);
    SetTwips(check_, 120, 1980, 240, 240);
    check_->setCursor(Qt::PointingHandCursor);
    connect(check_, &QCheckBox::toggled, this, [this](bool checked) {
        // The check box writes 1 or 0 directly instead of flipping, so it always matches its own
        // state.
        dontAskAgain_ = checked ? 1 : 0;
        ShowDontAsk();
    });
    // The first button (yes) at the right, the second (no) at the left.
    const QString yes = GetLanguageText(QStringLiteral("StrYesUC"));
    const QString no = GetLanguageText(QStringLiteral("StrNoUC"));
    buttons_[0] = new WarningButton(yes, this);
    buttons_[1] = new WarningButton(no, this);
    SetTwips(buttons_[0], 4380, 1410, 795, 315);
    SetTwips(buttons_[1], 120, 1410, 795, 315);
    // Only Yes sets yes_. No, Escape and the close button leave it false.
    connect(buttons_[0], &WarningButton::clicked, this, [this] {
        yes_ = true;
        accept();
    });
    connect(buttons_[1], &WarningButton::clicked, this, [this] { reject(); });
    ShowDontAsk();
}

void FrmWarning::ShowDontAsk()
{
    // Blocking signals stops setChecked from firing toggled, which would write the word again and
    // re-enter this method.
    const QSignalBlocker block(check_);
    check_->setChecked(dontAskAgain_ == 1);
    lines_[2]->SetTextColour(dontAskAgain_ == 1 ? skin::kActive : skin::kText);
}

bool ConfirmFirReplace(int16_t& dontAskAgain, QWidget* parent)
{
    // The box lives on the stack. exec blocks until it closes, and the answer is read before the
    // box is destroyed.
    FrmWarning box(dontAskAgain, parent);
    box.exec();
    return box.Answer();
}

} // namespace olvo::wizard
