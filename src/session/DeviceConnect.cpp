/*
 * Runs one device's connect. OpenLink takes up the LAN, USB or RS-485 link, and Connect then
 * identifies the device and checks its model and unique id. ReadPath or WritePath then transfers
 * the device whole. WritePath checks the function locks of both the image and the device's own
 * settings: with none set, WriteWholeDevice merges the settings, applies the recall mode and
 * writes the records and FIR taps; with a lock set, the caller may choose to read the device
 * instead. ReadPath keeps copies of the images and the firmware text so that a failed read can be
 * put back. Each failure in Connect clears the device's Active flag through its failed lambda.
 */
#include "session/DeviceConnect.h"

#include "device/BitPacking.h"
#include "device/CommonHelpers.h"
#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "session/DeviceSession.h"

#include <string>

namespace olvo {

namespace {

// Bit positions in the settings' recall-mode byte, as ApplyRecallMode tests them.
constexpr int kRecallKeepInputMutes = 0;
constexpr int kRecallKeepOutputMutes = 2;
constexpr int kRecallMuteOutputs = 3;
constexpr int kRecallKeepLinks = 4;

} // namespace

void MergeImageSettings(const DeviceSettings& image, DeviceSettings& device)
{
    // Fields first..last, which follow each other in memory.
    const auto take = [&](SettingsFieldId first, SettingsFieldId last) {
        // The copy runs from the first field's offset to the end of the last field's full width;
        // for example, a single field at offset 40 of width 16 copies bytes 40..55.
        for (int b = SettingsOffset(first); b < SettingsOffset(last) + SettingsWidth(last); ++b) {
            device[b] = image[b];
        }
    };
    // Every settings byte not taken here stays as the device's settings record holds it.
    take(SettingsFieldId::DeviceName, SettingsFieldId::DeviceName);
    take(SettingsFieldId::UserLockMask, SettingsFieldId::UserLockMask);  // user-mode function locks
    take(SettingsFieldId::GuiLock, SettingsFieldId::GuiLock);
    take(SettingsFieldId::PanelLock, SettingsFieldId::SpareByte);        // panel lock, recall mode, byte 59
    take(SettingsFieldId::GeneratorOn, SettingsFieldId::GroupBits);      // generator, per-input values, group bits
}

void ApplyRecallMode(uint8_t bits, const ParameterRecord& device, ParameterRecord& image)
{
    // Each mute mask is one byte at its field's record offset.
    const int inputMutes = param::InputMuteMask.record;
    const int outputMutes = param::OutputMuteMask.record;
    if (GetBit(kRecallKeepInputMutes, bits) == 1) {
        image[inputMutes] = device[inputMutes];
    }
    // When both bits are set, muting all outputs wins over keeping the device's output mutes; 255
    // sets every bit of the mask.
    if (GetBit(kRecallMuteOutputs, bits) == 1) {
        image[outputMutes] = 255;
    } else if (GetBit(kRecallKeepOutputMutes, bits) == 1) {
        image[outputMutes] = device[outputMutes];
    }
    if (GetBit(kRecallKeepLinks, bits) == 1) {
        // Copies every byte from the input link mask through the output gain link mask, in record
        // order.
        for (int b = param::InputLinkMask.record; b <= param::OutputGainLinkMask.record; ++b) {
            image[b] = device[b];
        }
    }
}

void DeviceConnect::ReleaseLink(int slot)
{
    // The handshake goes out before any link is closed, while the link can still carry it.
    session_.SendCommand(slot, kCmdLinkHandshake, {});
    DeviceRecord& device = session_.devices_[slot];
    LinkHub& links = session_.hub_;
    if (links.Lan().IsConnected(slot)) {
        links.Lan().Close(slot);
    }
    if (device.Link == LinkType::Usb) {
        if (links.Usb().IsConnected()) {
            links.Usb().Disconnect();
        }
        device.ComPort = 0;
    } else if (device.Link == LinkType::Rs485 && session_.devices_.CountRs485Devices() < 2) {
        links.Rs485().Disconnect();
        device.ComPort = 0;
    }
    device.Active = false;
}

bool DeviceConnect::OpenLink(int slot, ConnectOutcome& outcome)
{
    DeviceRecord& device = session_.devices_[slot];
    switch (device.Link) {
    case LinkType::Lan: {
        // Active is set before the link is tried, and Connect's failed path clears it again if
        // opening fails.
        device.Active = true;
        LanLink& lan = session_.hub_.Lan();
        if (lan.IsConnected(slot)) {
            return true;
        }
        // A connect result of 0 is success; any other value is reported as LanOpenFailed.
        if (lan.Connect(slot, QString::fromStdString(device.IpAddress), session_.settings_.deviceTcpPort,
                        kLanConnectTimeoutMs) == 0) {
            return true;
        }
        outcome.code = ConnectCode::LanOpenFailed;
        return false;
    }
    case LinkType::Usb:
        // One USB device at a time; then the port is found as for RS-485.
        for (int d = 1; d <= kMaxDevices; ++d) {
            const DeviceRecord& other = session_.Device(d);
            if (other.Present && other.Link == LinkType::Usb && other.Active) {
                outcome.code = ConnectCode::UsbInUse;
                return false;
            }
        }
        [[fallthrough]];
    case LinkType::Rs485: {
        device.Active = true;
        const int port = session_.FindSerialDevice(slot);
        // A port of 0 means no serial port was found for this slot.
        if (port == 0) {
            outcome.code = ConnectCode::NotFoundSerial;
            return false;
        }
        device.ComPort = static_cast<int16_t>(port);
        return true;
    }
    }
    return false;
}

ConnectOutcome DeviceConnect::Connect(int slot, ConnectDirection direction, const ConnectQuestions& questions)
{
    ConnectOutcome outcome;
    DeviceRecord& device = session_.devices_[slot];
    // Nothing is transferred here, so transferred stays false while connected is reported true.
    if (!device.Present || device.Active) {
        outcome.connected = true;
        return outcome;
    }
    outcome.transferred = true;
    const auto failed = [&] {
        // The link layer needed the device active while it was taken up.
        session_.devices_[slot].Active = false;
        outcome.connected = false;
        return outcome;
    };
    session_.hub_.SuspendDeviceSend = false;
    if (!OpenLink(slot, outcome)) {
        return failed();
    }
    device.Active = true;
    // The Active check catches the link layer letting the device go during the exchange, even when
    // the send itself reported Ok.
    if (session_.SendCommand(slot, kCmdIdentify, {}) != RequestResult::Ok || !device.Active) {
        outcome.code = ConnectCode::TransferFailed;  // the link layer has let the device go
        return failed();
    }
    const ReplyBuffer& reply = session_.LastReply();
    // The identify reply as read here: bytes 6..11 are the unique id, byte 12 is the model code,
    // and bytes 13..28 are the blank-padded name.
    if (reply[12] != device.ModelCode) {
        outcome.code = ConnectCode::ModelMismatch;
        ReleaseLink(slot);
        return failed();
    }
    std::string uniqueId;
    for (int i = 6; i <= 11; ++i) {
        uniqueId += ByteToHex2(reply[static_cast<size_t>(i)]);
    }
    std::string name(reinterpret_cast<const char*>(reply.data() + 13), 16);
    name = TrimBlanks(name);
    // An empty stored id accepts whichever device answers; only a differing non-empty id raises
    // the question.
    if (!device.UniqueId.empty() && device.UniqueId != uniqueId) {
        SerialLink& usb = session_.hub_.Usb();
        if (device.Link == LinkType::Usb && usb.IsConnected()) {
            usb.Disconnect();
        }
        if (!questions.continueWithOtherDevice(slot)) {
            outcome.code = ConnectCode::Declined;
            ReleaseLink(slot);
            return failed();
        }
    }
    device.Present = true;
    device.Active = true;
    device.UniqueId = uniqueId;
    device.Name = name;

    const bool done =
        direction == ConnectDirection::ReadDevice ? ReadPath(slot, outcome) : WritePath(slot, questions, outcome);
    if (!done) {
        return failed();
    }
    // The windows hear of it now that it is connected and transferred.
    session_.devices_[slot].Active = false;
    session_.SetConnected(slot, true);
    outcome.connected = true;
    return outcome;
}

bool DeviceConnect::WritePath(int slot, const ConnectQuestions& questions, ConnectOutcome& outcome)
{
    bool locked = false;
    // The scan stops at the first of the 16 lock bits set in the image's program.
    for (int bit = 0; bit < 16 && !locked; ++bit) {
        locked = IsProgramFunctionLocked(session_.Images(), slot, bit) == 1;
    }
    if (!locked) {
        // Into the spare record: the device's own image is not touched.
        if (!session_.Memory().ReadSettingsRecord(slot, kSpareRecord)) {
            outcome.code = ConnectCode::TransferFailed;
            return false;
        }
        const DeviceSettings& read = session_.images_.SpareSettings();
        // The device's user lock mask is two bytes, high then low, tested as 16 bits.
        const uint8_t high = read.At(SettingsFieldId::UserLockMask, 0);
        const uint8_t low = read.At(SettingsFieldId::UserLockMask, 1);
        for (int bit = 0; bit < 16 && !locked; ++bit) {
            locked = GetBit32(bit, 0, 0, high, low) == 1;
        }
    }
    if (!locked) {
        // With no lock on either side, the image is written.
        if (WriteWholeDevice(slot)) {
            return true;
        }
        outcome.code = ConnectCode::TransferFailed;
        return false;
    }
    if (!questions.readLockedDevice(slot)) {
        outcome.code = ConnectCode::Declined;
        ReleaseLink(slot);
        return false;
    }
    // A locked device that the caller agrees to read goes through the same read as a ReadDevice
    // connect.
    return ReadPath(slot, outcome);
}

bool DeviceConnect::ReadPath(int slot, ConnectOutcome& outcome)
{
    DeviceSession& session = session_;
    ImageSet before;
    // Copies of all three images are taken before the read overwrites them.
    before.settings = session.Settings(slot);
    before.parameters = session.Parameters(slot);
    before.work = session.Work(slot);
    const std::string firmware = session.hub_.FirmwareVersionText[static_cast<size_t>(slot)];
    const bool read = session.ReadDeviceImages(slot) && session.Device(slot).Active;
    if (read) {
        for (int o = 0; o < kMaxOutputs; ++o) {
            // A successful read clears every output's mark word.
            session.SetWorkWord(slot, WorkWord::OutputMark, o, 0);
        }
        return true;
    }
    // Half a device is worse than the image the user had: put it back.
    session.ReplaceImages(slot, kFromConnect, std::move(before));
    session.hub_.FirmwareVersionText[static_cast<size_t>(slot)] = firmware;
    outcome.readFailed = true;
    outcome.code = ConnectCode::TransferFailed;
    return false;
}

bool DeviceConnect::WriteWholeDevice(int slot)
{
    // Record by record through the transfers; the windows hear of the new
    // images once, below.
    DeviceImages& images = session_.images_;
    DeviceMemory memory = session_.Memory();
    const ChangeBatch batch(session_);
    // The program record as it was before the write, kept so that NoteImageChanges can report what
    // the merge and the recall mode changed.
    const ParameterRecord programBefore = images.Parameters(slot);
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    // The device's current settings are read into the spare record first, and the merge then lays
    // the image's fields over them.
    bool ok = memory.ReadSettingsRecord(slot, kSpareRecord);
    if (!ok) {
        return false;
    }
    DeviceSettings merged = images.SpareSettings();
    MergeImageSettings(images.Settings(slot), merged);
    images.Settings(slot) = merged;
    // Each later exchange runs only while every one before it succeeded; after the first failure,
    // ok stays false through the remaining steps.
    ok = memory.WriteSettingsRecord(slot, kOwnRecord);
    ok = ok && memory.ReadParameterRecord(slot, kSpareRecord);
    if (!ok) {
        return false;
    }
    const ParameterRecord device = images.SpareParameters();
    // The device's current program, read into the spare record, supplies the bytes that the recall
    // mode keeps.
    ApplyRecallMode(images.Settings(slot).At(SettingsFieldId::RecallMode), device, images.Parameters(slot));
    ok = memory.WriteParameterRecord(slot, kOwnRecord);
    const ParameterRecord& record = images.Parameters(slot);
    for (int i = 0; i < inputs && ok; ++i) {
        const uint8_t mode = record[param::InputEqMode.record + i];
        // Only inputs in EQ mode 2 or 3 have their FIR taps written.
        if (mode == 2 || mode == 3) {
            ok = memory.WriteChannelFir(slot, i);
        }
    }
    // The taps of an output's crossover FIR are held in the work record as
    // last designed; they go to the device as they are.
    for (int o = 0; o < outputs && ok; ++o) {
        const uint8_t mode = record[param::OutputXoverMode.record + o];
        // Only outputs in crossover modes 1 to 3 have their FIR taps written.
        if (mode >= 1 && mode <= 3) {
            ok = memory.WriteChannelFir(slot, kFirstOutputChannel + o);
        }
    }
    // The output marks are cleared and the image signals sent even when a write failed, so the
    // windows match the image as it now stands.
    images.Work(slot).OutputMarkFlags.fill(0);
    // The image now holds the device's own settings beside the program's.
    emit session_.ImageReplaced(slot, kImageSettings | kImageParameters, kFromConnect);
    session_.NoteImageChanges(slot, programBefore, images.Work(slot));
    // The program-written command goes out only after every record and FIR write succeeded.
    if (!ok || session_.SendCommand(slot, kCmdProgramWritten, {}) != RequestResult::Ok ||
        !session_.Device(slot).Active) {
        return false;
    }
    session_.SyncDeviceGroups(slot);
    // Success also requires the device to be still active after the group sync.
    return session_.Device(slot).Active;
}

} // namespace olvo
