// The four channel and program file formats: hand-made byte fixtures read
// and written, round trips, and truncated, oversized and foreign files.

#include "channel/ChannelFileFormats.h"
#include "common/AtomicFile.h"
#include "common/WholeFile.h"
#include "device/RecordStream.h"
#include "support/KilledSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a QByteArray of the same size.
QByteArray Q(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())); }

// The packing transform as the files document it, written out here so the
// fixtures do not come from the code under test.
Bytes Scramble(Bytes b)
{
    // XORs byte i with the low 8 bits of 0x5A + 0x3B * i. For example, i = 0 uses 0x5A, i = 1 uses
    // 0x95 and i = 5 uses 0x81. Applying it twice gives back the input.
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] ^= static_cast<uint8_t>(0x5A + 0x3B * i);
    }
    return b;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// Writes the low byte first; -2 comes out as 0xFE, 0xFF.
void Le16(Bytes& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

using Cases = std::vector<std::pair<const char*, Bytes>>;

// A good file one byte short, one byte long, and with another format number.
Cases DamagedCopies(const Bytes& good, uint8_t otherFormat)
{
    // The foreign copy overwrites only byte 0, the low byte of the 16-bit format number.
    Cases out{{"truncated", good}, {"oversized", good}, {"foreign format", good}};
    out[0].second.pop_back();
    out[1].second.push_back(0);
    out[2].second[0] = otherFormat;
    return out;
}

template <typename Reader>
void ExpectRefused(Reader read, const Cases& cases)
{
    // Every case must come back as an empty result; the label names the failing one.
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(read(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))))
            << what;
    }
}

// ---- EQ file ----

const Bytes kEqFixture{
    20, 0,            // format
    1, 0,             // imported-FIR flag
    1,                // bypass
    2, 0,             // two bands
    0, 3, 232, 20, 36,            // bell, 1000 Hz, Q 20, +3 dB
    12, 0x4E, 0x20, 7, 0x80 | 30, // high pass, 20000 Hz, off, 0 dB
};

TEST(EqFileFormat, ReadsAndWritesTheHandMadeFile)
{
    const std::optional<EqFileData> data = ReadEqFile(Q(kEqFixture));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->firOrigin, 1);
    EXPECT_EQ(data->bypass, 1);
    ASSERT_EQ(data->bands.size(), 2u);
    EXPECT_EQ(data->bands[0], (EqBandRecord{0, 3, 232, 20, 36}));
    EXPECT_EQ(data->bands[1], (EqBandRecord{12, 0x4E, 0x20, 7, 0x80 | 30}));
    // Writing the parsed data must give back the fixture byte for byte.
    EXPECT_EQ(WriteEqFile(*data), Q(kEqFixture));
}

TEST(EqFileFormat, RoundTripsEveryBandCountUpToThirtyOne)
{
    // The counts cover an empty list and 31, the most the reader takes; the test below refuses 32.
    for (int n : {0, 4, 7, 31}) {
        EqFileData data{255, 0, {}};
        for (int b = 0; b < n; ++b) {
            data.bands.push_back(EqBandRecord{static_cast<uint8_t>(b), 1, 2, 3, static_cast<uint8_t>(b + 100)});
        }
        EXPECT_EQ(ReadEqFile(WriteEqFile(data)), data) << n;
    }
}

TEST(EqFileFormat, RefusesDamagedAndForeignFiles)
{
    // The header says 32 bands and the file is sized to hold them, so only the count is wrong.
    Bytes tooMany{20, 0, 0, 0, 0, 32, 0};
    tooMany.resize(7 + 5 * 32, 0);
    Cases cases = DamagedCopies(kEqFixture, 22);
    cases.insert(cases.end(), {{"empty", {}},
                               {"header only", {20, 0, 0}},
                               {"32 bands", tooMany},
                               {"negative count", {20, 0, 0, 0, 0, 0xFF, 0xFF}}});
    ExpectRefused(ReadEqFile, cases);
}

// ---- FIR coefficient file ----

TEST(SafFirFormat, ReadsAndWritesTheHandMadeFile)
{
    // A marker and two 3-byte taps, high byte first: 255,255,255 is 16777215 and 127,255,255 is
    // 8388607.
    const Bytes raw{'A', 255, 255, 255, 127, 255, 255};
    Bytes file;
    Le16(file, 6);   // last raw index: 3 x 2 taps
    Le16(file, 6);   // last encoded index
    Append(file, Scramble(raw));

    const std::optional<SafFirData> data = ReadSafFirFile(Q(file));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->marker, 'A');
    EXPECT_EQ(data->taps, (std::vector<int32_t>{16777215, 8388607}));
    EXPECT_EQ(WriteSafFirFile(*data), Q(file));
}

TEST(SafFirFormat, AFileWithNoTapsHoldsTheMarkerOnly)
{
    // With no taps, both indexes are 0 and the body is the scrambled marker alone.
    const std::optional<QByteArray> file = WriteSafFirFile(SafFirData{'S', {}});
    ASSERT_TRUE(file);
    Bytes expected{0, 0, 0, 0};
    Append(expected, Scramble({'S'}));
    EXPECT_EQ(*file, Q(expected));
    EXPECT_EQ(ReadSafFirFile(*file), (SafFirData{'S', {}}));
}

TEST(SafFirFormat, FiveHundredTwelveTapsFitAndOneMoreDoesNot)
{
    SafFirData data{'S', std::vector<int32_t>(512, 2097152)};
    const std::optional<QByteArray> file = WriteSafFirFile(data);
    ASSERT_TRUE(file);
    // The first index is 3 * 512 = 1536 and the body has 1537 bytes: the marker plus 1536.
    EXPECT_EQ(static_cast<uint8_t>((*file)[0]) + 256 * static_cast<uint8_t>((*file)[1]), 1536);
    EXPECT_EQ(file->size(), 4 + 1537);
    EXPECT_EQ(ReadSafFirFile(*file), data);
    data.taps.push_back(0);
    // A 513th tap makes the writer fail.
    EXPECT_FALSE(WriteSafFirFile(data));
}

TEST(SafFirFormat, RefusesDamagedAndForeignFiles)
{
    const QByteArray good = *WriteSafFirFile(SafFirData{'S', {1, 2, 3}});
    Bytes marker;
    Le16(marker, 3);
    Le16(marker, 3);
    // The lengths match, but the marker is 'X'.
    Append(marker, Scramble({'X', 0, 0, 1}));
    Bytes notThree;
    Le16(notThree, 4);
    Le16(notThree, 4);
    // The indexes agree, but four data bytes are not a whole number of taps.
    Append(notThree, Scramble({'S', 0, 0, 1, 0}));
    Bytes tooMany;
    Le16(tooMany, 3 * 513);
    Le16(tooMany, 3 * 513);
    // The header claims 513 taps and the body is sized to match.
    tooMany.resize(4 + 3 * 513 + 1, 0);
    Bytes mismatch;
    Le16(mismatch, 3);
    Le16(mismatch, 2);
    // The two header indexes disagree, 3 against 2.
    Append(mismatch, Scramble({'S', 0, 0}));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"truncated", good.left(good.size() - 1)},
                 {"oversized", good + QByteArray(1, '\0')},
                 {"unknown marker", Q(marker)},
                 {"raw length not three per tap", Q(notThree)},
                 {"513 taps", Q(tooMany)},
                 {"indexes disagree", Q(mismatch)},
                 {"empty", QByteArray()}};
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadSafFirFile(c.bytes)) << c.what;
    }
}

// ---- Channel preset ----

Bytes PresetFixture(int channel, int encodedLast = 6143)
{
    // The 6144-byte block puts settings before offset 192, the program image from 192 and the
    // 3-byte taps from 4096.
    Bytes raw(6144, 0);
    raw[3] = 'N';                 // a settings byte (device name)
    raw[192 + 858] = 'O';         // first character of output 0's name in the program image
    // Byte 0x20 at the start of tap 1 makes it 0x200000.
    raw[4096 + 3] = 0x20;         // tap 1 = 0x200000
    raw[4096 + 3 * 511 + 2] = 7;  // last tap = 7
    Bytes file;
    // The header holds format 22, the channel, the encoded last index, then the raw last index
    // 6143.
    Le16(file, 22);
    Le16(file, channel);
    Le16(file, encodedLast);
    Le16(file, 6143);
    Append(file, Scramble(raw));
    return file;
}

TEST(ChannelPresetFormat, ReadsAndWritesTheHandMadeFile)
{
    const std::optional<ChannelPresetData> data = ReadChannelPresetFile(Q(PresetFixture(5)));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->channel, 5);
    EXPECT_EQ(data->block[3], 'N');
    EXPECT_EQ(data->block[192 + 858], 'O');
    const auto taps = PresetBlockTaps(data->block);
    EXPECT_EQ(taps[0], 0);
    EXPECT_EQ(taps[1], 0x200000);
    EXPECT_EQ(taps[511], 7);
    EXPECT_EQ(WriteChannelPresetFile(*data), Q(PresetFixture(5)));
}

TEST(ChannelPresetFormat, TheBlockCarriesBothImagesAndTheTaps)
{
    DeviceSettings settings;
    settings[3] = 'D';
    ParameterRecord record;
    record.Elem(param::OutputXoverMode, 2) = 3;
    std::array<int32_t, kFirTapsPerChannel> taps{};
    taps[0] = 0xABCDEF;
    const PresetBlock block = BuildPresetBlock(settings, record, taps);
    EXPECT_EQ(block[3], 'D');
    EXPECT_EQ(block[192 + param::OutputXoverMode.image + 2], 3);
    // Taps go in from 4096, high byte first: 0xABCDEF is stored as AB, CD, EF.
    EXPECT_EQ(block[4096], 0xAB);
    EXPECT_EQ(block[4097], 0xCD);
    EXPECT_EQ(block[4098], 0xEF);
    // Byte 2112 stays zero.
    EXPECT_EQ(block[2112], 0);
    EXPECT_EQ(PresetBlockTaps(block), taps);
}

TEST(ChannelPresetFormat, RefusesDamagedAndForeignFiles)
{
    Cases cases = DamagedCopies(PresetFixture(4), 20);
    // Channels 3 and 12 are refused, while 4 and 5 read in the tests above.
    cases.insert(cases.end(), {{"input channel", PresetFixture(3)},
                               {"channel past the outputs", PresetFixture(12)},
                               {"encoded index short of the block", PresetFixture(4, 100)},
                               {"header only", Bytes{22, 0, 4, 0}}});
    ExpectRefused(ReadChannelPresetFile, cases);
}

// ---- Program file ----

DeviceWorkRecord SampleWork()
{
    DeviceWorkRecord work;
    work.AdminFlag = 1;
    work.FirNames[2] = "Horn";
    work.FirTap(0, 0) = 2097152;
    work.FirTap(511, 11) = 16777215;
    return work;
}

Bytes ProgramFixture(int model, int reservedLast = 28671, const DeviceWorkRecord& work = SampleWork())
{
    // Four scrambled image bytes per... the images block is 4096 bytes: settings, then the program
    // name at 192.
    Bytes images(4096, 0);
    images[3] = 'S';
    images[192] = 'P';   // program name
    Bytes file;
    // The header is format 19, the model, the spare word -2, then the last raw and encoded indexes
    // of the images.
    Le16(file, 19);
    Le16(file, model);
    Le16(file, -2);
    Le16(file, 4095);
    Le16(file, 4095);
    Append(file, Scramble(images));
    RecordWriter record;
    WriteWorkRecord(work, record);
    // The work record goes in as RecordWriter writes it, unscrambled.
    Append(file, record.Data());
    // A 28672-byte zero block ends the file; its first index can be set wrong on purpose.
    Le16(file, reservedLast);
    Le16(file, 28671);
    Append(file, Scramble(Bytes(28672, 0)));
    return file;
}

TEST(ProgramFileFormat, ReadsAndWritesTheHandMadeFile)
{
    const Bytes fixture = ProgramFixture(33);
    // The header reader returns the format and model as a pair, here 19 and 33.
    EXPECT_EQ(ReadProgramFileHeader(Q(fixture)), std::make_pair(int16_t{19}, int16_t{33}));
    const std::optional<ProgramFileData> data = ReadProgramFile(Q(fixture));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->model, 33);
    EXPECT_EQ(data->spareWord, -2);
    EXPECT_EQ(data->images[3], 'S');
    EXPECT_EQ(data->images[192], 'P');
    EXPECT_EQ(data->work, SampleWork());
    EXPECT_EQ(WriteProgramFile(*data), Q(fixture));
}

TEST(ProgramFileFormat, TheImagesBlockHoldsSettingsThenTheProgramImage)
{
    DeviceSettings settings;
    settings[191] = 9;
    ParameterRecord record;
    record.Elem(param::ProgramName, 0) = 'X';
    record[param::OutputLabels.record] = 1;
    const ImageBlock block = BuildImageBlock(settings, record);
    // Settings fill offsets 0 to 191 and the program image starts at 192.
    EXPECT_EQ(block[191], 9);
    EXPECT_EQ(block[192], 'X');
    EXPECT_EQ(block[192 + param::OutputLabels.image], 1);
    // Everything from 2112 to the end of the 4096-byte block must be zero.
    for (int k = 2112; k < 4096; ++k) {
        ASSERT_EQ(block[static_cast<size_t>(k)], 0) << k;
    }
}

TEST(ProgramFileFormat, RefusesDamagedAndForeignFiles)
{
    Bytes shortWork = ProgramFixture(1);
    // Keeps the 10-byte header, the images and only 100 bytes of the work record.
    shortWork.resize(10 + 4096 + 100);
    DeviceWorkRecord wideTap = SampleWork();
    // 0x1000000 needs 25 bits, one more than a tap can hold.
    wideTap.FirTap(3, 4) = 0x1000000;
    DeviceWorkRecord negativeTap = SampleWork();
    negativeTap.FirTap(0, 0) = -1;
    Cases cases = DamagedCopies(ProgramFixture(1), 22);
    cases.insert(cases.end(), {{"ends in the work record", shortWork},
                               {"reserved block of another size", ProgramFixture(1, 100)},
                               {"a tap wider than 24 bits", ProgramFixture(1, 28671, wideTap)},
                               {"a negative tap", ProgramFixture(1, 28671, negativeTap)},
                               {"header only", Bytes{19, 0, 1, 0}}});
    ExpectRefused(ReadProgramFile, cases);
}

// ---- Files on disk ----

TEST(ChannelFileDisk, AtomicSaveReplacesWholeAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eq.Peq"));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("first")));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("second")));
    // The second save fully replaces the first content.
    EXPECT_EQ(ReadWholeFile(path, 100), QByteArray("second"));
    // A save into a directory that does not exist fails.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("missing/eq.Peq")), QByteArray("x")));

    FileReadError error = FileReadError::None;
    // "second" is 6 bytes, one over the limit of 5, so the read fails with TooLarge.
    EXPECT_FALSE(ReadWholeFile(path, 5, &error));
    EXPECT_EQ(error, FileReadError::TooLarge);
    EXPECT_FALSE(ReadWholeFile(dir.filePath(QStringLiteral("none")), 5, &error));
    EXPECT_EQ(error, FileReadError::NotFound);
}

// A file the user protected stays as it is, as the old writer left it; a
// long name in letters of two bytes each still gets a temporary name the
// file system takes.
TEST(ChannelFileDisk, AProtectedFileIsRefusedAndALongNameOfWideLettersSaves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eq.Peq"));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("first")));
    // Leaves only read permission for the owner and user.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    if (!QFileInfo(path).isWritable()) {  // not so for a superuser
        EXPECT_FALSE(WriteFileAtomically(path, QByteArray("second")));
        EXPECT_FALSE(WritePrivateFileAtomically(path, QByteArray("second")));
        EXPECT_EQ(ReadWholeFile(path, 100), QByteArray("first"));
        // A refused save leaves no temporary file beside the original.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    const QString wide = dir.filePath(QString(120, QChar(0x00e9)) + QStringLiteral(".Peq"));  // 244 bytes
    ASSERT_TRUE(WriteFileAtomically(wide, QByteArray("wide")));
    EXPECT_EQ(ReadWholeFile(wide, 100), QByteArray("wide"));
    // A second save over the existing long-named file must also succeed.
    ASSERT_TRUE(WriteFileAtomically(wide, QByteArray("wider")));
    EXPECT_EQ(ReadWholeFile(wide, 100), QByteArray("wider"));
}

// A save killed inside its write keeps the old file whole and leaves its
// temporary file; the clean-up takes that one once it is too old to belong
// to a save under way, and never a file of the user's, whatever its name.
TEST(ChannelFileDisk, AKilledSaveLeavesOnlyItsOwnTemporaryAndTheCleanUpTakesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eq.Peq"));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("first")));
    bool killed = false;
    // Returns the names of the files the killed save left behind; exactly one temporary file is
    // expected.
    const QStringList left = KillInsideSave(path, QByteArray(64 * 1024, 'x'), &killed);
    ASSERT_TRUE(killed);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ReadWholeFile(path, 100), QByteArray("first"));

    // An hour old, which these decoys count as old.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const auto touch = [&](const QString& name, const QDateTime& when) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // The user's files, all of them old: copies, look-alikes of temporary
    // names of other writers and of this one, a link named like a leftover.
    const QStringList users = {
        QStringLiteral("eq.Peq.backup"),           QStringLiteral("eq.Peq.a1B2c3"),
        QStringLiteral(".eq.Peq.a1B2c3d4"),        QStringLiteral("eq.Peq.a1B2c3d4.olvosave"),
        QStringLiteral(".eq.Peq.a1B2c3d.olvosave"), QStringLiteral(".eq.Peq.a1B2-3d4.olvosave"),
        QStringLiteral("..a1B2c3d4.olvosave"),     QStringLiteral(".eq.Peq.a1B2c3d4.olvosave.txt"),
        QStringLiteral(".eq.Peq.a1B2c3\u00e94.olvosave"),
    };
    for (const QString& name : users)
        touch(name, old);
    // The link targets one of the user's files and has a name shaped like a leftover of this
    // writer.
    ASSERT_TRUE(QFile::link(dir.filePath(users.front()), dir.filePath(QStringLiteral(".eq.Peq.L1nkL1nk.olvosave"))));

    // The leftover is still fresh, so this pass must keep it.
    RemoveSaveLeftovers(dir.path());
    EXPECT_TRUE(QFile::exists(dir.filePath(left.front()))) << "a fresh one may be a save under way";
    // Ages the leftover 5 seconds past kSaveLeftoverAgeSeconds, so the next pass removes it.
    touch(left.front(), QDateTime::currentDateTime().addSecs(-(kSaveLeftoverAgeSeconds + 5)));
    RemoveSaveLeftovers(dir.path());
    EXPECT_FALSE(QFile::exists(dir.filePath(left.front())));
    for (const QString& name : users)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".eq.Peq.L1nkL1nk.olvosave"))).isSymLink());
    EXPECT_EQ(ReadWholeFile(path, 100), QByteArray("first"));

    // The next save goes through as if nothing had happened.
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("second")));
    EXPECT_EQ(ReadWholeFile(path, 100), QByteArray("second"));
}

} // namespace
} // namespace olvo::test
