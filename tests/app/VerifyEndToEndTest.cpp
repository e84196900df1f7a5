// A verification shows the correction, both programs as main() builds them:
// the main program (WireProcessor) on an emulated LAN device opens its editor
// on output 2 and presses the wizard button; the program folder's Bin/Tiralo
// runs Tiralo's own start with a scripted user at its screen, on the
// loopback card its settings list, which plays its loudspeaker through what
// the wizard's image of the device holds for output 2. The user measures,
// designs, STOREs and verifies with the output's EQ switched on for the run
// (a fresh device keeps it bypassed); the "After" curve lies much nearer the
// target than "Before".
#include "ProcessorUnderTest.h"

#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "support/AddDeviceDialogs.h"
#include "support/UserClicks.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace olvo {
namespace {

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kChannel = 5;   // output 2
constexpr uint8_t kFirAfterXover = 3;

class VerifyEndToEnd : public ::testing::Test {
protected:
    VerifyEndToEnd()
    {
        device.FillFactoryImage(0);
        // The output's FIR after its crossover: a FIR and IIR bands together.
        const uint8_t mode = kFirAfterXover;
        device.SetMemory(0,
                         ProgramFieldAddress(kCurrentProgram, param::OutputXoverMode.image, param::OutputXoverMode.cols,
                                             0, kChannel - 4),
                         std::span<const uint8_t>(&mode, 1));
        run.StageWizard(QStringLiteral(OLVO_WIZARD_DRIVER_PATH), QStringLiteral(OLVO_SWEEP_DIR));
        qputenv("OLVO_WIZARD_DRIVER_REPORT", Report().toLocal8Bit());
        qputenv("OLVO_WIZARD_DRIVER_BOXES", "");  // no box is expected
        qputenv("OLVO_WIZARD_DRIVER_VERIFY", "1");
    }
    ~VerifyEndToEnd() override
    {
        qunsetenv("OLVO_WIZARD_DRIVER_REPORT");
        qunsetenv("OLVO_WIZARD_DRIVER_BOXES");
        qunsetenv("OLVO_WIZARD_DRIVER_VERIFY");
    }

    QString Report() const { return run.home.filePath(QStringLiteral("driver-report.txt")); }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device, QStringLiteral("[Audio]\nLoopbackDevice=1\n")};
};

TEST_F(VerifyEndToEnd, AfterAStoreTheVerificationMeasuresTheCorrectedLoudspeaker)
{
    run.Start();
    EXPECT_EQ(test::AddAndConnectLanDevice(run.program->Devices(), run.program->MainWindow(), kFourInEightOut),
              std::vector<std::string>{});
    ASSERT_TRUE(run.context->session.Device(kSlot).Active);
    run.program->Editors().OpenEditor(kSlot);
    FrmEditDevice* editor = run.program->Editors().Window();
    ASSERT_NE(editor, nullptr);
    emit editor->UCBtnPage[kChannel]->Click();
    QCoreApplication::processEvents();

    test::Click(editor->UCButtonAEQ);
    ASSERT_TRUE(test::WaitFor([this] { return run.context->shell.wizardLinked; }, 30000)) << "the wizard did not link";
    ASSERT_TRUE(test::WaitFor([this] { return !run.context->shell.wizardLinked; }, 400000)) << "the wizard did not end";
    ASSERT_TRUE(test::WaitFor([this] { return QFile::exists(Report()); }, 20000)) << "the wizard wrote no report";
    QFile report(Report());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << "the wizard wrote no report";
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_EQ(lines[0], QStringLiteral("ok")) << lines.join(QLatin1Char('\n')).toStdString();
    double before = -1.0, after = -1.0;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("fault: "))) << line.toStdString();
        if (line.startsWith(QStringLiteral("before ")))
            before = line.section(QLatin1Char(' '), 1).toDouble();
        if (line.startsWith(QStringLiteral("after ")))
            after = line.section(QLatin1Char(' '), 1).toDouble();
    }

    // The RMS distance from the target of the curves' third-octave levels
    // between 150 Hz and 12 kHz, in dB (the driver's own arithmetic).
    RecordProperty("before_db", std::to_string(before));
    RecordProperty("after_db", std::to_string(after));
    std::printf("deviation from the target: before %.2f dB, after %.2f dB\n", before, after);
    EXPECT_GT(before, 1.0) << "the loudspeaker needs a correction";
    EXPECT_LT(after, before / 2.0);
}

} // namespace
} // namespace olvo
