// The block diagram's title clicks and the auto-EQ button of the editor.

#include "EditorFixture.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "support/SessionTestAccess.h"

#include <vector>

namespace olvo::test {
namespace {

// Expected result of clicking one block title on the block diagram page, page 13.
struct TitleCase {
    int model;
    bool output;  // an output block, else an input block
    int index;    // block index within its side
    int page;     // page shown after the click (-1: the page does not change)
};

// Closes the editor after each parameter so the next one opens a fresh window.
class EditorPageClick : public EditorFixture, public ::testing::WithParamInterface<TitleCase> {
protected:
    ~EditorPageClick() override { if (host.Window()) host.Window()->close(); }
};

TEST_P(EditorPageClick, BlockTitleSwitchesToTheBlocksPage)
{
    const TitleCase c = GetParam();
    FrmEditDevice& e = Open(2, 4);
    // Model codes outside the editor's groups still open; the click tests the code.
    test::Access(context.session).Devices()[2].ModelCode = static_cast<int16_t>(c.model);
    // Starting on page 13 lets a click that changes nothing be told apart from one that switches.
    emit e.UCBtnPage[13]->Click();
    ASSERT_EQ(context.view.EditorPage(2), 13);

    ChannelBlockBase* block = c.output ? static_cast<ChannelBlockBase*>(e.UCBlockOut[static_cast<size_t>(c.index)])
                                       : static_cast<ChannelBlockBase*>(e.UCBlockInp[static_cast<size_t>(c.index)]);
    // Clicking the title switches only through the editor's handler for this signal.
    emit block->TitleClick(1);

    // A page of -1 means the editor must stay on 13, the page selected before the click.
    const int expected = c.page < 0 ? 13 : c.page;
    EXPECT_EQ(context.view.EditorPage(2), expected);
    // The page button of the page reached must show as pressed, status 1.
    EXPECT_EQ(e.UCBtnPage[static_cast<size_t>(expected)]->myStatus(), 1);
}

// For models 4 and 36 an input block's index is its page; output block i goes to page 4 + i, so 0
// goes to 4, 2 to 6 and 7 to 11.
INSTANTIATE_TEST_SUITE_P(Blocks, EditorPageClick,
                         ::testing::Values(TitleCase{4, false, 0, 0}, TitleCase{4, false, 3, 3},
                                           TitleCase{36, false, 1, 1}, TitleCase{4, true, 0, 4},
                                           TitleCase{4, true, 7, 11},
                                           // No input pages behind the input blocks of other models.
                                           TitleCase{10, false, 1, -1},
                                           // Output blocks always switch.
                                           TitleCase{10, true, 2, 6}));

// Replaces the shell's wizard start with a recorder of the slot and the channel the view holds at
// call time, returning startResult.
class EditorWizardButton : public EditorFixture {
protected:
    EditorWizardButton()
    {
        around.startWizard = [this](int slot) {
            calls.push_back({slot, context.view.EditorChannel(slot)});
            return startResult;
        };
    }
    ~EditorWizardButton() override { if (host.Window()) host.Window()->close(); }

    struct Call {
        int slot;
        int channel;
    };
    std::vector<Call> calls;
    bool startResult = true;
};

TEST_F(EditorWizardButton, StartsTheWizardForTheDeviceAndChannelOnShow)
{
    FrmEditDevice& e = Open(3, 4);
    // Page 5 makes channel 5 the one on show, which the wizard call must carry.
    emit e.UCBtnPage[5]->Click();
    // Zeroed so the later checks prove the editor wrote device and channel on a successful start.
    context.shell.wizardDevice = 0;
    context.shell.wizardChannel = 0;
    emit e.UCButtonAEQ->Click();

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 3);
    EXPECT_EQ(calls[0].channel, 5);
    EXPECT_EQ(context.shell.wizardDevice, 3);
    EXPECT_EQ(context.shell.wizardChannel, 5);
    EXPECT_EQ(e.UCButtonAEQ->myStatus(), 1);  // pressed until the wizard goes
    // Closing the wizard is what releases the button.
    e.WizardGone();
    EXPECT_EQ(e.UCButtonAEQ->myStatus(), 0);
}

TEST_F(EditorWizardButton, FailedStartLeavesNoLinkStateAndReleasesTheButton)
{
    FrmEditDevice& e = Open(3, 4);
    emit e.UCBtnPage[1]->Click();
    startResult = false;
    // Preset values show that a failed start leaves the shell's link fields as they were.
    context.shell.wizardDevice = 7;
    context.shell.wizardChannel = 9;
    // Recorded to check that the button's cursor is restored after the failed start.
    const QCursor before = e.UCButtonAEQ->cursor();
    emit e.UCButtonAEQ->Click();

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(context.shell.wizardDevice, 7);
    EXPECT_EQ(context.shell.wizardChannel, 9);
    EXPECT_EQ(e.UCButtonAEQ->myStatus(), 0);
    EXPECT_EQ(e.UCButtonAEQ->cursor().shape(), before.shape());
    EXPECT_EQ(e.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(EditorWizardButton, DoesNothingWhileAWizardIsConnected)
{
    FrmEditDevice& e = Open(3, 4);
    // While a wizard is linked, the click starts nothing and leaves the button released.
    context.shell.wizardLinked = true;
    emit e.UCButtonAEQ->Click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(e.UCButtonAEQ->myStatus(), 0);
}

TEST_F(EditorWizardButton, IsOfferedOnlyForDevicesTheWizardServes)
{
    struct Case {
        int model;
        bool offered;
    } cases[] = {{0, true}, {4, true}, {9, true}, {10, false}, {36, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FrmEditDevice& e = Open(3, c.model);
        EXPECT_EQ(e.UCButtonAEQ->myEnable(), c.offered);
        const QString tip = e.UCButtonAEQ->Label1()->toolTip();
        EXPECT_EQ(tip, GetLanguageText(c.offered ? QStringLiteral("StrOpenAutoEQ") : QStringLiteral("StrAEQNotSupported")));
        EXPECT_FALSE(tip.isEmpty());
        // Closes the window before the next model opens the same slot.
        if (host.Window()) host.Window()->close();
    }
    // Spanish too.
    context.language.table.SetLanguageIndex(1);
    FrmEditDevice& e = Open(3, 10);
    // The Spanish text is looked up by the key's index, and the check below proves it differs from
    // the English, so the language switch took effect.
    EXPECT_EQ(e.UCButtonAEQ->Label1()->toolTip(), context.language.table.SpanishTexts().at(
                                                      context.language.table.Keys().indexOf(QStringLiteral("StrAEQNotSupported"))));
    EXPECT_NE(e.UCButtonAEQ->Label1()->toolTip(), context.language.table.EnglishTexts().at(
                                                      context.language.table.Keys().indexOf(QStringLiteral("StrAEQNotSupported"))));
}

} // namespace
} // namespace olvo::test
