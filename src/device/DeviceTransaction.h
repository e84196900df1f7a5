#pragma once
// The one request routine through which every command reaches a device:
// frames the command, writes it over the device's link, waits for the reply
// of the command's length within its time-out (three tries on serial links,
// one on LAN) and, on failure, takes the device off line and tells the user
// when the editor shows it.

#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"

#include <cstdint>
#include <span>
#include <vector>

namespace olvo {

class LinkHub;

constexpr int kUsbBaud = 57600;
constexpr int kRs485Baud = 115200;
constexpr int kLookupBaud = 115200;

// Bytes of the reply the routine waits for; a memory read (20) takes its
// length from parameter bytes 4 and 5.
int ReplyLength(uint8_t command, const DeviceParams& params);
int ReplyTimeoutMs(uint8_t command);

// The wire frame: F0 90 address command payload F7. Long commands take their
// payload from the payload buffer; a memory write carries the address and
// length of parameter bytes 1..5 followed by that many payload bytes.
// Empty when a memory write's length exceeds the payload buffer.
std::vector<uint8_t> BuildDeviceFrame(uint8_t address, uint8_t command, const DeviceParams& params,
                                      std::span<const uint8_t, kPayloadBufferSize> payload);

// True when a reply of the expected length is this exchange's answer: F0 90,
// the device's address (any for identify, which learns it), the command
// echoed and F7 at the end. Anything else is a failed attempt.
bool IsReplyFrame(std::span<const uint8_t> reply, uint8_t address, uint8_t command);

// The two bytes in front of a frame on the RS-485 bus (Rs485IdFits: the ids
// they can carry).
std::array<uint8_t, 2> Rs485Prefix(int busId, size_t frameLength);

// Lets go of a device's link after a failed request or a disconnect: the USB
// port closes and the COM port is forgotten, the RS-485 bus closes only when
// no other active device uses it, the slot's LAN connection closes.
void ReleaseDeviceLink(DeviceTable& devices, LinkHub& hub, int slot);

class DeviceLink final : public DeviceRequester {
public:
    DeviceLink(DeviceTable& devices, LinkHub& hub);

    // 0 = success or refused (sending suspended, or the device inactive);
    // -1 = failure, the device is now inactive and its link released.
    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override;
    PayloadBuffer& Payload() override;
    const ReplyBuffer& Reply() const override;

    bool Refuses(int slot) const override;
    bool SendSuspended() const override;
    int ProbeTransaction(int slot, uint8_t command, const DeviceParams& params) override;

private:
    enum class Attempt { Replied, NoReply, NoPort };
    // `answered` given: an acknowledgement shorter than the reply counts as
    // an answer too, and its length is stored there.
    Attempt TryOnce(int slot, uint8_t command, const DeviceParams& params, std::span<uint8_t> reply,
                    size_t* answered = nullptr);
    int Fail(int slot);

    DeviceTable& devices_;
    LinkHub& hub_;
};

} // namespace olvo
