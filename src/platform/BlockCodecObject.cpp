#include "platform/BlockCodecObject.h"

#include <cstdint>

namespace olvo {

namespace {

QByteArray Scramble(const QByteArray& block)
{
    QByteArray out(block.size(), Qt::Uninitialized);
    uint8_t mask = 0x5A;
    for (qsizetype i = 0; i < block.size(); ++i) {
        out[i] = static_cast<char>(static_cast<uint8_t>(block[i]) ^ mask);
        mask = static_cast<uint8_t>(mask + 0x3B);
    }
    return out;
}

} // namespace

// XOR with a fixed sequence is its own inverse; the two names document intent.
QByteArray BlockCodecObject::Encode(const QByteArray& block) { return Scramble(block); }
QByteArray BlockCodecObject::Decode(const QByteArray& block) { return Scramble(block); }

} // namespace olvo
