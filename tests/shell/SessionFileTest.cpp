#include "shell/SessionFile.h"

#include "platform/BlockCodecObject.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

DeviceRecord SampleRecord()
{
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

TEST(SessionRecords, DeviceRecordIsWrittenFieldByFieldLittleEndian)
{
    LeWriter w;
    WriteDeviceRecord(w, SampleRecord());
    const QByteArray expected = Hex("ffff" "0000" "0700" "0800") + QByteArray("10.0.0.5") +
                                Hex("0200" "2100" "ffff" "0200") + QByteArray("AB") +
                                Hex("0000" "0300" "ff00" "ff000000" "ff000000" "0000" "0000");
    EXPECT_EQ(w.Data(), expected);

    LeReader r(expected);
    const DeviceRecord back = ReadDeviceRecord(r);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_TRUE(back.Active && back.Present && !back.EditorOpen);
    EXPECT_EQ(back.IpAddress, "10.0.0.5");
    EXPECT_EQ(back.Name, "AB");
    EXPECT_EQ(back.ModelCode, 33);
    EXPECT_EQ(back.TileCell, 3);
    EXPECT_EQ(back.TileWindow, 255);
}

TEST(SessionRecords, DeviceRecordRefusesValuesThatWouldIndexPastTables)
{
    struct Case {
        const char* name;
        int offset;  // byte offset in the record of SampleRecord()
        QByteArray value;
    };
    const Case cases[] = {
        {"link type 3", 16, Hex("0300")},
        {"model code 37", 18, Hex("2500")},
        {"tile cell 36", 28, Hex("2400")},
        {"negative text length", 6, Hex("ffff")},
    };
    LeWriter w;
    WriteDeviceRecord(w, SampleRecord());
    for (const Case& c : cases) {
        QByteArray bytes = w.Data();
        bytes.replace(c.offset, c.value.size(), c.value);
        LeReader r(bytes);
        ReadDeviceRecord(r);
        EXPECT_FALSE(r.Ok()) << c.name;
    }
}

TEST(SessionRecords, WorkRecordFileForm)
{
    WorkRecordData work;
    work.firNames[0] = "Flat";
    work.firTaps[0] = 16777215;
    work.firTaps[1] = 2097152;
    work.adminFlag = 1;
    work.outputMarkFlags[7] = 1;
    work.reserved2[187] = 9;
    LeWriter w;
    WriteWorkRecord(w, work);
    const QByteArray& bytes = w.Data();
    // 56 words, 51 empty names, 51 flag words, then the FIR names.
    EXPECT_EQ(bytes.mid(2 * 29, 2), Hex("0100")) << "admin flag after 29 words";
    const int firNames = 2 * 56 + 2 * 51 + 2 * 51;
    EXPECT_EQ(bytes.mid(firNames, 8), Hex("0400") + QByteArray("Flat") + Hex("0000"));
    const int taps = firNames + 6 + 11 * 2 + 12 * 2;
    EXPECT_EQ(bytes.mid(taps, 8), Hex("ffffff00" "00002000"));
    EXPECT_EQ(bytes.size(), taps + 4 * 6144 + 2 * 12 + 2 * 8 + 188);

    LeReader r(bytes);
    EXPECT_EQ(ReadWorkRecord(r), work);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0);
}

TEST(SessionRecords, FloatArraysCarryTheirDimensionAndRefuseAbsurdCounts)
{
    LeWriter w;
    WriteFloatArray(w, {1.0f, -0.5f});
    EXPECT_EQ(w.Data(), Hex("0100" "02000000" "00000000" "0000803f" "000000bf"));
    LeReader r(w.Data());
    EXPECT_EQ(ReadFloatArray(r), (std::vector<float>{1.0f, -0.5f}));

    const QByteArray bad[] = {Hex("0100" "ffffff7f" "00000000"), Hex("0200" "01000000" "00000000" "00000000"),
                              Hex("0100" "02000000" "00000000" "0000803f")};
    for (const QByteArray& bytes : bad) {
        LeReader br(bytes);
        ReadFloatArray(br);
        EXPECT_FALSE(br.Ok()) << bytes.toHex().constData();
    }
}

SessionContent SampleContent()
{
    SessionContent c;
    SessionDeviceBlock& d = c.devices[2];  // slot 3
    d.record = SampleRecord();
    for (int i = 0; i < kImageBlockSize; ++i) {
        d.image[i] = static_cast<char>(i * 7);
    }
    d.work.channelNames[11] = "Sub";
    d.work.programSlotNames[50] = "Last program";
    d.work.firTaps[6143] = 0xABCDEF;
    d.external.values[23] = -4;
    d.external.names[5] = "Meas 5";
    for (auto& curve : d.curves) {
        curve.assign(kCurvePoints, 0.25f);
    }
    d.curves[23][8192] = -3.5f;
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
    EXPECT_EQ(back.groups[0].record, GroupRecordData{});
}

TEST(SessionFile, EmptySessionHasTheDocumentedLayout)
{
    const QByteArray bytes = WriteSessionContent(SessionContent{});
    EXPECT_EQ(bytes.left(2), Hex("0900"));
    // The first image block follows the 34-byte empty device record: highest
    // index 4095, size mark 4095, then the packed zeros.
    EXPECT_EQ(bytes.mid(2 + 34, 4), Hex("ff0fff0f"));
    EXPECT_EQ(bytes.mid(2 + 34 + 4, 3), BlockCodecObject::Encode(QByteArray(3, '\0')));

    const int deviceRecord = 34;
    const int imageBlock = 4 + 4096;
    const int workRecord = 2 * 56 + 2 * 51 + 2 * 51 + 2 * 12 + 2 * 12 + 4 * 6144 + 2 * 12 + 2 * 8 + 188;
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
    badMark.replace(2 + 34 + 2, 2, Hex("0010"));  // size mark 4096
    QByteArray lastReservedCut = good.left(good.size() - 1);
    QByteArray badReservedMark = good;
    badReservedMark.replace(good.size() - 28672 - 2, 2, Hex("ff0f"));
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
    for (const Case& c : cases) {
        const SessionRead read = ReadSessionContent(c.bytes);
        EXPECT_FALSE(read.content) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }
}

TEST(SessionFile, CompanionFiles)
{
    EXPECT_EQ(WriteLanguageIndex(1), Hex("0100"));
    EXPECT_EQ(ReadLanguageIndex(Hex("0100")), 1);
    EXPECT_EQ(ReadLanguageIndex(QByteArray()), 0) << "a missing or empty file means English";
    EXPECT_EQ(ReadLanguageIndex(Hex("01")), 0);

    std::array<OverviewViewState, kDeviceSlots> views{};
    views[32][107] = -2;
    const QByteArray bytes = WriteViewFile(views);
    EXPECT_EQ(bytes.size(), 33 * 216);
    EXPECT_EQ(bytes.right(2), Hex("feff"));
    EXPECT_EQ(ReadViewFile(bytes), views);
    EXPECT_FALSE(ReadViewFile(bytes.left(100)));
}

} // namespace
} // namespace olvo
