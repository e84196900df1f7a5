#pragma once
// Twips geometry of the editor's controls. The layout works in twips with
// fractions (centring halves widths) and reads back what it has just set, so
// every control keeps its exact twips beside the whole pixels it is drawn at;
// a control that has since been sized by other means reads from its pixels.
// Lines are widgets of their own with two ends in their container.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace olvo {

double Left(const QWidget* w);
double Top(const QWidget* w);
double Width(const QWidget* w);
double Height(const QWidget* w);
void SetLeft(QWidget* w, double twips);
void SetTop(QWidget* w, double twips);
void SetWidth(QWidget* w, double twips);
void SetHeight(QWidget* w, double twips);
void SetBounds(QWidget* w, double left, double top, double width, double height);
// The control's own Visible flag (its container may still be hidden).
inline bool Visible(const QWidget* w) { return !w->isHidden(); }
inline void SetVisible(QWidget* w, bool visible) { w->setVisible(visible); }

// A straight line between (X1, Y1) and (X2, Y2), twips in its container.
class EditorLine : public QWidget {
public:
    explicit EditorLine(QWidget* parent);
    double X1() const { return x1_; }
    double X2() const { return x2_; }
    double Y1() const { return y1_; }
    double Y2() const { return y2_; }
    QColor BorderColor() const { return colour_; }
    void SetX1(double v) { x1_ = v; Place(); }
    void SetX2(double v) { x2_ = v; Place(); }
    void SetY1(double v) { y1_ = v; Place(); }
    void SetY2(double v) { y2_ = v; Place(); }
    void SetBorderColor(const QColor& c) { colour_ = c; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
    QColor colour_{128, 128, 128};
};

// A frame or shape of the form: a filled rectangle with an optional border.
class EditorFrame : public QWidget {
public:
    explicit EditorFrame(QWidget* parent, const QColor& fill = QColor(20, 20, 20),
                         const QColor& border = QColor());
    void SetFill(const QColor& c) { fill_ = c; update(); }
    void SetBorder(const QColor& c) { border_ = c; update(); }
    QColor Fill() const { return fill_; }
    QColor Border() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_;
};

// The three placement primitives: sizes first, visibility last, so a shown
// control is drawn at once at its new place.
void SetFrameBounds(QWidget* frame, bool visible, double height, double left, double top, double width);
void SetLabelBounds(QWidget* label, bool visible, double height, double left, double top, double width);
void SetLineBounds(EditorLine* line, bool visible, const QColor& borderColor, double x1, double x2,
                   double y1, double y2);

// The five model groups: codes n and n + 32 share one layout.
struct ModelGroup {
    int index;    // 0..4
    int inputs;
    int outputs;
};
std::optional<ModelGroup> ModelGroupOf(int modelCode);

// Colour of channel 0..11 from the fixed channel colour table.
QColor ChannelColour(int channel);

} // namespace olvo
