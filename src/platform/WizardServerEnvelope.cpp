/*
 * Turns envelopes into bytes and back and makes and compares start tokens. EnvelopeReader::Next
 * parses whole envelopes off the front of its buffer, waits while one is incomplete, and on a bad
 * header clears the buffer and stays broken. Numbers are big-endian.
 */
#include "platform/WizardServerEnvelope.h"

#include <QRandomGenerator>

namespace olvo {

namespace {

void PutU32(QByteArray& out, uint32_t v)
{
    // Most significant byte first: 0x01020304 becomes 01 02 03 04.
    out.append(static_cast<char>((v >> 24) & 0xFF));
    out.append(static_cast<char>((v >> 16) & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

uint32_t GetU32(const QByteArray& in, qsizetype at)
{
    uint32_t v = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        // The byte is cast to uint8_t first so a negative char does not sign-extend into the upper
        // bits.
        v = (v << 8) | static_cast<uint8_t>(in[at + i]);
    }
    return v;
}

bool KnownKind(uint8_t kind)
{
    // Relies on the kinds being the contiguous values Hello through NotifyAnswer.
    return kind >= static_cast<uint8_t>(EnvelopeKind::Hello) && kind <= static_cast<uint8_t>(EnvelopeKind::NotifyAnswer);
}

} // namespace

QByteArray EncodeEnvelope(const Envelope& envelope)
{
    QByteArray out;
    out.reserve(kEnvelopeHeaderSize + envelope.bytes.size());
    out.append(static_cast<char>(envelope.kind));
    PutU32(out, envelope.number);
    PutU32(out, static_cast<uint32_t>(envelope.bytes.size()));
    out.append(envelope.bytes);
    return out;
}

std::optional<Envelope> EnvelopeReader::Next()
{
    if (broken_ || buffer_.size() < kEnvelopeHeaderSize) {
        return std::nullopt;
    }
    const uint8_t kind = static_cast<uint8_t>(buffer_[0]);
    const uint32_t length = GetU32(buffer_, 5);
    // The header is checked before the body is awaited, so a garbage length cannot make the reader
    // wait for gigabytes.
    if (!KnownKind(kind) || length > kEnvelopeMaxBytes) {
        broken_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    if (buffer_.size() < kEnvelopeHeaderSize + static_cast<qsizetype>(length)) {
        return std::nullopt;
    }
    Envelope e;
    e.kind = static_cast<EnvelopeKind>(kind);
    e.number = GetU32(buffer_, 1);
    e.bytes = buffer_.mid(kEnvelopeHeaderSize, length);
    // E.g. a 3-byte body removes 9 + 3 = 12 bytes, leaving the next envelope at the front.
    buffer_.remove(0, kEnvelopeHeaderSize + length);
    return e;
}

QByteArray MakeWizardToken()
{
    QByteArray token(kWizardTokenBytes, '\0');
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : token) {
        // bounded(256) yields 0..255, one full byte each.
        c = static_cast<char>(random->bounded(256));
    }
    return token;
}

bool TokensMatch(const QByteArray& expected, const QByteArray& presented)
{
    if (expected.isEmpty() || expected.size() != presented.size()) {
        return false;
    }
    uint8_t diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Differences are ORed together with no early exit, so the loop always runs the full
        // length.
        diff = static_cast<uint8_t>(diff | (static_cast<uint8_t>(expected[i]) ^ static_cast<uint8_t>(presented[i])));
    }
    return diff == 0;
}

} // namespace olvo
