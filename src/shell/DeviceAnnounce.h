#pragma once
// LAN announcements: decoding and checking the 26 bytes a device answers the
// discovery broadcast with, and the handling that matches the device against
// the device table and, asking where needed, updates, adds, replaces or
// connects it.

#include "common/Hook.h"
#include "device/DeviceTable.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace olvo {

class ProcessorContext;

constexpr int kAnnounceSize = 26;
constexpr int kLoaderModelCode = 255;

struct DeviceAnnouncement {
    int modelCode = 0;
    std::string uniqueId;  // 12 upper-case hex digits
    std::string name;      // trailing blanks removed
};

// The checksum byte: the sum of bytes 0..24, modulo 256.
uint8_t AnnounceChecksum(const QByteArray& data);
// Nothing for anything but 26 bytes with 0x90 first, a known model code
// (0..4, 32..36, or 255 for a device in loader mode) and a right checksum.
std::optional<DeviceAnnouncement> DecodeAnnouncement(const QByteArray& data);

// What the handling does beyond the device table: the tiles, the connect
// dialog, the firmware loader window; the device list and the maintenance
// windows answer them.
struct AnnounceActions {
    std::function<void(int slot)> openDeviceTile = Unwired{"AnnounceActions::openDeviceTile"};
    std::function<void(int slot)> assignTileCell = Unwired{"AnnounceActions::assignTileCell"};
    std::function<void(int slot)> refreshDeviceTile = Unwired{"AnnounceActions::refreshDeviceTile"};
    // The tile's address and name labels show the record's texts.
    std::function<void(int slot)> showTileLabels = Unwired{"AnnounceActions::showTileLabels"};
    // The editor lets the device go, its record is cleared, its tile closes.
    std::function<void(int slot)> removeDevice = Unwired{"AnnounceActions::removeDevice"};
    // The connect dialog for the one device (the caller raises the busy flags).
    std::function<void(int slot)> showConnectDialog = Unwired{"AnnounceActions::showConnectDialog"};
    // The loader window for address and unique id; true when it restored defaults.
    std::function<bool(const QString& address, const QString& uniqueId)> showFirmwareLoader =
        Unwired{"AnnounceActions::showFirmwareLoader"};
};

class AnnounceHandler {
public:
    AnnounceHandler(ProcessorContext& context, AnnounceActions actions);

    // UDP_DeviceAnnounce: one announcement from `address`; reachable 0 means
    // this computer cannot reach the device.
    void DeviceAnnounce(const QString& address, const QByteArray& data, int reachable);
    // ConnectDiscoveredDevice: the connect dialog for the slot under the busy flags.
    void ConnectDiscoveredDevice(int slot);

private:
    int Ask(const QString& text, bool question);
    void Register(int slot, const QString& address, const DeviceAnnouncement& a);
    // Register, then the curves, factory values, padded name, a cell and a tile.
    void RegisterNew(int slot, const QString& address, const DeviceAnnouncement& a);
    // Yes connects the registered device; no keeps it from being offered again.
    void ConnectOrDecline(int slot, int answer, const DeviceAnnouncement& a);

    ProcessorContext& context_;
    AnnounceActions actions_;
    // A box of this handling is up: a second announcement must not take the
    // slot the first one has chosen.
    bool asking_ = false;
};

} // namespace olvo
