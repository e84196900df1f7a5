/*
 * Checks that LoadProgramSettings gives default factory passwords without a file or with an empty
 * path, takes only well-formed passwords from [Device], and reads the audio loopback flag from
 * [Audio] alone. Each test gets its own temporary folder, and WriteIni replaces Settings.ini
 * before each case.
 */
#include "device/ProgramSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace olvo {
namespace {

class ProgramSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // WriteOnly truncates, so each case fully replaces the file from the case before; the file
    // closes when f goes out of scope, before loading.
    void WriteIni(const char* text)
    {
        QFile f(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(ProgramSettingsTest, DefaultsWithoutFile)
{
    ASSERT_TRUE(folder.isValid());
    const ProgramSettings s = LoadProgramSettings(folder.path());
    EXPECT_EQ(s.factoryAdminPassword, ProgramSettings::kDefaultFactoryAdminPassword);
    EXPECT_EQ(s.factoryUserPassword, ProgramSettings::kDefaultFactoryUserPassword);
    // An empty folder path also yields the defaults.
    EXPECT_EQ(LoadProgramSettings(QString()).factoryUserPassword, ProgramSettings::kDefaultFactoryUserPassword);
}

TEST_F(ProgramSettingsTest, ReadsValidPasswordsAndKeepsDefaultsForBadOnes)
{
    // Only six digits are accepted, and leading zeros are kept as text. Five or seven digits,
    // letters, an inner space, the keys in the wrong section, or a file that is not INI all give
    // the defaults.
    struct Case {
        const char* ini;
        const char* admin;
        const char* user;
    } cases[] = {
        {"[Device]\nFactoryAdminPassword=482913\nFactoryUserPassword=000777\n", "482913", "000777"},
        {"[Device]\nFactoryAdminPassword=12345\nFactoryUserPassword=abcdef\n", ProgramSettings::kDefaultFactoryAdminPassword,
         ProgramSettings::kDefaultFactoryUserPassword},
        {"[Device]\nFactoryAdminPassword=1234567\nFactoryUserPassword=12 456\n", ProgramSettings::kDefaultFactoryAdminPassword,
         ProgramSettings::kDefaultFactoryUserPassword},
        {"[Other]\nFactoryAdminPassword=222222\n", ProgramSettings::kDefaultFactoryAdminPassword,
         ProgramSettings::kDefaultFactoryUserPassword},
        {"not an ini file at all \x01\x02", ProgramSettings::kDefaultFactoryAdminPassword,
         ProgramSettings::kDefaultFactoryUserPassword},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        const ProgramSettings s = LoadProgramSettings(folder.path());
        EXPECT_EQ(s.factoryAdminPassword, c.admin) << c.ini;
        EXPECT_EQ(s.factoryUserPassword, c.user) << c.ini;
    }
}

TEST_F(ProgramSettingsTest, TheLoopbackSoundCardIsListedOnlyWhenTurnedOn)
{
    // Without a file the loopback device is off.
    EXPECT_FALSE(LoadProgramSettings(folder.path()).audioLoopbackDevice);
    // "1" and "True" switch it on. "0", an unrecognised word, or the key under [Device] leave it
    // off.
    struct Case { const char* ini; bool on; } cases[] = {
        {"[Audio]\nLoopbackDevice=1\n", true},
        {"[Audio]\nLoopbackDevice=True\n", true},
        {"[Audio]\nLoopbackDevice=0\n", false},
        {"[Audio]\nLoopbackDevice=maybe\n", false},
        {"[Device]\nLoopbackDevice=1\n", false},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        EXPECT_EQ(LoadProgramSettings(folder.path()).audioLoopbackDevice, c.on) << c.ini;
    }
}

} // namespace
} // namespace olvo
