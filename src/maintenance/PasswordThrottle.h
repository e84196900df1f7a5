#pragma once
// After three wrong passwords in a row for a device, each further try waits
// a few seconds, so that a password cannot be guessed at the speed of a
// script. One instance serves the password prompt, the unlock dialog and the
// settings pages for the life of the program: closing a window does not
// start the count again. A right password does.

#include <array>
#include <cstdint>
#include <functional>

namespace olvo {

class PasswordThrottle {
public:
    static constexpr int kFreeTries = 3;
    static constexpr int kWaitMs = 5000;
    static constexpr int kSlots = 33;

    // `nowMs`: a steady clock in milliseconds; none: the system's.
    explicit PasswordThrottle(std::function<int64_t()> nowMs = {});

    // A try may be made now; else the rest of the wait in milliseconds.
    bool MayTry(int slot) const { return WaitLeftMs(slot) == 0; }
    int WaitLeftMs(int slot) const;
    void Wrong(int slot);
    void Right(int slot);

private:
    struct Count {
        int wrong = 0;
        int64_t until = 0;
    };
    Count& At(int slot);
    const Count& At(int slot) const;

    std::function<int64_t()> now_;
    std::array<Count, kSlots> counts_{};
};

} // namespace olvo
