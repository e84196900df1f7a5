#include "devicelist/ConnectSequence.h"

#include "device/BitPacking.h"
#include "device/CommonHelpers.h"
#include "device/DeviceLookup.h"
#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "device/WorkRecordOps.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"

#include <utility>

namespace olvo {

namespace {

QString Text(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

constexpr int kRecallKeepInputMutes = 0;
constexpr int kRecallKeepOutputMutes = 2;
constexpr int kRecallMuteOutputs = 3;
constexpr int kRecallKeepLinks = 4;
constexpr uint8_t kCmdProgramWritten = 30;

// The image of a device as a failed read must leave it.
struct ImageSnapshot {
    DeviceSettings settings;
    ParameterRecord parameters;
    DeviceWorkRecord work;
    std::string firmware;
};

} // namespace

QString ConnectMessageKey(ConnectCode code)
{
    switch (code) {
    case ConnectCode::UsbInUse: return QStringLiteral("StrUSBalreadyused");
    case ConnectCode::NotFoundSerial:
    case ConnectCode::LanOpenFailed: return QStringLiteral("StrDevicenotfound");
    case ConnectCode::ModelMismatch: return QStringLiteral("StrDevicemismatch");
    case ConnectCode::TransferFailed: return QStringLiteral("StrCommunicationproblem");
    case ConnectCode::Ok:
    case ConnectCode::Declined: break;
    }
    return {};
}

void MergeImageSettings(const DeviceSettings& image, DeviceSettings& device)
{
    const auto take = [&](int first, int last) {
        for (int b = first; b <= last; ++b) {
            device[b] = image[b];
        }
    };
    take(3, 18);   // name
    take(47, 48);  // user-mode function locks
    take(55, 55);  // GUI lock
    take(57, 59);  // panel lock, recall mode, byte 59
    take(64, 91);  // generator, per-input values, group bits
}

void ApplyRecallMode(uint8_t bits, const ParameterRecord& device, ParameterRecord& image)
{
    const int inputMutes = param::InputMuteMask.record;
    const int outputMutes = param::OutputMuteMask.record;
    if (GetBit(kRecallKeepInputMutes, bits) == 1) {
        image[inputMutes] = device[inputMutes];
    }
    if (GetBit(kRecallMuteOutputs, bits) == 1) {
        image[outputMutes] = 255;
    } else if (GetBit(kRecallKeepOutputMutes, bits) == 1) {
        image[outputMutes] = device[outputMutes];
    }
    if (GetBit(kRecallKeepLinks, bits) == 1) {
        for (int b = param::InputLinkMask.record; b <= param::OutputGainLinkMask.record; ++b) {
            image[b] = device[b];
        }
    }
}

DeviceConnector::DeviceConnector(ProcessorContext& context) : context_(context) {}

int DeviceConnector::Transact(int slot, uint8_t command, const std::array<uint8_t, 8>& params)
{
    return CodeOf(context_.session.SendCommand(slot, command, params));
}

void DeviceConnector::ReleaseLink(int slot)
{
    Transact(slot, kCmdLinkHandshake, {});
    DeviceRecord& device = context_.session.MutableDevices()[slot];
    LinkHub& links = context_.session.MutableLinks();
    if (links.Lan().IsConnected(slot)) {
        links.Lan().Close(slot);
    }
    if (device.Link == LinkType::Usb) {
        if (links.Usb().IsConnected()) {
            links.Usb().Disconnect();
        }
        device.ComPort = 0;
    } else if (device.Link == LinkType::Rs485 && context_.session.Devices().CountRs485Devices() < 2) {
        links.Rs485().Disconnect();
        device.ComPort = 0;
    }
    device.Active = false;
}

bool DeviceConnector::OpenLink(int slot)
{
    DeviceRecord& device = context_.session.MutableDevices()[slot];
    switch (device.Link) {
    case LinkType::Lan: {
        device.Active = true;
        LanLink& lan = context_.session.MutableLinks().Lan();
        if (lan.IsConnected(slot)) {
            return true;
        }
        if (lan.Connect(slot, QString::fromStdString(device.IpAddress), kLanConnectTimeoutMs) == 0) {
            return true;
        }
        result_ = ConnectCode::LanOpenFailed;
        return false;
    }
    case LinkType::Usb:
        // One USB device at a time; then the port is found as for RS-485.
        for (int d = 1; d <= kMaxDevices; ++d) {
            const DeviceRecord& other = context_.session.Device(d);
            if (other.Present && other.Link == LinkType::Usb && other.Active) {
                result_ = ConnectCode::UsbInUse;
                return false;
            }
        }
        [[fallthrough]];
    case LinkType::Rs485: {
        device.Active = true;
        const int port = context_.session.FindSerialDevice(slot);
        if (port == 0) {
            result_ = ConnectCode::NotFoundSerial;
            return false;
        }
        device.ComPort = static_cast<int16_t>(port);
        return true;
    }
    }
    return false;
}

bool DeviceConnector::SendConnectDevice(int slot, ConnectDirection direction)
{
    DeviceRecord& device = context_.session.MutableDevices()[slot];
    if (!device.Present || device.Active) {
        return true;
    }
    result_ = ConnectCode::Ok;
    context_.session.MutableLinks().SuspendDeviceSend = false;
    if (!OpenLink(slot)) {
        return false;
    }
    device.Active = true;
    if (Transact(slot, kCmdIdentify, {}) != 0 || !device.Active) {
        result_ = ConnectCode::TransferFailed;  // the link layer has let the device go
        return false;
    }
    const ReplyBuffer& reply = context_.session.LastReply();
    if (reply[12] != device.ModelCode) {
        result_ = ConnectCode::ModelMismatch;
        ReleaseLink(slot);
        return false;
    }
    std::string uniqueId;
    for (int i = 6; i <= 11; ++i) {
        uniqueId += ByteToHex2(reply[static_cast<size_t>(i)]);
    }
    std::string name(reinterpret_cast<const char*>(reply.data() + 13), 16);
    name = TrimBlanks(name);
    if (!device.UniqueId.empty() && device.UniqueId != uniqueId) {
        SerialLink& usb = context_.session.MutableLinks().Usb();
        if (device.Link == LinkType::Usb && usb.IsConnected()) {
            usb.Disconnect();
        }
        const int answer = ShowMessage(Text("StrFounddevicewithdifferentUniqueID") + QStringLiteral(",\r\n") +
                                           Text("Strdoyouwanttocontinue"),
                                       Text("StrConnect"), MessageIcon::None, MessageButtons::YesNo);
        if (answer == kMessageNo) {
            result_ = ConnectCode::Declined;
            ReleaseLink(slot);
            return false;
        }
    }
    device.Present = true;
    device.Active = true;
    device.UniqueId = uniqueId;
    device.Name = name;

    const bool done = direction == ConnectDirection::ReadDevice ? ReadPath(slot) : WritePath(slot);
    if (!done) {
        return false;
    }
    context_.shell.deviceUsageLocked[static_cast<size_t>(slot)] = false;
    // The link layer needed the device active all along; the windows hear
    // of it now that it is connected and transferred.
    device.Active = false;
    context_.session.SetConnected(slot, true);
    return true;
}

bool DeviceConnector::WritePath(int slot)
{
    bool locked = false;
    for (int bit = 0; bit < 16 && !locked; ++bit) {
        locked = IsProgramFunctionLocked(context_.session.Images(), slot, bit) == 1;
    }
    if (!locked) {
        // Into the spare record: the device's own image is not touched.
        DeviceMemory memory = context_.session.Memory();
        if (!memory.ReadSettingsRecord(slot, kSpareRecord)) {
            result_ = ConnectCode::TransferFailed;
            return false;
        }
        readSettings = context_.session.MutableImages().SpareSettings();
        const uint8_t high = readSettings.At(SettingsFieldId::UserLockMask, 0);
        const uint8_t low = readSettings.At(SettingsFieldId::UserLockMask, 1);
        for (int bit = 0; bit < 16 && !locked; ++bit) {
            locked = GetBit32(bit, 0, 0, high, low) == 1;
        }
    }
    if (!locked) {
        if (writeAllParameter(slot)) {
            return true;
        }
        result_ = ConnectCode::TransferFailed;
        return false;
    }
    const DeviceRecord& device = context_.session.Device(slot);
    const QString crlf = QStringLiteral("\r\n");
    const int answer = ShowMessage(
        Text("StrDeviceLC") + QStringLiteral(": ") + QString::fromStdString(device.Name) + QStringLiteral(" - ") +
            QString::fromStdString(device.IpAddress) + crlf + Text("StrThecurrentsettingsislocked") +
            QStringLiteral(", ") + Text("StrCantloadLC") + crlf + Text("StrReadcurrentsettingsfromDevice") +
            QStringLiteral(", ") + Text("Strdoyouwanttocontinue"),
        Text("StrLoadcurrentsettingstoDevice"), MessageIcon::None, MessageButtons::YesNo);
    if (answer == kMessageNo) {
        result_ = ConnectCode::Declined;
        ReleaseLink(slot);
        return false;
    }
    return ReadPath(slot);
}

bool DeviceConnector::ReadPath(int slot)
{
    DeviceSession& session = context_.session;
    const ImageSnapshot before{session.Settings(slot), session.Parameters(slot), session.Work(slot),
                               context_.session.MutableLinks().FirmwareVersionText[static_cast<size_t>(slot)]};
    const bool read = context_.session.ReadDeviceImages(slot) && context_.session.Device(slot).Active;
    if (read) {
        for (int o = 0; o < kMaxOutputs; ++o) {
            session.SetWorkWord(slot, WorkWord::OutputMark, o, 0);
        }
        return true;
    }
    // Half a device is worse than the image the user had: put it back.
    context_.session.ReplaceImages(slot, kImageAll, kFromConnect, [&](DeviceImages& restored) {
        restored.Settings(slot) = before.settings;
        restored.Parameters(slot) = before.parameters;
        restored.Work(slot) = before.work;
    });
    context_.session.MutableLinks().FirmwareVersionText[static_cast<size_t>(slot)] = before.firmware;
    const DeviceRecord& device = context_.session.Device(slot);
    if (device.Link == LinkType::Lan) {
        AddStringPair(context_.shell.disconnectedLanIds, device.UniqueId, "LAN");
    }
    result_ = ConnectCode::TransferFailed;
    return false;
}

bool DeviceConnector::writeAllParameter(int slot)
{
    // Record by record through the transfers; the windows hear of the new
    // images once, below.
    DeviceImages& images = context_.session.MutableImages();
    DeviceMemory memory = context_.session.Memory();
    const int inputs = context_.session.Devices().GetInputCount(slot);
    const int outputs = context_.session.Devices().GetOutputCount(slot);
    bool ok = memory.ReadSettingsRecord(slot, kSpareRecord);
    if (!ok) {
        return false;
    }
    readSettings = images.SpareSettings();
    MergeImageSettings(images.Settings(slot), readSettings);
    images.Settings(slot) = readSettings;
    ok = memory.WriteSettingsRecord(slot, kOwnRecord);
    ok = ok && memory.ReadParameterRecord(slot, kSpareRecord);
    if (!ok) {
        return false;
    }
    readParameters = images.SpareParameters();
    ApplyRecallMode(images.Settings(slot).At(SettingsFieldId::RecallMode), readParameters, images.Parameters(slot));
    ok = memory.WriteParameterRecord(slot, kOwnRecord);
    const ParameterRecord& record = images.Parameters(slot);
    for (int i = 0; i < inputs && ok; ++i) {
        const uint8_t mode = record[param::InputEqMode.record + i];
        if (mode == 2 || mode == 3) {
            ok = memory.WriteChannelFir(slot, i);
        }
    }
    // The taps of an output's crossover FIR are held in the work record as
    // last designed; they go to the device as they are.
    for (int o = 0; o < outputs && ok; ++o) {
        const uint8_t mode = record[param::OutputXoverMode.record + o];
        if (mode >= 1 && mode <= 3) {
            ok = memory.WriteChannelFir(slot, kFirstOutputChannel + o);
        }
    }
    images.Work(slot).OutputMarkFlags.fill(0);
    // The image now holds the device's own settings beside the program's.
    context_.session.NotifyImagesReplaced(slot, kImageSettings | kImageParameters, kFromConnect);
    if (!ok || Transact(slot, kCmdProgramWritten, {}) != 0 || !context_.session.Device(slot).Active) {
        return false;
    }
    StoreParameterOfTheGroup(slot);
    return context_.session.Device(slot).Active;
}

void DeviceConnector::StoreParameterOfTheGroup(int slot) { context_.session.SyncDeviceGroups(slot); }

void DeviceConnector::LoadLockedParamFromDevice(int slot)
{
    // Byte by byte from the last read; the windows hear of it once, at the end.
    DeviceImages& images = context_.session.MutableImages();
    if (HasAdminAccess(images, context_.passwords, slot) == 1) {
        return;
    }
    ParameterRecord& image = images.Parameters(slot);
    const int inputs = context_.session.Devices().GetInputCount(slot);
    const int outputs = context_.session.Devices().GetOutputCount(slot);
    const auto copy = [&](int b) { image[b] = readParameters[b]; };
    const auto copyBit = [&](int b, int bit) {
        uint8_t v = image[b];
        SetBit(bit, GetBit(bit, readParameters[b]), v);
        image[b] = v;
    };
    const auto perInput = [&](std::initializer_list<int> bases) {
        for (int base : bases) {
            for (int i = 0; i < inputs; ++i) {
                copy(base + i);
            }
        }
    };
    const auto perOutput = [&](std::initializer_list<int> bases) {
        for (int base : bases) {
            for (int o = 0; o < outputs; ++o) {
                copy(base + o);
            }
        }
    };
    const auto locked = [&](int bit) { return IsFunctionLocked(images, slot, bit) == 1; };
    if (locked(7)) {
        perInput({81, 779, 783, 707, 711});
        for (int i = 0; i < inputs; ++i) {
            copyBit(787, i);
            copyBit(706, i);
            for (int k = 0; k < 16; ++k) {
                copy(715 + 4 * k + i);
            }
            for (int b = 0; b < 31; ++b) {
                for (int base : {86, 210, 334, 458, 582}) {
                    copy(base + 4 * b + i);
                }
            }
        }
        copy(85);
    }
    if (locked(0)) {
        perOutput({1638, 1646, 1654});
    }
    if (locked(1)) {
        perOutput({1582, 1590, 1598, 1606, 1614, 1622});
    }
    if (locked(2)) {
        perOutput({1662});
    }
    if (locked(3)) {
        perOutput({954, 1283, 1291, 1299, 1307, 1315, 1323, 1331, 1339, 1347, 1355, 1365, 1373, 1509, 1517, 1526,
                   1534, 1542, 1550, 1558, 1566, 1574});
        for (int o = 0; o < outputs; ++o) {
            for (int k = 0; k < 16; ++k) {
                copy(1381 + 8 * k + o);
            }
            copyBit(1363, o);
            copyBit(1364, o);
            context_.session.SetDefaultChannelName(slot, kFirstOutputChannel + o);
            for (int base : {963, 1027, 1091, 1155, 1219}) {
                for (int b = 0; b < 8; ++b) {
                    copy(base + 8 * b + o);
                }
            }
        }
        copy(1525);
        copy(962);
    }
    if (locked(4)) {
        perOutput({929, 937, 945});
    }
    if (locked(5)) {
        copy(953);
        perOutput({913, 921});
    }
    if (locked(6)) {
        for (int o = 0; o < outputs; ++o) {
            for (int i = 0; i < 4; ++i) {
                copy(832 + 8 * i + o);
            }
            for (int k = 0; k < 8; ++k) {
                copy(1678 + 8 * k + o);
            }
        }
    }
    context_.session.NotifyImagesReplaced(slot, kImageParameters | kImageWork, kFromEdit);
}

} // namespace olvo
