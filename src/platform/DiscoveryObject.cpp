/*
 * Binds a UDP socket on demand, sends the discovery request, and turns each arriving datagram into
 * a DeviceAnnounce signal with a reachability flag. Reading is driven by the socket's readyRead
 * signal on the object's thread. Stop closes the socket for good: afterwards Listen returns false
 * and Broadcast sends nothing.
 */
#include "platform/DiscoveryObject.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace olvo {

namespace {
// Announcements are 26 bytes; anything much longer is not one of ours.
constexpr qint64 kLargestDatagram = 512;
const QByteArray kDiscoveryRequest = QByteArrayLiteral("\xF0\x90\x00\x00");
} // namespace

DiscoveryObject::DiscoveryObject(QObject* parent, DiscoverySettings settings)
    : QObject(parent), settings_(std::move(settings)), socket_(new QUdpSocket(this))
{
    connect(socket_, &QUdpSocket::readyRead, this, &DiscoveryObject::ReadPending);
}

DiscoveryObject::~DiscoveryObject() { Stop(); }

bool DiscoveryObject::Listen()
{
    // Once stopped, the socket is never bound again.
    if (stopped_) {
        return false;
    }
    // An already bound socket is reused, so repeated broadcasts keep one listening port for the
    // answers.
    if (socket_->state() == QAbstractSocket::BoundState) {
        return true;
    }
    return socket_->bind(QHostAddress::AnyIPv4, settings_.listenPort);
}

uint16_t DiscoveryObject::ListeningPort() const { return socket_->localPort(); }

void DiscoveryObject::Broadcast()
{
    if (!Listen()) {
        return;
    }
    socket_->writeDatagram(kDiscoveryRequest, QHostAddress(settings_.broadcastAddress), settings_.devicePort);
}

void DiscoveryObject::Stop()
{
    if (stopped_) {
        return;
    }
    stopped_ = true;
    socket_->close();
}

int DiscoveryObject::Reachability(const QHostAddress& sender)
{
    if (sender.isLoopback()) {
        return 1;
    }
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                sender.isInSubnet(entry.ip(), entry.prefixLength())) {
                return 1;
            }
        }
    }
    return 0;
}

void DiscoveryObject::ReadPending()
{
    while (socket_->hasPendingDatagrams()) {
        // A datagram longer than the limit is cut to it.
        const QNetworkDatagram datagram = socket_->receiveDatagram(kLargestDatagram);
        // Pending datagrams are still drained after Stop, and are dropped without a signal.
        if (stopped_ || !datagram.isValid()) {
            continue;
        }
        // The sender is rebuilt from its IPv4 value, so the address emitted is in plain dotted
        // form.
        const QHostAddress sender(datagram.senderAddress().toIPv4Address());
        emit DeviceAnnounce(sender.toString(), datagram.data(), Reachability(sender));
    }
}

} // namespace olvo
