/*
 * Holds what the skinned controls share. It converts twips, stores palette bitmaps bottom row
 * first with a pad column, and sizes and paints the frames of bitmap-drawn boxes. SkinLabel paints
 * a back colour, a picture and a caption in that order and shrinks the caption's type to fit its
 * room, with designPoints_ holding the host's size across refits. NumericLineEdit maps keys to
 * codes for FilterNumericKey and applies its answer. frmImages draws the small pictures on demand.
 */
#include "controls/SkinCommon.h"

#include "common/NumericText.h"
#include "controls/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo {

// std::lround rounds halves away from zero, unlike Nearest.
int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
// 2.5 gives 2 and 3.5 gives 4.
int Nearest(double value) { return static_cast<int>(RoundHalfEven(value)); }

QColor PaletteColour(int entry)
{
    const PaletteColor c = PaletteEntry(entry);
    return QColor(c.red, c.green, c.blue);
}

// Negative sizes become 0, and any earlier content is dropped. A 3 x 2 bitmap holds (3 + 1) × 2 +
// 1 = 9 bytes, all set to the background entry.
void PaletteBitmap::Dimension(int w, int h)
{
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    bytes_.assign(static_cast<size_t>((w_ + 1) * h_ + 1), kEntryBackground);
}

// x may equal w_ (the pad column), but y must be below h_. With w_ 3, point (1, 1) is byte 1 × 4 +
// 1 = 5.
void PaletteBitmap::Set(int x, int y, uint8_t entry)
{
    if (x < 0 || x > w_ || y < 0 || y >= h_) {
        return;
    }
    bytes_[static_cast<size_t>(y * (w_ + 1) + x)] = entry;
}

// Any point outside the bitmap reads as the background entry.
uint8_t PaletteBitmap::At(int x, int y) const
{
    if (x < 0 || x > w_ || y < 0 || y >= h_) {
        return kEntryBackground;
    }
    return bytes_[static_cast<size_t>(y * (w_ + 1) + x)];
}

// Gives an empty image when either side is 0. Rows are read through AtTop, so stored row h_ - 1
// becomes the image's top row, and the pad column is left out.
QImage PaletteBitmap::ToImage() const
{
    if (w_ <= 0 || h_ <= 0) {
        return {};
    }
    QImage image(w_, h_, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < kPaletteSize; ++i) {
        table.push_back(PaletteColour(i).rgb());
    }
    image.setColorTable(table);
    for (int row = 0; row < h_; ++row) {
        uchar* line = image.scanLine(row);
        for (int x = 0; x < w_; ++x) {
            line[x] = AtTop(x, row);
        }
    }
    return image;
}

// An inner size of 20 x 17 gives 4 × 5 - 1 = 19 by 16, so a row is 20 bytes. An inner size of 10 x
// 10 is first raised to 15, giving 11 x 14.
FrameSize BitmapFrameSize(int innerWidth, int innerHeight)
{
    // Below 15 units a box keeps 15 units in that dimension.
    const int width = std::max(innerWidth, 15);
    const int height = std::max(innerHeight, 15);
    return {4 * (width / 4) - 1, 2 * (height / 2)};
}

// x runs through w so that the pad column is written too. It takes the fill entry on every row,
// since it is neither an edge column nor before w.
void PaintFrame(PaletteBitmap& bitmap, uint8_t border, uint8_t fill)
{
    const int w = bitmap.W();
    const int h = bitmap.H();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x <= w; ++x) {
            const bool edgeRow = y == 0 || y == h - 1;
            const bool edgeColumn = x == 0 || x == w - 1;
            uint8_t entry = fill;
            if (edgeRow && edgeColumn) {
                entry = kEntryBackground;
            } else if ((edgeRow && x < w) || edgeColumn) {
                entry = border;
            }
            bitmap.Set(x, y, entry);
        }
    }
}

// Sizes below 8 count as 8.
int NumericBoxFontSize(int fontSize) { return std::max(fontSize, 8); }

// Size 8 gives 13 px; otherwise the height is 2 × size - 4, so 10 gives 16.
int NumericBoxHeightPixels(int fontSize)
{
    const int size = NumericBoxFontSize(fontSize);
    return size == 8 ? 13 : 2 * size - 4;
}

// The same heights in twips: 195 for size 8 (13 px), and 240 for size 10 (16 px).
double NumericBoxHeightTwips(int fontSize)
{
    const int size = NumericBoxFontSize(fontSize);
    return size == 8 ? 195.0 : 30.0 * size - 60.0;
}

// Numbers not listed, 0 and 4 among them, give the arrow.
Qt::CursorShape CursorForPointer(int pointer)
{
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 99: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

SkinLabel::SkinLabel(QWidget* parent) : QWidget(parent) {}

void SkinLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    FitToCaption();
    update();
}

void SkinLabel::SetTextColour(const QColor& colour)
{
    textColour_ = colour;
    update();
}

void SkinLabel::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void SkinLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    FitToCaption();
}

// Sizes of 0 or less are ignored. A valid size becomes the designed size before the refit.
void SkinLabel::SetFontPointSize(double size)
{
    if (size > 0) {
        QFont f = font();
        f.setPointSizeF(size);
        setFont(f);
        designPoints_ = size;
        FitToCaption();
    }
}

// A negative width counts as 0, and a self-sizing label with 0 room never shrinks its type.
void SkinLabel::SetMaxWidth(int pixels)
{
    maxWidth_ = std::max(pixels, 0);
    FitToCaption();
}

// Setting the designed size before setFont matters. The FontChange it raises makes changeEvent
// record the font's size as the designed one, which must not be an earlier shrunk size.
void SkinLabel::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    if (designPoints_ > 0.0) {
        f.setPointSizeF(designPoints_);  // not the fitted size: refitted below
    }
    setFont(f);
    FitToCaption();
}

void SkinLabel::SetHandPointer(bool hand)
{
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SkinLabel::SetBackColour(const QColor& colour)
{
    backColour_ = colour;
    update();
}

namespace {

// The width the caption takes when drawn: its advance, or its ink where a
// glyph reaches past it.
int CaptionWidth(const QFont& font, const QString& caption)
{
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(caption),
                    metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::TextSingleLine, caption).width());
}

} // namespace

// The width follows CaptionWidth, and the height is the font's line height.
QSize SkinLabel::CaptionSize() const
{
    return QSize(CaptionWidth(font(), caption_), QFontMetrics(font()).height());
}

// fitting_ stops re-entry from the setFont and resize calls below. Each fit starts again from the
// designed size and steps down 0.25 pt until the caption fits or the next step would fall under
// the floor: a 10 pt design stops at 6.5 pt at the smallest. Wrapping or empty captions, or no
// room, keep the designed size.
void SkinLabel::FitToCaption()
{
    if (fitting_) {
        return;
    }
    fitting_ = true;
    if (designPoints_ <= 0.0) {
        designPoints_ = font().pointSizeF();
    }
    QFont f = font();
    f.setPointSizeF(designPoints_);
    const int room = autoSize_ ? maxWidth_ : width();
    const bool wraps = (static_cast<int>(alignment_) & Qt::TextWordWrap) != 0;
    if (room > 0 && !wraps && !caption_.isEmpty()) {
        constexpr double kStep = 0.25;
        const double floor = designPoints_ * kFitShare;
        while (CaptionWidth(f, caption_) > room && f.pointSizeF() - kStep >= floor) {
            f.setPointSizeF(f.pointSizeF() - kStep);
        }
    }
    if (f != font()) {
        setFont(f);
    }
    if (autoSize_) {
        resize(CaptionSize());
    }
    fitting_ = false;
}

// A fixed label's room is its width, so a new width means a refit. A self-sizing label sizes
// itself.
void SkinLabel::resizeEvent(QResizeEvent*)
{
    if (!autoSize_) {
        FitToCaption();
    }
}

void SkinLabel::changeEvent(QEvent* event)
{
    // A type the host set on the label itself is the new designed size.
    if (event->type() == QEvent::FontChange && !fitting_) {
        designPoints_ = font().pointSizeF();
        FitToCaption();
    }
    QWidget::changeEvent(event);
}

// Paints back colour, stretched picture and caption, in that order.
void SkinLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (backColour_.isValid()) {
        painter.fillRect(rect(), backColour_);
    }
    if (!picture_.isNull()) {
        painter.drawPixmap(rect(), picture_);
    }
    if (!caption_.isEmpty()) {
        painter.setPen(textColour_);
        painter.setFont(font());
        painter.drawText(rect(), static_cast<int>(alignment_), caption_);
    }
}

// MouseDown's buttons include the one just pressed; pressed_ keeps only a left press for the click
// test.
void SkinLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    emit MouseDown(event->buttons() | event->button(), event->modifiers(), event->position());
}

void SkinLabel::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->buttons(), event->modifiers(), event->position());
}

// Clicked fires only for a left release inside the label that follows a left press on it.
void SkinLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    emit MouseUp(event->button(), event->modifiers(), event->position());
    if (click) {
        emit Clicked();
    }
}

void SkinLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double-click is the double-click alone.
    emit DoubleClicked();
}

NumericLineEdit::NumericLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, skin::kText);
    setPalette(p);
}

// Keys are mapped to the codes FilterNumericKey takes, with copy, paste, cut and undo as the
// control characters 3, 22, 24 and 26. Select-all is handled first and never reaches the filter.
void NumericLineEdit::keyPressEvent(QKeyEvent* event)
{
    int key = 0;
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        key = kKeyEnter;
    } else if (event->key() == Qt::Key_Backspace) {
        key = kKeyBackspace;
    } else if (event->matches(QKeySequence::Copy)) {
        key = 3;
    } else if (event->matches(QKeySequence::Paste)) {
        key = 22;
    } else if (event->matches(QKeySequence::Cut)) {
        key = 24;
    } else if (event->matches(QKeySequence::Undo)) {
        key = 26;
    } else if (event->text().isEmpty() || event->key() == Qt::Key_Delete) {
        // Caret movement and deletion are the box's own, as for any box (some
        // platforms send Delete with the text DEL, which is no typed character).
        QLineEdit::keyPressEvent(event);
        // Keys the box has no use for stay in it: the control around it (a
        // fader) must not take them as its own.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: event->accept(); break;
        default: break;
        }
        return;
    } else {
        // A key with text is filtered by its first character's code.
        key = event->text().at(0).unicode();
    }
    // The filter works on a copy, from the selection when there is one or else from the caret. A
    // return of 1 is Enter, a filtered 0 swallows the key, another character replaces the typed
    // one, and an unchanged key gets the usual handling. Only Enter writes the copy back.
    QString text = this->text();
    const bool selected = hasSelectedText();
    int filtered = key;
    const bool enter = FilterNumericKey(text, selected ? selectionStart() : cursorPosition(), filtered, decimal_,
                                        true, selected ? selectionLength() : 0) == 1;
    if (enter) {
        if (text != this->text()) {
            setText(text);
        }
        event->accept();
        emit EnterPressed();
        return;
    }
    if (filtered == 0) {
        event->accept();
        return;
    }
    if (filtered != key) {
        // The separator the filter put in place of the typed one; a read-only
        // box (a disabled spinner) takes no typing.
        if (!isReadOnly()) {
            insert(QString(QChar(filtered)));
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumericLineEdit::focusInEvent(QFocusEvent* event)
{
    // The press that brought the focus follows; its release selects.
    selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

// Any press other than the left button cancels the pending select-all.
void NumericLineEdit::mousePressEvent(QMouseEvent* event)
{
    selectOnRelease_ = selectOnRelease_ && event->button() == Qt::LeftButton;
    QLineEdit::mousePressEvent(event);
}

void NumericLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // A drag that chose part of the text keeps its choice.
    if (selectOnRelease_ && !hasSelectedText()) {
        selectAll();
    }
    selectOnRelease_ = false;
}

namespace {

// A 15 x 28 rounded body with a darker outline and a 2 px line across rows 13 and 14.
QPixmap Thumb(const QColor& face, const QColor& line)
{
    QPixmap pixmap(15, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(face.darker(160));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, 14, 27), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawRect(1, 13, 13, 2);
    return pixmap;
}

} // namespace

QPixmap frmImages::ImageThumb_0(int index)
{
    switch (index) {
    case 4: return Thumb(skin::kActive, QColor(120, 60, 0));
    case 5: return Thumb(QColor(110, 110, 110), QColor(70, 70, 70));
    default: return Thumb(QColor(170, 180, 198), PaletteColour(4));
    }
}

// Any index outside 0..4 shows the off colour. The colour fills the 4 x 4 centre inside a
// one-pixel dark rim.
QPixmap frmImages::ImageClip(int index)
{
    static constexpr QRgb kColours[] = {qRgb(48, 48, 48), qRgb(255, 0, 255), qRgb(0, 255, 0),
                                        qRgb(255, 0, 0), qRgb(255, 255, 0)};
    const QRgb colour = index >= 0 && index < 5 ? kColours[index] : kColours[0];
    QPixmap pixmap(6, 6);
    pixmap.fill(QColor(16, 16, 16));
    QPainter p(&pixmap);
    p.fillRect(1, 1, 4, 4, QColor(colour));
    return pixmap;
}

// Only index 1 draws the active look; every other index draws the off look.
QPixmap frmImages::ImgRoutOnOff(int index)
{
    QPixmap pixmap(15, 15);
    pixmap.fill(skin::kBackground);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 1) {
        p.setPen(skin::kActive.darker(130));
        p.setBrush(skin::kActive);
    } else {
        p.setPen(skin::kFrameGrey);
        p.setBrush(QColor(48, 48, 48));
    }
    p.drawRoundedRect(QRectF(0.5, 0.5, 14, 14), 3, 3);
    return pixmap;
}

} // namespace olvo
