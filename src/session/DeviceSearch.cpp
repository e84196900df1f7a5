/*
 * Finds devices on LAN hosts, USB serial ports and the RS-485 bus without taking them up. Each
 * probe sends an identify frame, decodes the reply into a DeviceRecord for the found callback,
 * then sends the link handshake and lets the link go. Exchange builds one frame, sends it over
 * whichever link the target names and waits for the reply. An identify resets the frame address to
 * 0 and then takes on the address byte the device returns, so the handshake that follows goes to
 * that address. The USB search stops at the first device found, and the RS-485 search stops at the
 * first port where any id is reported found.
 */
#include "session/DeviceSearch.h"

#include "device/BitPacking.h"
#include "device/DeviceLookup.h"
#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "platform/LanLink.h"
#include "session/DeviceSession.h"

#include <array>
#include <vector>

namespace olvo {

namespace {

// Sizes in bytes of the identify and handshake reply buffers.
constexpr int kIdentifyReply = 30;
constexpr int kHandshakeReply = 13;

} // namespace

std::optional<DeviceRecord> DecodeIdentifyReply(std::span<const uint8_t> reply)
{
    // A reply shorter than 30 bytes, or without 0x90 at index 4, decodes to nothing.
    if (reply.size() < 30 || reply[4] != 0x90) {
        return std::nullopt;
    }
    DeviceRecord entry;
    // Six bytes become the twelve hex digits of the unique id.
    for (size_t i = 6; i <= 11; ++i) {
        entry.UniqueId += ByteToHex2(reply[i]);
    }
    entry.ModelCode = reply[12];
    entry.Name = TrimBlanks(std::string(reinterpret_cast<const char*>(reply.data() + 13), 16));
    entry.Present = true;
    return entry;
}

int DeviceSearch::Exchange(DeviceRecord& target, LanLink* probe, int probeSlot, uint8_t command,
                           std::span<uint8_t> reply)
{
    if (command == kCmdIdentify) {
        address_ = 0;
    }
    const PayloadBuffer payload{};
    const std::vector<uint8_t> frame = BuildDeviceFrame(address_, command, DeviceParams{}, payload);
    // Identify and handshake wait with separate timeouts.
    const int timeout = command == kCmdIdentify ? kSearchIdentifyTimeoutMs : kSearchHandshakeTimeoutMs;
    int read = -1;
    if (target.Link == LinkType::Lan) {
        probe->Send(probeSlot, frame);
        read = probe->Read(probeSlot, reply, timeout);
    } else {
        SerialLink& serial = session_.hub_.Serial(target.Link);
        // A serial port not yet open is opened at the search baud; if it fails to open, the target
        // is marked inactive.
        if (!serial.IsConnected() && serial.Connect(SerialPortMap::ComName(target.ComPort), kSearchBaud) != 0) {
            target.Active = false;
            return -1;
        }
        std::vector<uint8_t> wire;
        // An RS-485 frame is preceded by a prefix built from the target's id and the frame's
        // length.
        if (target.Link == LinkType::Rs485) {
            const auto prefix = Rs485Prefix(target.Rs485Id, frame.size());
            wire.assign(prefix.begin(), prefix.end());
        }
        wire.insert(wire.end(), frame.begin(), frame.end());
        serial.WriteCommand(wire);
        read = serial.ReadCommandResponse(reply, timeout);
    }
    // Any read result other than 0 fails the exchange, and an identify reply must also carry
    // kIdentifyMark at index 4.
    if (read != 0 || (command == kCmdIdentify && reply[4] != kIdentifyMark)) {
        target.Active = false;
        return -1;
    }
    if (command == kCmdIdentify) {
        address_ = reply[2];
    }
    return 0;
}

bool DeviceSearch::ProbeLanHost(LanLink& probe, int probeSlot, const QString& host, const FoundDevice& found)
{
    session_.hub_.SuspendDeviceSend = false;
    // Any earlier connection on the probe slot is closed, so each host starts from a fresh
    // connection.
    if (probe.IsConnected(probeSlot)) {
        probe.Close(probeSlot);
    }
    if (probe.Connect(probeSlot, host, session_.settings_.deviceTcpPort, kProbeConnectTimeoutMs) != 0) {
        return false;
    }
    DeviceRecord target;
    target.Link = LinkType::Lan;
    std::array<uint8_t, kIdentifyReply> reply{};
    if (Exchange(target, &probe, probeSlot, kCmdIdentify, reply) != 0) {
        probe.Close(probeSlot);
        return false;
    }
    std::optional<DeviceRecord> entry = DecodeIdentifyReply(reply);
    entry->Link = LinkType::Lan;
    entry->IpAddress = host.toStdString();
    found(*entry);
    std::array<uint8_t, kHandshakeReply> handshake{};
    // The handshake's result is not checked, because the device has already been reported found.
    Exchange(target, &probe, probeSlot, kCmdLinkHandshake, handshake);
    probe.Close(probeSlot);
    return true;
}

void DeviceSearch::SearchUsbPorts(const FoundDevice& found)
{
    const DeviceTable& devices = session_.Devices();
    // A USB port already in the table means no USB search is made.
    if (devices.GetUsbPort() != 0) {
        return;
    }
    SerialLink& usb = session_.hub_.Usb();
    const int busPort = devices.GetRs485Port();
    for (int n = 1; n <= kHighestComPort; ++n) {
        // The RS-485 port is skipped, so the search never opens the bus's port as USB.
        if (n == busPort) {
            continue;
        }
        if (usb.IsConnected()) {
            usb.Disconnect();
        }
        if (usb.Connect(SerialPortMap::ComName(n), kSearchBaud) != 0) {
            continue;
        }
        DeviceRecord entry;
        entry.ComPort = static_cast<int16_t>(n);
        entry.Active = true;
        entry.Link = LinkType::Usb;
        std::array<uint8_t, kIdentifyReply> reply{};
        if (Exchange(entry, nullptr, 0, kCmdIdentify, reply) != 0) {
            continue;
        }
        DeviceRecord device = *DecodeIdentifyReply(reply);
        device.Link = LinkType::Usb;
        device.ComPort = static_cast<int16_t>(n);
        device.IpAddress = "USB";
        std::array<uint8_t, kHandshakeReply> handshake{};
        Exchange(entry, nullptr, 0, kCmdLinkHandshake, handshake);
        device.Active = false;
        found(device);
        if (usb.IsConnected()) {
            usb.Disconnect();
        }
        return;  // one USB device a search
    }
    if (usb.IsConnected()) {
        usb.Disconnect();
    }
}

bool DeviceSearch::ProbeRs485Id(int port, int id, const FoundDevice& found)
{
    // Ids that the table already uses are not probed.
    if (session_.Devices().IsRs485IdUsed(id)) {
        return false;
    }
    DeviceRecord entry;
    entry.ComPort = static_cast<int16_t>(port);
    entry.Active = true;
    entry.Link = LinkType::Rs485;
    entry.Rs485Id = static_cast<int16_t>(id);
    std::array<uint8_t, kIdentifyReply> reply{};
    if (Exchange(entry, nullptr, 0, kCmdIdentify, reply) != 0) {
        return false;
    }
    DeviceRecord device = *DecodeIdentifyReply(reply);
    device.Link = LinkType::Rs485;
    device.ComPort = static_cast<int16_t>(port);
    device.Rs485Id = static_cast<int16_t>(id);
    device.IpAddress = "RS-485 ID=" + FormatTwoDigits(id);
    std::array<uint8_t, kHandshakeReply> handshake{};
    Exchange(entry, nullptr, 0, kCmdLinkHandshake, handshake);
    device.Active = false;
    // Returns what the found callback returns; SearchRs485Bus uses that to decide whether a port
    // answered.
    return found(device);
}

void DeviceSearch::SearchRs485Bus(int first, int last, const FoundDevice& found)
{
    const DeviceTable& devices = session_.Devices();
    // With an RS-485 port already open, only its ids are probed and no other port is tried.
    if (const int open = devices.GetRs485Port(); open != 0) {
        for (int id = first; id <= last; ++id) {
            ProbeRs485Id(open, id, found);
        }
        return;
    }
    SerialLink& bus = session_.hub_.Rs485();
    const int usbPort = devices.GetUsbPort();
    for (int n = 1; n <= kHighestComPort; ++n) {
        if (n == usbPort) {
            continue;
        }
        if (bus.IsConnected()) {
            bus.Disconnect();
        }
        if (bus.Connect(SerialPortMap::ComName(n), kSearchBaud) != 0) {
            continue;
        }
        bool any = false;
        for (int id = first; id <= last; ++id) {
            // The probe comes before the OR, so every id in the range is probed even after one has
            // answered.
            any = ProbeRs485Id(n, id, found) || any;
        }
        if (any) {
            return;  // the bus stays open on the port that answered
        }
    }
    // No port answered, so the bus is closed.
    if (bus.IsConnected()) {
        bus.Disconnect();
    }
}

} // namespace olvo
