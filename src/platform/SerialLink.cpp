/*
 * Provides the blocking frame exchange over any QIODevice, and a serial port opened by its COMn
 * name. SerialPortMap turns the name into a system port, either from explicit entries or by
 * position in the naturally sorted list of the system's ports. SerialLink::Connect fetches the map
 * through its callback on each call, then opens the port as 8N1 without flow control. WriteCommand
 * sends a frame, and one of the read calls then waits for the fixed-length reply or for an
 * acknowledgement; each returns -1 when the port is closed.
 */
#include "platform/SerialLink.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace olvo {

namespace {
// Port names with their digit runs compared by value.
bool NaturalLess(const QString& a, const QString& b)
{
    // Walks both strings side by side. When both have a digit run, the runs are compared as
    // numbers, so "ttyUSB2" sorts before "ttyUSB10" and a run "02" equals "2". Any other pair is
    // compared as characters.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            const qulonglong na = a.mid(i, ei - i).toULongLong();
            const qulonglong nb = b.mid(j, ej - j).toULongLong();
            if (na != nb) {
                return na < nb;
            }
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    // Every part compared was equal, so the string with fewer characters left sorts first: "ttyS"
    // comes before "ttyS0".
    return a.size() - i < b.size() - j;
}
} // namespace

void WriteLinkFrame(QIODevice& device, std::span<const uint8_t> bytes)
{
    // The zero wait lets already-arrived bytes into the buffer without blocking, and readAll then
    // drops them.
    device.waitForReadyRead(0);
    device.readAll();
    device.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // The bytes must be on the wire before the reply's time-out starts.
    while (device.bytesToWrite() > 0) {
        // Gives up after a second without progress, leaving any unwritten bytes in the buffer.
        if (!device.waitForBytesWritten(1000)) {
            break;
        }
    }
}

int ReadLinkReply(QIODevice& device, std::span<uint8_t> reply, int32_t timeoutMs)
{
    // A negative time-out counts as zero, so only bytes already waiting can complete the reply.
    const QDeadlineTimer deadline(std::max<int32_t>(timeoutMs, 0));
    size_t got = 0;
    while (got < reply.size()) {
        if (device.bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            // Each wait is bounded by what is left of the whole deadline, not by the full time-out
            // again.
            if (left <= 0 || !device.waitForReadyRead(static_cast<int>(left))) {
                return -1;
            }
        }
        const qint64 n = device.read(reinterpret_cast<char*>(reply.data() + got),
                                     static_cast<qint64>(reply.size() - got));
        if (n < 0) {
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    // More bytes right behind the expected length: not the reply asked for.
    return device.bytesAvailable() > 0 ? -1 : 0;
}

int ReadLinkReplyOrAck(QIODevice& device, std::span<uint8_t> reply, int32_t timeoutMs)
{
    constexpr size_t kAckLength = 5;
    // A reply in flight arrives in one piece or in pieces close together.
    constexpr int kAckSettleMs = 50;
    const QDeadlineTimer deadline(std::max<int32_t>(timeoutMs, 0));
    size_t got = 0;
    while (got < reply.size()) {
        if (device.bytesAvailable() == 0) {
            // Five bytes ending in 0xF7 with nothing more waiting may be the acknowledgement. If
            // nothing arrives within the settle time, five is returned; otherwise the loop goes on
            // reading the longer reply. The settle wait is not bounded by the deadline.
            if (got == kAckLength && reply[kAckLength - 1] == 0xF7) {
                if (!device.waitForReadyRead(kAckSettleMs)) {
                    return static_cast<int>(kAckLength);
                }
                continue;
            }
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !device.waitForReadyRead(static_cast<int>(left))) {
                return -1;
            }
        }
        // Up to the acknowledgement's end first, so that one can be told apart.
        const size_t want = got < kAckLength && reply.size() > kAckLength ? kAckLength - got : reply.size() - got;
        const qint64 n = device.read(reinterpret_cast<char*>(reply.data() + got), static_cast<qint64>(want));
        if (n < 0) {
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    // A complete reply with more bytes behind it is rejected as well.
    return device.bytesAvailable() > 0 ? -1 : static_cast<int>(reply.size());
}

void SerialPortMap::Set(int n, const QString& systemPort) { ports_.insert(n, systemPort); }

QString SerialPortMap::Resolve(const QString& comName) const
{
    // Only "COM" followed by a positive decimal number names a port; "COM0" or "COMx" give an
    // empty result.
    if (!comName.startsWith(QLatin1String("COM"))) {
        return {};
    }
    bool ok = false;
    const int n = comName.mid(3).toInt(&ok);
    if (!ok || n < 1) {
        return {};
    }
    if (IsExplicit()) {
        // Explicit entries replace the system list entirely, so a number missing from the map
        // gives an empty name.
        return ports_.value(n);
    }
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // Numbers compare as numbers, so /dev/ttyUSB2 comes before /dev/ttyUSB10.
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return NaturalLess(a.systemLocation(), b.systemLocation());
    });
    if (n > ports.size()) {
        return {};
    }
    // Numbers start at 1, so COM1 is the first port in sorted order.
    return ports.at(n - 1).systemLocation();
}

SerialLink::SerialLink(std::function<SerialPortMap()> ports) : ports_(std::move(ports)) {}

SerialLink::~SerialLink() = default;

bool SerialLink::IsConnected() const { return port_ && port_->isOpen(); }

int SerialLink::Connect(const QString& comName, int32_t baudRate)
{
    // Closing first means a failed Connect leaves no port open.
    Disconnect();
    const QString system = (ports_ ? ports_() : SerialPortMap()).Resolve(comName);
    if (system.isEmpty()) {
        return -1;
    }
    // The QSerialPort object is made once and reused by later connects.
    if (!port_) {
        port_ = std::make_unique<QSerialPort>();
    }
    port_->setPortName(system);
    if (!port_->open(QIODevice::ReadWrite)) {
        return -1;
    }
    if (!port_->setBaudRate(baudRate) || !port_->setDataBits(QSerialPort::Data8) ||
        !port_->setParity(QSerialPort::NoParity) || !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(QSerialPort::NoFlowControl)) {
        // A setting the port refuses closes it again, so IsConnected stays false.
        port_->close();
        return -1;
    }
    // Drops anything buffered before or while the port was set up.
    port_->clear(QSerialPort::AllDirections);
    return 0;
}

void SerialLink::WriteCommand(std::span<const uint8_t> bytes)
{
    if (!IsConnected()) {
        return;
    }
    // Clears the port's input buffers; WriteLinkFrame then also drains whatever the device still
    // holds.
    port_->clear(QSerialPort::Input);
    WriteLinkFrame(*port_, bytes);
}

int SerialLink::ReadCommandResponse(std::span<uint8_t> reply, int32_t timeoutMs)
{
    return IsConnected() ? ReadLinkReply(*port_, reply, timeoutMs) : -1;
}

int SerialLink::ReadCommandResponseOrAck(std::span<uint8_t> reply, int32_t timeoutMs)
{
    return IsConnected() ? ReadLinkReplyOrAck(*port_, reply, timeoutMs) : -1;
}

void SerialLink::Disconnect()
{
    if (port_ && port_->isOpen()) {
        port_->close();
    }
}

} // namespace olvo
