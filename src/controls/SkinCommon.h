#pragma once
// What every skinned control shares: twips, the dark look's colours, the
// palette bitmap the bitmap-drawn controls paint into, the label that serves
// as caption, picture and click area, and the numeric text box.

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace olvo {

// Outer sizes come from hosts in twips; 15 twips make a pixel at 96 dpi.
constexpr double kTwipsPerPixel = 15.0;
int TwipsToPixels(double twips);
double PixelsToTwips(double pixels);

// The nearest integer, a half going to the even neighbour.
int Nearest(double value);

namespace skin {
inline const QColor kBackground{20, 20, 20};
inline const QColor kText{192, 192, 192};
inline const QColor kActive{250, 160, 28};
inline const QColor kIdleBorder{82, 99, 131};
inline const QColor kIdleFace{100, 100, 100};
inline const QColor kGrey{128, 128, 128};
inline const QColor kFrameGrey{130, 129, 132};
inline const QColor kMuted{255, 0, 0};
} // namespace skin

// Palette entries the controls paint with.
enum PaletteIndex : uint8_t {
    kEntryBackground = 0,
    kEntryMark = 3,
    kEntryUnlit = 5,
    kEntryGreen = 12,
    kEntryRed = 13,
    kEntryOrange = 15,
    kEntryBlack = 16,
    kEntryFrame = 17,
    kEntryActiveBorder = 18,
    kEntryActiveFill = 19,
    kEntryIdleBorder = 20,
    kEntryIdleFill = 21,
};

QColor PaletteColour(int entry);

// An 8-bit picture of W columns (plus one pad column, so a row is W + 1
// bytes) and H rows, stored bottom row first like the device-independent
// bitmaps the controls were designed around. Writes outside it are ignored.
class PaletteBitmap {
public:
    void Dimension(int w, int h);
    int W() const { return w_; }
    int H() const { return h_; }
    // y counts from the bottom row (0).
    void Set(int x, int y, uint8_t entry);
    uint8_t At(int x, int y) const;
    // row counts from the top row (0), as seen on the screen.
    void SetTop(int x, int row, uint8_t entry) { Set(x, h_ - 1 - row, entry); }
    uint8_t AtTop(int x, int row) const { return At(x, h_ - 1 - row); }
    // W columns by H rows, top row first.
    QImage ToImage() const;

private:
    int w_ = 0;
    int h_ = 0;
    std::vector<uint8_t> bytes_;
};

// Frame width and height of a bitmap-drawn box: an even height, and a width
// whose row (W + 1 bytes) is a multiple of four.
struct FrameSize {
    int W = 0;
    int H = 0;
};
FrameSize BitmapFrameSize(int innerWidth, int innerHeight);

// Fills W + 1 columns by H rows: cut corners in the background entry, the
// outer rows and columns in `border`, the rest in `fill`.
void PaintFrame(PaletteBitmap& bitmap, uint8_t border, uint8_t fill);

// Height of a numeric text box for a font size (raised to 8 first).
int NumericBoxFontSize(int fontSize);
int NumericBoxHeightPixels(int fontSize);
double NumericBoxHeightTwips(int fontSize);

// A standard pointer number as hosts pass it (11 hourglass, 99 the
// control's own pointing hand, 0 default).
Qt::CursorShape CursorForPointer(int pointer);

// A transparent label: a caption, a stretched picture, or nothing (a click
// area). Reports the mouse in its own coordinates. A caption wider than the
// room it has (the label's width, or for a self-sizing label the width its
// control gives it) is drawn in a smaller type, down to kFitShare of the
// designed size, so that longer texts (another language) are not cut.
class SkinLabel : public QWidget {
    Q_OBJECT
public:
    explicit SkinLabel(QWidget* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetTextColour(const QColor& colour);
    QColor TextColour() const { return textColour_; }
    void SetPicture(const QPixmap& picture);
    // A label that sizes itself to its caption.
    void SetAutoSize(bool autoSize);
    // The widest a self-sizing label may grow (0: no limit); its type
    // shrinks to keep a longer caption within it.
    void SetMaxWidth(int pixels);
    void SetAlignment(Qt::Alignment alignment)
    {
        alignment_ = alignment;
        FitToCaption();
        update();
    }
    Qt::Alignment Alignment() const { return alignment_; }
    void SetFontPointSize(double size);
    void SetBold(bool bold);
    void SetHandPointer(bool hand);
    // An invalid colour (the default) leaves the label transparent.
    void SetBackColour(const QColor& colour);
    QColor BackColour() const { return backColour_; }
    QSize CaptionSize() const;
    // The smallest share of the designed type size a caption is fitted to.
    static constexpr double kFitShare = 0.65;

signals:
    void MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position);
    void MouseUp(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position);
    void Clicked();
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FitToCaption();

    QString caption_;
    double designPoints_ = 0.0;  // the type size set by the host; 0 until known
    int maxWidth_ = 0;
    bool fitting_ = false;
    QColor textColour_{Qt::black};
    QColor backColour_;
    QPixmap picture_;
    bool autoSize_ = false;
    bool pressed_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
};

// The borderless single-line box of typed numbers: every key goes through
// FilterNumericKey (strict sign rule); Enter is reported after the filter
// has reduced a typed ratio.
class NumericLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericLineEdit(QWidget* parent);
    void SetDecimal(bool decimal) { decimal_ = decimal; }

signals:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click that brings the caret into the box selects its whole text (and
    // so does Ctrl+A), so that what is typed next replaces the value.
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool decimal_ = false;
    bool selectOnRelease_ = false;
};

// The shared picture store: fader thumbs, LEDs and the routing cell's
// switch pictures, drawn in the controls' look.
class frmImages {
public:
    // 15 x 28: 0 normal, 4 focused, 5 disabled (others show the normal one).
    static QPixmap ImageThumb_0(int index);
    // 6 x 6: 0 off, 1 magenta, 2 green, 3 red, 4 yellow.
    static QPixmap ImageClip(int index);
    // 15 x 15: 0 off, 1 on.
    static QPixmap ImgRoutOnOff(int index);
};

} // namespace olvo
