#pragma once
// The eight group windows of the main window and the add-group dialog: the
// shell's groups (start-up reset, restored windows at their saved
// places, quiet close and deletion at project open and close, the new-group
// button), the settings of a group from its window, and the group meters of
// each status poll. A strip reaches its device's tile and editor through the
// device tiles.

#include "groups/FrmGroupEdit.h"
#include "shell/ShellParts.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QMdiArea;

namespace olvo {

class DeviceTiles;
class FrmAddGroup;
class PollMeters;
class ProcessorContext;

struct GroupWindowsSetup {
    ProcessorContext* context = nullptr;  // required
    GroupOperations* ops = nullptr;       // required
    // The windows stand in the main window's MDI area; none: windows of their own.
    QMdiArea* area = nullptr;
    QWidget* dialogParent = nullptr;
};

class GroupWindows : public QObject, public ShellGroups {
    Q_OBJECT
public:
    // The meters draw the group strips again when a window is rebuilt.
    GroupWindows(const GroupWindowsSetup& setup, DeviceTiles& tiles, PollMeters& meters, QObject* parent = nullptr);
    ~GroupWindows() override;

    // The shell's groups and the new-group button.
    void InitGroups() override;
    void ShowGroupWindow(int group, int32_t top, int32_t left) override;
    void CloseGroupWindow(int group) override { CloseQuietly(group); }
    void DeleteGroup(int group) override;
    void ShowAddGroupDialog() override { AddGroupDialog(); }

    // Shows the group's window (made when missing); with a place, moves it there.
    FrmGroupEdit* Show(int group);
    void Place(int group, int32_t topTwips, int32_t leftTwips);
    FrmGroupEdit* Window(int group) const;
    void CloseQuietly(int group);
    // The new-group button: the dialog in mode 0, then the new group's window.
    void AddGroupDialog();
    // A group window's settings image: the dialog in mode 1, then the window again.
    void EditGroupDialog(int group);
    // The title bar dragged: the window's new top and left in twips.
    void WindowMoved(int group, int top, int left);
    // The device's link text as its tile shows it (its address without a tile).
    QString LinkText(int slot) const;
    // A strip held down marks its device's tile until it is released.
    void HighlightTile(int slot, bool held);
    void OpenEditor(int slot);
    // The dialog a test answers instead of the user.
    // The class sets it itself: the dialog's own exec().
    std::function<void(FrmAddGroup& dialog)> runDialog = &GroupWindows::ExecDialog;

    // A strip's meter (the level meters' group surface).
    void SetMeter(int group, int member, LedPicture led, std::optional<double> widthTwips);

private:
    static void ExecDialog(FrmAddGroup& dialog);
    GroupWindowSetup WindowSetup();
    bool RunDialog(FrmAddGroup& dialog);

    GroupWindowsSetup setup_;
    ProcessorContext& context_;
    GroupOperations& ops_;
    DeviceTiles& tiles_;
    PollMeters& meters_;
    std::array<QPointer<FrmGroupEdit>, kGroupCount> windows_{};
};

} // namespace olvo
