/*
 * Checks the byte layout and round trip of the work record and device record files. Members are
 * written through RecordWriter in a fixed order, as 16-bit little-endian words, 32-bit taps and
 * texts prefixed by a 16-bit count. The readers return nothing when the data is short or a count
 * runs past the end.
 */
#include "device/DeviceTable.h"
#include "device/DeviceWorkRecord.h"
#include "device/RecordStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace olvo {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies n bytes of b starting at from.
Bytes Slice(const Bytes& b, size_t from, size_t n) { return {b.begin() + from, b.begin() + from + n}; }

// Offsets of the file form, counted by hand from the member order.
constexpr size_t kAdminFlagAt = 2 * (12 + 12 + 4 + 1);
// Each word takes 2 bytes. The delay unit word follows the admin flag word, one more word and 25
// reserved words.
constexpr size_t kDelayUnitAt = 2 * (12 + 12 + 4 + 1 + 1 + 25);
// The slot names start right after the 2-byte delay unit word.
constexpr size_t kFirstSlotNameAt = kDelayUnitAt + 2;

// Sets every member to a value other than its default, so a round trip that dropped or swapped a
// member would fail the equality check.
std::unique_ptr<DeviceWorkRecord> FilledRecord()
{
    auto r = std::make_unique<DeviceWorkRecord>();
    for (int c = 0; c < kWorkChannels; ++c) {
        r->ChannelLinkFlags[c] = static_cast<int16_t>(c % 2);
        r->ChannelCursorWords[c] = static_cast<int16_t>(-100 * c);
        r->FirNames[c] = "FIR " + std::to_string(c);
        // Only the first four channel names have text, so zero-length texts are round-tripped as
        // well.
        r->ChannelNames[c] = c < 4 ? "CH-" + std::string(1, char('A' + c)) : "";
        r->ChannelReloadFlags[c] = -1;
        for (int t = 0; t < kFirTapsPerChannel; ++t) {
            // Each tap is masked to 24 bits.
            r->FirTap(t, c) = (t * 4099 + c * 77) & 0xFFFFFF;
        }
    }
    r->InputEqWords = {1, 2, 3, -4};
    r->ReservedWord = 0x1234;
    r->AdminFlag = 1;
    r->ReservedWords[24] = 7;
    r->DelayUnitWord = 1;
    for (int s = 0; s < kProgramSlotCount; ++s) {
        // Every third slot name is empty.
        r->ProgramSlotNames[s] = s % 3 ? "Program " + std::to_string(s) : "";
        r->ProgramSlotFlags[s] = static_cast<int16_t>(s);
    }
    // Bytes above 0x7F go through as they are, with no text conversion.
    r->ProgramSlotNames[50] = std::string("Caf\xE9 \xB0", 6); // ANSI bytes pass untouched
    r->OutputMarkFlags[7] = 1;
    r->ReservedTail[187] = 0xAB;
    return r;
}

TEST(WorkRecordFile, MembersAreLittleEndianAndTextsCounted)
{
    auto r = std::make_unique<DeviceWorkRecord>();
    r->ChannelLinkFlags[0] = 1;
    r->ChannelLinkFlags[11] = -1;
    r->AdminFlag = 1;
    r->DelayUnitWord = 0x0102;
    r->ProgramSlotNames[1] = "Live";
    r->FirTap(0, 0) = 16777215;
    r->FirTap(0, 1) = 2097152;
    r->FirTap(511, 11) = -1;

    RecordWriter out;
    WriteWorkRecord(*r, out);
    const Bytes& b = out.Data();
    EXPECT_EQ(Slice(b, 0, 2), (Bytes{1, 0}));
    // Channel flag 11 sits at byte 11 * 2 = 22, and -1 is stored as FF FF.
    EXPECT_EQ(Slice(b, 22, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(Slice(b, kAdminFlagAt, 2), (Bytes{1, 0}));
    EXPECT_EQ(Slice(b, kDelayUnitAt, 2), (Bytes{2, 1}));
    // Slot 0 is empty (count 0, 0), then slot 1 is count 4 followed by "Live".
    EXPECT_EQ(Slice(b, kFirstSlotNameAt, 8), (Bytes{0, 0, 4, 0, 'L', 'i', 'v', 'e'}));

    // 49 more empty names, 51 flags, 24 empty names, then the taps.
    const size_t tapsAt = kFirstSlotNameAt + 8 + 49 * 2 + 51 * 2 + 24 * 2;
    // 16777215 is written as FF FF FF 00 and 2097152 (0x200000) as 00 00 20 00.
    EXPECT_EQ(Slice(b, tapsAt, 8), (Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20, 0x00}));
    // Tap 511 of channel 11 is the last tap written, and -1 fills all four bytes.
    EXPECT_EQ(Slice(b, tapsAt + 4 * (kFirTapCount - 1), 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // After the taps come 12 words, 8 words and the reserved tail bytes.
    EXPECT_EQ(b.size(), tapsAt + 4 * kFirTapCount + 2 * 12 + 2 * 8 + kWorkReservedTail);
}

TEST(WorkRecordFile, RoundTripRestoresEveryMember)
{
    const auto r = FilledRecord();
    RecordWriter out;
    WriteWorkRecord(*r, out);
    out.I16(0x7777); // whatever follows in the file stays for the next reader

    RecordReader in(out.Data());
    const auto back = ReadWorkRecord(in);
    ASSERT_TRUE(back.has_value());
    // The equality operator covers every member, taps and texts included.
    EXPECT_TRUE(*back == *r);
    int16_t next = 0;
    EXPECT_TRUE(in.I16(next));
    EXPECT_EQ(next, 0x7777);
}

TEST(WorkRecordFile, ShortOrDamagedDataGivesNothing)
{
    const auto r = FilledRecord();
    RecordWriter out;
    WriteWorkRecord(*r, out);
    const Bytes full = out.Data();

    // The cuts are no data, half a word, part of a text count, half the record and one byte short;
    // each must fail and leave the reader not Ok.
    for (size_t cut : {size_t{0}, size_t{1}, kFirstSlotNameAt + 1, full.size() / 2, full.size() - 1}) {
        RecordReader in(full.data(), cut);
        EXPECT_FALSE(ReadWorkRecord(in).has_value()) << cut;
        EXPECT_FALSE(in.Ok());
    }

    // A text count that runs past the end of the data.
    Bytes damaged = full;
    // The slot name count becomes 0xFFFF, or 65535 bytes, but only 1000 bytes remain in total.
    damaged[kFirstSlotNameAt] = 0xFF;
    damaged[kFirstSlotNameAt + 1] = 0xFF;
    damaged.resize(kFirstSlotNameAt + 1000);
    RecordReader in(damaged);
    EXPECT_FALSE(ReadWorkRecord(in).has_value());
}

TEST(DeviceRecordFile, MembersInTableOrder)
{
    DeviceRecord r;
    r.Active = true;
    r.Rs485Id = 3;
    r.IpAddress = "USB";
    r.Link = LinkType::Usb;
    r.ModelCode = 33;
    r.Present = true;
    r.Name = "FOH";
    r.UniqueId = "0A1B2C3D4E5F";
    r.TileCell = 4;
    r.TileWindow = 0x01020304;
    r.ComPort = 7;
    r.SpareWord = -2;

    RecordWriter out;
    WriteDeviceRecord(r, out);
    // Booleans are written as FF FF for true and 0 0 for false, and texts as a 2-byte count
    // followed by the characters.
    const Bytes expected = {
        0xFF, 0xFF, 0, 0, 3, 0,            // active, editor open, bus id
        3, 0, 'U', 'S', 'B',               // link text
        0, 0, 33, 0, 0xFF, 0xFF,           // link type, model, present
        3, 0, 'F', 'O', 'H',               // name
        12, 0, '0', 'A', '1', 'B', '2', 'C', '3', 'D', '4', 'E', '5', 'F',
        4, 0, 255, 0,                      // tile cells
        4, 3, 2, 1, 255, 0, 0, 0,          // window handles
        7, 0, 0xFE, 0xFF,                  // port, spare word
    };
    EXPECT_EQ(out.Data(), expected);

    RecordReader in(expected);
    const auto back = ReadDeviceRecord(in);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->Active && back->Present && !back->EditorOpen);
    EXPECT_EQ(back->Link, LinkType::Usb);
    EXPECT_EQ(back->UniqueId, r.UniqueId);
    EXPECT_EQ(back->TileWindow, r.TileWindow);
    EXPECT_EQ(back->SpareWord, -2);

    // One byte short of the full record gives nothing.
    RecordReader shortIn(expected.data(), expected.size() - 1);
    EXPECT_FALSE(ReadDeviceRecord(shortIn).has_value());
}

} // namespace
} // namespace olvo
