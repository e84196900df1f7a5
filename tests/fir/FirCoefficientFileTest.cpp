// The coefficient files of the FIR windows: every text layout, ".saf", and
// the files that must be refused, each with the message the user gets; then
// the load button's path through the dialog, the name check and the file.

#include "fir/FirImport.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace olvo::test {
namespace {

// A ".saf" file made by hand: 16-bit little-endian last index of the block
// (3 x taps) twice, then the block scrambled byte by byte with
// 0x5A + 0x3B * i, as the packing object stores it.
QByteArray Saf(char marker, const std::vector<uint32_t>& codes, int claimedLast = -1)
{
    // Raw starts with the marker byte, then holds each code as three bytes, high byte first. The
    // char casts keep only the low eight bits of each shift, so only a code's low 24 bits reach
    // the file. For example, 2097152 becomes the bytes 0x20, 0x00 and 0x00.
    QByteArray raw(1, marker);
    for (uint32_t c : codes) {
        raw.append(static_cast<char>(c >> 16)).append(static_cast<char>(c >> 8)).append(static_cast<char>(c));
    }
    // Without an override, the header holds the index of raw's last byte. Saf('S', {1, 2, 3}) is 1
    // + 9 = 10 bytes long, so its header holds 9. SafDamagedHeader passes 8 instead, so its header
    // no longer matches the block that follows.
    const int last = claimedLast >= 0 ? claimedLast : static_cast<int>(raw.size()) - 1;
    QByteArray file;
    // Two identical copies of the header value, each low byte first, make the first four bytes of
    // the file. The scrambled block starts at byte 4.
    for (int k = 0; k < 2; ++k) {
        file.append(static_cast<char>(last & 0xFF)).append(static_cast<char>(last >> 8));
    }
    // The index counts from the marker at 0, so the marker is scrambled as well. The uint8_t cast
    // wraps the key 0x5A + 0x3B * i to its low eight bits.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        file.append(static_cast<char>(static_cast<uint8_t>(raw[i]) ^ static_cast<uint8_t>(0x5A + 0x3B * i)));
    }
    return file;
}

// Every value is followed by the separator, the last one included, so Lines(2, "0.5", "\n") gives
// "0.5\n0.5\n". Oversized513NoLineEnd appends its 513th value by hand to end without a separator.
QByteArray Lines(int count, const char* value, const char* separator)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += value;
        out += separator;
    }
    return out;
}

// One parse case: the bytes read as kind must give result. The taps are compared only for Ok. The
// message names the box that ShowFirFileMessage must show afterwards.
struct FileCase {
    const char* name;
    FirFileKind kind;
    QByteArray bytes;
    FirFileResult result;
    std::vector<double> taps;   // checked when result is Ok
    const char* message;        // the key of the message shown, "limit" for the taps limit, "" none
};

class FirFiles : public ::testing::TestWithParam<FileCase> {
protected:
    // Filling the fake lookup makes each message key resolve to a known text that the test can
    // compare against. StrLoadlc supplies the title of the box.
    FirFiles()
    {
        services.lookup.texts = {{QStringLiteral("StrWrongFile"), QStringLiteral("Wrong file")},
                                 {QStringLiteral("StrWrongFileFormat"), QStringLiteral("Wrong file format")},
                                 {QStringLiteral("StrLoadlc"), QStringLiteral("Load")}};
    }
    FakeServices services;
};

TEST_P(FirFiles, ReadsOrRefusesWithItsMessage)
{
    const FileCase& c = GetParam();
    // Parsing never touches the message service. Only the ShowFirFileMessage call below shows a
    // box, so each case counts exactly what that call added.
    const FirFileTaps read = ParseFirCoefficients(c.bytes, c.kind);
    ASSERT_EQ(read.result, c.result);
    if (c.result == FirFileResult::Ok) {
        ASSERT_EQ(read.taps.size(), c.taps.size());
        for (size_t i = 0; i < c.taps.size(); ++i) {
            EXPECT_DOUBLE_EQ(read.taps[i], c.taps[i]) << "tap " << i;
        }
    }
    // The call is made for every result, Ok included, so the cases with no message prove that Ok
    // shows nothing. The too-many-taps text is passed in by the caller rather than looked up by
    // key.
    ShowFirFileMessage(read.result, QStringLiteral("Please load a file with 512 taps or less."));
    const std::string key = c.message;
    // A case with an empty key expects no box at all. The test stops there, because no title or
    // icon exists to check.
    if (key.empty()) {
        EXPECT_TRUE(services.messages.shown.isEmpty());
        return;
    }
    ASSERT_EQ(services.messages.shown.size(), 1);
    const MessageRequest& box = services.messages.shown.front();
    // A "limit" case compares against the literal passed above. Any other key is resolved through
    // the same lookup, so "StrWrongFile" must show "Wrong file".
    const QString expected = key == "limit" ? QStringLiteral("Please load a file with 512 taps or less.")
                                            : services.lookup.texts.value(QString::fromStdString(key));
    EXPECT_EQ(box.text, expected);
    // Every refusal shares the same title, taken from StrLoadlc, and the same exclamation icon,
    // whatever its text.
    EXPECT_EQ(box.title, QStringLiteral("Load"));
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
}

// This is the largest positive 24-bit code, 8388607, over the scale 2097152 that SafA reads as
// 1.0, so it is just under 4. In SafS, codes from 8388608 up read as negative after subtracting
// 16777216: 8388609 gives -8388607, or -kMaxCode, and 16777215 gives -1, or -1/2097152.
const double kMaxCode = 8388607 / 2097152.0;

// The lambda turns each case's name into its test name, so the names must be unique and must be
// valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FirFiles,
    ::testing::Values(
        FileCase{"TxtLines", FirFileKind::Text, "0.5\r\n-0.25\r\n", FirFileResult::Ok, {0.5, -0.25}, ""},
        FileCase{"TxtNoTrailingSeparator", FirFileKind::Text, "0.5\r\n-0.25", FirFileResult::Ok, {0.5, -0.25}, ""},
        FileCase{"TxtDecimalComma", FirFileKind::Text, "0,5\n0,25\n", FirFileResult::Ok, {0.5, 0.25}, ""},
        FileCase{"TxtExponents", FirFileKind::Text, "1.5E-3\n-2e-2\n2.5E0\n", FirFileResult::Ok, {0.0015, -0.02, 2.5}, ""},
        FileCase{"TxtSignsAndBlanks", FirFileKind::Text, " +0.5 \n\t-.25\n", FirFileResult::Ok, {0.5, -0.25}, ""},
        FileCase{"TxtBlankLinesBetween", FirFileKind::Text, "0.5\n\n\n0.25\n", FirFileResult::Ok, {0.5, 0.25}, ""},
        FileCase{"CsvSemicolonLine", FirFileKind::Csv, "0.5;0.25;0.125", FirFileResult::Ok, {0.5, 0.25, 0.125}, ""},
        FileCase{"CsvSemicolonLineTrailing", FirFileKind::Csv, "0.5;0.25;0.125;", FirFileResult::Ok, {0.5, 0.25, 0.125}, ""},
        FileCase{"CsvSemicolonDecimalCommas", FirFileKind::Csv, "0,125;0,250;0,375;0,500", FirFileResult::Ok,
                 {0.125, 0.25, 0.375, 0.5}, ""},
        FileCase{"CsvCommaLine", FirFileKind::Csv, "0.125,0.250,0.375,0.500", FirFileResult::Ok,
                 {0.125, 0.25, 0.375, 0.5}, ""},
        FileCase{"CsvCommaLineWithLineEnd", FirFileKind::Csv, "0.1,0.2,0.3\r\n", FirFileResult::Ok, {0.1, 0.2, 0.3}, ""},
        FileCase{"CsvShortLineDecidedOnItsLastBytes", FirFileKind::Csv, "0.5;1", FirFileResult::Ok, {0.5, 1.0}, ""},
        FileCase{"CsvOnePerLine", FirFileKind::Csv, "0.5\n0.25\n0.125", FirFileResult::Ok, {0.5, 0.25, 0.125}, ""},
        FileCase{"CsvRowsEndingInComma", FirFileKind::Csv, "0.5,\r\n0.25,\r\n", FirFileResult::Ok, {0.5, 0.25}, ""},
        FileCase{"CsvRowsOfTwoEndingInComma", FirFileKind::Csv, "0.5,0.25,\n0.125,0.0625,\n", FirFileResult::Ok,
                 {0.5, 0.25, 0.125, 0.0625}, ""},
        FileCase{"CsvRowsEndingInSemicolon", FirFileKind::Csv, "0,5;\n0,25;\n", FirFileResult::Ok, {0.5, 0.25}, ""},
        FileCase{"Largest512", FirFileKind::Text, Lines(512, "3.99", "\n"), FirFileResult::Ok,
                 std::vector<double>(512, 3.99), ""},
        FileCase{"SafS", FirFileKind::Saf, Saf('S', {8388607, 8388609, 16777215}), FirFileResult::Ok,
                 {kMaxCode, -kMaxCode, -1 / 2097152.0}, ""},
        FileCase{"SafA", FirFileKind::Saf, Saf('A', {2097152, 0}), FirFileResult::Ok, {1.0, 0.0}, ""},
        // Refused files.
        FileCase{"Empty", FirFileKind::Text, "", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"OneByte", FirFileKind::Csv, "5", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"OneValue", FirFileKind::Text, "0.5\r\n", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"OnlyLineEnds", FirFileKind::Text, "\r\n\r\n", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"CsvNoSeparator", FirFileKind::Csv, "12345678901", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"UnknownKind", FirFileKind::Unknown, "0.5\n0.25\n", FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"TxtStartsWithEmptyLine", FirFileKind::Text, "\r\n0.5\r\n0.25\r\n", FirFileResult::WrongFormat, {},
                 "StrWrongFileFormat"},
        FileCase{"CsvStartsWithSeparator", FirFileKind::Csv, ";0.5;0.25", FirFileResult::WrongFormat, {},
                 "StrWrongFileFormat"},
        FileCase{"CsvTwoPerLineWithoutRowEnd", FirFileKind::Csv, "0.5;0.25\n0.125;0.5\n", FirFileResult::WrongFormat,
                 {}, "StrWrongFileFormat"},
        FileCase{"Infinity", FirFileKind::Text, "inf\n0.1\n", FirFileResult::WrongFormat, {}, "StrWrongFileFormat"},
        FileCase{"NotNumbers", FirFileKind::Text, "abc\ndef\n", FirFileResult::WrongFormat, {}, "StrWrongFileFormat"},
        FileCase{"PlusFour", FirFileKind::Text, "4.0\n0.1\n", FirFileResult::ValueOutOfRange, {}, "StrWrongFile"},
        FileCase{"MinusFourLast", FirFileKind::Csv, "0.1;-4", FirFileResult::ValueOutOfRange, {}, "StrWrongFile"},
        FileCase{"BigExponent", FirFileKind::Text, "1E3\n0.1\n", FirFileResult::ValueOutOfRange, {}, "StrWrongFile"},
        FileCase{"Oversized513", FirFileKind::Text, Lines(513, "0.001", "\r\n"), FirFileResult::TooManyTaps, {}, "limit"},
        FileCase{"Oversized513NoLineEnd", FirFileKind::Csv, Lines(512, "0.001", ";") + "0.001",
                 FirFileResult::TooManyTaps, {}, "limit"},
        FileCase{"SafBadMarker", FirFileKind::Saf, Saf('B', {1, 2}), FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"SafOneTap", FirFileKind::Saf, Saf('S', {2097152}), FirFileResult::WrongFile, {}, "StrWrongFile"},
        FileCase{"SafShort", FirFileKind::Saf, Saf('S', {1, 2, 3}).left(9), FirFileResult::WrongFormat, {},
                 "StrWrongFileFormat"},
        FileCase{"SafDamagedHeader", FirFileKind::Saf, Saf('S', {1, 2, 3}, 8), FirFileResult::WrongFormat, {},
                 "StrWrongFileFormat"},
        FileCase{"SafMinusFour", FirFileKind::Saf, Saf('S', {1, 8388608}), FirFileResult::ValueOutOfRange, {},
                 "StrWrongFile"},
        FileCase{"Saf513", FirFileKind::Saf, Saf('S', std::vector<uint32_t>(513, 1)), FirFileResult::TooManyTaps, {},
                 "limit"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Only the final three characters count, and case is ignored. So the bare "txt" is Text, and an
// unlisted ending is Unknown, which parsing refuses as WrongFile.
TEST(FirFileKinds, AreToldByTheLastThreeCharactersInAnyCase)
{
    EXPECT_EQ(FirFileKindOf(QStringLiteral("a.txt")), FirFileKind::Text);
    EXPECT_EQ(FirFileKindOf(QStringLiteral("b.CsV")), FirFileKind::Csv);
    EXPECT_EQ(FirFileKindOf(QStringLiteral("c.SAF")), FirFileKind::Saf);
    EXPECT_EQ(FirFileKindOf(QStringLiteral("d.dat")), FirFileKind::Unknown);
    EXPECT_EQ(FirFileKindOf(QStringLiteral("txt")), FirFileKind::Text);
}

// The extension is dropped. A name of up to 16 characters is kept whole. The 20-character
// "twenty_characters_xx" keeps its first 13 characters and is padded with three spaces, so it is
// still 16 long.
TEST(FirFileNames, AreShownWithoutTheirExtensionAndCutAfterSixteen)
{
    EXPECT_EQ(FirDisplayName(QStringLiteral("ninechars.txt")), QStringLiteral("ninechars"));
    EXPECT_EQ(FirDisplayName(QStringLiteral("exactly16charsXY.csv")), QStringLiteral("exactly16charsXY"));
    EXPECT_EQ(FirDisplayName(QStringLiteral("twenty_characters_xx.saf")), QStringLiteral("twenty_charac   "));
}

// The load button: the dialog on the FIR folder, the name check, the file.
class FirLoadButton : public ::testing::Test {
protected:
    // The FIR subfolder must exist before any Write, because Write and the importer's folder both
    // point into it.
    FirLoadButton()
    {
        services.lookup.texts = {{QStringLiteral("StrWrongFile"), QStringLiteral("Wrong file")},
                                 {QStringLiteral("StrLoadlc"), QStringLiteral("Load")}};
        QDir(dir.path()).mkpath(QStringLiteral("FIR"));
    }
    // The returned full path becomes the dialog's answer. A failed open is reported through EXPECT
    // but does not stop the test.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QStringLiteral("/FIR/") + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    FakeServices services;
    // dir is declared before import, and members are built in declaration order, so dir.path() is
    // valid when import's initializer runs.
    QTemporaryDir dir;
    QString answer;
    std::vector<std::pair<QString, int>> asked;
    // The dialog callback records the folder and filter index it is given, then returns answer. An
    // empty answer acts as a cancel. The last argument is the text shown for too many taps.
    FirFileImport import{[this](const QString& folder, const QString&, int index) {
                             asked.emplace_back(folder, index);
                             return answer;
                         },
                         dir.path() + QStringLiteral("/FIR"), QStringLiteral("limit")};
};

TEST_F(FirLoadButton, ReadsAGoodFileAndRemembersItsKindForTheNextDialog)
{
    answer = Write(QStringLiteral("Hall EQ.csv"), "0.5;0.25;-0.125");
    const std::optional<ImportedFirFile> file = import.Import();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->taps, (std::vector<double>{0.5, 0.25, -0.125}));
    // fileTitle keeps the extension and the space, unlike FirDisplayName.
    EXPECT_EQ(file->fileTitle, QStringLiteral("Hall EQ.csv"));
    // The filter index passed to the next dialog follows the kind of the last good file: 0 at
    // first, 2 after the .csv, and 3 once the .saf is read.
    answer = Write(QStringLiteral("x.saf"), Saf('A', {1, 2}));
    ASSERT_TRUE(import.Import());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(dir.path() + QStringLiteral("/FIR"), 0));
    EXPECT_EQ(asked[1].second, 2);
    EXPECT_EQ(import.FilterIndex(), 3);
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(FirLoadButton, CancelEmptyFilesAndRefusedNamesEndSilentlyOrWithTheirOwnMessage)
{
    // Cancelling returns nothing and shows no box.
    answer.clear();
    EXPECT_FALSE(import.Import());
    // An empty file is also refused silently here, even though parsing empty bytes directly gives
    // WrongFile with a message.
    answer = Write(QStringLiteral("empty.txt"), QByteArray());
    EXPECT_FALSE(import.Import());
    EXPECT_TRUE(services.messages.shown.isEmpty());

    // The name check refuses this name before its content is read. The box carries its own title,
    // and the filter index stays 0 because no file was loaded.
    answer = Write(QStringLiteral("Ba\u00f1o.txt"), "0.5\n0.25\n");
    EXPECT_FALSE(import.Import());
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Can't load the file."));
    EXPECT_EQ(import.FilterIndex(), 0);

    // The .dat ending gives kind Unknown, so this refusal shows the parser's "Wrong file" as a
    // second box.
    answer = Write(QStringLiteral("coeffs.dat"), "0.5\n0.25\n");
    EXPECT_FALSE(import.Import());
    ASSERT_EQ(services.messages.shown.size(), 2);
    EXPECT_EQ(services.messages.shown[1].text, QStringLiteral("Wrong file"));
}

} // namespace
} // namespace olvo::test
