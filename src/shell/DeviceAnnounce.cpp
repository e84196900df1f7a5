/*
 * Turns a 26-byte LAN announcement into a model code, a 12-digit hex id and a trimmed name, after
 * checking the lead byte, the checksum at byte 25 and the model code. DeviceAnnounce then matches
 * the sender against the device table. A device in loader mode goes to the firmware loader. A
 * known id gets its address and name refreshed. A record at the same address is adopted or, after
 * a question, replaced. Anything else takes the first free slot. The disconnected list stops an id
 * from being offered again, and the removed list stops it from taking a slot by address.
 */
#include "shell/DeviceAnnounce.h"

#include "device/BitPacking.h"
#include "device/DeviceNames.h"
#include "device/FieldLayout.h"
#include "device/StartupTables.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"

namespace olvo {

namespace {


// The announced name, blank-padded, into the image only: the device keeps its own.
void WriteTileName(DeviceSession& session, int slot, std::string name)
{
    const auto bytes = PaddedName16(name);
    session.SetSettingsField(slot, SettingsFieldId::DeviceName, 0, bytes, WriteMode::ImageOnly);
}

bool KnownAnnounceModel(int code)
{
    return (code >= 0 && code <= 4) || (code >= 32 && code <= 36) || code == kLoaderModelCode;
}

bool InList(const StringPairList& list, const std::string& id)
{
    // The search starts at index 1, so the list's first entry is never matched. Only pairs tagged
    // "LAN" count.
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].first == id && list[i].second == "LAN") {
            return true;
        }
    }
    return false;
}

} // namespace

uint8_t AnnounceChecksum(const QByteArray& data)
{
    unsigned sum = 0;
    // Adds bytes 0..24, or fewer if the data is shorter. For example, a total of 0x1A3 gives 0xA3.
    for (int i = 0; i < kAnnounceSize - 1 && i < data.size(); ++i) {
        sum += static_cast<uint8_t>(data[i]);
    }
    return static_cast<uint8_t>(sum & 0xFF);
}

std::optional<DeviceAnnouncement> DecodeAnnouncement(const QByteArray& data)
{
    // The size test runs first, so the reads at bytes 2 and 25 stay inside the data.
    if (data.size() != kAnnounceSize || static_cast<uint8_t>(data[0]) != 0x90 ||
        static_cast<uint8_t>(data[25]) != AnnounceChecksum(data) || !KnownAnnounceModel(static_cast<uint8_t>(data[2]))) {
        return std::nullopt;
    }
    DeviceAnnouncement a;
    a.modelCode = static_cast<uint8_t>(data[2]);
    // Bytes 3..8 give six bytes, each written as two hex digits, for 12 in all.
    for (int i = 3; i <= 8; ++i) {
        a.uniqueId += ByteToHex2(static_cast<uint8_t>(data[i]));
    }
    // Bytes 9..24 hold the name, padded with blanks.
    std::string name(data.constData() + 9, 16);
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    a.name = name;
    return a;
}

AnnounceHandler::AnnounceHandler(ProcessorContext& context, AnnounceActions actions)
    : context_(context), actions_(std::move(actions))
{
}

int AnnounceHandler::Ask(const QString& text, bool question)
{
    // While this is set, DeviceAnnounce drops any announcement that arrives during the box.
    asking_ = true;
    const int answer = ShowMessage(text, QStringLiteral("LAN ") + Text("StrDeviceDiscovery"),
                                   question ? MessageIcon::None : MessageIcon::Information,
                                   question ? MessageButtons::YesNo : MessageButtons::Ok);
    asking_ = false;
    return answer;
}

void AnnounceHandler::Register(int slot, const QString& address, const DeviceAnnouncement& a)
{
    // Starts from the slot's current record and overwrites the link fields. The device becomes
    // present but not active, with its RS-485 id equal to the slot and no tile cell or window.
    DeviceRecord d = context_.session.Device(slot);
    d.Rs485Id = static_cast<int16_t>(slot);
    d.IpAddress = address.toStdString();
    d.ModelCode = static_cast<int16_t>(a.modelCode);
    d.Present = true;
    d.Active = false;
    d.ComPort = 0;
    d.TileCell = kNoSlot;
    d.TileCell2 = kNoSlot;
    d.TileWindow = kNoHandle;
    d.Link = LinkType::Lan;
    d.EditorOpen = false;
    d.UniqueId = a.uniqueId;
    d.Name = a.name;
    context_.session.SetDeviceRecord(slot, d);
}

void AnnounceHandler::ConnectDiscoveredDevice(int slot)
{
    // The busy flags are held only while the guard lives, that is, for the dialog call.
    BusyGuard busy = context_.session.Busy(BusyFlag::ConnectBusy | BusyFlag::PollHold | BusyFlag::DialogBusy);
    actions_.showConnectDialog(slot);
}

void AnnounceHandler::DeviceAnnounce(const QString& address, const QByteArray& data, int reachable)
{
    if (asking_ || context_.session.Links().DialogBusyFlag || context_.shell.wizardLinked) {
        return;
    }
    const std::optional<DeviceAnnouncement> decoded = DecodeAnnouncement(data);
    if (!decoded) {
        return;
    }
    const DeviceAnnouncement& a = *decoded;
    // The device table is the program's own record of what it found: no
    // request, and the tiles are refreshed by hand below.
    const DeviceTable& devices = context_.session.Devices();
    StringPairList& declined = context_.shell.disconnectedLanIds;
    StringPairList& removed = context_.shell.removedLanIds;
    const std::string ip = address.toStdString();
    // Slots run from 1 to kMaxDevices. If an active device already uses this address, there is
    // nothing to do.
    for (int d = 1; d <= kMaxDevices; ++d) {
        if (devices[d].Present && devices[d].Active && devices[d].IpAddress == ip) {
            return;
        }
    }
    const QString found = Text("StrFoundlc") + QStringLiteral(" ") + QString::fromStdString(a.name) +
                          QStringLiteral("@") + address + QStringLiteral(" (UDID:") +
                          QString::fromStdString(a.uniqueId);
    const QString crlf = QStringLiteral("\r\n");
    const QString connectBox = found + QStringLiteral(").") + crlf + Text("StrDoyouwanttoconnect");
    const QString continueBox = found + QStringLiteral("),") + crlf + Text("Strdoyouwanttocontinue");

    // An unreachable device is reported once and then declined. Handling still continues, and the
    // declined entry makes the known-id branch below update the record without asking.
    if (reachable == 0 && !InList(declined, a.uniqueId)) {
        bool connectedHere = false;
        for (int d = 1; d <= kMaxDevices; ++d) {
            connectedHere = connectedHere || (devices[d].Present && devices[d].UniqueId == a.uniqueId &&
                                              devices[d].Link == LinkType::Lan && devices[d].Active);
        }
        if (!connectedHere) {
            Ask(found + QStringLiteral(").") + crlf + Text("StrThedeviceisUNREACHABLE") + crlf +
                    Text("StrPleasecheckyournetworksettings") + QStringLiteral("."),
                false);
            AddStringPair(declined, a.uniqueId, "LAN");
        }
    }

    // Loader mode: the user is asked once. Both a refusal and a loader that did not restore
    // defaults decline the id.
    if (a.modelCode == kLoaderModelCode) {
        if (InList(declined, a.uniqueId)) {
            return;
        }
        if (Ask(continueBox, true) != kMessageYes) {
            AddStringPair(declined, a.uniqueId, "LAN");
            return;
        }
        BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
        const bool restored = actions_.showFirmwareLoader(address, QString::fromStdString(a.uniqueId));
        // Drops DialogBusy before recording the outcome.
        busy.Release();
        if (!restored) {
            AddStringPair(declined, a.uniqueId, "LAN");
        }
        return;
    }

    // A LAN device the table knows by its unique id.
    for (int s = 1; s <= kMaxDevices; ++s) {
        const DeviceRecord& known = devices[s];
        if (!known.Present || known.UniqueId != a.uniqueId || known.Link != LinkType::Lan) {
            continue;
        }
        if (known.Active) {
            return;
        }
        // Copies the slot's record with the announced address and name, then shows the tile
        // labels.
        const auto takeAnnounced = [&] {
            DeviceRecord taken = known;
            taken.UniqueId = a.uniqueId;
            taken.IpAddress = ip;
            taken.Name = a.name;
            context_.session.SetDeviceRecord(s, taken);
            actions_.showTileLabels(s);
        };
        if (InList(declined, a.uniqueId)) {
            takeAnnounced();
            return;
        }
        const int answer = Ask(continueBox, true);
        // The record takes the announced address whatever the answer.
        takeAnnounced();
        if (answer == kMessageYes) {
            ConnectDiscoveredDevice(s);
        } else {
            std::string name = known.Name;
            WriteTileName(context_.session, s, name);
            actions_.refreshDeviceTile(s);
            AddStringPair(declined, a.uniqueId, "LAN");
        }
        return;
    }

    // A removed id never takes a slot by address.
    if (InList(removed, a.uniqueId)) {
        return;
    }
    int target = 0;
    // First choice: a record at the same address with no id yet and the same model.
    for (int s = 1; s <= kMaxDevices && target == 0; ++s) {
        const DeviceRecord& d = devices[s];
        if (d.Present && d.IpAddress == ip && d.UniqueId.empty() && d.ModelCode == a.modelCode) {
            target = s;
        }
    }
    // Second choice: another device at this address with the same model, whose slot is reused. A
    // different model asks before replacing it, and a refusal both declines and removes the id.
    for (int s = 1; s <= kMaxDevices && target == 0; ++s) {
        const DeviceRecord& d = devices[s];
        if (!d.Present || d.IpAddress != ip || d.UniqueId == a.uniqueId) {
            continue;
        }
        if (d.ModelCode == a.modelCode) {
            target = s;
            break;
        }
        // kModelTable is read by the resident device's model code, to name it in the question.
        const QString model = QString::fromLatin1(kModelTable.at(static_cast<size_t>(d.ModelCode)).data(),
                                                  static_cast<qsizetype>(kModelTable.at(static_cast<size_t>(d.ModelCode)).size()));
        const QString replaceBox = found + QStringLiteral(").") + crlf + Text("StrthesameIPisalreadyusedby") +
                                   QStringLiteral(" ") + model + crlf + Text("StrDoyouwanttoremovethe") +
                                   QStringLiteral(" ") + model + QStringLiteral(" ") + Text("Strandinsertthe") +
                                   QStringLiteral(" ") + QString::fromStdString(a.name);
        if (Ask(replaceBox, true) != kMessageYes) {
            AddStringPair(declined, a.uniqueId, "LAN");
            AddStringPair(removed, a.uniqueId, "LAN");
            return;
        }
        // The device at the address goes; the new one is offered a free slot below.
        actions_.removeDevice(s);
        // target stays 0, so the free-slot search below places the new device.
        break;
    }

    if (target != 0) {
        // The question comes first, but the device is registered and its tile refreshed whatever
        // the answer.
        const int answer = Ask(connectBox, true);
        Register(target, address, a);
        std::string name = devices[target].Name;
        WriteTileName(context_.session, target, name);
        actions_.refreshDeviceTile(target);
        ConnectOrDecline(target, answer, a);
        return;
    }

    // With no free slot, the announcement is dropped without a box.
    const int slot = devices.FirstFreeDeviceSlot();
    if (slot == kNoSlot) {
        return;
    }
    const int answer = Ask(connectBox, true);
    RegisterNew(slot, address, a);
    ConnectOrDecline(slot, answer, a);
}

void AnnounceHandler::ConnectOrDecline(int slot, int answer, const DeviceAnnouncement& a)
{
    // A refusal adds the id to the disconnected list, so later announcements from it do not ask
    // again.
    if (answer == kMessageYes) {
        ConnectDiscoveredDevice(slot);
    } else {
        AddStringPair(context_.shell.disconnectedLanIds, a.uniqueId, "LAN");
    }
}

void AnnounceHandler::RegisterNew(int slot, const QString& address, const DeviceAnnouncement& a)
{
    Register(slot, address, a);
    // The new slot gets factory values after registration. The announced name then goes into the
    // image, and a cell and a tile are made for it.
    context_.session.ResetDeviceToFactory(slot);
    std::string name = a.name;
    WriteTileName(context_.session, slot, name);
    actions_.assignTileCell(slot);
    actions_.openDeviceTile(slot);
}

} // namespace olvo
