#pragma once
// The eight group windows of the main window and the add-group dialog: the
// shell's group hooks (start-up reset, restored windows at their saved
// places, quiet close and deletion at project open and close, the new-group
// button), the settings of a group from its window, and the group meters of
// each status poll.

#include "common/Hook.h"
#include "groups/FrmGroupEdit.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QMdiArea;

namespace olvo {

class FrmAddGroup;
class ProcessorContext;
struct ShellHooks;

struct GroupWindowsSetup {
    ProcessorContext* context = nullptr;  // required
    GroupOperations* ops = nullptr;       // required
    // The windows stand in the main window's MDI area; none: windows of their own.
    QMdiArea* area = nullptr;
    QWidget* dialogParent = nullptr;
    std::function<QString(int slot)> linkText;
    std::function<void(int slot, bool held)> highlightTile = Unwired{"GroupWindowsSetup::highlightTile"};
    std::function<void(int slot)> openEditor = Unwired{"GroupWindowsSetup::openEditor"};
};

class GroupWindows : public QObject {
    Q_OBJECT
public:
    // Its hooks, for the program's wiring check.
    void AuditHooks(HookAudit& audit) const
    {
        audit.Check("GroupWindowsSetup::linkText", setup_.linkText);
        audit.Check("GroupWindowsSetup::highlightTile", setup_.highlightTile);
        audit.Check("GroupWindowsSetup::openEditor", setup_.openEditor);
        audit.Check("GroupWindows::metersInvalidated", metersInvalidated);
    }
    explicit GroupWindows(const GroupWindowsSetup& setup, QObject* parent = nullptr);
    ~GroupWindows() override;

    // Fills the shell's group hooks and the new-group button.
    void Install(ShellHooks& hooks);

    // Shows the group's window (made when missing); with a place, moves it there.
    FrmGroupEdit* Show(int group);
    void Place(int group, int32_t topTwips, int32_t leftTwips);
    FrmGroupEdit* Window(int group) const;
    void CloseQuietly(int group);
    // The new-group button: the dialog in mode 0, then the new group's window.
    void AddGroupDialog();
    // A group window's settings image: the dialog in mode 1, then the window again.
    void EditGroupDialog(int group);
    // The dialog a test answers instead of the user (it is shown modally otherwise).
    std::function<void(FrmAddGroup& dialog)> runDialog;

    // A strip's meter (the level meters' group surface).
    void SetMeter(int group, int member, LedPicture led, std::optional<double> widthTwips);
    // Windows are drawn again: the meters forget what they drew.
    std::function<void()> metersInvalidated = Unwired{"GroupWindows::metersInvalidated"};

private:
    GroupWindowSetup WindowSetup();
    bool RunDialog(FrmAddGroup& dialog);

    GroupWindowsSetup setup_;
    ProcessorContext& context_;
    GroupOperations& ops_;
    std::array<QPointer<FrmGroupEdit>, kGroupCount> windows_{};
};

} // namespace olvo
