/*
 * Packs and unpacks firmware files (magic, two version bytes, two zero bytes, image length and
 * CRC-32, then the image) and writes an image to a device over TCP. Load reads and checks the
 * file, then talks to the device's loader with request frames that each wait for one fixed-size
 * reply. A running device is first sent into its loader and reconnected to; then the flash is
 * erased, the image written block by block with a byte-sum check on each, and the write finished
 * with the image's CRC and version. Each step and failure is passed to Report; a failure returns
 * its code.
 */
#include "platform/FirmwareLoader.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

#include <array>
#include <memory>
#include <vector>

namespace olvo {

namespace {

constexpr char kMagic[4] = {'O', 'S', 'F', 'U'};

// Lowest byte first.
void PutLe32(QByteArray& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) {
        out.append(static_cast<char>((v >> (8 * k)) & 0xFF));
    }
}

// Reads four bytes from at, lowest first; the caller makes sure they exist.
uint32_t Le32(const QByteArray& b, int at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) {
        v = (v << 8) | static_cast<uint8_t>(b[at + k]);
    }
    return v;
}

std::span<const uint8_t> Span(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

// A loader frame: F0 90 00 command, the eight parameters, F7; a write puts
// its data after the fifth parameter, as a memory write does.
QByteArray LoaderFrame(uint8_t command, const std::array<uint8_t, 8>& params, const QByteArray& data = {})
{
    // Without data the frame is 13 bytes: F0 90 00, the command, eight parameters and F7.
    QByteArray f;
    f.append(static_cast<char>(0xF0));
    f.append(static_cast<char>(0x90));
    f.append('\0');
    f.append(static_cast<char>(command));
    if (data.isEmpty()) {
        for (uint8_t p : params) {
            f.append(static_cast<char>(p));
        }
    } else {
        // With data only parameters 0..4 are sent; 5..7 are dropped.
        for (int k = 0; k < 5; ++k) {
            f.append(static_cast<char>(params[static_cast<size_t>(k)]));
        }
        f.append(data);
    }
    f.append(static_cast<char>(0xF7));
    return f;
}

// E.g. 0x00012345 gives 00 01 23 45 0 0 0 0.
std::array<uint8_t, 8> Be32Params(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v), 0, 0, 0, 0};
}

// Bytes 4 and 5 of a device reply.
struct Reply {
    uint8_t status = 0;
    uint8_t extra = 0;
};

// One load: the socket and the reporting of its steps.
class Session {
public:
    Session(uint16_t port, const LoaderTimeouts& timeouts) : port_(port), timeouts_(timeouts) {}

    bool Connect(const QHostAddress& host, int timeoutMs)
    {
        socket_ = std::make_unique<QTcpSocket>();
        socket_->connectToHost(host, port_);
        // Blocks until connected or until timeoutMs passes.
        return socket_->waitForConnected(timeoutMs);
    }

    // Connects again until the deadline, for a device that restarts.
    bool Reconnect(const QHostAddress& host)
    {
        // The old socket is dropped before any new attempt.
        socket_.reset();
        const QDeadlineTimer deadline(timeouts_.restartMs);
        while (!deadline.hasExpired()) {
            // Each attempt is capped by the time left, so the loop ends by the restart deadline.
            if (Connect(host, std::min<int>(timeouts_.connectMs, static_cast<int>(deadline.remainingTime())))) {
                return true;
            }
        }
        return false;
    }

    // Sends the frame and waits for its reply. The failure code: 6 when the
    // reply did not come whole (or the link broke off), 7 when it is no
    // answer to this command.
    int Exchange(const QByteArray& frame, int timeoutMs, Reply& reply)
    {
        // A broken link or a short write is reported as a timeout as well.
        if (socket_->state() != QAbstractSocket::ConnectedState || socket_->write(frame) != frame.size()) {
            return kFwTimeout;
        }
        const QDeadlineTimer deadline(timeoutMs);
        // One deadline covers both sending the frame and receiving the reply.
        while (socket_->bytesToWrite() > 0) {
            if (deadline.hasExpired() || !socket_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                return kFwTimeout;
            }
        }
        QByteArray in;
        while (in.size() < kLoaderReplySize) {
            if (socket_->bytesAvailable() == 0 &&
                (deadline.hasExpired() || !socket_->waitForReadyRead(static_cast<int>(deadline.remainingTime())))) {
                return kFwTimeout;
            }
            // Reads no more than the reply still needs, so bytes beyond it stay in the socket.
            in.append(socket_->read(kLoaderReplySize - in.size()));
        }
        const auto at = [&in](int i) { return static_cast<uint8_t>(in[i]); };
        // Start byte, 0x90, the echoed command byte and end byte are checked; byte 2 is not.
        if (at(0) != 0xF0 || at(1) != 0x90 || at(3) != static_cast<uint8_t>(frame[3]) ||
            at(kLoaderReplySize - 1) != 0xF7) {
            return kFwChecksumError;
        }
        reply = Reply{at(4), at(5)};
        return 0;
    }

private:
    uint16_t port_;
    LoaderTimeouts timeouts_;
    std::unique_ptr<QTcpSocket> socket_;
};

} // namespace

// Reflected CRC-32 (polynomial 0xEDB88320, start and final xor all ones); 0 - (crc & 1) is an
// all-ones mask when the low bit is set. "123456789" gives 0xCBF43926.
uint32_t FirmwareCrc32(std::span<const uint8_t> bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray BuildFirmwareFile(const FirmwareImage& firmware)
{
    QByteArray out(kMagic, 4);
    out.append(static_cast<char>(firmware.major));
    out.append(static_cast<char>(firmware.minor));
    // Bytes 6 and 7 are zero, which ParseFirmwareFile requires.
    out.append(2, '\0');
    PutLe32(out, static_cast<uint32_t>(firmware.image.size()));
    PutLe32(out, FirmwareCrc32(Span(firmware.image)));
    out.append(firmware.image);
    return out;
}

std::optional<FirmwareImage> ParseFirmwareFile(const QByteArray& bytes)
{
    // Bytes 6 and 7 are written as zeros: anything else is no file of ours.
    if (bytes.size() <= kFirmwareHeaderSize || !bytes.startsWith(QByteArray(kMagic, 4)) || bytes[6] != 0 ||
        bytes[7] != 0) {
        return std::nullopt;
    }
    const uint32_t length = Le32(bytes, 8);
    // The stored length must be nonzero, within the maximum, and equal to the bytes after the
    // header exactly.
    if (length == 0 || length > kFirmwareMaxImage || length != static_cast<uint32_t>(bytes.size() - kFirmwareHeaderSize)) {
        return std::nullopt;
    }
    FirmwareImage firmware;
    firmware.major = static_cast<uint8_t>(bytes[4]);
    firmware.minor = static_cast<uint8_t>(bytes[5]);
    firmware.image = bytes.mid(kFirmwareHeaderSize);
    // The stored CRC sits at bytes 12..15.
    if (FirmwareCrc32(Span(firmware.image)) != Le32(bytes, 12)) {
        return std::nullopt;
    }
    return firmware;
}

LanFirmwareLoader::LanFirmwareLoader(uint16_t port, LoaderTimeouts timeouts) : port_(port), timeouts_(timeouts) {}

int LanFirmwareLoader::Load(const QString& path, const QString& address)
{
    // Reports the code with no text and 0 percent, then returns it, so each failure is reported
    // once.
    const auto fail = [this](int code) {
        Report(code, QString(), 0);
        return code;
    };
    std::optional<FirmwareImage> firmware;
    {
        QFile file(path);
        // An oversized file is refused before readAll, so it is never read into memory.
        if (file.open(QIODevice::ReadOnly) && file.size() <= kFirmwareHeaderSize + static_cast<qint64>(kFirmwareMaxImage)) {
            firmware = ParseFirmwareFile(file.readAll());
        }
    }
    if (!firmware) {
        return fail(kFwWrongFile);
    }
    const QHostAddress host(address);
    // Only an IPv4 address literal is accepted; a host name makes a null address.
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol) {
        return fail(kFwCantConnect);
    }

    Report(kFwProgress, QStringLiteral("Connecting"), 0);
    Session link(port_, timeouts_);
    if (!link.Connect(host, timeouts_.connectMs)) {
        return fail(kFwCantConnect);
    }
    Reply reply;
    if (const int code = link.Exchange(LoaderFrame(kLoaderHello, {}), timeouts_.replyMs, reply)) {
        return fail(code);
    }
    // Status 1 means the loader already answers.
    if (reply.status != 1) {
        // A running device: it restarts in its loader, which listens anew.
        Report(kFwProgress, QStringLiteral("Starting the loader"), 0);
        if (const int code = link.Exchange(LoaderFrame(kLoaderEnter, {}), timeouts_.replyMs, reply)) {
            return fail(code);
        }
        if (!link.Reconnect(host)) {
            return fail(kFwCantConnect);
        }
        if (const int code = link.Exchange(LoaderFrame(kLoaderHello, {}), timeouts_.replyMs, reply)) {
            return fail(code);
        }
        if (reply.status != 1) {
            return fail(kFwNotAvailable);
        }
    }
    // A nonzero extra byte in the loader's hello means protected flash, checked before erasing.
    if (reply.extra != 0) {
        return fail(kFwFlashProtected);
    }

    const QByteArray& image = firmware->image;
    const auto total = static_cast<uint32_t>(image.size());
    Report(kFwProgress, QStringLiteral("Erasing"), 0);
    // The erase gets the image length and the longer erase timeout.
    if (const int code = link.Exchange(LoaderFrame(kLoaderErase, Be32Params(total)), timeouts_.eraseMs, reply)) {
        return fail(code);
    }
    if (reply.status != 0) {
        // A status equal to the protected code is passed on as it is; any other nonzero status is
        // an erase failure.
        return fail(reply.status == kFwFlashProtected ? kFwFlashProtected : kFwEraseFailed);
    }
    int shown = -1;
    // The last block may be shorter than kLoaderBlockSize.
    for (uint32_t offset = 0; offset < total; offset += kLoaderBlockSize) {
        const QByteArray block = image.mid(static_cast<qsizetype>(offset), kLoaderBlockSize);
        const auto length = static_cast<uint32_t>(block.size());
        // Offset in three bytes and length in two, both big-endian, fill parameters 0..4, the five
        // sent with data.
        const std::array<uint8_t, 8> params{static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8),
                                            static_cast<uint8_t>(offset), static_cast<uint8_t>(length >> 8),
                                            static_cast<uint8_t>(length), 0, 0, 0};
        if (const int code = link.Exchange(LoaderFrame(kLoaderWrite, params, block), timeouts_.replyMs, reply)) {
            return fail(code);
        }
        // Byte sum modulo 256 that the device returns in the extra byte: 0x80 and 0x90 give 0x10.
        uint8_t sum = 0;
        for (char c : block) {
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        }
        if (reply.status != 0) {
            return fail(kFwWriteFailed);
        }
        if (reply.extra != sum) {
            return fail(kFwChecksumError);
        }
        // E.g. a 1000-byte image in 256-byte blocks reports 25 after the first block and 100 after
        // the last; a percent is reported only when it changes.
        const int percent = static_cast<int>((static_cast<uint64_t>(offset + length) * 100) / total);
        if (percent != shown) {
            shown = percent;
            Report(kFwProgress, QStringLiteral("Writing"), percent);
        }
    }
    // CRC big-endian in parameters 0..3, major and minor version in 4 and 5.
    std::array<uint8_t, 8> finish = Be32Params(FirmwareCrc32(Span(image)));
    finish[4] = firmware->major;
    finish[5] = firmware->minor;
    if (const int code = link.Exchange(LoaderFrame(kLoaderFinish, finish), timeouts_.eraseMs, reply)) {
        return fail(code);
    }
    if (reply.status != 0) {
        return fail(kFwWriteFailed);
    }
    Report(kFwProgress, QStringLiteral("Done"), 100);
    return 0;
}

} // namespace olvo
