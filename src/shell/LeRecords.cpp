/*
 * Implements the little-endian writer and reader; every read goes through Get or Bytes, which
 * check the remaining length first.
 */
#include "shell/LeRecords.h"

#include <bit>

namespace olvo {

void LeWriter::Put(uint32_t v, int width)
{
    for (int i = 0; i < width; ++i) {
        // Lowest byte first: 0x1234 with width 2 appends 0x34, then 0x12.
        bytes_.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

void LeWriter::F32(float v) { Put(std::bit_cast<uint32_t>(v), 4); }

void LeWriter::Text(const std::string& text)
{
    const size_t count = text.size() > 32767 ? 32767 : text.size();
    I16(static_cast<int16_t>(count));
    bytes_.append(text.data(), static_cast<qsizetype>(count));
}

uint32_t LeReader::Get(int width)
{
    if (!ok_ || Remaining() < width) {
        ok_ = false;
        return 0;
    }
    uint32_t v = 0;
    // Walks from the last byte back, so the first byte ends up lowest, the inverse of Put.
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(bytes_[pos_ + i]);
    }
    pos_ += width;
    return v;
}

float LeReader::F32() { return std::bit_cast<float>(Get(4)); }

std::string LeReader::Text()
{
    const int16_t count = I16();
    // A negative count fails the reader, and Bytes(0) then returns nothing because ok_ is already
    // false.
    if (count < 0) {
        ok_ = false;
    }
    const QByteArray chars = Bytes(count < 0 ? 0 : count);
    return std::string(chars.constData(), static_cast<size_t>(chars.size()));
}

QByteArray LeReader::Bytes(qsizetype count)
{
    if (!ok_ || count < 0 || Remaining() < count) {
        ok_ = false;
        return {};
    }
    QByteArray out = bytes_.mid(pos_, count);
    pos_ += count;
    return out;
}

} // namespace olvo
