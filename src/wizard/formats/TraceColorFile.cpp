/*
 * Encodes, decodes, loads and saves the trace colour file. Encode writes the kind and then each
 * slot's colour, low byte first. Decode accepts only that exact layout, and Load reads the file
 * and hands its bytes to Decode. Save creates the state folder if needed and then writes the whole
 * file through WriteFileAtomically.
 */
#include "wizard/formats/TraceColorFile.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace olvo::wizard {

QString TraceColorStatePath(const QString& aeqFolder)
{
    return QDir(aeqFolder).filePath(QStringLiteral("Tmp/TraceColor.tmp"));
}

QByteArray EncodeTraceColors(const TraceColors& colours)
{
    QByteArray bytes;
    bytes.reserve(kTraceColorFileSize);
    // Writes the low `count` bytes of v, lowest byte first, so the kind 13 becomes the bytes 0x0D
    // 0x00.
    auto put = [&bytes](uint32_t v, int count) {
        for (int i = 0; i < count; ++i)
            bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(static_cast<uint16_t>(kTraceColorFileKind), 2);
    for (uint32_t c : colours)
        put(c, 4);
    return bytes;
}

std::optional<TraceColors> DecodeTraceColors(const QByteArray& bytes)
{
    // Only a file of exactly two bytes plus four per slot passes, so a short or padded file is
    // refused before any field is read.
    if (bytes.size() != kTraceColorFileSize)
        return std::nullopt;
    auto get = [&bytes](int at, int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        return v;
    };
    if (get(0, 2) != static_cast<uint32_t>(kTraceColorFileKind))
        return std::nullopt;
    TraceColors colours{};
    for (int i = 0; i < kTraceColorSlots; ++i) {
        const uint32_t c = get(2 + 4 * i, 4);
        // A value with any top-byte bit set is not a 0x00BBGGRR colour and refuses the whole file,
        // so a partly read set is never returned.
        if ((c & 0xFF000000u) != 0)
            return std::nullopt;
        colours[static_cast<size_t>(i)] = c;
    }
    return colours;
}

std::optional<TraceColors> LoadTraceColors(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a colour file holds is enough to refuse a longer one.
    return DecodeTraceColors(file.read(kTraceColorFileSize + 1));
}

bool SaveTraceColors(const QString& path, const TraceColors& colours)
{
    // A missing state folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, EncodeTraceColors(colours));
}

} // namespace olvo::wizard
