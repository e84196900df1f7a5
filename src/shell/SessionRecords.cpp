/*
 * Encodes and decodes the records that session and project files hold beside the device table:
 * imported responses, response curves as dynamic float arrays, and group records. Each Write
 * function has a Read partner that must visit the same fields in the same order. Reads do not stop
 * at the first failure; they rely on the reader's failed state, checked once with r.Ok() at the
 * end.
 */
#include "shell/SessionRecords.h"

#include "device/DeviceProtocol.h"

#include <bit>

namespace olvo {

namespace {

// Works for any container of int16_t words, such as a std::array member of a record.
template <typename Words>
void WriteWords(RecordWriter& w, const Words& words)
{
    for (int16_t v : words) {
        w.I16(v);
    }
}

template <typename Words>
bool ReadWords(RecordReader& r, Words& words)
{
    for (auto& v : words) {
        // Reads on after a failure; the one r.Ok() at the end reports it.
        r.I16(v);
    }
    return r.Ok();
}

// A dynamic array larger than this is not one the program writes.
constexpr int32_t kMaxFloatArray = 1 << 16;

} // namespace

void WriteExternalResponses(RecordWriter& w, const ExternalResponseData& d)
{
    WriteWords(w, d.values);
    // Names follow all 24 words, one per channel, in channel order.
    for (const std::string& name : d.names) {
        w.Text(name);
    }
}

bool ReadExternalResponses(RecordReader& r, ExternalResponseData& d)
{
    ReadWords(r, d.values);
    for (std::string& name : d.names) {
        r.Text(name);
    }
    return r.Ok();
}

void WriteFloatArray(RecordWriter& w, const std::vector<float>& values)
{
    if (values.empty()) {
        w.I16(0);
        return;
    }
    // Layout: Int16 dimension count 1, Int32 element count, Int32 lower bound 0, then each float's
    // bit pattern as an Int32. Three floats take 2 + 4 + 4 + 12 = 22 bytes; an empty array takes
    // only the 2-byte 0.
    w.I16(1);
    w.I32(static_cast<int32_t>(values.size()));
    w.I32(0);
    for (float v : values) {
        w.I32(std::bit_cast<int32_t>(v));
    }
}

bool ReadFloatArray(RecordReader& r, std::vector<float>& values)
{
    values.clear();
    int16_t dims = -1;
    if (!r.I16(dims) || dims == 0) {
        // A dimension count of 0 is a valid empty array and returns true. A failed read leaves
        // dims at -1 and returns false.
        return r.Ok() && dims == 0;
    }
    int32_t count = -1;
    int32_t lower = -1;
    r.I32(count);
    r.I32(lower);
    // Anything the writer never produces is refused before sizing the vector: more than one
    // dimension, a negative count, over 65536 elements, a nonzero lower bound, or fewer bytes left
    // than the elements need.
    if (!r.Ok() || dims != 1 || count < 0 || count > kMaxFloatArray || lower != 0 ||
        r.Remaining() < 4 * static_cast<size_t>(count)) {
        r.Bytes(nullptr, r.Remaining() + 1);  // marks the reader failed
        return false;
    }
    values.resize(static_cast<size_t>(count));
    for (float& v : values) {
        int32_t bits = 0;
        r.I32(bits);
        v = std::bit_cast<float>(bits);
    }
    return r.Ok();
}

void WriteGroupRecord(RecordWriter& w, const GroupRecordData& g)
{
    // The field order here is the file layout; ReadGroupRecord must follow it exactly.
    w.Text(g.name);
    w.I16(g.used);
    w.I16(g.windowState);
    w.I32(g.windowHandle);
    w.I32(g.windowSpare);
    for (uint8_t b : g.parameters) {
        w.U8(b);
    }
    WriteWords(w, g.memberTable);
    WriteWords(w, g.members);
    WriteWords(w, g.reserved9);
    w.I16(g.reserved10);
    WriteWords(w, g.reserved11);
    WriteWords(w, g.memberStates);
    w.I16(g.reserved13);
}

bool ReadGroupRecord(RecordReader& r, GroupRecordData& g)
{
    r.Text(g.name);
    r.I16(g.used);
    r.I16(g.windowState);
    r.I32(g.windowHandle);
    r.I32(g.windowSpare);
    for (uint8_t& b : g.parameters) {
        r.U8(b);
    }
    ReadWords(r, g.memberTable);
    ReadWords(r, g.members);
    ReadWords(r, g.reserved9);
    r.I16(g.reserved10);
    ReadWords(r, g.reserved11);
    ReadWords(r, g.memberStates);
    r.I16(g.reserved13);
    return r.Ok();
}

} // namespace olvo
