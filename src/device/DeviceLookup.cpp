#include "device/DeviceLookup.h"

#include "device/DeviceTable.h"
#include "device/DeviceTransaction.h"
#include "platform/SerialLink.h"

namespace olvo {

namespace {

// Identify on the port already set; on success the handshake follows.
bool IdentifyAndGreet(const LookupSetup& setup, int slot, int port)
{
    DeviceRecord& device = setup.devices[slot];
    device.ComPort = static_cast<int16_t>(port);
    device.Active = true;
    if (setup.requester.DeviceTransaction(slot, kCmdIdentify, {}) != 0) {
        device.ComPort = 0;
        return false;
    }
    setup.lastRequestStatus = static_cast<int16_t>(setup.requester.DeviceTransaction(slot, kCmdLinkHandshake, {}));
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

bool SerialLookupPort::IsConnected() const { return link_.IsConnected(); }

int SerialLookupPort::Connect(const QString& comName, int32_t baudRate) { return link_.Connect(comName, baudRate); }

void SerialLookupPort::Disconnect() { link_.Disconnect(); }

int FindUsbDevice(const LookupSetup& setup, int slot)
{
    DeviceTable& devices = setup.devices;
    if (const int inUse = devices.GetUsbPort(); inUse != 0) {
        return inUse;
    }
    const int bus = devices.GetRs485Port();
    LookupPort& usb = setup.port;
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
        if (!IdentifyAndGreet(setup, slot, n)) {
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

int FindRs485Device(const LookupSetup& setup, int slot)
{
    DeviceTable& devices = setup.devices;
    const int usbPort = devices.GetUsbPort();
    const int bus = OpenBusPort(devices, slot);
    LookupPort& rs485 = setup.port;
    const auto found = [&](int port) {
        devices[slot].Active = false;
        devices[slot].ComPort = static_cast<int16_t>(port);
        return port;
    };
    if (bus != 0) {
        return IdentifyAndGreet(setup, slot, bus) ? found(bus) : 0;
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
        if (IdentifyAndGreet(setup, slot, n)) {
            return found(n);
        }
    }
    return 0;
}

} // namespace olvo
