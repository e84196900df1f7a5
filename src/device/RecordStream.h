#pragma once
// The programs' own binary record form: little-endian numbers, texts as a
// 16-bit byte count followed by their characters, nothing between members.
// The reader checks every length against what is left and, once a read
// fails, fails every later read, so a caller checks Ok() once at the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace olvo {

class RecordWriter {
public:
    void U8(uint8_t v) { out_.push_back(v); }
    void I16(int16_t v);
    void I32(int32_t v);
    void F64(double v);  // IEEE 754 binary64
    // A text longer than 65535 bytes is cut to that length.
    void Text(std::string_view text);
    void Bytes(const uint8_t* data, size_t size) { out_.insert(out_.end(), data, data + size); }

    const std::vector<uint8_t>& Data() const { return out_; }

private:
    std::vector<uint8_t> out_;
};

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit RecordReader(const std::vector<uint8_t>& data) : RecordReader(data.data(), data.size()) {}

    bool U8(uint8_t& v);
    bool I16(int16_t& v);
    bool I32(int32_t& v);
    bool F64(double& v);
    // `count` values read into `values`; fails, reading nothing, when the
    // count exceeds maxCount or the bytes left.
    bool F64Array(std::vector<double>& values, size_t count, size_t maxCount);
    bool Text(std::string& text);
    bool Bytes(uint8_t* out, size_t size);

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }

private:
    const uint8_t* Take(size_t n);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace olvo
