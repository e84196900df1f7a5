/*
 * Draws the tool button glyphs as vector strokes on transparent 30-pixel pixmaps and combines four
 * colourings of each into a QIcon, one per icon mode. Draw holds the geometry of each glyph on a
 * 30 by 30 grid. It strokes the outline with the ink pen, then switches to the accent pen for the
 * highlighted part. Render prepares an antialiased painter on a cleared pixmap, and ToolIcon calls
 * it once per mode.
 */
#include "shell/ToolIcons.h"

#include "controls/SkinCommon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace olvo {

namespace {

// Drawn on a 30 x 30 grid.
void Draw(QPainter& p, ToolGlyph glyph, const QColor& ink, const QColor& accent)
{
    QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The accent pen is wider (2.4) than the ink pen (2.0); each case draws its outline first and
    // only then switches, so the draws after the switch come out in the accent colour.
    const auto accentPen = [&] { p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    switch (glyph) {
    case ToolGlyph::NewProject: {
        QPainterPath page;
        page.moveTo(8, 4);
        page.lineTo(18, 4);
        page.lineTo(23, 9);
        page.lineTo(23, 26);
        page.lineTo(8, 26);
        page.closeSubpath();
        p.drawPath(page);
        // The page outline cuts its corner from (18,4) to (23,9); this polyline draws the fold
        // inside that corner.
        p.drawPolyline(QPolygonF({{18, 4}, {18, 9}, {23, 9}}));
        accentPen();
        // An accent plus sign whose arms cross at (15.5, 17.5), 9 units long each.
        p.drawLine(QPointF(15.5, 13), QPointF(15.5, 22));
        p.drawLine(QPointF(11, 17.5), QPointF(20, 17.5));
        break;
    }
    case ToolGlyph::SaveProject:
        p.drawRoundedRect(QRectF(5, 5, 20, 20), 2, 2);
        p.drawRect(QRectF(10, 5, 10, 7));
        accentPen();
        p.drawRect(QRectF(9, 17, 12, 8));
        break;
    case ToolGlyph::OpenProject: {
        QPainterPath folder;
        // The back of the folder is left open; the accent front polygon below starts from the same
        // corner (4,24).
        folder.moveTo(4, 24);
        folder.lineTo(4, 7);
        folder.lineTo(11, 7);
        folder.lineTo(13, 10);
        folder.lineTo(23, 10);
        folder.lineTo(23, 13);
        p.drawPath(folder);
        accentPen();
        p.drawPolygon(QPolygonF({{4, 24}, {9, 14}, {27, 14}, {22, 24}}));
        break;
    }
    case ToolGlyph::AddDevice:
        p.drawRoundedRect(QRectF(3, 9, 18, 12), 2, 2);
        p.drawLine(QPointF(7, 15), QPointF(13, 15));
        accentPen();
        p.drawLine(QPointF(24, 6), QPointF(24, 16));
        p.drawLine(QPointF(19, 11), QPointF(29, 11));
        break;
    case ToolGlyph::Search:
        // The lens has centre (12.5,12.5) and radius 7.5, so its rim reaches about 17.8 on the
        // diagonal and the handle from (18,18) starts just outside it.
        p.drawEllipse(QPointF(12.5, 12.5), 7.5, 7.5);
        accentPen();
        // This replaces the accent pen just set with a 3.5 wide one, so the handle is heavier than
        // other accents.
        p.setPen(QPen(accent, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(26, 26));
        break;
    case ToolGlyph::Connect:
    case ToolGlyph::Disconnect: {
        const bool apart = glyph == ToolGlyph::Disconnect;
        // Disconnect opens a 3-unit gap around x = 15.5: the plug body shrinks to 4.5 wide, its
        // prongs end at 14, and the socket starts at 17; with Connect the prongs end at 15.5 where
        // the socket begins.
        const double gap = apart ? 3.0 : 0.0;
        // Plug on the left, socket on the right.
        p.drawLine(QPointF(2, 15), QPointF(7, 15));
        p.drawRoundedRect(QRectF(7, 10, 6 - gap / 2, 10), 1.5, 1.5);
        p.drawLine(QPointF(13 - gap / 2, 12.5), QPointF(15.5 - gap / 2, 12.5));
        p.drawLine(QPointF(13 - gap / 2, 17.5), QPointF(15.5 - gap / 2, 17.5));
        p.drawRoundedRect(QRectF(15.5 + gap / 2, 10, 7, 10), 1.5, 1.5);
        p.drawLine(QPointF(22.5 + gap / 2, 15), QPointF(28, 15));
        accentPen();
        if (apart) {
            // A diagonal accent slash through the gap.
            p.drawLine(QPointF(11, 3), QPointF(19, 27));
        } else {
            // Two small accent dots above and below the joint.
            p.drawEllipse(QPointF(15, 5), 1.2, 1.2);
            p.drawEllipse(QPointF(15, 25), 1.2, 1.2);
        }
        break;
    }
    case ToolGlyph::Presets:
        for (int i = 0; i < 3; ++i) {
            // Three vertical tracks at x = 8, 15 and 22.
            const double x = 8 + 7 * i;
            p.drawLine(QPointF(x, 5), QPointF(x, 25));
        }
        accentPen();
        // The knobs are filled and 5 wide, each centred on its track, for example 5.5 + 2.5 = 8.
        p.setBrush(accent);
        p.drawRect(QRectF(5.5, 15, 5, 4));
        p.drawRect(QRectF(12.5, 8, 5, 4));
        p.drawRect(QRectF(19.5, 18, 5, 4));
        break;
    case ToolGlyph::Group:
        // Two boxes on top and one below between them; the accent lines run from the bottom
        // centres of the top boxes (7.5 and 22.5) to the top edge of the lower box.
        p.drawRoundedRect(QRectF(3, 5, 9, 8), 1.5, 1.5);
        p.drawRoundedRect(QRectF(18, 5, 9, 8), 1.5, 1.5);
        p.drawRoundedRect(QRectF(10.5, 19, 9, 8), 1.5, 1.5);
        accentPen();
        p.drawLine(QPointF(7.5, 13), QPointF(13, 19));
        p.drawLine(QPointF(22.5, 13), QPointF(17, 19));
        break;
    case ToolGlyph::Mute:
        // The speaker outline; the accent cross sits to its right across x 19 to 26.
        p.drawPolygon(QPolygonF({{4, 12}, {9, 12}, {15, 6}, {15, 24}, {9, 18}, {4, 18}}));
        accentPen();
        p.drawLine(QPointF(19, 11), QPointF(26, 19));
        p.drawLine(QPointF(26, 11), QPointF(19, 19));
        break;
    }
}

QPixmap Render(ToolGlyph glyph, const QColor& ink, const QColor& accent)
{
    // kToolIconPixels is 30, the same as Draw's grid, so grid units map one to one onto pixels;
    // the transparent fill leaves everything outside the strokes see-through.
    QPixmap pixmap(kToolIconPixels, kToolIconPixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p, glyph, ink, accent);
    return pixmap;
}

} // namespace

QIcon ToolIcon(ToolGlyph glyph)
{
    QIcon icon;
    // Normal mode uses the skin's text colour for ink and its active colour for the accent.
    icon.addPixmap(Render(glyph, skin::kText, skin::kActive), QIcon::Normal);
    // Active mode lightens the ink to (240,240,240) and keeps the accent.
    icon.addPixmap(Render(glyph, QColor(240, 240, 240), skin::kActive), QIcon::Active);
    // On the orange of a pressed button the strokes turn dark.
    icon.addPixmap(Render(glyph, skin::kBackground, skin::kBackground), QIcon::Selected);
    // Disabled mode greys both ink and accent, so the accent parts no longer stand out.
    icon.addPixmap(Render(glyph, QColor(70, 70, 70), QColor(90, 90, 90)), QIcon::Disabled);
    return icon;
}

} // namespace olvo
