/*
 * Keeps each widget's exact twips as dynamic properties beside its whole-pixel geometry, paints
 * the form's lines and frames, and maps model codes and channels to layout groups and colours.
 * Setters store the twips first, then move or resize in pixels. Getters return the stored twips
 * only while they still convert to the widget's current pixels; otherwise they convert the pixels
 * back. A line resizes its own widget to the box of its ends each time an end changes.
 */
#include "editor/EditorGeometry.h"

#include "controls/SkinCommon.h"
#include "device/StartupTables.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo {

namespace {

// Property names of the exact twips; each is trusted only while the pixels
// still agree with it.
const char* const kLeft = "twLeft";
const char* const kTop = "twTop";
const char* const kWidth = "twWidth";
const char* const kHeight = "twHeight";

// A stale property, left behind after the widget was moved or resized by other means, fails the
// pixel check and is ignored rather than cleared.
double Stored(const QWidget* w, const char* name, int pixels)
{
    const QVariant v = w->property(name);
    if (v.isValid()) {
        const double twips = v.toDouble();
        if (TwipsToPixels(twips) == pixels) {
            return twips;
        }
    }
    return PixelsToTwips(pixels);
}

} // namespace

double Left(const QWidget* w) { return Stored(w, kLeft, w->x()); }
double Top(const QWidget* w) { return Stored(w, kTop, w->y()); }
double Width(const QWidget* w) { return Stored(w, kWidth, w->width()); }
double Height(const QWidget* w) { return Stored(w, kHeight, w->height()); }

void SetLeft(QWidget* w, double twips)
{
    w->setProperty(kLeft, twips);
    w->move(TwipsToPixels(twips), w->y());
}

void SetTop(QWidget* w, double twips)
{
    w->setProperty(kTop, twips);
    w->move(w->x(), TwipsToPixels(twips));
}

void SetWidth(QWidget* w, double twips)
{
    w->setProperty(kWidth, twips);
    // A negative width is drawn as zero pixels, but the property keeps the negative twips, so
    // Width reads back the negative value.
    w->resize(std::max(0, TwipsToPixels(twips)), w->height());
}

void SetHeight(QWidget* w, double twips)
{
    w->setProperty(kHeight, twips);
    w->resize(w->width(), std::max(0, TwipsToPixels(twips)));
}

void SetBounds(QWidget* w, double left, double top, double width, double height)
{
    SetLeft(w, left);
    SetTop(w, top);
    SetWidth(w, width);
    SetHeight(w, height);
}

EditorLine::EditorLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Place();
}

void EditorLine::Place()
{
    // The widget covers the box of both ends plus one pixel, so a horizontal or vertical line
    // still gets a width or height of one pixel.
    const int ax = TwipsToPixels(std::min(x1_, x2_));
    const int ay = TwipsToPixels(std::min(y1_, y2_));
    const int bx = TwipsToPixels(std::max(x1_, x2_));
    const int by = TwipsToPixels(std::max(y1_, y2_));
    setGeometry(ax, ay, bx - ax + 1, by - ay + 1);
    update();
}

void EditorLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(colour_);
    // The ends are in container coordinates, so the widget's own position is subtracted to paint
    // in local coordinates.
    const QPoint origin = pos();
    p.drawLine(QPoint(TwipsToPixels(x1_), TwipsToPixels(y1_)) - origin,
               QPoint(TwipsToPixels(x2_), TwipsToPixels(y2_)) - origin);
}

EditorFrame::EditorFrame(QWidget* parent, const QColor& fill, const QColor& border)
    : QWidget(parent), fill_(fill), border_(border)
{
}

void EditorFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (fill_.isValid()) {
        p.fillRect(rect(), fill_);
    }
    if (border_.isValid()) {
        p.setPen(border_);
        // The rectangle is shrunk by one pixel so the right and bottom edges fall inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SetFrameBounds(QWidget* frame, bool visible, double height, double left, double top, double width)
{
    SetHeight(frame, height);
    SetLeft(frame, left);
    SetTop(frame, top);
    SetWidth(frame, width);
    frame->setVisible(visible);
}

void SetLabelBounds(QWidget* label, bool visible, double height, double left, double top, double width)
{
    SetFrameBounds(label, visible, height, left, top, width);
}

void SetLineBounds(EditorLine* line, bool visible, const QColor& borderColor, double x1, double x2,
                   double y1, double y2)
{
    // Each setter places the widget again, so it passes through intermediate bounds before the
    // last end is set.
    line->SetX1(x1);
    line->SetX2(x2);
    line->SetY1(y1);
    line->SetY2(y2);
    line->SetBorderColor(borderColor);
    line->setVisible(visible);
}

std::optional<ModelGroup> ModelGroupOf(int modelCode)
{
    static constexpr ModelGroup kGroups[5] = {{0, 2, 4}, {1, 4, 4}, {2, 2, 6}, {3, 3, 6}, {4, 4, 8}};
    // Codes 32 to 36 fold onto 0 to 4; for example, 35 gives 3 and the group {3, 3, 6}. Codes 5 to
    // 31, above 36 or negative give no group.
    const int n = modelCode >= 32 ? modelCode - 32 : modelCode;
    if (n < 0 || n > 4) {
        return std::nullopt;
    }
    return kGroups[n];
}

QColor ChannelColour(int channel)
{
    // A channel outside the colour table gets light grey rather than an error.
    if (channel < 0 || channel >= static_cast<int>(kChannelColours.size())) {
        return QColor(192, 192, 192);
    }
    const Rgb c = kChannelColours[static_cast<size_t>(channel)];
    return QColor(c.red, c.green, c.blue);
}

} // namespace olvo
