/*
 * ButtonBase stacks two SkinLabels. label1_ covers the button and takes clicks, emitting Click
 * only while enabled; label1Fix_ shows the centred caption. Subclasses choose the face and border
 * colours in ApplyStateLook, which eStatus calls, and paintEvent draws them as a rounded
 * rectangle. UCStateButtonCtrl is separate: each setter marks redraw_ and calls Redraw, which
 * paints a frame into a palette bitmap.
 */
#include "controls/Buttons.h"

#include <QPainter>

namespace olvo {

namespace {

// Room left between a caption and the button's edge, each side.
constexpr int kCaptionMargin = 2;

void StyleCaption(SkinLabel* caption)
{
    QFont f = caption->font();
    f.setFamily(QStringLiteral("Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    caption->setFont(f);
    caption->SetAutoSize(true);
    // The caption lets the mouse through, so clicks on its text reach label1_ beneath it.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

ButtonBase::ButtonBase(QWidget* parent)
    : QWidget(parent), label1_(new SkinLabel(this)), label1Fix_(new SkinLabel(this))
{
    StyleCaption(label1Fix_);
    label1_->SetHandPointer(true);
    // label1Fix_ is created later and would lie on top; raising label1_ puts the click area above
    // the caption.
    label1_->raise();
    connect(label1_, &SkinLabel::Clicked, this, [this] {
        if (myEnable_) {
            emit Click();
        }
    });
    resize(60, 20);
}

void ButtonBase::Initialize(const QString& tCaption, short tFontSize, const QString& ttoolTip,
                            short tStatus, const QColor& tBackColor, const QColor& tForeColor,
                            bool tEnable, double tHeight, double tWidth)
{
    // Width and height arrive in twips and are converted to pixels here.
    const QRect shape(0, 0, TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    label1_->setGeometry(shape);
    label1_->setToolTip(ttoolTip);
    label1_->raise();
    eEnabled(tEnable);
    label1Fix_->SetFontPointSize(tFontSize);
    // The caption may take the button's width less kCaptionMargin on each side; for example, a 60
    // px button leaves 56 px.
    label1Fix_->SetMaxWidth(shape.width() - 2 * kCaptionMargin);
    label1Fix_->move(shape.width() / 2 - label1Fix_->width() / 2,
                     shape.height() / 2 - label1Fix_->height() / 2);
    label1Fix_->SetTextColour(tForeColor);
    // eStatus sets the caption text, and so its size, after the font and maximum width are in
    // place. It then centres the caption horizontally again.
    eStatus(tStatus, tCaption);
    back_ = tBackColor;
    resize(shape.size());
    update();
}

void ButtonBase::cCaption(const QString& tCaption)
{
    label1Fix_->SetCaption(tCaption);
    myCaption_ = tCaption;
}

void ButtonBase::eEnabled(bool tEnable)
{
    label1_->setEnabled(tEnable);
    myEnable_ = tEnable;
    label1_->SetHandPointer(tEnable);
}

void ButtonBase::eStatus(short tStatus, const QString& tCaption)
{
    myStatus_ = tStatus;
    ApplyStateLook(tStatus);
    cCaption(tCaption);
    // Only the x position is recomputed, because a new caption changes the width but not the
    // height, which Initialize or CentreCaption already centred.
    label1Fix_->move(label1_->width() / 2 - label1Fix_->width() / 2, label1Fix_->y());
    update();
}

void ButtonBase::CentreCaption()
{
    label1Fix_->SetMaxWidth(width() - 2 * kCaptionMargin);
    label1Fix_->move(width() / 2 - label1Fix_->width() / 2,
                     label1_->height() / 2 - label1Fix_->height() / 2);
}

void ButtonBase::resizeEvent(QResizeEvent*)
{
    label1_->setGeometry(0, 0, width(), height());
    CentreCaption();
}

void ButtonBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), back_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border_);
    painter.setBrush(face_);
    // The half-pixel inset puts the one-pixel antialiased border on pixel centres inside the
    // widget, so no edge is clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

UCButton::UCButton(QWidget* parent) : ButtonBase(parent)
{
    face_ = skin::kIdleFace;
    border_ = skin::kIdleBorder;
}

void UCButton::ApplyStateLook(short status)
{
    // Status 1 shows the active colour on both face and border; any other value shows the idle
    // look.
    face_ = status == 1 ? skin::kActive : skin::kIdleFace;
    border_ = status == 1 ? skin::kActive : skin::kIdleBorder;
}

void UCButton::MousePointer(short mpointer) { label1_->setCursor(CursorForPointer(mpointer)); }

UCButtonPage::UCButtonPage(QWidget* parent) : ButtonBase(parent)
{
    // A page button keeps a black face; its state shows only through the border and caption
    // colour.
    face_ = Qt::black;
    border_ = skin::kGrey;
    label1Fix_->SetTextColour(skin::kText);
}

void UCButtonPage::ApplyStateLook(short status)
{
    border_ = status == 1 ? skin::kActive : skin::kGrey;
    // The caption takes the border's colour, so it turns active together with the border.
    label1Fix_->SetTextColour(border_);
}

// ---------------------------------------------------------------------------

UCStateButtonCtrl::UCStateButtonCtrl(QWidget* parent)
    : QWidget(parent), label1_(new SkinLabel(this)), label1Fix_(new SkinLabel(this))
{
    StyleCaption(label1Fix_);
    label1_->SetHandPointer(true);
    // Unlike ButtonBase, clicks are forwarded whatever state the button is in.
    connect(label1_, &SkinLabel::Clicked, this, &UCStateButtonCtrl::Click);
    resize(84, 34);
}

void UCStateButtonCtrl::Inizialize(short tFontSize, short tActived, const QString& tlabel,
                                   const QString& ttoolTip, const QColor& tLabelColor,
                                   double tHeight, double tWidth)
{
    fontSize_ = tFontSize;
    label1Fix_->SetCaption(tlabel);
    label1Fix_->SetTextColour(tLabelColor);
    label1_->setToolTip(ttoolTip);
    state_ = tActived;
    resize(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    redraw_ = true;
    Redraw();
}

void UCStateButtonCtrl::PrintBtn(short tActived, const QString& tlabel)
{
    state_ = tActived;
    label1Fix_->SetCaption(tlabel);
    redraw_ = true;
    Redraw();
}

void UCStateButtonCtrl::eCaption(const QString& tlabel)
{
    label1Fix_->SetCaption(tlabel);
    redraw_ = true;
    Redraw();
}

void UCStateButtonCtrl::resizeEvent(QResizeEvent*)
{
    redraw_ = true;
    Redraw();
}

void UCStateButtonCtrl::Redraw()
{
    // Nothing is drawn at zero size or when no setter or resize has marked a change; redraw_ is
    // cleared after a full draw.
    if (width() <= 0 || height() <= 0 || !redraw_) {
        return;
    }
    const FrameSize frame = BitmapFrameSize(width(), height());
    label1_->setGeometry(0, 0, frame.W, frame.H);
    label1_->raise();
    // The font size is kept at 8 points or more, and the raised value is stored back.
    fontSize_ = std::max(fontSize_, 8);
    label1Fix_->SetFontPointSize(fontSize_);
    label1Fix_->move(frame.W / 2 - label1Fix_->width() / 2,
                     frame.H / 2 - label1Fix_->height() / 2);
    bitmap_.Dimension(frame.W, frame.H);
    const bool active = state_ == 1;
    // State 1 selects the active border and fill entries; any other state selects the idle ones.
    PaintFrame(bitmap_, active ? kEntryActiveBorder : kEntryIdleBorder,
               active ? kEntryActiveFill : kEntryIdleFill);
    surface_ = bitmap_.ToImage();
    update();
    redraw_ = false;
}

void UCStateButtonCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(0, 0, surface_);
}

} // namespace olvo
