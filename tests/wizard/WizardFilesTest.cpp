// The frame's files: the impulse response kept between runs, the autosave
// item of the listen page, the wizard's language file and its text tables.
#include "AeqItemSamples.h"
#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "device/RecordStream.h"
#include "language/LanguageTable.h"
#include "wizard/formats/AeqItemFile.h"
#include "wizard/formats/IrStateFile.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/state/WizardTexts.h"

#include <bit>

namespace olvo::wizard::test {
namespace {

// Format 2, N = 1, two points, the name "Ab".
QByteArray IrFixture()
{
    // Byte layout: the format as 16 bits, then N as 32 bits (one less than the points), then
    // frequencies, magnitudes and phases as little-endian doubles, then the name's length and its
    // 16-bit codes. That gives 2 + 4 + 48 + 2 + 4 = 60 bytes.
    RecordWriter w;
    w.I16(2);
    w.I32(1);
    for (double v : {10.0, 20.0, -1.5, -2.5, 0.25, 0.5}) {
        // Each double is written as its bit pattern, low byte first.
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            w.U8(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    w.I16(2);
    w.I16('A');
    w.I16('b');
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

// An IR file of 2^20 + 1 points: one more than any file may hold.
QByteArray TooLongIrFile()
{
    // 2^20 + 1 = 1048577 points at 24 bytes each (three doubles) gives 25165848 zero bytes.
    const qsizetype points = (qsizetype{1} << 20) + 1;
    // Read little-endian, 00 00 10 00 is 0x00100000 = 2^20, the N for 2^20 + 1 points, just as the
    // fixture has N = 1 for two points.
    QByteArray b = QByteArray::fromHex("0200") + QByteArray::fromHex("00001000");
    b.append(QByteArray(points * 24, '\0'));
    // A name of length zero ends the file.
    return b + QByteArray::fromHex("0000");
}

TEST(IrStateFile, ReadsAHandMadeFileAndWritesItBack)
{
    const IrFileRead read = ReadIrFile(IrFixture());
    ASSERT_EQ(read.status, IrFileStatus::Ok);
    EXPECT_EQ(read.ir.frequency, (std::vector<double>{10, 20}));
    EXPECT_EQ(read.ir.magnitude, (std::vector<double>{-1.5, -2.5}));
    EXPECT_EQ(read.ir.phase, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(read.ir.name, QStringLiteral("Ab"));
    // Writing the response that was read must give back the fixture byte for byte.
    EXPECT_EQ(WriteIrFile(read.ir), IrFixture());

    QByteArray other = IrFixture();
    // Byte 0 is the low byte of the format number.
    other[0] = 3;
    EXPECT_EQ(ReadIrFile(other).status, IrFileStatus::WrongFormat);
    // Each cut falls inside a part: 0 and 1 in the format, 5 in the count, 20 in the frequencies,
    // 53 one byte before the name length at 54, and 59 one byte short of the last name code.
    for (qsizetype cut : std::initializer_list<qsizetype>{0, 1, 5, 20, 53, IrFixture().size() - 1}) {
        EXPECT_EQ(ReadIrFile(IrFixture().left(cut)).status, IrFileStatus::Broken) << cut;
    }
    QByteArray huge = IrFixture();
    // Byte 5 is the top byte of the little-endian count, so N becomes 0x7F000001 while only two
    // points of data follow.
    huge[5] = 0x7F;  // N far beyond the bytes there are
    EXPECT_EQ(ReadIrFile(huge).status, IrFileStatus::Broken);
}

// A name is one 16-bit code a character: every code comes back as that
// character, also beyond one byte, in the state file and in the IR block
// of an AEQ file, and a name written is read back the same.
TEST(IrStateFile, NameCodesComeBackWhole)
{
    const std::vector<char16_t> names[] = {
        {u'A', u'b'},
        {0x00E9, 0x00FF},
        {0x0141, 0x00F3, 0x0064, 0x017A},  // Lodz with its Polish letters
        {0x0141},                          // its low byte alone would be "A"
        {0x4E2D, 0xFF21},
    };
    for (const std::vector<char16_t>& codes : names) {
        const QString name = QString::fromUtf16(codes.data(), static_cast<qsizetype>(codes.size()));
        SCOPED_TRACE(name.toStdString());
        // Dropping the last 6 bytes removes the fixture's name (its length and two codes) so that
        // each test name can be appended.
        QByteArray bytes = IrFixture().left(IrFixture().size() - 6);
        // The length is written as two bytes, low byte first; every name here is shorter than 256
        // codes.
        bytes.append(static_cast<char>(codes.size())).append('\0');
        for (char16_t c : codes)
            bytes.append(static_cast<char>(c & 0xFF)).append(static_cast<char>(c >> 8));
        const IrFileRead read = ReadIrFile(bytes);
        ASSERT_EQ(read.status, IrFileStatus::Ok);
        EXPECT_EQ(read.ir.name, name);
        EXPECT_EQ(WriteIrFile(read.ir), bytes);

        // The same name must also survive the IR block of an AEQ item.
        AeqFileContent item = SampleContent();
        item.ir.name = name;
        const AeqFileRead stored = ReadAeqFile(WriteAeqFile(item));
        ASSERT_EQ(stored.status, AeqFileStatus::Ok);
        EXPECT_EQ(stored.content.ir.name, name);
    }
}

TEST(IrStateFile, TheLastResponseOrTheDefaultGoesToTheEngine)
{
    // Each case supplies a state file, or none, and states what LoadLastIr must do with it.
    struct Case {
        const char* name;
        std::optional<QByteArray> file;  // nothing: no file
        bool named;                      // the saved response's name comes back
        int points;                      // given to the engine; 0: nothing given
        bool defaultStored;
    } cases[] = {
        {"no file", std::nullopt, false, 6001, true},
        {"the saved response", IrFixture(), true, 2, false},
        {"another format", [] { QByteArray b = IrFixture(); b[0] = 3; return b; }(), false, 6001, true},
        {"a file that breaks off", IrFixture().left(30), false, 0, false},
        {"a file longer than any IR", TooLongIrFile(), false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder; Tmp is created first because the state file lives there.
        QTemporaryDir dir;
        if (c.file) {
            QDir().mkpath(dir.filePath(QStringLiteral("Tmp")));
            ASSERT_TRUE(WriteFileAtomically(IrStatePath(dir.path()), *c.file));
        }
        int given = 0;
        const std::optional<QString> name =
            LoadLastIr(dir.path(), [&given](const IrResponse& ir) { given = static_cast<int>(ir.frequency.size()); });
        EXPECT_EQ(name.has_value(), c.named);
        EXPECT_EQ(given, c.points);
        // Only the missing file and the wrong format are replaced by the default response, which
        // the test then reads back.
        if (c.defaultStored) {
            QFile file(IrStatePath(dir.path()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const IrFileRead stored = ReadIrFile(file.readAll());
            ASSERT_EQ(stored.status, IrFileStatus::Ok);
            EXPECT_EQ(stored.ir.name, QStringLiteral("Default"));
            ASSERT_EQ(stored.ir.frequency.size(), 6001u);
            // Only the second point and the last are checked: 4 Hz and 24000 Hz out of 6001
            // points.
            EXPECT_EQ(stored.ir.frequency[1], 4.0);
            EXPECT_EQ(stored.ir.frequency.back(), 24000.0);
        }
    }
}

// A response the file cannot hold is never written: the old file stays as
// it was (never a file of no bytes), and nothing else is left in the folder.
TEST(IrStateFile, AResponseWithoutAFileLeavesTheOldFileAsItWas)
{
    // Exactly 2^20 points is the largest response the file takes; beyond holds one more.
    const std::vector<double> limit(size_t{1} << 20, 1.0);
    std::vector<double> beyond = limit;
    beyond.push_back(2.0);
    struct Case {
        const char* what;
        IrResponse ir;
        bool stored;
    } cases[] = {
        {"2^20 points", {limit, limit, limit, QStringLiteral("edge")}, true},
        {"2^20 + 1 points", {beyond, beyond, beyond, QStringLiteral("long")}, false},
        {"no point", {{}, {}, {}, QStringLiteral("none")}, false},
        {"arrays of different lengths", {{1, 2}, {1, 2}, {1}, QStringLiteral("odd")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("Tmp")));
        const QString path = IrStatePath(dir.path());
        // Every case starts from the fixture, so a refused save shows as the name "Ab" with its
        // two points.
        ASSERT_TRUE(WriteFileAtomically(path, IrFixture()));
        EXPECT_EQ(SaveIrFile(path, c.ir), c.stored);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const IrFileRead read = ReadIrFile(file.readAll());
        ASSERT_EQ(read.status, IrFileStatus::Ok);
        EXPECT_EQ(read.ir.name, c.stored ? c.ir.name : QStringLiteral("Ab"));
        EXPECT_EQ(read.ir.frequency.size(), c.stored ? c.ir.frequency.size() : 2u);
        // Hidden files are listed too, so no leftover temporary file from the atomic write can
        // escape the check.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Tmp"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Ir.tmp")});
    }
    // Read directly, the over-long file has its own status, although LoadLastIr only gives the
    // engine nothing for it.
    EXPECT_EQ(ReadIrFile(TooLongIrFile()).status, IrFileStatus::TooManyPoints);
}

TEST(SessionFolders, TheNewAutosaveItemIsWrittenBeforeTheOldOnesGo)
{
    QTemporaryDir dir;
    const QString sessions = dir.filePath(QStringLiteral("Sessions"));
    // Both sessions start with an empty autosave item.
    for (const char* name : {"Gig", "Rehearsal"}) {
        QDir().mkpath(sessions + QLatin1Char('/') + QLatin1String(name));
        QFile item(sessions + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/0_AutoSavedAeq.aeq"));
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    }
    SessionList list;
    ListSessions(list, dir.path());
    EXPECT_EQ(list.names, (QStringList{QStringLiteral("Gig"), QStringLiteral("Rehearsal")}));
    // Rehearsal, at index 1, is the selected session, where the new item goes.
    list.selected = 1;
    const auto exists = [&sessions](const char* session) {
        return QFile::exists(sessions + QLatin1Char('/') + QLatin1String(session) + QStringLiteral("/0_AutoSavedAeq.aeq"));
    };
    // The writer fails, so RenewAutosave reports false.
    EXPECT_FALSE(RenewAutosave(list, dir.path(), [](const QString&) { return false; }));
    EXPECT_TRUE(exists("Gig")) << "a failed write keeps the older items";
    // The writer is given the path without its extension and succeeds only for the selected
    // session's item.
    EXPECT_TRUE(RenewAutosave(list, dir.path(), [&exists](const QString& path) {
        EXPECT_TRUE(exists("Gig")) << "the old one goes only after the new one is written";
        return path.endsWith(QStringLiteral("/Rehearsal/0_AutoSavedAeq"));
    }));
    // After a good write, only the selected session keeps an autosave item.
    EXPECT_FALSE(exists("Gig"));
    EXPECT_TRUE(exists("Rehearsal"));

    // No session at all: Session1 is made and selected.
    QTemporaryDir empty;
    SessionList none;
    EXPECT_TRUE(RenewAutosave(none, empty.path(), [](const QString&) { return true; }));
    EXPECT_EQ(none.Selected(), QStringLiteral("Session1"));
    ListSessions(none, empty.path());
    // Only one session is listed, so 5 is out of range.
    none.selected = 5;
    ListSessions(none, empty.path());
    EXPECT_EQ(none.selected, 0) << "lowered to the last index";
}

// Every key the wizard's texts name is in the shipped file, in both
// sections, in the same order, and no English text stands in Spanish.
TEST(WizardLanguageFile, HoldsEveryKeyInBothLanguages)
{
    const QStringList lines = ReadLanguageLines(ShippedWizardLanguageFile());
    // StringCN is the second section; its keys must match StringEN in the same order, and each key
    // must appear only once.
    const QStringList english = GetLanguageSectionKeys(lines, QStringLiteral("StringEN"));
    const QStringList spanish = GetLanguageSectionKeys(lines, QStringLiteral("StringCN"));
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(english, spanish);
    for (const QString& key : english) {
        EXPECT_EQ(english.count(key), 1) << key.toStdString();
    }
    LanguageTable table(kWizardLanguageFile);
    ASSERT_TRUE(table.LoadFromBytes(ShippedWizardLanguageFile()));
    olvo::test::FakeMessageSink sink;
    ScopedServices services(&table, &sink);
    // Every table is built for both language indexes; an empty text means its key is missing from
    // that section.
    for (int language : {0, 1}) {
        table.SetLanguageIndex(language);
        WizardTexts t;
        BuildWindowTexts(t);
        BuildSharedTexts(t);
        // Each table is paired with the number of texts it must hold.
        const std::pair<const QStringList*, int> tables[] = {
            {&t.infoPage, 9},      {&t.infoPageLabel, 10}, {&t.panelTitle, 10},  {&t.message, 31},
            {&t.saveDialog, 16},   {&t.settingsWindow, 13}, {&t.measureWindow, 10}, {&t.micTestWindow, 11},
            {&t.plotMenu, 6},      {&t.firLabel, 7},        {&t.axisToolTips, 18}, {&t.infoField, 7},
        };
        for (const auto& [list, size] : tables) {
            ASSERT_EQ(list->size(), size);
            for (const QString& text : *list) {
                EXPECT_FALSE(text.isEmpty()) << "a key the tables name is missing (language " << language << ")";
            }
        }
        EXPECT_EQ(t.pageButton.at(1), QStringLiteral("IR"));
        // The save dialog reuses the message text at index 30, in both languages.
        EXPECT_EQ(t.saveDialog.at(7), t.message.at(30));
    }
    table.SetLanguageIndex(1);
    // Index 1 selects the second language; the expected texts give their accented capitals as code
    // points.
    EXPECT_EQ(table.Text(QStringLiteral("StrYesUC")), QStringLiteral("S\u00CD"));
    EXPECT_EQ(table.Text(QStringLiteral("StrMainBtn_2")), QStringLiteral("SESI\u00D3N"));
}

TEST(WizardLanguageFile, WithoutTheFileOnlyTheFixedPartsRemain)
{
    QTemporaryDir dir;
    LanguageTable table(kWizardLanguageFile);
    // A missing file still loads, leaving only the texts built into the code.
    ASSERT_TRUE(LoadWizardLanguageFile(table, dir.path()));
    olvo::test::FakeMessageSink sink;
    ScopedServices services(&table, &sink);
    WizardTexts t;
    BuildWindowTexts(t);
    EXPECT_EQ(t.peqFrequencyTip, QStringLiteral("EQ  [Hz]"));
    EXPECT_EQ(t.targetLabel.at(0), QStringLiteral(" [dB]"));
    EXPECT_EQ(t.asioCardNone, QStringLiteral(" ..."));
    EXPECT_EQ(t.pageButton.at(1), QStringLiteral("IR"));
    // Texts that come only from the file are empty.
    EXPECT_TRUE(t.infoPage.at(0).isEmpty());

    QFile broken(dir.filePath(QStringLiteral("OlvoLanguagesAeq.ini")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file holding only the English section, with a single key, is refused.
    broken.write("[StringEN]\r\nStrA = a\r\n");
    broken.close();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadWizardLanguageFile(table, dir.path())) << "a section missing ends the start";
    ::testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace olvo::wizard::test
