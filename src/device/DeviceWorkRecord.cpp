/*
 * Turns a DeviceWorkRecord into a stream of 16-bit words, texts, 32-bit taps and raw bytes, and
 * reads it back. It also converts one channel's FIR taps between the record and the three-byte
 * form the device keeps. Writing and reading walk the fields in the same fixed order, so that
 * order is the saved format. The taps are interleaved by channel, and every tap access goes
 * through the checked index.
 */
#include "device/DeviceWorkRecord.h"

#include <memory>
#include <stdexcept>

namespace olvo {

// Channels vary fastest, so tap 2 of channel 5 is at 5 + 12 * 2 = 29. A tap or channel out of
// range throws before the array is touched.
size_t DeviceWorkRecord::TapIndex(int tap, int channel)
{
    if (tap < 0 || tap >= kFirTapsPerChannel || channel < 0 || channel >= kWorkChannels) {
        throw std::out_of_range("FIR tap");
    }
    return static_cast<size_t>(channel + kWorkChannels * tap);
}

namespace {

template <size_t N>
void WriteWords(const std::array<int16_t, N>& words, RecordWriter& out)
{
    for (int16_t w : words) {
        out.I16(w);
    }
}

template <size_t N>
void ReadWords(std::array<int16_t, N>& words, RecordReader& in)
{
    for (int16_t& w : words) {
        in.I16(w);
    }
}

template <size_t N>
void WriteTexts(const std::array<std::string, N>& texts, RecordWriter& out)
{
    for (const std::string& t : texts) {
        out.Text(t);
    }
}

template <size_t N>
void ReadTexts(std::array<std::string, N>& texts, RecordReader& in)
{
    for (std::string& t : texts) {
        in.Text(t);
    }
}

} // namespace

// The order of these calls is the layout of every saved record and must stay identical to
// ReadWorkRecord. Swapping two fields shifts every later byte of existing files.
void WriteWorkRecord(const DeviceWorkRecord& r, RecordWriter& out)
{
    WriteWords(r.ChannelLinkFlags, out);
    WriteWords(r.ChannelCursorWords, out);
    WriteWords(r.InputEqWords, out);
    out.I16(r.ReservedWord);
    out.I16(r.AdminFlag);
    WriteWords(r.ReservedWords, out);
    out.I16(r.DelayUnitWord);
    WriteTexts(r.ProgramSlotNames, out);
    WriteWords(r.ProgramSlotFlags, out);
    WriteTexts(r.FirNames, out);
    WriteTexts(r.ChannelNames, out);
    for (int32_t tap : r.FirTaps) {
        out.I32(tap);
    }
    WriteWords(r.ChannelReloadFlags, out);
    WriteWords(r.OutputMarkFlags, out);
    out.Bytes(r.ReservedTail.data(), r.ReservedTail.size());
}

std::optional<DeviceWorkRecord> ReadWorkRecord(RecordReader& in)
{
    // Read aside, so that a short or damaged file changes no loaded record.
    auto r = std::make_unique<DeviceWorkRecord>();
    // The record is built on the heap; its taps alone take 6144 * 4 = 24576 bytes. Ok() is checked
    // only once, after every read has been tried.
    ReadWords(r->ChannelLinkFlags, in);
    ReadWords(r->ChannelCursorWords, in);
    ReadWords(r->InputEqWords, in);
    in.I16(r->ReservedWord);
    in.I16(r->AdminFlag);
    ReadWords(r->ReservedWords, in);
    in.I16(r->DelayUnitWord);
    ReadTexts(r->ProgramSlotNames, in);
    ReadWords(r->ProgramSlotFlags, in);
    ReadTexts(r->FirNames, in);
    ReadTexts(r->ChannelNames, in);
    for (int32_t& tap : r->FirTaps) {
        in.I32(tap);
    }
    ReadWords(r->ChannelReloadFlags, in);
    ReadWords(r->OutputMarkFlags, in);
    in.Bytes(r->ReservedTail.data(), r->ReservedTail.size());
    if (!in.Ok()) {
        return std::nullopt;
    }
    return std::move(*r);
}

std::vector<uint8_t> ChannelFirBytes(const DeviceWorkRecord& work, int channel)
{
    std::vector<uint8_t> block(3 * kFirTapsPerChannel);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        // A negative tap wraps to its unsigned form and only the low three bytes go out, so -2
        // becomes 0xFFFFFFFE and is sent as FF FF FE.
        const auto v = static_cast<uint32_t>(work.FirTap(t, channel));
        const size_t i = static_cast<size_t>(3 * t);
        block[i] = static_cast<uint8_t>(v >> 16);
        block[i + 1] = static_cast<uint8_t>(v >> 8);
        block[i + 2] = static_cast<uint8_t>(v);
    }
    return block;
}

void TakeChannelFirBytes(std::span<const uint8_t> bytes, DeviceWorkRecord& work, int channel)
{
    // The loop stops at the last whole three-byte group. With 10 bytes it sets taps 0..2 and
    // ignores the tenth byte, and taps past the data keep their values.
    for (int t = 0; t < kFirTapsPerChannel && 3 * static_cast<size_t>(t) + 2 < bytes.size(); ++t) {
        const size_t i = static_cast<size_t>(3 * t);
        // No sign extension takes place, so the tap becomes 0..16777215 and FF FF FE reads back as
        // 16777214.
        work.FirTap(t, channel) = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    }
}

} // namespace olvo
