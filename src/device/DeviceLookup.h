#pragma once
// Finding the serial port on which a USB device, or the RS-485 bus on which a
// device with a given bus id, answers the identify command. Ports are tried
// as "COM1".."COM72"; the RS-485 bus and a USB port in use are never
// disturbed. A successful lookup leaves the device inactive with its
// ComPort set, for the connect dialog to take over.

#include "device/DeviceRequester.h"

#include <QString>

#include <cstdint>

namespace olvo {

class DeviceTable;
class SerialLink;

constexpr int kHighestComPort = 72;

// What a lookup does with the port it scans: open it by its "COMn" name, ask
// whether it is open, close it.
class LookupPort {
public:
    virtual ~LookupPort() = default;
    virtual bool IsConnected() const = 0;
    // 0 = opened; -1 = no such port, or busy.
    virtual int Connect(const QString& comName, int32_t baudRate) = 0;
    virtual void Disconnect() = 0;
};

// The lookup port of one of the program's serial link objects.
class SerialLookupPort final : public LookupPort {
public:
    explicit SerialLookupPort(SerialLink& link) : link_(link) {}
    bool IsConnected() const override;
    int Connect(const QString& comName, int32_t baudRate) override;
    void Disconnect() override;

private:
    SerialLink& link_;
};

struct LookupSetup {
    DeviceRequester& requester;  // identify and handshake go through it
    DeviceTable& devices;        // the device's Active and ComPort change
    LookupPort& port;            // the USB port, or the RS-485 bus
    int16_t& lastRequestStatus;  // receives the handshake's result
};

// The port on which the device answered, or 0. The USB port is left closed.
int FindUsbDevice(const LookupSetup& setup, int slot);
// The port of the bus on which the device (its Rs485Id already set)
// answered, or 0. The bus is left open.
int FindRs485Device(const LookupSetup& setup, int slot);

} // namespace olvo
