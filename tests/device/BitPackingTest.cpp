/*
 * Checks the packing helpers on their own: PutLong32BE writing a rounded double as four big-endian
 * bytes into a PackBuffer, bit reads and writes on one byte and on four bytes, the code to step
 * index mapping, and two formatters.
 */
#include "device/BitPacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace olvo {
namespace {

// Copies count bytes from offset from, so a slice can be compared with a vector.
std::vector<uint8_t> Bytes(const PackBuffer& p, int from, int count)
{
    return {p.Bytes().begin() + from, p.Bytes().begin() + from + count};
}

TEST(BitPacking, PutLong32BEPacksBigEndianAndRoundsHalvesToEven)
{
    // Halves round to even (2.5 gives 2, 3.5 gives 4, -0.5 gives 0), 4294967295 packs like -1, and
    // 32768*51+192 = 1671360 = 0x1980C0.
    struct Case {
        double value;
        int index;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {384, 4, {0x00, 0x00, 0x01, 0x80}},
        {2.5, 0, {0, 0, 0, 2}},
        {3.5, 0, {0, 0, 0, 4}},
        {-0.5, 0, {0, 0, 0, 0}},
        {-1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {16777215, 0, {0x00, 0xFF, 0xFF, 0xFF}},
        {4294967295.0, 27, {0xFF, 0xFF, 0xFF, 0xFF}},
        {-2147483648.0, 0, {0x80, 0, 0, 0}},
        {32768.0 * 51 + 192, 0, {0x00, 0x19, 0x80, 0xC0}},
    };
    for (const Case& c : cases) {
        PackBuffer p;
        p.PutLong32BE(c.value, c.index);
        EXPECT_EQ(Bytes(p, c.index, 4), c.bytes) << c.value;
    }
}

TEST(BitPacking, PutLong32BELeavesOtherBytesAndRefusesIndexPastEnd)
{
    PackBuffer p;
    p.PutLong32BE(-1, 0);
    p.PutLong32BE(0x01020304, 4);
    EXPECT_EQ(Bytes(p, 0, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}));
    // Starts 28 and -1 both throw, so 27, used above, is the last start whose four bytes fit.
    EXPECT_THROW(p.PutLong32BE(1, 28), std::out_of_range);
    EXPECT_THROW(p.PutLong32BE(1, -1), std::out_of_range);
}

TEST(BitPacking, ByteBitsSetOnlyForValueOne)
{
    EXPECT_EQ(GetBit(0, 0x01), 1);
    EXPECT_EQ(GetBit(7, 0x80), 1);
    EXPECT_EQ(GetBit(6, 0x80), 0);
    EXPECT_EQ(GetBit(8, 0xFF), 0);

    uint8_t b = 0;
    EXPECT_EQ(SetBit(3, 1, b), 0x08);
    EXPECT_EQ(b, 0x08);
    // Only the value 1 sets the bit; -1 and 2 clear it, and index 9, past the byte, leaves it
    // unchanged.
    EXPECT_EQ(SetBit(3, -1, b), 0x00) << "a Boolean true clears";
    b = 0xFF;
    EXPECT_EQ(SetBit(7, 2, b), 0x7F);
    EXPECT_EQ(SetBit(9, 1, b), 0x7F);
}

TEST(BitPacking, Mask32BitsSelectTheirByte)
{
    // The first byte argument holds bits 24 to 31 and the last bits 0 to 7, so bit 9 is 0x02 in
    // the third; indexes outside 0 to 31 read 0.
    EXPECT_EQ(GetBit32(9, 0, 0, 0x02, 0x00), 1);
    EXPECT_EQ(GetBit32(32, 0xFF, 0xFF, 0xFF, 0xFF), 0);
    EXPECT_EQ(GetBit32(-1, 0xFF, 0xFF, 0xFF, 0xFF), 0);
    EXPECT_EQ(GetBit32(31, 0x80, 0, 0, 0), 1);
    EXPECT_EQ(GetBit32(24, 0x80, 0, 0, 0), 0);
    EXPECT_EQ(GetBit32(16, 0, 0x01, 0, 0), 1);
}

TEST(BitPacking, CodeToStepIndex)
{
    struct Case {
        uint8_t hi, lo;
        int index;
    } cases[] = {{1, 0, 0}, {2, 0, 8}, {1, 0x40, 2}, {1, 0x41, 8}, {1, 0xE0, 7},
                 {0, 0xFF, 8}, {2, 1, 8}, {0xFF, 0xFF, 8}};
    // Pairs such as (2,0), (1,0x41) and (0xFF,0xFF) all give 8.
    for (const Case& c : cases) {
        EXPECT_EQ(CodeToStepIndex(c.hi, c.lo), c.index) << int(c.hi) << "," << int(c.lo);
    }
}

TEST(BitPacking, Formatters)
{
    EXPECT_EQ(FormatTwoDigits(7), "07");
    EXPECT_EQ(FormatTwoDigits(0), "00");
    EXPECT_EQ(FormatTwoDigits(12), "12");
    // A wider value is not cut to two digits.
    EXPECT_EQ(FormatTwoDigits(100), "100");
    EXPECT_EQ(ByteToHex2(10), "0A");
    EXPECT_EQ(ByteToHex2(0), "00");
    EXPECT_EQ(ByteToHex2(0xFF), "FF");
    EXPECT_EQ(ByteToHex2(0x9C), "9C");
}

} // namespace
} // namespace olvo
