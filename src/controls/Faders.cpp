/*
 * Implements the faders. ComputeFaderTrack derives the slot, the tick marks and the thumb travel
 * from the widget size, and PaintFaderTrack draws them into a palette bitmap. Two mapping
 * functions convert between a 1-based slider position and the thumb offset. FaderBase holds the
 * value, the position range, the thumb travel (low_ to high_) and the drag state, and turns keys,
 * thumb drags and double-clicks into a new value passed to EmitValue. Vertical faders invert the
 * value so the top gives the maximum; the horizontal one maps the value plus one. Subclasses
 * differ in how the track is made: laid out from the widget size, or drawn once with fixed limits.
 */
#include "controls/Faders.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace olvo {

namespace {
// Sizes of the vertical thumb in pixels; the horizontal fader swaps them.
constexpr int kThumbWidth = 15;
constexpr int kThumbHeight = 28;
constexpr double kValueBoxHeightTwips = 255;
// The horizontal fader's thumb travel, twips.
constexpr double kLeftLimitTwips = 105;
constexpr double kRightLimitTwips = 3045;
} // namespace

FaderTrack ComputeFaderTrack(int innerWidth, int innerHeight, double trackTop, int thumbWidth,
                             int thumbHeight, bool withValueBox)
{
    FaderTrack t;
    t.T0 = trackTop;
    // Rounded down to an even height: an inner height of 232 with a track top of 27 gives
    // floor(205 / 2) × 2 = 204.
    t.H = 2 * static_cast<int>(std::floor((innerHeight - trackTop) / 2.0));
    // Rounded down to a multiple of 4, less 1: a width of 45 gives 43, and a width of 40 gives 39.
    t.W = 4 * (innerWidth / 4) - 1;
    // Centres the track: (45 − 43) / 2 gives X0 = 1.
    t.X0 = innerWidth / 2.0 - t.W / 2.0;
    const double thumbH = thumbHeight;
    const double thumbW = thumbWidth;
    t.slotColumn = Nearest(t.W / 2.0 - 2);
    const int h = Nearest(thumbH / 2);
    t.firstMarkRow = h;
    // Ten equal steps, floored, from half a thumb down to H less half a thumb. With H 204 and a
    // thumb 28 high: h = 14, and (190 − 14) / 10 = 17.6, floored to 17.
    t.markStep = static_cast<int>(std::floor((Nearest(t.H - thumbH / 2) - h) / 10.0));
    // m is the tick length. Left ticks run from column 3 to 3 + m, and right ticks start 3 pixels
    // past the thumb's right side.
    const int m = Nearest(t.W / 2.0 - thumbW / 2 - 7);
    t.leftMarkEnd = 3 + m;
    t.rightMarkStart = Nearest(t.W / 2.0 + thumbW / 2 + 3);
    t.rightMarkEnd = t.rightMarkStart + m;
    // With H 204 and h 14, a value-box fader travels from the track top to 204 − 14 − 3 + 14 =
    // 201; without the box it runs from top − 2 to 204 − 14 + 4 − 14 = 180.
    if (withValueBox) {
        t.topLimit = Nearest(trackTop);
        t.bottomLimit = Nearest(t.H - h - 3 + thumbH / 2);
    } else {
        t.topLimit = Nearest(trackTop - 2);
        t.bottomLimit = Nearest(t.H - h + 4 - thumbH / 2);
    }
    return t;
}

void PaintFaderTrack(PaletteBitmap& bitmap, const FaderTrack& t, int rowOffset)
{
    const int c = t.slotColumn;
    // The slot is three columns wide over rows 3 to H − 5, with single middle pixels at rows 2 and
    // H − 4 to round its ends.
    for (int row = 3; row <= t.H - 5; ++row) {
        for (int x = c; x <= c + 2; ++x) {
            bitmap.SetTop(x, row + rowOffset, kEntryBlack);
        }
    }
    bitmap.SetTop(c + 1, 2 + rowOffset, kEntryBlack);
    bitmap.SetTop(c + 1, t.H - 4 + rowOffset, kEntryBlack);
    // Eleven ticks, k = 0 to 10, each on both sides of the slot.
    for (int k = 0; k <= 10; ++k) {
        const int row = t.firstMarkRow + k * t.markStep + rowOffset;
        for (int x = 3; x <= t.leftMarkEnd; ++x) {
            bitmap.SetTop(x, row, kEntryMark);
        }
        for (int x = t.rightMarkStart; x <= t.rightMarkEnd; ++x) {
            bitmap.SetTop(x, row, kEntryMark);
        }
    }
}

double ThumbOffsetForPosition(int position, int maximum, double low, double high)
{
    // Guards the division by maximum − 1. Example: position 51, maximum 101, travel 27 to 157
    // gives 27 + 50 / 100 × 130 = 92.
    if (maximum <= 1) {
        return low;
    }
    return low + static_cast<double>(position - 1) / (maximum - 1) * (high - low);
}

int PositionForThumbOffset(double offset, int maximum, double low, double high)
{
    if (high <= low) {
        return 1;
    }
    // The inverse, floored and 1-based: offset 92 gives floor(100 × 65 / 130) + 1 = 51. An empty
    // travel gives 1.
    return static_cast<int>(std::floor((maximum - 1) * (offset - low) / (high - low))) + 1;
}

// ---------------------------------------------------------------------------

FaderBase::FaderBase(QWidget* parent, bool horizontal)
    : QWidget(parent), thumb_(new SkinLabel(this)), horizontal_(horizontal)
{
    setFocusPolicy(Qt::StrongFocus);
    thumb_->SetHandPointer(true);
    thumb_->resize(horizontal ? kThumbHeight : kThumbWidth,
                   horizontal ? kThumbWidth : kThumbHeight);
    connect(thumb_, &SkinLabel::MouseDown, this, &FaderBase::OnThumbDown);
    connect(thumb_, &SkinLabel::MouseMove, this, &FaderBase::OnThumbMove);
    connect(thumb_, &SkinLabel::MouseUp, this, [this] { drag_ = false; });
    connect(thumb_, &SkinLabel::DoubleClicked, this, &FaderBase::OnThumbDoubleClick);
    thumb_->SetPicture(frmImages::ImageThumb_0(0));
}

// Vertical faders use the picture as it is; UCSliderH overrides this with a rotated copy.
QPixmap FaderBase::ThumbPicture(int element) const { return frmImages::ImageThumb_0(element); }

void FaderBase::ShowThumb(int element)
{
    // Swapped only when it differs, so focus changes do not flicker.
    if (thumbElement_ == element) {
        return;
    }
    thumbElement_ = element;
    thumb_->SetPicture(ThumbPicture(element));
}

short FaderBase::ValueFromPosition(int position) const
{
    // Vertical: value = sliderMax_ − position, so with range 0 to 100 (positions 1 to 101) the top
    // position 1 gives 100. Horizontal: value = position − 1.
    return static_cast<short>(horizontal_ ? position - 1 : sliderMax_ - position);
}

int FaderBase::PositionFromValue(short value) const
{
    return horizontal_ ? value + 1 : sliderMax_ - value;
}

void FaderBase::SetSliderRange(short tSlMax, short tSlMin)
{
    // Both bounds move into 1-based positions, and the maximum is never below the minimum: max 5
    // with min 10 gives 11 to 11. The current position is then clamped again.
    sliderMin_ = tSlMin + 1;
    sliderMax_ = std::max(tSlMax + 1, sliderMin_);
    SetSliderPosition(position_);
}

void FaderBase::SetSliderPosition(int position)
{
    position_ = std::clamp(position, sliderMin_, sliderMax_);
}

void FaderBase::InitValue(short tSlMax, short tSlMin, short tSlVal, bool tEnabled,
                          bool ftDoubleClick, short tValDoubleClick)
{
    eEnabled_ = tEnabled;
    SetSliderRange(tSlMax, tSlMin);
    // The value is stored without clamping and the thumb is not moved; callers run PlaceThumb once
    // the travel is known.
    slVal_ = tSlVal;
    SetSliderPosition(PositionFromValue(tSlVal));
    doubleClick_ = ftDoubleClick;
    doubleClickValue_ = tValDoubleClick;
}

void FaderBase::DrawPicture(const QImage& picture)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(0, 0, picture);
}

void FaderBase::SetValueAndPlace(short value)
{
    slVal_ = value;
    SetSliderPosition(PositionFromValue(value));
    PlaceThumb();
}

void FaderBase::PlaceThumb()
{
    // Maps the current position into low_ to high_ through ThumbOffsetForPosition, with sliderMax_
    // as the maximum.
    thumbPos_ = ThumbOffsetForPosition(position_, sliderMax_, low_, high_);
    MoveThumbWidget();
}

void FaderBase::MoveThumbWidget()
{
    if (horizontal_) {
        // Horizontal offsets are in twips (105 to 3045); vertical ones are already pixels from the
        // track limits.
        thumb_->move(TwipsToPixels(thumbPos_), thumbCross_);
    } else {
        thumb_->move(thumbCross_, Nearest(thumbPos_));
    }
    thumb_->raise();
}

void FaderBase::SetEnabledCommon(bool tEnable)
{
    eEnabled_ = tEnable;
    sliderEnabled_ = tEnable;
    setEnabled(tEnable);
    // Thumb element 0 when enabled and 5 when disabled; focus events use 4 while focused.
    ShowThumb(tEnable ? 0 : 5);
}

void FaderBase::keyPressEvent(QKeyEvent* event)
{
    // When disabled, keys go to the normal QWidget handling.
    if (!sliderEnabled_) {
        QWidget::keyPressEvent(event);
        return;
    }
    int target = position_;
    switch (event->key()) {
    case Qt::Key_Up:
    // Up and Left lower the position, which raises a vertical fader's value and lowers a
    // horizontal one's.
    case Qt::Key_Left: target -= 1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: target += 1; break;
    case Qt::Key_PageUp: target -= 5; break;
    case Qt::Key_PageDown: target += 5; break;
    // Home jumps to sliderMin_, which is the top or the left end.
    case Qt::Key_Home: target = sliderMin_; break;
    case Qt::Key_End: target = sliderMax_; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    const int before = position_;
    SetSliderPosition(target);
    // At either end the key changes nothing and nothing is emitted.
    if (position_ == before) {
        return;
    }
    slVal_ = ValueFromPosition(position_);
    PlaceThumb();
    EmitValue(slVal_);
}

void FaderBase::focusInEvent(QFocusEvent*) { ShowThumb(sliderEnabled_ ? 4 : 5); }

void FaderBase::focusOutEvent(QFocusEvent*) { ShowThumb(sliderEnabled_ ? 0 : 5); }

void FaderBase::OnThumbDown(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF position)
{
    drag_ = true;
    const double unitsPerPixel = horizontal_ ? kTwipsPerPixel : 1.0;
    // The press point is kept in the same units as thumbPos_: twips across, pixels down.
    pressPos_ = (horizontal_ ? position.x() : position.y()) * unitsPerPixel;
    setFocus(Qt::MouseFocusReason);
}

void FaderBase::OnThumbMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF position)
{
    if (!drag_) {
        return;
    }
    const double unitsPerPixel = horizontal_ ? kTwipsPerPixel : 1.0;
    const double pointer = (horizontal_ ? position.x() : position.y()) * unitsPerPixel;
    // The pointer position is local to the thumb label, which moves with the thumb, so its
    // distance from the press point is the step since the last move; adding it keeps the grab
    // point under the pointer.
    thumbPos_ += pointer - pressPos_;
    if (thumbPos_ > high_) {
        thumbPos_ = high_;
    }
    if (thumbPos_ < low_) {
        thumbPos_ = low_;
    }
    // thumbPos_ stays unsnapped, so the thumb follows the pointer smoothly while the position and
    // value step in whole units.
    SetSliderPosition(PositionForThumbOffset(thumbPos_, sliderMax_, low_, high_));
    slVal_ = ValueFromPosition(position_);
    MoveThumbWidget();
    // Emits on every move, even when the value has not changed.
    EmitValue(slVal_);
}

void FaderBase::OnThumbDoubleClick()
{
    // Double-clicks do nothing unless InitValue enabled them; then the fader jumps to the stored
    // value and emits it.
    if (!doubleClick_) {
        return;
    }
    slVal_ = doubleClickValue_;
    SetSliderPosition(PositionFromValue(slVal_));
    PlaceThumb();
    EmitValue(slVal_);
}

void FaderBase::SetOuterSizeAndLayOut(int width, int height)
{
    // sizing_ makes any TrackResized reached during resize return early, so the layout runs once,
    // below.
    sizing_ = true;
    resize(width, height);
    sizing_ = false;
    layoutDue_ = true;
    TrackResized();
}

void FaderBase::TrackResized()
{
    if (sizing_) {
        return;
    }
    layoutDue_ = true;
    // Without a real area the layout waits, and layoutDue_ stays true.
    if (width() > 0 && height() > 0) {
        LayoutTrack();
        layoutDue_ = false;
    }
}

bool FaderBase::PaintTrack(double trackTop, bool withValueBox)
{
    track_ = ComputeFaderTrack(width(), height(), trackTop, kThumbWidth, kThumbHeight,
                               withValueBox);
    // A track with no area paints nothing and leaves the thumb limits as they were.
    if (track_.W <= 0 || track_.H <= 0) {
        return false;
    }
    PaletteBitmap bitmap;
    bitmap.Dimension(track_.W, track_.H);
    PaintFaderTrack(bitmap, track_);
    trackSurface_ = bitmap.ToImage();
    update();
    // Centres the thumb across the widget.
    thumbCross_ = Nearest(width() / 2.0 - thumb_->width() / 2.0);
    low_ = track_.topLimit;
    high_ = track_.bottomLimit;
    MoveThumbWidget();
    return true;
}

void FaderBase::DrawTrack()
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kBackground);
    painter.drawImage(Nearest(track_.X0), Nearest(track_.T0), trackSurface_);
}

// ---------------------------------------------------------------------------

ValueBoxFader::ValueBoxFader(QWidget* parent)
    : FaderBase(parent, false), valueBox_(new UCShapeText(this))
{
    valueBox_->setObjectName(QStringLiteral("UCShapeTextCtrl1"));
    connect(valueBox_, &UCShapeText::KeyPress, this, &ValueBoxFader::TextKeyPress);
}

void ValueBoxFader::Enabled(bool tEnable)
{
    SetEnabledCommon(tEnable);
    valueBox_->Enabled(tEnable);
}

void ValueBoxFader::Text(const QString& tText)
{
    valueBox_->Text(tText);
    // Keeps what the value box reports as its last text rather than the argument.
    valueText_ = valueBox_->LastText();
}

void ValueBoxFader::Value(short fValue, const QString& tText)
{
    SetValueAndPlace(fValue);
    valueBox_->Text(tText);
    valueText_ = tText;
}

// ---------------------------------------------------------------------------

UCSliderCtrl::UCSliderCtrl(QWidget* parent) : ValueBoxFader(parent), led_(new SkinLabel(this))
{
    led_->resize(6, 6);
    led_->SetPicture(frmImages::ImageClip(0));
    resize(TwipsToPixels(675), TwipsToPixels(3480));
}

void UCSliderCtrl::Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled,
                              double tHeight, double tWidth, short tFontSize,
                              const QString& tText, bool tDecimal, bool ftDoubleClick,
                              short tValDoubleClick)
{
    valueBox_->Inizialize(tFontSize, tText, tDecimal, kValueBoxHeightTwips, tWidth);
    InitValue(tSlMax, tSlMin, tSlVal, tEnabled, ftDoubleClick, tValDoubleClick);
    SetOuterSizeAndLayOut(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    PlaceThumb();
    valueBox_->Enabled(eEnabled_);
    // The clip LED sits at pixel 35,24 and stays hidden until LedVisible.
    led_->move(35, 24);
    led_->hide();
    setEnabled(eEnabled_);
}

void UCSliderCtrl::LedVisible(bool tvisible) { led_->setVisible(tvisible); }

void UCSliderCtrl::LedColor(short nled) { led_->SetPicture(frmImages::ImageClip(nled)); }

void UCSliderCtrl::LayoutTrack()
{
    valueBox_->move(valueBox_->x(), 0);
    // The track starts 10 pixels below the value box, and the box is then stretched over the
    // track's width at X0.
    if (PaintTrack(valueBox_->height() + 10, true)) {
        valueBox_->setGeometry(Nearest(track_.X0), 0, track_.W, valueBox_->height());
    }
}

// ---------------------------------------------------------------------------

FixedFader::FixedFader(QWidget* parent, int trackHeight, int pictureHeight, int bottomLimit)
    : ValueBoxFader(parent), bottomLimit_(bottomLimit)
{
    // A picture 39 pixels wide, drawn once. Passing 40 as the width gives W = 4 × 10 − 1 = 39,
    // which fills it.
    constexpr int kPictureWidth = 39;
    constexpr int kTrackTop = 27;
    PaletteBitmap bitmap;
    bitmap.Dimension(kPictureWidth, pictureHeight);
    // An inner height of trackHeight + 27 with a top of 27 leaves H = trackHeight rounded down to
    // even; the rows are painted 27 lower.
    FaderTrack track =
        ComputeFaderTrack(kPictureWidth + 1, trackHeight + kTrackTop, kTrackTop, kThumbWidth,
                          kThumbHeight, true);
    PaintFaderTrack(bitmap, track, kTrackTop);
    picture_ = bitmap.ToImage();
    valueBox_->setGeometry(TwipsToPixels(15), 0, TwipsToPixels(570), TwipsToPixels(255));
    resize(kPictureWidth, pictureHeight);
}

void FixedFader::Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled,
                            short tFontSize, const QString& tText, bool tDecimal,
                            bool ftDoubleClick, short tValDoubleClick)
{
    valueBox_->Inizialize(tFontSize, tText, tDecimal, kValueBoxHeightTwips, 570);
    valueBox_->move(TwipsToPixels(15), 0);
    InitValue(tSlMax, tSlMin, tSlVal, tEnabled, ftDoubleClick, tValDoubleClick);
    resize(picture_.width(), picture_.height());
    // With integer division, 39 / 2 − 15 / 2 = 19 − 7 = 12 pixels from the left.
    thumbCross_ = picture_.width() / 2 - kThumbWidth / 2;
    // The travel is fixed at 27 to bottomLimit_ pixels, for example 27 to 157 on UCSlderSimple,
    // not the limits ComputeFaderTrack would give.
    high_ = bottomLimit_;
    low_ = 27;
    PlaceThumb();
    valueBox_->Enabled(eEnabled_);
    // A hook for subclasses, run after the thumb is placed and before the widget is enabled.
    AfterInizialize();
    setEnabled(eEnabled_);
}

UCSlderSimple::UCSlderSimple(QWidget* parent)
    : FixedFader(parent, 160, 190, 157), led_(new SkinLabel(this))
{
    led_->resize(6, 6);
    led_->SetPicture(frmImages::ImageClip(0));
}

void UCSlderSimple::AfterInizialize()
{
    led_->move(33, 24);
    led_->hide();
}

void UCSlderSimple::LedVisible(bool tvisible) { led_->setVisible(tvisible); }

void UCSlderSimple::LedColor(short nled) { led_->SetPicture(frmImages::ImageClip(nled)); }

// The gain fader: a 150-pixel track in a 176-pixel picture, with the thumb travel ending at 147.
UCSliderGain::UCSliderGain(QWidget* parent) : FixedFader(parent, 150, 176, 147) {}

// ---------------------------------------------------------------------------

UCSlider::UCSlider(QWidget* parent) : FaderBase(parent, false)
{
    resize(TwipsToPixels(675), TwipsToPixels(3480));
}

void UCSlider::Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled,
                          double tHeight, double tWidth, bool ftDoubleClick,
                          short tValDoubleClick)
{
    InitValue(tSlMax, tSlMin, tSlVal, tEnabled, ftDoubleClick, tValDoubleClick);
    SetOuterSizeAndLayOut(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    PlaceThumb();
    setEnabled(eEnabled_);
}

// ---------------------------------------------------------------------------

UCSliderH::UCSliderH(QWidget* parent) : FaderBase(parent, true)
{
    constexpr int kWidth = 233;
    constexpr int kHeight = 35;
    PaletteBitmap bitmap;
    bitmap.Dimension(kWidth, kHeight);
    // A three-row slot from x 5 to 227, with single pixels at 4 and 228 on the middle row 17.
    for (int x = 5; x <= 227; ++x) {
        for (int row = 16; row <= 18; ++row) {
            bitmap.SetTop(x, row, kEntryBlack);
        }
    }
    bitmap.SetTop(4, 17, kEntryBlack);
    bitmap.SetTop(228, 17, kEntryBlack);
    // 21 tick columns, each drawn above the slot on rows 3 to 6 and below it on rows 28 to 31.
    static constexpr int kMarks[] = {20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120,
                                     128, 138, 148, 158, 168, 176, 186, 196, 206, 216};
    for (const int x : kMarks) {
        for (int row = 3; row <= 6; ++row) {
            bitmap.SetTop(x, row, kEntryMark);
        }
        for (int row = 28; row <= 31; ++row) {
            bitmap.SetTop(x, row, kEntryMark);
        }
    }
    picture_ = bitmap.ToImage();
    thumb_->SetPicture(ThumbPicture(0));
    resize(kWidth, kHeight);
}

QPixmap UCSliderH::ThumbPicture(int element) const
{
    // The vertical thumb picture turned 90°.
    return frmImages::ImageThumb_0(element).transformed(QTransform().rotate(90));
}

void UCSliderH::Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled,
                           double tHeight, double tWidth, bool ftDoubleClick,
                           short tValDoubleClick)
{
    InitValue(tSlMax, tSlMin, tSlVal, tEnabled, ftDoubleClick, tValDoubleClick);
    // The thumb sits 150 twips from the top and travels 105 to 3045 twips whatever tWidth is.
    thumbCross_ = TwipsToPixels(150);
    resize(TwipsToPixels(tWidth), TwipsToPixels(tHeight));
    low_ = kLeftLimitTwips;
    high_ = kRightLimitTwips;
    PlaceThumb();
    setEnabled(eEnabled_);
}

} // namespace olvo
