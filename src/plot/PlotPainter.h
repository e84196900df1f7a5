#pragma once
// Drawing of the plot core's pieces with QPainter: grid lines and traces,
// antialiased, at whatever pixel ratio the painter's device has.

#include "plot/PlotAxes.h"
#include "plot/PlotTrace.h"

#include <QColor>
#include <QPainter>

#include <functional>
#include <optional>
#include <span>

namespace olvo::plot {

void DrawGrid(QPainter& painter, const GridLines& grid, int width, int height, const QColor& colour);
// One polyline through the (already thinned) points, solid pen of `width` pixels.
void DrawTrace(QPainter& painter, std::span<const PlotPoint> points, const QColor& colour, double width);

// Sends only the newest of a stream of values: a value offered while a send
// is under way replaces any value still waiting, and the waiting one is sent
// when the running send has returned. A drag therefore never queues requests.
template <typename T>
class LatestValueSender {
public:
    explicit LatestValueSender(std::function<void(const T&)> send) : send_(std::move(send)) {}
    void Offer(const T& value)
    {
        pending_ = value;
        if (busy_)
            return;
        busy_ = true;
        while (pending_) {
            const T next = *pending_;
            pending_.reset();
            send_(next);
        }
        busy_ = false;
    }
    bool Busy() const { return busy_; }

private:
    std::function<void(const T&)> send_;
    std::optional<T> pending_;
    bool busy_ = false;
};

} // namespace olvo::plot
