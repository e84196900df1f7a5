/*
 * Checks that LoadProgramSettings reads the device TCP port and the COM-to-path map from
 * Settings.ini, that LinkSettingsFrom carries both over, and that missing or invalid ports fall
 * back to 1001.
 */
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Writes the given INI text as Settings.ini in the folder and loads it. EXPECT rather than ASSERT
// lets loading go ahead even if the write failed.
ProgramSettings Load(const QTemporaryDir& folder, const char* ini)
{
    QFile f(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    return LoadProgramSettings(folder.path());
}

TEST(LinkSettingsTest, TcpPortAndPortMapComeFromTheSettingsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ProgramSettings s = Load(folder,
                                   "[Link]\nDeviceTcpPort=5001\n"
                                   "[SerialPorts]\nCOM3=/dev/ttyUSB0\nCOM12=/dev/ttyS1\nLPT1=/dev/lp0\nCOM4=\n");
    EXPECT_EQ(s.deviceTcpPort, 5001);
    const LinkSettings link = LinkSettingsFrom(s);
    EXPECT_EQ(link.deviceTcpPort, 5001);
    EXPECT_EQ(link.portMap.Resolve(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(link.portMap.Resolve(QStringLiteral("COM12")), QStringLiteral("/dev/ttyS1"));
    // COM4 has an empty value and LPT1 is not a COM name, so only COM3 and COM12 become entries,
    // which gives the count of 2.
    EXPECT_TRUE(link.portMap.Resolve(QStringLiteral("COM4")).isEmpty());
    EXPECT_EQ(link.portMap.Entries().size(), 2);
}

TEST(LinkSettingsTest, DefaultsAndBadPortsKeepPort1001AndTheSystemPorts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // With no Settings.ini the port is 1001.
    EXPECT_EQ(LoadProgramSettings(folder.path()).deviceTcpPort, 1001);
    // A zero, an out-of-range 70000 and a non-number all leave 1001. None of these files has a
    // [SerialPorts] section, so the map is not explicit.
    for (const char* ini : {"[Link]\nDeviceTcpPort=0\n", "[Link]\nDeviceTcpPort=70000\n", "[Link]\nDeviceTcpPort=x\n"}) {
        const ProgramSettings s = Load(folder, ini);
        EXPECT_EQ(s.deviceTcpPort, 1001) << ini;
        EXPECT_FALSE(LinkSettingsFrom(s).portMap.IsExplicit());
    }
}

} // namespace
} // namespace olvo
