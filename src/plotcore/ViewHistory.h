#pragma once
// The view history of every wizard plot (calculation, measurement, listen,
// verify): one list per navigated kind of a plot instance. It behaves as
// users know it from every editor: a push drops the views that redo would
// have visited and makes the new view current; undo and redo step through the
// views the user saw; the list holds at most `capacity` views and forgets the
// oldest one first. Views are kept in single precision, so a restored range
// is the single-precision value of the one pushed.

#include <optional>
#include <vector>

namespace olvo::plot {

// One view: the time kinds use the X pair, the other kinds the Y pair; the
// unused pair stays 0.
struct ViewRange {
    float xLow = 0.0F;
    float xHigh = 0.0F;
    float yLow = 0.0F;
    float yHigh = 0.0F;
    bool operator==(const ViewRange&) const = default;

    static ViewRange X(double low, double high) { return {static_cast<float>(low), static_cast<float>(high), 0, 0}; }
    static ViewRange Y(double low, double high) { return {0, 0, static_cast<float>(low), static_cast<float>(high)}; }
};

class ViewHistory {
public:
    static constexpr int kDefaultCapacity = 100;

    explicit ViewHistory(int capacity = kDefaultCapacity);

    // The list holds `view` as its only entry.
    void Restart(const ViewRange& view);
    // Drops the entries after the current one, appends `view` and makes it
    // current; at the capacity the oldest entry goes.
    void Push(const ViewRange& view);
    // The view before / after the current one, which becomes current;
    // nullopt, and nothing changed, at either end or on an empty list.
    std::optional<ViewRange> Undo();
    std::optional<ViewRange> Redo();

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ + 1 < static_cast<int>(entries_.size()); }
    int Count() const { return static_cast<int>(entries_.size()); }
    // Index of the current entry; -1 on an empty list.
    int Current() const { return current_; }
    const ViewRange& Entry(int i) const { return entries_[static_cast<size_t>(i)]; }
    int Capacity() const { return capacity_; }

private:
    std::vector<ViewRange> entries_;
    int current_ = -1;
    int capacity_;
};

} // namespace olvo::plot
