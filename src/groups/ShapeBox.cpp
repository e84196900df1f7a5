/*
 * Paints a rectangle with an optional fill, an optional diagonal hatch and a one-pixel border;
 * each setter repaints only when its value changes.
 */
#include "groups/ShapeBox.h"

#include <QPainter>

namespace olvo {

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ShapeBox::SetFill(const QColor& fill)
{
    if (fill_ != fill) {
        fill_ = fill;
        update();
    }
}

void ShapeBox::SetBorder(const QColor& border)
{
    if (border_ != border) {
        border_ = border;
        update();
    }
}

void ShapeBox::SetHatch(bool hatch, const QColor& colour)
{
    if (hatch_ != hatch || hatchColour_ != colour) {
        hatch_ = hatch;
        hatchColour_ = colour;
        update();
    }
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Inset by one pixel because drawRect with a one-pixel pen covers the width plus one, which
    // would put the right and bottom edges outside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (fill_.isValid()) {
        p.fillRect(r, fill_);
    }
    // The hatch lies over the fill and the border over both.
    if (hatch_) {
        p.fillRect(r, QBrush(hatchColour_, Qt::BDiagPattern));
    }
    p.setPen(border_);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

} // namespace olvo
