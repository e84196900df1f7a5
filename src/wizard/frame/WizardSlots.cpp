/*
 * Supplies the default plot slot: MakePlotStandIn ignores family and index and returns a new
 * widget under the parent. That widget gives itself as Widget() and keeps every other default. Its
 * paint fills the control dark grey, insets a black area by fixed twips margins, then draws a
 * dotted grid and a grey border.
 */
#include "wizard/frame/WizardSlots.h"

#include "controls/SkinCommon.h"

#include <QPainter>

namespace olvo::wizard {

namespace {

// An empty plot area: the plot's dark face, its frame and a faint grid.
class PlotStandIn final : public QWidget, public WizardPlotFace {
public:
    explicit PlotStandIn(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(64, 64, 64));
        // The margins are 510 twips left, 390 top, 240 right and 360 bottom, converted to pixels.
        const QRect area = rect().adjusted(TwipsToPixels(510), TwipsToPixels(390), -TwipsToPixels(240),
                                           -TwipsToPixels(360));
        // Below 20 pixels in either direction, only the grey face is drawn.
        if (area.width() < 20 || area.height() < 20) {
            return;
        }
        p.fillRect(area, Qt::black);
        p.setPen(QPen(QColor(48, 48, 48), 1, Qt::DotLine));
        // Nine vertical lines at tenths and five horizontal lines at sixths.
        for (int i = 1; i < 10; ++i) {
            const int x = area.left() + area.width() * i / 10;
            p.drawLine(x, area.top(), x, area.bottom());
        }
        for (int i = 1; i < 6; ++i) {
            const int y = area.top() + area.height() * i / 6;
            p.drawLine(area.left(), y, area.right(), y);
        }
        p.setPen(skin::kGrey);
        p.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the border's right and bottom edges inside the area.
        p.drawRect(area.adjusted(0, 0, -1, -1));
    }
};

} // namespace

WizardPlotFace* MakePlotStandIn(PlotFamily /*family*/, int /*index*/, QWidget* parent)
{
    return new PlotStandIn(parent);
}

} // namespace olvo::wizard
