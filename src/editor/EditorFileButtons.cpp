/*
 * Handles the editor's file buttons by passing work to ChannelFiles. Every click first checks the
 * slot. It then holds the dialog-busy guard for the rest of the call and passes the channel the
 * view shows for that slot. A preset click must also be on an output page and pass the preset
 * lock. A program load turns the path stored through FileChosen into the title suffix.
 * ConnectFileButtons binds the form's pictures to these handlers and reads the slot at click time.
 */
#include "editor/EditorFileButtons.h"

#include "channel/ChannelFiles.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "device/DeviceNames.h"
#include "editor/EditorForm.h"
#include "editor/FrmEditDevice.h"
#include "shell/ProcessorContext.h"

#include <QFileInfo>

namespace olvo {

namespace {

constexpr int kChannelPresetLock = 13;

// Slot 0 and any slot from kDeviceSlots up are refused, so each handler returns without touching a
// file.
bool ValidSlot(int slot) { return slot >= 1 && slot < kDeviceSlots; }


template <typename C, size_t N>
void OnClick(const Items<C, N>& items, int item, QObject* owner, std::function<void()> action)
{
    // Empty items get no connection. With owner as the Qt context object, the connection ends when
    // owner is destroyed.
    if (C* control = ItemOf(items, item)) {
        QObject::connect(control, &SkinLabel::Clicked, owner, std::move(action));
    }
}

} // namespace

EditorFileButtons::EditorFileButtons(ProcessorContext& context, ChannelFiles& files, const EditorState& state,
                                     std::function<void()> resetPlotCursor,
                                     std::function<void(int, const QString&)> programLoaded)
    : context_(context), files_(files), state_(state), resetPlotCursor_(std::move(resetPlotCursor)),
      programLoaded_(std::move(programLoaded))
{
}

int EditorFileButtons::Channel(int slot) const { return context_.view.EditorChannel(slot); }

void EditorFileButtons::SaveEqClick(int slot, int index)
{
    if (!ValidSlot(slot)) {
        return;
    }
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    files_.SaveEqFile(slot, Channel(slot), index % 2);
}

void EditorFileButtons::LoadEqClick(int slot, int index)
{
    if (!ValidSlot(slot)) {
        return;
    }
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    // index % 2 folds the four load items onto two kinds: item 2 gives 0 (PEQ bands) and item 3
    // gives 1 (target bands).
    files_.LoadEqFile(slot, Channel(slot), index % 2);
}

void EditorFileButtons::SaveFirClick(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    files_.SaveFirFile(slot, Channel(slot));
}

void EditorFileButtons::PresetClick(int slot, int index)
{
    if (!ValidSlot(slot)) {
        return;
    }
    const int page = context_.view.EditorPage(slot);
    // Only pages 4 to 11 pass, the same range that ShowOutputPresetName accepts; any other page
    // ignores the click.
    if (page < 4 || page > 11) {
        return;
    }
    const DeviceImages& images = context_.session.Images();
    // The preset is blocked only when kChannelPresetLock reads exactly 1 and admin access for this
    // slot is anything but 1.
    if (IsFunctionLocked(images, slot, kChannelPresetLock) == 1 &&
        HasAdminAccess(images, context_.passwords, slot) != 1) {
        // Language index 1 joins the three words with no space; every other language uses one
        // space.
        const QString blank = GetLanguageIndex() == 1 ? QString() : QStringLiteral(" ");
        ShowMessage(Text("StrFunctionLoackedlc"), Text("StrOUTPUT") + blank + Text("StrCHANNEL") + blank + Text("StrPRESET"),
                    MessageIcon::Exclamation);
        return;
    }
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    // The cursor reset happens for any index; only 0 and 1 go on to a file call.
    resetPlotCursor_();
    if (index == 0) {
        files_.LoadChannelPreset(slot, Channel(slot));
    } else if (index == 1) {
        files_.SaveChannelPreset(slot, Channel(slot));
    }
}

void EditorFileButtons::LoadProgram(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    // Cleared first so that a path from an earlier dialog can't name this load; only a path stored
    // through FileChosen during the load reaches the title.
    chosen_.clear();
    if (files_.LoadProgramFile(slot)) {
        // The title names the file the program came from.
        QString name = QFileInfo(chosen_).fileName();
        // Leading spaces are dropped: a file named "  live" gives the caption " - live".
        while (name.startsWith(QLatin1Char(' '))) {
            name.remove(0, 1);
        }
        programLoaded_(slot, QStringLiteral(" - ") + name);
    }
}

void EditorFileButtons::SaveProgram(int slot, const ProgramExport* exported)
{
    if (ValidSlot(slot)) {
        files_.SaveProgramFile(slot, exported);
    }
}

void ShowOutputPresetName(EditorForm& f, const DeviceImages& images, int slot, int channel)
{
    if (channel < 4 || channel > 11 || !f.LabelNameOutChn) {
        return;
    }
    // Reads row channel − 4 of the output label table, so channel 4 reads row 0 and channel 11
    // reads row 7. Bit 0 of the flags marks a name and bit 1 the changed mark.
    const uint8_t flags = images.Parameters(slot).Cell(param::OutputLabels, channel - 4, 0);
    const bool named = GetBit(0, flags) == 1;
    const QString name = named ? QString::fromLatin1(GetOutputLabelText(images, slot, channel)) : QString();
    f.LabelNameOutChn->SetCaption(name);
    f.LabelNameOutChn->setToolTip(name);
    if (f.Label9) {
        // The isHidden check keeps the mark off whenever the lock pass has hidden the name label.
        f.Label9->setVisible(named && GetBit(1, flags) == 1 && !f.LabelNameOutChn->isHidden());
    }
}

void ConnectFileButtons(EditorForm& f, QObject* owner, EditorFileButtons& buttons, const std::function<int()>& slot)
{
    for (int k = 0; k < 2; ++k) {
        // buttons is held by reference and must outlive the connections; slot is copied into each
        // lambda.
        OnClick(f.ImageSaveEQ, k, owner, [&buttons, slot, k] { buttons.SaveEqClick(slot(), k); });
        // Both FIR save pictures run the same handler with no item.
        OnClick(f.ImageSaveFirFix, k, owner, [&buttons, slot] { buttons.SaveFirClick(slot()); });
        OnClick(f.ImageBtnPreset, k, owner, [&buttons, slot, k] { buttons.PresetClick(slot(), k); });
    }
    for (int k = 0; k < 4; ++k) {
        OnClick(f.ImageLoadEQ, k, owner, [&buttons, slot, k] { buttons.LoadEqClick(slot(), k); });
    }
}

} // namespace olvo
