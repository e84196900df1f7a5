// The hook audit of the main program as main() builds it (WireProcessor):
// nothing is left unwired, and a hook of a part the program makes is found
// without anyone listing it.
#include "ProcessorUnderTest.h"
#include "support/UserClicks.h"

#include "common/Hook.h"
#include "controls/Buttons.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "plot/FrmPlotEdit.h"
#include "plot/PlotWindowHost.h"
#include "support/AddDeviceDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace olvo {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// A part that a later change might add to the program, with a hook it forgot to wire.
struct AddedPart {
    std::function<void(int slot)> showSomething = Unwired{"AddedPart::showSomething"};
};

TEST(ProgramHookAudit, FindsAHookOfAnyPartTheProgramMakes)
{
    test::DeviceEmulator device{{.modelCode = 4, .name = "E2E"}};
    test::ProcessorUnderTest run{device};
    ASSERT_THAT(run.program->UnwiredHooks(), IsEmpty());

    auto added = std::make_unique<AddedPart>();
    EXPECT_THAT(run.program->UnwiredHooks(), Contains("AddedPart::showSomething"));
    added->showSomething = [](int) {};
    EXPECT_THAT(run.program->UnwiredHooks(), IsEmpty());
}

// The parts made after the start-up (the main window's, a connected
// device's, the editor with its docked plot) are audited as they come.
TEST(ProgramHookAudit, NothingIsUnwiredInThePartsMadeWhileTheProgramRuns)
{
    constexpr int kFourInEightOut = 4;
    constexpr int kSlot = 1;
    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "E2E"}};
    device.FillFactoryImage(0);
    test::ProcessorUnderTest run{device};
    run.Start();
    EXPECT_THAT(run.program->UnwiredHooks(), IsEmpty()) << "after the start-up";

    test::AddAndConnectLanDevice(run.program->Devices(), run.program->MainWindow(), kFourInEightOut);
    ASSERT_TRUE(run.context->session.Device(kSlot).Active);
    EXPECT_THAT(run.program->UnwiredHooks(), IsEmpty()) << "with a device connected";

    FrmEditDevice* editor = run.OpenEditorFromTile(kSlot);
    ASSERT_NE(editor, nullptr);
    test::Click(editor->UCBtnPage[5]);  // output 2: its plot docks
    QCoreApplication::processEvents();
    EXPECT_TRUE(run.program->Plots().Window().isVisible());
    EXPECT_THAT(run.program->UnwiredHooks(), IsEmpty()) << "with the editor and its plot open";
}

} // namespace
} // namespace olvo
