/*
 * Rules of the add-device dialog: picking a free RS-485 id, its caption, checking a request
 * against the devices already added, and filling the chosen slot. CheckAddDevice stops at the
 * first problem with a refusal key (and for an address out of range a suffix), else leaves the
 * address text and, for RS-485, the id. FillAddedDevice copies those two values from the check
 * into the slot and resets the slot's window and tile fields.
 */
#include "devicelist/AddDeviceRules.h"

#include "device/BitPacking.h"
#include "device/StartupTables.h"

namespace olvo {

int FirstFreeRs485Id(const DeviceTable& devices)
{
    // Ids run 1..kMaxDevices; 0 means every id is taken, and the caption shows it as "NONE".
    for (int id = 1; id <= kMaxDevices; ++id) {
        if (!devices.IsRs485IdUsed(id)) {
            return id;
        }
    }
    return 0;
}

QString Rs485IdCaption(int id)
{
    return id == 0 ? QStringLiteral("NONE") : QStringLiteral("ID = ") + QString::fromStdString(FormatTwoDigits(id));
}

namespace {

// A box holds an octet when it holds plain decimal digits (blanks around
// them allowed) of a value 0..255.
enum class Octet { Valid, NotANumber, OutOfRange };

Octet ParseOctet(const QString& box, int& value)
{
    const QString text = box.trimmed();
    // Text longer than nine characters counts as out of range without parsing, which also keeps
    // toInt within int range.
    if (text.isEmpty() || text.size() > 9) {
        return text.isEmpty() ? Octet::NotANumber : Octet::OutOfRange;
    }
    for (QChar c : text) {
        // isDigit also accepts non-ASCII digits, all of which lie above '9', so only 0..9 pass.
        if (!c.isDigit() || c.unicode() > '9') {
            return Octet::NotANumber;
        }
    }
    // Leading zeros are accepted: "007" gives 7.
    value = text.toInt();
    return value <= 255 ? Octet::Valid : Octet::OutOfRange;
}

} // namespace

AddDeviceCheck CheckAddDevice(const DeviceTable& devices, const AddDeviceRequest& request)
{
    AddDeviceCheck check;
    check.ipBoxes = request.ipBoxes;
    switch (request.link) {
    case LinkType::Usb:
        // Only one device per model over USB; slots 1..kMaxDevices are searched, not slot 0.
        for (int d = 1; d <= kMaxDevices; ++d) {
            const DeviceRecord& other = devices[d];
            if (other.Present && other.ModelCode == request.model && other.Link == LinkType::Usb) {
                check.refusalKey = QStringLiteral("StrDevicewithUSBisalreadyqdded");
                return check;
            }
        }
        check.addressText = "USB";
        return check;
    case LinkType::Rs485:
        // 0 is what FirstFreeRs485Id gives when no id is free, so it is refused here.
        if (request.rs485Id == 0) {
            check.refusalKey = QStringLiteral("StrInvalidID");
            return check;
        }
        if (devices.IsRs485IdUsed(request.rs485Id)) {
            check.refusalKey = QStringLiteral("StrDevicewithsameIDisalreadyadded");
            return check;
        }
        check.rs485Id = static_cast<int16_t>(request.rs485Id);
        check.addressText = "RS-485 ID=" + FormatTwoDigits(request.rs485Id);
        return check;
    case LinkType::Lan: {
        QStringList octets;
        // Boxes are checked in order; the first bad box refuses, with the boxes before it already
        // rewritten in the check.
        for (size_t i = 0; i < 4; ++i) {
            int value = 0;
            switch (ParseOctet(request.ipBoxes[i], value)) {
            case Octet::NotANumber:
                check.refusalKey = QStringLiteral("StrInvalidIPaddress");
                return check;
            case Octet::OutOfRange:
                // An address no device can have would only fail at connect.
                check.refusalKey = QStringLiteral("StrInvalidIPaddress");
                check.refusalSuffix = QStringLiteral(", Min=0 Max=255");
                return check;
            case Octet::Valid: break;
            }
            // The box is rewritten as the plain number, so "007" becomes "7".
            check.ipBoxes[i] = QString::number(value);
            octets.push_back(check.ipBoxes[i]);
        }
        check.addressText = octets.join(QLatin1Char('.')).toStdString();
        for (int d = 1; d <= kMaxDevices; ++d) {
            if (devices[d].Present && devices[d].IpAddress == check.addressText) {
                check.refusalKey = QStringLiteral("StrDevicewithIPaddressalreadyadded");
                return check;
            }
        }
        return check;
    }
    }
    return check;
}

void FillAddedDevice(DeviceTable& devices, int slot, const AddDeviceRequest& request, const AddDeviceCheck& check)
{
    DeviceRecord& d = devices[slot];
    d.Rs485Id = check.rs485Id;
    d.IpAddress = check.addressText;
    d.ModelCode = static_cast<int16_t>(request.model);
    d.Present = true;
    // A new device starts inactive, with no tile cell, window or open editor; its name is the
    // model's table entry, which is empty for codes 15..31.
    d.Active = false;
    d.TileCell = kNoSlot;
    d.TileCell2 = kNoSlot;
    d.TileWindow = kNoHandle;
    d.EditorWindow = kNoHandle;
    d.ComPort = 0;
    d.Link = request.link;
    d.EditorOpen = false;
    d.UniqueId.clear();
    d.Name = std::string(kModelTable.at(static_cast<size_t>(request.model)));
}

} // namespace olvo
