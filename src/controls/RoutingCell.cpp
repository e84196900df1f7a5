/*
 * A routing cell made of a gain text box and an on/off picture. Gain is held as a step 0..30 and
 * shown as step − 30 dB. Dragging in the box, typing a number and pressing Enter, or clicking the
 * picture change the gain or the state and emit GainChanged or StateChanged. SetValues and
 * Inizialize set both from the host without emitting.
 */
#include "controls/RoutingCell.h"

#include "common/NumericText.h"
#include "common/Services.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace olvo {

namespace {
constexpr short kTopStep = 30;
} // namespace

short NearestGainStep(double v)
{
    short below = 0;
    for (short k = 0; k <= kTopStep; ++k) {
        const double db = k - kTopStep;
        if (db == v) {
            return k;
        }
        if (db > v) {
            return (db - v) < (v - (below - kTopStep)) ? k : below;
        }
        below = k;
    }
    return kTopStep;
}

UCRout::UCRout(QWidget* parent)
    : QWidget(parent), text1_(new NumericLineEdit(this)), image1_(new SkinLabel(this))
{
    text1_->setGeometry(TwipsToPixels(60), TwipsToPixels(60), TwipsToPixels(375),
                        TwipsToPixels(225));
    QPalette p = text1_->palette();
    p.setColor(QPalette::Base, skin::kBackground);
    text1_->setPalette(p);
    // "-30" is step 0, the value shown before any Inizialize.
    text1_->setText(QStringLiteral("-30"));
    text1_->setCursor(Qt::PointingHandCursor);
    text1_->installEventFilter(this);
    connect(text1_, &NumericLineEdit::EnterPressed, this, &UCRout::OnEnter);
    image1_->setGeometry(TwipsToPixels(420), TwipsToPixels(60), TwipsToPixels(225),
                         TwipsToPixels(225));
    image1_->SetHandPointer(true);
    image1_->SetPicture(frmImages::ImgRoutOnOff(0));
    connect(image1_, &SkinLabel::Clicked, this, [this] {
        // A click flips the state between 0 and 1 and shows the matching picture.
        state_ = static_cast<short>(1 - state_);
        image1_->SetPicture(frmImages::ImgRoutOnOff(state_));
        emit StateChanged(state_);
    });
    resize(TwipsToPixels(780), TwipsToPixels(360));
}

void UCRout::Inizialize(short tucValue, short tucStatus)
{
    SetValues(tucValue, tucStatus);
    update();
}

void UCRout::SetValues(short tucValue, short tucStatus)
{
    // No signal is emitted here, so host updates don't echo back as user changes.
    step_ = tucValue;
    state_ = tucStatus;
    ShowStep();
    image1_->SetPicture(frmImages::ImgRoutOnOff(tucStatus));
}

void UCRout::ShowStep() { text1_->setText(QString::number(step_ - kTopStep)); }

bool UCRout::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see the events of a disabled box too; it reports nothing.
    if (watched != text1_ || !text1_->isEnabled()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press point is the baseline for the next move; upward motion lowers y, so d > 0
        // means raise.
        drag_ = true;
        text1_->setCursor(Qt::SizeVerCursor);
        lastY_ = static_cast<QMouseEvent*>(event)->position().y();
        break;
    case QEvent::MouseMove:
        if (drag_) {
            const double y = static_cast<QMouseEvent*>(event)->position().y();
            const double d = lastY_ - y;
            // One step per move, however far the pointer went.
            if (d > 0 && step_ < kTopStep) {
                ++step_;
                ShowStep();
                emit GainChanged(step_);
            } else if (d < 0 && step_ >= 1) {
                --step_;
                ShowStep();
                emit GainChanged(step_);
            }
            lastY_ = y;
        }
        break;
    case QEvent::MouseButtonRelease:
        drag_ = false;
        text1_->setCursor(Qt::ArrowCursor);
        break;
    default:
        break;
    }
    // The box still receives every event; the filter only watches them.
    return false;
}

void UCRout::OnEnter()
{
    const std::optional<double> typed = ReadNumber(text1_->text());
    if (!typed) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")),
                    GetLanguageText(QStringLiteral("StrMIXGAIN")), MessageIcon::Exclamation);
        // On unreadable input, the last valid step is shown again after the message, and the gain
        // is left unchanged.
        ShowStep();
        return;
    }
    // Clamping first keeps NearestGainStep within its −30..0 range.
    const double v = std::clamp(*typed, -30.0, 0.0);
    step_ = NearestGainStep(v);
    ShowStep();
    emit GainChanged(step_);
}

void UCRout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kFrameGrey);
    painter.setBrush(skin::kBackground);
    // The frame is 675×315 twips inside the 780×360-twip widget.
    painter.drawRoundedRect(QRectF(0.5, 0.5, TwipsToPixels(675) - 1, TwipsToPixels(315) - 1), 3,
                            3);
}

} // namespace olvo
