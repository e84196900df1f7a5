#pragma once
// The device search over the session's links: identifies every device that
// answers on the USB serial ports, on the RS-485 bus over a range of bus ids
// or at a LAN address, and hands each one found to the caller's table. It
// runs without windows; the search dialog shows its progress.

#include "device/DeviceTable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace olvo {

class DeviceSession;
class LanLink;

constexpr int kSearchIdentifyTimeoutMs = 300;
constexpr int kSearchHandshakeTimeoutMs = 6000;
constexpr int kScanHostTimeoutMs = 500;
constexpr int kProbeConnectTimeoutMs = 1000;
constexpr int kScanWatchdogMs = 10000;
constexpr int kSearchBaud = 115200;

// A found device from an identify reply (30 bytes): nothing unless byte 4
// is 0x90.
std::optional<DeviceRecord> DecodeIdentifyReply(std::span<const uint8_t> reply);

// Takes a found device; false when the caller's table is full.
using FoundDevice = std::function<bool(const DeviceRecord& found)>;

class DeviceSearch {
public:
    explicit DeviceSearch(DeviceSession& session) : session_(session) {}

    // The USB ports but the bus's, one device at most; nothing while a
    // device of the table holds a USB port.
    void SearchUsbPorts(const FoundDevice& found);
    // Bus ids first..last not yet in the table, on the bus port already open
    // for a device of the table, else port by port until one answers (the
    // bus then stays open on it).
    void SearchRs485Bus(int first, int last, const FoundDevice& found);
    // The device at `host`, through the search's own LAN link `probe` on its
    // connection `probeSlot`; false when nothing answered there.
    bool ProbeLanHost(LanLink& probe, int probeSlot, const QString& host, const FoundDevice& found);

private:
    bool ProbeRs485Id(int port, int id, const FoundDevice& found);
    // One exchange with a found entry (serial) or a LAN probe; 0 ok, -1 failed.
    int Exchange(DeviceRecord& target, LanLink* probe, int probeSlot, uint8_t command, std::span<uint8_t> reply);

    DeviceSession& session_;
    uint8_t address_ = 0;  // learnt from the last identify reply
};

} // namespace olvo
