/*
 * Implements the wizard's plot helpers. UCVerticalPic renders its tab background and a
 * bottom-to-top caption into a cached QImage whenever the selection is set, and paintEvent just
 * draws that image. A left release inside the tab flips the flag and reports it. DragReporter
 * forwards press, move and release on its handle label as packed button and modifier codes with
 * coordinates local to the handle, reporting moves only between a press and a release. The line
 * and the cursor subclasses supply the handle picture, the size and what happens on a press.
 */
#include "controls/Cursors.h"

#include <QMouseEvent>
#include <QPainter>

namespace olvo {

namespace {

// Bit 1 is left, 2 is right and 4 is middle, so left and middle together give 5.
short ButtonState(Qt::MouseButtons buttons)
{
    short state = 0;
    if (buttons & Qt::LeftButton) {
        state |= 1;
    }
    if (buttons & Qt::RightButton) {
        state |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        state |= 4;
    }
    return state;
}

// Bit 1 is Shift, 2 is Control and 4 is Alt.
short ShiftState(Qt::KeyboardModifiers modifiers)
{
    short state = 0;
    if (modifiers & Qt::ShiftModifier) {
        state |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        state |= 4;
    }
    return state;
}

QPixmap TabBackground(bool selected, QSize size)
{
    // An empty size falls back to 1 by 1 so the pixmap and painter have something to draw on.
    QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(selected ? skin::kActive.darker(120) : skin::kIdleBorder);
    p.setBrush(selected ? skin::kActive : QColor(48, 48, 48));
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    return pixmap;
}

QPixmap CursorPicture(int index)
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    // Index 1 fills with skin::kActive and any other index with yellow, inside a one-pixel black
    // border.
    p.fillRect(1, 1, 7, 7, index == 1 ? skin::kActive : QColor(255, 255, 0));
    return pixmap;
}

} // namespace

UCVerticalPic::UCVerticalPic(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    resize(TwipsToPixels(195), TwipsToPixels(1455));
}

void UCVerticalPic::InitPic(const QString& strName, bool valStatus)
{
    caption_ = strName;
    // The caption must be stored before SelectPic, which draws text only when the caption is not
    // empty.
    selected_ = valStatus;
    SelectPic(valStatus);
}

void UCVerticalPic::SelectPic(bool valStatus)
{
    selected_ = valStatus;
    // Repainting the background first erases the previous caption.
    PaintBackground();
    textColour_ = selected_ ? QColor(Qt::black) : QColor(160, 160, 160);
    if (!caption_.isEmpty()) {
        QPainter p(&picture_);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        // The design's 200-twip characters, smaller when the caption's ink
        // would not fit across the tab or along it (leaving a pixel each side).
        QRect ink;
        // Starts at 200 twips in pixels and shrinks one pixel at a time. The text is rotated, so
        // the ink height must fit the tab's width and the ink width its height. If nothing fits,
        // the loop ends with the font at 5 pixels.
        for (int pixels = qRound(200 / kTwipsPerPixel); pixels >= 5; --pixels) {
            font.setPixelSize(pixels);
            ink = QFontMetrics(font).tightBoundingRect(caption_);
            if (ink.height() <= picture_.width() - 2 && ink.width() <= picture_.height() - 2) {
                break;
            }
        }
        p.setFont(font);
        p.setPen(textColour_);
        // Bottom to top; the ink centred along the tab and across it.
        const double y = picture_.height() / 2.0 + ink.width() / 2.0 + ink.left();
        p.translate(0, y);
        p.rotate(-90);
        // In the rotated frame this baseline centres the ink across the tab; ink.top is negative
        // above the baseline.
        p.drawText(QPointF(0, (picture_.width() - ink.height()) / 2.0 - ink.top()), caption_);
    }
    update();
}

void UCVerticalPic::PaintBackground()
{
    picture_ = TabBackground(selected_, size()).toImage();
}

void UCVerticalPic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Only the flag flips and the signal goes out; the picture keeps its old look until the
        // host calls SelectPic.
        selected_ = !selected_;
        emit SelectedPic(selected_);
    }
}

void UCVerticalPic::resizeEvent(QResizeEvent*)
{
    // The resize a hidden tab owes at show time keeps its caption.
    if (picture_.size() == size()) {
        return;
    }
    // A real size change repaints the background at the new size, which drops the caption until
    // the next SelectPic.
    PaintBackground();
    update();
}

void UCVerticalPic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// ---------------------------------------------------------------------------

DragReporter::DragReporter(QWidget* parent) : QWidget(parent), image1_(new SkinLabel(this))
{
    image1_->SetHandPointer(true);
    connect(image1_, &SkinLabel::MouseDown, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPointF p) {
                // OnPress runs before the press is reported, so UCCursor has already switched its
                // picture.
                OnPress();
                drag_ = true;
                emit mMouseDown(ButtonState(b), ShiftState(m), p.x(), p.y());
            });
    connect(image1_, &SkinLabel::MouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPointF p) {
                // Moves without a press are not reported.
                if (drag_) {
                    emit mMouseMove(ButtonState(b), ShiftState(m), p.x(), p.y());
                }
            });
    connect(image1_, &SkinLabel::MouseUp, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPointF p) {
                // A release is reported even without a press before it.
                drag_ = false;
                emit mMouseUp(ButtonState(b), ShiftState(m), p.x(), p.y());
            });
}

UCverticalLine::UCverticalLine(QWidget* parent) : DragReporter(parent)
{
    QPixmap handle(16, 8);
    handle.fill(Qt::transparent);
    QPainter p(&handle);
    p.setPen(QColor(160, 160, 0));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(2, 0, 11, 7);
    p.end();
    image1_->SetPicture(handle);
    // The widget is 240 by 4800 twips, with a handle 120 twips tall starting 480 twips down.
    resize(TwipsToPixels(240), TwipsToPixels(4800));
    image1_->setGeometry(0, TwipsToPixels(480), TwipsToPixels(240), TwipsToPixels(120));
}

void UCverticalLine::resizeEvent(QResizeEvent*)
{
    // The handle top is a tenth of the height; 4800 twips gives 480, matching the constructor.
    handleTop_ = PixelsToTwips(height()) * 0.1;
    image1_->move(image1_->x(), TwipsToPixels(handleTop_));
    update();
}

void UCverticalLine::paintEvent(QPaintEvent*)
{
    // Only the line: the plot under the control shows on both sides of it.
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 0));
    const int x = TwipsToPixels(120);
    // The line is drawn 120 twips in, half the 240-twip width.
    painter.drawLine(x, 0, x, height());
}

UCCursor::UCCursor(QWidget* parent) : DragReporter(parent)
{
    resize(TwipsToPixels(135), TwipsToPixels(135));
    image1_->setGeometry(0, 0, TwipsToPixels(135), TwipsToPixels(135));
    image1_->SetPicture(CursorPicture(0));
}

void UCCursor::Show(int index)
{
    // Skips reloading the picture when it is already shown.
    if (shown_ == index) {
        return;
    }
    shown_ = index;
    image1_->SetPicture(CursorPicture(index));
}

void UCCursor::FillColor(short indexColor)
{
    // Any value other than 1 shows picture 0.
    Show(indexColor == 1 ? 1 : 0);
    const int side = TwipsToPixels(135);
    // Puts back the 135-twip square if the host has resized the cursor.
    if (width() != side || height() != side) {
        resize(side, side);
    }
}

// A press switches to picture 1; nothing here switches back on release.
void UCCursor::OnPress() { Show(1); }

} // namespace olvo
