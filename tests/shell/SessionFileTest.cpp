/*
 * Exercises the session file encoding: the range checks on device records, the dimensioned float
 * arrays, a full write and read round trip, the exact layout of an empty session, and how reading
 * refuses or partly recovers from damaged input. SampleContent fills one device block, one absent
 * slot and one group with distinct values, so any field read from the wrong place shows up after a
 * round trip. The two companion files, the language index and the view file, are covered last.
 */
#include "shell/SessionFile.h"

#include "dsp/FilterSection.h"
#include "platform/BlockCodecObject.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Copies the writer's bytes into a QByteArray so they compare directly with Hex results.
QByteArray Bytes(const RecordWriter& w)
{
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

DeviceRecord SampleRecord()
{
    // Every field here lies inside its table, so each case below breaks exactly one.
    DeviceRecord r;
    r.Active = true;
    r.Rs485Id = 7;
    r.IpAddress = "10.0.0.5";
    r.Link = LinkType::Lan;
    r.ModelCode = 33;
    r.Present = true;
    r.Name = "AB";
    r.TileCell = 3;
    return r;
}

TEST(SessionRecords, DeviceRecordsThatWouldIndexPastTablesAreRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(DeviceRecord&);
    };
    const Case cases[] = {
        {"link type 3", [](DeviceRecord& r) { r.Link = static_cast<LinkType>(3); }},
        {"model code 37", [](DeviceRecord& r) { r.ModelCode = 37; }},
        {"negative model code", [](DeviceRecord& r) { r.ModelCode = -1; }},
        {"tile cell 36", [](DeviceRecord& r) { r.TileCell = 36; }},
        {"second tile cell", [](DeviceRecord& r) { r.TileCell2 = -2; }},
        // The RS-485 prefix carries id x 4 in one byte: 64 would reach device 0.
        {"bus id 64", [](DeviceRecord& r) { r.Rs485Id = 64; }},
        {"negative bus id", [](DeviceRecord& r) { r.Rs485Id = -1; }},
    };
    // The unspoiled record must pass, or every case below could fail for the wrong reason.
    EXPECT_TRUE(DeviceRecordFitsTables(SampleRecord()));
    for (const Case& c : cases) {
        DeviceRecord r = SampleRecord();
        c.spoil(r);
        EXPECT_FALSE(DeviceRecordFitsTables(r)) << c.name;
    }
}

TEST(SessionRecords, FloatArraysCarryTheirDimensionAndRefuseAbsurdCounts)
{
    RecordWriter w;
    WriteFloatArray(w, {1.0f, -0.5f});
    WriteFloatArray(w, {});
    // Little-endian throughout: 0100 is the 2-byte dimension count, 02000000 the count 2, and
    // 0000803f and 000000bf are 1.0 and -0.5. The empty array is its zero dimension count alone.
    EXPECT_EQ(Bytes(w), Hex("0100" "02000000" "00000000" "0000803f" "000000bf" "0000"));
    RecordReader r(w.Data());
    std::vector<float> values;
    EXPECT_TRUE(ReadFloatArray(r, values));
    EXPECT_EQ(values, (std::vector<float>{1.0f, -0.5f}));
    EXPECT_TRUE(ReadFloatArray(r, values));
    EXPECT_TRUE(values.empty());

    // Refused in turn: a count far beyond the bytes present, a dimension count of 2, two values
    // promised but only one present, and a nonzero second word.
    const QByteArray bad[] = {Hex("0100" "ffffff7f" "00000000"), Hex("0200" "01000000" "00000000" "00000000"),
                              Hex("0100" "02000000" "00000000" "0000803f"), Hex("0100" "01000000" "01000000" "00000000")};
    for (const QByteArray& bytes : bad) {
        RecordReader br(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        EXPECT_FALSE(ReadFloatArray(br, values)) << bytes.toHex().constData();
        // A failed read also leaves the reader itself in the failed state.
        EXPECT_FALSE(br.Ok());
    }
}

SessionContent SampleContent()
{
    SessionContent c;
    SessionDeviceBlock& d = c.devices[2];  // slot 3
    d.record = SampleRecord();
    // i * 7 kept to a byte makes neighbouring bytes differ by 7, so a block read at a shifted
    // offset would not compare equal.
    for (size_t i = 0; i < kImageBlockSize; ++i) {
        d.image[i] = static_cast<uint8_t>(i * 7);
    }
    d.work.ChannelNames[11] = "Sub";
    d.work.ProgramSlotNames[50] = "Last program";
    d.work.FirTap(511, 11) = 0xABCDEF;
    d.external.values[23] = -4;
    d.external.names[5] = "Meas 5";
    for (auto& curve : d.curves) {
        curve.assign(kCurvePoints, 0.25f);
    }
    // One point off the constant value proves the whole curve is carried, not just its length.
    d.curves[23][8192] = -3.5f;
    // Slot 32 is not present, yet its record is written and read back all the same.
    c.devices[31].record.Name = "kept although absent";
    {
        SessionGroupBlock& g = c.groups[7];
        g.record.name = "Front fill";
        g.record.used = -1;
        g.record.members[3 * 4 + 1] = -1;
        g.record.parameters[1] = 2;
        g.record.parameters[2] = 100;
        g.windowTop = 1200;
        g.windowLeft = -30;
    }
    return c;
}

TEST(SessionFile, RoundTripKeepsEveryRecord)
{
    const SessionContent c = SampleContent();
    // The read result holds content only when the read succeeded.
    const SessionRead read = ReadSessionContent(WriteSessionContent(c));
    ASSERT_TRUE(read.content);
    const SessionContent& back = *read.content;
    const SessionDeviceBlock& d = back.devices[2];
    EXPECT_EQ(d.record.Name, "AB");
    EXPECT_EQ(d.record.ModelCode, 33);
    EXPECT_EQ(d.image, c.devices[2].image);
    EXPECT_EQ(d.work, c.devices[2].work);
    EXPECT_EQ(d.external, c.devices[2].external);
    EXPECT_EQ(d.curves, c.devices[2].curves);
    EXPECT_EQ(back.devices[31].record.Name, "kept although absent");
    EXPECT_EQ(back.groups[7].record, c.groups[7].record);
    EXPECT_EQ(back.groups[7].windowTop, 1200);
    EXPECT_EQ(back.groups[7].windowLeft, -30);
    // An untouched group reads back equal to a default one.
    EXPECT_EQ(back.groups[0].record, GroupRecordData{});
}

TEST(SessionFile, EmptySessionHasTheDocumentedLayout)
{
    const QByteArray bytes = WriteSessionContent(SessionContent{});
    // 0900 is the format mark; a file that starts with 0800 is refused further down.
    EXPECT_EQ(bytes.left(2), Hex("0900"));
    // The first image block follows the 34-byte empty device record: highest
    // index 4095, size mark 4095, then the packed zeros.
    EXPECT_EQ(bytes.mid(2 + 34, 4), Hex("ff0fff0f"));
    EXPECT_EQ(bytes.mid(2 + 34 + 4, 3), BlockCodecObject::Encode(QByteArray(3, '\0')));
    // A fresh work record starts with its 12 link flags at zero.
    EXPECT_EQ(bytes.mid(2 + 34 + 4100, 24), QByteArray(24, '\0'));

    // The expected size adds the parts up for 32 device slots, 8 groups and 32 reserved blocks;
    // each device block comes to 29422 bytes and each group to 8253.
    const int deviceRecord = 34;
    const int imageBlock = 4 + 4096;
    const int workRecord = 2 * 56 + 2 * 51 + 2 * 51 + 2 * 12 + 2 * 12 + 4 * 6144 + 2 * 12 + 2 * 8 + 188;
    static_assert(workRecord == 25168);
    const int external = 2 * 24 + 2 * 12;
    const int curves = 24 * 2;  // empty arrays: dimension count 0
    const int group = 2 + 2 + 2 + 4 + 4 + 27 + 2 * 260 + 2 * 256 + 2 * 256 + 2 + 2 * 3072 + 2 * 256 + 2 + 8;
    const int reserved = 4 + 28672;
    EXPECT_EQ(bytes.size(),
              2 + 32 * (deviceRecord + imageBlock + workRecord + external + curves) + 8 * group + 32 * reserved);
}

TEST(SessionFile, RefusesForeignShortAndDamagedFiles)
{
    const QByteArray good = WriteSessionContent(SampleContent());
    QByteArray badMark = good;
    // Offset 2 + 34 + 2 is the first image block's size mark; 0010 is 4096, one above the 4095
    // that was written.
    badMark.replace(2 + 34 + 2, 2, Hex("0010"));  // size mark 4096
    QByteArray lastReservedCut = good.left(good.size() - 1);
    QByteArray badReservedMark = good;
    // The last reserved block's size mark sits just before its 28672 data bytes.
    badReservedMark.replace(good.size() - 28672 - 2, 2, Hex("ff0f"));
    // Slot 3's record starts after two empty device blocks; its link type
    // follows its 8-character address, 16 bytes in.
    const int emptyBlock = 34 + 4100 + 25168 + 72 + 48;
    QByteArray badLink = good;
    // Link type 7 lies outside its table, so only slot 3 is dropped while the rest is still read.
    badLink.replace(2 + 2 * emptyBlock + 16, 2, Hex("0700"));
    struct Case {
        const char* name;
        QByteArray bytes;
        SessionReadError error;
    };
    const Case cases[] = {
        {"empty file", QByteArray(), SessionReadError::WrongFormat},
        {"one byte", Hex("09"), SessionReadError::WrongFormat},
        {"format 8", Hex("0800") + good.mid(2), SessionReadError::WrongFormat},
        {"cut in the first record", good.left(20), SessionReadError::Damaged},
        {"cut in the middle", good.left(good.size() / 2), SessionReadError::Damaged},
        {"last byte missing", lastReservedCut, SessionReadError::Damaged},
        {"image size mark", badMark, SessionReadError::Damaged},
        {"reserved size mark", badReservedMark, SessionReadError::Damaged},
    };
    // None of these gives content. A short or foreign header is WrongFormat, and anything cut off
    // or mismarked after the header is Damaged.
    for (const Case& c : cases) {
        const SessionRead read = ReadSessionContent(c.bytes);
        EXPECT_FALSE(read.content) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }

    // A record out of range can be read past: it costs that device only.
    const SessionRead read = ReadSessionContent(badLink);
    ASSERT_TRUE(read.content);
    EXPECT_EQ(read.droppedSlots, std::vector<int>{3});
    // The dropped slot comes back not present, while the absent slot 32's record and the group's
    // window position survive.
    EXPECT_FALSE(read.content->devices[2].record.Present);
    EXPECT_EQ(read.content->devices[31].record.Name, "kept although absent");
    EXPECT_EQ(read.content->groups[7].windowTop, 1200);
}

TEST(SessionFile, CurvesMustHaveTheirDocumentedLength)
{
    struct Case {
        size_t length;
        bool kept;
    };
    const Case cases[] = {
        {kCurvePoints, true}, {1, true}, {0, true},  // full, released, never sized
        {kCurvePoints - 1, false}, {kCurvePoints + 1, false}, {2, false}, {100, false},
    };
    for (const Case& c : cases) {
        SessionContent content = SampleContent();
        // Only curve 7 of slot 3 changes. Any other length drops the whole slot, which shows as
        // its record no longer being present and the curve coming back empty.
        content.devices[2].curves[7].assign(c.length, 1.0f);
        const SessionRead read = ReadSessionContent(WriteSessionContent(content));
        ASSERT_TRUE(read.content) << c.length;
        EXPECT_EQ(read.droppedSlots.empty(), c.kept) << c.length;
        EXPECT_EQ(read.content->devices[2].record.Present, c.kept) << c.length;
        EXPECT_EQ(read.content->devices[2].curves[7].size(), c.kept ? c.length : 0) << c.length;
    }
}

TEST(SessionFile, CompanionFiles)
{
    // The language index is a 2-byte little-endian number; empty or one-byte input reads as 0.
    EXPECT_EQ(WriteLanguageIndex(1), Hex("0100"));
    EXPECT_EQ(ReadLanguageIndex(Hex("0100")), 1);
    EXPECT_EQ(ReadLanguageIndex(QByteArray()), 0) << "a missing or empty file means English";
    EXPECT_EQ(ReadLanguageIndex(Hex("01")), 0);

    std::array<OverviewViewState, kDeviceSlots> views{};
    // Each view state is 216 bytes of 16-bit values, so index 107 of the last slot is the file's
    // last two bytes: -2 is written as fe ff.
    views[32][107] = -2;
    const QByteArray bytes = WriteViewFile(views);
    EXPECT_EQ(bytes.size(), 33 * 216);
    EXPECT_EQ(bytes.right(2), Hex("feff"));
    EXPECT_EQ(ReadViewFile(bytes), views);
    // A truncated view file yields nothing rather than a partial state.
    EXPECT_FALSE(ReadViewFile(bytes.left(100)));
}

} // namespace
} // namespace olvo
