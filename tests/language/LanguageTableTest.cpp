/*
 * Tests the language table's reader on built byte strings and on files in a temporary folder.
 * Bytes are split into lines at CR LF only, and sections are found by header. Spanish keys are
 * paired with English texts by position. Each byte is read as one character of the Western Windows
 * code page. Failed loads leave an already loaded table in place, and file loads report an outcome
 * and a console message. A wizard variant reads its own file with a different second section and
 * refuses a file lacking either section.
 */
#include "language/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace olvo {
namespace {

// Joins lines with CR LF, as the file has them.
QByteArray File(std::initializer_list<const char*> lines)
{
    // Every line, the last included, gets its CR LF, so a built file always ends with an empty
    // line after splitting.
    QByteArray bytes;
    for (const char* line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// One lookup case: a name shown by gtest, the file bytes, a key, and the expected English and
// Spanish texts as UTF-8.
struct LookupCase {
    const char* name;
    QByteArray file;
    const char* key;
    const char* english;
    const char* spanish;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LanguageLookup : public ::testing::TestWithParam<LookupCase> {};

// Loads each case once and reads the key under index 0 (English) and then index 1 (Spanish).
TEST_P(LanguageLookup, GivesTheTextOfTheEntryAtTheKeysPosition)
{
    const LookupCase& c = GetParam();
    LanguageTable table;
    ASSERT_TRUE(table.LoadFromBytes(c.file));
    table.SetLanguageIndex(0);
    EXPECT_EQ(table.Text(QString::fromLatin1(c.key)), QString::fromUtf8(c.english));
    table.SetLanguageIndex(1);
    // Expected texts are written as UTF-8 in the literals, so an accented character in the file's
    // single-byte form is compared as its UTF-8 spelling here.
    EXPECT_EQ(table.Text(QString::fromLatin1(c.key)), QString::fromUtf8(c.spanish));
}

// The last argument names each generated test after its case, for example
// "BlanksAroundKeyAndTextAreTrimmed". In that case, blanks around both key and text are dropped,
// so "  StrYES  =  YES  " gives "YES".
INSTANTIATE_TEST_SUITE_P(
    Parser, LanguageLookup,
    ::testing::Values(
        LookupCase{"BlanksAroundKeyAndTextAreTrimmed",
                   File({"[StringEN]", "  StrYES  =  YES  ", "[StringESP]", "StrYES = SI"}),
                   "StrYES", "YES", "SI"},
        LookupCase{"TextEndsAtTheSecondEquals",
                   File({"[StringEN]", "StrA = one = two", "[StringESP]", "StrA = uno = dos"}),
                   "StrA", "one", "uno"},
        // The key is still found: its other text shows it, and the entry
        // keeps its place for the keys after it.
        LookupCase{"EnglishLineEndingWithEqualsGivesEmptyText",
                   File({"[StringEN]", "StrA =", "StrB = b", "[StringESP]", "StrA = aa", "StrB = bb"}),
                   "StrA", "", "aa"},
        LookupCase{"SpanishLineEndingWithEqualsGivesEmptyText",
                   File({"[StringEN]", "StrA = a", "StrB = b", "[StringESP]", "StrA =", "StrB = bb"}),
                   "StrA", "a", ""},
        LookupCase{"LineWithoutEqualsDoesNotShiftPositions",
                   File({"[StringEN]", "StrA = a", "StrB = b", "[StringESP]", "StrA = aa", "noise",
                         "StrB = bb"}),
                   "StrB", "b", "bb"},
        // Only the Spanish section has empty lines, so counting them would
        // move its keys away from their English texts.
        LookupCase{"EmptyLinesAreSkipped",
                   File({"", "[StringEN]", "StrA = a", "StrB = b", "[StringESP]", "", "StrA = aa",
                         "", "", "StrB = bb", ""}),
                   "StrB", "b", "bb"},
        // The English section's own keys are not read: pairing is by position.
        LookupCase{"EnglishPairedByPositionNotByKey",
                   File({"[StringEN]", "StrB = b", "StrA = a", "[StringESP]", "StrA = aa",
                         "StrB = bb"}),
                   "StrA", "b", "aa"},
        LookupCase{"KeyBeyondShortEnglishSectionIsEmptyInBothLanguages",
                   File({"[StringEN]", "StrA = a", "[StringESP]", "StrA = aa", "StrB = bb"}),
                   "StrB", "", ""},
        LookupCase{"ExtraEnglishTextsAreNeverReturned",
                   File({"[StringEN]", "StrA = a", "StrB = b", "[StringESP]", "StrA = aa"}),
                   "StrB", "", ""},
        LookupCase{"HeaderMatchesBySubstring",
                   File({"[StringEN]", "StrA = a", "[MyStringESP]", "StrA = aa"}), "StrA", "a",
                   "aa"},
        // Reading the later section instead, or as well, would find StrB.
        LookupCase{"OnlyTheFirstMatchingSectionIsRead",
                   File({"[StringEN]", "StrA = a", "StrX = x", "StrB = b", "[StringESP]", "StrA = aa",
                         "[StringESP]", "StrA = zz", "StrB = zz"}),
                   "StrB", "", ""},
        LookupCase{"FirstOfTwoEqualKeysWins",
                   File({"[StringEN]", "StrA = first", "StrA = second", "[StringESP]",
                         "StrA = primero", "StrA = segundo"}),
                   "StrA", "first", "primero"},
        LookupCase{"SectionsInEitherOrder",
                   File({"[StringESP]", "StrA = aa", "[StringEN]", "StrA = a"}), "StrA", "a", "aa"},
        LookupCase{"LookupIsCaseSensitive",
                   File({"[StringEN]", "StrYES = YES", "[StringESP]", "StrYES = SI"}), "strYES", "",
                   ""},
        LookupCase{"TabsAreNotTrimmed",
                   File({"[StringEN]", "StrA =\ta\t", "[StringESP]", "StrA = aa"}), "StrA", "\ta\t",
                   "aa"},
        // Each byte is one character of the Western Windows code page:
        // Latin-1 accents, and its own punctuation in 0x80..0x9F.
        LookupCase{"BytesAreLatin1Characters",
                   File({"[StringEN]", "StrYES = YES", "[StringESP]", "StrYES = S\xCD"}), "StrYES",
                   "YES", "S\xC3\x8D"},
        LookupCase{"BytesAreWindowsPunctuation",
                   File({"[StringEN]", "StrA = \x93Wait\x85\x94 \x80 \x96", "[StringESP]",
                         "StrA = \x91" "Espere\x92 \x81"}),
                   "StrA", "\xE2\x80\x9CWait\xE2\x80\xA6\xE2\x80\x9D \xE2\x82\xAC \xE2\x80\x93",
                   "\xE2\x80\x98" "Espere\xE2\x80\x99 \xC2\x81"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(LanguageTable, EndsSectionAtNextHeaderAndSkipsLinesOutsideSections)
{
    const QStringList lines = ReadLanguageLines(
        File({"StrOut = x", "[StringESP]", "StrA = a", "[Other]", "StrB = b"}));
    // The line before any header and the lines after "[Other]" belong to no section, so only StrA
    // is a StringESP key.
    EXPECT_EQ(GetLanguageSectionKeys(lines, QStringLiteral("StringESP")), QStringList{"StrA"});
}

TEST(LanguageTable, FinalLineBreakGivesALastEmptyLine)
{
    // A final CR LF leaves an empty last line, as `File` always produces.
    EXPECT_EQ(ReadLanguageLines("a\r\nb\r\n"), (QStringList{"a", "b", ""}));
    // A lone LF or CR does not end a line.
    EXPECT_EQ(ReadLanguageLines("a\nb\rc"), QStringList{"a\nb\rc"});
}

TEST(LanguageTable, LowerCaseHeaderIsNotFound)
{
    LanguageTable table;
    // Header matching is case-sensitive, so no Spanish section is found, the load fails and no
    // keys are taken.
    EXPECT_FALSE(table.LoadFromBytes(File({"[StringEN]", "StrA = a", "[stringesp]", "StrA = aa"})));
    EXPECT_TRUE(table.Keys().isEmpty());
}

TEST(LanguageTable, LanguageIndexOtherThanOneReadsEnglish)
{
    LanguageTable table;
    ASSERT_TRUE(table.LoadFromBytes(File({"[StringEN]", "StrA = a", "[StringESP]", "StrA = aa"})));
    // Any index other than 1, such as 2, reads the English texts.
    table.SetLanguageIndex(2);
    EXPECT_EQ(table.Text(QStringLiteral("StrA")), QStringLiteral("a"));
}

TEST(LanguageTable, LookupBeforeLoadIsEmpty)
{
    // A fresh table has no texts, so every lookup is empty.
    EXPECT_EQ(LanguageTable().Text(QStringLiteral("StrYES")), QString());
}

// A file without usable entries (here one with bare LF line ends, which is a
// single line) changes nothing already loaded.
TEST(LanguageTable, UnusableBytesKeepTheLoadedTable)
{
    LanguageTable table;
    ASSERT_TRUE(table.LoadFromBytes(File({"[StringEN]", "StrA = a", "[StringESP]", "StrA = aa"})));
    // Bare line feeds make the whole input one line, so the load finds no entries and reports
    // failure.
    EXPECT_FALSE(table.LoadFromBytes("[StringEN]\nStrA = x\n[StringESP]\nStrA = y\n"));
    EXPECT_FALSE(table.LoadFromBytes(QByteArray()));
    EXPECT_EQ(table.Text(QStringLiteral("StrA")), QStringLiteral("a"));
}

// Malformed files load into some table without failing; unknown keys stay
// empty and a present key never reads past the English texts.
TEST(LanguageTable, MalformedFilesStillGiveATable)
{
    // Covers sections with no entries, empty entries, headers on one line, a file of only line
    // ends, and bytes including a zero. The explicit length of 25 keeps the zero byte and what
    // follows it.
    const QByteArray files[] = {
        File({"[StringESP]", "=", "==", "[", "StrA"}),
        File({"[StringEN]", "[StringESP]", "StrA = aa"}),
        File({"[StringESP]", "StrA = aa", "[StringEN]"}),
        File({"[StringEN][StringESP]", "StrA = a"}),
        QByteArray("\r\n\r\n\r"),
        QByteArray("[StringESP]\r\nStrA = \xff\x00\x80\r\n", 25),
    };
    for (const QByteArray& bytes : files) {
        LanguageTable table;
        // The load result is ignored: each file only has to leave a table that answers lookups.
        table.LoadFromBytes(bytes);
        for (const int language : {0, 1}) {
            table.SetLanguageIndex(language);
            EXPECT_EQ(table.Text(QStringLiteral("StrMissing")), QString());
            // Without English texts, even a key present in the Spanish section has no text in
            // either language.
            if (table.EnglishTexts().isEmpty()) {
                EXPECT_EQ(table.Text(QStringLiteral("StrA")), QString());
            }
        }
    }
}

// Each test gets a fresh temporary folder, and the file is placed under the name the loader looks
// for.
class LanguageFileLoad : public ::testing::Test {
protected:
    QTemporaryDir folder;
    LanguageTable table;
    QString Path() const { return QDir(folder.path()).filePath(QStringLiteral("OlvoLanguages.ini")); }
};

TEST_F(LanguageFileLoad, ReadsTheFileInTheProgramFolder)
{
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(File({"[StringEN]", "StrYES = YES", "[StringESP]", "StrYES = S\xCD"}));
    file.close();
    // The loader is given the folder, not the file path, and finds the file by its fixed name.
    EXPECT_EQ(table.LoadLanguageFile(folder.path()), LanguageTable::LoadOutcome::Loaded);
    table.SetLanguageIndex(1);
    EXPECT_EQ(table.Text(QStringLiteral("StrYES")), QStringLiteral("S\u00CD"));
}

TEST_F(LanguageFileLoad, MissingFileGivesTheBlankTableAndSaysSoOnTheConsole)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(table.LoadLanguageFile(folder.path()), LanguageTable::LoadOutcome::Missing);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("OlvoLanguages.ini"), std::string::npos);
    EXPECT_NE(console.find("not found"), std::string::npos);

    // A missing file still leaves a blank table of 501 entries in all three lists, with a single
    // space as the last key. A real key like StrYES reads empty in both languages.
    ASSERT_EQ(table.Keys().size(), 501);
    EXPECT_EQ(table.EnglishTexts().size(), 501);
    EXPECT_EQ(table.SpanishTexts().size(), 501);
    EXPECT_EQ(table.Keys().at(500), QStringLiteral(" "));
    for (const int language : {0, 1}) {
        table.SetLanguageIndex(language);
        EXPECT_EQ(table.Text(QStringLiteral("StrYES")), QString());
    }
}

TEST_F(LanguageFileLoad, FileThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(table.LoadFromBytes(File({"[StringEN]", "StrA = a", "[StringESP]", "StrA = aa"})));
    // A folder with the file's name exists but cannot be read as a file, so the outcome is
    // Unreadable and the earlier table is kept.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("OlvoLanguages.ini")));  // not a file
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(table.LoadLanguageFile(folder.path()), LanguageTable::LoadOutcome::Unreadable);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_EQ(table.Text(QStringLiteral("StrA")), QStringLiteral("a"));
}

TEST_F(LanguageFileLoad, FileWithoutEntriesIsReported)
{
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bare line feeds make one line with no entries. The fresh table had nothing loaded, so StrA
    // stays empty.
    file.write("[StringEN]\nStrA = a\n[StringESP]\nStrA = aa\n");
    file.close();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(table.LoadLanguageFile(folder.path()), LanguageTable::LoadOutcome::NoEntries);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no entries"), std::string::npos);
    EXPECT_EQ(table.Text(QStringLiteral("StrA")), QString());
}

// The wizard's table: its own file and second section, and a file lacking
// either section is an error that ends it.
TEST(WizardLanguageFile, ReadsItsOwnFileAndRefusesAMissingSection)
{
    // Each case writes the wizard's file line by line with CR LF, or writes no file when the line
    // list is empty. It then checks the outcome, the console text, and StrB in both languages.
    struct Case {
        const char* name;
        std::vector<const char*> lines;  // nullptr: no file at all
        LanguageTable::LoadOutcome outcome;
        const char* english;  // StrB in English after the load ("": empty text)
        const char* spanish;
    } cases[] = {
        {"both sections", {"[StringEN]", "StrA = a", "StrB = b", "[StringCN]", "StrA = aa", "StrB = bb"},
         LanguageTable::LoadOutcome::Loaded, "b", "bb"},
        {"the main program's section is not the wizard's",
         {"[StringEN]", "StrA = a", "[StringESP]", "StrA = aa"}, LanguageTable::LoadOutcome::NoEntries, "", ""},
        {"no English section", {"[StringCN]", "StrA = aa", "StrB = bb"},
         LanguageTable::LoadOutcome::NoEnglishEntries, "", ""},
        {"a short English section: later keys have no text in either language",
         {"[StringEN]", "StrA = a", "[StringCN]", "StrA = aa", "StrB = bb"}, LanguageTable::LoadOutcome::Loaded, "",
         ""},
        {"no file", {}, LanguageTable::LoadOutcome::Missing, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        if (!c.lines.empty()) {
            QFile file(QDir(folder.path()).filePath(QStringLiteral("OlvoLanguagesAeq.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            for (const char* line : c.lines) {
                file.write(line);
                file.write("\r\n");
            }
        }
        // Built for the wizard, the table looks for `OlvoLanguagesAeq.ini` and pairs "[StringEN]"
        // with "[StringCN]" instead of "[StringESP]".
        LanguageTable table(kWizardLanguageFile);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(table.LoadLanguageFile(folder.path()), c.outcome);
        const std::string console = ::testing::internal::GetCapturedStderr();
        // Every outcome other than Loaded names the wizard's file on the console.
        if (c.outcome != LanguageTable::LoadOutcome::Loaded) {
            EXPECT_NE(console.find("OlvoLanguagesAeq.ini"), std::string::npos) << "the file is named";
        }
        // A refused file is reported as ending the program, and none of its keys is kept.
        if (c.outcome == LanguageTable::LoadOutcome::NoEntries ||
            c.outcome == LanguageTable::LoadOutcome::NoEnglishEntries) {
            EXPECT_NE(console.find("the program ends"), std::string::npos);
            EXPECT_TRUE(table.Keys().isEmpty()) << "nothing is taken from a refused file";
        }
        // Read before any `SetLanguageIndex` call, so the table's starting language must give the
        // English text.
        EXPECT_EQ(table.Text(QStringLiteral("StrB")), QString::fromLatin1(c.english));
        table.SetLanguageIndex(1);
        EXPECT_EQ(table.Text(QStringLiteral("StrB")), QString::fromLatin1(c.spanish));
    }
}

} // namespace
} // namespace olvo
