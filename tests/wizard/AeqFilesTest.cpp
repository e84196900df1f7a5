// The wizard's files of a stored correction: the device record (big-endian,
// byte by byte), the AEQ file (round trips, a hand-made head, hostile
// files), the listen reader's derived curves, the session folders in a
// temporary folder, and LoadEdit's order of calls against a recording page.

#include "AeqItemSamples.h"
#include "support/FakeServices.h"
#include "support/KilledSave.h"
#include "wizard/listen/AeqItemStore.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/listen/LoadEdit.h"
#include "wizard/formats/SessionFolders.h"

#include "device/RecordStream.h"
#include "platform/BlockCodecObject.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cmath>

namespace olvo::wizard {
namespace {

// Copies the bytes into a vector of uint8_t, so the file can be compared with the unsigned data
// that RecordWriter::Data returns.
std::vector<uint8_t> Bytes(const QByteArray& b) { return {b.begin(), b.end()}; }
// Reads byte i as 0..255; QByteArray holds char, which may be signed, so 0xEA would otherwise read
// as a negative number.
int At(const QByteArray& b, int i) { return static_cast<uint8_t>(b[i]); }

// ---- Device record ----

TEST(AeqDeviceRecord, HeadDateAndReservedBytes)
{
    // A FIR+IIR design with one tap of 1.0 and one band (frequency 1000, gain 30, q 12), dated by
    // kSaved (7 March 2026, 09:05).
    const QByteArray r = BuildAeqDeviceRecord({kCorrectionFirIir, {1.0}, {{1000}, {30}, {12}}}, 7, kSaved);
    ASSERT_EQ(r.size(), kAeqDeviceRecordSize);
    // Multi-byte fields are big-endian: bytes 4-5 hold the year 2026 as 0x07 0xEA, then hour 9 and
    // minute 5; bytes 8-9 hold the tap count 1, and bytes 10-12 hold the tap 1.0 coded as
    // 0x200000.
    const std::vector<int> head{33, 7, 7, 3, 0x07, 0xEA, 9, 5, 0, 1, 0x20, 0x00, 0x00};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(At(r, static_cast<int>(i)), head[i]) << i;
    // The band count is a big-endian pair at bytes 12298-12299, right after the 4096 three-byte
    // tap slots that run from byte 10.
    EXPECT_EQ(At(r, 12298), 0);
    EXPECT_EQ(At(r, 12299), 1);
    // The bands are stored column by column, 50 bytes to a column. Frequency 1000 = 0x03E8 puts
    // its high byte at 12300 and its low byte at 12350, the q at 12400 and the gain at 12450, so
    // everything from 12500 on stays zero.
    EXPECT_EQ(At(r, 12300), 0x03);
    EXPECT_EQ(At(r, 12350), 0xE8);
    EXPECT_EQ(At(r, 12400), 12);
    EXPECT_EQ(At(r, 12450), 30);
    for (int i = 12500; i < kAeqDeviceRecordSize; ++i)
        ASSERT_EQ(At(r, i), 0) << i;
}

// One row of the tap table: the taps given, the count expected at bytes 8-9, and the three code
// bytes of each of the first taps.
struct TapCase {
    const char* what;
    std::vector<double> taps;
    int count;
    std::vector<std::array<int, 3>> expected;  // the first slots
};

TEST(AeqDeviceRecord, TapCodingTable)
{
    // 5000 taps is more than the 4096 slots, which checks that the count is cut rather than
    // overflowing the band area.
    std::vector<double> long5000(5000, 0.25);
    // One unit is 2^21 codes in 24-bit two's complement. Unscaled, -1.0 gives 0xE00000, 0.5 gives
    // 0x100000, and 4 - 2^-21 gives 0x7FFFFF, the top code. A peak of magnitude 8 halves every
    // tap: -8 becomes -4 (0x800000) and 2 becomes 1 (0x200000). A peak of +8 halves to +4, one
    // step past the top, so it lands on 0x7FFFFF. A tap of 0.25 is 0x080000.
    const TapCase cases[] = {
        {"unscaled", {-1.0, 0.5, 4.0 - 1.0 / 2097152}, 3, {{0xE0, 0, 0}, {0x10, 0, 0}, {0x7F, 0xFF, 0xFF}}},
        {"peak -8 halves all", {-8.0, 2.0}, 2, {{0x80, 0, 0}, {0x20, 0, 0}}},
        {"peak +8 lands on +4: largest positive code", {8.0, -2.0}, 2, {{0x7F, 0xFF, 0xFF}, {0xE0, 0, 0}}},
        {"5000 taps keep 4096", long5000, 4096, {{0x08, 0, 0}}},
    };
    for (const TapCase& c : cases) {
        const QByteArray r = BuildAeqDeviceRecord({kCorrectionFir, c.taps, {}}, 0, kSaved);
        // The tap count is read back as a big-endian pair from bytes 8 and 9.
        EXPECT_EQ(At(r, 8) * 256 + At(r, 9), c.count) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(At(r, 10 + 3 * static_cast<int>(i) + k), c.expected[i][static_cast<size_t>(k)]) << c.what;
        EXPECT_EQ(At(r, 12299), 0) << c.what << ": a FIR-only design stores no band";
    }
}

TEST(AeqDeviceRecord, IirOnlyAndBandLimits)
{
    // Sixty bands, more than the record's 50 slots, with distinct frequencies so the slot of each
    // can be checked.
    IirBands sixty;
    for (int i = 0; i < 60; ++i) {
        sixty.freq.push_back(100 + i);
        sixty.gain.push_back(i == 5 ? 300 : 30);  // a code beyond a byte is held to 255
        // A negative q, to check the lower end of the byte.
        sixty.q.push_back(-4);
    }
    // The type is IIR-only, so the two taps passed in must not be written.
    const QByteArray r = BuildAeqDeviceRecord({kCorrectionIir, {1.0, 2.0}, sixty}, 0, kSaved);
    // Both bytes read 0..255, so a sum of zero means the tap count is zero.
    EXPECT_EQ(At(r, 8) + At(r, 9), 0);
    // The whole tap area, 4096 slots of 3 bytes from byte 10, stays zero.
    for (int i = 10; i < 12298; ++i)
        ASSERT_EQ(At(r, i), 0);
    // The 60 bands given are cut to the 50 that the columns hold.
    EXPECT_EQ(At(r, 12299), 50);
    EXPECT_EQ(At(r, 12450 + 5), 255);
    // The q of -4 is held to 0 at the bottom of the byte, just as 300 is held to 255 at the top.
    EXPECT_EQ(At(r, 12400), 0);
    // Band 49, the last one kept, has frequency 149, which fits in its low byte at 12350 + 49.
    EXPECT_EQ(At(r, 12350 + 49), 100 + 49);
}

TEST(AeqDeviceRecord, DecodeAndRefusals)
{
    // One tap one code below zero, which codes as FF FF FF, plus two bands.
    QByteArray r = BuildAeqDeviceRecord({kCorrectionFirIir, {-1.0 / 2097152}, {{1000, 50}, {30, 10}, {3, 4}}}, 4,
                                        kSaved);
    std::optional<DecodedDeviceRecord> d = DecodeAeqDeviceRecord(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->blocks.tapCodes, std::vector<int32_t>{16777215}) << "FF FF FF is unsigned";
    EXPECT_EQ(d->blocks.iir.freq, (std::vector<int32_t>{1000, 50}));
    EXPECT_EQ(d->blocks.iir.gain, (std::vector<int32_t>{30, 10}));
    EXPECT_EQ(d->date.year, 2026);
    EXPECT_EQ(d->date.minute, 5);
    // SourceFromBlocks turns the unsigned code back into the signed tap, so -2^-21 comes back
    // exact.
    EXPECT_EQ(SourceFromBlocks(d->blocks).taps.front(), -1.0 / 2097152);

    // A FIR design without taps: the decoder reports one unity tap code and one zero band, but a
    // FIR tap count of 0.
    const QByteArray none = BuildAeqDeviceRecord({kCorrectionFir, {}, {}}, 0, kSaved);
    d = DecodeAeqDeviceRecord(none);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->blocks.tapCodes, std::vector<int32_t>{kUnityTapCode});
    EXPECT_EQ(d->blocks.iir.freq, std::vector<int32_t>{0});
    EXPECT_EQ(d->firTaps, 0);

    // Any record shorter than kAeqDeviceRecordSize is refused; 12500 bytes is short because the
    // record runs zero-filled past 12500.
    EXPECT_FALSE(DecodeAeqDeviceRecord(r.left(12500)));
    QByteArray tooMany = r;
    // 0x10 0x01 is 4097 in big-endian, one more than the slots hold.
    tooMany[8] = 0x10;
    tooMany[9] = 0x01;  // 4097 taps
    EXPECT_FALSE(DecodeAeqDeviceRecord(tooMany));
    tooMany = r;
    // 51 bands, one more than the 50 band columns hold.
    tooMany[12299] = 51;
    EXPECT_FALSE(DecodeAeqDeviceRecord(tooMany));
}

// ---- AEQ file ----

TEST(AeqFile, RoundTripAndAHandMadeHead)
{
    const AeqFileContent c = SampleContent();
    const QByteArray file = WriteAeqFile(c);
    // The read also decodes the packed device record, which gives the firTaps checked below.
    const AeqFileRead read = ReadAeqFile(file);
    ASSERT_EQ(read.status, AeqFileStatus::Ok);
    EXPECT_EQ(read.content.packedRecord, c.packedRecord);
    EXPECT_EQ(read.content.ir.frequency, c.ir.frequency);
    EXPECT_EQ(read.content.ir.name, c.ir.name);
    EXPECT_EQ(read.content.curves, c.curves);
    EXPECT_EQ(read.content.params, c.params);
    EXPECT_EQ(read.record.firTaps, 3);
    // Writing what was read yields the same bytes, so no field is lost or reordered by a round
    // trip.
    EXPECT_EQ(WriteAeqFile(read.content), file);

    // Version 20, the upper bound 13311, the packed record, then the IR
    // block: N = 2, three frequencies...
    RecordWriter head;
    head.I16(20);
    // The I32 is the last index, one less than the 13312 packed bytes that follow; the IR count of
    // 2 below likewise stands for three points.
    head.I32(13311);
    head.Bytes(reinterpret_cast<const uint8_t*>(c.packedRecord.constData()), 13312);
    head.I32(2);
    head.F64(0.0);
    head.F64(100.0);
    const std::vector<uint8_t> expected = head.Data();
    // Only the prefix the hand-made head covers is compared; the rest of the file follows from the
    // round trip above.
    const std::vector<uint8_t> got = Bytes(file.left(static_cast<qsizetype>(expected.size())));
    EXPECT_EQ(got, expected);
    // The IR block is the IR file's body.
    EXPECT_EQ(file.mid(2 + 4 + 13312, WriteIrFile(c.ir).size() - 2), WriteIrFile(c.ir).mid(2));
}

TEST(AeqFile, AnEmptyIrNameIsWrittenAsADefaultName)
{
    AeqFileContent c = SampleContent();
    c.ir.name.clear();
    // Writing then reading shows what the writer put in place of the empty name.
    const AeqFileRead read = ReadAeqFile(WriteAeqFile(c));
    ASSERT_EQ(read.status, AeqFileStatus::Ok);
    EXPECT_EQ(read.content.ir.name, QString::fromLatin1(kUnnamedIr));
}

TEST(AeqFile, HostileFilesAreRefusedWhole)
{
    const QByteArray good = WriteAeqFile(SampleContent());
    // Returns a copy of the good file with a little-endian int32 written over 4 bytes at the
    // offset, the same byte order the writer uses.
    const auto withI32 = [&](qsizetype at, int32_t v) {
        QByteArray b = good;
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
        return b;
    };
    // The IR block starts after the 2-byte version, the 4-byte upper bound and the 13312-byte
    // packed record.
    const qsizetype irAt = 2 + 4 + 13312;
    // The curves follow the IR block, which is the IR file without its first 2 bytes.
    const qsizetype curvesAt = irAt + WriteIrFile(SampleContent().ir).size() - 2;
    QByteArray v19 = good, v21 = good;
    // The version is little-endian, so byte 0 alone turns 20 into 19 or 21.
    v19[0] = 19;
    v21[0] = 21;
    QByteArray trailing = good;
    // A single byte after the last field must make the whole file count as broken.
    trailing.append('\0');
    QByteArray scrambled = good;
    // Flips bits of the packed record's byte 8 so that the record decodes, but with a tap count
    // past 4096.
    scrambled[6 + 8] = static_cast<char>(At(good, 6 + 8) ^ 0x7F);  // the decoded tap count beyond 4096
    struct Case {
        const char* what;
        QByteArray bytes;
        AeqFileStatus status;
    } cases[] = {
        {"version 19", v19, AeqFileStatus::WrongFormat},
        {"version 21", v21, AeqFileStatus::WrongFormat},
        {"empty", QByteArray(), AeqFileStatus::Broken},
        {"device block of another length", withI32(2, 99), AeqFileStatus::Broken},
        {"device block beyond the file", withI32(2, 0x7FFFFFFF), AeqFileStatus::Broken},
        {"IR of a huge count", withI32(irAt, 0x7FFFFFF0), AeqFileStatus::Broken},
        {"IR of a negative count", withI32(irAt, -5), AeqFileStatus::Broken},
        {"curve of a huge count", withI32(curvesAt, 0x10000000), AeqFileStatus::Broken},
        {"record with too many taps", scrambled, AeqFileStatus::Broken},
        {"a byte too many", trailing, AeqFileStatus::Broken},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAeqFile(c.bytes).status, c.status) << c.what;
    }
    // Prefixes taken every 997 bytes each stop inside some field; all of them must read as Broken,
    // with no partial content.
    for (qsizetype cut = 1; cut < good.size(); cut += 997) {
        ASSERT_EQ(ReadAeqFile(good.left(cut)).status, AeqFileStatus::Broken) << cut;
    }
}

// The IR block takes the IR's one limit, 2^20 points: an item of one point
// more is refused as too long (not as damaged), and no item is written of
// an IR that has no file, where it once wrote a block of size -2.
TEST(AeqFile, TheIrBlockHoldsAtMostTwoToTheTwentyPoints)
{
    // 2^20 points is the IR limit; both sides of it are read from a hand-made file and also
    // written from content.
    const size_t limit = size_t{1} << 20;
    const AeqFileContent sample = SampleContent();
    struct Case {
        const char* what;
        size_t points;
        AeqFileStatus status;
    } cases[] = {
        {"the limit", limit, AeqFileStatus::Ok},
        {"one point more", limit + 1, AeqFileStatus::TooManyPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SampleFileWithIrOf builds the file by hand, so reading one point too many does not
        // depend on the writer.
        const AeqFileRead read = ReadAeqFile(SampleFileWithIrOf(c.points));
        ASSERT_EQ(read.status, c.status);
        AeqFileContent content = sample;
        // All three arrays get the same zero values, so the lengths match and only the point count
        // decides.
        content.ir.frequency = content.ir.magnitude = content.ir.phase = std::vector<double>(c.points, 0.0);
        content.ir.name = QStringLiteral("x");
        const QByteArray written = WriteAeqFile(content);
        if (c.status == AeqFileStatus::Ok) {
            EXPECT_EQ(read.content.ir.frequency.size(), c.points);
            // The written file equals the hand-made one byte for byte, which ties the writer's IR
            // block to the same layout.
            EXPECT_EQ(written, SampleFileWithIrOf(c.points));
        } else {
            // Content the reader would refuse as too long is not written: the writer returns an
            // empty array.
            EXPECT_TRUE(written.isEmpty());
        }
    }
    AeqFileContent none = sample;
    none.ir.frequency.clear();
    EXPECT_TRUE(WriteAeqFile(none).isEmpty()) << "arrays of different lengths";
    none.ir.magnitude.clear();
    none.ir.phase.clear();
    EXPECT_TRUE(WriteAeqFile(none).isEmpty()) << "no point";
}

// ---- The listen reader's derived curves ----

TEST(ListenItemRead, DerivedCurvesRangesSummaryAndTiming)
{
    AeqFileContent c = SampleContent();
    const AeqFileRead read = ReadAeqFile(WriteAeqFile(c));
    ASSERT_EQ(read.status, AeqFileStatus::Ok);
    const ListenItem item = MakeListenItem(read);
    const ListenCurveSet& s = item.curves;
    // irCPhase[1] is 1, and the derived phase is 1 radian in degrees, 180/π.
    EXPECT_NEAR(s.irC.phase[1], 57.2957795130823, 1e-12);
    ASSERT_EQ(s.targetPostEq.size(), 4u) << "as many points as the target";
    EXPECT_EQ(s.targetPostEq, (std::vector<double>{1.5, 2.5, 3.0, 4.0})) << "never past the shorter post EQ";
    EXPECT_EQ(s.measurementAxis.linear.size(), 3u);
    // The correction axis follows the four target points, while the measurement axis follows the
    // IR's three frequencies.
    EXPECT_EQ(s.correctionAxis.linear.size(), 4u);
    EXPECT_EQ(s.irC.groupDelay.size(), 3u);
    ASSERT_EQ(s.irCTime.axis.size(), 4u);
    // The IR-C time axis has one point per irCTime value and starts at irCStart, -0.002.
    EXPECT_DOUBLE_EQ(s.irCTime.axis.front(), -0.002);
    // The span: the AEQ axis starts first, the IR-C Equalized axis ends last.
    EXPECT_DOUBLE_EQ(item.timeMin, -0.004);
    // irCEqTime has 3 samples starting at 0.001, so its last sample sits 2 samples later at 48000
    // per second.
    EXPECT_DOUBLE_EQ(item.timeMax, 0.001 + 2.0 / 48000);
    EXPECT_EQ(item.unwrapHomeMax, 360);
    EXPECT_EQ(item.groupDelayHomeMin, -10);
    // 240 samples divided by 48000 gives 0.005 s.
    EXPECT_DOUBLE_EQ(item.timing.firLatencySeconds, 0.005) << "240 samples with Auto Latency";
    EXPECT_EQ(item.summary.aeqType, 2);
    EXPECT_EQ(item.summary.firTaps, 3);
    EXPECT_EQ(item.summary.iirFilters, 2);
    // The date comes from the device record's head, written with kSaved.
    EXPECT_EQ(item.summary.day, 7);
    EXPECT_EQ(item.summary.hour, 9);
    EXPECT_EQ(item.blocks.iir.freq, (std::vector<int32_t>{1000, 80}));
    EXPECT_EQ(item.ir.name, QStringLiteral("tmpIRMis"));

    c.params.fir.autoLatency = false;
    c.params.fir.latency = 5.0;
    // Without Auto Latency, the stored latency of 5.0 is read in milliseconds: 5.0 / 1000 = 0.005
    // s, the same as the sample-based value above.
    EXPECT_DOUBLE_EQ(MakeListenItem(ReadAeqFile(WriteAeqFile(c))).timing.firLatencySeconds, 0.005);
}

// ---- Session folders ----

class SessionFoldersTest : public ::testing::Test {
protected:
    // Every test starts with an empty AEQ/Sessions inside its own temporary folder.
    SessionFoldersTest() { QDir(dir.path()).mkpath(QStringLiteral("AEQ/Sessions")); }
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }
    // Writes a one-byte file at a path relative to the AEQ folder, making any parent folders
    // first.
    void Touch(const QString& relative) const
    {
        QFile f(Aeq() + QLatin1Char('/') + relative);
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // QTemporaryDir removes the folder and all it holds when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(SessionFoldersTest, ListsAreSortedSkipHiddenAndMatchTheExtensionInAnyCase)
{
    // ".hidden" is a folder too, so leaving it out of the list shows that hidden names are
    // skipped, not just absent.
    for (const char* s : {"Zeta", "alpha", "Beta", ".hidden"})
        QDir(Aeq()).mkpath(QStringLiteral("Sessions/") + QLatin1String(s));
    SessionList sessions;
    sessions.selected = 7;
    ListSessions(sessions, Aeq());
    // The order is case-sensitive, so upper-case names come before "alpha".
    EXPECT_EQ(sessions.names, (QStringList{"Beta", "Zeta", "alpha"}));
    EXPECT_EQ(sessions.selected, 2) << "an index beyond the list is lowered to the last";

    // Of these, only names ending in ".aeq" in any case and not starting with a dot are items:
    // "notes.txt" has another extension and "aeq" has no dot.
    for (const char* f : {"b.aeq", "A.AEQ", "c.Aeq", ".d.aeq", "notes.txt", "aeq"})
        Touch(QStringLiteral("Sessions/Beta/") + QLatin1String(f));
    const QString beta = SessionFolderPath(Aeq(), QStringLiteral("Beta"));
    // Items are listed by base name, without the extension, in the same case-sensitive order.
    EXPECT_EQ(ListSessionFiles(beta), (QStringList{"A", "b", "c"}));
    EXPECT_TRUE(ListSessionFiles(SessionFolderPath(Aeq(), QStringLiteral("Zeta"))).isEmpty());
    EXPECT_TRUE(ItemFileIn(beta, QStringLiteral("A")).endsWith(QStringLiteral("A.AEQ")));
    EXPECT_TRUE(ItemFileIn(beta, QStringLiteral("a")).isEmpty()) << "names compare exactly";
}

TEST_F(SessionFoldersTest, RenamesStayInTheirFolder)
{
    Touch(QStringLiteral("Sessions/One/x.aeq"));
    QDir(Aeq()).mkpath(QStringLiteral("Sessions/Two"));
    const QString one = SessionFolderPath(Aeq(), QStringLiteral("One"));
    struct Case {
        const char* what;
        QString from, to;
        RenameResult result;
    } cases[] = {
        {"onto an existing name", one, SessionFolderPath(Aeq(), QStringLiteral("Two")), RenameResult::Exists},
        {"a missing source", SessionFolderPath(Aeq(), QStringLiteral("None")), SessionFolderPath(Aeq(), QStringLiteral("N2")),
         RenameResult::Failed},
        {"out of the sessions folder", one, Aeq() + QStringLiteral("/One"), RenameResult::Failed},
        {"an empty path", QString(), one, RenameResult::Failed},
        {"a new name", one, SessionFolderPath(Aeq(), QStringLiteral("Uno")), RenameResult::Done},
    };
    // Each case runs on the folders as the earlier cases left them; only the last one renames.
    for (const Case& c : cases)
        EXPECT_EQ(RenameFileOrDir(c.from, c.to), c.result) << c.what;
    // After the rename, the item is found under the new session name.
    EXPECT_TRUE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("Uno"), QStringLiteral("x"))));
    EXPECT_FALSE(FileOrDirExists(QString()));
    // A path with a trailing slash to an existing folder counts as existing.
    EXPECT_TRUE(FileOrDirExists(Aeq() + QStringLiteral("/Sessions/")));
}

TEST_F(SessionFoldersTest, ASessionDeleteRemovesOnlyTheWizardsFiles)
{
    Touch(QStringLiteral("Sessions/S/a.aeq"));
    Touch(QStringLiteral("Sessions/S/b.AEQ"));
    Touch(QStringLiteral("Sessions/T/a.aeq"));
    Touch(QStringLiteral("Sessions/T/mine.wav"));
    Touch(QStringLiteral("keep.aeq"));
    // S holds only items, so the folder goes too and the call returns true.
    EXPECT_TRUE(DeleteSessionFolder(Aeq(), QStringLiteral("S")));
    EXPECT_FALSE(QFileInfo::exists(SessionFolderPath(Aeq(), QStringLiteral("S"))));
    EXPECT_FALSE(DeleteSessionFolder(Aeq(), QStringLiteral("T"))) << "a foreign file keeps the folder";
    EXPECT_TRUE(QFile::exists(Aeq() + QStringLiteral("/Sessions/T/mine.wav")));
    // T's item is removed even though the folder stays for its foreign file.
    EXPECT_FALSE(QFile::exists(Aeq() + QStringLiteral("/Sessions/T/a.aeq")));
    // Names that climb out of Sessions, or an empty name, delete nothing and return false.
    for (const char* name : {"..", "../..", ""})
        EXPECT_FALSE(DeleteSessionFolder(Aeq(), QLatin1String(name)));
    EXPECT_TRUE(QFile::exists(Aeq() + QStringLiteral("/keep.aeq")));
}

// A save cut short (the program killed inside it) leaves its temporary file
// beside the file. Reading a session takes those too old to belong to a save
// still under way; a session's delete takes them all. A file the wizard did
// not make stays, whatever its name: copies the user keeps beside the items
// ("Kick.aeq.backup") and names that look like other writers' temporaries.
TEST_F(SessionFoldersTest, OnlyTheLeftoversOfCutSavesGoWhenTheSessionIsReadOrDeleted)
{
    // An hour back, far enough to count as the age of a leftover and not of a save still running.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // Sets a file's modification time; it opens the file read-write because setFileTime needs an
    // open file.
    const auto age = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // Runs a save that is killed partway, checks it left exactly one temporary file, and returns
    // that file's name relative to the folder.
    const auto killedSave = [](const QString& path) {
        bool killed = false;
        const QStringList left = olvo::test::KillInsideSave(path, QByteArray(64 * 1024, 'a'), &killed);
        EXPECT_TRUE(killed);
        EXPECT_EQ(left.size(), 1);
        return left.value(0);
    };
    // User files that merely look like items or leftovers; each one is aged an hour, so age alone
    // must not remove them.
    const char* users[] = {"Kick.aeq.backup", "Kick.aeq.hErtBI", "Take.AEQ.a1B2c3", "0_AutoSavedAeq.aeq.QWERTY",
                           "venue.clr.zzzzzz", "take.aeq.bak", "notes.txt", ".take.aeq.old"};

    // Read: the old leftover goes, a fresh one may be a save in progress.
    Touch(QStringLiteral("Sessions/R/take.aeq"));
    Touch(QStringLiteral("Sessions/R/Kick.aeq"));
    const QString r = SessionFolderPath(Aeq(), QStringLiteral("R"));
    for (const char* f : users) {
        Touch(QStringLiteral("Sessions/R/") + QLatin1String(f));
        age(r + QLatin1Char('/') + QLatin1String(f), old);
    }
    // The leftover from a cut save of the item "take".
    const QString stale = killedSave(SessionItemFile(Aeq(), QStringLiteral("R"), QStringLiteral("take")));
    // A leftover of a non-item file, left fresh, so a read must keep it as a possible save in
    // progress.
    const QString fresh = killedSave(r + QStringLiteral("/venue.clr"));
    // Only this leftover is made old before the session is read.
    age(r + QLatin1Char('/') + stale, old);
    // Reading the session lists only the two items and removes the old leftover as a side effect.
    EXPECT_EQ(ListSessionFiles(r), (QStringList{QStringLiteral("Kick"), QStringLiteral("take")}));
    EXPECT_FALSE(QFile::exists(r + QLatin1Char('/') + stale));
    EXPECT_TRUE(QFile::exists(r + QLatin1Char('/') + fresh));
    for (const char* f : users)
        EXPECT_TRUE(QFile::exists(r + QLatin1Char('/') + QLatin1String(f))) << f;

    // Delete: every leftover goes with the items, fresh or not, and the
    // folder with them; a file of the user's keeps the folder.
    Touch(QStringLiteral("Sessions/D/take.aeq"));
    // The leftover here is left fresh; the delete that follows must still remove it.
    killedSave(SessionItemFile(Aeq(), QStringLiteral("D"), QStringLiteral("take")));
    EXPECT_TRUE(DeleteSessionFolder(Aeq(), QStringLiteral("D")));
    EXPECT_FALSE(QFileInfo::exists(SessionFolderPath(Aeq(), QStringLiteral("D"))));
    SessionList sessions;
    ListSessions(sessions, Aeq());
    EXPECT_EQ(sessions.names, QStringList{QStringLiteral("R")}) << "the deleted session is no longer listed";
    // R still holds the user's files, so the delete removes the items and leftovers but keeps the
    // folder and returns false.
    EXPECT_FALSE(DeleteSessionFolder(Aeq(), QStringLiteral("R")));
    EXPECT_FALSE(QFile::exists(r + QLatin1Char('/') + fresh));
    EXPECT_FALSE(QFile::exists(r + QStringLiteral("/take.aeq")));
    for (const char* f : users)
        EXPECT_TRUE(QFile::exists(r + QLatin1Char('/') + QLatin1String(f))) << f;
}

TEST(SafeNames, Table)
{
    const struct {
        const char16_t* name;
        bool safe;
    } cases[] = {
        {u"Session 2", true}, {u"07032026 0905", true}, {u"a.b", true}, {u"", false},    {u".hidden", false},
        {u"..", false},       {u"a..b", false},          {u"a/b", false}, {u"a\\b", false}, {u"C:x", false},
        {u"tab\there", false}, {u"bell\x07", false},
        // UTF-16 halves without their partner would be stored as U+FFFD, so
        // two such names would land on one file; a whole pair is a character.
        {u"a\xD800" u"b", false}, {u"b\xDC00", false}, {u"\xDC00\xD800", false}, {u"Stage \xD83C\xDFB5", true},
        {u"Sc\x00E8ne", true}, {u"\x0421\x0446\x0435\x043D\x0430", true},
    };
    // The char16_t strings may hold lone surrogates; fromUtf16 keeps them, so IsSafeName sees them
    // as they are.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(IsSafeName(name), c.safe) << name.toStdString();
    }
}

// ---- LoadEdit's order against a recording page ----

class RecordingPage final : public LoadEditPage {
public:
    // Every override appends its name here, so a test can compare the exact order of LoadEdit's
    // calls.
    std::vector<std::string> calls;
    // Matches the staged IR name by default, so no question is asked unless a test changes it.
    QString irName = QStringLiteral("tmpIRMis");
    // The answer AskLoadOtherIr gives.
    bool yes = true;
    // The channel's IIR limit; the staging asks for 12, so the count must be held to 8.
    int maxIir = 8;
    // "Warm" at index 2 matches the staged target preset; the staged post preset "Gone" is in
    // neither list.
    std::vector<std::string> targets{"FLAT", "AUTO", "Warm"};
    std::vector<std::string> posts{"FLAT", "Tilt"};
    // What came in.
    double boostStored = 0;
    int boostWhole = 0;
    aeq::GridRowTable smoothRows;
    aeq::Target target;
    AeqPreset preset;
    int16_t kind = -1;
    aeq::AeqFir fir;
    double maxLatency = 0;
    aeq::AeqIir iir;
    aeq::Correction magn;
    aeq::PostEq postEq;
    bool postModified = false;

    // Stores the call name as a std::string, so calls can be compared with a plain vector.
    void Note(const char* c) { calls.emplace_back(c); }
    void SetResetUnusedOption(int16_t) override { Note("resetUnused"); }
    QString CurrentIrName() const override { return irName; }
    bool AskLoadOtherIr() override
    {
        Note("ask");
        return yes;
    }
    bool irStored = true;
    // Returning false makes LoadEdit stop right after this call.
    bool TakeIr(const IrResponse&) override
    {
        Note("ir");
        return irStored;
    }
    void SelectAeqMode(int) override { Note("mode"); }
    // Family 0 is the magnitude smoothing, and only its rows are kept for the checks.
    void SetSmoothing(int family, const aeq::Smoothing&, const aeq::GridRowTable& rows) override
    {
        Note(family == 0 ? "smoothMagn" : "smoothPhase");
        if (family == 0)
            smoothRows = rows;
    }
    std::vector<std::string> TargetPresetNames() const override { return targets; }
    void ChooseTargetPreset(int) override { Note("chooseTarget"); }
    void ApplyTarget(const aeq::Target& t, const aeq::GridRowTable&, const aeq::GridRowTable&, const AeqPreset& p,
                     int16_t k) override
    {
        Note("target");
        target = t;
        preset = p;
        kind = k;
    }
    void ShowTargetLevel(double) override { Note("targetLevel"); }
    std::vector<std::string> PostPresetNames() const override { return posts; }
    void ChoosePostPreset(int) override { Note("choosePost"); }
    void ApplyPostEq(const aeq::PostEq& p, const aeq::GridRowTable&, bool modified) override
    {
        Note("postEq");
        postEq = p;
        postModified = modified;
    }
    void SetMaxBoost(double stored, int whole) override
    {
        Note("boost");
        boostStored = stored;
        boostWhole = whole;
    }
    void SelectCorrectionType(int) override { Note("type"); }
    void ApplyCorrection(int family, const aeq::Correction& c) override
    {
        Note(family == 0 ? "magnCorr" : "phaseCorr");
        if (family == 0)
            magn = c;
    }
    void ApplyFir(const aeq::AeqFir& f, double m) override
    {
        Note("fir");
        fir = f;
        maxLatency = m;
    }
    int ChannelMaxIir() const override { return maxIir; }
    void ApplyIir(const aeq::AeqIir& i) override
    {
        Note("iir");
        iir = i;
    }
    void ApplyIrWindow(const aeq::IrWindow&) override { Note("irWindow"); }
    void Refuse() override { Note("refused"); }
    void RefuseIr() override { Note("refusedIr"); }
};

// Builds a staging meant to trip each of LoadEdit's rules at once: a preset name missing from the
// list, an IIR count above the channel's limit, and minimum phase asked for while the phase
// correction is off.
AeqStaging Staged()
{
    AeqStaging s;
    s.ir.name = QStringLiteral("tmpIRMis");
    s.params = SampleContent().params;
    s.params.target.presetName = "Warm";
    s.params.target.presetIndex = 2;
    s.params.postEq.presetName = "Gone";
    s.params.postEq.modified = true;
    s.params.iir.count = 12;
    s.params.fir.taps = 512;
    s.params.fir.minimumPhase = true;
    s.params.phaseCorr.record.on = false;
    s.params.magnCorr.record.autoPoints = true;
    // Band 0 is stored switched off with type 3; the checks below show what the page receives for
    // it.
    s.params.target.bands[0] = aeq::PeqBandRecord{false, 3, 120.0, 4.0, 1.2};
    // A row index of 0 means one row is in use.
    s.params.target.peqRows.LastItem = 0;
    return s;
}

TEST(LoadEditOrder, CallsInTheirOrderWithTheLoadsRules)
{
    RecordingPage page;
    // Loaded means every step ran; the refused cases in the next test show that a failure stops at
    // once.
    ASSERT_EQ(LoadEdit(Staged(), page), LoadEditResult::Loaded);
    // The expected order: the IR first, then the settings, the smoothing, the target, the post EQ,
    // the corrections and the filters, with the IR window last.
    const std::vector<std::string> order{"ir",           "resetUnused", "mode",      "smoothMagn", "smoothPhase",
                                         "chooseTarget", "target",   "targetLevel", "postEq",   "boost",
                                         "type",        "magnCorr",  "phaseCorr", "fir",        "iir",
                                         "irWindow"};
    EXPECT_EQ(page.calls, order) << "same IR name: no question; the post preset's name is not in its list";
    // The stored boost goes through as is; the whole-number value is rounded.
    EXPECT_EQ(page.boostStored, 7.5);
    // 7.5 gives 8 and, below, 6.5 gives 6: halves round to the even whole number.
    EXPECT_EQ(page.boostWhole, 8);
    ASSERT_EQ(page.smoothRows.LastItem, 0);
    EXPECT_EQ(page.smoothRows.Rows[0].strCol2, "24000");
    // The staging has no magnitude smoothing rows, so the page gets one default row.
    EXPECT_TRUE(page.smoothRows.Rows[0].RowSelected) << "the default row of a smoothing without rows";
    EXPECT_EQ(page.kind, 2);
    EXPECT_EQ(page.preset.name, "Warm");
    ASSERT_GE(page.target.Bands.size(), 1u);
    EXPECT_TRUE(page.target.Bands[0].BandOn);
    EXPECT_EQ(page.target.Bands[0].BandType, 0);
    EXPECT_EQ(page.target.Bands[0].BandFreq, 120.0);
    EXPECT_EQ(page.target.Bands[1].BandGain, 0.0);
    EXPECT_TRUE(page.postModified);
    EXPECT_FALSE(page.magn.AutoPoints);
    EXPECT_FALSE(page.fir.MinimumPhase) << "Auto Latency with the phase correction off";
    EXPECT_EQ(page.fir.FirFreqLimit, 18000.0);
    EXPECT_DOUBLE_EQ(page.maxLatency, 9.7);
    // The staged 12 filters are cut to the page's maxIir of 8.
    EXPECT_EQ(page.iir.IirCount, 8) << "held to the channel's maximum";
    EXPECT_EQ(page.iir.IirRate, 96000);

    AeqStaging half = Staged();
    half.params.settings.maxBoost = 6.5;
    RecordingPage second;
    LoadEdit(half, second);
    EXPECT_EQ(second.boostWhole, 6);
}

TEST(LoadEditOrder, NoAnOtherIrAndRefusedStagings)
{
    RecordingPage page;
    page.irName = QStringLiteral("other");
    page.yes = false;
    // A different IR name makes LoadEdit ask; a "no" ends the load before any other call.
    EXPECT_EQ(LoadEdit(Staged(), page), LoadEditResult::Declined);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"ask"}));

    struct Case {
        const char* what;
        std::function<void(AeqParamSection&)> spoil;
    } cases[] = {
        {"segment index beyond its table", [](AeqParamSection& p) { p.target.segRows.LastItem = 40; }},
        {"segments filled in beyond the curve",
         [](AeqParamSection& p) {
             // Four rows filled in, which is more than the four-point sample target allows.
             p.target.segRows.LastItem = 3;
             for (int i = 0; i <= 3; ++i)
                 p.target.segRows.Rows[static_cast<size_t>(i)] = {"100", "1000", "-3", true, true, false};
         }},
        {"PEQ index beyond ten bands", [](AeqParamSection& p) { p.postEq.rows.LastItem = 10; }},
        {"smoothing index below -1", [](AeqParamSection& p) { p.smoothPhase.rows.LastItem = -2; }},
        {"correction type 3", [](AeqParamSection& p) { p.settings.correctionType = 3; }},
    };
    // Each case spoils one table or field of a fresh staging; every refusal must come before any
    // change to the page.
    for (const Case& c : cases) {
        AeqStaging s = Staged();
        c.spoil(s.params);
        RecordingPage refused;
        EXPECT_EQ(LoadEdit(s, refused), LoadEditResult::Refused) << c.what;
        EXPECT_EQ(refused.calls, std::vector<std::string>{"refused"}) << c.what;
    }

    // An IR longer than any IR file holds is refused before anything
    // changes; one whose state file cannot be written stops the load there.
    AeqStaging longIr = Staged();
    // One point past 2^20, the most an IR file holds.
    const std::vector<double> points((size_t{1} << 20) + 1, 0.0);
    longIr.ir.frequency = longIr.ir.magnitude = longIr.ir.phase = points;
    RecordingPage tooLong;
    EXPECT_EQ(LoadEdit(longIr, tooLong), LoadEditResult::Refused);
    EXPECT_EQ(tooLong.calls, std::vector<std::string>{"refusedIr"});
    longIr.ir.frequency.pop_back();
    longIr.ir.magnitude.pop_back();
    longIr.ir.phase.pop_back();
    RecordingPage atTheLimit;
    // Removing one point from each array brings the IR down to the limit, which loads.
    EXPECT_EQ(LoadEdit(longIr, atTheLimit), LoadEditResult::Loaded);
    RecordingPage unstored;
    unstored.irStored = false;
    // The IR is taken first; when it cannot be stored, no setting reaches the page.
    EXPECT_EQ(LoadEdit(Staged(), unstored), LoadEditResult::Refused);
    EXPECT_EQ(unstored.calls, (std::vector<std::string>{"ir"}));

    AeqStaging lost = Staged();
    // Index 9 is past the three target names on the page.
    lost.params.target.presetIndex = 9;
    lost.params.target.modified = false;
    RecordingPage page2;
    ASSERT_EQ(LoadEdit(lost, page2), LoadEditResult::Loaded);
    EXPECT_EQ(page2.preset.index, 0) << "a preset index the list lost keeps the first preset";
    EXPECT_TRUE(page2.preset.modified);
}

// ---- The current session's state file ----

TEST(ExtraState, RoundTripAndStrangers)
{
    // A name encodes and decodes back unchanged.
    EXPECT_EQ(DecodeExtraState(EncodeExtraState(QStringLiteral("Main stage"))), QStringLiteral("Main stage"));
    // Six bytes of data after a two-byte head; the decoder returns those 6 bytes, so another
    // writer's file with the same check value is not told apart.
    const QByteArray asio("\x0e\x00\x01\x00\x02\x00\x03\x00", 8);  // the ASIO file: same check value
    EXPECT_EQ(DecodeExtraState(asio)->size(), 6);
    // A head other than the expected check value is refused.
    EXPECT_FALSE(DecodeExtraState(QByteArray("\x0d\x00Main", 6)));
    EXPECT_FALSE(DecodeExtraState(QByteArray()));
}

// ---- Enable buttons ----

TEST(ChannelEnable, TheBitsAndRequestsOfEachClick)
{
    // One click: channels 0..3 are inputs and 4..11 outputs; eq and fir are the enable bytes
    // before the click.
    struct Case {
        const char* what;
        int channel;
        int mode;       // the channel's EQ or crossover mode
        uint8_t eq, fir;  // the IIR and FIR bytes before
        int button;
        bool linked;
        std::vector<std::tuple<int, int, int>> switches;  // request, bit, value
    } cases[] = {
        {"FIR of output 5 (mode 2), link off", 5, 2, 0, 0, kEnableFir, false, {{31, 1, 1}}},
        {"the same linked also sets the IIR", 5, 2, 0, 0, kEnableFir, true, {{31, 1, 1}, {30, 1, 1}}},
        {"IIR of input 2 in mode 1: bit 6", 2, 1, 0, 0, kEnableIir, false, {{30, 6, 1}}},
        {"IIR of input 2 in mode 1, bit set: cleared", 2, 1, 0x40, 0, kEnableIir, false, {{30, 6, 0}}},
        {"linked IIR of an output in mode 1: no FIR", 6, 1, 0, 0, kEnableIir, true, {{30, 2, 1}}},
        {"linked FIR of input 1 in mode 3: IIR bit + 4", 1, 3, 0, 0, kEnableFir, true, {{31, 1, 1}, {30, 5, 1}}},
        {"FIR of a channel without FIR", 7, 0, 0, 0, kEnableFir, true, {}},
        {"IIR of an input in a mode outside the table", 0, 9, 0, 0, kEnableIir, false, {}},
        {"a channel outside 0..11", 12, 2, 0, 0, kEnableIir, false, {}},
    };
    for (const Case& c : cases) {
        ParameterRecord p;
        // Inputs and outputs keep their modes and masks in different parameters; outputs are
        // indexed from 0, so channel 5 is output 1.
        if (c.channel < 4) {
            p.Elem(param::InputEqMode, c.channel) = static_cast<uint8_t>(c.mode);
            p.Elem(param::InputEqOnMask, 0) = c.eq;
            p.Elem(param::InputFirOnMask, 0) = c.fir;
        } else if (c.channel < 12) {
            p.Elem(param::OutputXoverMode, c.channel - 4) = static_cast<uint8_t>(c.mode);
            p.Elem(param::OutputEqOnMask, 0) = c.eq;
            p.Elem(param::OutputFirOnMask, 0) = c.fir;
        }
        // The plan lists the requests to send; 31 switches a FIR bit, 30 an IIR bit, and the bit
        // is worked out from the channel and the mode.
        const std::vector<EnableSwitch> plan = PlanEnableClick(c.channel, p, c.button, c.linked);
        ASSERT_EQ(plan.size(), c.switches.size()) << c.what;
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].request, std::get<0>(c.switches[i])) << c.what;
            EXPECT_EQ(plan[i].bit, std::get<1>(c.switches[i])) << c.what;
            EXPECT_EQ(plan[i].value, std::get<2>(c.switches[i])) << c.what;
            const uint8_t after = plan[i].NewByte(p);
            // NewByte applied to the record must leave the planned bit at the planned value:
            // cleared when the bit was set before the click, set otherwise.
            EXPECT_EQ((after >> plan[i].bit) & 1, plan[i].value) << c.what;
        }
    }
}

} // namespace
} // namespace olvo::wizard
