/*
 * Paints the pixmaps of the group, overview and generator windows into new transparent pixmaps.
 * Nothing is cached, so each call paints afresh. The calls share only the palette constants and
 * RoundedFace, which draws the framed rounded face that most buttons start from. Each function
 * then draws its glyph over that face, choosing colours from the state number the caller passes.
 */
#include "groups/GroupPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace olvo::pictures {

namespace {

const QColor kFace(60, 60, 64);
const QColor kFacePressed(250, 160, 28);
const QColor kFaceDisabled(40, 40, 42);
const QColor kGlyph(210, 210, 210);
const QColor kGlyphDisabled(90, 90, 90);
constexpr int kButton = 21;  // 315 twips

QPixmap Blank(int w, int h)
{
    // Both sides are raised to at least 1, so a zero or negative size still gives a pixmap that
    // can be painted. The transparent fill lets the corners outside the rounded face show what
    // lies behind.
    QPixmap p(std::max(1, w), std::max(1, h));
    p.fill(Qt::transparent);
    return p;
}

void RoundedFace(QPainter& p, const QRectF& r, const QColor& face, const QColor& border)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(face);
    // Inset by half a pixel so the 1-pixel pen lands on pixel centres inside the rectangle and is
    // not clipped at the pixmap's edges.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

} // namespace

QPixmap TitleBar(int width, int height)
{
    QPixmap pix = Blank(width, height);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(58, 58, 64));
    g.setColorAt(1, QColor(28, 28, 32));
    p.fillRect(pix.rect(), g);
    p.setPen(QColor(250, 160, 28));
    // The bottom row, height - 1, takes the accent line under the vertical gradient.
    p.drawLine(0, height - 1, width, height - 1);
    return pix;
}

QPixmap WindowButtonPicture(WindowButton button)
{
    QPixmap pix = Blank(kButton, kButton);
    QPainter p(&pix);
    RoundedFace(p, QRectF(0, 0, kButton, kButton), kFace, QColor(100, 100, 104));
    p.setPen(QPen(kGlyph, 2));
    const double m = 6;
    // With m = 6 and kButton = 21, e = 15, so every glyph fits a 9-pixel square centred in the
    // button.
    const double e = kButton - m;
    switch (button) {
    case WindowButton::Close:
        p.drawLine(QPointF(m, m), QPointF(e, e));
        p.drawLine(QPointF(m, e), QPointF(e, m));
        break;
    case WindowButton::Collapse:
        p.drawLine(QPointF(m, kButton / 2.0), QPointF(e, kButton / 2.0));
        break;
    case WindowButton::Expand:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(m, m, e - m, e - m));
        break;
    case WindowButton::Settings: {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(kButton / 2.0, kButton / 2.0), 4.5, 4.5);
        // Eight spokes, one every 45 degrees, each from radius 5.5 to 8 around the 4.5 ring.
        // save/restore returns the painter to its unrotated origin before the next spoke.
        for (int k = 0; k < 8; ++k) {
            p.save();
            p.translate(kButton / 2.0, kButton / 2.0);
            p.rotate(45.0 * k);
            p.drawLine(QPointF(0, 5.5), QPointF(0, 8));
            p.restore();
        }
        break;
    }
    }
    return pix;
}

QPixmap GroupMute(int state)
{
    const QColor colours[] = {QColor(100, 100, 100), QColor(255, 0, 0), QColor(255, 255, 0)};
    // A state outside 0..2 is clamped to the nearest colour: -1 draws grey, 5 draws yellow. The
    // border and the loudspeaker share this colour over a face that is always dark.
    const QColor face = colours[std::clamp(state, 0, 2)];
    QPixmap pix = Blank(kButton, kButton);
    QPainter p(&pix);
    RoundedFace(p, QRectF(0, 0, kButton, kButton), QColor(30, 30, 30), face);
    // A loudspeaker, crossed out while muted.
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(7, 8), QPointF(11, 4), QPointF(11, 17), QPointF(7, 13),
                             QPointF(4, 13)}));
    p.setPen(QPen(face, 1.6));
    // Only state 0 draws the sound arc. Muted and partly muted both draw the cross and differ only
    // in colour. drawArc counts in sixteenths of a degree, so the arc runs from -60° to +60° and
    // opens to the right.
    if (state == 0) {
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(9, 6, 7, 9), -60 * 16, 120 * 16);
    } else {
        p.drawLine(QPointF(13, 7), QPointF(18, 14));
        p.drawLine(QPointF(13, 14), QPointF(18, 7));
    }
    return pix;
}

QPixmap ChannelCheck(int index)
{
    // For example, index 4 gives state 1 with edited set: a blue border and a blue tick. Index 2
    // and index 5 look the same, because the unavailable state ignores edited.
    const int state = index % 3;
    const bool edited = index >= 3;
    QPixmap pix = Blank(15, 15);
    QPainter p(&pix);
    const QColor border = state == 2 ? QColor(70, 70, 70) : (edited ? QColor(28, 160, 250) : QColor(150, 150, 150));
    RoundedFace(p, QRectF(0, 0, 15, 15), state == 2 ? QColor(36, 36, 36) : QColor(16, 16, 16), border);
    if (state == 1) {
        p.setPen(QPen(edited ? QColor(28, 160, 250) : kFacePressed, 2.2));
        p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(6.5, 10.5), QPointF(11.5, 4)}));
    } else if (state == 2) {
        p.setPen(QPen(QColor(90, 90, 90), 1.2));
        p.drawLine(QPointF(4, 4), QPointF(11, 11));
        p.drawLine(QPointF(4, 11), QPointF(11, 4));
    }
    return pix;
}

QPixmap MeterFrame(int width, int height)
{
    QPixmap pix = Blank(width, height);
    QPainter p(&pix);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(8, 8, 8));
    // The rectangle is one pixel short on each side so that its outline stays inside the pixmap.
    p.drawRect(QRect(0, 0, width - 1, height - 1));
    return pix;
}

QPixmap LevelBar(int width, int height)
{
    QPixmap pix = Blank(width, height);
    QPainter p(&pix);
    // The gradient is fixed to x = 0..31 whatever the width. A bar 16 pixels wide therefore ends
    // halfway along it, before the yellow stop at 0.75, and pixels past 31 keep the last colour.
    QLinearGradient g(0, 0, 31, 0);  // 465 twips: the full bar
    g.setColorAt(0, QColor(0, 170, 0));
    g.setColorAt(0.75, QColor(230, 230, 0));
    g.setColorAt(1, QColor(255, 40, 0));
    p.fillRect(pix.rect(), g);
    return pix;
}

QPixmap AxisButtonPicture(AxisButton button, int state)
{
    QPixmap pix = Blank(kButton, kButton);
    QPainter p(&pix);
    // Any state other than 1 or 2 draws the normal face. The pressed face is orange and takes a
    // dark glyph so the glyph stays visible.
    const QColor face = state == 1 ? kFacePressed : (state == 2 ? kFaceDisabled : kFace);
    const QColor glyph = state == 2 ? kGlyphDisabled : (state == 1 ? QColor(20, 20, 20) : kGlyph);
    RoundedFace(p, QRectF(0, 0, kButton, kButton), face, QColor(100, 100, 104));
    p.setPen(QPen(glyph, 2));
    p.setBrush(glyph);
    const double c = kButton / 2.0;
    switch (button) {
    case AxisButton::ZoomOut:
    // Both zoom buttons draw the lens and the minus bar. ZoomIn adds the vertical stroke that
    // turns the bar into a plus.
    case AxisButton::ZoomIn:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(c - 1.5, c - 1.5), 5, 5);
        p.drawLine(QPointF(c + 2, c + 2), QPointF(c + 6, c + 6));
        p.drawLine(QPointF(c - 4, c - 1.5), QPointF(c + 1, c - 1.5));
        if (button == AxisButton::ZoomIn) {
            p.drawLine(QPointF(c - 1.5, c - 4), QPointF(c - 1.5, c + 1));
        }
        break;
    case AxisButton::ShiftDown:
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(c - 6, c - 3), QPointF(c + 6, c - 3), QPointF(c, c + 5)}));
        break;
    case AxisButton::ShiftUp:
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(c - 6, c + 3), QPointF(c + 6, c + 3), QPointF(c, c - 5)}));
        break;
    case AxisButton::ToOriginal:
        p.setBrush(Qt::NoBrush);
        // The arc starts at 30° and spans 300°, leaving a 60° gap. The arrowhead is drawn at the
        // upper end of that gap.
        p.drawArc(QRectF(c - 6, c - 6, 12, 12), 30 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(glyph);
        p.drawPolygon(QPolygonF({QPointF(c + 3, c - 8), QPointF(c + 7, c - 2), QPointF(c + 1, c - 2)}));
        break;
    }
    return pix;
}

} // namespace olvo::pictures
