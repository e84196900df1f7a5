// The suite's main promise end to end, both programs as main() builds them:
// the main program (WireProcessor) on an emulated LAN device opens its editor
// on an output and presses the wizard button; the program folder's
// Bin/Tiralo, started through the real hand-off file, token and link, runs
// Tiralo's own start with a scripted user at its screen (measure on the
// loopback card its settings list, design FIR and IIR, save an item with
// the Save buttons, STORE). Afterwards the device holds the design, read
// back by the test's own decoders, its dynamics went off for the sweep and
// are back as they were, and the editor shows the channel's new
// FIR and PEQ bands without a redraw of its own.
#include "DriverReport.h"
#include "ProcessorUnderTest.h"
#include "support/UserClicks.h"

#include "app/ProcessorWiring.h"
#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "shell/ProcessorContext.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceDecoders.h"
#include "support/DeviceEmulator.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace olvo {
namespace {

using test::DriverReport;
using test::ReadDriverReport;

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kChannel = 5;  // output 2
constexpr int kOutput = kChannel - 4;
// Image offsets of the outputs' compressor attack and limiter release bytes,
// and what a switched-off one holds.
constexpr uint32_t kOutputCompAttack = 1592;
constexpr uint32_t kOutputLimRelease = 1648;
constexpr uint8_t kSwitchedOff = 133;
uint8_t CompAttack(int output) { return static_cast<uint8_t>(50 + output); }
uint8_t LimRelease(int output) { return static_cast<uint8_t>(10 + output); }

// The output's crossover mode, the boxes the wizard's user expects and how
// many times STORE is pressed.
struct StoreCase {
    const char* name;
    uint8_t crossoverMode;
    const char* boxes;
    int stores;
};

class WizardFromEditor : public ::testing::TestWithParam<StoreCase> {
protected:
    WizardFromEditor()
    {
        device.FillFactoryImage(0);
        const uint8_t mode = GetParam().crossoverMode;
        device.SetMemory(0,
                         ProgramFieldAddress(kCurrentProgram, param::OutputXoverMode.image, param::OutputXoverMode.cols,
                                             0, kOutput),
                         std::span<const uint8_t>(&mode, 1));
        // Every output's compressor and limiter in use, each with a value of
        // its own, for the measurement to switch off and back.
        for (int o = 0; o < 8; ++o) {
            device.SetMemory(0, test::kDeviceProgramStart + kOutputCompAttack + o, std::vector<uint8_t>{CompAttack(o)});
            device.SetMemory(0, test::kDeviceProgramStart + kOutputLimRelease + o, std::vector<uint8_t>{LimRelease(o)});
        }
        run.StageWizard(QStringLiteral(OLVO_WIZARD_DRIVER_PATH), QStringLiteral(OLVO_SWEEP_DIR));
        qputenv("OLVO_WIZARD_DRIVER_REPORT", Report().toLocal8Bit());
        qputenv("OLVO_WIZARD_DRIVER_BOXES", GetParam().boxes);
        qputenv("OLVO_WIZARD_DRIVER_STORES", QByteArray::number(GetParam().stores));
    }
    ~WizardFromEditor() override
    {
        qunsetenv("OLVO_WIZARD_DRIVER_REPORT");
        qunsetenv("OLVO_WIZARD_DRIVER_BOXES");
        qunsetenv("OLVO_WIZARD_DRIVER_STORES");
    }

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

    std::vector<uint8_t> DeviceProgram() const { return device.Memory(0, test::kDeviceProgramStart, 1920); }
    std::vector<uint8_t> DeviceFir() const
    {
        return device.Memory(0, test::DeviceFirAt(kChannel), test::kDeviceFirLength);
    }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device, QStringLiteral("[Audio]\nLoopbackDevice=1\n")};
    std::unique_ptr<ProcessorContext>& context = run.context;
    std::unique_ptr<ProcessorProgram>& program = run.program;
};

TEST_P(WizardFromEditor, AStoredDesignLivesInTheDeviceAndShowsInTheEditor)
{
    run.Start();
    EXPECT_EQ(test::AddAndConnectLanDevice(program->Devices(), program->MainWindow(), kFourInEightOut),
              std::vector<std::string>{});
    ASSERT_TRUE(context->session.Device(kSlot).Active);
    FrmEditDevice* editor = run.OpenEditorFromTile(kSlot);
    ASSERT_NE(editor, nullptr);
    test::Click(editor->UCBtnPage[kChannel]);
    QCoreApplication::processEvents();

    const std::vector<QString> bandsBefore = BandTexts(*editor);
    const std::vector<uint8_t> firBefore = DeviceFir();

    test::Click(editor->UCButtonAEQ);
    ASSERT_TRUE(test::WaitFor([this] { return context->shell.wizardLinked; }, 30000)) << "the wizard did not link";
    // The wizard measures in real time on the loopback card, designs and
    // stores; its user closes it, and with it goes the link.
    // Meanwhile the device's dynamics go off for the sweep.
    bool sawOff = false;
    for (QDeadlineTimer deadline(280000); context->shell.wizardLinked && !deadline.hasExpired();) {
        QTest::qWait(20);
        const std::vector<uint8_t> now = DeviceProgram();
        bool off = true;
        for (uint32_t o = 0; o < 8; ++o)
            off = off && now[kOutputCompAttack + o] == kSwitchedOff && now[kOutputLimRelease + o] == kSwitchedOff;
        sawOff = sawOff || off;
    }
    ASSERT_FALSE(context->shell.wizardLinked);
    EXPECT_TRUE(sawOff) << "the dynamics were not switched off for the sweep";
    ASSERT_TRUE(test::WaitFor([this] { return QFile::exists(Report()); }, 20000)) << "the wizard wrote no report";
    const DriverReport said = ReadDriverReport(Report());
    ASSERT_EQ(said.verdict, QStringLiteral("ok")) << said.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(said.faults, QStringList{});

    // The device's FIR memory is the design's taps, within one code.
    ASSERT_FALSE(said.taps.empty());
    const std::vector<uint8_t> fir = DeviceFir();
    EXPECT_NE(fir, firBefore);
    EXPECT_LE(test::LargestCodeDifference(test::DecodeFirTaps(fir), test::TapsAsSent(said.taps)), 1.0);

    // The output's PEQ records are the design's bands, from band 0 on.
    ASSERT_FALSE(said.bands.empty());
    const std::vector<uint8_t> stored = DeviceProgram();
    for (size_t b = 0; b < said.bands.size(); ++b) {
        EXPECT_EQ(test::OutputPeqRecord(stored, kOutput, static_cast<int>(b)), said.bands[b]) << "band " << b;
    }
    EXPECT_EQ(test::OutputCrossoverMode(stored, kOutput), GetParam().crossoverMode);
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(stored[kOutputCompAttack + static_cast<uint32_t>(o)], CompAttack(o)) << "back after the sweep: " << o;
        EXPECT_EQ(stored[kOutputLimRelease + static_cast<uint32_t>(o)], LimRelease(o)) << "back after the sweep: " << o;
    }

    // The editor already shows them: its FIR panel names the wizard's FIR,
    // and its band columns changed and agree with a fresh drawing of the page.
    EXPECT_EQ(editor->LabelInfoFir[0]->Caption(), QStringLiteral("Quelta OUT"));
    const std::vector<QString> shown = BandTexts(*editor);
    EXPECT_NE(shown, bandsBefore);
    test::Click(editor->UCBtnPage[kChannel - 1]);
    test::Click(editor->UCBtnPage[kChannel]);
    QCoreApplication::processEvents();
    EXPECT_EQ(BandTexts(*editor), shown);
}

// The FIR after the crossover takes the FIR without a question; over the
// FIR crossover the wizard asks in its own box, answered yes with "Don't ask
// me again" ticked, and the second STORE asks nothing.
INSTANTIATE_TEST_SUITE_P(
    Outputs, WizardFromEditor,
    ::testing::Values(StoreCase{"FirAfterTheCrossover", 3, "", 1},
                      StoreCase{"FirCrossoverAskedOnce", 2, "StrMsgWarning_3=yes-dont-ask", 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace olvo
