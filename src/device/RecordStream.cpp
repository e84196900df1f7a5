/*
 * Writes numbers and texts into a growing byte vector, low byte first, and reads them back from a
 * byte span in the same order. Every reader method gets its bytes through Take, which checks the
 * request against what is left and, after the first shortfall, clears ok_ for good. A text is a
 * 16-bit byte count followed by its bytes.
 */
#include "device/RecordStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace olvo {

void RecordWriter::I16(int16_t v)
{
    // The value is taken as unsigned so the shift fills with zeros, e.g. -2 becomes 0xFFFE and is
    // written FE FF.
    const auto u = static_cast<uint16_t>(v);
    out_.push_back(static_cast<uint8_t>(u & 0xFF));
    out_.push_back(static_cast<uint8_t>(u >> 8));
}

void RecordWriter::I32(int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) {
        out_.push_back(static_cast<uint8_t>(u >> shift));
    }
}

void RecordWriter::F64(double v)
{
    const auto u = std::bit_cast<uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) {
        out_.push_back(static_cast<uint8_t>(u >> shift));
    }
}

void RecordWriter::Text(std::string_view text)
{
    // The count goes out as the bit pattern of an int16, so 65535 is written FF FF and the reader
    // turns it back to 65535.
    const size_t n = std::min<size_t>(text.size(), 0xFFFF);
    I16(static_cast<int16_t>(static_cast<uint16_t>(n)));
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

const uint8_t* RecordReader::Take(size_t n)
{
    // Testing n against size_ - pos_ cannot overflow the way pos_ + n could, since pos_ never
    // passes size_; a failed take leaves pos_ where it was.
    if (!ok_ || n > size_ - pos_) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

bool RecordReader::U8(uint8_t& v)
{
    const uint8_t* p = Take(1);
    if (p) {
        v = p[0];
    }
    return p != nullptr;
}

bool RecordReader::I16(int16_t& v)
{
    const uint8_t* p = Take(2);
    if (p) {
        v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
    return p != nullptr;
}

bool RecordReader::I32(int32_t& v)
{
    const uint8_t* p = Take(4);
    if (p) {
        v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return p != nullptr;
}

bool RecordReader::F64(double& v)
{
    const uint8_t* p = Take(8);
    if (p) {
        uint64_t u = 0;
        // Bytes are folded in from p[7] down, so p[0] ends up as the lowest byte.
        for (int i = 7; i >= 0; --i) {
            u = (u << 8) | p[i];
        }
        v = std::bit_cast<double>(u);
    }
    return p != nullptr;
}

bool RecordReader::F64Array(std::vector<double>& values, size_t count, size_t maxCount)
{
    // The count is checked before the resize, so a corrupt count cannot allocate a huge vector;
    // with 20 bytes left at most 2 values fit.
    if (!ok_ || count > maxCount || count > Remaining() / 8) {
        ok_ = false;
        return false;
    }
    values.resize(count);
    for (double& v : values) {
        F64(v);
    }
    return ok_;
}

bool RecordReader::Text(std::string& text)
{
    int16_t count = 0;
    if (!I16(count)) {
        return false;
    }
    // A count above 32767 arrives negative as int16 and is read back as unsigned, e.g. 40000.
    const size_t n = static_cast<uint16_t>(count);
    const uint8_t* p = Take(n);
    if (p) {
        text.assign(reinterpret_cast<const char*>(p), n);
    }
    return p != nullptr;
}

bool RecordReader::Bytes(uint8_t* out, size_t size)
{
    const uint8_t* p = Take(size);
    // A zero-size read succeeds while the reader is ok and copies nothing.
    if (p && size > 0) {
        std::memcpy(out, p, size);
    }
    return p != nullptr;
}

} // namespace olvo
