/*
 * A scoped setter for LinkHub busy flags. The constructor sets each flag selected in the BusyFlag
 * mask to value and records which of them were already true. Release puts exactly those flags back
 * to their earlier state, once. Keep removes flags from the mask, so Release leaves those flags as
 * they are at that moment.
 */
#include "device/BusyGuard.h"

#include "device/LinkHub.h"

#include <utility>

namespace olvo {

namespace {

constexpr BusyFlag kAllFlags[] = {BusyFlag::DialogBusy,  BusyFlag::PollHold,      BusyFlag::ConnectBusy,
                                  BusyFlag::SuspendSend, BusyFlag::SuspendSendEq, BusyFlag::FirmwareUpdate};

bool& FlagOf(LinkHub& hub, BusyFlag flag)
{
    switch (flag) {
    case BusyFlag::DialogBusy: return hub.DialogBusyFlag;
    case BusyFlag::PollHold: return hub.PollHoldFlag;
    case BusyFlag::ConnectBusy: return hub.ConnectBusyFlag;
    case BusyFlag::SuspendSend: return hub.SuspendDeviceSend;
    case BusyFlag::FirmwareUpdate: return hub.FirmwareUpdateOpen;
    // The default branch covers SuspendSendEq and any other value.
    default: return hub.SuspendDeviceSendEq;
    }
}

} // namespace

BusyGuard::BusyGuard(LinkHub& hub, BusyFlag flags, bool value) : hub_(&hub), flags_(flags)
{
    for (BusyFlag f : kAllFlags) {
        if (!HasFlag(flags_, f)) {
            continue;
        }
        bool& flag = FlagOf(hub, f);
        if (flag) {
            // The prior true state is stored as the flag's own bit, so each BusyFlag is taken as a
            // distinct bit that fits in a byte.
            saved_ = static_cast<uint8_t>(saved_ | static_cast<uint8_t>(f));
        }
        flag = value;
    }
}

void BusyGuard::Release()
{
    if (!hub_) {
        return;
    }
    for (BusyFlag f : kAllFlags) {
        if (HasFlag(flags_, f)) {
            FlagOf(*hub_, f) = HasFlag(static_cast<BusyFlag>(saved_), f);
        }
    }
    // Clearing hub_ makes any later Release do nothing.
    hub_ = nullptr;
}

void BusyGuard::Keep(BusyFlag flags)
{
    // This has effect only before Release, which reads flags_ once.
    flags_ = static_cast<BusyFlag>(static_cast<uint8_t>(flags_) & ~static_cast<uint8_t>(flags));
}

} // namespace olvo
