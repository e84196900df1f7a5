/*
 * Checks that RecordWriter stores doubles as little-endian IEEE binary64 and that RecordReader
 * reads them back bit for bit. It also checks that array reads check the count before reading
 * anything.
 */
#include "device/RecordStream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace olvo {
namespace {

TEST(RecordStream, DoublesAreLittleEndianBinary64)
{
    RecordWriter w;
    w.F64(1.0);
    w.F64(-2.5);
    // 1.0 is 0x3FF0000000000000 and -2.5 is 0xC004000000000000, written low byte first.
    EXPECT_EQ(w.Data(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0}));
    // Signed zero, a subnormal, infinity and NaN are compared by bit pattern, since NaN never
    // compares equal and -0.0 equals 0.0.
    const double values[] = {0.0, -0.0, 1e-310, 6.02214076e23, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    RecordWriter all;
    for (double v : values) {
        all.F64(v);
    }
    RecordReader r(all.Data());
    for (double v : values) {
        // Seeded with 1.0 so a read that returned true without storing would show.
        double got = 1.0;
        ASSERT_TRUE(r.F64(got));
        EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(v));
    }
    double extra = 0.0;
    // After the six values no bytes remain, and the failed read leaves the reader not Ok.
    EXPECT_FALSE(r.F64(extra));
    EXPECT_FALSE(r.Ok());
}

// A count is checked against its bound and the bytes left before anything
// is read; a failed array fails every later read.
TEST(RecordStream, ArraysAreBoundedByTheirTableAndTheBytesLeft)
{
    RecordWriter w;
    for (double v : {1.0, 2.0, 3.0}) {
        w.F64(v);
    }
    w.I16(7);
    {
        RecordReader r(w.Data());
        std::vector<double> a;
        ASSERT_TRUE(r.F64Array(a, 3, 3));
        EXPECT_EQ(a, (std::vector<double>{1.0, 2.0, 3.0}));
        int16_t tail = 0;
        EXPECT_TRUE(r.I16(tail));
        EXPECT_EQ(tail, 7);
    }
    struct Case {
        size_t count, max;
    };
    // There are 26 bytes, 3 doubles and one int16. The cases are a count above its bound, 4
    // doubles that need 32 bytes, and a count whose byte size overflows size_t.
    for (const Case c : {Case{3, 2}, Case{4, 100}, Case{size_t{1} << 62, size_t{1} << 62}}) {
        RecordReader r(w.Data());
        std::vector<double> a{9.0};
        EXPECT_FALSE(r.F64Array(a, c.count, c.max)) << c.count;
        // A failed array read leaves the vector and the read position unchanged.
        EXPECT_EQ(a, std::vector<double>{9.0});
        EXPECT_EQ(r.Position(), 0u);
        int16_t v = 0;
        EXPECT_FALSE(r.I16(v));
    }
}

} // namespace
} // namespace olvo
