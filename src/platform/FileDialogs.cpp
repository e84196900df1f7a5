/*
 * Wraps Qt's file dialogs: filters in "description|pattern" form are turned into Qt's filter
 * syntax, and folder codes are mapped to standard locations before a dialog opens. The Make
 * functions build a configured non-native dialog; ChooseFileName and BrowseForFolder run it
 * modally and return the first selected path, or an empty string when cancelled.
 */
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

namespace olvo {

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // E.g. "Text (*.txt)|*.txt;*.log": the text before the first '(' is "Text ", so the result is
    // "Text (*.txt;*.log)".
    return parts.size() == 2 ? parts[0].section(QLatin1Char('('), 0, 0) + QLatin1Char('(') + parts[1] + QLatin1Char(')')
                             : filter;
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, bool save, const QString& folder, const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder, QtFileFilter(filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is the text after the filter's last dot: "Text (*.txt)|*.txt" gives "txt".
    dialog->setDefaultSuffix(filter.section(QLatin1Char('.'), -1));
    return dialog;
}

QString ChooseFileName(QWidget* parent, bool save, const QString& folder, const QString& filter)
{
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, save, folder, filter);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

namespace {

// A folder given as a path, or as the number of a special folder.
QString FolderOf(const QString& given)
{
    bool number = false;
    // Only a whole number counts as a code; anything else is used as a path, untrimmed.
    const int id = given.trimmed().toInt(&number);
    if (!number) {
        return given;
    }
    switch (id) {
    // Codes 0 and 0x10 both mean the desktop; an unknown number gives an empty folder.
    case 0x00:
    case 0x10: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x05: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x11: return QDir::rootPath();
    case 0x28: return QDir::homePath();
    default: return QString();
    }
}

} // namespace

QString FolderBrowseStart(const QString& start, const QString& root)
{
    QString folder = FolderOf(start.isEmpty() ? root : start);
    // Size above 1 keeps a bare "/" as it is; "C:/data/" becomes "C:/data".
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) {
        folder.chop(1);
    }
    return folder;
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title, const QString& start,
                                              const QString& root, bool includeFiles)
{
    auto dialog = std::make_unique<QFileDialog>(owner, title, FolderBrowseStart(start, root));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    // Files appear in the list only when includeFiles is set.
    dialog->setOption(QFileDialog::ShowDirsOnly, !includeFiles);
    return dialog;
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& start, const QString& root,
                        bool includeFiles)
{
    const std::unique_ptr<QFileDialog> dialog = MakeFolderDialog(owner, title, start, root, includeFiles);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

} // namespace olvo
