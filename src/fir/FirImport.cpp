/*
 * Lets the user pick a FIR coefficient file and reads it. ChooseFirFile turns a
 * "description|pattern" filter string into Qt name filters and runs an open dialog.
 * FirFileImport::Import chains the chooser, the empty-file and name checks, the kind test, a
 * bounded whole-file read and ParseFirCoefficients, and shows a message for the refusals it
 * reports. The filter index kept after a known kind preselects that kind at the next import.
 */
#include "fir/FirImport.h"

#include <QApplication>

#include "channel/ChannelFileFormats.h"
#include "channel/ChannelFiles.h"
#include "common/Services.h"
#include "common/WholeFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace olvo {

// Pairs of description and pattern separated by "|", in the order that gives filter indexes 1, 2
// and 3.
const char* const kFirFileFilter = "FIR (*.Txt)|*.txt|FIR (*.Csv)|*.csv|FIR (*.Saf)|*.saf";

namespace {

// No coefficient file of 512 values comes near this; a larger one is no
// coefficient file.
constexpr qint64 kMaxFirFileBytes = 1 << 20;

} // namespace

QString ChooseFirFile(QWidget* parent, const QString& folder, const QString& filter, int filterIndex)
{
    // "d1|p1|d2|p2": the dialog shows "d1 (p1)" and matches p1.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A trailing description without a pattern is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The description is cut at "(", so "FIR (*.Txt)" becomes "FIR" and is rebuilt as "FIR
        // (*.txt)" from its pattern.
        description.truncate(description.indexOf(QLatin1Char('(')) < 0 ? description.size()
                                                                        : description.indexOf(QLatin1Char('(')));
        filters << description.trimmed() + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    QFileDialog dialog(parent, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // The index is 1-based; outside 1..count the dialog keeps its default filter.
    if (filterIndex >= 1 && filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString ChooseFirFileOverModalWindow(const QString& folder, const QString& filter, int filterIndex)
{
    return ChooseFirFile(QApplication::activeModalWidget(), folder, filter, filterIndex);
}

FirFileImport::FirFileImport(FirFileChooser chooser, QString firFolder, QString tapsLimitText)
    : chooser_(std::move(chooser)), firFolder_(std::move(firFolder)), tapsLimitText_(std::move(tapsLimitText))
{
}

std::optional<ImportedFirFile> FirFileImport::Import()
{
    const QString path = chooser_(firFolder_, QString::fromLatin1(kFirFileFilter), filterIndex_);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    // An existing empty file ends the import with no message.
    if (info.exists() && info.size() == 0) {
        return std::nullopt;
    }
    const QString title = info.fileName();
    // Only the title without its last four characters (dot and extension) goes to the name check.
    if (!CheckFileNameChars(title.left(std::max<qsizetype>(0, title.size() - 4)), 0)) {
        return std::nullopt;
    }
    const FirFileKind kind = FirFileKindOf(title);
    if (kind == FirFileKind::Unknown) {
        ShowFirFileMessage(FirFileResult::WrongFile, tapsLimitText_);
        return std::nullopt;
    }
    // The index is remembered before the file is read, so it stays even when parsing fails.
    filterIndex_ = kind == FirFileKind::Text ? 1 : kind == FirFileKind::Csv ? 2 : 3;
    FileReadError error = FileReadError::None;
    const std::optional<QByteArray> bytes = ReadWholeFile(path, kMaxFirFileBytes, &error);
    if (!bytes) {
        // A file over 1 MiB is reported as WrongFile; any other read error is reported as
        // WrongFormat.
        ShowFirFileMessage(error == FileReadError::TooLarge ? FirFileResult::WrongFile : FirFileResult::WrongFormat,
                           tapsLimitText_);
        return std::nullopt;
    }
    FirFileTaps parsed = ParseFirCoefficients(*bytes, kind);
    if (parsed.result != FirFileResult::Ok) {
        ShowFirFileMessage(parsed.result, tapsLimitText_);
        return std::nullopt;
    }
    return ImportedFirFile{std::move(parsed.taps), title, parsed.marker};
}

QString FirDisplayName(const QString& fileTitle)
{
    // The last four characters are dropped. A name over 16 characters is cut to 13 plus three
    // spaces, for example an 18-character name.
    const QString name = fileTitle.left(std::max<qsizetype>(0, fileTitle.size() - 4));
    if (name.size() > 16) {
        return name.left(13) + QStringLiteral("   ");
    }
    return name;
}

void ShowFirFileMessage(FirFileResult result, const QString& tapsLimitText)
{
    QString text;
    switch (result) {
    // Ok shows nothing; ValueOutOfRange shares WrongFile's text.
    case FirFileResult::Ok: return;
    case FirFileResult::WrongFile:
    case FirFileResult::ValueOutOfRange: text = GetLanguageText(QStringLiteral("StrWrongFile")); break;
    case FirFileResult::TooManyTaps: text = tapsLimitText; break;
    case FirFileResult::WrongFormat: text = GetLanguageText(QStringLiteral("StrWrongFileFormat")); break;
    }
    ShowMessage(text, GetLanguageText(QStringLiteral("StrLoadlc")), MessageIcon::Exclamation);
}

} // namespace olvo
