// The window lock as the main program wires it: while a wizard is linked the
// meter tick disables the tiles, the editor, the group windows, the signal
// generator and the main window; once no wizard is linked it enables them.

#include "app/ProcessorWindows.h"
#include "devicelist/DeviceTiles.h"

#include "editor/EditorHost.h"
#include "groups/GeneratorWindow.h"
#include "groups/GroupOperations.h"
#include "groups/GroupWindows.h"
#include "shell/FakeStartupObjects.h"
#include "shell/MDIFrmMain.h"
#include "shell/MeterPollTimer.h"
#include "support/FakeRequester.h"
#include "support/ShellAround.h"
#include "support/FakeServices.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace olvo::test {
namespace {

class WindowLockTest : public ::testing::Test {
protected:
    WindowLockTest()
    {
        Attach(requester, context.session);
        for (int slot : {2, 5}) {
            DeviceRecord& d = Access(context.session).Devices()[slot];
            d.Present = true;
            d.Active = true;
            d.ModelCode = 4;
            d.Link = LinkType::Lan;
            tiles[slot] = std::make_unique<QWidget>();
        }
        QObject::connect(&window.Poll(), &MeterPollTimer::WindowsLockChanged, &window,
                         [this](bool locked) { LockAllWindows(context.session.Devices(), programWindows, locked); });
    }

    std::vector<bool> Enabled()
    {
        return {tiles[2]->isEnabled(), tiles[5]->isEnabled(), editors.Window()->isEnabled(),
                groupWindows.Window(3)->isEnabled(), generator.Window()->isEnabled(), window.isEnabled()};
    }

    QTemporaryDir dir;
    FakeServices services;
    FakeRequester requester;
    ProcessorContext context{dir.path(), &requester};
    test::ShellAround hooks;
    std::vector<std::string> log;
    FakeStartupObjects objects{log};
    MDIFrmMain window{context, hooks.Parts(), objects};
    std::map<int, std::unique_ptr<QWidget>> tiles;
    EditorAround around;
    EditorHost editors{context, around.Parts()};
    GroupOperations ops{context.session, context.store};
    QMdiArea tileArea;
    DeviceTiles deviceTiles{context, hooks, editors.Handlers(), &tileArea};
    PollMeters meters{context.session, context.view, hooks};
    GroupWindows groupWindows{GroupWindowsSetup{.context = &context, .ops = &ops}, deviceTiles, meters};
    GeneratorWindow generator{GeneratorOpenerSetup{.context = &context, .genericMenu = []() -> QMenu* { return nullptr; }}};
    ProcessorWindows programWindows{ProcessorWindowsSetup{
        .tile = [this](int slot) -> QWidget* { return tiles.count(slot) ? tiles[slot].get() : nullptr; },
        .editor = [this]() -> QWidget* { return editors.Window(); },
        .ops = &ops,
        .groups = &groupWindows,
        .generator = &generator,
        .mainWindow = &window}};
};

TEST_F(WindowLockTest, ALinkedWizardDisablesEveryProgramWindowUntilItGoes)
{
    editors.Open(5);
    ChannelChecks checks{};
    checks[static_cast<size_t>(MemberIndex(2, 1))] = ChannelCheck::Chosen;
    ASSERT_EQ(ops.AddGroup(3, QStringLiteral("Stage"), checks), AddGroupRefusal::None);
    groupWindows.Show(3);
    generator.Open(5);
    ASSERT_EQ(Enabled(), std::vector<bool>(6, true));

    context.shell.wizardLinked = true;
    context.shell.wizardClientLinked[1] = 1;
    window.Poll().MeterPollTick();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false));

    context.shell.wizardLinked = false;
    context.shell.wizardClientLinked[1] = 0;
    window.Poll().MeterPollTick();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
}

TEST_F(WindowLockTest, AGeneratorServingAnotherDeviceThanTheEditorsFollowsTheLockWithTheMainWindow)
{
    // Without an editor on its device the generator is reached through its
    // owner, the main window.
    GeneratorWindow owned(GeneratorOpenerSetup{.context = &context, .parent = &window, .genericMenu = []() -> QMenu* { return nullptr; }});
    owned.Open(2);
    context.shell.wizardLinked = true;
    context.shell.wizardClientLinked[1] = 1;
    window.Poll().MeterPollTick();
    EXPECT_FALSE(owned.Window()->isEnabled());
    context.shell.wizardLinked = false;
    context.shell.wizardClientLinked[1] = 0;
    window.Poll().MeterPollTick();
    EXPECT_TRUE(owned.Window()->isEnabled());
}

} // namespace
} // namespace olvo::test
