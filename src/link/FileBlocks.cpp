/*
 * Writes and reads encoded blocks behind a size check, and checks that device records read from
 * files hold values the program writes.
 */
#include "link/FileBlocks.h"

#include "device/DeviceTransaction.h"
#include "platform/BlockCodecObject.h"

namespace olvo {

void WriteEncodedBlock(RecordWriter& w, const QByteArray& block, int16_t sizeMark)
{
    const QByteArray encoded = BlockCodecObject::Encode(block);
    // The first field is the highest index of the encoded bytes, their count minus one.
    w.I16(static_cast<int16_t>(encoded.size() - 1));
    w.I16(sizeMark);
    w.Bytes(reinterpret_cast<const uint8_t*>(encoded.constData()), static_cast<size_t>(encoded.size()));
}

std::optional<QByteArray> ReadEncodedBlock(RecordReader& r, int16_t sizeMark)
{
    int16_t highest = -1;
    int16_t mark = -1;
    r.I16(highest);
    r.I16(mark);
    // Both fields must equal sizeMark, so only an encoded block of exactly sizeMark + 1 bytes is
    // read; e.g. a mark of 4095 needs 4096 bytes.
    if (!r.Ok() || mark != sizeMark || highest != sizeMark) {
        return std::nullopt;
    }
    QByteArray encoded(highest + 1, '\0');
    if (!r.Bytes(reinterpret_cast<uint8_t*>(encoded.data()), static_cast<size_t>(encoded.size()))) {
        return std::nullopt;
    }
    return BlockCodecObject::Decode(encoded);
}

bool DeviceRecordFitsTables(const DeviceRecord& r)
{
    const auto link = static_cast<int16_t>(r.Link);
    // Tile cells must be 0..35 or kNoSlot; the link type must be 0..2 and the model code 0..36.
    const auto cellOk = [](int16_t c) { return (c >= 0 && c < 36) || c == kNoSlot; };
    return link >= 0 && link <= 2 && r.ModelCode >= 0 && r.ModelCode <= 36 && cellOk(r.TileCell) &&
           cellOk(r.TileCell2) && Rs485IdFits(r.Rs485Id) && r.ComPort >= 0;
}

} // namespace olvo
