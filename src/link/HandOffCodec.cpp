/*
 * Encodes and decodes the hand-off file in the fixed field order of HandOffContent. Decoding fails
 * at the first field that is short or out of range.
 */
#include "link/HandOffCodec.h"

#include "device/RecordStream.h"
#include "link/FileBlocks.h"

#include <algorithm>

namespace olvo {

namespace {

// The highest index of an image block, which the reader checks as both the index field and the
// size mark.
constexpr int16_t kHandOffSizeMark = kImageBlockSize - 1;

} // namespace

QByteArray EncodeHandOffFile(const HandOffContent& c)
{
    RecordWriter w;
    w.I16(c.device);
    w.I16(c.channel);
    w.U8(c.mark);
    w.I32(c.port);
    w.I32(c.windowHandle);
    WriteDeviceRecord(c.record, w);
    // The whole image block is encoded, unused bytes included.
    WriteEncodedBlock(w, QByteArray(reinterpret_cast<const char*>(c.image.data()), kImageBlockSize), kHandOffSizeMark);
    WriteWorkRecord(c.work, w);
    w.I16(c.language);
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

std::optional<HandOffContent> DecodeHandOffFile(const QByteArray& bytes)
{
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    HandOffContent c;
    r.I16(c.device);
    r.I16(c.channel);
    r.U8(c.mark);
    r.I32(c.port);
    r.I32(c.windowHandle);
    // The five leading fields are checked before the device record is read: device 1..kMaxDevices,
    // channel 0..kHandOffMaxChannel, mark 0x90.
    if (!r.Ok() || c.device < 1 || c.device > kMaxDevices || c.channel < 0 || c.channel > kHandOffMaxChannel ||
        c.mark != 0x90) {
        return std::nullopt;
    }
    std::optional<DeviceRecord> record = ReadDeviceRecord(r);
    if (!record || !DeviceRecordFitsTables(*record)) {
        return std::nullopt;
    }
    c.record = std::move(*record);
    const std::optional<QByteArray> image = ReadEncodedBlock(r, kHandOffSizeMark);
    if (!image) {
        return std::nullopt;
    }
    std::copy(image->begin(), image->end(), c.image.begin());
    std::optional<DeviceWorkRecord> work = ReadWorkRecord(r);
    if (!work) {
        return std::nullopt;
    }
    c.work = std::move(*work);
    // The language word is the last field; a file that ends before it yields nothing.
    if (!r.I16(c.language)) {
        return std::nullopt;
    }
    return c;
}

} // namespace olvo
