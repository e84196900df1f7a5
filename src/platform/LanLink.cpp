/*
 * Holds one owned TCP socket per device slot and hands framing to the serial-link helpers
 * (WriteLinkFrame, ReadLinkReply, ReadLinkReplyOrAck), which run on whichever socket the slot
 * holds. Initialize must run first: until then there are no slots, and every slot call gets -1 or
 * does nothing. A slot's socket is created at its first Connect and reused by later ones. Scan
 * works apart from the slots, on short-lived probe sockets, and delivers its result as a queued
 * signal.
 */
#include "platform/LanLink.h"

#include "platform/SerialLink.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>

#include <algorithm>

namespace olvo {

LanLink::LanLink(QObject* parent) : QObject(parent) {}

LanLink::~LanLink() = default;

int LanLink::Initialize(int slotCount)
{
    // A rejected count changes nothing, so the existing connections stay open.
    if (slotCount < 1) {
        return -1;
    }
    // Existing sockets are aborted before the vector is cleared; resize then leaves every slot
    // empty until Connect fills it.
    for (int slot = 0; slot < SlotCount(); ++slot) {
        Close(slot);
    }
    sockets_.clear();
    sockets_.resize(static_cast<size_t>(slotCount));
    return 0;
}

QTcpSocket* LanLink::SocketOf(int slot) const
{
    // An empty slot returns null just like an unknown one, so callers treat a never-connected slot
    // as unknown.
    if (slot < 0 || slot >= SlotCount()) {
        return nullptr;
    }
    return sockets_[static_cast<size_t>(slot)].get();
}

void LanLink::Scan(const QStringList& hosts, uint16_t port, int timeoutMs)
{
    std::vector<std::unique_ptr<QTcpSocket>> probes;
    for (const QString& host : hosts) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, port);
        probes.push_back(std::move(socket));
    }
    // The connections are made side by side; one deadline bounds them all.
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QStringList found;
    for (size_t i = 0; i < probes.size(); ++i) {
        QTcpSocket& socket = *probes[i];
        // The shared deadline shrinks as hosts are waited on: with 3000 ms, a first host that
        // takes 2000 ms leaves the next at most 1000 ms, and after that zero.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        }
        if (socket.state() == QAbstractSocket::ConnectedState) {
            found.push_back(hosts.at(static_cast<qsizetype>(i)));
        }
        socket.abort();
    }
    // Receivers always get at least one entry; one empty text means no host accepted.
    if (found.isEmpty()) {
        found.push_back(QString());
    }
    // Queued, so ScanResponse is emitted from the event loop after Scan has returned, never from
    // inside the call.
    QMetaObject::invokeMethod(
        this, [this, found] { emit ScanResponse(found); }, Qt::QueuedConnection);
}

int LanLink::Connect(int slot, const QString& address, uint16_t port, int timeoutMs)
{
    if (slot < 0 || slot >= SlotCount()) {
        return -1;
    }
    auto& socket = sockets_[static_cast<size_t>(slot)];
    // Reusing the socket aborts whatever it held before, so a reconnect starts from a closed
    // state.
    if (socket) {
        socket->abort();
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    socket->connectToHost(address, port);
    // On failure the socket is aborted, so IsConnected reports false for the slot.
    if (!socket->waitForConnected(std::max(timeoutMs, 0))) {
        socket->abort();
        return -1;
    }
    return 0;
}

void LanLink::Send(int slot, std::span<const uint8_t> frame)
{
    QTcpSocket* socket = SocketOf(slot);
    // A frame for an unknown or unconnected slot is dropped without any error.
    if (socket && socket->state() == QAbstractSocket::ConnectedState) {
        WriteLinkFrame(*socket, frame);
    }
}

int LanLink::Read(int slot, std::span<uint8_t> reply, int32_t timeoutMs)
{
    QTcpSocket* socket = SocketOf(slot);
    return socket ? ReadLinkReply(*socket, reply, timeoutMs) : -1;
}

int LanLink::ReadOrAck(int slot, std::span<uint8_t> reply, int32_t timeoutMs)
{
    QTcpSocket* socket = SocketOf(slot);
    return socket ? ReadLinkReplyOrAck(*socket, reply, timeoutMs) : -1;
}

void LanLink::Close(int slot)
{
    if (QTcpSocket* socket = SocketOf(slot)) {
        socket->abort();
    }
}

bool LanLink::IsConnected(int slot) const
{
    const QTcpSocket* socket = SocketOf(slot);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

QStringList LanLink::LocalAddresses()
{
    QStringList addresses;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        // Loopback and IPv6 addresses are skipped.
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            addresses.push_back(a.toString());
        }
    }
    if (addresses.isEmpty()) {
        addresses.push_back(QStringLiteral("127.0.0.1"));
    }
    return addresses;
}

} // namespace olvo
