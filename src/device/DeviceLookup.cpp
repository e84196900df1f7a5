#include "device/DeviceLookup.h"

#include "device/DeviceTransaction.h"
#include "device/LinkHub.h"

namespace olvo {

namespace {

// Identify on the port already set; on success the handshake follows.
bool IdentifyAndGreet(DeviceLink& link, int slot, int port)
{
    DeviceRecord& device = link.Devices()[slot];
    device.ComPort = static_cast<int16_t>(port);
    device.Active = true;
    if (link.DeviceTransaction(slot, kCmdIdentify, {}) != 0) {
        device.ComPort = 0;
        return false;
    }
    link.Hub().LastRequestStatus = static_cast<int16_t>(link.DeviceTransaction(slot, kCmdLinkHandshake, {}));
    return true;
}

// The port of the bus as another present, active RS-485 device uses it. The
// device being looked up is left out: the caller has marked it active with no
// port yet, and counting it would hide an open bus and make the lookup scan
// (and close) the bus the other devices are using.
int OpenBusPort(const DeviceTable& devices, int slot)
{
    int port = 0;
    for (int s = 0; s < kDeviceSlots; ++s) {
        const DeviceRecord& r = devices[s];
        if (s != slot && r.Present && r.Active && r.Link == LinkType::Rs485) {
            port = r.ComPort;
        }
    }
    return port;
}

} // namespace

int FindUsbDevice(DeviceLink& link, int slot)
{
    DeviceTable& devices = link.Devices();
    if (const int inUse = devices.GetUsbPort(); inUse != 0) {
        return inUse;
    }
    const int bus = devices.GetRs485Port();
    SerialLink& usb = link.Hub().Usb();
    for (int n = 1; n <= kHighestComPort; ++n) {
        if (n == bus) {
            continue;
        }
        if (usb.IsConnected()) {
            usb.Disconnect();
        }
        if (usb.Connect(SerialPortMap::ComName(n), kLookupBaud) != 0) {
            continue;
        }
        if (!IdentifyAndGreet(link, slot, n)) {
            continue;
        }
        if (usb.IsConnected()) {
            usb.Disconnect();
        }
        devices[slot].Active = false;
        devices[slot].ComPort = static_cast<int16_t>(n);
        return n;
    }
    return 0;
}

int FindRs485Device(DeviceLink& link, int slot)
{
    DeviceTable& devices = link.Devices();
    const int usbPort = devices.GetUsbPort();
    const int bus = OpenBusPort(devices, slot);
    SerialLink& rs485 = link.Hub().Rs485();
    const auto found = [&](int port) {
        devices[slot].Active = false;
        devices[slot].ComPort = static_cast<int16_t>(port);
        return port;
    };
    if (bus != 0) {
        return IdentifyAndGreet(link, slot, bus) ? found(bus) : 0;
    }
    for (int n = 1; n <= kHighestComPort; ++n) {
        if (n == usbPort) {
            continue;
        }
        if (rs485.IsConnected()) {
            rs485.Disconnect();
        }
        if (rs485.Connect(SerialPortMap::ComName(n), kLookupBaud) != 0) {
            continue;
        }
        if (IdentifyAndGreet(link, slot, n)) {
            return found(n);
        }
    }
    return 0;
}

} // namespace olvo
