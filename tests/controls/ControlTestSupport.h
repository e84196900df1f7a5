#pragma once
// Offscreen helpers for the control tests: a shown host window and mouse
// events with an explicit button state (moves while a button is held).

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace olvo::test {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPointF position,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPointF position = {2, 2})
{
    SendMouse(widget, QEvent::MouseButtonPress, position);
}

inline void MoveHeld(QWidget* widget, QPointF position)
{
    SendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
}

inline void Release(QWidget* widget, QPointF position = {2, 2})
{
    SendMouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

inline void Click(QWidget* widget, QPointF position = {2, 2})
{
    Press(widget, position);
    Release(widget, position);
}

inline void DoubleClick(QWidget* widget, QPointF position = {2, 2})
{
    SendMouse(widget, QEvent::MouseButtonDblClick, position);
}

// A shown window to place controls on, as a host window would.
class HostWindow {
public:
    HostWindow()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
        window_->show();
    }
    QWidget* get() const { return window_.get(); }
    operator QWidget*() const { return window_.get(); }

private:
    std::unique_ptr<QWidget> window_;
};

} // namespace olvo::test
