/*
 * Draws a small panel button and reports pointer presses as signals. The button is either a
 * filled, bordered box with a centred caption or a check box with its caption to the right. Each
 * setter stores its value and schedules a repaint. The caption, colour and checked setters return
 * early when nothing changes. Released follows every release, but Clicked fires only when the
 * release lands inside the button, so sliding off before letting go cancels the click.
 */
#include "plot/PlotButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace olvo {

PlotButton::PlotButton(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PlotButton::SetCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void PlotButton::SetColours(const QColor& fill, const QColor& border)
{
    if (fill_ == fill && border_ == border)
        return;
    fill_ = fill;
    border_ = border;
    update();
}

void PlotButton::SetTextColour(const QColor& colour)
{
    text_ = colour;
    update();
}

void PlotButton::SetCheckBox(bool checkBox)
{
    checkBox_ = checkBox;
    update();
}

void PlotButton::SetChecked(bool checked)
{
    if (checked_ == checked)
        return;
    checked_ = checked;
    update();
}

void PlotButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = p.font();
    f.setPointSizeF(7.5);
    f.setBold(true);
    p.setFont(f);
    if (checkBox_) {
        // The 10-pixel box is centred vertically: in a 20-pixel-high button it spans y 5 to 15.
        const QRect box(1, height() / 2 - 5, 10, 10);
        p.setPen(text_);
        p.drawRect(box);
        if (checked_)
            p.fillRect(box.adjusted(2, 2, -1, -1), text_);
        // The caption starts 13 px from the left, clearing the 10-pixel box and the gap after it.
        p.drawText(rect().adjusted(13, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
        return;
    }
    p.fillRect(rect(), fill_);
    p.setPen(border_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Greyed only when the plot disabled the button itself: a window
    // disabled around it (the wizard's lock) keeps every face as it is.
    p.setPen(testAttribute(Qt::WA_ForceDisabled) ? QColor(110, 110, 110) : text_);
    p.drawText(rect(), Qt::AlignCenter, caption_);
}

void PlotButton::mousePressEvent(QMouseEvent*)
{
    emit Pressed();
}

void PlotButton::mouseReleaseEvent(QMouseEvent* event)
{
    emit Released();
    if (rect().contains(event->position().toPoint()))
        emit Clicked();
}

} // namespace olvo
