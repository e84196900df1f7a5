/*
 * Keeps the start and end address boxes consistent as the user edits them, turns them into the
 * list of LAN hosts not yet known, and collects found devices in a fixed-size table in the order
 * they arrive.
 */
#include "devicelist/SearchRules.h"

#include "device/BitPacking.h"
#include "device/FieldLayout.h"

namespace olvo {

namespace {

std::optional<int> Number(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Only a box holding a number is changed; any other box is left as typed.
void Clamp(QString& box, int low, int high)
{
    if (const auto v = Number(box)) {
        if (*v < low) {
            box = QString::number(low);
        } else if (*v > high) {
            box = QString::number(high);
        }
    }
}

} // namespace

void CorrectAddressBox(std::array<QString, 8>& b, int index)
{
    if (index < 0 || index > 7 || !Number(b[static_cast<size_t>(index)])) {
        return;
    }
    switch (index) {
    // Box 0 is also the end's first octet: for example 300 becomes 223 in both boxes.
    case 0:
        Clamp(b[0], 1, 223);
        b[4] = b[0];
        break;
    case 1:
    case 2:
        Clamp(b[static_cast<size_t>(index)], 0, 255);
        b[static_cast<size_t>(index + 4)] = b[static_cast<size_t>(index)];
        break;
    // The start's last octet may not pass the end: a start of 300 becomes 254, and an end of 100,
    // or an end that is not a number, is raised to 254.
    case 3:
        Clamp(b[3], 1, 254);
        if (const auto end = Number(b[7]); !end || *Number(b[3]) > *end) {
            b[7] = b[3];
        }
        break;
    // Box 7 may not fall below the start: an end of 5 with a start of 20 becomes 20.
    case 7:
        Clamp(b[7], 1, 254);
        if (const auto start = Number(b[3]); start && *Number(b[7]) < *start) {
            b[7] = b[3];
        }
        break;
    default: break;
    }
}

std::optional<QStringList> BuildHostList(const std::array<QString, 8>& b, const DeviceTable& devices)
{
    std::array<int, 4> start{};
    for (size_t i = 0; i < 4; ++i) {
        const auto v = Number(b[i]);
        if (!v) {
            return std::nullopt;
        }
        start[i] = *v;
    }
    const auto last = Number(b[7]);
    if (!last) {
        return std::nullopt;
    }
    const QString prefix = QStringLiteral("%1.%2.%3.").arg(start[0]).arg(start[1]).arg(start[2]);
    QStringList hosts;
    for (int octet = std::max(start[3], 0); octet <= std::min(*last, 255); ++octet) {
        const QString host = prefix + QString::number(octet);
        bool known = false;
        for (int d = 1; d <= kMaxDevices && !known; ++d) {
            known = devices[d].Present && devices[d].IpAddress == host.toStdString();
        }
        if (!known) {
            hosts.push_back(host);
        }
    }
    return hosts;
}

FoundDevices::FoundDevices()
{
    for (DeviceRecord& entry : table_) {
        entry.Link = static_cast<LinkType>(255);
        entry.ComPort = 0;
        entry.ModelCode = 0;
        entry.Present = false;
        entry.UniqueId.clear();
    }
}

bool FoundDevices::Add(const DeviceRecord& entry)
{
    if (count_ >= kDeviceSlots) {
        return false;
    }
    table_[static_cast<size_t>(count_++)] = entry;
    return true;
}

} // namespace olvo
