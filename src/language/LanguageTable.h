#pragma once
// The language tables of both programs: every shown text is looked up by
// its "Str..." key in English or Spanish.
//
// Each program has its own language file beside its program folder:
// "OlvoLanguages.ini" with the sections "StringEN" and "StringESP" for the
// main program, "OlvoLanguagesAeq.ini" with "StringEN" and "StringCN" for
// the wizard (LanguageFileSetup). Both second sections hold Spanish.
// Encoding: the Western Windows code page (1252), one byte per character, as
// a text editor on that system saves it: Latin-1 letters (accents, ñ, ¿, ¡)
// and its own punctuation in 0x80..0x9F (…, €, curly quotes). Lines end with
// CR LF; only that pair ends a line.
// A section starts at a line beginning with "[" whose text contains the
// section name (case-sensitive) and runs to the next line beginning with
// "[". An entry is a line with at least one "=": key before the first "=",
// text up to the second "=" (or the line end), both trimmed of blanks.
// The second section gives the keys and the Spanish texts; the "StringEN"
// section gives the English texts, paired with the Spanish entries by
// position (its own keys are not read), so both sections must list the same
// keys in the same order.

#include "common/Services.h"

#include <QByteArray>
#include <QStringList>

namespace olvo {

inline constexpr const char* kLanguageFileName = "OlvoLanguages.ini";
inline constexpr const char* kEnglishSection = "StringEN";
inline constexpr const char* kSpanishSection = "StringESP";

// Which file a table reads, and how strictly.
struct LanguageFileSetup {
    const char* fileName;
    const char* secondSection;  // keys and Spanish texts
    // A file that exists but cannot be read, or lacks entries in either
    // section, ends the program (the wizard) instead of leaving it without
    // texts (the main program).
    bool strict;
};
inline constexpr LanguageFileSetup kProcessorLanguageFile{kLanguageFileName, kSpanishSection, false};
inline constexpr LanguageFileSetup kWizardLanguageFile{"OlvoLanguagesAeq.ini", "StringCN", true};

// Splits raw file bytes into lines at every CR LF (a final CR LF gives a last,
// empty line) and trims the blanks at both ends of each line.
QStringList ReadLanguageLines(const QByteArray& bytes);

// Keys and texts of the first section whose header contains `section`;
// empty when there is no such section.
QStringList GetLanguageSectionKeys(const QStringList& lines, const QString& section);
QStringList GetLanguageSectionTexts(const QStringList& lines, const QString& section);

class LanguageTable final : public TextLookup {
public:
    enum class LoadOutcome { Loaded, Missing, Unreadable, NoEntries, NoEnglishEntries };

    explicit LanguageTable(const LanguageFileSetup& setup = kProcessorLanguageFile) : setup_(setup) {}

    // Loads the set-up's file from the program folder. A missing file leaves
    // the blank table (501 blank keys and texts, so every "Str" key gives the
    // empty text); a file that cannot be read, or that holds no entries in
    // the second section (a strict set-up: in either section), changes nothing
    // in the table. Every outcome but Loaded is reported on stderr, naming
    // the file; none is shown in a box, as the texts for one are missing.
    LoadOutcome LoadLanguageFile(const QString& programFolder);

    // Fills the table from file bytes; false, and nothing changed, when they
    // hold no entry in the second section (strict: or none in "StringEN").
    bool LoadFromBytes(const QByteArray& bytes) { return Parse(bytes) == LoadOutcome::Loaded; }

    // GetLanguageText: the Spanish text while the index is 1, else the
    // English one; empty for an unknown key (exact, case-sensitive match) and
    // for a key whose position lies beyond either text list.
    QString Text(const QString& key) const override;

    // 0 English, 1 Spanish; any other value reads as English.
    int LanguageIndex() const override { return languageIndex_; }
    void SetLanguageIndex(int index) { languageIndex_ = static_cast<qint16>(index); }

    const QStringList& Keys() const { return keys_; }
    const QStringList& EnglishTexts() const { return english_; }
    const QStringList& SpanishTexts() const { return spanish_; }

    const LanguageFileSetup& Setup() const { return setup_; }

private:
    void MakeBlank();
    LoadOutcome Parse(const QByteArray& bytes);

    LanguageFileSetup setup_;

    QStringList keys_;
    QStringList english_;
    QStringList spanish_;
    qint16 languageIndex_ = 0;
};

} // namespace olvo
