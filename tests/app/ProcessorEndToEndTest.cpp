// The main program as main() builds it (WireProcessor), offscreen, with an
// emulated LAN device on loopback and the messages recorded instead of shown:
// the only differences from the shipped program are at the platform's edge.
#include "ProcessorUnderTest.h"

#include "app/ProcessorWiring.h"
#include "channel/EqHandlers.h"
#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/ParameterRecord.h"
#include "editor/EditorHost.h"
#include "language/FrmWarning.h"
#include "programs/ProgramDialogs.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"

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

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kOutput1 = 4;  // channel of output 1
constexpr int kHighPassSide = 0;
constexpr int kSlopeCode = 3;
constexpr int kWarningYes = 0;
constexpr int kWarningNo = 1;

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
        test::AddAndConnectLanDevice(program->Devices(), program->MainWindow(), kFourInEightOut);
        ASSERT_TRUE(context->session.Device(kSlot).Active);
    }

    FrmEditDevice& OpenOnOutput1()
    {
        program->Editors().Open(kSlot);
        FrmEditDevice* editor = program->Editors().Window();
        EXPECT_NE(editor, nullptr);
        emit editor->UCBtnPage[kOutput1]->Click();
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

    int MessagesWith(const char* key) const
    {
        const QString text = GetLanguageText(QLatin1String(key));
        int count = 0;
        for (const MessageRequest& m : messages.shown) {
            count += m.text.contains(text) ? 1 : 0;
        }
        return count;
    }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    test::ProcessorUnderTest run{device};
    std::unique_ptr<ProcessorContext>& context = run.context;
    test::FakeMessageSink& messages = run.messages;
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
    int button;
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

    QString title;
    QTimer::singleShot(0, [&title] {
        auto* box = qobject_cast<FrmWarning*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "the crossover question was not asked";
        title = box->windowTitle();
        QTest::mouseClick(box->Button(GetParam().button), Qt::LeftButton, {},
                          box->Button(GetParam().button)->ShapeRect().center());
    });
    const bool changed = eq.OutXoverModeItemSelected(kSlot, 1);

    EXPECT_EQ(title, GetLanguageText(QStringLiteral("StrOUTMODE")));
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
                         ::testing::Values(XoverAnswer{"No", kWarningNo, false}, XoverAnswer{"Yes", kWarningYes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored program whose output designs its FIR (crossover mode 1: the
// channel FIR; mode 2: the crossover FIR) recalled with the editor on that
// output: the editor is refreshed with sending suspended, which is no failure.
class RecallWithFir : public ProcessorEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(RecallWithFir, ReportsNoFailure)
{
    const int mode = GetParam();
    Start();
    AddAndConnect();
    OpenOnOutput1();
    ASSERT_TRUE(program->Editors().EqControls().OutXoverModeItemSelected(kSlot, mode));
    ProgramSlots& stored = program->Programs().Programs();
    ASSERT_EQ(stored.Store(kSlot, 1, QStringLiteral("FIR PROGRAM"), std::nullopt), ProgramTransfer::Done);
    ASSERT_EQ(MessagesWith("StrFIRnotupdated"), 0);

    ASSERT_EQ(stored.Recall(kSlot, 1), ProgramTransfer::Done);

    EXPECT_EQ(ImageByte(param::OutputXoverMode, 0), mode);
    EXPECT_EQ(MessagesWith("StrFIRnotupdated"), 0);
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

    program->Editors().EqControls().OutXoverModeItemSelected(kSlot, 1);

    EXPECT_GE(MessagesWith("StrFIRnotupdated"), 1);
    EXPECT_FALSE(context->session.Device(kSlot).Active);
}

} // namespace
} // namespace olvo
