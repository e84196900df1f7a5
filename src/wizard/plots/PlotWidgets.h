#pragma once
// The small widgets every wizard plot control is built from: the picture
// that paints the plot's kept image and hands it the mouse, a tool-bar
// picture that remembers which picture of the store it shows, the limit box
// whose keys the plot filters, and the look shared by their labels.

#include "controls/SkinCommon.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/PlotToolPictures.h"

#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

namespace olvo {

// A 0x00BBGGRR colour as Qt's.
QColor BgrColour(uint32_t colour);
// The type of the plots' labels.
QFont PlotLabelFont(int pixelSize, bool bold = false);
// The mouse as the plots' handlers take it: buttons 1 left, 2 right, 4
// middle; shift 1 Shift, 2 Ctrl, 4 Alt.
int PlotButtonCode(Qt::MouseButtons buttons);
int PlotShiftCode(Qt::KeyboardModifiers modifiers);

// An axis label: light grey, transparent to the mouse, vertically centred.
SkinLabel* MakeAxisLabel(QWidget* parent, Qt::Alignment alignment, int width, int height);
// A label takes a grid's wanted state, each property only when it differs.
void ApplyGridLabel(SkinLabel* label, const plot::GridLabel& wanted);
// One edge of an area selection on the picture, hidden.
QWidget* MakeSelectionLine(QWidget* pic);
// The two edges at a and b: columns across the picture's height (vertical
// lines), or rows across its width.
void PlaceSelectionLines(const std::array<QWidget*, 2>& lines, bool vertical, double a, double b);
// The read-out shows `caption` with its right edge at the picture's.
void ShowReadoutLabel(SkinLabel* label, const QWidget* pic, const QString& caption);

// How a plot's limit box takes a key: as typed, as another character (the
// decimal separator), as the Enter that applies the box, or refused.
struct LimitKey {
    enum Kind { Pass, Replace, Enter, Wrong } kind;
    int code;
};
LimitKey JudgeLimitKey(int key, QChar decimalSeparator);

// What owns a plot picture: it paints the kept image and takes the mouse
// in the picture's pixels.
class PlotPictureOwner {
public:
    virtual ~PlotPictureOwner() = default;
    virtual void PaintPic(QPainter& painter) = 0;
    virtual void PicMouseDown(int button, int shift, double x, double y) = 0;
    virtual void PicMouseMove(int button, int shift, double x, double y) = 0;
    virtual void PicMouseUp(int button, int shift, double x, double y) = 0;
};

// The plot area (Pic): tracks the mouse without a button held, so the
// read-out can follow the pointer.
class PlotPicture : public QWidget {
public:
    PlotPicture(PlotPictureOwner* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PlotPictureOwner* owner_;
};

// A tool bar picture that remembers which picture of the store it shows.
class PlotToolImage : public SkinLabel {
public:
    PlotToolImage(PlotTool tool, QWidget* parent) : SkinLabel(parent), tool_(tool) {}
    void SetElement(int element);
    int Element() const { return element_; }

private:
    PlotTool tool_;
    int element_ = -1;
};

// A limit box: the plot filters its keys (the returned code is inserted; 0
// swallows the key) and hears when it loses the focus.
class PlotLimitBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PlotLimitBox(QWidget* parent);
    std::function<int(int key)> keyFilter;
    std::function<void()> lostFocus;
    // The code of a key as the box reports it: its character, 8 Backspace,
    // 13 Enter, 1..26 Ctrl+A..Z; 0 for keys that type nothing (arrows, ...).
    static int KeyCode(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace olvo
