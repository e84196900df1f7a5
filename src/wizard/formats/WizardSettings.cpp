/*
 * Reads the wizard's answer timeout from the main program's settings file and keeps the default
 * for an empty folder, a missing file or a bad value.
 */
#include "wizard/formats/WizardSettings.h"

#include "device/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace olvo::wizard {

WizardSettings LoadWizardSettings(const QString& baseFolder)
{
    WizardSettings settings;
    const QString path = QDir(baseFolder).filePath(QLatin1String(kProgramSettingsFile));
    if (baseFolder.isEmpty() || !QFileInfo(path).isFile()) {
        return settings;
    }
    QSettings ini(path, QSettings::IniFormat);
    bool ok = false;
    const int timeout = ini.value(QStringLiteral("Wizard/AnswerTimeoutMs")).toInt(&ok);
    // The value is taken only from 100 to 600000 ms, so 50 or a word that is not a number keeps
    // 20000.
    if (ok && timeout >= 100 && timeout <= 600000) {
        settings.answerTimeoutMs = timeout;
    }
    return settings;
}

} // namespace olvo::wizard
