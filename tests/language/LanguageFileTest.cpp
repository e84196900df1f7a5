// Checks the shipped language file against the reader and against the code
// that looks texts up.
#include "language/LanguageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace olvo {
namespace {

class ShippedLanguageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = QDir(qEnvironmentVariable("OLVO_SOURCE_DIR", QStringLiteral(OLVO_SOURCE_DIR_DEFAULT)));
        ASSERT_TRUE(source.exists(QStringLiteral("data/OlvoLanguages.ini")))
            << "OLVO_SOURCE_DIR must name the repository";
        QFile file(source.filePath(QStringLiteral("data/OlvoLanguages.ini")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        lines = ReadLanguageLines(bytes);
    }

    // Every "Str..." key quoted in the main program's code. The wizard's
    // folder is left out: it has a language file of its own.
    QSet<QString> KeysUsedInCode() const
    {
        static const QRegularExpression quoted(
            QStringLiteral("\"(Str[A-Za-z0-9_]+|str[A-Z][A-Za-z0-9_]*)\""));
        QSet<QString> keys;
        QDirIterator it(source.filePath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The wizard's texts (its windows and its correction engine's
            // messages) are in the wizard's own language file.
            if (path.contains(QStringLiteral("/src/wizard/")) || path.contains(QStringLiteral("/src/aeq/"))) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = quoted.globalMatch(text); m.hasNext();) {
                const QString key = m.next().captured(1);
                if (!key.startsWith(QLatin1String("String"))) {  // section names, not keys
                    keys.insert(key);
                }
            }
        }
        return keys;
    }

    QDir source;
    QByteArray bytes;
    QStringList lines;
};

TEST_F(ShippedLanguageFile, SectionsPairUpKeyByKey)
{
    const QStringList english = GetLanguageSectionKeys(lines, QLatin1String(kEnglishSection));
    const QStringList spanish = GetLanguageSectionKeys(lines, QLatin1String(kSpanishSection));
    ASSERT_FALSE(spanish.isEmpty());
    ASSERT_EQ(english.size(), spanish.size());
    for (qsizetype i = 0; i < spanish.size(); ++i) {
        ASSERT_EQ(english.at(i), spanish.at(i)) << "entry " << i;
    }
    EXPECT_EQ(QSet<QString>(spanish.begin(), spanish.end()).size(), spanish.size()) << "a key repeats";

    const QStringList englishTexts = GetLanguageSectionTexts(lines, QLatin1String(kEnglishSection));
    const QStringList spanishTexts = GetLanguageSectionTexts(lines, QLatin1String(kSpanishSection));
    for (qsizetype i = 0; i < spanish.size(); ++i) {
        EXPECT_FALSE(englishTexts.at(i).isEmpty()) << qPrintable(spanish.at(i));
        EXPECT_FALSE(spanishTexts.at(i).isEmpty()) << qPrintable(spanish.at(i));
    }
}

TEST_F(ShippedLanguageFile, HoldsEveryKeyTheCodeUses)
{
    LanguageTable table;
    ASSERT_TRUE(table.LoadFromBytes(bytes));
    const QSet<QString> used = KeysUsedInCode();
    ASSERT_FALSE(used.isEmpty());
    for (const QString& key : used) {
        for (const int language : {0, 1}) {
            table.SetLanguageIndex(language);
            EXPECT_FALSE(table.Text(key).isEmpty()) << qPrintable(key) << " language " << language;
        }
    }
}

// The reader takes one byte as one character of the Western Windows code
// page and only CR LF as a line end; a file saved as UTF-8 or with bare line
// feeds would read wrong. The shipped texts keep to letters, so none of
// their bytes lies in 0x80..0x9F, where UTF-8 leaves most of its traces.
TEST_F(ShippedLanguageFile, IsLatin1WithCrLfLineEnds)
{
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "byte " << int(b) << " is no letter: is the file saved as UTF-8?";
        ASSERT_FALSE(b < 0x20 && c != '\r' && c != '\n') << "control byte " << int(b);
    }
    LanguageTable table;
    ASSERT_TRUE(table.LoadFromBytes(bytes));
    table.SetLanguageIndex(1);
    EXPECT_EQ(table.Text(QStringLiteral("StrYES")), QStringLiteral("S\u00CD"));
    EXPECT_EQ(table.Text(QStringLiteral("StrAreyuoSure")), QStringLiteral("\u00BFEst\u00E1 seguro?"));
    table.SetLanguageIndex(0);
    EXPECT_EQ(table.Text(QStringLiteral("StrYES")), QStringLiteral("YES"));
}

} // namespace
} // namespace olvo
