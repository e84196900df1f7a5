/*
 * Drives a vertical scroll bar whose geometry is kept in twips: two arrow boxes of kBoxHeight at
 * the ends, and a thumb label on the track between them. Layout derives the track from the widget
 * height. PlaceThumb turns value_ into the thumb's height and top. An arrow press steps once, then
 * the timer repeats the step, first after kFirstRepeatMs and then every repeatInterval_. Dragging
 * the thumb maps its top back to a value. Arrow steps emit ValueChanged; drag changes emit only
 * ValueScrollChanged.
 */
#include "controls/ScrollBar.h"

#include "common/NumericText.h"

#include <QPainter>

#include <cmath>

namespace olvo {

namespace {
constexpr double kBoxHeight = 255;
// The delay in ms before an arrow held down starts repeating.
constexpr int kFirstRepeatMs = 400;
const QColor kThumbHeld{96, 96, 96};
const QColor kThumbIdle{80, 80, 80};

// A 7 x 5 triangle, pointing up or down, drawn in the active colour while pressed.
QPixmap ArrowPicture(bool up, bool pressed)
{
    QPixmap pixmap(7, 5);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? skin::kActive : skin::kText);
    const QPointF upTriangle[] = {{0, 5}, {7, 5}, {3.5, 0}};
    const QPointF downTriangle[] = {{0, 0}, {7, 0}, {3.5, 5}};
    p.drawPolygon(up ? upTriangle : downTriangle, 3);
    return pixmap;
}

// The platform keeps a label's height in whole pixels.
double WholePixels(double twips) { return std::round(twips / kTwipsPerPixel) * kTwipsPerPixel; }

} // namespace

// The track holds maximum + 1 steps, worked out in float. For a track from 255 to 8145 (a height
// of 8400) and a maximum of 100: 7890 / 101 ≈ 78.1 twips. PlaceThumb then rounds this to whole
// pixels, giving 75.
double ScrollThumbHeight(double trackTop, double trackBottom, int maximum)
{
    return static_cast<float>(trackBottom - trackTop) / static_cast<float>(maximum + 1);
}

// A height of 75 and a value of 50 give 3750 + 255 = 4005. The clamps keep the whole thumb between
// trackTop and trackBottom.
double ScrollThumbTop(double thumbHeight, int value, double trackTop, double trackBottom)
{
    double top = thumbHeight * value + trackTop;
    if (top < trackTop) {
        top = trackTop;
    }
    if (top > trackBottom - thumbHeight) {
        top = trackBottom - thumbHeight;
    }
    return top;
}

// The thumb top's share of the track, times maximum + 1, rounded with halves going to even. On a
// track from 255 to 8145 with a maximum of 100, a top of 4200 gives 0.5 × 101 = 50.5, which
// becomes 50.
int ScrollValueForTop(double top, double trackTop, double trackBottom, int maximum)
{
    const float v = static_cast<float>((top - trackTop) / (trackBottom - trackTop)) *
                    static_cast<float>(maximum + 1);
    return static_cast<int>(RoundHalfEven(v));
}

// The arrow pictures let mouse events through to the label2_ boxes under them. Index 1 is the top
// (up) box. The starting size of 165 x 8400 twips is 11 x 560 pixels.
UCvScroll::UCvScroll(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    for (int i = 0; i < 2; ++i) {
        imageShift_[i] = new SkinLabel(this);
        imageShift_[i]->resize(7, 5);
        imageShift_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        imageShift_[i]->SetPicture(ArrowPicture(i == 1, false));
        label2_[i] = new SkinLabel(this);
        label2_[i]->SetHandPointer(true);
        connect(label2_[i], &SkinLabel::MouseDown, this, [this, i] { ArrowDown(i); });
        connect(label2_[i], &SkinLabel::MouseUp, this, [this, i] { ArrowUp(i); });
    }
    labelVal_ = new SkinLabel(this);
    labelVal_->SetBackColour(kThumbIdle);
    labelVal_->SetHandPointer(true);
    connect(labelVal_, &SkinLabel::MouseDown, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF p) { ThumbDown(p); });
    connect(labelVal_, &SkinLabel::MouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF p) { ThumbMove(p); });
    connect(labelVal_, &SkinLabel::MouseUp, this, [this] { ThumbUp(); });
    connect(timer_, &QTimer::timeout, this, &UCvScroll::Tick);
    resize(TwipsToPixels(165), TwipsToPixels(8400));
    Layout();
}

// Redraws a picture only when its pressed state actually changes.
void UCvScroll::ShowArrow(int index, bool pressed)
{
    // Element 1 is the top box (up arrow), element 0 the bottom box.
    if (pressed_[index] == pressed) {
        return;
    }
    pressed_[index] = pressed;
    imageShift_[index]->SetPicture(ArrowPicture(index == 1, pressed));
}

// Each range or value setter re-places the thumb at once; no range check is made here.
void UCvScroll::SetUcmMax(int value)
{
    max_ = value;
    PlaceThumb();
}

void UCvScroll::SetUcmMin(int value)
{
    min_ = value;
    PlaceThumb();
}

void UCvScroll::SetUcmValue(int value)
{
    value_ = value;
    PlaceThumb();
}

// The track ends are taken from the current height, so the widget should already have its final
// size.
void UCvScroll::InitUCvScroll(int maximum, int minimum, int value, bool enabled,
                              int repeatInterval)
{
    max_ = maximum;
    min_ = minimum;
    value_ = value;
    enabled_ = enabled;
    redraw_ = true;
    repeatInterval_ = repeatInterval;
    trackTop_ = kBoxHeight;
    trackBottom_ = PixelsToTwips(height()) - kBoxHeight;
    PlaceThumb();
}

// Layout places the thumb with the new values because redraw_ is set just before it.
void UCvScroll::ReadProperties(const QVariantMap& properties)
{
    max_ = properties.value(QStringLiteral("ucmMax"), 100).toInt();
    min_ = properties.value(QStringLiteral("ucmMin"), 0).toInt();
    value_ = properties.value(QStringLiteral("ucmValue"), 0).toInt();
    enabled_ = properties.value(QStringLiteral("ucmEnabled"), true).toBool();
    repeatInterval_ = 0;
    redraw_ = true;
    Layout();
}

void UCvScroll::resizeEvent(QResizeEvent*) { Layout(); }

// The clickable boxes are 225 twips (15 px) high inside the 255-twip boxes. The arrow, 105 twips
// (7 px) wide, is centred: for a width of 165 its left is 82.5 - 52.5 = 30 twips, or 2 px. The
// thumb is inset 30 twips on each side.
void UCvScroll::Layout()
{
    const double width = PixelsToTwips(this->width());
    const double height = PixelsToTwips(this->height());
    const double bottomBoxTop = height - kBoxHeight;
    label2_[1]->setGeometry(0, 0, this->width(), TwipsToPixels(225));
    label2_[1]->raise();
    label2_[0]->setGeometry(0, TwipsToPixels(bottomBoxTop), this->width(), TwipsToPixels(225));
    label2_[0]->raise();
    const int arrowLeft = TwipsToPixels(width / 2 - 105.0 / 2);
    imageShift_[1]->move(arrowLeft, TwipsToPixels(90));
    imageShift_[0]->move(arrowLeft, TwipsToPixels(bottomBoxTop + 90));
    labelVal_->setGeometry(TwipsToPixels(30), labelVal_->y(), TwipsToPixels(width - 60),
                           labelVal_->height());
    trackTop_ = kBoxHeight;
    trackBottom_ = bottomBoxTop;
    if (redraw_) {
        PlaceThumb();
    }
    update();
}

// When max_ is 0 the thumb keeps its last place and size.
void UCvScroll::PlaceThumb()
{
    if (max_ == 0) {
        return;
    }
    thumbHeight_ = WholePixels(ScrollThumbHeight(trackTop_, trackBottom_, max_));
    thumbTop_ = ScrollThumbTop(thumbHeight_, value_, trackTop_, trackBottom_);
    labelVal_->setGeometry(labelVal_->x(), TwipsToPixels(thumbTop_), labelVal_->width(),
                           TwipsToPixels(thumbHeight_));
}

// "Down" means towards max_, which is lower on the bar.
bool UCvScroll::AtEnd(bool down) const { return down ? value_ >= max_ : value_ <= min_; }

// Returns true only when the value moved, and emits ValueChanged for each step.
bool UCvScroll::StepTowards(bool down)
{
    if (AtEnd(down)) {
        return false;
    }
    value_ += down ? 1 : -1;
    PlaceThumb();
    emit ValueChanged(value_);
    return true;
}

// Index 0, the bottom box, raises the value. One step is taken on the press itself. The timer
// starts only when more steps are possible.
void UCvScroll::ArrowDown(int index)
{
    if (!enabled_) {
        return;
    }
    ShowArrow(index, true);
    const bool down = index == 0;
    StepTowards(down);
    if (AtEnd(down)) {
        timer_->stop();
        return;
    }
    directionDown_ = down;
    timer_->start(kFirstRepeatMs);
}

// After the first delayed tick the interval becomes repeatInterval_. A zero or negative interval
// leaves just this one repeat.
void UCvScroll::Tick()
{
    if (!enabled_) {
        return;
    }
    if (StepTowards(directionDown_) && AtEnd(directionDown_)) {
        timer_->stop();
    }
    if (repeatInterval_ <= 0) {
        // A zero interval stops a platform timer.
        timer_->stop();
    } else {
        timer_->setInterval(repeatInterval_);
    }
}

// Stops repeating even when the bar is disabled, so that a press can't leave the timer running.
void UCvScroll::ArrowUp(int index)
{
    timer_->stop();
    ShowArrow(index, false);
}

// The press point is kept in the thumb's own coordinates, in twips.
void UCvScroll::ThumbDown(QPointF position)
{
    if (!enabled_) {
        return;
    }
    drag_ = true;
    dragOrigin_ = PixelsToTwips(position.y());
    labelVal_->SetBackColour(kThumbHeld);
}

// The position is relative to the thumb label, which moves with the drag. Its offset from
// dragOrigin_ is therefore the movement since the last move. The upper bound is kept at or above
// trackTop_ so that std::clamp never gets its high bound below its low one. A new value snaps the
// thumb to that value's place.
void UCvScroll::ThumbMove(QPointF position)
{
    if (!drag_) {
        return;
    }
    double top = thumbTop_ + PixelsToTwips(position.y()) - dragOrigin_;
    top = std::clamp(top, trackTop_, std::max(trackTop_, trackBottom_ - thumbHeight_));
    thumbTop_ = top;
    labelVal_->move(labelVal_->x(), TwipsToPixels(top));
    const int v = ScrollValueForTop(top, trackTop_, trackBottom_, max_);
    if (v != value_) {
        value_ = v;
        PlaceThumb();
        emit ValueScrollChanged();
    }
}

void UCvScroll::ThumbUp()
{
    drag_ = false;
    labelVal_->SetBackColour(kThumbIdle);
}

// The outlines are inset half a pixel so that one-pixel lines fall on whole pixels. Each end box
// is 255 / 15 = 17 px high.
void UCvScroll::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(32, 32, 32));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(skin::kGrey);
    painter.setBrush(Qt::NoBrush);
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(all, 3, 3);
    const double box = kBoxHeight / kTwipsPerPixel;
    painter.drawRoundedRect(QRectF(all.left(), all.top(), all.width(), box), 3, 3);
    painter.drawRoundedRect(QRectF(all.left(), all.bottom() - box, all.width(), box), 3, 3);
}

} // namespace olvo
