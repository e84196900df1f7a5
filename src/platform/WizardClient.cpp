/*
 * Talks to the wizard over a localhost TCP socket in envelopes. Connect needs the token taken from
 * the environment, opens the socket and sends a Hello carrying the device number and token. Send
 * numbers each request; Receive blocks in waitForReadyRead until OnReadyRead stores the answer
 * with that number; Answer replies to the last server notification. closing_ marks teardown this
 * client starts itself, so OnDisconnected stays quiet. lost_ records a drop by the peer, which is
 * reported once, from the event loop.
 */
#include "platform/WizardClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace olvo {

WizardClient::WizardClient(QObject* parent) : QObject(parent) {}

WizardClient::~WizardClient()
{
    // closing_ marks this teardown as the client's own, so OnDisconnected ignores it.
    closing_ = true;
    Drop();
}

QByteArray WizardClient::TakeTokenFromEnvironment()
{
    // The variable is removed as soon as it is read, so processes started later do not inherit the
    // token. Any non-hex character or an odd length gives an empty token, and Connect then returns
    // kNoToken.
    const QByteArray hex = qgetenv(kWizardTokenVariable);
    qunsetenv(kWizardTokenVariable);
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return {};
        }
    }
    return hex.size() % 2 == 0 ? QByteArray::fromHex(hex) : QByteArray();
}

bool WizardClient::IsConnected() const
{
    return socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState && !lost_;
}

void WizardClient::Drop()
{
    if (socket_ == nullptr) {
        return;
    }
    // Signals are cut before the abort so no slot runs for a socket that is going. deleteLater is
    // used because Drop may run inside one of that socket's own signal handlers.
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
}

int WizardClient::Connect(int port, int device, int timeoutMs)
{
    if (token_.isEmpty()) {
        return kNoToken;
    }
    if (port < 1 || port > 65535) {
        return kConnectFailed;
    }
    // Drops any earlier socket without raising ServerDisconnected for it.
    closing_ = true;
    Drop();
    closing_ = false;
    lost_ = false;
    // A fresh reader and fresh counters, so request numbering starts again at 1 on each
    // connection.
    reader_ = EnvelopeReader();
    lastNumber_ = 0;
    notifyNumber_ = 0;
    answered_ = false;
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::readyRead, this, &WizardClient::OnReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &WizardClient::OnDisconnected);
    socket_->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // A failed connect or Hello drops the socket again, leaving the client unconnected.
    if (!socket_->waitForConnected(timeoutMs)) {
        closing_ = true;
        Drop();
        closing_ = false;
        return kConnectFailed;
    }
    const QByteArray hello = EncodeEnvelope({EnvelopeKind::Hello, static_cast<uint32_t>(device), token_});
    if (socket_->write(hello) != hello.size() || !socket_->waitForBytesWritten(timeoutMs)) {
        closing_ = true;
        Drop();
        closing_ = false;
        return kConnectFailed;
    }
    return kOk;
}

void WizardClient::Disconnect()
{
    closing_ = true;
    if (socket_ != nullptr) {
        socket_->disconnectFromHost();
    }
    Drop();
    closing_ = false;
    lost_ = false;
}

int WizardClient::Send(const QByteArray& frame)
{
    if (!IsConnected()) {
        return kNotConnected;
    }
    // An answer not yet taken is discarded. lastNumber_ is incremented before encoding, so the
    // first request is number 1, and Receive waits for that number.
    answered_ = false;
    answer_.clear();
    const QByteArray bytes = EncodeEnvelope({EnvelopeKind::Request, ++lastNumber_, frame});
    if (socket_->write(bytes) != bytes.size()) {
        return kSendFailed;
    }
    socket_->flush();
    return kOk;
}

int WizardClient::Receive(QByteArray& answer, int length)
{
    // lastNumber_ 0 means no request has been sent on this connection.
    if (socket_ == nullptr || lastNumber_ == 0) {
        return kNotConnected;
    }
    // The answer time-out is measured from the call to Receive, not from Send.
    const QDeadlineTimer deadline(answerTimeoutMs_);
    while (!answered_) {
        if (reader_.Broken()) {
            return kBrokenStream;
        }
        if (!IsConnected()) {
            return kClosed;
        }
        if (deadline.hasExpired()) {
            return kTimedOut;
        }
        // readyRead is emitted inside the wait: OnReadyRead takes the bytes.
        socket_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    answered_ = false;
    // The answer is used up even when its length is wrong, so the next Receive waits for a new
    // one.
    if (answer_.size() != length) {
        return kWrongLength;
    }
    answer = answer_;
    return kOk;
}

int WizardClient::Answer(const QByteArray& bytes)
{
    if (!IsConnected()) {
        return kNotConnected;
    }
    // Answers whichever notification arrived last; notifyNumber_ is 0 before any has arrived.
    const QByteArray envelope = EncodeEnvelope({EnvelopeKind::NotifyAnswer, notifyNumber_, bytes});
    if (socket_->write(envelope) != envelope.size()) {
        return kSendFailed;
    }
    socket_->flush();
    return kOk;
}

void WizardClient::OnReadyRead()
{
    if (socket_ == nullptr) {
        return;
    }
    reader_.Append(socket_->readAll());
    while (std::optional<Envelope> e = reader_.Next()) {
        if (e->kind == EnvelopeKind::Answer) {
            // Only the answer of the request waited for; an older one came too late.
            if (e->number == lastNumber_) {
                answer_ = e->bytes;
                answered_ = true;
            }
        } else if (e->kind == EnvelopeKind::Notify) {
            // Stored before the emit, so a handler that calls Answer inside the signal replies
            // with this number.
            notifyNumber_ = e->number;
            emit ServerCommandReceived(static_cast<double>(e->number), e->bytes);
            if (socket_ == nullptr) {
                return;  // the handler disconnected
            }
        }
    }
    if (reader_.Broken()) {
        // A stream the reader cannot parse closes the connection.
        socket_->abort();  // reported through OnDisconnected
    }
}

void WizardClient::OnDisconnected()
{
    if (closing_ || lost_) {
        return;
    }
    // Set at once, so IsConnected turns false and any further disconnect is ignored.
    lost_ = true;
    // Never from inside a running call: the wizard ends on this event.
    QTimer::singleShot(0, this, [this] { emit ServerDisconnected(); });
}

} // namespace olvo
