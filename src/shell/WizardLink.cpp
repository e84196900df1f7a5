/*
 * Links the program to the external wizard process for one device. StartWizard writes a hand-off
 * file, issues a one-time token bound to a slot and launches the process; the process then
 * connects through the wizard server. Incoming bytes go into a reader per connection, and Drain
 * and ProcessPending turn them into envelopes. The first envelope must be a hello that carries the
 * token and the slot, and later requests are answered through RequestReplay. WriteDataToClient
 * sends notifications the other way and waits for the matching echo, queuing requests that arrive
 * meanwhile and draining them afterwards from the event loop. Link state is mirrored in the
 * context's ShellState.
 */
#include "shell/WizardLink.h"

#include "common/Services.h"
#include "platform/WizardServer.h"
#include "shell/HandOffFile.h"
#include "shell/ProcessorContext.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <algorithm>

namespace olvo {

namespace {

// WriteDataToClient's results besides 0 (answered) and 1 (client not linked).
constexpr int kNotSent = 2;
constexpr int kNoAnswer = 3;

// Client numbers are device slots 1..kMaxDevices; a connection whose client is 0 has not yet
// passed its hello.
bool IsDeviceIndex(int client) { return client >= 1 && client <= kMaxDevices; }

} // namespace

WizardLink::WizardLink(ProcessorContext& context, WizardLinkView& view, QObject* parent)
    : QObject(parent), context_(context), view_(view), results_(context.session, context.view, context.shell, view, analysis_)
{
}

WizardLink::~WizardLink() = default;

void WizardLink::Attach(WizardServer* server)
{
    // The previous server's connections to this object are dropped first, so a second Attach does
    // not deliver each event twice; a null server only detaches.
    if (server_ != nullptr) {
        server_->disconnect(this);
    }
    server_ = server;
    if (server_ == nullptr) {
        return;
    }
    connect(server_, &WizardServer::ClientConnected, this, &WizardLink::OnConnected);
    connect(server_, &WizardServer::ClientDisconnected, this, &WizardLink::OnDisconnected);
    connect(server_, &WizardServer::DataReceived, this, &WizardLink::OnData);
}

QByteArray WizardLink::IssueToken(int slot)
{
    // Each call replaces the token and binds it to one slot, so a hello with an earlier token, or
    // one naming another slot, is refused by AcceptHello.
    token_ = MakeWizardToken();
    tokenDevice_ = slot;
    return token_;
}

bool WizardLink::WriteWizardHandoff(int slot, int channel)
{
    // The hand-off carries the slot, the channel, the server port, the main window handle and the
    // current language index.
    const HandOffContent content =
        CollectHandOff(context_.session, slot, channel, context_.shell.wizardServerPort, view_.mainWindowHandle(),
                       static_cast<int16_t>(context_.language.table.LanguageIndex()));
    return WriteHandOffFile(context_.PathInProgram(QString::fromLatin1(kHandOffFile)), content);
}

bool WizardLink::StartWizard(int slot)
{
    if (!IsDeviceIndex(slot)) {
        return false;
    }
    const int channel = context_.view.EditorChannel(slot);
    const QString handOff = context_.PathInProgram(QString::fromLatin1(kHandOffFile));
    // The hand-off file is written first; when that fails, no process is launched.
    bool started = WriteWizardHandoff(slot, channel);
    if (started) {
        // The program folder's own copy, never one found on a search path or
        // in the current folder.
        QProcess process;
        process.setProgram(context_.PathInProgram(QStringLiteral("/Bin/Tiralo")));
        // The slot and port go on the command line, while the token goes only in the child's
        // environment, hex-encoded.
        process.setArguments({QString::number(slot), QString::number(context_.shell.wizardServerPort)});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWizardTokenVariable), QString::fromLatin1(IssueToken(slot).toHex()));
        process.setProcessEnvironment(environment);
        qint64 pid = 0;
        // Success needs both a detached start and a nonzero pid.
        started = process.startDetached(&pid) && pid != 0;
    }
    // Any failure clears the token and slot and removes the hand-off file, so no later hello can
    // match and no hand-off is left behind.
    if (!started) {
        token_.clear();
        tokenDevice_ = 0;
        QFile::remove(handOff);
    }
    return started;
}

int WizardLink::RawOf(int client) const
{
    // Linear search over the connections; -1 when no connection holds that client.
    for (size_t raw = 0; raw < connections_.size(); ++raw) {
        if (connections_[raw].client == client) {
            return static_cast<int>(raw);
        }
    }
    return -1;
}

void WizardLink::OnConnected(int raw)
{
    // A new connection resets its entry to a default Connection; raw indices outside connections_
    // are ignored.
    if (raw >= 0 && raw < static_cast<int>(connections_.size())) {
        connections_[static_cast<size_t>(raw)] = Connection{};
    }
}

void WizardLink::OnDisconnected(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(connections_.size())) {
        return;
    }
    // The client is read before the entry is reset, and only a connection that had passed its
    // hello changes shell state.
    const int client = connections_[static_cast<size_t>(raw)].client;
    connections_[static_cast<size_t>(raw)] = Connection{};
    if (client != 0) {
        ServerClientDisconnected(client);
    }
}

void WizardLink::OnData(int raw, const QByteArray& bytes)
{
    if (raw < 0 || raw >= static_cast<int>(connections_.size())) {
        return;
    }
    // The bytes go to this connection's reader, but Drain then processes every connection.
    connections_[static_cast<size_t>(raw)].reader.Append(bytes);
    Drain();
}

void WizardLink::Drain()
{
    // While a notification waits for its echo, requests wait their turn.
    if (draining_ || waitingForAnswer_) {
        return;
    }
    draining_ = true;
    // Passes repeat until one pass handles no envelope on any connection.
    for (bool again = true; again;) {
        again = false;
        for (int raw = 0; raw < static_cast<int>(connections_.size()); ++raw) {
            again = ProcessPending(raw) || again;
        }
    }
    draining_ = false;
}

bool WizardLink::AcceptHello(int raw, const Envelope& hello)
{
    // Every condition must hold: a Hello kind, the current token, a number equal to the token's
    // slot, a valid device index, and no connection already holding that client. For example, with
    // a token issued for slot 3, a hello numbered 3 is admitted once; a second hello for 3 on
    // another connection is refused because RawOf(3) finds the first.
    const int client = static_cast<int>(hello.number);
    if (hello.kind != EnvelopeKind::Hello || !TokensMatch(token_, hello.bytes) || client != tokenDevice_ ||
        !IsDeviceIndex(client) || RawOf(client) >= 0) {
        return false;
    }
    connections_[static_cast<size_t>(raw)].client = client;
    connections_[static_cast<size_t>(raw)].notifyNumber = 0;
    // The client number is stored before the server admits the connection and shell state is
    // updated.
    server_->Admit(raw);
    ServerClientConnected(client);
    return true;
}

bool WizardLink::ProcessPending(int raw)
{
    // Envelopes queued while WriteDataToClient was waiting are taken before new ones from the
    // reader, so they keep their arrival order.
    Connection& c = connections_[static_cast<size_t>(raw)];
    bool handled = false;
    while (server_ != nullptr && server_->IsConnected(raw)) {
        std::optional<Envelope> e;
        if (!c.queued.empty()) {
            e = std::move(c.queued.front());
            c.queued.pop_front();
        } else {
            e = c.reader.Next();
        }
        if (!e) {
            // With no complete envelope, a broken stream closes the connection; otherwise the loop
            // ends until more bytes arrive.
            if (c.reader.Broken()) {
                server_->Close(raw);
            }
            break;
        }
        handled = true;
        if (c.client == 0) {
            // On a connection without a client, the first envelope must be an accepted hello, and
            // anything else closes it.
            if (!AcceptHello(raw, *e)) {
                server_->Close(raw);
                break;
            }
            continue;
        }
        if (e->kind == EnvelopeKind::Request) {
            ServerClientCommandReceived(c.client, static_cast<double>(e->number), e->bytes);
        }
        // Anything else (a late echo, a second hello) is not for this side.
    }
    return handled;
}

void WizardLink::ServerClientConnected(int client)
{
    ShellState& s = context_.shell;
    // The slot's linked flag is set and its last command number is reset to 0, so the new wizard's
    // request numbers are checked from there.
    s.wizardClientLinked[static_cast<size_t>(client)] = 1;
    s.wizardClientLastCommand[static_cast<size_t>(client)] = 0.0;
    // The channel that the editor shows for the slot at connect time is stored, and every later
    // request applies to this stored channel.
    s.wizardChannel = static_cast<int16_t>(context_.view.EditorChannel(client));
    s.wizardDevice = static_cast<int16_t>(client);
    s.wizardLinked = true;
    const DeviceRecord& device = context_.session.Device(client);
    // The wizard button changes only while the device is present and its editor is open.
    if (device.Present && device.EditorOpen) {
        view_.wizardButtonLinked(client);
    }
}

void WizardLink::ServerClientDisconnected(int client)
{
    ShellState& s = context_.shell;
    // wizardDevice is set back to 0, so ForwardWizardDeviceCommand refuses pass-through from then
    // on.
    s.wizardLinked = false;
    s.wizardDevice = 0;
    s.wizardClientLinked[static_cast<size_t>(client)] = 0;
    const DeviceRecord& device = context_.session.Device(client);
    if (device.Present && device.EditorOpen) {
        view_.wizardButtonReleased(client);
    }
}

void WizardLink::ServerClientCommandReceived(int client, double number, const QByteArray& frame)
{
    // AcceptRequestNumber is given the stored last number for this client; a request it rejects
    // gets no answer at all.
    if (!IsDeviceIndex(client) ||
        !AcceptRequestNumber(context_.shell.wizardClientLastCommand[static_cast<size_t>(client)], number)) {
        return;
    }
    const std::optional<QByteArray> answer = RequestReplay(client, frame);
    const int raw = RawOf(client);
    // A nullopt answer sends nothing, but an empty QByteArray is still sent as an Answer under the
    // request's number.
    if (answer && server_ != nullptr && raw >= 0) {
        server_->Send(raw, EncodeEnvelope({EnvelopeKind::Answer, static_cast<uint32_t>(number), *answer}));
    }
}

std::optional<QByteArray> WizardLink::RequestReplay(int client, const QByteArray& frame)
{
    // Frames addressed to another device are dropped without an answer.
    if (!FrameAddressedTo(frame, client)) {
        return std::nullopt;
    }
    const ShellState& s = context_.shell;
    const auto data = [&frame] {
        // data() is the part of the frame after the link header, and each case calls it only after
        // FrameLengthFits has passed.
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(frame.constData()) + kLinkHeaderSize,
                                        static_cast<size_t>(frame.size() - kLinkHeaderSize));
    };
    const auto active = [this, client] { return static_cast<uint8_t>(context_.session.Device(client).Active ? 1 : 0); };
    // Byte 2 holds the command code that selects the case.
    const uint8_t code = static_cast<uint8_t>(frame[2]);
    switch (code) {
    case kLinkEqEnable:
    case kLinkFirEnable:
        // A frame too short for its command gets an empty answer.
        if (!FrameLengthFits(frame)) {
            return QByteArray();
        }
        if (code == kLinkEqEnable) {
            // Byte 5 carries the value, which is applied to the stored wizard channel, not to a
            // channel taken from the frame.
            results_.SetWizardEqEnable(client, s.wizardChannel, static_cast<uint8_t>(frame[5]));
        } else {
            results_.SetWizardFirEnable(client, s.wizardChannel, static_cast<uint8_t>(frame[5]));
        }
        // The answer is the frame's header alone.
        return frame.left(kLinkHeaderSize);
    case kLinkLockQuery:
        if (!FrameLengthFits(frame)) {
            return QByteArray();
        }
        // Here byte 5 names the channel being asked about, and the status is 1 when it is locked,
        // 0 otherwise.
        return StatusAnswer(frame, static_cast<uint8_t>(results_.IsWizardChannelLocked(client, static_cast<uint8_t>(frame[5]))));
    case kLinkDeviceCommand:
        return ForwardWizardDeviceCommand(client, frame);
    case kLinkPeqUpload:
        if (!FrameLengthFits(frame)) {
            return QByteArray();
        }
        results_.ApplyWizardPeq(client, s.wizardChannel, data());
        // After the upload is applied, the answer's status is the device's active state, 1 or 0.
        return StatusAnswer(frame, active());
    case kLinkFirUpload:
        if (!FrameLengthFits(frame)) {
            return QByteArray();
        }
        results_.ApplyWizardFir(client, s.wizardChannel, DecodeFirUploadBlock(data()));
        return StatusAnswer(frame, active());
    default:
        // An unknown code shows a message and sends nothing back.
        ShowMessage(QStringLiteral("Err Cmd"), QStringLiteral("OlvoProcessor"), MessageIcon::None);
        return std::nullopt;
    }
}

QByteArray WizardLink::ForwardWizardDeviceCommand(int client, const QByteArray& frame)
{
    // Only the device the wizard was started for; a frame that is too short
    // for its command gets an empty answer, never one from an older reply.
    const std::optional<WrappedDeviceCommand> command = ParseDeviceCommandFrame(frame);
    // The client must equal wizardDevice, which is 0 after a disconnect.
    if (!command || client != context_.shell.wizardDevice) {
        return QByteArray();
    }
    DeviceSession& session = context_.session;
    // The wrapped command goes to the device session, and the answer is built from the frame, the
    // parsed command, the device's active state and the session's reply.
    const PassThroughAnswer answer = session.PassThrough(client, command->command, command->params, command->payload);
    return DeviceCommandAnswer(frame, *command, session.Device(client).Active, answer.reply);
}

int WizardLink::WriteDataToClient(int client, const QByteArray& frame, int answerLength)
{
    ShellState& s = context_.shell;
    // Results: 1 means the client is not linked, 2 that the notification was not sent, 3 that no
    // matching echo came; with 0 the echo is in linkReplyBuffer_.
    if (!IsDeviceIndex(client) || s.wizardClientLinked[static_cast<size_t>(client)] != 1) {
        return 1;
    }
    const int raw = RawOf(client);
    // The wizard takes a notification only when its number rises on the
    // connection; an echo names the notification it answers.
    const uint32_t number = raw >= 0 ? ++connections_[static_cast<size_t>(raw)].notifyNumber : 0;
    if (server_ == nullptr || raw < 0 ||
        !server_->Send(raw, EncodeEnvelope({EnvelopeKind::Notify, number, frame}))) {
        // A failed send marks the client unlinked, so later calls return 1 until a new hello is
        // accepted.
        s.wizardClientLinked[static_cast<size_t>(client)] = 0;
        return kNotSent;
    }
    std::optional<Envelope> answer;
    // waitingForAnswer_ keeps Drain from reading the readers while this loop reads one.
    waitingForAnswer_ = true;
    QDeadlineTimer deadline(kNotifyAnswerTimeoutMs);
    while (!answer) {
        Connection& c = connections_[static_cast<size_t>(raw)];
        if (std::optional<Envelope> e = c.reader.Next()) {
            if (e->kind == EnvelopeKind::NotifyAnswer) {
                if (e->number == number) {
                    answer = std::move(e);
                }  // else the late echo of an earlier notification
            } else {
                // Requests and other kinds arriving during the wait are queued for ProcessPending
                // instead of being dropped.
                c.queued.push_back(std::move(*e));
            }
            continue;
        }
        // The wait ends on a broken stream, an expired deadline or a false WaitForData;
        // remainingTime shares out one overall deadline across the waits.
        if (c.reader.Broken() || deadline.hasExpired() ||
            !server_->WaitForData(raw, static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    waitingForAnswer_ = false;
    // Requests that came in meanwhile are handled once this call has returned.
    QTimer::singleShot(0, this, [this] { Drain(); });
    if (!answer) {
        // No matching echo also marks the client unlinked.
        s.wizardClientLinked[static_cast<size_t>(client)] = 0;
        return kNoAnswer;
    }
    // The echo is cut or zero-padded to exactly answerLength bytes; for example, a 5-byte echo
    // with answerLength 8 gives those 5 bytes and 3 zeros, and a negative length leaves the buffer
    // empty.
    linkReplyBuffer_ = answer->bytes.left(answerLength);
    linkReplyBuffer_.resize(std::max(answerLength, 0), '\0');
    return 0;
}

bool WizardLink::NotifyWizardClient(int slot, uint8_t mark, uint8_t command, uint8_t value)
{
    // An unlinked slot returns true, since there is nothing to notify.
    if (!IsDeviceIndex(slot) || context_.shell.wizardClientLinked[static_cast<size_t>(slot)] != 1) {
        return true;
    }
    // Only kLinkNotify and commands 18 to 21 are sent; any other command returns false.
    if (command != kLinkNotify && (command < 18 || command > 21)) {
        return false;
    }
    if (WriteDataToClient(slot, NotificationFrame(slot, mark, command, value), kLinkHeaderSize) != 0) {
        return false;
    }
    // Success also needs IsNotificationEcho to accept the header-length reply for this slot and
    // command.
    return IsNotificationEcho(linkReplyBuffer_, slot, command);
}

} // namespace olvo
