/*
 * Handles the editor's A/B EQ memory buttons. A click index maps to the editor's shown channel,
 * and the EQ is then stored or recalled through the compare table and the snapshot recall. The
 * page's two load buttons are redrawn with the active memory pressed. The constructor subscribes
 * to the session's status polls, and the destructor drops that connection.
 */
#include "programs/EqMemoryButtons.h"

#include "session/ViewState.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "editor/EditorHost.h"
#include "programs/EqCompareFollower.h"
#include "programs/EqCompareTable.h"
#include "programs/EqSnapshotRecall.h"
#include "programs/FrmSavedInfo.h"
#include "session/DeviceSession.h"

namespace olvo {

namespace {

// Channels 0..3 are inputs and 4..11 are outputs. Every channel check in this file uses these
// bounds.
constexpr int kFirstOutput = 4;
constexpr int kChannels = 12;

// Memory 0 is captioned A, and any other value, including 1, is captioned B.
QString Caption(int memory) { return memory == 0 ? QStringLiteral("A") : QStringLiteral("B"); }

} // namespace

EqMemoryButtons::EqMemoryButtons(const EqMemoryButtonsSetup& setup) : setup_(setup)
{
    // The lambda captures this, so the destructor must cut the connection. The session is the
    // context object, so Qt also ends the connection if the session goes first.
    pollDone_ = QObject::connect(setup_.session, &DeviceSession::StatusPollDone, setup_.session,
                                 [this](int slot) { PollDone(slot); });
}

EqMemoryButtons::~EqMemoryButtons()
{
    QObject::disconnect(pollDone_);
}

int EqMemoryButtons::ChannelFor(int slot, int index) const
{
    // An index outside 0..3, or a slot without an editor, gives -1, so callers return before
    // touching the table.
    if (index < 0 || index > 3 || !setup_.host->EditorFor(slot)) {
        return -1;
    }
    const int channel = setup_.view->EditorChannel(slot);
    const bool output = index >= 2;
    // Example: the editor shows channel 5. Button 2 (output page) gives 5, but button 0 (input
    // page) gives -1, because 5 is not below kFirstOutput.
    const bool onSide = output ? channel >= kFirstOutput && channel < kChannels : channel >= 0 && channel < kFirstOutput;
    return onSide ? channel : -1;
}

void EqMemoryButtons::DrawLoadButtons(FrmEditDevice& editor, bool output, int active)
{
    for (int memory = 0; memory < kEqMemories; ++memory) {
        // Entries 0 and 1 are the input page and entries 2 and 3 the output page, so output memory
        // B is entry 3. A missing button is skipped.
        if (UCButton* button = editor.UCBtnLoadEq[static_cast<size_t>((output ? 2 : 0) + memory)]) {
            // An active value of -1 draws both buttons unpressed.
            button->eStatus(static_cast<short>(memory == active ? 1 : 0), Caption(memory));
        }
    }
}

void EqMemoryButtons::Notice(FrmEditDevice& editor, bool output, const QString& key)
{
    // Next to the page's memory buttons, below their title.
    QWidget* title = editor.LabelEqTitle[output ? 7 : 6];
    // Without the title label, the notice goes to the editor's top-left corner.
    const QPoint at = title ? title->mapToGlobal(QPoint(0, title->height())) : editor.mapToGlobal(QPoint());
    setup_.showNotice(QStringLiteral(" ") + GetLanguageText(key) + QStringLiteral(" "), at, &editor);
}

void EqMemoryButtons::SaveClick(int slot, int index)
{
    const int channel = ChannelFor(slot, index);
    if (channel < 0) {
        return;
    }
    // Even indices pick memory A (0) and odd ones B (1), so index 3 is output memory B.
    const int memory = index % 2;
    // A failed save shows no notice and leaves the pressed button as it was.
    if (!setup_.table->Save(slot, channel, memory, setup_.session->Parameters(slot), setup_.session->Work(slot))) {
        return;
    }
    Notice(*setup_.host->EditorFor(slot), index >= 2, QStringLiteral("StrSAVED"));
    setup_.table->SetActive(slot, channel, memory);
    if (FrmEditDevice* editor = setup_.host->EditorForChannel(slot, channel)) {
        DrawLoadButtons(*editor, index >= 2, memory);
    }
}

void EqMemoryButtons::LoadClick(int slot, int index)
{
    const int channel = ChannelFor(slot, index);
    if (channel < 0) {
        return;
    }
    const int memory = index % 2;
    // An empty memory only gets the notice: there is no recall and no redraw.
    if (!setup_.table->Saved(slot, channel, memory)) {
        Notice(*setup_.host->EditorFor(slot), index >= 2, QStringLiteral("StrEMPTYSLOT"));
        return;
    }
    {
        // The scope lives only for the braces, so it covers just the recall's writes. SetActive
        // and the redraw run after it ends.
        const EqCompareFollower::RecallScope recalling = setup_.follower->Recalling(slot, channel);
        setup_.recall->Recall(slot, channel, memory);
    }
    setup_.table->SetActive(slot, channel, memory);
    if (FrmEditDevice* editor = setup_.host->EditorForChannel(slot, channel)) {
        DrawLoadButtons(*editor, index >= 2, memory);
    }
}

void EqMemoryButtons::ClearEqCompare(int slot, int channel)
{
    setup_.table->ClearCompareState(slot, channel);
}

void EqMemoryButtons::ShowLooks(int slot, int channel)
{
    FrmEditDevice* editor = setup_.host->EditorForChannel(slot, channel);
    if (!editor || channel < 0 || channel >= kChannels) {
        return;
    }
    // A memory whose channel changed since is not drawn pressed, even before
    // the next poll lets it go.
    int active = -1;
    for (int memory = 0; memory < kEqMemories; ++memory) {
        // Any reported change of the channel leaves both unpressed. If both memories were active,
        // B wins the loop.
        if (setup_.table->Active(slot, channel, memory) && !setup_.table->Changed(slot, channel)) {
            active = memory;
        }
    }
    DrawLoadButtons(*editor, channel >= kFirstOutput, active);
}

void EqMemoryButtons::PollDone(int slot)
{
    FrmEditDevice* editor = setup_.host->EditorFor(slot);
    const int channel = editor ? editor->ShownChannel() : -1;
    // Buttons are redrawn only when the editor shows a channel and the table reports a change for
    // it.
    if (channel < 0 || !setup_.table->TakeChanged(slot, channel)) {
        return;
    }
    DrawLoadButtons(*editor, channel >= kFirstOutput, -1);
}

} // namespace olvo
