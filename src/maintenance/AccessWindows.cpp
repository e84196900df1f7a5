/*
 * Opens the device editor's modal windows for one slot, using the session, usage lock, group
 * operations and throttle handed over in AccessWindowsSetup. The settings window and the password
 * prompt open only for a slot in 1..kMaxDevices whose device is present.
 */
#include "maintenance/AccessWindows.h"

#include "editor/FrmEditDevice.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/FrmDevLockPwd.h"
#include "maintenance/FrmPwd.h"
#include "maintenance/FrmSettings.h"
#include "shell/ProcessorContext.h"

namespace olvo {

AccessWindows::AccessWindows(const AccessWindowsSetup& setup) : setup_(setup) {}

QWidget* AccessWindows::Parent() const { return setup_.parent(); }

void AccessWindows::ShowSettings(int slot, int page)
{
    DeviceSession& session = setup_.context->session;
    if (slot < 1 || slot > kMaxDevices || !session.Device(slot).Present) {
        return;
    }
    // The dialog-busy flag is held for the whole modal run and released when the guard leaves
    // scope on return.
    const BusyGuard busy = session.Busy(BusyFlag::DialogBusy);
    FrmSettings window(SettingsWindowSetup{.context = setup_.context,
                                           .usageLock = setup_.usageLock,
                                           .groups = setup_.groups,
                                           .throttle = setup_.throttle},
                       slot, Parent());
    // The requested page is selected before exec.
    window.LblSetupClick(page);
    window.exec();
}

void AccessWindows::ShowPasswordPrompt(int slot, int mode)
{
    DeviceSession& session = setup_.context->session;
    if (slot < 1 || slot > kMaxDevices || !session.Device(slot).Present) {
        return;
    }
    const auto prompt = static_cast<PasswordPromptMode>(mode);
    // Any other mode value opens nothing.
    if (prompt != PasswordPromptMode::GuiLock && prompt != PasswordPromptMode::AdminLogin &&
        prompt != PasswordPromptMode::PanelLock) {
        return;
    }
    // Logging out only clears the AdminFlag work word; no window is shown.
    if (prompt == PasswordPromptMode::AdminLogin && session.Work(slot).AdminFlag != 0) {
        session.SetWorkWord(slot, WorkWord::AdminFlag, 0, 0);
        return;
    }
    FrmPwd window(PasswordPromptSetup{.session = &session, .throttle = setup_.throttle}, slot, prompt, Parent());
    window.PlaceUnder(setup_.promptAnchor(mode));
    window.exec();
}

void AccessWindows::ShowUnlockDialog(int slot)
{
    // Unlike the other windows, no slot or presence check is made here.
    FrmDevLockPwd window(*setup_.usageLock, *setup_.throttle, slot, Parent());
    window.exec();
}

bool AccessWindows::DeviceReportsLocked(int slot) { return setup_.usageLock->ReportsLocked(slot); }

} // namespace olvo
