/*
 * Lays out and draws the drop-down fields. ComboBase stacks a full-size click label over a caption
 * label and an optional arrow picture, and reports clicks as Click while the field is enabled.
 * Layout puts the caption 60 twips from the left, centres it vertically less a lift that each
 * subclass defines, and keeps it clear of the arrow. Layout runs on every resize and at the end of
 * Initialize. paintEvent fills with the back colour and draws a black rounded field.
 */
#include "controls/Combos.h"

#include <QPainter>

namespace olvo {

namespace {

// An antialiased grey triangle pointing down on a transparent 17 by 9 pixmap, the same size the
// arrow label is given.
QPixmap ArrowPicture()
{
    QPixmap pixmap(17, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(skin::kGrey);
    const QPointF triangle[] = {{0, 0}, {17, 0}, {8.5, 9}};
    p.drawPolygon(triangle, 3);
    return pixmap;
}

} // namespace

ComboBase::ComboBase(QWidget* parent, bool withArrow)
    : QWidget(parent), labelCombo_(new SkinLabel(this)), labelComboFix_(new SkinLabel(this))
{
    if (withArrow) {
        imageArrow_ = new SkinLabel(this);
        imageArrow_->resize(17, 9);
        imageArrow_->SetPicture(ArrowPicture());
        // Mouse events pass through the arrow and the caption label to labelCombo_, which takes
        // the clicks.
        imageArrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    labelComboFix_->SetAutoSize(true);
    labelComboFix_->SetTextColour(skin::kText);
    labelComboFix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelCombo_->SetHandPointer(true);
    labelCombo_->raise();
    // Clicks are dropped while myEnable_ is false.
    connect(labelCombo_, &SkinLabel::Clicked, this, [this] {
        if (myEnable_) {
            emit Click();
        }
    });
    // Default size in pixels until Initialize sizes the field from twips.
    resize(121, 21);
}

void ComboBase::Initialize(const QString& tCaption, short tFontSize, const QString& ttoolTip,
                           const QColor& tBackColor, const QColor& tForeColor, bool tEnable,
                           double tHeight, double tWidth)
{
    labelCombo_->setGeometry(0, 0, TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    labelCombo_->setToolTip(ttoolTip);
    labelCombo_->raise();
    eEnabled(tEnable);
    // Resets the lift before the caption is placed, so UCCombo drops any offset set by Center at
    // each Initialize.
    ResetLift();
    const double captionHeight = PixelsToTwips(labelComboFix_->height());
    // Example: a 255-twip field with a 195-twip caption gives 127.5 − 97.5 − lift, which is 30
    // twips for UCCombo after the reset and 15 for UCComboLabel.
    labelComboFix_->move(TwipsToPixels(60),
                         TwipsToPixels(PixelsToTwips(labelCombo_->height()) / 2 -
                                       captionHeight / 2 - CaptionLiftTwips()));
    labelComboFix_->SetTextColour(tForeColor);
    labelComboFix_->SetFontPointSize(tFontSize);
    cCaption(tCaption);
    back_ = tBackColor;
    // The widget takes the click label's size; Layout then stretches that label back to the whole
    // widget.
    resize(labelCombo_->size());
    Layout();
}

void ComboBase::cCaption(const QString& tCaption)
{
    labelComboFix_->SetCaption(tCaption);
    myCaption_ = tCaption;
}

void ComboBase::eEnabled(bool tEnable)
{
    labelCombo_->setEnabled(tEnable);
    myEnable_ = tEnable;
    labelCombo_->SetHandPointer(tEnable);
}

void ComboBase::resizeEvent(QResizeEvent*) { Layout(); }

void ComboBase::Layout()
{
    labelCombo_->setGeometry(0, 0, width(), height());
    const double fieldHeight = PixelsToTwips(height());
    const double captionHeight = PixelsToTwips(labelComboFix_->height());
    labelComboFix_->move(TwipsToPixels(60), TwipsToPixels(fieldHeight / 2 - captionHeight / 2 -
                                                          CaptionLiftTwips()));
    if (imageArrow_) {
        // The arrow sits 60 twips inside the right edge and is centred vertically by integer
        // division.
        imageArrow_->move(width() - imageArrow_->width() - TwipsToPixels(60),
                          height() / 2 - imageArrow_->height() / 2);
    }
    // The caption keeps clear of the arrow.
    labelComboFix_->SetMaxWidth((imageArrow_ ? imageArrow_->x() : width()) - labelComboFix_->x() - 2);
    labelCombo_->raise();
    update();
}

void ComboBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kFrameGrey);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

UCCombo::UCCombo(QWidget* parent) : ComboBase(parent, true) {}

void UCCombo::Center(short tCenter)
{
    // Each unit raises the caption by 15 twips (2 gives 30) until the next Initialize resets it.
    lift_ = tCenter;
    Layout();
}

UCComboLabel::UCComboLabel(QWidget* parent) : ComboBase(parent, false) {}

} // namespace olvo
