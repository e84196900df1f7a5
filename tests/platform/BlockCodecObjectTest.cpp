/*
 * Checks that BlockCodecObject's Encode and Decode keep a block's length and undo each other in
 * either order, and that Encode gives a fixed byte sequence for zeros. Blocks range from empty to
 * large zero blocks and seeded random data.
 */
#include "platform/BlockCodecObject.h"

#include <gtest/gtest.h>

#include <random>

namespace olvo {
namespace {

QByteArray RandomBlock(int size)
{
    // Seeded by the size, so each block's content is the same on every run.
    std::mt19937 rng(static_cast<unsigned>(size));
    QByteArray b(size, '\0');
    for (char& c : b) {
        c = static_cast<char>(rng() & 0xFF);
    }
    return b;
}

TEST(BlockCodecObject, DecodeUndoesEncodeForEveryBlockTheFilesUse)
{
    const QByteArray blocks[] = {QByteArray(), QByteArray(1, '\x7F'), QByteArray(4096, '\0'),
                                 QByteArray(28672, '\0'), RandomBlock(4096), RandomBlock(1333)};
    for (const QByteArray& block : blocks) {
        const QByteArray encoded = BlockCodecObject::Encode(block);
        EXPECT_EQ(encoded.size(), block.size());
        EXPECT_EQ(BlockCodecObject::Decode(encoded), block);
        // Decoding then encoding must also restore the block, so the two are inverses in both
        // orders.
        EXPECT_EQ(BlockCodecObject::Encode(BlockCodecObject::Decode(block)), block);
    }
}

TEST(BlockCodecObject, EncodingIsTheDocumentedSequence)
{
    // Zeros come out as the mask sequence 0x5A + 0x3B * i itself.
    const QByteArray encoded = BlockCodecObject::Encode(QByteArray(6, '\0'));
    const QByteArray expected = QByteArray::fromHex("5a95d00b4681");
    EXPECT_EQ(encoded, expected);
    // The mask repeats after 256 bytes, so files of any length stay stable.
    const QByteArray longer = BlockCodecObject::Encode(QByteArray(257, '\0'));
    EXPECT_EQ(longer[256], longer[0]);
    // A large zero block must not come out unchanged.
    EXPECT_NE(BlockCodecObject::Encode(QByteArray(4096, '\0')), QByteArray(4096, '\0'));
}

} // namespace
} // namespace olvo
