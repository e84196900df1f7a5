/*
 * Keeps a count of wrong passwords for each slot, with the steady-clock time until which the next
 * try must wait. Wrong arms a wait of kWaitMs from the kFreeTries-th wrong try on, and each
 * further wrong try restarts it. Right clears both.
 */
#include "maintenance/PasswordThrottle.h"

#include <chrono>
#include <stdexcept>

namespace olvo {

PasswordThrottle::PasswordThrottle(std::function<int64_t()> nowMs) : now_(std::move(nowMs))
{
    if (!now_) {
        now_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

PasswordThrottle::Count& PasswordThrottle::At(int slot)
{
    // A slot outside 0..kSlots-1 throws std::out_of_range, and so do the const lookups, which
    // forward here.
    if (slot < 0 || slot >= kSlots) {
        throw std::out_of_range("password throttle slot");
    }
    return counts_[static_cast<size_t>(slot)];
}

const PasswordThrottle::Count& PasswordThrottle::At(int slot) const
{
    return const_cast<PasswordThrottle*>(this)->At(slot);
}

int PasswordThrottle::WaitLeftMs(int slot) const
{
    // With until 12000 and now 9500 the result is 2500. A count never armed (until 0) gives 0.
    const int64_t left = At(slot).until - now_();
    return left > 0 ? static_cast<int>(left) : 0;
}

void PasswordThrottle::Wrong(int slot)
{
    Count& c = At(slot);
    ++c.wrong;
    if (c.wrong >= kFreeTries) {
        c.until = now_() + kWaitMs;
    }
}

void PasswordThrottle::Right(int slot) { At(slot) = Count{}; }

} // namespace olvo
