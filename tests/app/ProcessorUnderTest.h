#pragma once
// The main program as main() builds it (WireProcessor), offscreen, in a
// temporary program folder laid out as the install tree lays it out, with
// its Settings.ini pointing the LAN link and the discovery at an emulated
// device on loopback, and a scripted user at the screen: the only
// differences from the shipped program are at the platform's edge. A box
// the test did not list fails it.
#include "app/ProcessorWiring.h"
#include "common/Services.h"
#include "devicelist/DeviceList.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "editor/EditorHost.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/ScriptedUser.h"
#include "support/UserClicks.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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

// `device` answers on loopback from the program folder's settings on.
struct ProcessorUnderTest {
    explicit ProcessorUnderTest(DeviceEmulator& device, const QString& moreSettings = {})
    {
        MakeProgramFolder(home.path(), device.StartTcp(), moreSettings);
        context = std::make_unique<ProcessorContext>(home.path());
        services = std::make_unique<ScopedServices>(&context->language.table, &user);
        program = WireProcessor(*context, ProcessorRun{.app = static_cast<QApplication*>(QCoreApplication::instance())});
    }
    ~ProcessorUnderTest()
    {
        program.reset();
        services.reset();
        for (const std::string& fault : user.Faults()) {
            ADD_FAILURE() << fault;
        }
    }

    // The splash and the start-up, until the main window shows.
    void Start()
    {
        user.Start();
        program->Start();
        EXPECT_TRUE(WaitFor([this] { return program->MainWindow().isVisible(); }, 15000))
            << "the main window did not show";
    }

    // The device's editor, opened with its tile's editor button.
    FrmEditDevice* OpenEditorFromTile(int slot)
    {
        FrmDevice* tile = program->Devices().Tiles().Tile(slot);
        EXPECT_NE(tile, nullptr);
        auto* edit = tile != nullptr ? tile->findChild<SkinLabel*>(QStringLiteral("ImageEditDev")) : nullptr;
        EXPECT_NE(edit, nullptr) << "no editor button on the tile";
        if (edit != nullptr)
            Click(edit);
        return program->Editors().Window();
    }

    // Bin/Tiralo is the tests' wizard driver `driver` and TS/ holds the sweep
    // files of `sweeps`, as the install tree stages the real ones.
    void StageWizard(const QString& driver, const QString& sweeps)
    {
        QDir(home.path()).mkpath(QStringLiteral("Bin"));
        QDir(home.path()).mkpath(QStringLiteral("TS"));
        const QString wizard = home.filePath(QStringLiteral("Bin/Tiralo"));
        EXPECT_TRUE(QFile::copy(driver, wizard));
        QFile(wizard).setPermissions(QFile(wizard).permissions() | QFileDevice::ExeOwner);
        for (const char* name : {"SW.wav", "ISW.wav"}) {
            EXPECT_TRUE(QFile::copy(sweeps + QLatin1Char('/') + QLatin1String(name),
                                    home.filePath(QStringLiteral("TS/") + QLatin1String(name))));
        }
    }

    QTemporaryDir home;
    std::unique_ptr<ProcessorContext> context;
    ScriptedUser user;
    std::unique_ptr<ScopedServices> services;
    std::unique_ptr<ProcessorProgram> program;
};

} // namespace olvo::test
