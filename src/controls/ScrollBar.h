#pragma once
// The vertical scroll bar: arrow boxes at both ends, a thumb whose height is
// one step of the range. Higher values lie lower on the bar.

#include "controls/SkinCommon.h"

#include <QTimer>
#include <QVariantMap>

namespace olvo {

// Thumb height for a track from T to B (twips) and a range 0..maximum.
double ScrollThumbHeight(double trackTop, double trackBottom, int maximum);
// Thumb top for a value, kept on the track.
double ScrollThumbTop(double thumbHeight, int value, double trackTop, double trackBottom);
// Value for a dragged thumb top.
int ScrollValueForTop(double top, double trackTop, double trackBottom, int maximum);

class UCvScroll : public QWidget {
    Q_OBJECT
public:
    explicit UCvScroll(QWidget* parent = nullptr);

    int ucmMax() const { return max_; }
    int ucmMin() const { return min_; }
    int ucmValue() const { return value_; }
    bool ucmEnabled() const { return enabled_; }
    void SetUcmMax(int value);
    void SetUcmMin(int value);
    void SetUcmValue(int value);
    void SetUcmEnabled(bool value) { enabled_ = value; }

    void InitUCvScroll(int maximum, int minimum, int value, bool enabled, int repeatInterval);
    // A bar placed with saved properties ("ucmMax", "ucmMin", "ucmValue",
    // "ucmEnabled"); the repeat interval is not among them and becomes 0.
    void ReadProperties(const QVariantMap& properties);

    // Twips.
    double TrackTop() const { return trackTop_; }
    double TrackBottom() const { return trackBottom_; }
    double ThumbTop() const { return thumbTop_; }
    double ThumbHeight() const { return thumbHeight_; }
    bool ArrowPressed(int index) const { return pressed_[index]; }
    SkinLabel* Label2(int index) const { return label2_[index]; }
    SkinLabel* LabelVal() const { return labelVal_; }
    QTimer* Timer1() const { return timer_; }

signals:
    void ValueChanged(int value);
    void ValueScrollChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();
    void PlaceThumb();
    void ShowArrow(int index, bool pressed);
    bool StepTowards(bool down);
    bool AtEnd(bool down) const;
    void ArrowDown(int index);
    void Tick();
    void ArrowUp(int index);
    void ThumbDown(QPointF position);
    void ThumbMove(QPointF position);
    void ThumbUp();

    int max_ = 100;
    int min_ = 0;
    int value_ = 0;
    bool enabled_ = true;
    bool redraw_ = true;
    int repeatInterval_ = 10;
    bool directionDown_ = false;
    bool drag_ = false;
    double dragOrigin_ = 0;
    double trackTop_ = 255;
    double trackBottom_ = 8130;
    double thumbTop_ = 300;
    double thumbHeight_ = 3735;
    bool pressed_[2] = {false, false};
    SkinLabel* imageShift_[2];
    SkinLabel* label2_[2];
    SkinLabel* labelVal_;
    QTimer* timer_;
};

} // namespace olvo
