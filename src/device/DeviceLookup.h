#pragma once
// Finding the serial port on which a USB device, or the RS-485 bus on which a
// device with a given bus id, answers the identify command. Ports are tried
// as "COM1".."COM72"; the RS-485 bus and a USB port in use are never
// disturbed. A successful lookup leaves the device inactive with its
// ComPort set, for the connect dialog to take over.

namespace olvo {

class DeviceLink;

constexpr int kHighestComPort = 72;

// The port on which the device answered, or 0. The USB port is left closed.
int FindUsbDevice(DeviceLink& link, int slot);
// The port of the bus on which the device (its Rs485Id already set)
// answered, or 0. The bus is left open.
int FindRs485Device(DeviceLink& link, int slot);

} // namespace olvo
