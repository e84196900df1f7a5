/*
 * Builds and checks the system data file: a 16-byte little-endian header (magic, version, header
 * size, payload size) followed by the payload. ParseSystemData checks the fields in header order
 * and returns the first error. LoadSystemDataFile reports a missing or unopenable file separately
 * from a malformed one before parsing. BuildSystemData writes the same layout, so its output
 * parses back to the same payload.
 */
#include "platform/SystemDataFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace olvo {

namespace {

constexpr char kMagic[8] = {'O', 'L', 'V', 'O', 'S', 'Y', 'S', 'D'};

// Builds the value from width bytes at offset at, last byte first, so the bytes 10 00 give 16. The
// caller must have checked the bounds.
uint32_t ReadLe(const QByteArray& b, int at, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    }
    return v;
}

void AppendLe(QByteArray& b, uint32_t v, int width)
{
    for (int i = 0; i < width; ++i) {
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

SystemDataLoad Fail(SystemDataError e) { return SystemDataLoad{std::nullopt, e}; }

} // namespace

SystemDataLoad ParseSystemData(const QByteArray& bytes)
{
    // The size is checked before any field is read, so every read below stays inside the header.
    if (bytes.size() < kSystemDataHeaderSize || std::memcmp(bytes.constData(), kMagic, 8) != 0) {
        return Fail(SystemDataError::BadHeader);
    }
    if (ReadLe(bytes, 8, 2) != kSystemDataVersion) {
        return Fail(SystemDataError::BadVersion);
    }
    if (ReadLe(bytes, 10, 2) != kSystemDataHeaderSize) {
        return Fail(SystemDataError::BadHeader);
    }
    // The size is widened to 64 bits so that adding the header cannot wrap. A 100-byte payload
    // needs a file of exactly 116 bytes.
    const uint64_t payloadSize = ReadLe(bytes, 12, 4);
    if (payloadSize + kSystemDataHeaderSize != static_cast<uint64_t>(bytes.size())) {
        return Fail(SystemDataError::BadSize);
    }
    SystemData data;
    data.payload = bytes.mid(kSystemDataHeaderSize);
    return SystemDataLoad{data, SystemDataError::None};
}

SystemDataLoad LoadSystemDataFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return Fail(SystemDataError::Missing);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(SystemDataError::Unreadable);
    }
    return ParseSystemData(file.readAll());
}

QByteArray BuildSystemData(const QByteArray& payload)
{
    QByteArray b(kMagic, 8);
    AppendLe(b, kSystemDataVersion, 2);
    AppendLe(b, kSystemDataHeaderSize, 2);
    AppendLe(b, static_cast<uint32_t>(payload.size()), 4);
    b.append(payload);
    return b;
}

} // namespace olvo
