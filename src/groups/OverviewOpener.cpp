/*
 * Opens a device's overview modally and looks after its per-device view record. The constructor
 * zeroes a slot's record whenever the session replaces that device's image from factory. Show
 * builds the window on the stack around that record and runs it through runWindow, routing the
 * plot-type menu to it only while it runs.
 */
#include "groups/OverviewOpener.h"

#include "groups/FrmViewAll.h"
#include "shell/PopupMenus.h"
#include "shell/ProcessorContext.h"

namespace olvo {

OverviewOpener::OverviewOpener(const OverviewOpenerSetup& setup, QObject* parent) : QObject(parent), setup_(setup)
{
    ProcessorContext& context = *setup_.context;
    // The lambda keeps the context's address, so the context must outlive this object. Zeroed
    // shown words make the next opening show only the editor's channel.
    connect(&context.session, &DeviceSession::ImageReplaced, this, [&context](int slot, int, int source) {
        if (source == kFromFactory && slot >= 0 && slot < kDeviceSlots) {
            context.store.views[static_cast<size_t>(slot)].fill(0);
        }
    });
}

void OverviewOpener::ExecWindow(FrmViewAll& window) { window.exec(); }

void OverviewOpener::Show(int slot, QWidget* parent)
{
    ProcessorContext& context = *setup_.context;
    if (slot < 1 || slot > kMaxDevices || !context.session.Device(slot).Present) {
        return;
    }
    FrmViewAll window(OverviewSetup{.session = &context.session,
                                    .names = &context.language.names,
                                    .view = &context.store.views[static_cast<size_t>(slot)],
                                    .plotMenu = setup_.plotMenu,
                                    .menuOwner = &context.shell.menuOwner,
                                    .icon = setup_.icon},
                      slot, context.view.EditorChannel(slot), parent);
    if (setup_.targets != nullptr) {
        // The target captures the stack window by reference, so it is cleared once runWindow
        // returns, before the window is destroyed.
        setup_.targets->plotViewAllSelected = [&window](int index) { window.Plot()->PlotMenuItemSelected(index); };
    }
    runWindow(window);
    if (setup_.targets != nullptr) {
        setup_.targets->plotViewAllSelected = nullptr;
    }
}

} // namespace olvo
