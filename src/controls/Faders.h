#pragma once
// The fader family. A fader holds a whole value 0..tSlMax in a slider
// position (as a platform track bar would, which also gives it its keyboard
// rules), shows it with a picture thumb, and reports user moves only; what
// the value means, and the text in its value box, are the host's.

#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"

namespace olvo {

// Geometry of a painted vertical track (pixels, rows from the track's top).
struct FaderTrack {
    int W = 0;
    int H = 0;
    double X0 = 0;
    double T0 = 0;
    int slotColumn = 0;     // leftmost of the three slot columns
    int firstMarkRow = 0;   // row of mark 0; marks follow every markStep rows
    int markStep = 0;
    int leftMarkEnd = 0;    // left marks span columns 3..leftMarkEnd
    int rightMarkStart = 0; // right marks span rightMarkStart..rightMarkEnd
    int rightMarkEnd = 0;
    int topLimit = 0;
    int bottomLimit = 0;
};

// `withValueBox`: the sizable fader (limits from the value box's track top);
// otherwise the plain fader (track top 10, its own limits).
FaderTrack ComputeFaderTrack(int innerWidth, int innerHeight, double trackTop, int thumbWidth,
                             int thumbHeight, bool withValueBox);
// Paints slot and marks, `rowOffset` rows below the bitmap's top.
void PaintFaderTrack(PaletteBitmap& bitmap, const FaderTrack& track, int rowOffset = 0);

// Thumb place for a slider position p of 1..max, between two limits.
double ThumbOffsetForPosition(int position, int maximum, double low, double high);
// Slider position for a thumb place.
int PositionForThumbOffset(double offset, int maximum, double low, double high);

class FaderBase : public QWidget {
    Q_OBJECT
public:
    short SlVal() const { return slVal_; }
    bool eEnabled() const { return eEnabled_; }
    int SliderPosition() const { return position_; }
    int SliderMaximum() const { return sliderMax_; }
    // Thumb top (vertical, pixels) or left (horizontal, twips).
    double ThumbPosition() const { return thumbPos_; }
    double LowLimit() const { return low_; }
    double HighLimit() const { return high_; }
    int ThumbElement() const { return thumbElement_; }
    SkinLabel* ThumbSl() const { return thumb_; }
    // The painted track of the sizable and the plain fader.
    const FaderTrack& Track() const { return track_; }

protected:
    FaderBase(QWidget* parent, bool horizontal);

    // Enabled flag, slider range and position, value and double-click
    // settings, as every Inizialize of the family sets them.
    void InitValue(short tSlMax, short tSlMin, short tSlVal, bool tEnabled, bool ftDoubleClick,
                   short tValDoubleClick);
    void SetSliderRange(short tSlMax, short tSlMin);
    void SetSliderPosition(int position);
    void SetValueAndPlace(short value);
    // A stored track picture at the top left.
    void DrawPicture(const QImage& picture);
    void PlaceThumb();
    void MoveThumbWidget();
    void SetEnabledCommon(bool tEnable);
    void ShowThumb(int element);
    virtual QPixmap ThumbPicture(int element) const;
    virtual void EmitValue(short value) = 0;

    // Faders that paint their own track: a resize lays them out again,
    // unless Inizialize is setting the size itself.
    void SetOuterSizeAndLayOut(int width, int height);
    void TrackResized();
    virtual void LayoutTrack() {}
    // Computes and paints the track, takes its limits and centres the thumb
    // column; false when the control is too small for a track.
    bool PaintTrack(double trackTop, bool withValueBox);
    void DrawTrack();

    FaderTrack track_;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    SkinLabel* thumb_;
    short slVal_ = 0;
    bool eEnabled_ = true;
    double low_ = 0;
    double high_ = 1;
    double thumbPos_ = 0;
    int thumbCross_ = 0; // thumb left (vertical) or top (horizontal), pixels

private:
    short ValueFromPosition(int position) const;
    int PositionFromValue(short value) const;
    void OnThumbDown(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF position);
    void OnThumbMove(Qt::MouseButtons, Qt::KeyboardModifiers, QPointF position);
    void OnThumbDoubleClick();

    bool horizontal_;
    int sliderMin_ = 1;
    int sliderMax_ = 2;
    int position_ = 1;
    bool sliderEnabled_ = true;
    bool drag_ = false;
    double pressPos_ = 0;
    bool doubleClick_ = false;
    short doubleClickValue_ = 0;
    int thumbElement_ = 0;
    bool layoutDue_ = false;
    bool sizing_ = false;
    QImage trackSurface_;
};

// The faders with a value box: text and value events.
class ValueBoxFader : public FaderBase {
    Q_OBJECT
public:
    void Enabled(bool tEnable);
    void Text(const QString& tText);
    void Value(short fValue, const QString& tText);
    QString valueText() const { return valueText_; }
    UCShapeText* UCShapeTextCtrl1() const { return valueBox_; }

signals:
    void TextKeyPress(const QString& text);
    void SliderValueChanged(short value);

protected:
    explicit ValueBoxFader(QWidget* parent);
    void EmitValue(short value) override { emit SliderValueChanged(value); }

    UCShapeText* valueBox_;
    QString valueText_;
};

// The arguments of the faders' Inizialize by name, for the many calls that
// place them. Fields a fader does not take are ignored (the fixed faders
// take no size, UCSlider and UCSliderH no text).
struct FaderSetup {
    short max = 0;
    short min = 0;
    short value = 0;
    bool enabled = true;
    double height = 0.0;
    double width = 0.0;
    short fontSize = 0;
    QString text;
    bool decimal = false;
    bool doubleClick = false;      // a double click sets doubleClickValue
    short doubleClickValue = 0;
};

// The sizable fader: paints its own track below the value box.
class UCSliderCtrl : public ValueBoxFader {
    Q_OBJECT
public:
    explicit UCSliderCtrl(QWidget* parent = nullptr);
    void Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled, double tHeight,
                    double tWidth, short tFontSize, const QString& tText, bool tDecimal,
                    bool ftDoubleClick, short tValDoubleClick);
    void Inizialize(const FaderSetup& s)
    {
        Inizialize(s.max, s.min, s.value, s.enabled, s.height, s.width, s.fontSize, s.text, s.decimal,
                   s.doubleClick, s.doubleClickValue);
    }
    void LedVisible(bool tvisible);
    void LedColor(short nled);
    SkinLabel* ImageLedLim() const { return led_; }

protected:
    void resizeEvent(QResizeEvent*) override { TrackResized(); }
    void paintEvent(QPaintEvent*) override { DrawTrack(); }
    void LayoutTrack() override;

private:
    SkinLabel* led_;
};

// The fixed-size faders the windows place: a stored track picture and
// constant thumb limits.
class FixedFader : public ValueBoxFader {
    Q_OBJECT
public:
    void Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled, short tFontSize,
                    const QString& tText, bool tDecimal, bool ftDoubleClick,
                    short tValDoubleClick);
    void Inizialize(const FaderSetup& s)
    {
        Inizialize(s.max, s.min, s.value, s.enabled, s.fontSize, s.text, s.decimal, s.doubleClick,
                   s.doubleClickValue);
    }

protected:
    FixedFader(QWidget* parent, int trackHeight, int pictureHeight, int bottomLimit);
    void paintEvent(QPaintEvent*) override { DrawPicture(picture_); }
    virtual void AfterInizialize() {}

private:
    QImage picture_;
    int bottomLimit_;
};

class UCSlderSimple : public FixedFader {
    Q_OBJECT
public:
    explicit UCSlderSimple(QWidget* parent = nullptr);
    void LedVisible(bool tvisible);
    void LedColor(short nled);
    SkinLabel* ImageLedLim() const { return led_; }

protected:
    void AfterInizialize() override;

private:
    SkinLabel* led_;
};

class UCSliderGain : public FixedFader {
    Q_OBJECT
public:
    explicit UCSliderGain(QWidget* parent = nullptr);
};

// Vertical, painted track, no value box.
class UCSlider : public FaderBase {
    Q_OBJECT
public:
    explicit UCSlider(QWidget* parent = nullptr);
    void Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled, double tHeight,
                    double tWidth, bool ftDoubleClick, short tValDoubleClick);
    void Inizialize(const FaderSetup& s)
    {
        Inizialize(s.max, s.min, s.value, s.enabled, s.height, s.width, s.doubleClick, s.doubleClickValue);
    }
    void Enabled(bool tEnable) { SetEnabledCommon(tEnable); }
    void Value(short fValue) { SetValueAndPlace(fValue); }
    // It has no LED picture; the calls have nothing to show.
    void LedVisible(bool) {}
    void LedColor(short) {}

signals:
    void PositionChanged(short value);

protected:
    void EmitValue(short value) override { emit PositionChanged(value); }
    void resizeEvent(QResizeEvent*) override { TrackResized(); }
    void paintEvent(QPaintEvent*) override { DrawTrack(); }
    void LayoutTrack() override { PaintTrack(10, false); }
};

// Horizontal, stored track, positions in twips.
class UCSliderH : public FaderBase {
    Q_OBJECT
public:
    explicit UCSliderH(QWidget* parent = nullptr);
    void Inizialize(short tSlMax, short tSlMin, short tSlVal, bool tEnabled, double tHeight,
                    double tWidth, bool ftDoubleClick, short tValDoubleClick);
    void Inizialize(const FaderSetup& s)
    {
        Inizialize(s.max, s.min, s.value, s.enabled, s.height, s.width, s.doubleClick, s.doubleClickValue);
    }
    void Enabled(bool tEnable) { SetEnabledCommon(tEnable); }
    void Value(short fValue) { SetValueAndPlace(fValue); }

signals:
    void PositionChanged(short value);

protected:
    void EmitValue(short value) override { emit PositionChanged(value); }
    QPixmap ThumbPicture(int element) const override;
    void paintEvent(QPaintEvent*) override { DrawPicture(picture_); }

private:
    QImage picture_;
};

} // namespace olvo
