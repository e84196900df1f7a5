/*
 * Finds a device on the USB or RS-485 serial link, opens the LAN link, and tracks each device's
 * connected flag. Disconnect and CloseLinks work through the hub that owns the USB, RS-485 and LAN
 * links.
 */
#include "session/DeviceSession.h"

#include "device/DeviceLookup.h"
#include "device/DeviceTransaction.h"

namespace olvo {

// The session's links: a serial device found, links opened, connected and closed.

int DeviceSession::FindSerialDevice(int slot)
{
    // The device's link type selects both the port and the lookup routine: the RS-485 bus or USB.
    const bool bus = devices_[slot].Link == LinkType::Rs485;
    SerialLookupPort port(bus ? hub_.Rs485() : hub_.Usb());
    const LookupSetup setup{*requester_, devices_, port, hub_.LastRequestStatus};
    return bus ? FindRs485Device(setup, slot) : FindUsbDevice(setup, slot);
}

void DeviceSession::ReleaseLink(int slot) { ReleaseDeviceLink(devices_, hub_, slot); }

int DeviceSession::OpenLanLink(int slotCount) { return hub_.Lan().Initialize(slotCount); }

void DeviceSession::SetConnected(int slot, bool active)
{
    DeviceRecord& device = devices_[slot];
    // ConnectionChanged is emitted only when the flag actually changes.
    if (device.Active == active) {
        return;
    }
    device.Active = active;
    emit ConnectionChanged(slot, active);
}

void DeviceSession::Disconnect(int slot)
{
    // The device leaves its groups and gets the handshake command while its link is still open.
    // Only then is it marked inactive and its link released. The signal is emitted even if it was
    // already inactive.
    groups_->LeaveDeviceGroups(slot, [this](int s, int input) { RemoveGroupBit(s, input); });
    Record(Requester().DeviceTransaction(slot, kCmdLinkHandshake, DeviceParams{}));
    devices_[slot].Active = false;
    ReleaseDeviceLink(devices_, hub_, slot);
    emit ConnectionChanged(slot, false);
}

void DeviceSession::CloseLinks()
{
    for (SerialLink* serial : {&hub_.Usb(), &hub_.Rs485()}) {
        if (serial->IsConnected()) {
            serial->Disconnect();
        }
    }
    // LAN links are numbered by device slot, from 1 to kMaxDevices.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (hub_.Lan().IsConnected(slot)) {
            hub_.Lan().Close(slot);
        }
    }
}

} // namespace olvo
