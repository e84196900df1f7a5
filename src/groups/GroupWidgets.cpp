/*
 * Small building blocks for the group windows: language text by key, a preset 7-point label placed
 * in twips, and ShapeBox, a painted rectangle. ShapeBox repaints only when a setter actually
 * changes its state.
 */
#include "groups/GroupWidgets.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"

#include <QPainter>

namespace olvo {

QString KeyText(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

SkinLabel* TextLabel(QWidget* parent, const QColor& colour, int left, int top, int width, int height,
                     Qt::Alignment align)
{
    auto* label = new SkinLabel(parent);
    label->SetFontPointSize(7);
    label->SetTextColour(colour);
    label->SetAlignment(align);
    PlaceTwips(label, left, top, width, height);
    return label;
}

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
    // The rectangle is shrunk by one pixel so the right and bottom border lines fall inside the
    // widget. The fill is painted first, the hatch over it, and the border last.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (fill_.isValid()) {
        p.fillRect(r, fill_);
    }
    if (hatch_) {
        p.fillRect(r, QBrush(hatchColour_, Qt::BDiagPattern));
    }
    p.setPen(border_);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

} // namespace olvo
