/*
 * Draws the wizard's icons in code instead of loading image files. Each public function hands a
 * drawing lambda to Picture, which makes a transparent square pixmap of the requested side, turns
 * on antialiasing and scales a 100 x 100 grid onto it, so every coordinate below is in grid units
 * whatever the output size. Stroke supplies the round pens. Disk, Plus and Folder are shared
 * shapes that ToolImage combines by index. Outlines use the skin's text colour and accents use its
 * active colour. WindowIcon renders at 64 pixels and wraps the result in an icon.
 */
#include "wizard/frame/WizardImages.h"

#include "controls/SkinCommon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>

namespace olvo::wizard {

namespace {

// Every picture is drawn on a 100 x 100 grid and scaled to its size.
QPixmap Picture(int pixels, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(pixels, pixels);
    // The transparent fill is needed because a new QPixmap's content is undefined, and any area
    // the lambda leaves unpainted would otherwise show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With pixels 32 the factor is 0.32, so the grid point (50, 50) lands on pixel (16, 16) and a
    // default 6-unit stroke is about 1.9 pixels wide.
    p.scale(pixels / 100.0, pixels / 100.0);
    draw(p);
    return pixmap;
}

// The width is in grid units, so the default of 6 is 6% of the picture's side at any size.
QPen Stroke(const QColor& colour, double width = 6.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A rounded 62 x 66 outline with a small rectangle at its top edge, plus a 38 x 30 rectangle in
// the accent colour at its bottom.
void Disk(QPainter& p)
{
    p.setPen(Stroke(skin::kText));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(16, 16, 62, 66), 6, 6);
    p.drawRect(QRectF(32, 16, 30, 20));
    p.setPen(Stroke(skin::kActive));
    p.drawRect(QRectF(28, 52, 38, 30));
}

// Draws two strokes of length 2 * half crossing at centre; at (80, 80) with half 14 they reach 94,
// still inside the grid.
void Plus(QPainter& p, QPointF centre, double half)
{
    p.setPen(Stroke(skin::kActive, 7));
    p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

// Closed: the back outline closes to (12, 80) as one shape. Open: the back stops at (78, 44), and
// a slanted accent front from (12, 80) to (90, 48) is drawn over it.
void Folder(QPainter& p, bool open)
{
    p.setPen(Stroke(skin::kText));
    p.setBrush(Qt::NoBrush);
    QPainterPath back;
    back.moveTo(12, 80);
    back.lineTo(12, 24);
    back.lineTo(36, 24);
    back.lineTo(43, 33);
    back.lineTo(78, 33);
    back.lineTo(78, open ? 44 : 80);
    if (!open) {
        back.closeSubpath();
    }
    p.drawPath(back);
    if (open) {
        p.setPen(Stroke(skin::kActive));
        p.drawPolygon(QPolygonF({{12, 80}, {28, 48}, {90, 48}, {74, 80}}));
    }
}

} // namespace

// The index is captured by value. Index 5 and any other unlisted value fall to the default case,
// which leaves a fully transparent pixmap.
QPixmap ToolImage(int index, int pixels)
{
    return Picture(pixels, [index](QPainter& p) {
        switch (index) {
        case 1:  // store the AEQ in the session
            Disk(p);
            Plus(p, {80, 80}, 14);
            break;
        case 2: {  // upload into the device
            p.setPen(Stroke(skin::kText));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(14, 58, 72, 28), 5, 5);
            p.drawEllipse(QPointF(28, 72), 3, 3);
            p.setPen(Stroke(skin::kActive, 8));
            p.drawLine(QPointF(50, 12), QPointF(50, 46));
            p.drawPolyline(QPolygonF({{36, 33}, {50, 47}, {64, 33}}));
            break;
        }
        case 3:  // a new session
            Folder(p, false);
            Plus(p, {72, 66}, 14);
            break;
        case 4: {  // settings
            p.setPen(Stroke(skin::kText, 5));
            p.setBrush(Qt::NoBrush);
            QPainterPath gear;
            // Sixteen points every pi/8 alternate between radius 40 and 31, giving eight teeth.
            // The first point, at angle 0, is (90, 50) and starts the path; every later point
            // extends it.
            for (int k = 0; k < 16; ++k) {
                const double a = k * std::numbers::pi / 8;
                const double r = k % 2 == 0 ? 40 : 31;
                const QPointF pt(50 + r * std::cos(a), 50 + r * std::sin(a));
                k == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
            }
            gear.closeSubpath();
            p.drawPath(gear);
            p.setPen(Stroke(skin::kActive, 6));
            p.drawEllipse(QPointF(50, 50), 12, 12);
            break;
        }
        case 6:  // save the project
            Disk(p);
            break;
        case 7:  // load a project
            Folder(p, true);
            break;
        default:
            break;
        }
    });
}

// The index gives count = index + 1 bars sharing 76 units of height with 6-unit gaps. For index 2:
// height = (76 - 12) / 3 ≈ 21.33, tops at 12, 39.33 and 66.67, bottom at 88.
QPixmap PlotViewImage(int index, bool on, int pixels)
{
    return Picture(pixels, [index, on](QPainter& p) {
        const int count = index + 1;
        const double gap = 6;
        const double height = (76 - gap * (count - 1)) / count;
        p.setPen(Stroke(on ? skin::kActive : skin::kGrey, 5));
        // When on, the bars get a translucent fill with alpha 60 of 255; when off, they are
        // outlines only.
        p.setBrush(on ? QColor(250, 160, 28, 60) : QColor(Qt::transparent));
        for (int i = 0; i < count; ++i) {
            p.drawRoundedRect(QRectF(14, 12 + i * (height + gap), 72, height), 4, 4);
        }
    });
}

QPixmap BusyImage(int step, int pixels)
{
    return Picture(pixels, [step](QPainter& p) {
        for (int k = 0; k < 8; ++k) {
            // Spoke 0 points straight up, because screen y grows downward. Each next spoke is 45
            // degrees clockwise, running from radius 22 to 40.
            const double a = k * std::numbers::pi / 4 - std::numbers::pi / 2;
            // Three consecutive spokes light: k is step - 1, step or step + 1, taken mod 8. Step 1
            // lights 0, 1 and 2; step 8 lights 7, 0 and 1; step 0 lights none.
            const bool lit = step > 0 && (k + 8 - (step - 1)) % 8 < 3;
            const QColor colour = lit ? skin::kActive : QColor(60, 60, 60);
            p.setPen(Stroke(colour, 9));
            p.drawLine(QPointF(50 + 22 * std::cos(a), 50 + 22 * std::sin(a)),
                       QPointF(50 + 40 * std::cos(a), 50 + 40 * std::sin(a)));
        }
    });
}

// A chevron pointing down when open and right when closed, with a thick 12-unit stroke.
QPixmap PanelImage(bool open, int pixels)
{
    return Picture(pixels, [open](QPainter& p) {
        p.setPen(Stroke(skin::kText, 12));
        if (open) {
            p.drawPolyline(QPolygonF({{20, 36}, {50, 66}, {80, 36}}));
        } else {
            p.drawPolyline(QPolygonF({{36, 20}, {66, 50}, {36, 80}}));
        }
    });
}

QPixmap LinkImage(bool linked, int pixels)
{
    return Picture(pixels, [linked](QPainter& p) {
        p.setPen(Stroke(linked ? skin::kActive : skin::kGrey, 8));
        p.setBrush(Qt::NoBrush);
        // Linked, the two 46-wide links span 8..54 and 46..92 and overlap by 8 units. Unlinked,
        // each moves 8 outward to 0..46 and 54..100, leaving an 8-unit gap.
        const double shift = linked ? 0 : 8;
        p.drawRoundedRect(QRectF(8 - shift, 34, 46, 32), 16, 16);
        p.drawRoundedRect(QRectF(46 + shift, 34, 46, 32), 16, 16);
    });
}

QPixmap CheckImage(bool ticked, int pixels)
{
    // A black-filled rounded box; the accent tick is drawn only when ticked.
    return Picture(pixels, [ticked](QPainter& p) {
        p.setPen(Stroke(skin::kText, 7));
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(10, 10, 80, 80), 10, 10);
        if (ticked) {
            p.setPen(Stroke(skin::kActive, 12));
            p.drawPolyline(QPolygonF({{26, 52}, {44, 70}, {76, 32}}));
        }
    });
}

QIcon WindowIcon()
{
    // The dark rounded square covers the whole grid, and a two-segment cubic curve in the accent
    // colour runs across it from (12, 60) to (90, 40).
    QPixmap pixmap = Picture(64, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(QRectF(0, 0, 100, 100), 18, 18);
        p.setPen(Stroke(skin::kActive, 9));
        QPainterPath curve;
        curve.moveTo(12, 60);
        curve.cubicTo(30, 20, 45, 85, 60, 45);
        curve.cubicTo(70, 25, 80, 50, 90, 40);
        p.drawPath(curve);
    });
    return QIcon(pixmap);
}

} // namespace olvo::wizard
