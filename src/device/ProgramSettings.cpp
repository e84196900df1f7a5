/*
 * Loads the program's settings from Settings.ini in the program folder, starting from the defaults
 * and replacing a value only when its key holds something acceptable. Factory passwords must pass
 * the six-digit check, ports a range check, and serial port entries must name a COM number and a
 * system port.
 */
#include "device/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace olvo {

namespace {
void ReadPassword(const QSettings& ini, const char* key, std::string& value)
{
    const QString text = ini.value(QLatin1String(key)).toString();
    // An absent key reads as an empty string, which fails the check and keeps the default
    // password.
    if (IsValidFactoryPassword(text)) {
        value = text.toStdString();
    }
}
} // namespace

bool IsValidFactoryPassword(const QString& text)
{
    // "12345a" and "1234567" both fail: the text needs exactly six characters, each '0' to '9'.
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
    // An empty folder or a missing file returns the defaults untouched.
    if (programFolder.isEmpty()) {
        return settings;
    }
    const QString path = QDir(programFolder).filePath(QLatin1String(kProgramSettingsFile));
    if (!QFileInfo(path).isFile()) {
        return settings;
    }
    QSettings ini(path, QSettings::IniFormat);
    ReadPassword(ini, "Device/FactoryAdminPassword", settings.factoryAdminPassword);
    ReadPassword(ini, "Device/FactoryUserPassword", settings.factoryUserPassword);
    bool ok = false;
    const uint port = ini.value(QStringLiteral("Link/DeviceTcpPort")).toUInt(&ok);
    // A non-numeric text makes toUInt fail. Port 0 is refused here, unlike the listen port below,
    // where 0 stands for any free port.
    if (ok && port >= 1 && port <= 65535) {
        settings.deviceTcpPort = static_cast<uint16_t>(port);
    }
    const QString broadcast = ini.value(QStringLiteral("Discovery/BroadcastAddress")).toString();
    if (!broadcast.isEmpty()) {
        settings.discoveryBroadcastAddress = broadcast;
    }
    const uint devicePort = ini.value(QStringLiteral("Discovery/DevicePort")).toUInt(&ok);
    if (ok && devicePort >= 1 && devicePort <= 65535) {
        settings.discoveryDevicePort = static_cast<uint16_t>(devicePort);
    }
    const uint listenPort = ini.value(QStringLiteral("Discovery/ListenPort")).toUInt(&ok);
    if (ok && listenPort <= 65535) {
        settings.discoveryListenPort = static_cast<uint16_t>(listenPort);
    }
    const QString loopback = ini.value(QStringLiteral("Audio/LoopbackDevice")).toString().trimmed().toLower();
    // Only "1" or "true", in any case and after trimming, turn it on. Anything else, including a
    // missing key, leaves it off.
    settings.audioLoopbackDevice = loopback == QLatin1String("1") || loopback == QLatin1String("true");
    // [SerialPorts] COM3=/dev/ttyUSB0 ...
    ini.beginGroup(QStringLiteral("SerialPorts"));
    for (const QString& key : ini.childKeys()) {
        // "COM3" gives 3. A key without the COM prefix or with a non-numeric tail gives 0 and is
        // skipped, as is an empty system name.
        const int n = key.startsWith(QLatin1String("COM")) ? key.mid(3).toInt() : 0;
        const QString system = ini.value(key).toString();
        if (n >= 1 && !system.isEmpty()) {
            settings.serialPorts.insert(n, system);
        }
    }
    ini.endGroup();
    return settings;
}

} // namespace olvo
