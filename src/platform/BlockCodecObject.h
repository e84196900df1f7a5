#pragma once
// The packing object of every binary file of both programs (session, project,
// program, preset, backup and hand-off files, the wizard's files). It is a
// reversible scrambling of a byte block so that these files are not plain
// memory dumps; it hides nothing and protects nothing.
//
// Transform: output byte i = input byte i XOR ((0x5A + 0x3B * i) mod 256).
// The length never changes, so the highest index that files write in front of
// an encoded block is also the highest index of the decoded block.

#include <QByteArray>

namespace olvo {

class BlockCodecObject {
public:
    static QByteArray Encode(const QByteArray& block);
    // Decode(Encode(x)) == x for every x, and Encode(Decode(x)) == x.
    static QByteArray Decode(const QByteArray& block);
};

} // namespace olvo
