#pragma once
// Sets the link hub's busy, hold and suspend flags for the length of a scope
// and puts back what they held before, on every way out of it: an early
// return or an exception can no longer leave the poll frozen. Guards nest:
// an inner guard restores the values the outer one set.
//
//     BusyGuard busy(hub, BusyFlag::DialogBusy | BusyFlag::PollHold);
//     if (!dialog.Run()) return;   // both flags back as they were
//
// Release() restores early, for a scope whose flags end before it does.

#include <cstdint>

namespace olvo {

class LinkHub;

enum class BusyFlag : uint8_t {
    None = 0,
    DialogBusy = 1,       // a dialog or request runs: timers and announcements wait
    PollHold = 2,         // the meter-and-poll and device-lock ticks skip
    ConnectBusy = 4,      // a connect runs: the ticks skip
    SuspendSend = 8,      // every request is refused
    SuspendSendEq = 16,   // every request is refused (EQ transfers)
    FirmwareUpdate = 32,  // a firmware update runs: a failed request shows no box
};

constexpr BusyFlag operator|(BusyFlag a, BusyFlag b)
{
    return static_cast<BusyFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(BusyFlag set, BusyFlag flag)
{
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

class BusyGuard {
public:
    // Saves the named flags, then sets them to `value`.
    BusyGuard(LinkHub& hub, BusyFlag flags, bool value = true);
    ~BusyGuard() { Release(); }
    BusyGuard(BusyGuard&&) = delete;
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    BusyGuard& operator=(BusyGuard&&) = delete;

    // Puts the saved values back now; the destructor then does nothing.
    void Release();
    // The named flags stay as they are now when the guard ends (a flag whose
    // end the code further on decides). Flags not named are still restored.
    void Keep(BusyFlag flags);

private:
    LinkHub* hub_;
    BusyFlag flags_;
    uint8_t saved_ = 0;
};

} // namespace olvo
