#pragma once
// A serial link object: one port (the USB virtual serial port, or the RS-485
// bus adapter), opened by its "COMn" name. The names map to the machine's
// ports through the SerialPortMap in force when a port is opened, which the
// settings fill or which defaults to the system's serial ports in order
// (COM1 = the first one).
//
// Reads block the calling thread for at most the time-out given.

#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QIODevice;
class QSerialPort;

namespace olvo {

// The frame exchange shared by the serial and LAN links.
// Drops bytes that arrived since the last read (late parts of an earlier
// reply), then writes every byte and waits until they are on their way.
void WriteLinkFrame(QIODevice& device, std::span<const uint8_t> bytes);
// 0 = exactly reply.size() bytes arrived within the time-out, with nothing
// more waiting behind them; -1 otherwise.
int ReadLinkReply(QIODevice& device, std::span<uint8_t> reply, int32_t timeoutMs);
// The same for a command the device may not know: such a device answers
// with the 5-byte acknowledgement of an unknown command instead. The number
// of bytes that make the answer (reply.size(), or 5 for an acknowledgement
// ending in 0xF7 that nothing follows), -1 when neither arrived.
int ReadLinkReplyOrAck(QIODevice& device, std::span<uint8_t> reply, int32_t timeoutMs);

class SerialPortMap {
public:
    // n of "COMn" -> system port name or path ("/dev/ttyUSB0", "/dev/pts/3").
    void Set(int n, const QString& systemPort);
    void Clear() { ports_.clear(); }
    bool IsExplicit() const { return !ports_.isEmpty(); }
    const QMap<int, QString>& Entries() const { return ports_; }

    // The system port of a "COMn" name; empty when it names no port. Without
    // explicit entries the system's serial ports are listed at each call, so
    // an adapter plugged in later is found.
    QString Resolve(const QString& comName) const;

    // "COM" followed by the decimal number, as the callers name ports.
    static QString ComName(int n) { return QStringLiteral("COM%1").arg(n); }

private:
    QMap<int, QString> ports_;
};

class SerialLink {
public:
    // `ports` gives the map in force; none: the system's ports in order.
    explicit SerialLink(std::function<SerialPortMap()> ports = {});
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool IsConnected() const;
    // 0 = port opened at the baud rate; -1 = failure (unknown name, port busy
    // or missing). An open port is closed first.
    int Connect(const QString& comName, int32_t baudRate);
    // Writes every byte. Bytes that arrived since the last read (late parts of
    // an earlier reply) are discarded first, so they cannot be taken for the
    // answer to this command.
    void WriteCommand(std::span<const uint8_t> bytes);
    // 0 = reply.size() bytes arrived within the time-out and nothing more was
    // waiting behind them; -1 otherwise (reply contents then undefined).
    int ReadCommandResponse(std::span<uint8_t> reply, int32_t timeoutMs);
    // ReadLinkReplyOrAck over the port: the answer's length, -1 none.
    int ReadCommandResponseOrAck(std::span<uint8_t> reply, int32_t timeoutMs);
    void Disconnect();

private:
    std::function<SerialPortMap()> ports_;
    std::unique_ptr<QSerialPort> port_;
};

} // namespace olvo
