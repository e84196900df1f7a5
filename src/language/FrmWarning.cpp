/*
 * Builds the two yes/no boxes and their painted buttons, with texts from the language table and
 * positions given in twips and converted to pixels. Each button's click writes yes or no into the
 * caller's WarningState and accepts the box. AskOutputModeChange and AskExternalFirLoad set the
 * result to no before exec(), so any other way of closing the box leaves no. In the crossover-mode
 * box, the check box and its caption both flip dontAskAgain and stay in step, and the caption's
 * colour shows the choice.
 */
#include "language/FrmWarning.h"

#include "controls/SkinCommon.h"
#include "common/Services.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace olvo {

namespace {

// Box layouts are kept in twips.
QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

using skin::kActive;
using skin::kBackground;
using skin::kText;

// One face for the whole box: regular for the text lines, bold for the button captions.
QFont BoxFont(bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(bold);
    return font;
}

void SetTextColour(QLabel* label, const QColor& colour)
{
    // Only the window-text role changes; the label keeps every other colour it inherits.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Text lines size themselves to their text from their top left.
QLabel* MakeLine(QWidget* box, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, box);
    label->setFont(BoxFont(false));
    SetTextColour(label, kText);
    label->move(TwipsToPixels(left), TwipsToPixels(top));
    // Sizes the label to its text once. A later setText would not resize it.
    label->adjustSize();
    return label;
}

void SetUpBox(QDialog* box, const QString& title, int width, int height)
{
    box->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
    box->setWindowTitle(title);
    box->setFixedSize(TwipsToPixels(width), TwipsToPixels(height));
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, kBackground);
    box->setPalette(p);
    box->setModal(true);
    // With no primary screen the box keeps its default position. Otherwise the box's centre is
    // moved onto the centre of the available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        box->move(screen->availableGeometry().center() - box->rect().center());
    }
}

WarningButton* MakeButton(QDialog* box, WarningState& state, int index, QRect frame)
{
    // Index 0 gives the yes caption and answer; any other index gives no.
    auto* button = new WarningButton(GetLanguageText(index == 0 ? QStringLiteral("StrYES")
                                                                : QStringLiteral("StrNO")),
                                     box);
    button->setGeometry(frame);
    // The state is captured by reference, so it must outlive the box. The box is the connection's
    // context, so the lambda goes away with it.
    QObject::connect(button, &WarningButton::clicked, box, [box, &state, index] {
        state.result = index == 0 ? kMessageYes : kMessageNo;
        // accept() ends the exec() in the Ask functions, after the answer is written.
        box->accept();
    });
    return button;
}

// Clicks on the check-box caption; the other lines do not react.
class CaptionClick : public QObject {
public:
    // Parented to the label, so the filter is deleted with it and the creator need not keep the
    // pointer.
    CaptionClick(QLabel* label, std::function<void()> onClick)
        : QObject(label), onClick_(std::move(onClick))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Any release on the caption counts, whatever the button and wherever the press began.
        // Consuming it leaves the label nothing else to do with it; other events pass on.
        if (event->type() == QEvent::MouseButtonRelease) {
            onClick_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> onClick_;
};

} // namespace

WarningButton::WarningButton(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption)
{
    setCursor(Qt::PointingHandCursor);
}

// A fixed 795 x 315 twips, whatever the widget's geometry. A frame of 1305 x 495 twips therefore
// has an area that neither draws nor reacts.
QRect WarningButton::ShapeRect() const { return QRect(0, 0, TwipsToPixels(795), TwipsToPixels(315)); }

void WarningButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kIdleBorder);
    painter.setBrush(skin::kIdleFace);
    // Shrunk by one pixel so the border drawn by the pen stays inside the widget.
    const QRect shape = ShapeRect().adjusted(0, 0, -1, -1);
    painter.drawRoundedRect(shape, 6, 6);
    painter.setPen(Qt::black);
    painter.setFont(BoxFont(true));
    painter.drawText(QRect(0, TwipsToPixels(45), TwipsToPixels(795), TwipsToPixels(240)), Qt::AlignHCenter | Qt::AlignTop, caption_);
}

void WarningButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton && ShapeRect().contains(event->position().toPoint());
}

void WarningButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left-button press and the release both inside the shape. Dragging out
    // before release cancels it, and the reset stops a later lone release from firing.
    const bool click = pressed_ && ShapeRect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) {
        emit clicked();
    }
}

FrmWarning::FrmWarning(WarningState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    SetUpBox(this, GetLanguageText(QStringLiteral("StrOUTMODE")), 6375, 2265);
    buttons_[0] = MakeButton(this, state, 0, TwipsRect(5220, 1260, 1305, 495));
    buttons_[1] = MakeButton(this, state, 1, TwipsRect(300, 1260, 1305, 345));
    lines_[0] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_0")), 300, 270);
    lines_[1] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_1")), 300, 720);
    lines_[2] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_2")), 600, 1830);
    lines_[2]->setCursor(Qt::PointingHandCursor);
    new CaptionClick(lines_[2], [this] { ToggleDontAsk(); });

    check_ = new QCheckBox(this);
    check_->setGeometry(TwipsRect(300, 1830, 225, 225));
    check_->setCursor(Qt::PointingHandCursor);
    // The check box and the caption colour start from the shared state.
    check_->setChecked(state_.dontAskAgain == 1);
    SetTextColour(lines_[2], state_.dontAskAgain == 1 ? kActive : kText);
    connect(check_, &QCheckBox::toggled, this, &FrmWarning::SetDontAsk);
}

void FrmWarning::ToggleDontAsk()
{
    // 1 - x swaps 0 and 1.
    state_.dontAskAgain = static_cast<qint16>(1 - state_.dontAskAgain);
    // Blocking toggled keeps SetDontAsk from writing the same state a second time.
    const QSignalBlocker block(check_);
    check_->setChecked(state_.dontAskAgain == 1);
    SetTextColour(lines_[2], state_.dontAskAgain == 1 ? kActive : kText);
}

void FrmWarning::SetDontAsk(bool checked)
{
    state_.dontAskAgain = checked ? 1 : 0;
    SetTextColour(lines_[2], checked ? kActive : kText);
}

// The state serves only the buttons here; this box never changes dontAskAgain.
FrmWarningExt::FrmWarningExt(WarningState& state, QWidget* parent) : QDialog(parent)
{
    SetUpBox(this, GetLanguageText(QStringLiteral("StrSTORE")), 6225, 1935);
    buttons_[0] = MakeButton(this, state, 0, TwipsRect(5220, 1410, 1305, 495));
    buttons_[1] = MakeButton(this, state, 1, TwipsRect(300, 1410, 1305, 345));
    lines_[0] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_3")), 300, 180);
    lines_[1] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_1")), 300, 930);
    // The check box and its caption of this box lie below its visible area.
    lines_[2] = MakeLine(this, QString(), 630, 3360);
    lines_[3] = MakeLine(this, GetLanguageText(QStringLiteral("StrMsgWarning_4")), 300, 570);
}

bool AskOutputModeChange(WarningState& state)
{
    // Any non-zero value skips the box and answers yes.
    if (state.dontAskAgain != 0) {
        return true;
    }
    // Preset to no, so closing or Escape (a reject) answers no.
    state.result = kMessageNo;
    FrmWarning box(state);
    box.exec();
    return state.result == kMessageYes;
}

bool AskExternalFirLoad(WarningState& state)
{
    // This box never consults dontAskAgain and always shows.
    state.result = kMessageNo;
    FrmWarningExt box(state);
    box.exec();
    return state.result == kMessageYes;
}

} // namespace olvo
