#pragma once
// The windows the device editor opens for the device it shows: the settings
// window on a page, the password prompt of an access button, the unlock
// dialog of a device that has locked itself; and the usage lock's answer to
// the editor's question whether its device reports itself locked.

#include "common/Hook.h"
#include "editor/EditorParts.h"

#include <functional>

class QWidget;

namespace olvo {

class DeviceUsageLock;
class GroupOperations;
class PasswordThrottle;
class ProcessorContext;

struct AccessWindowsSetup {
    ProcessorContext* context = nullptr;   // required
    DeviceUsageLock* usageLock = nullptr;  // required
    GroupOperations* groups = nullptr;     // required
    PasswordThrottle* throttle = nullptr;  // required
    // The window the dialogs belong to (the editor; null while it is closed).
    std::function<QWidget*()> parent = Unwired{"AccessWindowsSetup::parent"};
    // The tool button of a prompt's mode, which the prompt is placed under.
    std::function<QWidget*(int mode)> promptAnchor = Unwired{"AccessWindowsSetup::promptAnchor"};
};

class AccessWindows final : public EditorAccess {
public:
    explicit AccessWindows(const AccessWindowsSetup& setup);

    // Modal; the meter-and-poll tick goes on meanwhile, so that the window
    // follows changes made on the device.
    void ShowSettings(int slot, int page) override;
    // Mode 0 GUI lock, 10 panel lock, 1 administrator login; with the
    // administrator logged in, mode 1 logs out at once without a prompt.
    void ShowPasswordPrompt(int slot, int mode) override;
    void ShowUnlockDialog(int slot) override;
    bool DeviceReportsLocked(int slot) override;

private:
    QWidget* Parent() const;

    AccessWindowsSetup setup_;
};

} // namespace olvo
