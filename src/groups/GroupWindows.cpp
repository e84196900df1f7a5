/*
 * GroupWindows keeps one FrmGroupEdit per group in QPointers, which read null once a window is
 * deleted. Show creates a window on first use, puts it in the MDI area when one is set, and
 * records its position in twips in the context store. The add and edit dialogs run while the
 * session is marked busy. The remaining calls forward to ops_ or tiles_.
 */
#include "groups/GroupWindows.h"

#include "controls/SkinCommon.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "groups/FrmAddGroup.h"
#include "shell/MeterPollTimer.h"
#include "shell/ProcessorContext.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace olvo {

GroupWindows::GroupWindows(const GroupWindowsSetup& setup, DeviceTiles& tiles, PollMeters& meters, QObject* parent)
    : QObject(parent), setup_(setup), context_(*setup.context), ops_(*setup.ops), tiles_(tiles), meters_(meters)
{
}

GroupWindows::~GroupWindows()
{
    for (QPointer<FrmGroupEdit>& w : windows_) {
        if (w) {
            // In an MDI area the sub-window frame is the window's parent. Deleting the frame
            // removes the window as well, and the frame is also what is moved and shown.
            QWidget* placed = w->parentWidget() && setup_.area ? w->parentWidget() : w.data();
            delete placed;
        }
    }
}

void GroupWindows::InitGroups() { ops_.InitGroups(); }

void GroupWindows::ShowGroupWindow(int group, int32_t top, int32_t left)
{
    Show(group);
    Place(group, top, left);
}

void GroupWindows::DeleteGroup(int group) { ops_.DeleteGroup(group); }

GroupWindowSetup GroupWindows::WindowSetup()
{
    GroupWindowSetup s;
    s.ops = &ops_;
    s.session = &context_.session;
    s.relabel = &context_.language.windows;
    s.names = &context_.language.names;
    return s;
}

void GroupWindows::WindowMoved(int group, int top, int left)
{
    context_.store.groupWindowTop.at(static_cast<size_t>(group)) = top;
    context_.store.groupWindowLeft.at(static_cast<size_t>(group)) = left;
}

QString GroupWindows::LinkText(int slot) const
{
    const FrmDevice* tile = tiles_.Tile(slot);
    // Uses the tile's IP caption, or the session's address for the slot when that slot has no
    // tile.
    return tile ? tile->LabelIP()->Caption() : QString::fromStdString(context_.session.Device(slot).IpAddress);
}

void GroupWindows::HighlightTile(int slot, bool held) { tiles_.HighlightTile(slot, held); }

void GroupWindows::OpenEditor(int slot) { tiles_.Editor().OpenEditor(slot); }

FrmGroupEdit* GroupWindows::Window(int group) const
{
    // A group out of range gives null, the same as a group with no open window.
    return group >= 0 && group < kGroupCount ? windows_[static_cast<size_t>(group)].data() : nullptr;
}

FrmGroupEdit* GroupWindows::Show(int group)
{
    // Only a group in use gets a window; otherwise the result is null.
    if (!ops_.InUse(group)) {
        return nullptr;
    }
    FrmGroupEdit* window = Window(group);
    if (window == nullptr) {
        window = new FrmGroupEdit(*this, WindowSetup(), group);
        windows_[static_cast<size_t>(group)] = window;
        // Clearing the slot lets the next Show build a new window. The meter poll is invalidated
        // so it picks up the change.
        connect(window, &FrmGroupEdit::Closed, this, [this](int g) {
            windows_[static_cast<size_t>(g)] = nullptr;
            meters_.Invalidate();
        });
        connect(window, &FrmGroupEdit::Rebuilt, this, [this] { meters_.Invalidate(); });
        if (setup_.area != nullptr) {
            QMdiSubWindow* frame = setup_.area->addSubWindow(window, Qt::FramelessWindowHint);
            // Closing the frame deletes both the frame and the window it holds.
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->resize(window->size());
        } else {
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
        meters_.Invalidate();
    }
    QWidget* placed = window->parentWidget() && setup_.area ? window->parentWidget() : window;
    placed->show();
    placed->raise();
    // The position is read back after show, converted from pixels to twips and rounded with
    // Nearest.
    context_.store.groupWindowTop.at(static_cast<size_t>(group)) = Nearest(PixelsToTwips(placed->y()));
    context_.store.groupWindowLeft.at(static_cast<size_t>(group)) = Nearest(PixelsToTwips(placed->x()));
    return window;
}

void GroupWindows::Place(int group, int32_t topTwips, int32_t leftTwips)
{
    if (FrmGroupEdit* window = Window(group)) {
        QWidget* placed = window->parentWidget() && setup_.area ? window->parentWidget() : window;
        placed->move(TwipsToPixels(leftTwips), TwipsToPixels(topTwips));
        // Stores the twips that were asked for, not a read-back value, so the stored position does
        // not drift through rounding.
        context_.store.groupWindowTop.at(static_cast<size_t>(group)) = topTwips;
        context_.store.groupWindowLeft.at(static_cast<size_t>(group)) = leftTwips;
    }
}

void GroupWindows::CloseQuietly(int group)
{
    if (FrmGroupEdit* window = Window(group)) {
        window->CloseQuietly();
    }
}

bool GroupWindows::RunDialog(FrmAddGroup& dialog)
{
    // The ticks leave the devices alone while the dialog is open.
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy | BusyFlag::PollHold);
    // The busy guard lives until RunDialog returns, so the flags are held for the whole time the
    // dialog is open.
    runDialog(dialog);
    return dialog.result() == QDialog::Accepted;
}

void GroupWindows::ExecDialog(FrmAddGroup& dialog) { dialog.exec(); }

void GroupWindows::AddGroupDialog()
{
    // When every group slot is used, no dialog opens.
    if (ops_.FirstFreeGroup() < 0) {
        return;
    }
    FrmAddGroup dialog(ops_, context_.session, GroupDialogMode::NewGroup, -1, setup_.dialogParent);
    // A window opens only when OK actually filled a group.
    if (RunDialog(dialog) && dialog.FilledGroup() >= 0) {
        Show(dialog.FilledGroup());
    }
}

void GroupWindows::EditGroupDialog(int group)
{
    if (!ops_.InUse(group)) {
        return;
    }
    FrmAddGroup dialog(ops_, context_.session, GroupDialogMode::EditGroup, group, setup_.dialogParent);
    if (RunDialog(dialog)) {
        if (FrmGroupEdit* window = Window(group)) {
            // An open window is rebuilt from the edited record. If the group has no open window,
            // none is opened.
            window->InitFrmGroup();
        }
    }
}

void GroupWindows::SetMeter(int group, int member, LedPicture led, std::optional<double> widthTwips)
{
    if (FrmGroupEdit* window = Window(group)) {
        // A meter value for a group with no open window is dropped.
        window->SetMeter(member, led, widthTwips);
    }
}

} // namespace olvo
