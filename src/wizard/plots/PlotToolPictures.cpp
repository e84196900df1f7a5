/*
 * Paints tool bar, tick box, collapse and kind-selector pictures into transparent pixmaps on
 * demand. PlotToolPicture picks the size and maps the element number to a pressed or disabled
 * look. It then draws a rounded face and a glyph through the small painting helpers. The frame,
 * tick box, collapse and selector pictures paint their own colours instead. Glyph coordinates are
 * laid out for the 18 x 18 face.
 */
#include "wizard/plots/PlotToolPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace olvo {

namespace {

// Colours of the dark look. The pressed face uses the same orange as a ticked box.
const QColor kFace{48, 48, 48};
const QColor kPressedFace{250, 160, 28};
const QColor kGlyph{200, 200, 200};
const QColor kPressedGlyph{24, 24, 24};
const QColor kDisabledGlyph{90, 90, 90};
const QColor kBorder{96, 96, 96};

struct Look {
    QColor face;
    QColor glyph;
};

// Disabled takes precedence over pressed, so an element flagged as both is drawn disabled.
Look LookOf(bool pressed, bool disabled)
{
    if (disabled)
        return {kFace.darker(130), kDisabledGlyph};
    if (pressed)
        return {kPressedFace, kPressedGlyph};
    return {kFace, kGlyph};
}

void Face(QPainter& p, const QSize& s, const Look& look)
{
    p.setPen(QPen(kBorder, 1));
    p.setBrush(look.face);
    // The half-pixel inset puts the 1 px border on whole pixels inside the pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 3, 3);
}

void Magnifier(QPainter& p, const Look& look, QChar sign)
{
    p.setPen(QPen(look.glyph, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5, 7.5), 4.5, 4.5);
    p.setPen(QPen(look.glyph, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(15, 15));
    p.setPen(QPen(look.glyph, 1.4));
    // '-' and '+' share the horizontal bar and '+' adds the vertical one. '#' draws a small square
    // in the lens instead.
    if (sign == QLatin1Char('-') || sign == QLatin1Char('+'))
        p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (sign == QLatin1Char('+'))
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
    if (sign == QLatin1Char('#'))
        p.drawRect(QRectF(5.5, 5.5, 4, 4));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line runs from the tip back, so its angle plus and minus 35 degrees gives two 3.5 px
    // barbs opening away from the tip.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(3.5);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(3.5);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void CurvedArrow(QPainter& p, const Look& look, bool redo)
{
    QPainterPath path;
    // Redo is undo mirrored about x = 9, the centre of an 18 px face: 13.5 pairs with 4.5, and 3
    // with 15.
    if (!redo) {
        path.moveTo(13.5, 13);
        path.cubicTo(14.5, 6.5, 9, 4.5, 5, 7.5);
    } else {
        path.moveTo(4.5, 13);
        path.cubicTo(3.5, 6.5, 9, 4.5, 13, 7.5);
    }
    p.setPen(QPen(look.glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    QPolygonF head;
    if (!redo)
        head << QPointF(3, 9.5) << QPointF(4, 4.5) << QPointF(8, 8);
    else
        head << QPointF(15, 9.5) << QPointF(14, 4.5) << QPointF(10, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(look.glyph);
    p.drawPolygon(head);
}

void Word(QPainter& p, const QSize& s, const QString& text, const QColor& colour)
{
    QFont f = p.font();
    f.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    // A 7 px bold condensed font lets three letters fit inside the 18 px face.
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, s.width(), s.height()), Qt::AlignCenter, text);
}

} // namespace

QSize PlotToolPictureSize(PlotTool tool)
{
    switch (tool) {
    case PlotTool::Check: return {13, 13};
    case PlotTool::Edit: return {12, 12};
    case PlotTool::Text: return {58, 18};
    case PlotTool::PlotType: return {150, 18};
    default: return {18, 18};
    }
}

QPixmap PlotToolPicture(PlotTool tool, int element, QSize size)
{
    // A default-constructed QSize is invalid, so omitting `size` uses the tool's default.
    const QSize s = size.isValid() ? size : PlotToolPictureSize(tool);
    QPixmap pixmap(s);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool shift = tool == PlotTool::Shift;
    // For Shift, 4 is disabled and 1 or 3 pressed. For every other tool, 2 is disabled and 1
    // pressed. The frame, tick box, collapse and selector cases below do not use this look.
    const bool disabled = shift ? element == 4 : element == 2;
    const bool pressed = shift ? element == 1 || element == 3 : element == 1;
    const Look look = LookOf(pressed, disabled);
    switch (tool) {
    case PlotTool::Log:
    case PlotTool::Lin:
        // Log and Lin only press on element 1 and never take the disabled look.
        Face(p, s, LookOf(element == 1, false));
        Word(p, s, tool == PlotTool::Log ? QStringLiteral("LOG") : QStringLiteral("LIN"),
             LookOf(element == 1, false).glyph);
        break;
    case PlotTool::Undo:
    case PlotTool::Redo:
        Face(p, s, look);
        CurvedArrow(p, look, tool == PlotTool::Redo);
        break;
    case PlotTool::ToOriginal: {
        Face(p, s, look);
        QPolygonF house;
        house << QPointF(9, 3.5) << QPointF(15, 9) << QPointF(13, 9) << QPointF(13, 14.5) << QPointF(5, 14.5)
              << QPointF(5, 9) << QPointF(3, 9);
        p.setPen(QPen(look.glyph, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(house);
        break;
    }
    case PlotTool::Zoom:
        Face(p, s, look);
        Magnifier(p, look, QLatin1Char('#'));
        break;
    case PlotTool::ZoomMeno:
        Face(p, s, look);
        Magnifier(p, look, QLatin1Char('-'));
        break;
    case PlotTool::ZoomPiu:
        Face(p, s, look);
        Magnifier(p, look, QLatin1Char('+'));
        break;
    case PlotTool::Adapt:
        Face(p, s, look);
        Arrow(p, {9, 9}, {9, 3.5}, look.glyph);
        Arrow(p, {9, 9}, {9, 14.5}, look.glyph);
        p.setPen(QPen(look.glyph, 1.2));
        p.drawLine(QPointF(4, 2.5), QPointF(14, 2.5));
        p.drawLine(QPointF(4, 15.5), QPointF(14, 15.5));
        break;
    case PlotTool::Shift: {
        Face(p, s, look);
        // Elements 2 and 3 are the X shift, so the arrows point left and right; other elements
        // point up and down.
        const bool horizontal = element == 2 || element == 3;
        if (horizontal) {
            Arrow(p, {9, 9}, {3, 9}, look.glyph);
            Arrow(p, {9, 9}, {15, 9}, look.glyph);
        } else {
            Arrow(p, {9, 9}, {9, 3}, look.glyph);
            Arrow(p, {9, 9}, {9, 15}, look.glyph);
        }
        break;
    }
    case PlotTool::Text: {
        // Elements 3 and 4 are drawn dimmed. Anti-aliasing is off so the 1 px rectangle stays
        // sharp, and width - 1 keeps its right and bottom edges inside the pixmap.
        const bool off = element == 3 || element == 4;
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(off ? QColor(70, 70, 70) : QColor(130, 129, 132));
        p.setBrush(off ? QColor(30, 30, 30) : QColor(0, 0, 0));
        p.drawRect(0, 0, s.width() - 1, s.height() - 1);
        break;
    }
    case PlotTool::Check:
        p.setRenderHint(QPainter::Antialiasing, false);
        // Element 1 is ticked: an orange fill with a black tick. Any other element is an empty
        // grey box.
        if (element == 1) {
            p.fillRect(0, 0, s.width(), s.height(), QColor(250, 160, 28));
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF() << QPointF(3, 6.5) << QPointF(5.5, 9.5) << QPointF(10, 3.5));
        } else {
            p.setPen(QColor(140, 140, 140));
            p.setBrush(QColor(70, 70, 70));
            p.drawRect(0, 0, s.width() - 1, s.height() - 1);
        }
        break;
    case PlotTool::Edit:
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, s.width(), s.height(), QColor(32, 32, 32));
        p.setPen(Qt::white);
        // Element 0, expanded, draws a bar; any other element draws two overlapping squares.
        if (element == 0) {
            p.fillRect(2, 5, s.width() - 4, 2, Qt::white);
        } else {
            p.drawRect(1, 4, 6, 6);
            p.drawRect(4, 1, 6, 6);
        }
        break;
    case PlotTool::PlotType: {
        p.setPen(QPen(kBorder, 1));
        p.setBrush(QColor(32, 32, 32));
        p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 3, 3);
        QPolygonF down;
        // The drop-down triangle's centre sits 10 px from the right edge at whatever width the
        // selector passes.
        const double x = s.width() - 10.0;
        down << QPointF(x - 3.5, 7) << QPointF(x + 3.5, 7) << QPointF(x, 11.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        p.drawPolygon(down);
        break;
    }
    }
    return pixmap;
}

} // namespace olvo
