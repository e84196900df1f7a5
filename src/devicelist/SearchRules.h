#pragma once
// The device search's rules without its dialog: the corrections of the
// address boxes, the host list of a LAN scan and the table the found devices
// go into (the search itself: session/DeviceSearch.h).

#include "device/DeviceTable.h"
#include "session/DeviceSearch.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace olvo {

// Boxes 0..3 the start address, 4..7 the end address. After box `index`
// changed: its number is kept in range and the end address follows the
// start as the search dialog does. A box that holds no number is left alone.
void CorrectAddressBox(std::array<QString, 8>& boxes, int index);

// The hosts prefix.first .. prefix.last (last octets), without addresses a
// present device already has. Nothing when an octet is not a number.
std::optional<QStringList> BuildHostList(const std::array<QString, 8>& boxes, const DeviceTable& devices);

// FoundDeviceTable: entries 0..32; a search that finds more keeps the first 33.
class FoundDevices {
public:
    FoundDevices();
    // Adds the entry; false (and nothing stored) when the table is full.
    bool Add(const DeviceRecord& entry);
    int Count() const { return count_; }
    const std::array<DeviceRecord, kDeviceSlots>& Table() const { return table_; }

private:
    std::array<DeviceRecord, kDeviceSlots> table_{};
    int count_ = 0;
};

} // namespace olvo
