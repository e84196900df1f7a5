#pragma once
// The program folder as the install tree lays it out, for tests that run a
// program as main() builds it: language files, the system data file, and a
// Settings.ini pointing the LAN link and the discovery at an emulator on
// loopback, with `moreSettings` after it.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace olvo::test {

inline void MakeProgramFolder(const QString& home, uint16_t port, const QString& moreSettings = {})
{
    const QString source = qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/");
    QDir().mkpath(home + QStringLiteral("/data"));
    for (const char* name : {"OlvoLanguages.ini", "OlvoLanguagesAeq.ini"}) {
        QFile::copy(source + QLatin1String(name), home + QLatin1Char('/') + QLatin1String(name));
    }
    QFile::copy(source + QStringLiteral("sysdata.bin"), home + QStringLiteral("/data/sysdata.bin"));
    QFile ini(home + QStringLiteral("/Settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((QStringLiteral("[Link]\nDeviceTcpPort=%1\n[Discovery]\nBroadcastAddress=127.0.0.1\nDevicePort=%1\nListenPort=0\n")
                   .arg(port) +
               moreSettings)
                  .toLatin1());
}

} // namespace olvo::test
