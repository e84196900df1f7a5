#pragma once
// Little-endian field writer and reader for the programs' own binary files,
// following the record convention of those files: numbers little-endian,
// a text as a 16-bit byte count and its 8-bit characters, no padding.
// The reader never reads past its data: the first short read marks it failed
// and every later read returns zero.

#include <QByteArray>

#include <cstdint>
#include <string>

namespace olvo {

class LeWriter {
public:
    void U8(uint8_t v) { bytes_.append(static_cast<char>(v)); }
    void I16(int16_t v) { Put(static_cast<uint16_t>(v), 2); }
    void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
    void U32(uint32_t v) { Put(v, 4); }
    void F32(float v);
    void Flag(bool v) { I16(v ? -1 : 0); }
    // Texts longer than 32767 bytes cannot be stored; they are cut there.
    void Text(const std::string& text);
    void Bytes(const QByteArray& bytes) { bytes_.append(bytes); }

    const QByteArray& Data() const { return bytes_; }

private:
    void Put(uint32_t v, int width);
    QByteArray bytes_;
};

class LeReader {
public:
    explicit LeReader(const QByteArray& bytes) : bytes_(bytes) {}

    uint8_t U8() { return static_cast<uint8_t>(Get(1)); }
    int16_t I16() { return static_cast<int16_t>(Get(2)); }
    int32_t I32() { return static_cast<int32_t>(Get(4)); }
    uint32_t U32() { return Get(4); }
    float F32();
    bool Flag() { return I16() != 0; }
    std::string Text();
    QByteArray Bytes(qsizetype count);

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    qsizetype Position() const { return pos_; }
    qsizetype Remaining() const { return bytes_.size() - pos_; }

private:
    uint32_t Get(int width);
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

} // namespace olvo
