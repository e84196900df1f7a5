#pragma once
// The LAN discovery object: it owns the UDP socket on which device
// announcements arrive and through which the discovery broadcast goes out.
// The main window creates it at start-up and stops it at exit.
//
// The broadcast is one datagram to the broadcast address on the devices'
// discovery port; each device answers to the sender with its 26-byte
// announcement, and a device switched on later may send it unasked to the
// listening port. Addresses and ports are settings.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>

class QUdpSocket;

namespace olvo {

struct DiscoverySettings {
    QString broadcastAddress = QStringLiteral("255.255.255.255");
    uint16_t devicePort = 1001;  // where devices take the broadcast
    uint16_t listenPort = 0;     // where announcements arrive; 0: any free port
};

class DiscoveryObject : public QObject {
    Q_OBJECT
public:
    explicit DiscoveryObject(QObject* parent = nullptr, DiscoverySettings settings = {});
    ~DiscoveryObject() override;

    // Binds the listening port; false when it cannot be bound.
    bool Listen();
    uint16_t ListeningPort() const;
    // One discovery datagram to the broadcast address; binds first if needed.
    void Broadcast();

    // Closes the socket; nothing is sent or received afterwards. Safe to
    // call more than once.
    void Stop();
    bool IsStopped() const { return stopped_; }

    // 0 when the sender lies on none of this computer's networks (nor on
    // loopback): the device answered, but a connection would not get there.
    static int Reachability(const QHostAddress& sender);

signals:
    // A device answered: its address, the announce bytes, the reachability byte.
    void DeviceAnnounce(const QString& address, const QByteArray& announce, int reachable);

private:
    void ReadPending();

    DiscoverySettings settings_;
    QUdpSocket* socket_ = nullptr;
    bool stopped_ = false;
};

} // namespace olvo
