#pragma once
// The owner of everything the device link keeps between requests: the link
// objects (USB and RS-485 serial links, the LAN link), the device addresses
// learnt from identify replies, the payload and reply buffers, the flags
// under which requests are refused, the busy flags that keep timers and
// announcements away while a request or dialog is running, and the status of
// the last request. One per program, held by the program's context.

#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"
#include "platform/LanLink.h"
#include "platform/SerialLink.h"

#include <array>
#include <cstdint>
#include <string>

namespace olvo {

struct LinkSettings {
    uint16_t deviceTcpPort = kDefaultDeviceTcpPort;
    SerialPortMap portMap;  // no entries: the system's serial ports in order
};

struct ProgramSettings;
// The link values of the program's settings.
LinkSettings LinkSettingsFrom(const ProgramSettings& settings);

class LinkHub {
public:
    // The serial links name their ports through the settings as they are when
    // a port is opened; they must outlive the hub.
    explicit LinkHub(const ProgramSettings& settings);
    LinkHub(const LinkHub&) = delete;
    LinkHub& operator=(const LinkHub&) = delete;

    SerialLink& Usb() { return usb_; }
    SerialLink& Rs485() { return rs485_; }
    // Serial link object 0 (USB) or 1 (RS-485).
    SerialLink& Serial(LinkType link) { return link == LinkType::Rs485 ? rs485_ : usb_; }
    LanLink& Lan() { return lan_; }

    // Address byte of each slot's frames, from its last identify reply.
    std::array<uint8_t, kDeviceSlots> DeviceAddress{};
    PayloadBuffer Payload{};
    ReplyBuffer Reply{};

    // Requests are refused (nothing sent, result 0) while either is set.
    bool SuspendDeviceSend = false;
    bool SuspendDeviceSendEq = false;
    // The firmware update window is open: a failed request shows no message.
    bool FirmwareUpdateOpen = false;

    // Set and restore these through a BusyGuard (device/BusyGuard.h).
    bool DialogBusyFlag = false;
    bool PollHoldFlag = false;
    bool ConnectBusyFlag = false;

    // 0 ok, -1 failed (block writes of whole records store -1 ok, 0 failed).
    int16_t LastRequestStatus = 0;

    // Password and lock mask of a stored program as last read from a device.
    std::array<uint8_t, 6> SlotPasswordRead{};
    std::array<uint8_t, 2> SlotLockMaskRead{};
    // Each device's firmware version ("1.0"), set when it is connected.
    std::array<std::string, kDeviceSlots> FirmwareVersionText{};

private:
    SerialLink usb_;
    SerialLink rs485_;
    LanLink lan_;
};

} // namespace olvo
