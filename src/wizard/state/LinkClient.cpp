/*
 * Builds the byte frames the wizard sends to the main program and runs them through a
 * LinkTransport one exchange at a time. LinkRequestFrame makes the six-byte link request.
 * DeviceCommandFrame wraps a device command in an F0…F7 frame behind an eight-byte outer header
 * that also states how long the answer will be. LinkClient keeps the connection state, the last
 * reply and the notification counter. SendLinkCommand connects on demand and checks the echo,
 * while ForwardDeviceCommand relies on an existing connection. Notifications are filtered by
 * number, classified by Decide and acted on by Handle, which is deferred by a zero timer when the
 * notification arrives mid-exchange.
 */
#include "wizard/state/LinkClient.h"

#include "common/Services.h"
#include "link/WizardLinkFrames.h"

#include <QTimer>

namespace olvo::wizard {

namespace {

constexpr uint8_t kFrameStart = 0xF0;
constexpr uint8_t kFrameEnd = 0xF7;
constexpr int kForwardHeader = 8;

void Append16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

bool IsByte(int v) { return v >= 0 && v <= 255; }

} // namespace

QByteArray LinkRequestFrame(int device, int frameByte, int request, int value, int parameter)
{
    if (!IsByte(device) || !IsByte(frameByte) || !IsByte(request) || !IsByte(parameter) || value < 0 ||
        value > 0xFFFF) {
        return {};
    }
    QByteArray f;
    f.append(static_cast<char>(device));
    f.append(static_cast<char>(frameByte));
    f.append(static_cast<char>(request));
    Append16(f, value);
    f.append(static_cast<char>(parameter));
    return f;
}

int DeviceAnswerLength(uint8_t command, const DeviceParams& p)
{
    switch (command) {
    case 0: return 30;
    case 15:
    case 64: return 13;
    // The length comes big-endian from p[3] and p[4] plus 5. For example, p[3] = 1 and p[4] = 4
    // give 260 + 5 = 265.
    case 20: return p[3] * 256 + p[4] + 5;
    case 22: return 17;
    case 27: return 69;
    case 38: return 67;
    case 40: return 29;
    default: return 5;
    }
}

ForwardFrame DeviceCommandFrame(int device, uint8_t frameByte, uint8_t command, const DeviceParams& p,
                                const PayloadBuffer& payload)
{
    QByteArray inner;
    inner.append(static_cast<char>(kFrameStart));
    inner.append(static_cast<char>(frameByte));
    inner.append('\0');
    inner.append(static_cast<char>(command));
    // Always copies from the start of payload, with fixed counts for commands 10 and 39.
    const auto appendPayload = [&inner, &payload](int count) {
        inner.append(reinterpret_cast<const char*>(payload.data()), count);
    };
    switch (command) {
    case 10:
        appendPayload(9);
        break;
    case kCmdWriteMemory: {
        // Write-memory sends five parameter bytes, then `length` payload bytes. A length larger
        // than the payload buffer gives an empty frame, so appendPayload never reads past the
        // buffer.
        const int length = p[3] * 256 + p[4];
        if (length > kPayloadBufferSize) {
            return {};
        }
        inner.append(reinterpret_cast<const char*>(p.data()), 5);
        appendPayload(length);
        break;
    }
    case 39:
        appendPayload(18);
        break;
    default:
        inner.append(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
        break;
    }
    inner.append(static_cast<char>(kFrameEnd));

    // The outer header is counted in the answer length, which must fit in 16 bits. For example,
    // command 20 with length 0xFFFF gives 65540 + 8 and is refused.
    const int answerLength = DeviceAnswerLength(command, p) + kForwardHeader;
    if (answerLength > 0xFFFF) {
        return {};
    }
    QByteArray outer;
    // Device, frame byte, request, 16-bit inner length, flag byte and 16-bit answer length make up
    // the eight bytes of kForwardHeader.
    outer.append(static_cast<char>(device & 0xFF));
    outer.append(static_cast<char>(frameByte));
    outer.append(static_cast<char>(kLinkDeviceCommand));
    Append16(outer, static_cast<int>(inner.size()));
    outer.append('\0');  // no flag bits
    Append16(outer, answerLength);
    outer.append(inner);
    return ForwardFrame{outer, answerLength};
}

LinkClient::LinkClient(LinkTransport& transport, const LinkValues& values, HandOffReader& handOff, QObject* parent)
    : QObject(parent), transport_(transport), values_(values), handOff_(handOff)
{
}

bool LinkClient::ConnectToServer(int port)
{
    if (connected_) {
        return true;
    }
    if (transport_.Connect(port, values_.device, kConnectTimeoutMs) != 0) {
        connected_ = false;
        return false;
    }
    connected_ = true;
    // The notification counter restarts only on a new connection, not on the early return above.
    lastNotifyNumber_ = 0;
    return true;
}

void LinkClient::Disconnect()
{
    if (connected_) {
        transport_.Disconnect();
        connected_ = false;
    }
}

int LinkClient::WriteDataToServer(const QByteArray& frame, int answerLength)
{
    if (!connected_) {
        return 1;
    }
    // exchanging_ stays set across the send and receive, so a notification arriving meanwhile is
    // echoed at once and handled later.
    exchanging_ = true;
    int result = transport_.Send(frame);
    if (result == 0) {
        QByteArray reply;
        result = transport_.Receive(reply, answerLength);
        if (result == 0) {
            // A failed exchange leaves the previous reply in linkReply_.
            linkReply_ = reply;
        }
    }
    exchanging_ = false;
    return result;
}

bool LinkClient::SendLinkCommand(int device, int frameByte, int request, int value, int parameter,
                                 const QByteArray& data)
{
    QByteArray frame = LinkRequestFrame(device, frameByte, request, value, parameter);
    if (frame.isEmpty() || !ConnectToServer(values_.serverPort)) {
        return false;
    }
    frame.append(data);
    // Only the link header length is awaited, even when data for requests 33 and 34 is appended.
    if (WriteDataToServer(frame, kLinkHeaderSize) != 0) {
        return false;
    }
    // The device is compared with the argument, but the frame byte is compared with
    // values_.frameByte rather than with the frameByte argument.
    return linkReply_.size() >= 3 && static_cast<uint8_t>(linkReply_[0]) == (device & 0xFF) &&
           static_cast<uint8_t>(linkReply_[1]) == values_.frameByte &&
           static_cast<uint8_t>(linkReply_[2]) == request;
}

int LinkClient::ForwardDeviceCommand(uint8_t command, const DeviceParams& p, const PayloadBuffer& payload)
{
    const ForwardFrame f = DeviceCommandFrame(values_.device, values_.frameByte, command, p, payload);
    if (f.frame.isEmpty()) {
        return -1;
    }
    return WriteDataToServer(f.frame, f.answerLength) == 0 ? 0 : -1;
}

LinkClient::Replay LinkClient::Decide(const QByteArray& bytes) const
{
    if (bytes.size() < 3 || static_cast<uint8_t>(bytes[0]) != (values_.device & 0xFF) ||
        static_cast<uint8_t>(bytes[1]) != values_.frameByte) {
        return Replay::Drop;
    }
    if (static_cast<uint8_t>(bytes[2]) != kLinkNotify) {
        return Replay::WrongCode;
    }
    return bytes.size() == kLinkHeaderSize ? Replay::Echo : Replay::Empty;
}

void LinkClient::Handle(Replay replay, const QByteArray& bytes)
{
    if (replay == Replay::WrongCode) {
        ShowMessage(QStringLiteral("Error Cmd"), QString(), MessageIcon::None);
    } else if (replay == Replay::Echo && handOff_.ReadHandOff()) {
        notify_.refreshPending = true;
        notify_.stateBit0 = (static_cast<uint8_t>(bytes[5]) & 1) != 0;
        notify_.stateBit1 = (static_cast<uint8_t>(bytes[5]) & 2) != 0;
    }
}

void LinkClient::ServerCommandReceived(double number, const QByteArray& bytes)
{
    // The negated comparison also drops a NaN as well as repeated or older numbers. The number is
    // recorded before Decide, so a dropped frame still advances it.
    if (!(number > lastNotifyNumber_)) {
        return;
    }
    lastNotifyNumber_ = number;
    const Replay replay = Decide(bytes);
    if (replay == Replay::Drop) {
        return;
    }
    const QByteArray answer = replay == Replay::Echo ? bytes : QByteArray();
    if (exchanging_) {
        // The main program holds the answer of our request back until it has
        // the echo: echo now, read the hand-off file once our exchange is over.
        if (replay != Replay::WrongCode) {
            transport_.Answer(answer);
        }
        // replay and bytes are captured by value, and the zero-delay timer runs Handle once
        // control is back in the event loop.
        QTimer::singleShot(0, this, [this, replay, bytes] { Handle(replay, bytes); });
        return;
    }
    // Outside an exchange, Handle and its hand-off read run before the answer goes back.
    Handle(replay, bytes);
    if (replay != Replay::WrongCode) {
        transport_.Answer(answer);
    }
}

void LinkClient::ServerDisconnected()
{
    // Only marks the client as disconnected; the transport's Disconnect is not called here.
    connected_ = false;
    emit LinkEnded();
}

} // namespace olvo::wizard
