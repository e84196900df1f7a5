/*
 * Checks the wizard's start. ParseStartWords checks the two command-line numbers, BaseFolderOf
 * finds the installation folder from the program folder, and PathsFor builds the working paths
 * below it. ReadHandOffFile reads, deletes and checks the hand-off file, and LinkValuesOf turns
 * its content into link values.
 */
#include "wizard/formats/WizardStartup.h"

#include "link/WizardDevices.h"

#include <QFile>

#include <limits>

namespace olvo::wizard {

namespace {

// A word of digits with an optional leading sign, within [low, high].
std::optional<int64_t> ReadWholeNumber(const QString& word, int64_t low, int64_t high)
{
    // A word has at most 12 characters, each a digit except one leading sign that is not the whole
    // word. So "+" alone and "1-2" are refused, while "-32768" passes.
    if (word.isEmpty() || word.size() > 12) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && word.size() > 1;
        if (!sign && !c.isDigit()) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = word.toLongLong(&ok);
    // The range is checked after parsing, so an overflow also refuses: a slot of 40000 fails the
    // 16-bit range.
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<StartWords> ParseStartWords(const QStringList& arguments)
{
    // Joining and then splitting accepts two arguments or a single argument holding "slot port". A
    // doubled space yields an empty word and is refused.
    const QStringList words = arguments.join(QLatin1Char(' ')).split(QLatin1Char(' '));
    if (words.size() != 2) {
        return std::nullopt;
    }
    const std::optional<int64_t> slot =
        ReadWholeNumber(words.at(0), std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    const std::optional<int64_t> port =
        ReadWholeNumber(words.at(1), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!slot || !port) {
        return std::nullopt;
    }
    return StartWords{static_cast<int16_t>(*slot), static_cast<int32_t>(*port)};
}

std::optional<QString> BaseFolderOf(const QString& programFolder)
{
    QString folder = programFolder;
    // Trailing slashes are dropped first: "C:/App/Bin/" becomes "C:/App/Bin". There "/Bin" starts
    // at 6, and 6 plus 4 equals the length 10, giving "C:/App". "C:/App/Binary" is refused.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    const qsizetype at = folder.indexOf(QLatin1String("/Bin"));
    // The first "/Bin" must end the path; a program in "/Bin" itself has no
    // installation folder to work in.
    if (at <= 0 || at + 4 != folder.size()) {
        return std::nullopt;
    }
    return folder.left(at);
}

WizardPaths PathsFor(const QString& base)
{
    return WizardPaths{base, base + QString::fromLatin1(kHandOffFile), base + QStringLiteral("/AEQ")};
}

std::optional<HandOffContent> ReadHandOffFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    // A file that exists but cannot be opened leaves content empty, yet it is still removed below.
    std::optional<HandOffContent> content;
    if (file.open(QIODevice::ReadOnly)) {
        content = DecodeHandOffFile(file.readAll());
        file.close();
    }
    // Read once, good or bad: the file holds the device's data.
    file.remove();
    if (!content || content->channel < 0 || content->channel >= kWizardChannels ||
        !WizardSupportsDevice(content->record.ModelCode)) {
        return std::nullopt;
    }
    return content;
}

LinkValues LinkValuesOf(const HandOffContent& c)
{
    return LinkValues{c.device, c.channel, c.mark, c.port, c.language};
}

} // namespace olvo::wizard
