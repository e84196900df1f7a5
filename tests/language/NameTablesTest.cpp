/*
 * Tests FillNameTables and BuildMainWindowTexts against a lookup whose answers show which key was
 * asked for and in which language. A row is filled from a key, from a fixed literal that stays
 * when the lookup is empty, or from a key text joined to a literal. A few rows instead test the
 * language index directly. The checks pin the table sizes, rows whose key numbers differ from
 * their positions, and the menu and tool-tip texts the main window takes from the tables and the
 * lookup.
 */
#include "language/NameTables.h"

#include <gtest/gtest.h>

#include <ostream>

namespace olvo {
namespace {

// Answers every key with a text that names the language and the key, or
// nothing at all, like a table without a file.
class EchoLookup : public TextLookup {
public:
    // Reported by LanguageIndex; the tests use 0, 1 and 2.
    int language = 0;
    // When set, every key yields a null QString, so only the literal parts of the rows keep any
    // text.
    bool empty = false;
    QString Text(const QString& key) const override
    {
        // Only index 1 gets the "es:" prefix. For example, "StrBell" at 0 or 2 gives "en:StrBell",
        // and at 1 it gives "es:StrBell".
        return empty ? QString() : (language == 1 ? QStringLiteral("es:") : QStringLiteral("en:")) + key;
    }
    int LanguageIndex() const override { return language; }
};

QString ToolTip(const MainWindowTexts& w, const QString& control, int index)
{
    for (const ControlText& t : w.toolTips) {
        if (t.control == control && t.index == index) {
            return t.text;
        }
    }
    return QStringLiteral("<none>");
}

// The rows that depend on the language directly use two rules: the VariQ
// names and attack times read Spanish only at 1, the FIR message, tool tip
// and language button read English only at 0.
struct LanguageCase {
    int language;
    const char* hiShelvingQ;
    const char* attack5ms;
    const char* channelPresetTip;
    const char* languageButton;
    bool firMessageEnglish;
    bool spanishItemChecked;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "language " << c.language; }

class LanguageDependentRows : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageDependentRows, FollowTheLanguageIndex)
{
    const LanguageCase& c = GetParam();
    EchoLookup lookup;
    lookup.language = c.language;
    LanguageNameTables tables;
    // BuildMainWindowTexts reads the filled tables (the PEQ menu must equal peqTypeNames), so the
    // fill has to run first.
    FillNameTables(tables, lookup);
    const MainWindowTexts w = BuildMainWindowTexts(tables, lookup);

    EXPECT_EQ(tables.peqTypeNames.at(3), QString::fromUtf8(c.hiShelvingQ));
    EXPECT_EQ(tables.attackTimeNames.at(1), QString::fromUtf8(c.attack5ms));
    EXPECT_EQ(ToolTip(w, QStringLiteral("ImageButton"), 8), QString::fromUtf8(c.channelPresetTip));
    EXPECT_EQ(w.languageButton, QString::fromUtf8(c.languageButton));
    EXPECT_EQ(tables.firTapLimitMessage.startsWith(QStringLiteral("Please")), c.firMessageEnglish);
    EXPECT_EQ(w.languageItemChecked[1], c.spanishItemChecked);
    // At index 2 the Spanish item is unchecked, so this check forces the English item to be the
    // checked one.
    EXPECT_NE(w.languageItemChecked[0], w.languageItemChecked[1]);
}

// Index 2 separates the two rules. The VariQ and attack rows keep their English literals because
// they are not 1, while the tool tip and language button already take the Spanish form because
// they are not 0. At 1 the attack row joins the key text "es:StrAttacklc1" to the literal ": 5ms".
INSTANTIATE_TEST_SUITE_P(
    NameTables, LanguageDependentRows,
    ::testing::Values(
        LanguageCase{0, "Hi-Shelving VariQ", "ATK: 5ms", "Load channel preset", "English", true, false},
        LanguageCase{1, "es:StrHiShelvingQ", "es:StrAttacklc1: 5ms", "Carga preset canal", "ESP", false, true},
        LanguageCase{2, "Hi-Shelving VariQ", "ATK: 5ms", "Carga preset canal", "ESP", false, false}));

TEST(NameTables, KeyRowsLiteralRowsAndCompositeRows)
{
    EchoLookup lookup;
    LanguageNameTables t;
    FillNameTables(t, lookup);
    EXPECT_EQ(t.peqTypeNames.at(0), QStringLiteral("en:StrBell"));
    // Row 12 of the PEQ types is a literal, while row 0 comes from a key.
    EXPECT_EQ(t.peqTypeNames.at(12), QStringLiteral("High Pass VariQ"));
    EXPECT_EQ(t.xoverSlopeNames.at(0), QStringLiteral("en:StrBypass"));
    EXPECT_EQ(t.xoverSlopeNames.at(1), QStringLiteral("- 6 dB/oct BW"));
    // Row 13 of the slopes is a single space, not empty.
    EXPECT_EQ(t.xoverSlopeNames.at(13), QStringLiteral(" "));
    EXPECT_EQ(t.xoverSlopeNames.at(22), QStringLiteral("<-75dB NXF"));
    // Key numbers do not follow the rows.
    EXPECT_EQ(t.eqInputModeNames,
              (QStringList{"en:StrEqInpMode_4", "en:StrEqInpMode_5", "en:StrEqInpMode_2", "en:StrEqInpMode_3"}));
    // Trailing spaces in these keys are part of the key and must be kept: rows 1 and 3 end in a
    // space, row 0 does not.
    EXPECT_EQ(t.outputXoverModeNames.at(0), QStringLiteral("en:StrXOVER-IIR + 8 PEQ"));
    EXPECT_EQ(t.outputXoverModeNames.at(1), QStringLiteral("en:StrXOVER-Zul + 8 PEQ "));
    EXPECT_EQ(t.outputXoverModeNames.at(3), QStringLiteral("en:StrXOVER-IIR + FIR + 4 PEQ "));
    // Only rows 0 and 3 carry text: row 0 from a key and row 3 as the literal "DEQ". The other
    // four rows are empty strings.
    EXPECT_EQ(t.appTitleNames, (QStringList{"en:StrDspAppTitle_0", "", "", "DEQ", "", ""}));
    EXPECT_EQ(t.inputBlockTitles.at(4), QStringLiteral("EQ"));
    EXPECT_EQ(t.inputBlockTitles.at(7), QStringLiteral("en:StrPLUGIN"));
    EXPECT_EQ(t.outputBlockTitles.at(7), QStringLiteral("en:StrHLIM"));
    EXPECT_EQ(t.generatorLabels.at(6), QStringLiteral("en:StrLevellc"));
    EXPECT_EQ(t.muteText, QStringLiteral("en:StrMUTE"));
}

TEST(NameTables, WithoutTextsKeyRowsAreEmptyAndLiteralsStay)
{
    EchoLookup lookup;
    lookup.empty = true;
    LanguageNameTables t;
    FillNameTables(t, lookup);
    const MainWindowTexts w = BuildMainWindowTexts(t, lookup);
    EXPECT_EQ(t.peqTypeNames.at(0), QString());
    EXPECT_EQ(t.offOnNames, (QStringList{"", ""}));
    EXPECT_EQ(t.muteText, QString());
    // Row 2 keeps its fixed tail when its key text is empty, so the row is a lookup text followed
    // by "-FIR + 8 PEQ ".
    EXPECT_EQ(t.outputXoverModeNames.at(2), QStringLiteral("-FIR + 8 PEQ "));
    EXPECT_EQ(t.inputBlockTitles.at(6), QStringLiteral("DLF"));
    EXPECT_EQ(t.outputBlockTitles.at(1), QStringLiteral("PEQ"));
    EXPECT_EQ(t.firWindowNames.at(10), QStringLiteral("Sine"));
    EXPECT_EQ(t.outputXoverModeSuffixes.at(3), QStringLiteral("_(XOVER-IIR+FIR+4PEQ)"));
    // The window title is a literal, and the language menu label is key text, so it goes empty.
    EXPECT_EQ(w.title, QStringLiteral("Torna Q Dudizu"));
    EXPECT_EQ(w.languageMenu, QString());
}

TEST(NameTables, RefillKeepsTheDocumentedSizes)
{
    EchoLookup lookup;
    LanguageNameTables t;
    FillNameTables(t, lookup);
    lookup.language = 1;
    // Filling again at another language must replace the rows, not append to them. Each size below
    // is checked after the second fill, and the last check shows that the Spanish text was taken.
    FillNameTables(t, lookup);
    EXPECT_EQ(t.plotMenuNames.size(), 2);
    EXPECT_EQ(t.appTitleNames.size(), 6);
    EXPECT_EQ(t.peqTypeNames.size(), 17);
    EXPECT_EQ(t.xoverSlopeNames.size(), 23);
    EXPECT_EQ(t.firTypeNames.size(), 5);
    EXPECT_EQ(t.firWindowNames.size(), 11);
    EXPECT_EQ(t.eqInputModeNames.size(), 4);
    EXPECT_EQ(t.outputXoverModeNames.size(), 4);
    EXPECT_EQ(t.outputXoverModeSuffixes.size(), 4);
    EXPECT_EQ(t.onlineStateNames.size(), 2);
    EXPECT_EQ(t.inputBlockTitles.size(), 8);
    EXPECT_EQ(t.outputBlockTitles.size(), 8);
    EXPECT_EQ(t.offOnNames.size(), 2);
    EXPECT_EQ(t.generatorTypeNames.size(), 6);
    EXPECT_EQ(t.openCloseNames.size(), 2);
    EXPECT_EQ(t.speedNames.size(), 3);
    EXPECT_EQ(t.autoCompressorNames.size(), 3);
    EXPECT_EQ(t.generatorPointNames.size(), 3);
    EXPECT_EQ(t.generatorLabels.size(), 7);
    EXPECT_EQ(t.attackTimeNames.size(), 3);
    EXPECT_EQ(t.offOnNames.at(1), QStringLiteral("es:StrON"));
}

TEST(MainWindowTexts, MenusAndToolTipsComeFromTablesAndKeys)
{
    EchoLookup lookup;
    lookup.language = 1;
    LanguageNameTables t;
    FillNameTables(t, lookup);
    const MainWindowTexts w = BuildMainWindowTexts(t, lookup);
    EXPECT_EQ(w.languageMenu, QStringLiteral("es:StrLanguage"));
    EXPECT_EQ(w.languageItems[0], QStringLiteral("English"));
    EXPECT_EQ(w.languageItems[1], QStringLiteral("ESP"));
    EXPECT_EQ(w.plotMenuItems, (QStringList{"es:StrMAGNITUDE", "es:StrPHASE"}));
    EXPECT_EQ(w.peqMenuItems, t.peqTypeNames);
    EXPECT_EQ(w.guiUpdatingLabel, QStringLiteral("es:StrAutoUpdate"));
    // Ten tool tips in all. Controls that are not indexed are looked up with index -1.
    EXPECT_EQ(w.toolTips.size(), 10);
    EXPECT_EQ(ToolTip(w, QStringLiteral("ImageButton"), 0), QStringLiteral("es:StrAddGroup"));
    EXPECT_EQ(ToolTip(w, QStringLiteral("ImageButton"), 6), QStringLiteral("es:StrVuMeterMute"));
    EXPECT_EQ(ToolTip(w, QStringLiteral("ImgSearchDev"), -1), QStringLiteral("es:StrSearchNew"));
    EXPECT_EQ(ToolTip(w, QStringLiteral("ImageDisconnect"), -1), QStringLiteral("es:StrDisconnectAll"));
}

} // namespace
} // namespace olvo
