/*
 * Spinner behaviour and drawing. UpDownBase turns a mouse-down on one of its two SkinLabels (0
 * decrement, 1 increment) into an immediate step of value_ and an UpDownClick. A 200 ms QTimer
 * then keeps stepping the same way while the button is held, within min_..max_, and mouse-up stops
 * the timer and clears the highlight flags. Subclasses supply only ShowPressed and ShowReleased.
 * UCUpDown lays out two rectangles in twips and recolours them on press, while UCUpDownTextCtrl
 * rebuilds a palette bitmap holding a numeric edit over two buttons on every press, release and
 * resize.
 */
#include "controls/UpDown.h"

#include "common/NumericText.h"

#include <QPainter>

namespace olvo {

namespace {
constexpr int kRepeatMs = 200;
} // namespace

UpDownButtons ComputeUpDownButtons(int W, int H, double textHeight, double textTop)
{
    UpDownButtons b;
    // The band starts two rows below the bottom of the edit: textTop 5.7 and textHeight 15 give
    // Nearest(22.7).
    b.bandTop = Nearest(textHeight + textTop + 2);
    // (W + 1) / 2 splits the width and leaves one free column between the buttons: W = 40 gives
    // decrementLast 18 and incrementFirst 20, so column 19 is empty.
    b.decrementLast = (W + 1) / 2 - 2;
    b.incrementFirst = (W + 1) / 2;
    // Places the 5-row arrow near the middle of the band's H - 1 - bandTop rows.
    b.glyphRow = Nearest((H - 1 - b.bandTop) / 2.0 - 1);
    b.decrementGlyph = Nearest((b.decrementLast - 1) / 2.0 - 1);
    b.incrementGlyph = Nearest((W - 2 - b.incrementFirst) / 2.0 + b.incrementFirst - 1);
    return b;
}

UpDownBase::UpDownBase(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    for (int i = 0; i < 2; ++i) {
        labels_[i] = new SkinLabel(this);
        // The captured i is the button index passed to Press and Release: 0 decrement, 1
        // increment.
        connect(labels_[i], &SkinLabel::MouseDown, this, [this, i] { Press(i); });
        connect(labels_[i], &SkinLabel::MouseUp, this, [this, i] { Release(i); });
    }
    connect(timer_, &QTimer::timeout, this, &UpDownBase::Tick);
}

void UpDownBase::SetPointers()
{
    for (SkinLabel* label : labels_) {
        label->SetHandPointer(enabled_);
    }
}

void UpDownBase::Press(int index)
{
    if (!enabled_) {
        return;
    }
    // held_ is set even when the press is then refused at a limit; in that case the timer is not
    // started, and Release clears held_.
    held_ = true;
    if (index == 0) {
        if (value_ <= min_) {
            return;
        }
        // increment_ records the direction Tick repeats, and decrementHighlight_ drives the
        // pressed look of button 0 in the bitmap subclass.
        increment_ = 0;
        decrementHighlight_ = 1;
    } else {
        if (value_ >= max_) {
            return;
        }
        decrementHighlight_ = 0;
        increment_ = 1;
    }
    ShowPressed(index);
    // The first step happens at once on press; the timer adds further steps every kRepeatMs.
    value_ = static_cast<short>(value_ + (index == 0 ? -1 : 1));
    emit UpDownClick(static_cast<short>(index), value_);
    timer_->start(kRepeatMs);
}

void UpDownBase::Tick()
{
    if (!enabled_ || !held_) {
        return;
    }
    // At a limit the steps stop silently, but the timer keeps firing until Release.
    if (increment_ == 1 && value_ < max_) {
        ++value_;
    } else if (increment_ == 0 && value_ > min_) {
        --value_;
    } else {
        return;
    }
    // increment_ doubles as the direction code, matching the index Press sends.
    emit UpDownClick(static_cast<short>(increment_), value_);
}

void UpDownBase::Release(int index)
{
    if (!enabled_) {
        return;
    }
    timer_->stop();
    held_ = false;
    // Both flags are cleared before ShowReleased, so a full redraw shows both buttons unpressed.
    decrementHighlight_ = 0;
    increment_ = 0;
    ShowReleased(index);
}

// ---------------------------------------------------------------------------

UCUpDown::UCUpDown(QWidget* parent) : UpDownBase(parent)
{
    for (int i = 0; i < 2; ++i) {
        fill_[i] = skin::kIdleFace;
        border_[i] = skin::kIdleBorder;
    }
    resize(40, 17);
}

void UCUpDown::Inizialize(short tUpDownMin, short tUpDownMax, short tUpDownVal, bool tEnabled,
                          double tWidth, double tHeight)
{
    // Only top and height are set here; Layout replaces shapes_ whole once it runs.
    for (QRectF& shape : shapes_) {
        shape.setTop(0);
        shape.setHeight(tHeight);
    }
    min_ = tUpDownMin;
    max_ = tUpDownMax;
    value_ = tUpDownVal;
    enabled_ = tEnabled;
    SetPointers();
    resize(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    // redraw_ arms Layout for one successful run, which clears it, so later resizes keep the
    // existing layout until the next Inizialize.
    redraw_ = true;
    Layout();
}

void UCUpDown::Enabled(bool tEnabled)
{
    enabled_ = tEnabled;
    SetPointers();
    setEnabled(tEnabled);
}

void UCUpDown::SetRange(short tUpDownMin, short tUpDownMax, short tUpDownVal)
{
    // Values are stored as given, without clamping value to the range or repainting.
    min_ = tUpDownMin;
    max_ = tUpDownMax;
    value_ = tUpDownVal;
}

void UCUpDown::ShowPressed(int index)
{
    fill_[index] = skin::kActive;
    border_[index] = skin::kActive;
    update();
}

void UCUpDown::ShowReleased(int index)
{
    fill_[index] = skin::kIdleFace;
    border_[index] = skin::kIdleBorder;
    update();
}

void UCUpDown::resizeEvent(QResizeEvent*) { Layout(); }

void UCUpDown::Layout()
{
    const double width = PixelsToTwips(this->width());
    // At 200 twips wide or less nothing is laid out, and paintEvent draws only the background
    // while laidOut_ stays false.
    if (!redraw_ || width <= 200) {
        return;
    }
    const double height = PixelsToTwips(this->height());
    // Two equal buttons with a 15-twip gap: a width of 600 gives 285-twip buttons at 0 and 300,
    // leaving 15 twips free at the right.
    const double buttonWidth = width / 2 - 15;
    shapes_[0] = QRectF(0, 0, buttonWidth, height);
    shapes_[1] = QRectF(buttonWidth + 15, 0, buttonWidth, height);
    for (int i = 0; i < 2; ++i) {
        const QRectF& s = shapes_[i];
        labels_[i]->setGeometry(TwipsToPixels(s.left()), TwipsToPixels(s.top()),
                                TwipsToPixels(s.width()), TwipsToPixels(s.height()));
        labels_[i]->raise();
    }
    redraw_ = false;
    laidOut_ = true;
    update();
}

void UCUpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    if (!laidOut_) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const QRectF& s = shapes_[i];
        // Twips become fractional pixels by division here, while the labels were placed through
        // TwipsToPixels.
        const QRectF r(s.left() / kTwipsPerPixel, s.top() / kTwipsPerPixel,
                       s.width() / kTwipsPerPixel, s.height() / kTwipsPerPixel);
        painter.setPen(border_[i]);
        painter.setBrush(fill_[i]);
        painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        // 3 x 5 triangle pointing left (decrement) or right (increment).
        const double left = (s.left() + s.width() / 2 - 15) / kTwipsPerPixel;
        // The triangle origin is 15 twips left of and 30 twips above the button centre, truncated
        // to whole pixels.
        const double top = (s.top() + s.height() / 2 - 30) / kTwipsPerPixel;
        const int x = static_cast<int>(left);
        const int y = static_cast<int>(top);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int column = 0; column < 3; ++column) {
            // Column heights are 2 * reach + 1 around row y + 2: for decrement, columns 0, 1, 2
            // are 1, 3, 5 tall, so the tip is on the left; increment reverses the order.
            const int reach = i == 0 ? column : 2 - column;
            painter.drawRect(x + column, y + 2 - reach, 1, 2 * reach + 1);
        }
    }
}

// ---------------------------------------------------------------------------

UCUpDownTextCtrl::UCUpDownTextCtrl(QWidget* parent)
    : UpDownBase(parent), text1_(new NumericLineEdit(this))
{
    connect(text1_, &NumericLineEdit::EnterPressed, this, &UCUpDownTextCtrl::OnEnter);
    resize(70, 40);
}

void UCUpDownTextCtrl::Inizialize(short tFontSize, double tText, bool tDecimal, double tHeight,
                                  double tWidth, short tUpDownMin, short tUpDownMax,
                                  short tUpDownVal, bool tEnabled)
{
    fontSize_ = tFontSize;
    // The edit shows the formatted number, while valText_ keeps the double.
    text1_->setText(FormatNumber(tText));
    valText_ = tText;
    text1_->SetDecimal(tDecimal);
    min_ = tUpDownMin;
    max_ = tUpDownMax;
    value_ = tUpDownVal;
    enabled_ = tEnabled;
    SetPointers();
    // A disabled spinner makes the edit read-only; OnEnter also ignores Enter then.
    text1_->setReadOnly(!enabled_);
    resize(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    redraw_ = true;
    Redraw();
}

bool UCUpDownTextCtrl::Text(const QString& tText)
{
    if (!enabled_) {
        // While disabled the box shows "--" and reports success without storing anything.
        text1_->setText(QStringLiteral("--"));
        return true;
    }
    const std::optional<double> number = ReadNumber(tText);
    if (!number) {
        return false;
    }
    // Only text that parses updates valText_; the edit then shows tText exactly as passed, not
    // FormatNumber of it.
    valText_ = *number;
    text1_->setText(tText);
    text1_->repaint();
    return true;
}

void UCUpDownTextCtrl::Enabled(bool tEnabled)
{
    enabled_ = tEnabled;
    SetPointers();
    ShowValue();
    text1_->setReadOnly(!enabled_);
}

bool UCUpDownTextCtrl::SetValues(short tUpDownVal, const QString& tText)
{
    value_ = tUpDownVal;
    const std::optional<double> number = ReadNumber(tText);
    if (!number) {
        return false;
    }
    valText_ = *number;
    ShowValue();
    return true;
}

void UCUpDownTextCtrl::ShowValue()
{
    text1_->setText(enabled_ ? FormatNumber(valText_) : QStringLiteral("--"));
}

void UCUpDownTextCtrl::OnEnter()
{
    if (!enabled_) {
        return;
    }
    // Same convention as TextBoxBase, except that rejected text stays in the edit.
    if (ReadNumber(text1_->text())) {
        emit TextEntered(text1_->text().trimmed());
    } else {
        emit TextEntered(QStringLiteral("\r"));
    }
}

void UCUpDownTextCtrl::ShowPressed(int)
{
    // The index is unused: a full redraw paints both buttons from increment_ and
    // decrementHighlight_.
    redraw_ = true;
    Redraw();
}

void UCUpDownTextCtrl::ShowReleased(int)
{
    redraw_ = true;
    Redraw();
}

void UCUpDownTextCtrl::resizeEvent(QResizeEvent*)
{
    redraw_ = true;
    Redraw();
}

void UCUpDownTextCtrl::Redraw()
{
    if (width() <= 0 || height() <= 0 || !redraw_) {
        return;
    }
    const FrameSize frame = BitmapFrameSize(width(), height());
    const int W = frame.W;
    const int H = frame.H;
    fontSize_ = NumericBoxFontSize(fontSize_);
    QFont f = text1_->font();
    f.setPointSize(fontSize_);
    text1_->setFont(f);
    const int h = NumericBoxHeightPixels(fontSize_);
    // Centres the edit on the row a third of the way down: H 40 and h 15 give 13.2 - 7.5 = 5.7,
    // truncated to 5 for the edit, but the button band gets the unrounded 5.7.
    const double textTop = 0.33 * H - h / 2.0;
    text1_->setGeometry(2, static_cast<int>(textTop), W - 4, h);
    bitmap_.Dimension(W, H);
    PaintFrame(bitmap_, kEntryFrame, kEntryBlack);

    buttons_ = ComputeUpDownButtons(W, H, h, textTop);
    const UpDownButtons& b = buttons_;
    const int a = b.bandTop;
    const auto paintButton = [&](int first, int last, bool pressed) {
        const uint8_t border = pressed ? kEntryActiveBorder : kEntryIdleBorder;
        const uint8_t fill = pressed ? kEntryActiveFill : kEntryIdleFill;
        // Band rows i = a..H-1 are written to bitmap row H - i, so the band fills bitmap rows
        // 1..H-a; the outer row, the outer column and the first and last rows get the border
        // colour.
        for (int i = a; i <= H - 1; ++i) {
            for (int x = first; x <= last; ++x) {
                const bool edge = x == first || x == last || i == a || i == H - 1;
                bitmap_.Set(x, H - i, edge ? border : fill);
            }
        }
    };
    paintButton(1, b.decrementLast, decrementHighlight_ == 1);
    paintButton(b.incrementFirst, W - 2, increment_ == 1);
    // The label hit areas, in widget pixels from the top, cover rows a..H-2 over each button.
    labels_[0]->setGeometry(1, a, b.decrementLast - 1, H - 1 - a);
    labels_[1]->setGeometry(b.incrementFirst, a, W - 2 - b.incrementFirst, H - 1 - a);
    const int c = b.glyphRow;
    const auto column = [&](int x, int from, int to) {
        for (int y = from; y <= to; ++y) {
            bitmap_.Set(x, y, kEntryBlack);
        }
    };
    // Each arrow is three columns 5, 3 and 1 rows tall around row c + 2: the decrement arrow
    // tapers to decrementGlyph, the increment arrow to incrementGlyph + 2.
    column(b.decrementGlyph + 2, c, c + 4);
    column(b.decrementGlyph + 1, c + 1, c + 3);
    column(b.decrementGlyph, c + 2, c + 2);
    column(b.incrementGlyph, c, c + 4);
    column(b.incrementGlyph + 1, c + 1, c + 3);
    column(b.incrementGlyph + 2, c + 2, c + 2);
    // Cached once per redraw; paintEvent only blits it.
    surface_ = bitmap_.ToImage();
    update();
    redraw_ = false;
}

void UCUpDownTextCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(0, 0, surface_);
}

} // namespace olvo
