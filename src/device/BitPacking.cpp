/*
 * Byte-level helpers: getting and setting a single bit through the mask tables, finding a bit in a
 * 32-bit mask split into four bytes, big-endian 32-bit packing into PackBuffer, decoding a
 * two-byte step code, and two short text formatters.
 */
#include "device/BitPacking.h"

#include <cmath>
#include <stdexcept>

namespace olvo {

int GetBit(int n, uint8_t byte)
{
    if (n < 0 || n > 7) {
        return 0;
    }
    // The table is indexed only after the range check, so bad n never reads past it.
    return (byte & kBitMaskTable[static_cast<size_t>(n)]) ? 1 : 0;
}

uint8_t SetBit(int n, int value, uint8_t& byte)
{
    if (n >= 0 && n <= 7) {
        const auto k = static_cast<size_t>(n);
        byte = value == 1 ? static_cast<uint8_t>(byte | kBitMaskTable[k])
                          : static_cast<uint8_t>(byte & kBitClearMaskTable[k]);
    }
    return byte;
}

namespace {
// Index into b3 b2 b1 b0 (0 = most significant) of the byte holding bit n.
int ByteOfBit(int n) { return 3 - n / 8; }
} // namespace

int GetBit32(int n, uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0)
{
    if (n < 0 || n > 31) {
        return 0;
    }
    const uint8_t bytes[4] = {b3, b2, b1, b0};
    // Bit 0 lies in b0: n = 9 gives byte index 3 - 1 = 2 (b1) and bit 1 within it.
    return GetBit(n % 8, bytes[ByteOfBit(n)]);
}

void PackBuffer::PutLong32BE(double value, int index)
{
    if (index < 0 || index > kSize - 4) {
        throw std::out_of_range("PackBuffer index");
    }
    // rint rounds halves to the even neighbour in the default rounding mode.
    double r = std::isfinite(value) ? std::fmod(std::rint(value), 4294967296.0) : 0.0;
    if (r < 0) {
        r += 4294967296.0;
    }
    const auto u = static_cast<uint32_t>(r);
    for (int i = 0; i < 4; ++i) {
        bytes_[static_cast<size_t>(index + i)] = static_cast<uint8_t>(u >> (24 - 8 * i));
    }
}

int CodeToStepIndex(uint8_t hi, uint8_t lo)
{
    // hi 1 and lo 64 give 320 = 256 + 32 * 2, so step 2; codes outside 256..512 become 512, which
    // is step 8.
    int code = hi * 256 + lo;
    if (code < 256 || code > 512) {
        code = 512;
    }
    for (int k = 0; k <= 8; ++k) {
        if (256 + 32 * k == code) {
            return k;
        }
    }
    return 8;
}

std::string FormatTwoDigits(int n)
{
    std::string text = std::to_string(n);
    return n < 10 ? "0" + text : text;
}

std::string ByteToHex2(uint8_t byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The high nibble comes first: 0x3A gives "3A".
    return {kDigits[byte >> 4], kDigits[byte & 15]};
}

} // namespace olvo
