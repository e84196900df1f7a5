// The A/B memories and the preset window as the main program wires them: the
// main window's load makes the snapshot table for the present devices, its
// preset tool is enabled and opens the preset window, the editor's memory
// buttons save with their notice, and a copy or file load that replaces a
// channel's EQ lets its pressed memory go.

#include "app/ProcessorPresets.h"

#include "channel/ChannelCopy.h"
#include "controls/Buttons.h"
#include "editor/EditorHost.h"
#include "programs/FrmPresetChDevice.h"
#include "programs/FrmSavedInfo.h"
#include "shell/FakeStartupObjects.h"
#include "shell/MDIFrmMain.h"
#include "support/FakeRequester.h"
#include "support/ShellAround.h"
#include "support/FakeServices.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace olvo::test {
namespace {

constexpr int kSlot = 4;

// Closes the modal window of type W that the next step opens; true when one opened.
template <typename W>
void CloseNextModal(bool& opened)
{
    QTimer::singleShot(0, [&opened] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        opened = modal != nullptr;
        if (modal) {
            modal->done(0);
        }
    });
}

TEST(ProcessorPresets, TheMainProgramReachesTheMemoriesAndThePresetWindow)
{
    QTemporaryDir dir;
    FakeServices services;
    FakeRequester requester;
    ProcessorContext context{dir.path(), &requester};
    Attach(requester, context.session);
    DeviceRecord& d = Access(context.session).Devices()[kSlot];
    d.Present = true;
    d.Active = true;
    d.ModelCode = 4;
    d.Link = LinkType::Lan;
    test::ShellAround hooks;
    std::vector<std::string> log;
    FakeStartupObjects objects{log};
    MDIFrmMain window{context, hooks.Parts(), objects};
    EditorAround around;
    EditorHost editors{context, around.Parts()};
    ProcessorPresets presets{context, editors, &window};
    around.eqMemories = &presets.Memories();
    hooks.initCompareEqTable = [&presets] { presets.InitCompareEqTable(); };
    hooks.showChannelPresets = [&presets] { presets.ShowChannelPresets(); };

    ASSERT_EQ(window.Load(), LoadResult::Loaded);
    EXPECT_TRUE(presets.Table().Allocated(kSlot));
    EXPECT_FALSE(presets.Table().Allocated(kSlot + 1));

    QAction* tool = window.findChild<QAction*>(QStringLiteral("Presets"));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isEnabled());
    bool opened = false;
    CloseNextModal<FrmPresetChDevice>(opened);
    window.ImageButtonClick(static_cast<int>(ToolImage::ChannelPresets));
    EXPECT_TRUE(opened);

    editors.Open(kSlot);
    FrmEditDevice& e = *editors.Window();
    e.SetPageTab(kSlot, 6);
    CloseNextModal<FrmSavedInfo>(opened);
    emit e.UCBtnSaveEq[3]->Click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(presets.Table().Saved(kSlot, 6, 1));
    EXPECT_EQ(e.UCBtnLoadEq[3]->myStatus(), 1);

    // A channel copy or a file load forgets which memory the channel holds:
    // the filter chain of output 0 copied onto output 2 (channel 6).
    CopySections filterChain{};
    filterChain[kCopyOutputFilterChain] = 1;
    editors.Copy().CopyChannel(kSlot, 4, 6, filterChain);
    EXPECT_FALSE(presets.Table().Active(kSlot, 6, 1));
    EXPECT_TRUE(presets.Table().Saved(kSlot, 6, 1));
    if (editors.Window()) editors.Window()->close();
}

} // namespace
} // namespace olvo::test
