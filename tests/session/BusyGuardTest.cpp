/*
 * Checks BusyGuard, a scope guard over the flag fields of a LinkHub. Constructing it sets the
 * named flags, or clears them when a third argument of false is given. When the guard ends, each
 * flag returns to the value it found, whether the scope left by return or by exception. Keep
 * leaves a flag as it stands, Release restores the others at once, and a moved guard restores only
 * once.
 */
#include "device/BusyGuard.h"
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace olvo {
namespace {

const ProgramSettings kSettings;

// The three hub flags a dialog handler touches, compared as one value so each expectation states
// all three at once.
struct Flags {
    bool dialog, hold, connect;
    bool operator==(const Flags&) const = default;
};

Flags Read(const LinkHub& hub) { return {hub.DialogBusyFlag, hub.PollHoldFlag, hub.ConnectBusyFlag}; }

// A handler that leaves early, the way the hand-written pairs froze the poll.
bool Handler(LinkHub& hub, bool leaveEarly, Flags& inside)
{
    BusyGuard busy(hub, BusyFlag::DialogBusy | BusyFlag::PollHold);
    inside = Read(hub);
    if (leaveEarly) {
        return false;
    }
    throw std::runtime_error("dialog failed");
}

TEST(BusyGuardTest, RestoresOnEarlyReturnAndOnException)
{
    LinkHub hub{kSettings};
    Flags inside{};
    EXPECT_FALSE(Handler(hub, true, inside));
    // Inside the scope DialogBusy and PollHold are set and ConnectBusy is untouched; after the
    // early return all three read false again.
    EXPECT_EQ(inside, (Flags{true, true, false}));
    EXPECT_EQ(Read(hub), (Flags{false, false, false}));

    EXPECT_THROW(Handler(hub, false, inside), std::runtime_error);
    EXPECT_EQ(Read(hub), (Flags{false, false, false}));
}

TEST(BusyGuardTest, NestedGuardsPutBackWhatTheOuterSet)
{
    LinkHub hub{kSettings};
    hub.ConnectBusyFlag = true;  // set by someone else: never cleared by a guard
    {
        BusyGuard outer(hub, BusyFlag::PollHold | BusyFlag::ConnectBusy);
        {
            BusyGuard inner(hub, BusyFlag::PollHold | BusyFlag::DialogBusy);
            // The inner guard adds DialogBusy, but PollHold was already set by the outer guard, so
            // the inner one's end must leave PollHold set, as the next check shows.
            EXPECT_EQ(Read(hub), (Flags{true, true, true}));
        }
        EXPECT_EQ(Read(hub), (Flags{false, true, true}));
    }
    EXPECT_EQ(Read(hub), (Flags{false, false, true}));
}

TEST(BusyGuardTest, ReleaseKeepAndMove)
{
    LinkHub hub{kSettings};
    {
        BusyGuard busy(hub, BusyFlag::DialogBusy | BusyFlag::PollHold);
        // PollHold is kept, so Release clears only DialogBusy and PollHold stays set past the
        // scope.
        busy.Keep(BusyFlag::PollHold);
        busy.Release();
        EXPECT_EQ(Read(hub), (Flags{false, true, false}));
        hub.DialogBusyFlag = true;  // set again after the release: the guard no longer owns it
    }
    EXPECT_EQ(Read(hub), (Flags{true, true, false}));

    LinkHub other{kSettings};
    {
        // The guard comes out of a lambda by value; SuspendDeviceSend is still set inside the
        // block and is cleared only once, at its end.
        BusyGuard moved = [&] { return BusyGuard(other, BusyFlag::SuspendSend); }();
        EXPECT_TRUE(other.SuspendDeviceSend);
    }
    EXPECT_FALSE(other.SuspendDeviceSend);
}

TEST(BusyGuardTest, CanClearForTheScope)
{
    LinkHub hub{kSettings};
    hub.SuspendDeviceSendEq = true;
    {
        // With false the guard clears the flag for the scope, and the value set before it comes
        // back at its end.
        BusyGuard open(hub, BusyFlag::SuspendSendEq, false);
        EXPECT_FALSE(hub.SuspendDeviceSendEq);
    }
    EXPECT_TRUE(hub.SuspendDeviceSendEq);
}

TEST(BusyGuardTest, TheFirmwareFlagSilencesOnlyForItsScope)
{
    LinkHub hub{kSettings};
    {
        BusyGuard update(hub, BusyFlag::FirmwareUpdate | BusyFlag::DialogBusy);
        EXPECT_TRUE(hub.FirmwareUpdateOpen);
        EXPECT_FALSE(hub.SuspendDeviceSendEq);
    }
    EXPECT_FALSE(hub.FirmwareUpdateOpen);
    EXPECT_FALSE(hub.DialogBusyFlag);
}

} // namespace
} // namespace olvo
