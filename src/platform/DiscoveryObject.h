#pragma once
// The LAN discovery object: it owns the UDP socket on which device
// announcements arrive and through which the discovery broadcast goes out.
// The main window creates it at start-up and stops it at exit; the broadcast
// and the decoding of announcements come with the discovery handling.

#include <QByteArray>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace olvo {

class DiscoveryObject : public QObject {
    Q_OBJECT
public:
    explicit DiscoveryObject(QObject* parent = nullptr);
    ~DiscoveryObject() override;

    // Closes the socket; nothing is sent or received afterwards. Safe to
    // call more than once.
    void Stop();
    bool IsStopped() const { return stopped_; }

signals:
    // A device answered: its address, the announce bytes, the reachability byte.
    void DeviceAnnounce(const QString& address, const QByteArray& announce, int reachable);

private:
    QUdpSocket* socket_ = nullptr;
    bool stopped_ = false;
};

} // namespace olvo
