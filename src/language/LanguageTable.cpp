/*
 * Reads the language file as Western Windows code-page bytes, split at CR LF and trimmed of
 * blanks. It takes keys from the second section, and texts from both the English section and the
 * second section. Entries pair by position: key i goes with text i in each list. LoadLanguageFile
 * reports each failure on stderr. A missing file leaves a blank table, and any other failure
 * leaves the table as it was. Text returns the second-section text when languageIndex_ is 1, and
 * English otherwise.
 */
#include "language/LanguageTable.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <utility>

namespace olvo {

namespace {

// Every blank key is a single space, so a real key finds nothing and Text returns an empty string.
constexpr int kBlankTableSize = 501;

// Only blanks are trimmed: a tab belongs to the text.
QString TrimBlanks(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && s.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return s.mid(first, last - first);
}

// Bytes 0x80..0x9F of the Western Windows code page, in which the file is
// written; every other byte is the Latin-1 character of the same number.
// The five bytes that code page leaves unassigned keep their own number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(const QByteArray& bytes)
{
    // Latin-1 turns each byte into the code point of the same number, so only 0x80..0x9F need the
    // table (index 0..31).
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text) {
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0) {
            c = QChar(kWindows1252High[c.unicode() - 0x80]);
        }
    }
    return text;
}

bool IsSectionStart(const QString& line) { return line.startsWith(QLatin1Char('[')); }

template <typename Take>
QStringList ScanSection(const QStringList& lines, const QString& section, Take take)
{
    QStringList result;
    qsizetype i = 0;
    // A header matches when it contains the name anywhere, not only as an exact name. With no
    // match, i ends at size, the scan below never runs and the list stays empty.
    while (i < lines.size() && !(IsSectionStart(lines.at(i)) && lines.at(i).contains(section))) {
        ++i;
    }
    for (++i; i < lines.size() && !IsSectionStart(lines.at(i)); ++i) {
        const QString& line = lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped, blank lines included. A section's key scan and text scan
        // therefore count the same lines.
        if (eq < 0) {
            continue;
        }
        result.append(take(line, eq));
    }
    return result;
}

void Report(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

} // namespace

QStringList ReadLanguageLines(const QByteArray& bytes)
{
    // Only CR LF splits lines. A file with bare LF endings becomes one line and yields no entries.
    QStringList lines = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        line = TrimBlanks(line);
    }
    return lines;
}

QStringList GetLanguageSectionKeys(const QStringList& lines, const QString& section)
{
    // The key is the text before the first '='.
    return ScanSection(lines, section,
                       [](const QString& line, qsizetype eq) { return TrimBlanks(line.left(eq)); });
}

QStringList GetLanguageSectionTexts(const QStringList& lines, const QString& section)
{
    return ScanSection(lines, section, [](const QString& line, qsizetype eq) {
        // The text ends at a second '=' if there is one: "StrYES = Yes = x" gives "Yes".
        const qsizetype next = line.indexOf(QLatin1Char('='), eq + 1);
        const qsizetype end = next < 0 ? line.size() : next;
        return TrimBlanks(line.mid(eq + 1, end - eq - 1));
    });
}

void LanguageTable::MakeBlank()
{
    keys_ = QStringList(kBlankTableSize, QStringLiteral(" "));
    english_ = keys_;
    spanish_ = keys_;
}

LanguageTable::LoadOutcome LanguageTable::Parse(const QByteArray& bytes)
{
    const QStringList lines = ReadLanguageLines(bytes);
    const QString second = QLatin1String(setup_.secondSection);
    QStringList keys = GetLanguageSectionKeys(lines, second);
    // With no keys the table is left unchanged.
    if (keys.isEmpty()) {
        return LoadOutcome::NoEntries;
    }
    QStringList english = GetLanguageSectionTexts(lines, QLatin1String(kEnglishSection));
    // A non-strict setup accepts an empty English list. Text then returns empty for every key
    // while English is chosen.
    if (setup_.strict && english.isEmpty()) {
        return LoadOutcome::NoEnglishEntries;
    }
    keys_ = std::move(keys);
    english_ = std::move(english);
    // The texts come from the same lines as the keys, so both lists have the same length.
    spanish_ = GetLanguageSectionTexts(lines, second);
    return LoadOutcome::Loaded;
}

LanguageTable::LoadOutcome LanguageTable::LoadLanguageFile(const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(QLatin1String(setup_.fileName));
    const QString shown = QDir::toNativeSeparators(path);
    const QString consequence = setup_.strict ? QStringLiteral("the program ends.")
                                             : QStringLiteral("the program runs without texts.");
    QFile file(path);
    if (!file.exists()) {
        // The report always says the program runs without texts, whatever the strict setting.
        MakeBlank();
        Report(QStringLiteral("Language file %1 not found: the program runs without texts.").arg(shown));
        return LoadOutcome::Missing;
    }
    // An unreadable file leaves the table untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("Language file %1 cannot be read (%2): %3").arg(shown, file.errorString(), consequence));
        return LoadOutcome::Unreadable;
    }
    const LoadOutcome outcome = Parse(file.readAll());
    if (outcome != LoadOutcome::Loaded) {
        // Names the section that came up empty in the report.
        const char* section = outcome == LoadOutcome::NoEntries ? setup_.secondSection : kEnglishSection;
        Report(QStringLiteral("Language file %1 holds no entries in a [%2] section (lines must end "
                              "with CR LF): %3")
                   .arg(shown, QLatin1String(section), consequence));
    }
    return outcome;
}

QString LanguageTable::Text(const QString& key) const
{
    const qsizetype i = keys_.indexOf(key);
    // Guards against a text list shorter than the key list. It also returns empty for unknown
    // keys.
    if (i < 0 || i >= english_.size() || i >= spanish_.size()) {
        return QString();
    }
    return languageIndex_ == 1 ? spanish_.at(i) : english_.at(i);
}

} // namespace olvo
