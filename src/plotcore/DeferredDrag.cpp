/*
 * RecordMove stores the newest move and offers it to the mailbox. The mailbox's callback, Run,
 * dispatches the move to the handler registered for its kind, but only while the pointer is still
 * held.
 */
#include "plotcore/DeferredDrag.h"

namespace olvo::plot {

DeferredDrag::DeferredDrag(Scheduler schedule)
    : mailbox_([this](const DragMove& move) { Run(move); }, std::move(schedule))
{
}

void DeferredDrag::SetHandler(int kind, Handler handler)
{
    if (kind >= 0 && kind < kDragKinds)
        handlers_[static_cast<size_t>(kind)] = std::move(handler);
}

bool DeferredDrag::RecordMove(int kind, std::optional<int> index, int button, int shift, double x, double y)
{
    if (!mouseHeld_)
        return false;
    last_.kind = kind;
    // A move with no index keeps the marker index of the previous move, so a move of the picture
    // leaves it unchanged.
    if (index)
        last_.index = *index;
    last_.button = button;
    last_.shift = shift;
    last_.x = x;
    last_.y = y;
    mailbox_.Offer(last_);
    return true;
}

bool DeferredDrag::TakeNewX(double x)
{
    if (x == origin_.lastX)
        return false;
    origin_.lastX = x;
    return true;
}

void DeferredDrag::Run(const DragMove& move)
{
    // A release between the move and the tick cancels the step.
    if (!mouseHeld_)
        return;
    if (move.kind >= 0 && move.kind < kDragKinds && handlers_[static_cast<size_t>(move.kind)])
        handlers_[static_cast<size_t>(move.kind)](move);
}

} // namespace olvo::plot
