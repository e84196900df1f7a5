// The real Tiralo program, started offscreen the way the main program starts
// it (hand-off file, two words, token in its environment) from the Bin folder
// of a temporary program folder, against the main program's real wizard
// server and link with the device emulator behind them.
#include "support/SessionTestAccess.h"
#include "platform/WizardServer.h"
#include "shell/EmulatedLanDevice.h"
#include "shell/ProcessorContext.h"
#include "shell/WizardLink.h"
#include "support/DeviceEmulator.h"
#include "support/RecordedWizardView.h"
#include "support/FakeServices.h"
#include "support/WizardTestClient.h"
#include "wizard/measure/MeasureProcesses.h"
#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace olvo {
namespace {

// The emulated device sits in this slot, so the wizard's link report reads "linked 2".
constexpr int kSlot = 2;
constexpr uint8_t kAddress = 5;

using test::WaitUntil;

// Members are built in declaration order: `main` needs `dir` and `link` needs `main` and `shown`,
// so reordering them breaks construction.
class TiraloRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set in this process's environment before any wizard starts, so the program started from
        // Bin inherits it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Bin")));
        // The wizard runs from its own copy inside the temporary folder; Running() recognises the
        // test's processes by this copy's path.
        ASSERT_TRUE(QFile::copy(QStringLiteral(OLVO_TIRALO_PATH), Program()));
        QFile program(Program());
        ASSERT_TRUE(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguagesAeq.ini"),
                                dir.filePath(QStringLiteral("OlvoLanguagesAeq.ini"))));
        test::AddEmulatedLanDevice(main, emulator, kSlot, kAddress, 4);
        test::Access(main.session).Devices()[kSlot].EditorOpen = true;
        main.view.SetEditorChannel(kSlot, 5);
        // A port of zero or below means the server did not start; the port goes into the shell
        // state the link hands the wizard.
        const int port = server.Start(kWizardClients);
        ASSERT_GT(port, 0);
        main.shell.wizardServerPort = port;
        link.Attach(&server);
    }

    // SIGKILL reaches only processes whose executable is this test's copy, so a wizard left
    // running by a failed wait cannot outlive the test, and other processes are left alone.
    void TearDown() override
    {
        // Only the wizard this test started: the process whose program is our copy.
        for (pid_t pid : Running()) {
            ::kill(pid, SIGKILL);
        }
    }

    QString Program() const { return dir.filePath(QStringLiteral("Bin/Tiralo")); }

    // Scans the numeric /proc entries and reads each one's exe link; entries whose link cannot be
    // read (n <= 0) are skipped.
    std::vector<pid_t> Running() const
    {
        std::vector<pid_t> pids;
        const QByteArray target = QFileInfo(Program()).canonicalFilePath().toLocal8Bit();
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            if (!number) {
                continue;
            }
            char exe[4096] = {};
            const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
            // readlink does not add a terminator, so only the first n bytes are compared, with one
            // byte kept spare.
            const ssize_t n = ::readlink(link.constData(), exe, sizeof exe - 1);
            if (n > 0 && QByteArray(exe, static_cast<int>(n)) == target) {
                pids.push_back(pid);
            }
        }
        return pids;
    }

    // Only files are listed: once a hand-off file is read and deleted, the copied program is the
    // sole entry, so a size of 1 means the hand-off was consumed.
    QStringList BinFolder() const { return QDir(dir.filePath(QStringLiteral("Bin"))).entryList(QDir::Files); }

    QTemporaryDir dir;
    test::FakeServices services;
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ProcessorContext main{dir.path()};
    WizardServer server;
    test::RecordedWizardView shown;
    WizardLink link{main, shown.view};
};

TEST_F(TiraloRun, StartsFromTheMainProgramTalksAndEndsWithItsLink)
{
    ASSERT_TRUE(link.StartWizard(kSlot));
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }, 20000)) << "hello with the token";
    EXPECT_TRUE(shown.Told("linked 2")) << "the editor's wizard button shows the link";
    EXPECT_EQ(BinFolder(), QStringList{QStringLiteral("Tiralo")}) << "the hand-off file was read and deleted";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("AEQ/Tmp/Ir.tmp")))) << "the default response stored";

    // The device changed: a new hand-off file and the notification, echoed.
    ASSERT_TRUE(link.WriteWizardHandoff(kSlot, 5));
    EXPECT_TRUE(link.NotifyWizardClient(kSlot, 0x90, 35, 1));
    // Waits until the wizard has read and removed the new hand-off file.
    EXPECT_TRUE(WaitUntil([this] { return BinFolder().size() == 1; }, 5000));

    // The main program goes: the wizard ends, leaving nothing in Bin.
    server.Stop();
    // Stopping the server must make the wizard exit by itself.
    EXPECT_TRUE(WaitUntil([this] { return Running().empty(); }, 10000));
    EXPECT_EQ(BinFolder(), QStringList{QStringLiteral("Tiralo")});
}

TEST_F(TiraloRun, ARefusedStartEndsAtOnceAndLeavesNoHandOffFile)
{
    test::Access(main.session).Devices()[kSlot].ModelCode = 10;  // a device the wizard does not serve
    ASSERT_TRUE(link.StartWizard(kSlot));
    // Both must hold: the hand-off file is gone and no wizard process remains.
    EXPECT_TRUE(WaitUntil([this] { return BinFolder().size() == 1 && Running().empty(); }, 10000));
    EXPECT_FALSE(main.shell.wizardLinked);
}

TEST_F(TiraloRun, WhatADeadMeasurementLeftSwitchedOffIsRestoredWhenTheWizardStartsAgain)
{
    // A wizard died mid-measurement: the device's dynamics are still off and
    // its record of them stands in the work folder.
    test::Access(main.session).Devices()[kSlot].UniqueId = "0011223344AA";
    ParameterRecord& p = olvo::test::Access(main.session).Images().Parameters(kSlot);
    // Each output gets distinct values: output 3, for example, holds release 43 and attack 53, so
    // a mix-up between outputs would show in the final comparison.
    for (int o = 0; o < 8; ++o) {
        p.Elem(param::OutputLimRelease, o) = static_cast<uint8_t>(40 + o);
        p.Elem(param::OutputCompAttack, o) = static_cast<uint8_t>(50 + o);
    }
    ParameterImage image{};
    PackParameterImage(p, image.data());
    // `off` differs from `image` only in these sixteen bytes, so matching `image` at the end
    // proves that exactly they were written back.
    ParameterImage off = image;
    for (int o = 0; o < 8; ++o) {
        off[static_cast<size_t>(param::OutputLimRelease.image + o)] = 133;
        off[static_cast<size_t>(param::OutputCompAttack.image + o)] = 133;
    }
    // Written at the same address that is read back at the end.
    emulator.SetMemory(0, 192, off);
    wizard::CrashRecord record;
    record.slot = kSlot;
    record.uniqueId = "0011223344AA";
    record.deviceName = "FOH LEFT";
    record.channel = 5;
    // The record's restore data is derived from `p`, which holds the values the device had before
    // the measurement.
    record.restore = wizard::SwitchMeasureProcesses({{true, false, false}, 0, 5, 0, 8}, true, p);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("AEQ/Tmp")));
    const QString path = wizard::CrashRecordPath(dir.filePath(QStringLiteral("AEQ")));
    // Written atomically, so the wizard never reads a half-written record.
    ASSERT_TRUE(WriteFileAtomically(path, wizard::EncodeCrashRecord(record)));

    ASSERT_TRUE(link.StartWizard(kSlot));
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }, 20000));
    // The wizard deletes the record only after restoring the device, so its absence marks the
    // restore as done.
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(path); }, 20000)) << "cleared once restored";
    const std::vector<uint8_t> program = emulator.Memory(0, 192, kParameterImageSize);
    EXPECT_EQ(program, std::vector<uint8_t>(image.begin(), image.end()));
}

} // namespace
} // namespace olvo
