#pragma once
// Keeps the A/B EQ memories in step with the device session: a device that
// is present has its snapshot storage and one that goes loses it; every EQ
// change the session signals (an edit, a copy, a file, a poll, a FIR) marks
// the channel as changed, except the changes a recall makes to the very
// channel it recalls; a program recalled or a device reset or restored
// whole leaves none of its channels' memories active.

#include <QMetaObject>

#include <vector>

namespace olvo {

class DeviceSession;
class EqCompareTable;

class EqCompareFollower {
public:
    EqCompareFollower(DeviceSession& session, EqCompareTable& table);
    ~EqCompareFollower();
    EqCompareFollower(const EqCompareFollower&) = delete;
    EqCompareFollower& operator=(const EqCompareFollower&) = delete;

    // The table made afresh for the devices present now (the main window's load).
    void InitCompareEqTable();
    // The slot's storage made or dropped as its device is present or not.
    void Sync(int slot);

    // While it lives, the channel's own EQ changes are the recall's, not edits.
    class RecallScope {
    public:
        ~RecallScope();
        RecallScope(const RecallScope&) = delete;
        RecallScope& operator=(const RecallScope&) = delete;

    private:
        friend class EqCompareFollower;
        explicit RecallScope(EqCompareFollower& follower) : follower_(follower) {}
        EqCompareFollower& follower_;
    };
    [[nodiscard]] RecallScope Recalling(int slot, int channel);

private:
    void EqChanged(int slot, int channel);
    void ImageReplaced(int slot, int kinds, int source);

    DeviceSession& session_;
    EqCompareTable& table_;
    int recallSlot_ = -1;
    int recallChannel_ = -1;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace olvo
