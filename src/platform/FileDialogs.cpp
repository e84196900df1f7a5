#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace olvo {

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    return parts.size() == 2 ? parts[0].section(QLatin1Char('('), 0, 0) + QLatin1Char('(') + parts[1] + QLatin1Char(')')
                             : filter;
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, bool save, const QString& folder, const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder, QtFileFilter(filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(filter.section(QLatin1Char('.'), -1));
    return dialog;
}

QString ChooseFileName(QWidget* parent, bool save, const QString& folder, const QString& filter)
{
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, save, folder, filter);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

} // namespace olvo
