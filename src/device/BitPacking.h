#pragma once
// Bit tests and sets on bytes and on 32-bit masks given as four bytes, the
// big-endian packer that every command and memory address goes through, and
// the short formatters used for ids and captions. Shared by both programs.
//
// Bit results are 1 or 0 (never -1), and a value sets a bit only when it is
// exactly 1: callers and stored flags rely on both.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace olvo {

// Entry n = 2^n, and its complement.
constexpr std::array<uint8_t, 8> kBitMaskTable = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::array<uint8_t, 8> kBitClearMaskTable = {0xFE, 0xFD, 0xFB, 0xF7,
                                                       0xEF, 0xDF, 0xBF, 0x7F};

// 1 when bit n (0..7) of the byte is set, else 0 (also for n outside 0..7).
int GetBit(int n, uint8_t byte);
// Sets bit n of byte when value is 1, clears it for any other value; returns
// the new byte. n outside 0..7 leaves the byte as it is.
uint8_t SetBit(int n, int value, uint8_t& byte);
// Bit n (0..31) of the mask b3 b2 b1 b0 (most significant byte first); 0 for
// n outside 0..31.
int GetBit32(int n, uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0);

// Scratch bytes for big-endian packing. A caller reads the bytes it needs
// right after the call, before packing again: a 16-bit value packed at 0 is
// in bytes 2 and 3, a 24-bit address at 0 in bytes 1..3, a length packed at
// 4 in bytes 6 and 7.
class PackBuffer {
public:
    static constexpr int kSize = 31;

    // Writes value rounded (halves to even) as a 32-bit integer, high byte
    // first, to bytes index..index+3. Negative values come out as two's
    // complement. index must lie in 0..27 (std::out_of_range otherwise).
    void PutLong32BE(double value, int index);

    uint8_t operator[](int i) const { return bytes_.at(static_cast<size_t>(i)); }
    const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
};

// The step index k (0..8) of the code hi*256+lo = 256 + 32k; 8 for any other
// code.
int CodeToStepIndex(uint8_t hi, uint8_t lo);
// Decimal text of n with a leading "0" below 10.
std::string FormatTwoDigits(int n);
// Two upper-case hexadecimal digits.
std::string ByteToHex2(uint8_t byte);

} // namespace olvo
