/*
 * Keeps a list of views, at most `capacity_` long, with an index to the current one. Push cuts off
 * the redo tail before it appends; Undo and Redo only move the index.
 */
#include "plotcore/ViewHistory.h"

#include <algorithm>

namespace olvo::plot {

ViewHistory::ViewHistory(int capacity) : capacity_(std::max(1, capacity)) {}

void ViewHistory::Restart(const ViewRange& view)
{
    entries_.assign(1, view);
    current_ = 0;
}

void ViewHistory::Push(const ViewRange& view)
{
    // Keeping only the first current_ + 1 entries drops the redo tail. On a fresh list current_ is
    // -1, so the list is resized to zero entries and the push leaves one.
    entries_.resize(static_cast<size_t>(current_ + 1));
    entries_.push_back(view);
    if (static_cast<int>(entries_.size()) > capacity_)
        entries_.erase(entries_.begin());
    current_ = static_cast<int>(entries_.size()) - 1;
}

std::optional<ViewRange> ViewHistory::Undo()
{
    if (!CanUndo())
        return std::nullopt;
    --current_;
    return entries_[static_cast<size_t>(current_)];
}

std::optional<ViewRange> ViewHistory::Redo()
{
    if (!CanRedo())
        return std::nullopt;
    ++current_;
    return entries_[static_cast<size_t>(current_)];
}

} // namespace olvo::plot
