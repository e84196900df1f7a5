// The main program as main() builds it (WireProcessor), offscreen, with an
// emulated LAN device on loopback and a scripted user at the screen: the only
// differences from the shipped program are at the platform's edge.
#include "ProcessorUnderTest.h"
#include "support/UserClicks.h"

#include "app/ProcessorWiring.h"
#include "channel/EqHandlers.h"
#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "language/FrmWarning.h"
#include "programs/ProgramDialogs.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceEmulator.h"
#include "support/ScriptedUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace olvo {
namespace {

using ::testing::IsEmpty;
using test::Reply;

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kOutput1 = 4;  // channel of output 1
constexpr int kHighPassSide = 0;
constexpr int kSlopeCode = 3;

uint32_t CurrentProgramAddress(const ParamField& field, int element)
{
    return ProgramFieldAddress(kCurrentProgram, field.image, field.cols, 0, element);
}

class ProcessorEndToEnd : public ::testing::Test {
protected:
    ProcessorEndToEnd() { device.FillFactoryImage(0); }

    void Start() { run.Start(); }

    // Adds the emulated device through the add dialog and connects it through
    // the connect dialog, as a user does from the main window's tool bar.
    void AddAndConnect()
    {
        EXPECT_THAT(test::AddAndConnectLanDevice(program->Devices(), program->MainWindow(), kFourInEightOut),
                    IsEmpty());
        ASSERT_TRUE(context->session.Device(kSlot).Active);
    }

    FrmEditDevice& OpenOnOutput1()
    {
        FrmEditDevice* editor = run.OpenEditorFromTile(kSlot);
        EXPECT_NE(editor, nullptr);
        test::Click(editor->UCBtnPage[kOutput1]);
        QCoreApplication::processEvents();
        return *editor;
    }

    uint8_t DeviceByte(const ParamField& field, int element) const
    {
        return device.Memory(0, CurrentProgramAddress(field, element), 1).at(0);
    }
    uint8_t ImageByte(const ParamField& field, int element) const
    {
        return context->session.Parameters(kSlot).Elem(field, element);
    }
    std::vector<uint8_t> DeviceFir() const { return device.Memory(0, ChannelFirAddress(kOutput1), kFirBytes); }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device};
    std::unique_ptr<ProcessorContext>& context = run.context;
    test::ScriptedUser& user = run.user;
    std::unique_ptr<ProcessorProgram>& program = run.program;
};

TEST_F(ProcessorEndToEnd, EveryHookOfTheProgramIsWired)
{
    EXPECT_THAT(program->UnwiredHooks(), IsEmpty());
    Start();
    EXPECT_THAT(program->UnwiredHooks(), IsEmpty());
}

// The crossover question and its answer: No leaves the mode and the high-pass
// slope on the image and the device; Yes changes them on both.
struct XoverAnswer {
    const char* name;
    Reply reply;
    bool changes;
};

class CrossoverModeQuestion : public ProcessorEndToEnd, public ::testing::WithParamInterface<XoverAnswer> {};

TEST_P(CrossoverModeQuestion, AnswerDecidesTheModeAndTheSlope)
{
    Start();
    AddAndConnect();
    OpenOnOutput1();
    EqHandlers& eq = program->Editors().EqControls();
    eq.HpLpItemSelected(kSlot, kHighPassSide, kSlopeCode);
    ASSERT_EQ(DeviceByte(param::OutputHpSlope, 0), kSlopeCode);

    user.Expect(QStringLiteral("StrOUTMODE"), GetParam().reply);
    const bool changed = eq.OutXoverModeItemSelected(kSlot, 1);

    EXPECT_TRUE(user.Done()) << "the crossover question was not asked";
    EXPECT_EQ(changed, GetParam().changes);
    const int mode = GetParam().changes ? 1 : 0;
    EXPECT_EQ(ImageByte(param::OutputXoverMode, 0), mode);
    EXPECT_EQ(DeviceByte(param::OutputXoverMode, 0), mode);
    if (!GetParam().changes) {
        EXPECT_EQ(ImageByte(param::OutputHpSlope, 0), kSlopeCode);
        EXPECT_EQ(DeviceByte(param::OutputHpSlope, 0), kSlopeCode);
    }
    EXPECT_EQ(DeviceByte(param::OutputHpSlope, 0), ImageByte(param::OutputHpSlope, 0));
}

INSTANTIATE_TEST_SUITE_P(Answers, CrossoverModeQuestion,
                         ::testing::Values(XoverAnswer{"No", Reply::No, false}, XoverAnswer{"Yes", Reply::Yes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored program whose output designs its FIR (crossover mode 1: the
// channel FIR; mode 2: the crossover FIR) recalled with the editor on that
// output, after the device's FIR memory was spoiled: the device holds the
// program's mode and FIR again, and no box says anything failed (the editor
// is refreshed with sending suspended, which is no failure).
class RecallWithFir : public ProcessorEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(RecallWithFir, BringsBackTheProgramsFirWithoutAFailure)
{
    const int mode = GetParam();
    Start();
    AddAndConnect();
    OpenOnOutput1();
    EqHandlers& eq = program->Editors().EqControls();
    ASSERT_TRUE(eq.OutXoverModeItemSelected(kSlot, mode));
    // A high-pass slope of its own: in mode 1 the FIR is the crossover's.
    eq.HpLpItemSelected(kSlot, kHighPassSide, kSlopeCode);
    const std::vector<uint8_t> fir = DeviceFir();
    std::vector<uint8_t> unitImpulse(kFirBytes, 0);
    unitImpulse[0] = 0x20;  // 1.0 at tap 0
    if (mode == 1) {
        EXPECT_NE(fir, unitImpulse) << "the slope's FIR did not reach the device";
    }
    ProgramSlots& stored = program->Programs().Programs();
    ASSERT_EQ(stored.Store(kSlot, 1, QStringLiteral("FIR PROGRAM"), std::nullopt), ProgramTransfer::Done);

    const std::vector<uint8_t> spoiled(kFirBytes, 0x11);
    ASSERT_NE(fir, spoiled);
    device.SetMemory(0, ChannelFirAddress(kOutput1), spoiled);
    ASSERT_EQ(stored.Recall(kSlot, 1), ProgramTransfer::Done);

    EXPECT_EQ(ImageByte(param::OutputXoverMode, 0), mode);
    EXPECT_EQ(DeviceByte(param::OutputXoverMode, 0), mode);
    EXPECT_EQ(DeviceFir(), fir);
    EXPECT_TRUE(context->session.Device(kSlot).Active);
}

INSTANTIATE_TEST_SUITE_P(FirModes, RecallWithFir, ::testing::Values(1, 2),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

TEST_F(ProcessorEndToEnd, FirUploadThatFailsSaysSo)
{
    Start();
    AddAndConnect();
    OpenOnOutput1();
    device.SetFault(0, test::EmulatorFault::DropLink);

    user.Expect(QStringLiteral("StrThesystemwillclosethecommunicationwiththisdevice"), Reply::Ok);
    user.Expect(QStringLiteral("StrFIRnotupdated"), Reply::Ok);
    program->Editors().EqControls().OutXoverModeItemSelected(kSlot, 1);

    EXPECT_TRUE(user.Done()) << "the failed upload said nothing";
    EXPECT_FALSE(context->session.Device(kSlot).Active);
}

} // namespace
} // namespace olvo
