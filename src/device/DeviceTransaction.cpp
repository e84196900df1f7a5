/*
 * Frames a command, sends it over the slot's USB, RS-485 or LAN link through LinkHub, and accepts
 * a reply only when its length, framing, echoed command and address match. DeviceTransaction
 * retries TryOnce up to three times on serial links and, when no try succeeds, calls Fail, which
 * clears Active, releases the link and may warn the user. ProbeTransaction makes a single try that
 * may accept a shorter acknowledgement and never calls Fail. The payload and reply buffers, the
 * suspend flags and the per-slot addresses live in LinkHub and are shared by all callers.
 */
#include "device/DeviceTransaction.h"

#include "device/BusyGuard.h"

#include "device/LinkHub.h"
#include "common/Services.h"

#include <algorithm>
#include <exception>

namespace olvo {

namespace {

struct ReplyShape {
    uint8_t command;
    int length;
    int timeoutMs;
};

// Commands whose reply differs from the 5-byte acknowledgement in 3000 ms.
constexpr ReplyShape kReplies[] = {
    {0, 30, 300},    {15, 13, 6000}, {16, 5, 10000}, {20, 5, 10000}, {21, 5, 10000},
    {22, 17, 5000},  {27, 69, 5000}, {29, 5, 10000}, {30, 5, 10000}, {31, 5, 10000},
    {32, 5, 10000},  {38, 67, 5000}, {40, 29, 5000}, {64, 13, 3000}, {66, 16, 3000},
    {67, 13, 3000},
};
constexpr int kAckLength = 5;
constexpr int kAckTimeoutMs = 3000;
constexpr int kSerialAttempts = 3;

const ReplyShape* FindReply(uint8_t command)
{
    for (const ReplyShape& r : kReplies) {
        if (r.command == command) {
            return &r;
        }
    }
    return nullptr;
}

// Commands that carry a fixed number of payload-buffer bytes instead of the
// eight parameter bytes.
int FixedPayloadLength(uint8_t command)
{
    // For example the compressor (10) sends the first 9 payload bytes and none of the parameter
    // bytes.
    switch (command) {
    case 10: return 9;
    case 39: return 18;
    case 65: return 21;
    case 67: return 16;
    default: return 0;
    }
}

} // namespace

int ReplyLength(uint8_t command, const DeviceParams& params)
{
    if (command == kCmdReadMemory) {
        // The data length is params[3] * 256 + params[4], plus the four leading frame bytes and
        // the closing F7: params[3] = 1, params[4] = 0 waits for 256 + 5 = 261 bytes.
        return params[3] * 256 + params[4] + 5;
    }
    const ReplyShape* r = FindReply(command);
    return r ? r->length : kAckLength;
}

int ReplyTimeoutMs(uint8_t command)
{
    const ReplyShape* r = FindReply(command);
    return r ? r->timeoutMs : kAckTimeoutMs;
}

std::vector<uint8_t> BuildDeviceFrame(uint8_t address, uint8_t command, const DeviceParams& params,
                                      std::span<const uint8_t, kPayloadBufferSize> payload)
{
    std::vector<uint8_t> frame{0xF0, 0x90, address, command};
    if (const int fixed = FixedPayloadLength(command); fixed > 0) {
        frame.insert(frame.end(), payload.begin(), payload.begin() + fixed);
    } else if (command == kCmdWriteMemory) {
        // A length of 900 exceeds the 801-byte payload buffer and gives an empty frame, which
        // TryOnce turns into NoPort and so into a failure.
        const size_t length = static_cast<size_t>(params[3]) * 256 + params[4];
        if (length > payload.size()) {
            return {};
        }
        // The first five parameter bytes, holding the memory address and the length just read,
        // precede the data.
        frame.insert(frame.end(), params.begin(), params.begin() + 5);
        frame.insert(frame.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(length));
    } else {
        frame.insert(frame.end(), params.begin(), params.end());
    }
    frame.push_back(0xF7);
    return frame;
}

bool IsReplyFrame(std::span<const uint8_t> reply, uint8_t address, uint8_t command)
{
    // The size check comes first so reply[3] is never read past a short span; back() is the last
    // byte of the span passed in, so a probe's acknowledgement is checked at its own end.
    if (reply.size() < kAckLength || reply[0] != 0xF0 || reply[1] != 0x90 || reply[3] != command ||
        reply.back() != 0xF7) {
        return false;
    }
    // Identify goes out with address 0 and its reply carries the device's own address, so only
    // then is any address accepted.
    return command == kCmdIdentify || reply[2] == address;
}

std::array<uint8_t, 2> Rs485Prefix(int busId, size_t frameLength)
{
    // The bus id times 4 plus bits 8 and 9 of the length, then its low byte: id 5 and a 300-byte
    // frame (0x12C) give 21 and 0x2C.
    return {static_cast<uint8_t>(busId * 4 + ((frameLength >> 8) & 3)),
            static_cast<uint8_t>(frameLength & 0xFF)};
}

int DeviceRequester::ProbeTransaction(int slot, uint8_t command, const DeviceParams& params)
{
    // A refusal gives 0; otherwise an ordinary request runs, which may take the device off line,
    // and success reports the full expected length since the real reply length is not known here.
    if (Refuses(slot)) {
        return 0;
    }
    return DeviceTransaction(slot, command, params) == 0 ? ReplyLength(command, params) : -1;
}

DeviceLink::DeviceLink(DeviceTable& devices, LinkHub& hub) : devices_(devices), hub_(hub) {}

PayloadBuffer& DeviceLink::Payload() { return hub_.Payload; }

const ReplyBuffer& DeviceLink::Reply() const { return hub_.Reply; }

bool DeviceLink::Refuses(int slot) const
{
    if (hub_.SuspendDeviceSend) {
        return true;
    }
    // The range check keeps at() from throwing; an out-of-range slot is then refused only by the
    // suspend flags.
    if (slot >= 0 && slot < kDeviceSlots && !devices_[slot].Active) {
        return true;
    }
    return hub_.SuspendDeviceSendEq;
}

bool DeviceLink::SendSuspended() const { return hub_.SuspendDeviceSend || hub_.SuspendDeviceSendEq; }

int DeviceLink::DeviceTransaction(int slot, uint8_t command, const DeviceParams& params)
{
    if (slot < 0 || slot >= kDeviceSlots) {
        return -1;  // no such device: nothing to send and nothing to take off line
    }
    if (Refuses(slot)) {
        return 0;
    }
    const int replyLength = ReplyLength(command, params);
    if (replyLength > kReplyBufferSize) {
        return Fail(slot);  // a read longer than the reply buffer is a caller error
    }
    // Any error inside the exchange takes the failure path, as a failed read does.
    try {
        std::vector<uint8_t> reply(static_cast<size_t>(replyLength));
        const int attempts = devices_[slot].Link == LinkType::Lan ? 1 : kSerialAttempts;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const Attempt result = TryOnce(slot, command, params, reply);
            if (result == Attempt::NoPort) {
                // No port, an unframable command or an unaddressable bus id: another try cannot
                // help, so the loop ends and Fail runs.
                break;
            }
            if (result == Attempt::NoReply) {
                continue;
            }
            // Only replyLength bytes are copied; the rest of the shared reply buffer keeps older
            // contents.
            std::copy(reply.begin(), reply.end(), hub_.Reply.begin());
            if (command != kCmdIdentify) {
                return 0;
            }
            if (reply[4] != kIdentifyMark) {
                return -1;  // not our device: it stays active and keeps its link
            }
            hub_.DeviceAddress[static_cast<size_t>(slot)] = reply[2];
            return 0;
        }
    } catch (const std::exception&) {
        // falls through to the failure path
    }
    return Fail(slot);
}

// One try on any link, a shorter acknowledgement accepted, the byte count returned, and no Fail on
// any outcome, so the device stays active.
int DeviceLink::ProbeTransaction(int slot, uint8_t command, const DeviceParams& params)
{
    if (slot < 0 || slot >= kDeviceSlots) {
        return -1;
    }
    if (Refuses(slot)) {
        return 0;
    }
    const int replyLength = ReplyLength(command, params);
    if (replyLength > kReplyBufferSize) {
        return -1;
    }
    try {
        std::vector<uint8_t> reply(static_cast<size_t>(replyLength));
        size_t answered = 0;
        if (TryOnce(slot, command, params, reply, &answered) != Attempt::Replied) {
            return -1;
        }
        // A device that does not know command 66 answers with 5 bytes instead of 16; only those 5
        // are copied and returned.
        std::copy(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(answered), hub_.Reply.begin());
        return static_cast<int>(answered);
    } catch (const std::exception&) {
        return -1;
    }
}

DeviceLink::Attempt DeviceLink::TryOnce(int slot, uint8_t command, const DeviceParams& params,
                                        std::span<uint8_t> reply, size_t* answered)
{
    DeviceRecord& device = devices_[slot];
    // Every command but identify is framed with the slot's entry in DeviceAddress, which a
    // successful identify sets.
    const uint8_t address = command == kCmdIdentify ? 0 : hub_.DeviceAddress[static_cast<size_t>(slot)];
    const std::vector<uint8_t> frame = BuildDeviceFrame(address, command, params, hub_.Payload);
    // A bus id the prefix cannot carry would wrap onto another device's id.
    if (frame.empty() || (device.Link == LinkType::Rs485 && !Rs485IdFits(device.Rs485Id))) {
        return Attempt::NoPort;
    }
    const int timeout = ReplyTimeoutMs(command);
    // The answer: the whole reply, or (for a probe) an acknowledgement.
    const auto answer = [&](int read) {
        // Without `answered`, `read` is the read call's status and 0 means the whole reply came;
        // with it, `read` is the byte count received.
        if (answered == nullptr) {  // `read`: 0 when the whole reply came
            return read == 0 && IsReplyFrame(reply, address, command) ? Attempt::Replied : Attempt::NoReply;
        }
        const int length = read;
        if (length <= 0 || !IsReplyFrame(reply.first(static_cast<size_t>(length)), address, command)) {
            return Attempt::NoReply;
        }
        *answered = static_cast<size_t>(length);
        return Attempt::Replied;
    };
    if (device.Link == LinkType::Lan) {
        hub_.Lan().Send(slot, frame);
        return answer(answered ? hub_.Lan().ReadOrAck(slot, reply, timeout) : hub_.Lan().Read(slot, reply, timeout));
    }
    SerialLink& link = hub_.Serial(device.Link);
    // A serial port opens on the first request that needs it and stays open; a failed connect
    // gives NoPort.
    if (!link.IsConnected()) {
        const int baud = device.Link == LinkType::Rs485 ? kRs485Baud : kUsbBaud;
        if (link.Connect(SerialPortMap::ComName(device.ComPort), baud) != 0) {
            return Attempt::NoPort;
        }
    }
    if (device.Link == LinkType::Rs485) {
        std::vector<uint8_t> wire;
        wire.reserve(frame.size() + 2);
        // The prefix carries the length of the frame alone, without its own two bytes.
        const auto prefix = Rs485Prefix(device.Rs485Id, frame.size());
        wire.insert(wire.end(), prefix.begin(), prefix.end());
        wire.insert(wire.end(), frame.begin(), frame.end());
        link.WriteCommand(wire);
    } else {
        link.WriteCommand(frame);
    }
    return answer(answered ? link.ReadCommandResponseOrAck(reply, timeout) : link.ReadCommandResponse(reply, timeout));
}

void ReleaseDeviceLink(DeviceTable& devices, LinkHub& hub, int slot)
{
    DeviceRecord& device = devices[slot];
    switch (device.Link) {
    case LinkType::Usb:
        if (hub.Usb().IsConnected()) {
            hub.Usb().Disconnect();
        }
        device.ComPort = 0;
        break;
    case LinkType::Rs485:
        // The bus stays open while another device still uses it.
        if (devices.CountRs485Devices() == 0) {
            hub.Rs485().Disconnect();
            device.ComPort = 0;
        }
        break;
    case LinkType::Lan:
        if (hub.Lan().IsConnected(slot)) {
            hub.Lan().Close(slot);
        }
        break;
    }
}

int DeviceLink::Fail(int slot)
{
    DeviceRecord& device = devices_[slot];
    const BusyGuard busy(hub_, BusyFlag::DialogBusy);
    // Active is cleared before the release so CountRs485Devices no longer counts this device and
    // the bus can close.
    device.Active = false;
    ReleaseDeviceLink(devices_, hub_, slot);
    // The warning appears only when the device's editor is open and FirmwareUpdateOpen is not set.
    if (device.EditorOpen && !hub_.FirmwareUpdateOpen) {
        ShowMessage(GetLanguageText(QStringLiteral("StrThesystemwillclosethecommunicationwiththisdevice")),
                    GetLanguageText(QStringLiteral("StrCommunicationproblem")), MessageIcon::Exclamation,
                    MessageButtons::Ok);
    }
    return -1;
}

} // namespace olvo
