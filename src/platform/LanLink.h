#pragma once
// The LAN link object: one TCP connection per device slot to a device's TCP
// port (the caller's setting; 1001 unless configured), with blocking reads
// bounded by the time-out given, a host scan for the device search, and the
// PC's own addresses.

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QTcpSocket;

namespace olvo {

constexpr uint16_t kDefaultDeviceTcpPort = 1001;

class LanLink : public QObject {
    Q_OBJECT
public:
    explicit LanLink(QObject* parent = nullptr);
    ~LanLink() override;

    // Makes room for slots 0..slotCount-1 and closes every open connection.
    // 0 = ready; -1 for a count below 1.
    int Initialize(int slotCount);
    int SlotCount() const { return static_cast<int>(sockets_.size()); }

    // Starts a scan of the hosts on the port, each given up to
    // timeoutMs to accept. The answer arrives as ScanResponse with the hosts
    // that accepted, in the order given; a list of one empty text when none
    // did. Returns at once.
    void Scan(const QStringList& hosts, uint16_t port, int timeoutMs);

    // 0 = the slot is connected to address on the port within timeoutMs;
    // -1 = the device cannot be reached (or the slot is unknown).
    int Connect(int slot, const QString& address, uint16_t port, int timeoutMs);
    // Sends the frame; bytes that arrived since the last read are discarded
    // first, so a late reply cannot be taken for the answer to this frame.
    void Send(int slot, std::span<const uint8_t> frame);
    // 0 = reply.size() bytes arrived within the time-out with nothing more
    // behind them; -1 otherwise.
    int Read(int slot, std::span<uint8_t> reply, int32_t timeoutMs);
    // The answer to a command the device may not know (ReadLinkReplyOrAck):
    // its length, -1 none.
    int ReadOrAck(int slot, std::span<uint8_t> reply, int32_t timeoutMs);
    void Close(int slot);
    bool IsConnected(int slot) const;

    // The PC's own IPv4 addresses; {"127.0.0.1"} when it has no network.
    static QStringList LocalAddresses();

signals:
    void ScanResponse(const QStringList& hostsFound);

private:
    QTcpSocket* SocketOf(int slot) const;

    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

} // namespace olvo
