#pragma once
// Spinners: step a value between a minimum and a maximum while an arrow is
// pressed or held, and report every step.

#include "controls/SkinCommon.h"

#include <QTimer>

namespace olvo {

// Button band of the bitmap spinner, in bitmap columns and rows (rows from
// the bottom line).
struct UpDownButtons {
    int bandTop = 0;        // a: first screen row of the band
    int decrementLast = 0;  // n: decrement button spans columns 1..n
    int incrementFirst = 0; // m: increment button spans m..W - 2
    int glyphRow = 0;       // c
    int decrementGlyph = 0; // d
    int incrementGlyph = 0; // e
};
UpDownButtons ComputeUpDownButtons(int W, int H, double textHeight, double textTop);

// Arrow press, auto-repeat and release, shared by both spinners.
class UpDownBase : public QWidget {
    Q_OBJECT
public:
    short UpDownVal() const { return value_; }
    short Minimum() const { return min_; }
    short Maximum() const { return max_; }
    bool IsHeld() const { return held_; }
    int IncrementFlag() const { return increment_; }
    int DecrementHighlight() const { return decrementHighlight_; }
    SkinLabel* Label1(int index) const { return labels_[index]; }
    QTimer* Timer1() const { return timer_; }

signals:
    void UpDownClick(short DecrIncr, short UpDownValue);

protected:
    explicit UpDownBase(QWidget* parent);
    void SetPointers();
    virtual void ShowPressed(int index) = 0;
    virtual void ShowReleased(int index) = 0;

    SkinLabel* labels_[2];
    QTimer* timer_;
    short value_ = 0;
    short min_ = 0;
    short max_ = 0;
    bool enabled_ = true;
    bool held_ = false;
    int decrementHighlight_ = 0;
    int increment_ = 0;

private:
    void Press(int index);
    void Tick();
    void Release(int index);
};

// The arguments of the up-down controls' Inizialize by name; UCUpDown takes
// no text.
struct UpDownSetup {
    short min = 0;
    short max = 0;
    short value = 0;
    bool enabled = true;
    double height = 0.0;
    double width = 0.0;
    short fontSize = 0;
    double text = 0.0;
    bool decimal = false;
};

// Shape-drawn, twips, no text of its own.
class UCUpDown : public UpDownBase {
    Q_OBJECT
public:
    explicit UCUpDown(QWidget* parent = nullptr);
    void Inizialize(short tUpDownMin, short tUpDownMax, short tUpDownVal, bool tEnabled,
                    double tWidth, double tHeight);
    void Inizialize(const UpDownSetup& s) { Inizialize(s.min, s.max, s.value, s.enabled, s.width, s.height); }
    void Enabled(bool tEnabled);
    void SetValues(short tUpDownVal) { value_ = tUpDownVal; }
    void SetRange(short tUpDownMin, short tUpDownMax, short tUpDownVal);
    // Face and border of a button (0 decrement, 1 increment).
    QColor ShapeFill(int index) const { return fill_[index]; }
    QColor ShapeBorder(int index) const { return border_[index]; }
    bool IsLaidOut() const { return laidOut_; }

protected:
    void ShowPressed(int index) override;
    void ShowReleased(int index) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();

    bool redraw_ = false;
    bool laidOut_ = false;
    QRectF shapes_[2]; // twips
    QColor fill_[2];
    QColor border_[2];
};

// Bitmap-drawn, pixels: a numeric box above two drawn arrow buttons.
class UCUpDownTextCtrl : public UpDownBase {
    Q_OBJECT
public:
    explicit UCUpDownTextCtrl(QWidget* parent = nullptr);
    void Inizialize(short tFontSize, double tText, bool tDecimal, double tHeight, double tWidth,
                    short tUpDownMin, short tUpDownMax, short tUpDownVal, bool tEnabled);
    void Inizialize(const UpDownSetup& s)
    {
        Inizialize(s.fontSize, s.text, s.decimal, s.height, s.width, s.min, s.max, s.value, s.enabled);
    }
    // False, changing nothing, when enabled and the text is no number.
    bool Text(const QString& tText);
    void Enabled(bool tEnabled);
    // False when the text is no number; the value is set all the same.
    bool SetValues(short tUpDownVal, const QString& tText);
    double valText() const { return valText_; }
    NumericLineEdit* Text1() const { return text1_; }
    const PaletteBitmap& Bitmap() const { return bitmap_; }
    const UpDownButtons& Buttons() const { return buttons_; }

signals:
    void TextEntered(const QString& text);

protected:
    void ShowPressed(int index) override;
    void ShowReleased(int index) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();
    void ShowValue();
    void OnEnter();

    NumericLineEdit* text1_;
    double valText_ = 0;
    int fontSize_ = 8;
    bool redraw_ = false;
    PaletteBitmap bitmap_;
    UpDownButtons buttons_;
    QImage surface_;
};

} // namespace olvo
