/*
 * Builds the language-dependent name tables and the main window's texts from a TextLookup. Each
 * table is a constant array of Row descriptions, and Fill turns an array into a list through
 * RowText, one entry per row, so each list has as many entries as its array has rows.
 * FillNameTables refills every member of LanguageNameTables. BuildMainWindowTexts copies two of
 * those lists, so the tables must be filled first. Both read the language index when they are
 * called, so a later change of language needs another call.
 */
#include "language/NameTables.h"

#include <span>

namespace olvo {

namespace {

// A row is the text of `key` (when given) followed by `suffix`; a row with an
// `english` form shows that literal instead while the language is English.
struct Row {
    // Null means the row shows only its suffix, in both languages.
    const char* key = nullptr;
    const char* suffix = "";
    // Used only while the language index is not 1; the key and the suffix are then ignored.
    const char* english = nullptr;
};

constexpr Row kPlotMenu[] = {{"StrMAGNITUDE"}, {"StrPHASE"}};
// The four empty rows give empty texts, and row 3 reads "DEQ" in both languages, so the list keeps
// its 6 rows.
constexpr Row kAppTitles[] = {{"StrDspAppTitle_0"}, {}, {}, {nullptr, "DEQ"}, {}, {}};
constexpr Row kPeqTypes[] = {
    {"StrBell"},         {"StrHiShelving1st"}, {"StrHiShelving2nd"},
    {"StrHiShelvingQ", "", "Hi-Shelving VariQ"},
    {"StrLoShelving1st"}, {"StrLoShelving2nd"},
    {"StrLoShelvingQ", "", "Lo-Shelving VariQ"},
    {"StrLoPass1st"},    {"StrLoPass2nd"},
    {"StrLoPassQ", "", "Low Pass VariQ"},
    {"StrHiPass1st"},    {"StrHiPass2nd"},
    {"StrHiPassQ", "", "High Pass VariQ"},
    {"StrBandPass"},     {"StrNotch"},         {"StrAllPass1st"}, {"StrAllPass2nd"},
};
// Only row 0 comes from the language file. The other 22 rows are literals, including two rows of a
// single blank, so the list keeps its 23 rows by slope code.
constexpr Row kXoverSlopes[] = {
    {"StrBypass"},
    {nullptr, "- 6 dB/oct BW"}, {nullptr, "-12dB/oct BW"}, {nullptr, "-12dB/oct LR"},
    {nullptr, "-12dB/oct BS"},  {nullptr, "-18dB/oct BW"}, {nullptr, "-24dB/oct BW"},
    {nullptr, "-24dB/oct LR"},  {nullptr, "-24dB/oct BS"}, {nullptr, "-36dB/oct BW"},
    {nullptr, "-36dB/oct LR"},  {nullptr, "-48dB/oct BW"}, {nullptr, "-48dB/oct LR"},
    {nullptr, " "},             {nullptr, " "},
    {nullptr, "-40dB NXF"},     {nullptr, "-45dB NXF"},    {nullptr, "-50dB NXF"},
    {nullptr, "-55dB NXF"},     {nullptr, "-60dB NXF"},    {nullptr, "-65dB NXF"},
    {nullptr, "-70dB NXF"},     {nullptr, "<-75dB NXF"},
};
constexpr Row kFirTypes[] = {
    {"StrFIRType_0"}, {"StrFIRType_1"}, {"StrFIRType_2"}, {"StrFIRType_3"}, {"StrFIRType_4"}};
constexpr Row kFirWindows[] = {
    {nullptr, "Rect"},     {nullptr, "Kaiser"},          {nullptr, "Sinc"},
    {nullptr, "Hanning"},  {nullptr, "Hamming"},         {nullptr, "Blackman"},
    {nullptr, "Blackman-Harris"}, {nullptr, "Blackman-Nuttal"}, {nullptr, "Nuttal"},
    {nullptr, "Kaiser-Bessel"},   {nullptr, "Sine"},
};
// The key numbers do not follow the rows.
constexpr Row kEqInputModes[] = {
    {"StrEqInpMode_4"}, {"StrEqInpMode_5"}, {"StrEqInpMode_2"}, {"StrEqInpMode_3"}};
// Three of these end with a blank that belongs to the text.
constexpr Row kOutputXoverModes[] = {
    {"StrXOVER", "-IIR + 8 PEQ"},
    {"StrXOVER", "-Zul + 8 PEQ "},
    {"StrXOVER", "-FIR + 8 PEQ "},
    {"StrXOVER", "-IIR + FIR + 4 PEQ "},
};
// Keyless rows, so these suffixes are the same in both languages.
constexpr Row kOutputXoverSuffixes[] = {
    {nullptr, "_(XOVER-IIR+8PEQ)"},
    {nullptr, "_(XOVER-Zul+8PEQ)"},
    {nullptr, "_(XOVER-FIR+8PEQ)"},
    {nullptr, "_(XOVER-IIR+FIR+4PEQ)"},
};
constexpr Row kOnlineStates[] = {{"StrOFFLINE"}, {"StrONLINE"}};
constexpr Row kInputBlocks[] = {
    {"StrGATE"}, {"StrGAIN"}, {"StrDELAY"}, {"StrPOLARITY"},
    {nullptr, "EQ"}, {"StrCMP"}, {nullptr, "DLF"}, {"StrPLUGIN"},
};
constexpr Row kOutputBlocks[] = {
    {"StrHPLP"}, {nullptr, "PEQ"}, {"StrDELAY"}, {"StrPOLARITY"},
    {"StrCMP"},  {"StrGAIN"},      {"StrLIM"},   {"StrHLIM"},
};
constexpr Row kOffOn[] = {{"StrOFF"}, {"StrON"}};
constexpr Row kGeneratorTypes[] = {
    {"StrWHITE"}, {"StrPINK"}, {"StrFILTEREDWHITE"}, {"StrFILTEREDPINK"}, {"StrSINE"}, {"StrSWEEP"}};
constexpr Row kOpenClose[] = {{"StrOPEN"}, {"StrCLOSE"}};
constexpr Row kSpeeds[] = {{"StrSLOW"}, {"StrMID"}, {"StrFAST"}};
constexpr Row kAutoCompressor[] = {{"StrAUTOCMP"}, {"StrAUTOKNEE"}, {"StrAUTOMAKEUP"}};
constexpr Row kGeneratorPoints[] = {{"StrINPUTPREPROC"}, {"StrINPUTPOSTEQ"}, {"StrOUTPUT"}};
constexpr Row kGeneratorLabels[] = {
    {"StrENABLE"}, {"StrMODE"},      {"StrCHANNELASSIGNMENT"}, {"StrTYPE"},
    {"StrLEVEL"},  {"StrEQUALIZER"}, {"StrLevellc"},
};
// In Spanish, row 0 is the text of StrAttacklc1 followed by ": 10ms"; in English the fixed "ATK:
// 10ms" replaces it, whatever the file holds.
constexpr Row kAttackTimes[] = {
    {"StrAttacklc1", ": 10ms", "ATK: 10ms"},
    {"StrAttacklc1", ": 5ms", "ATK: 5ms"},
    {"StrAttacklc1", ": 0ms", "ATK: 0ms"},
};

// The keys here are ASCII literals, so a Latin-1 view passes them to Text unchanged; an unknown
// key gives the empty text.
QString Key(const TextLookup& lookup, const char* key)
{
    return lookup.Text(QLatin1String(key));
}

QString RowText(const Row& row, const TextLookup& lookup)
{
    // Any index other than 1 counts as English, as in Text. For example, StrLoPassQ reads "Low
    // Pass VariQ" in English and the file's text in Spanish.
    if (row.english && lookup.LanguageIndex() != 1) {
        return QLatin1String(row.english);
    }
    // Without a key the text is only the suffix. With a key the file lacks, it is the empty text
    // plus the suffix, e.g. "-IIR + 8 PEQ" for the first output mode.
    QString text = row.key ? Key(lookup, row.key) : QString();
    return text + QLatin1String(row.suffix);
}

QStringList Fill(std::span<const Row> rows, const TextLookup& lookup)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) {
        result.append(RowText(row, lookup));
    }
    return result;
}

} // namespace

// Every member is overwritten, so no row of the previous language survives; muteText is the single
// text of StrMUTE.
void FillNameTables(LanguageNameTables& t, const TextLookup& lookup)
{
    t.plotMenuNames = Fill(kPlotMenu, lookup);
    t.appTitleNames = Fill(kAppTitles, lookup);
    t.peqTypeNames = Fill(kPeqTypes, lookup);
    t.xoverSlopeNames = Fill(kXoverSlopes, lookup);
    t.firTypeNames = Fill(kFirTypes, lookup);
    t.firWindowNames = Fill(kFirWindows, lookup);
    t.eqInputModeNames = Fill(kEqInputModes, lookup);
    t.outputXoverModeNames = Fill(kOutputXoverModes, lookup);
    t.outputXoverModeSuffixes = Fill(kOutputXoverSuffixes, lookup);
    t.onlineStateNames = Fill(kOnlineStates, lookup);
    t.inputBlockTitles = Fill(kInputBlocks, lookup);
    t.outputBlockTitles = Fill(kOutputBlocks, lookup);
    t.offOnNames = Fill(kOffOn, lookup);
    t.generatorTypeNames = Fill(kGeneratorTypes, lookup);
    t.muteText = Key(lookup, "StrMUTE");
    t.openCloseNames = Fill(kOpenClose, lookup);
    t.speedNames = Fill(kSpeeds, lookup);
    t.autoCompressorNames = Fill(kAutoCompressor, lookup);
    t.generatorPointNames = Fill(kGeneratorPoints, lookup);
    t.generatorLabels = Fill(kGeneratorLabels, lookup);
    t.attackTimeNames = Fill(kAttackTimes, lookup);
    // Unlike the rows above, only index 0 reads as English here.
    t.firTapLimitMessage = lookup.LanguageIndex() == 0
                               ? QStringLiteral("Please load a file with 512 taps or less.")
                               : QStringLiteral("Cargue un archivo con 512 taps o menos.");
}

// Reads the language index once. The menu items are copied from `tables`, which must already hold
// the current language.
MainWindowTexts BuildMainWindowTexts(const LanguageNameTables& tables, const TextLookup& lookup)
{
    const int language = lookup.LanguageIndex();
    MainWindowTexts w;
    w.languageMenu = Key(lookup, "StrLanguage");
    w.languageItems[0] = QStringLiteral("English");
    w.languageItems[1] = QStringLiteral("ESP");
    // Any index but 1 checks the English item, as the rows read it; the button caption and the tip
    // of button 8 read English only for index 0.
    w.languageItemChecked[0] = language != 1;
    w.languageItemChecked[1] = language == 1;
    w.languageButton = language == 0 ? QStringLiteral("English") : QStringLiteral("ESP");
    w.plotMenuItems = tables.plotMenuNames;
    w.peqMenuItems = tables.peqTypeNames;
    // Tips are appended in call order, each naming its control and its index in a control array,
    // with -1 for a single control.
    const auto tip = [&](const char* control, int index, QString text) {
        w.toolTips.append(ControlText{QLatin1String(control), index, std::move(text)});
    };
    tip("ImageButton", 1, Key(lookup, "StrLoadProject"));
    tip("ImageButton", 2, Key(lookup, "StrSaveProject"));
    tip("ImageButton", 7, Key(lookup, "StrNewProject"));
    tip("ImgSearchDev", -1, Key(lookup, "StrSearchNew"));
    tip("ImageAdd", -1, Key(lookup, "StrAddNew"));
    tip("ImageConnect", -1, Key(lookup, "StrConnectAll"));
    tip("ImageDisconnect", -1, Key(lookup, "StrDisconnectAll"));
    tip("ImageButton", 0, Key(lookup, "StrAddGroup"));
    tip("ImageButton", 6, Key(lookup, "StrVuMeterMute"));
    tip("ImageButton", 8, language == 0 ? QStringLiteral("Load channel preset")
                                        : QStringLiteral("Carga preset canal"));
    w.guiUpdatingLabel = Key(lookup, "StrAutoUpdate");
    w.title = QStringLiteral("Torna Q Dudizu");
    return w;
}

} // namespace olvo
