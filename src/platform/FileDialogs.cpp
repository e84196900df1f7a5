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

QString ChooseFileName(QWidget* parent, bool save, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, QString(), folder, QtFileFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(filter.section(QLatin1Char('.'), -1));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace olvo
