/*
 * Implements the two numeric entry boxes built on TextBoxBase. The base owns a NumericLineEdit and
 * remembers the last text the host set. On Enter it either passes the trimmed typed text out
 * through KeyPress or, when ReadNumber rejects it, emits a carriage return and puts the last host
 * text back. Inizialize stores the font size and decimal mode, sizes the widget from twips, then
 * calls the subclass hook AfterInizialize. UCShapeTextCtrl lays out its edit in pixels and paints
 * a framed bitmap cached as an image, while UCShapeText lays out in twips and paints a rounded
 * rectangle directly.
 */
#include "controls/TextBoxes.h"

#include "common/NumericText.h"

#include <QPainter>

namespace olvo {

TextBoxBase::TextBoxBase(QWidget* parent) : QWidget(parent), text1_(new NumericLineEdit(this))
{
    // Shown only until Inizialize or Text replaces it.
    text1_->setText(QStringLiteral("Text1q"));
    connect(text1_, &NumericLineEdit::EnterPressed, this, &TextBoxBase::OnEnter);
}

void TextBoxBase::Inizialize(short tFontSize, const QString& tText, bool tDecimal,
                             double tHeight, double tWidth)
{
    fontSize_ = tFontSize;
    text1_->setText(tText);
    // OnEnter restores lastText_ after a rejected entry, so every host-set text goes through here
    // or Text.
    lastText_ = tText;
    decimal_ = tDecimal;
    text1_->SetDecimal(tDecimal);
    // Both sizes arrive in twips; the parameters are height then width, but resize takes width
    // first.
    resize(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    AfterInizialize();
}

void TextBoxBase::Text(const QString& tText)
{
    lastText_ = tText;
    text1_->setText(tText);
    text1_->repaint();
}

void TextBoxBase::OnEnter()
{
    // ReadNumber is used only as a yes/no test: an accepted entry is sent as the trimmed typed
    // text, not as a reformatted number.
    if (ReadNumber(text1_->text())) {
        emit KeyPress(text1_->text().trimmed());
        return;
    }
    emit KeyPress(QStringLiteral("\r"));
    // Unlike the accepted case, a rejected entry does not stay on screen.
    text1_->setText(lastText_);
}

UCShapeTextCtrl::UCShapeTextCtrl(QWidget* parent) : TextBoxBase(parent)
{
    // Pixel size used until Inizialize sets the real one.
    resize(70, 19);
}

void UCShapeTextCtrl::Enabled(bool tEnable) { text1_->setEnabled(tEnable); }

void UCShapeTextCtrl::AfterInizialize()
{
    redraw_ = true;
    Redraw();
}

void UCShapeTextCtrl::resizeEvent(QResizeEvent*)
{
    redraw_ = true;
    Redraw();
}

void UCShapeTextCtrl::Redraw()
{
    // Work is done only when a caller has set redraw_ and the widget has area; redraw_ is cleared
    // at the end, so a second call without a new trigger does nothing.
    if (width() <= 0 || height() <= 0 || !redraw_) {
        return;
    }
    const FrameSize frame = BitmapFrameSize(width(), height());
    // The adjusted size is stored back, so later redraws start from it.
    fontSize_ = NumericBoxFontSize(fontSize_);
    QFont f = text1_->font();
    f.setPointSize(fontSize_);
    text1_->setFont(f);
    const int h = NumericBoxHeightPixels(fontSize_);
    // The edit is inset 2 pixels on each side and centred vertically: a frame height of 19 and an
    // edit height of 15 give a top of 9 - 7 = 2.
    text1_->setGeometry(2, frame.H / 2 - h / 2, frame.W - 4, h);
    bitmap_.Dimension(frame.W, frame.H);
    PaintFrame(bitmap_, kEntryFrame, kEntryBlack);
    // The frame is converted once here; paintEvent only blits surface_.
    surface_ = bitmap_.ToImage();
    update();
    redraw_ = false;
}

void UCShapeTextCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(0, 0, surface_);
}

UCShapeText::UCShapeText(QWidget* parent) : TextBoxBase(parent)
{
    resize(45, 20);
}

void UCShapeText::Enabled(bool tEnable)
{
    QPalette p = text1_->palette();
    const QColor colour = tEnable ? skin::kText : skin::kGrey;
    // The same colour goes into all three palette groups, so grey still shows while the widget is
    // disabled and kText comes back on enable.
    p.setColor(QPalette::Active, QPalette::Text, colour);
    p.setColor(QPalette::Inactive, QPalette::Text, colour);
    p.setColor(QPalette::Disabled, QPalette::Text, colour);
    text1_->setPalette(p);
    setEnabled(tEnable);
}

void UCShapeText::AfterInizialize() { Layout(); }

void UCShapeText::resizeEvent(QResizeEvent*) { Layout(); }

void UCShapeText::Layout()
{
    // Grows the widget to at least 150 twips each way before laying out.
    const int minimum = TwipsToPixels(150);
    if (height() < minimum || width() < minimum) {
        resize(std::max(width(), minimum), std::max(height(), minimum));
    }
    fontSize_ = NumericBoxFontSize(fontSize_);
    QFont f = text1_->font();
    f.setPointSize(fontSize_);
    text1_->setFont(f);
    const double shapeWidth = PixelsToTwips(width());
    const double shapeHeight = PixelsToTwips(height());
    const double textHeight = NumericBoxHeightTwips(fontSize_);
    // The edit sits 30 twips in from the left and is 60 twips narrower than the shape: a 900-twip
    // shape gives an 840-twip edit at 30.
    const double left = 30;
    const double top = shapeHeight / 2 - textHeight / 2;
    text1_->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(shapeWidth - 60),
                        TwipsToPixels(textHeight));
    update();
}

void UCShapeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kGrey);
    painter.setBrush(Qt::black);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so antialiasing does not
    // smear it over two pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

} // namespace olvo
