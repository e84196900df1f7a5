/*
 * Routes the editor's tool bar clicks and its identify button to the actions and windows they
 * start, always for the device slot the editor shows. Click checks the slot, drops the plot cursor
 * and holds one busy guard while Act picks the item. Each item first applies its own guard (a user
 * lock, an offline device, a link that is not the LAN) and refuses with a message, or it hands
 * over to the part that owns the window. Store, recall and login end by offering the program
 * password. Factory recall runs here, on the device when it is active and in the program's own
 * image otherwise, and then the editor is shown again.
 */
#include "editor/EditorToolBar.h"

#include "channel/ChannelFiles.h"
#include "channel/WholeApply.h"
#include "controls/SkinCommon.h"
#include "device/FactoryRecords.h"
#include "editor/EditorFileButtons.h"
#include "editor/EditorParts.h"
#include "editor/FrmEditDevice.h"
#include "shell/ProcessorContext.h"

namespace olvo {

namespace {

// Identify caption colours: orange while the button is held, silver once it is released.
const QColor kEngagedOrange{255, 128, 0};
const QColor kIdleSilver{192, 192, 192};

// Bit numbers of the user-mode lock mask, as passed to IsUserFunctionLocked and IsFunctionLocked;
// the export bit also guards backup.
constexpr int kStoreLock = 8;
constexpr int kFactoryRecallLock = 9;
constexpr int kExportLock = 12;
// Used both as the switch case and as the ImageBtn index that gets the wait cursor during the
// recall.
constexpr int kFactoryRecallItem = 14;
// Modes passed to ShowPasswordPrompt; the panel lock mode also decides which settings byte
// PasswordWindow watches.
constexpr int kGuiLockMode = 0;
constexpr int kLoginMode = 1;
constexpr int kPanelLockMode = 10;

// Slots here run from 1 to kMaxDevices; 0 and anything above are dropped before any guard is
// taken.
bool ValidSlot(int slot) { return slot >= 1 && slot <= kMaxDevices; }

// Title and text are language keys translated through Text; the icon is Exclamation unless the
// caller picks another.
void Refuse(const char* text, const char* title, MessageIcon icon = MessageIcon::Exclamation)
{
    ShowMessage(Text(text), Text(title), icon);
}

// True only when the Yes/No box returns kMessageYes; any other way of closing it counts as No.
bool Confirmed(const QString& text, const char* title)
{
    return ShowMessage(text, Text(title), MessageIcon::None, MessageButtons::YesNo) == kMessageYes;
}

} // namespace

EditorToolBar::EditorToolBar(const EditorToolBarSetup& setup)
    : context_(*setup.context), parts_(*setup.parts), files_(*setup.files),
      apply_(*setup.apply), editorFor_(setup.editorFor)
{
}

// A lock counts only when its bit reads 1 and AdminFlag is not exactly 1; an AdminFlag of 0, or of
// any other value, leaves the lock in force.
bool EditorToolBar::LockedForUser(int slot, int bit) const
{
    return IsUserFunctionLocked(context_.session.Images(), slot, bit) == 1 && context_.session.Work(slot).AdminFlag != 1;
}

// When editorFor_ gives nullptr, because no editor shows this slot, nothing is redrawn.
void EditorToolBar::Refresh(int slot)
{
    if (FrmEditDevice* editor = editorFor_(slot)) {
        editor->SettingsChanged(slot);
    }
}

void EditorToolBar::Click(int slot, int item)
{
    if (!ValidSlot(slot)) {
        return;
    }
    // Runs before the guard and before Act, so even an item that refuses drops the plot's
    // highlighted band.
    parts_.plot.ResetPlotCursor();
    // The guard lives until Click returns, so the poll hold and the dialog busy flag cover every
    // window Act opens, however the item ends.
    const BusyGuard busy = context_.session.Busy(BusyFlag::PollHold | BusyFlag::DialogBusy);
    Act(slot, item);
}

void EditorToolBar::Act(int slot, int item)
{
    // Read once here; items 12, 17 and 18 decide on its Link and Active fields.
    const DeviceRecord& device = context_.session.Device(slot);
    switch (item) {
    case 0:
        files_.LoadProgram(slot);
        break;
    case 1:
        SaveProgram(slot);
        break;
    case 2:
        if (LockedForUser(slot, kStoreLock)) {
            Refuse("StrFunctionLoackedlc", "StrStoreProgram");
            break;
        }
        // Mode 1 stores and mode 0 recalls (case 3); only storing is checked against the store
        // lock.
        StoreOrRecall(slot, 1);
        break;
    case 3:
        StoreOrRecall(slot, 0);
        break;
    case 4:
        PasswordWindow(slot, kGuiLockMode);
        break;
    case 5:
        Administrator(slot);
        break;
    case 6:
        parts_.maintenance.ShowAbout(slot);
        break;
    case 7:
        parts_.surroundings.ShowGenerator(slot);
        break;
    case 12:
        if (device.Link != LinkType::Lan) {
            Refuse("StrFunctionavailableinTCPIPmodeonly", "StrFirmwareUpdate", MessageIcon::Information);
        } else {
            parts_.maintenance.ShowFirmwareUpdate(slot);
        }
        break;
    case 13: {
        // The poll goes on while the settings window is up: it shows what the device changes.
        const BusyGuard polling = context_.session.Busy(BusyFlag::PollHold, false);
        parts_.access.ShowSettings(slot, kSettingsFirstPage);
        break;
    }
    case kFactoryRecallItem:
        FactoryRecall(slot);
        break;
    case 15:
        PasswordWindow(slot, kPanelLockMode);
        break;
    case 16:
        parts_.surroundings.ShowCopyDialog(slot);
        break;
    case 17:
        if (!device.Active) {
            Refuse("StrCantrestoreDeviceoffline", "StrRestorelc");
        } else {
            parts_.maintenance.ShowRestore(slot);
        }
        break;
    case 18:
        if (!device.Active) {
            Refuse("StrCantbackupdeviceoffline", "StrBackuplc");
        } else if (context_.session.Work(slot).AdminFlag == 0 &&
                   IsUserFunctionLocked(context_.session.Images(), slot, kExportLock) == 1) {
            Refuse("StrCantBackuplockedfunction", "StrBackuplc");
        } else {
            parts_.maintenance.ShowBackup(slot);
        }
        break;
    default:
        break;  // item 8 and the numbers without an item
    }
}

void EditorToolBar::SaveProgram(int slot)
{
    // A plain user saves with nullptr, meaning no password or locks are chosen, but only while the
    // export bit of the function mask is clear; this uses IsFunctionLocked, not the user-mode
    // check.
    if (context_.session.Work(slot).AdminFlag == 0) {
        if (IsFunctionLocked(context_.session.Images(), slot, kExportLock) == 1) {
            Refuse("StrThecurrentprogramcantbeexported", "strSavelc");
            return;
        }
        files_.SaveProgram(slot, nullptr);
        return;
    }
    // The administrator chooses the file's password and locks first; a
    // cancelled choice saves nothing.
    const std::optional<ProgramExport> exported = parts_.programs.ShowExport(slot);
    if (exported) {
        files_.SaveProgram(slot, &*exported);
    }
}

void EditorToolBar::StoreOrRecall(int slot, int mode)
{
    parts_.programs.ShowStore(slot, mode);
    OfferProgramPassword(slot);
}

// The lock byte is read before the window opens so that the GUI lock case can tell whether the
// window changed it.
void EditorToolBar::PasswordWindow(int slot, int mode)
{
    const SettingsFieldId lock = mode == kPanelLockMode ? SettingsFieldId::PanelLock : SettingsFieldId::GuiLock;
    const uint8_t before = context_.session.Settings(slot).At(lock);
    parts_.access.ShowPasswordPrompt(slot, mode);
    // The panel lock's look follows its byte whatever the window did; the
    // GUI lock lays the editor out again only when it changed.
    if (mode == kPanelLockMode || context_.session.Settings(slot).At(lock) != before) {
        Refresh(slot);
    }
}

void EditorToolBar::Administrator(int slot)
{
    // Any nonzero AdminFlag counts as logged in; clearing the word lets the editor's
    // WorkWordChanged handler redraw the locks.
    if (context_.session.Work(slot).AdminFlag != 0) {
        // Logging out needs no window; the editor follows the flag.
        context_.session.SetWorkWord(slot, WorkWord::AdminFlag, 0, 0);
        return;
    }
    parts_.access.ShowPasswordPrompt(slot, kLoginMode);
    // The prompt was cancelled or the password refused: the flag is still 0 and nothing is
    // redrawn.
    if (context_.session.Work(slot).AdminFlag == 0) {
        return;
    }
    // The program password is offered only for AdminFlag 1; other nonzero values just redraw the
    // editor.
    if (context_.session.Work(slot).AdminFlag == 1) {
        OfferProgramPassword(slot);
    }
    Refresh(slot);
}

void EditorToolBar::OfferProgramPassword(int slot)
{
    const DeviceSession& session = context_.session;
    const ParameterRecord& program = session.Parameters(slot);
    // The program carries locks when either of the two lock-mask bytes is nonzero.
    const bool locks = program.Elem(param::ProgramLockMask, 0) != 0 || program.Elem(param::ProgramLockMask, 1) != 0;
    // All three must hold before the question appears: AdminFlag is 1, HasAdminAccess returns 0,
    // and the program has locks.
    if (session.Work(slot).AdminFlag != 1 || HasAdminAccess(session.Images(), context_.passwords, slot) != 0 || !locks) {
        return;
    }
    if (Confirmed(Text("StrPleaseinserttheprogrampassword") + QStringLiteral("\r\n") + Text("Strdoyouwanttocontinue"),
                  "StrProgramLockedLc")) {
        parts_.programs.ShowProgramPassword(slot);
    }
}

void EditorToolBar::FactoryRecall(int slot)
{
    DeviceSession& session = context_.session;
    if (LockedForUser(slot, kFactoryRecallLock)) {
        Refuse("StrFunctionLoackedlc", "StrRecallFactoryProgramlc");
        return;
    }
    if (!Confirmed(Text("StrThesystemwilloverwritethecurrentsettings") + QStringLiteral(", ") +
                       Text("Strdoyouwanttocontinue"),
                   "StrRecallFactoryProgramlc")) {
        return;
    }
    // The editor may be absent (nullptr); the wait cursor goes on its factory recall button only
    // when an editor shows this slot.
    FrmEditDevice* editor = editorFor_(slot);
    if (editor) {
        editor->ImageBtn[kFactoryRecallItem]->setCursor(Qt::WaitCursor);
    }
    if (session.Device(slot).Active) {
        // The device takes its factory program; what it holds then is read back.
        DeviceTransfer transfer = session.BeginTransfer(slot, kFromRecall);
        transfer.Command(kCmdFactoryProgram);
        transfer.ReadParameterRecord();
        for (int i = 0; i < session.Devices().GetInputCount(slot); ++i) {
            transfer.ReadChannelFir(i);
        }
        for (int o = 0; o < session.Devices().GetOutputCount(slot); ++o) {
            transfer.ReadChannelFir(kFirstOutputChannel + o);
        }
        transfer.End();
    } else {
        // Off line the program builds the factory program itself, keeping
        // what the device's recall options keep, and every channel's EQ flat.
        const ParameterRecord& current = session.Parameters(slot);
        // A copy of the current record, so that KeepOnRecall can carry chosen fields from current
        // into factory after the factory values are written.
        ParameterRecord factory = current;
        BuildFactoryParameters(session.Device(slot).ModelCode, factory);
        KeepOnRecall(current, factory, session.Settings(slot).At(SettingsFieldId::RecallMode));
        // The batch object lives to the end of this branch, covering the image replacement and
        // every EQ reset.
        const ChangeBatch batch = session.BatchChanges();
        // Marked kFromRecall, the same source the online path uses, so listeners handle both paths
        // as a recall.
        session.ReplaceImages(slot, kFromRecall, ImageSet{.parameters = factory});
        // Every one of kMaxChannels channels is reset, not only those the device reports.
        for (int c = 0; c < kMaxChannels; ++c) {
            session.ResetChannelEq(slot, c);
        }
    }
    apply_.ApplyRecalledProgram(slot);
    // Looked up again after the apply rather than reusing the earlier pointer; the title and
    // cursor change only if an editor shows the slot now.
    editor = editorFor_(slot);
    if (editor) {
        editor->ShowProgramTitle(slot);
        editor->ImageBtn[kFactoryRecallItem]->unsetCursor();
    }
}

void EditorToolBar::IdentifyDown(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    // The shell-wide flag is set before the command goes out and is cleared only by IdentifyUp.
    context_.shell.identifyHeld = true;
    if (FrmEditDevice* editor = editorFor_(slot)) {
        editor->LblButtonIdentify->SetTextColour(kEngagedOrange);
    }
    parts_.surroundings.HighlightTile(slot, true);
    // One command per press; holding the button longer sends nothing more.
    context_.session.SendCommand(slot, kCmdIdentifyBlink, DeviceParams{});
}

void EditorToolBar::IdentifyUp(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    if (FrmEditDevice* editor = editorFor_(slot)) {
        editor->LblButtonIdentify->SetTextColour(kIdleSilver);
    }
    parts_.surroundings.HighlightTile(slot, false);
    context_.shell.identifyHeld = false;
}

void ConnectToolBar(EditorForm& f, QObject* owner, EditorToolBar& bar, const std::function<int()>& slot)
{
    // Each ImageBtn index becomes its item number; null entries are skipped, so those items never
    // fire.
    for (int item = 0; item < static_cast<int>(f.ImageBtn.size()); ++item) {
        if (SkinLabel* image = f.ImageBtn[static_cast<size_t>(item)]) {
            // The lambda keeps a reference to bar, so bar must outlive the owner's connections;
            // slot is copied and called at click time, so the click reaches the device shown at
            // that moment.
            QObject::connect(image, &SkinLabel::Clicked, owner, [&bar, slot, item] { bar.Click(slot(), item); });
        }
    }
    // Press and release go to separate entry points; the mouse buttons, modifiers and position are
    // ignored.
    QObject::connect(f.ImageButtonIdentify, &SkinLabel::MouseDown, owner,
                     [&bar, slot](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { bar.IdentifyDown(slot()); });
    QObject::connect(f.ImageButtonIdentify, &SkinLabel::MouseUp, owner,
                     [&bar, slot](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { bar.IdentifyUp(slot()); });
}

} // namespace olvo
