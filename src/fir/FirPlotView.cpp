/*
 * A widget that draws one FirPlot picture and shows a read-out label while the mouse is held on
 * it. Setting the response, the view or a new size only marks the picture dirty and asks for a
 * repaint; the next paint or read-out rebuilds it through BuildFirPlot at the current picture
 * size, which also refreshes the scales the read-out uses. The picture rect lies inside the widget
 * with label room on both sides and below, and mouse positions are turned into picture coordinates
 * before they reach the read-out.
 */
#include "fir/FirPlotView.h"

#include "plotcore/PlotPainter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace olvo {

namespace {

const QColor kGridColour(80, 80, 80);
const QColor kCurveColour(255, 0, 0);
const QColor kLabelColour(192, 192, 192);
constexpr int kLabelGap = 2;   // between the picture and its value labels

} // namespace

FirPlotView::FirPlotView(QWidget* parent) : QWidget(parent)
{
    // PaintPlot fills the whole widget itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    readout_ = new QLabel(this);
    readout_->setStyleSheet(QStringLiteral("color: rgb(255,128,0); background: transparent"));
    readout_->move(kLabelMargin + 8, 14);
    readout_->hide();
}

void FirPlotView::SetResponse(const FirResponse* response)
{
    response_ = response;
    Redraw();
}

void FirPlotView::SetView(const FirViewOptions& view)
{
    view_ = view;
    Redraw();
}

void FirPlotView::SetPictureSize(QSize picture)
{
    // The inverse of PictureRect: 40 pixels of label room each side, 8 above and 22 plus 8 below.
    resize(picture.width() + 2 * kLabelMargin, picture.height() + kFrequencyRow + 8);
}

QRect FirPlotView::PictureRect() const
{
    // At least 1 by 1 even in a widget smaller than the label room.
    return QRect(kLabelMargin, 8, std::max(1, width() - 2 * kLabelMargin), std::max(1, height() - kFrequencyRow - 8));
}

QString FirPlotView::ReadoutText() const { return readout_->text(); }
bool FirPlotView::ReadoutVisible() const { return !readout_->isHidden(); }

void FirPlotView::Redraw()
{
    // The rebuild waits for the next paint or read-out, so several changes in a row cost one
    // build.
    dirty_ = true;
    update();
}

void FirPlotView::Rebuild()
{
    const QRect r = PictureRect();
    picture_ = BuildFirPlot(response_, view_, r.width(), r.height(), scales_);
    thinned_.clear();
    std::vector<plot::PlotPoint> thin;
    for (const std::vector<plot::PlotPoint>& run : picture_.curve) {
        // A single point is a dot and is kept as it is.
        if (run.size() < 2) {
            thinned_.push_back(run);
            continue;
        }
        // The same buffer is reused for every run; what is kept is copied into the list.
        plot::ThinPolyline(run, thin);
        plot::ClipToWidth(thin, r.width());
        // A run that lies wholly beyond the width after clipping is dropped.
        if (!thin.empty()) {
            thinned_.push_back(thin);
        }
    }
    dirty_ = false;
}

void FirPlotView::PaintPlot(QPainter& painter)
{
    if (dirty_) {
        Rebuild();
    }
    const QRect r = PictureRect();
    // The label area takes the palette's window colour and the picture is black; an undrawn
    // picture stops at that.
    painter.fillRect(rect(), palette().window());
    painter.fillRect(r, Qt::black);
    if (!picture_.drawn) {
        return;
    }
    painter.save();
    painter.setClipRect(r);
    // From here on, drawing uses picture coordinates, clipped to the picture.
    painter.translate(r.topLeft());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kGridColour, 1));
    for (double y : picture_.horizontalY) {
        painter.drawLine(QPointF(0, y), QPointF(r.width(), y));
    }
    for (double x : picture_.verticalX) {
        painter.drawLine(QPointF(x, 0), QPointF(x, r.height()));
    }
    for (const std::vector<plot::PlotPoint>& run : thinned_) {
        if (run.size() == 1) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(kCurveColour, 1));
            painter.drawPoint(run.front().x, run.front().y);
        } else {
            plot::DrawTrace(painter, run, kCurveColour, 1.2);
        }
    }
    painter.restore();

    painter.setPen(kLabelColour);
    const QFontMetrics metrics(painter.font());
    for (const FirPlotLabel& label : picture_.valueLabels) {
        if (!label.visible) {
            continue;
        }
        const int w = metrics.horizontalAdvance(label.text);
        // The label is vertically centred on its grid line, then drawn once just left of the
        // picture, ending at its edge, and once just right of it.
        const int y = r.top() + static_cast<int>(label.position) + metrics.ascent() / 2 - 1;
        painter.drawText(r.left() - kLabelGap - w - 2, y, label.text);
        painter.drawText(r.right() + kLabelGap + 3, y, label.text);
    }
    for (const FirPlotLabel& label : picture_.frequencyLabels) {
        if (!label.visible) {
            continue;
        }
        const int w = metrics.horizontalAdvance(label.text);
        // Frequency labels are centred on their x, below the picture's bottom edge.
        painter.drawText(r.left() + static_cast<int>(label.position) - w / 2, r.bottom() + 7 + metrics.ascent(), label.text);
    }
}

void FirPlotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPlot(painter);
}

void FirPlotView::resizeEvent(QResizeEvent*) { Redraw(); }

void FirPlotView::ShowReadout(QPointF p)
{
    // Rebuilding first keeps the scales matched to the current view and size before the read-out
    // uses them.
    if (dirty_) {
        Rebuild();
    }
    const QRect r = PictureRect();
    double x = p.x(), y = p.y();
    readout_->setText(FirReadoutText(view_, scales_, x, y, r.width(), r.height()));
    readout_->adjustSize();
}

void FirPlotView::PictureMousePress(QPointF p)
{
    mouseHeld_ = true;
    ShowReadout(p);
    readout_->show();
    readout_->raise();
    setCursor(Qt::CrossCursor);
}

void FirPlotView::PictureMouseMove(QPointF p)
{
    if (mouseHeld_) {
        ShowReadout(p);
    }
}

void FirPlotView::PictureMouseRelease()
{
    mouseHeld_ = false;
    readout_->hide();
    unsetCursor();
}

void FirPlotView::mousePressEvent(QMouseEvent* event)
{
    const QRect r = PictureRect();
    // Only a press inside the picture starts a read-out.
    if (r.contains(event->position().toPoint())) {
        PictureMousePress(event->position() - r.topLeft());
    }
}

// Moves are forwarded even outside the picture; PictureMouseMove ignores them unless a press
// started, and FirReadoutText clamps the point into the picture.
void FirPlotView::mouseMoveEvent(QMouseEvent* event) { PictureMouseMove(event->position() - PictureRect().topLeft()); }

void FirPlotView::mouseReleaseEvent(QMouseEvent*)
{
    if (mouseHeld_) {
        PictureMouseRelease();
    }
}

} // namespace olvo
