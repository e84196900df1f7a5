/*
 * Keeps the relabel callbacks in one shared state that handles point to only weakly, so a handle
 * that outlives the registry does nothing. RelabelAll runs the callbacks in rank order.
 */
#include "language/Relabel.h"

#include <algorithm>
#include <utility>

namespace olvo {

RelabelRegistry::Handle& RelabelRegistry::Handle::operator=(Handle&& other) noexcept
{
    // A self-move must not unregister its own callback. Otherwise this handle drops its old
    // callback before taking the other's, and the other's emptied pointer keeps it from
    // unregistering the moved entry.
    if (this != &other) {
        Reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
    }
    return *this;
}

void RelabelRegistry::Handle::Reset()
{
    if (const std::shared_ptr<State> state = state_.lock()) {
        std::erase_if(state->entries, [id = id_](const Entry& e) { return e.id == id; });
    }
    state_.reset();
}

bool RelabelRegistry::Handle::IsRegistered() const
{
    const std::shared_ptr<State> state = state_.lock();
    return state && std::any_of(state->entries.begin(), state->entries.end(),
                                [id = id_](const Entry& e) { return e.id == id; });
}

RelabelRegistry::Handle RelabelRegistry::Register(int rank, std::function<void()> relabel)
{
    const quint64 id = state_->nextId++;
    auto& entries = state_->entries;
    // upper_bound puts the new entry after every entry of equal rank, so equal ranks run in
    // registration order, and ids rise in that order.
    const auto at = std::upper_bound(entries.begin(), entries.end(), rank,
                                     [](int r, const Entry& e) { return r < e.rank; });
    entries.insert(at, Entry{rank, id, std::move(relabel)});
    return Handle(state_, id);
}

void RelabelRegistry::RelabelAll()
{
    // Callbacks may open or close windows, so go by the ids present at the
    // start and skip those that have gone meanwhile.
    std::vector<quint64> ids;
    ids.reserve(state_->entries.size());
    for (const Entry& e : state_->entries) {
        ids.push_back(e.id);
    }
    for (const quint64 id : ids) {
        const auto& entries = state_->entries;
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [id](const Entry& e) { return e.id == id; });
        if (it != entries.end()) {
            // The callback may destroy its own handle, which erases this entry; the copy keeps the
            // function alive while it runs.
            const std::function<void()> relabel = it->Relabel();  // outlives its own unregistering
            relabel();
        }
    }
}

} // namespace olvo
