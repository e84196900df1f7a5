#include "device/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace olvo {

namespace {
void ReadPassword(const QSettings& ini, const char* key, std::string& value)
{
    const QString text = ini.value(QLatin1String(key)).toString();
    if (IsValidFactoryPassword(text)) {
        value = text.toStdString();
    }
}
} // namespace

bool IsValidFactoryPassword(const QString& text)
{
    if (text.size() != 6) {
        return false;
    }
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

ProgramSettings LoadProgramSettings(const QString& programFolder)
{
    ProgramSettings settings;
    if (programFolder.isEmpty()) {
        return settings;
    }
    const QString path = QDir(programFolder).filePath(QLatin1String(kProgramSettingsFile));
    if (!QFileInfo(path).isFile()) {
        return settings;
    }
    const QSettings ini(path, QSettings::IniFormat);
    ReadPassword(ini, "Device/FactoryAdminPassword", settings.factoryAdminPassword);
    ReadPassword(ini, "Device/FactoryUserPassword", settings.factoryUserPassword);
    return settings;
}

} // namespace olvo
