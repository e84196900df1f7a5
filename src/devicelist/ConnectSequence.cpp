/*
 * Runs one device's connect for the connect dialog. DeviceConnector gives the session's
 * DeviceConnect two yes/no questions, each shown as a message box. Before the connect it clears
 * the slot's usage-lock flag when the device is inactive. After a transfer it keeps the outcome
 * code and records a LAN device whose read failed. ConnectMessageKey turns a code into the
 * language key of the message to show.
 */
#include "devicelist/ConnectSequence.h"

#include "common/Services.h"
#include "device/CommonHelpers.h"
#include "shell/ProcessorContext.h"

namespace olvo {

namespace {


// Any answer other than No counts as yes, so a box closed some other way lets the connect go on.
bool AskYesNo(const QString& text, const QString& title)
{
    return ShowMessage(text, title, MessageIcon::None, MessageButtons::YesNo) != kMessageNo;
}

} // namespace

// NotFoundSerial and LanOpenFailed share one message. Ok and Declined drop out of the switch and
// give the empty key, meaning no message.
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

DeviceConnector::DeviceConnector(ProcessorContext& context) : context_(context) {}

bool DeviceConnector::SendConnectDevice(int slot, ConnectDirection direction)
{
    ConnectQuestions questions;
    // The slot argument is ignored; this question names no device.
    questions.continueWithOtherDevice = [](int) {
        return AskYesNo(Text("StrFounddevicewithdifferentUniqueID") + QStringLiteral(",\r\n") +
                            Text("Strdoyouwanttocontinue"),
                        Text("StrConnect"));
    };
    // Names the device by the name and address in its record at the moment the question is asked.
    questions.readLockedDevice = [this](int s) {
        const DeviceRecord& device = context_.session.Device(s);
        const QString crlf = QStringLiteral("\r\n");
        return AskYesNo(Text("StrDeviceLC") + QStringLiteral(": ") + QString::fromStdString(device.Name) +
                            QStringLiteral(" - ") + QString::fromStdString(device.IpAddress) + crlf +
                            Text("StrThecurrentsettingsislocked") + QStringLiteral(", ") + Text("StrCantloadLC") + crlf +
                            Text("StrReadcurrentsettingsfromDevice") + QStringLiteral(", ") +
                            Text("Strdoyouwanttocontinue"),
                        Text("StrLoadcurrentsettingstoDevice"));
    };
    // Whether the device has a usage lock is learnt afresh when it connects
    // (the usage lock asks it on the session's ConnectionChanged).
    if (!context_.session.Device(slot).Active) {
        // Only an inactive device's flag is reset; an active device keeps the lock state it
        // already has.
        context_.shell.deviceUsageLocked[static_cast<size_t>(slot)] = false;
    }
    const ConnectOutcome outcome = DeviceConnect(context_.session).Connect(slot, direction, questions);
    // Without a transfer, result_ keeps the code from the previous call and no LAN note is made.
    if (!outcome.transferred) {
        return outcome.connected;
    }
    result_ = outcome.code;
    const DeviceRecord& device = context_.session.Device(slot);
    // A LAN device whose read failed is added to the shell's disconnected-LAN list under its
    // unique id, paired with "LAN".
    if (outcome.readFailed && device.Link == LinkType::Lan) {
        AddStringPair(context_.shell.disconnectedLanIds, device.UniqueId, "LAN");
    }
    return outcome.connected;
}

} // namespace olvo
