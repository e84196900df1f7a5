#pragma once
// The one relabel pass: every window that shows language texts registers a
// callback here while it is open; a change of language refills the name
// tables and then runs every callback, so open windows take the new texts
// without being reopened.
//
// Usage, in a window:
//     relabel_ = context.language.windows.Register(RelabelRankForSlot(slot),
//                                                  [this] { RelabelTexts(); });
// `relabel_` is a RelabelRegistry::Handle member: destroying it (the window
// closes) unregisters the callback. The main window registers with
// kRelabelMainWindowRank and applies BuildMainWindowTexts (NameTables.h).
//
// Callbacks run by rank, then in the order they registered. The ranks give
// the documented order of a language change: the main window, then for each
// device slot in turn its tile and then its editor, then the group windows,
// then any other window. A callback may open or close windows: one closed
// during the pass is not called; one opened during the pass waits for the
// next change (it labels itself when it opens).

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace olvo {

inline constexpr int kRelabelMainWindowRank = 0;
constexpr int RelabelRankForSlot(int slot, bool editor = false) { return 100 + slot * 2 + (editor ? 1 : 0); }
constexpr int RelabelRankForGroup(int group) { return 1000 + group; }
inline constexpr int kRelabelOtherRank = 2000;

class RelabelRegistry {
    class Entry {
    public:
        Entry(int r, quint64 i, std::function<void()> f) : rank(r), id(i), relabel_(std::move(f)) {}
        const std::function<void()>& Relabel() const { return relabel_; }
        int rank;
        quint64 id;

    private:
        std::function<void()> relabel_;
    };
    struct State {
        std::vector<Entry> entries;  // sorted by rank, then id
        quint64 nextId = 1;
    };

public:
    // Unregisters its callback when destroyed or reset; inert once the
    // registry is gone. Move-only.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle&&) noexcept = default;
        Handle& operator=(Handle&& other) noexcept;
        ~Handle() { Reset(); }
        void Reset();
        bool IsRegistered() const;

    private:
        friend class RelabelRegistry;
        Handle(std::weak_ptr<State> state, quint64 id) : state_(std::move(state)), id_(id) {}
        std::weak_ptr<State> state_;
        quint64 id_ = 0;
    };

    RelabelRegistry() = default;
    RelabelRegistry(const RelabelRegistry&) = delete;
    RelabelRegistry& operator=(const RelabelRegistry&) = delete;

    [[nodiscard]] Handle Register(int rank, std::function<void()> relabel);
    void RelabelAll();
    int Count() const { return static_cast<int>(state_->entries.size()); }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace olvo
