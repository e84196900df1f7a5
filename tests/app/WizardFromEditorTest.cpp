// The suite's main promise end to end, both programs as main() builds them:
// the main program (WireProcessor) on an emulated LAN device opens its editor
// on an output and presses the wizard button; the program folder's
// Bin/Tiralo, started through the real hand-off file, token and link, is the
// wizard as WireWizard builds it with a user's steps after it (measure on the
// loopback card its settings list, design FIR and IIR, save an item, STORE).
// Afterwards the editor shows the channel's new FIR and PEQ bands without a
// redraw of its own, and the device holds what the image holds.
#include "ProcessorUnderTest.h"

#include "app/ProcessorWiring.h"
#include "controls/Buttons.h"
#include "device/DeviceWorkRecord.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "shell/ProcessorContext.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace olvo {
namespace {

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kChannel = 5;  // output 2
constexpr uint8_t kFirAfterXover = 3;
// A program-side mark the image keeps in an output's label flags, never sent.
constexpr uint8_t kOutputChangedMark = 0x02;

class WizardFromEditor : public ::testing::Test {
protected:
    WizardFromEditor()
    {
        device.FillFactoryImage(0);
        // The output's FIR after its crossover: a mode that takes an FIR and
        // IIR bands together, without a FIR crossover to replace.
        const uint8_t mode = kFirAfterXover;
        device.SetMemory(0,
                         ProgramFieldAddress(kCurrentProgram, param::OutputXoverMode.image, param::OutputXoverMode.cols,
                                             0, kChannel - 4),
                         std::span<const uint8_t>(&mode, 1));
        QDir(run.home.path()).mkpath(QStringLiteral("Bin"));
        QDir(run.home.path()).mkpath(QStringLiteral("TS"));
        const QString wizard = run.home.filePath(QStringLiteral("Bin/Tiralo"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(OLVO_WIZARD_DRIVER_PATH), wizard));
        QFile(wizard).setPermissions(QFile(wizard).permissions() | QFileDevice::ExeOwner);
        for (const char* name : {"SW.wav", "ISW.wav"}) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(OLVO_SWEEP_DIR "/") + QLatin1String(name),
                                    run.home.filePath(QStringLiteral("TS/") + QLatin1String(name))));
        }
        qputenv("OLVO_WIZARD_DRIVER_REPORT", Report().toLocal8Bit());
    }
    ~WizardFromEditor() override { qunsetenv("OLVO_WIZARD_DRIVER_REPORT"); }

    QString Report() const { return run.home.filePath(QStringLiteral("driver-report.txt")); }

    // What the output page's band columns show (a column without a Q box
    // shows none).
    static std::vector<QString> BandTexts(const FrmEditDevice& e)
    {
        const auto text = [](const auto* box) { return box ? box->text() : QString(); };
        std::vector<QString> out;
        for (size_t b = 0; b < e.Out.TextPeqFreq.size(); ++b) {
            if (e.Out.TextPeqFreq[b] == nullptr)
                continue;
            out.push_back(text(e.Out.TextPeqFreq[b]) + QLatin1Char('/') + text(e.Out.TextPeqGain[b]) +
                          QLatin1Char('/') + text(e.Out.TextPeqQ[b]) + QLatin1Char('/') +
                          (e.Out.LabelPeqType[b] ? e.Out.LabelPeqType[b]->Caption() : QString()));
        }
        return out;
    }

    std::vector<uint8_t> DeviceProgram() const { return device.Memory(0, kProgramAddress, kParameterImageSize); }
    std::vector<uint8_t> DeviceFir() const { return device.Memory(0, ChannelFirAddress(kChannel), kFirBytes); }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device, QStringLiteral("[Audio]\nLoopbackDevice=1\n")};
    std::unique_ptr<ProcessorContext>& context = run.context;
    std::unique_ptr<ProcessorProgram>& program = run.program;
};

TEST_F(WizardFromEditor, AStoredDesignShowsInTheEditorAndLivesInTheDevice)
{
    run.Start();
    test::AddAndConnectLanDevice(program->Devices(), program->MainWindow(), kFourInEightOut);
    ASSERT_TRUE(context->session.Device(kSlot).Active);
    program->Editors().OpenEditor(kSlot);
    FrmEditDevice* editor = program->Editors().Window();
    ASSERT_NE(editor, nullptr);
    emit editor->UCBtnPage[kChannel]->Click();
    QCoreApplication::processEvents();

    const std::vector<QString> bandsBefore = BandTexts(*editor);
    const std::vector<uint8_t> firBefore = DeviceFir();
    const std::vector<uint8_t> programBefore = DeviceProgram();

    emit editor->UCButtonAEQ->Click();
    QTRY_VERIFY_WITH_TIMEOUT(context->shell.wizardLinked, 30000);
    // The wizard measures in real time on the loopback card, designs and
    // stores; it ends, and with it the link.
    QTRY_VERIFY_WITH_TIMEOUT(!context->shell.wizardLinked, 240000);
    QFile report(Report());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << "the wizard wrote no report";
    const QString said = QString::fromUtf8(report.readAll());
    ASSERT_TRUE(said.startsWith(QStringLiteral("ok\n"))) << said.toStdString();

    // The device holds a new FIR and new bands for the channel, and exactly
    // what the main program's image holds.
    const std::vector<uint8_t> fir = DeviceFir();
    EXPECT_NE(fir, firBefore);
    EXPECT_EQ(fir, ChannelFirBytes(context->session.Work(kSlot), kChannel));
    const std::vector<uint8_t> stored = DeviceProgram();
    EXPECT_NE(stored, programBefore);
    ParameterImage image{};
    PackParameterImage(context->session.Parameters(kSlot), image.data());
    for (int o = 0; o < param::OutputLabels.rows; ++o)
        image[static_cast<size_t>(param::OutputLabels.ImageIndex(o, 0))] &= static_cast<uint8_t>(~kOutputChangedMark);
    EXPECT_EQ(stored, std::vector<uint8_t>(image.begin(), image.end()));

    // The editor already shows them: its FIR panel names the wizard's FIR,
    // and its band columns changed and agree with a fresh drawing of the page.
    EXPECT_EQ(editor->LabelInfoFir[0]->Caption(), QStringLiteral("Quelta OUT"));
    const std::vector<QString> shown = BandTexts(*editor);
    EXPECT_NE(shown, bandsBefore);
    emit editor->UCBtnPage[kChannel - 1]->Click();
    emit editor->UCBtnPage[kChannel]->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(BandTexts(*editor), shown);
}

} // namespace
} // namespace olvo
