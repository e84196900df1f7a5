/*
 * Owns the generator control and at most one generator window, held in a QPointer that becomes
 * null when the window is deleted. The constructor routes the main window's mode pop-up to
 * whichever window is open. Open creates the window, or points the existing one at another device.
 * The window's Closed signal drops the pointer and closes the control, which stops the signals it
 * started.
 */
#include "groups/GeneratorWindow.h"

#include "controls/ScreenPlacement.h"
#include "shell/PopupMenus.h"
#include "shell/ProcessorContext.h"

#include <QApplication>

namespace olvo {

GeneratorWindow::GeneratorWindow(const GeneratorOpenerSetup& setup, QObject* parent)
    : QObject(parent), setup_(setup), control_(setup.context->session)
{
    if (setup_.targets != nullptr) {
        // The pop-up choice is forwarded only while a window exists.
        setup_.targets->genModeItemSelected = [this](int index) {
            if (window_) {
                window_->GenModeItemSelected(index);
            }
        };
    }
}

GeneratorWindow::~GeneratorWindow()
{
    if (setup_.targets != nullptr) {
        // Unhooked so the menu targets no longer call into this object after it is destroyed.
        setup_.targets->genModeItemSelected = nullptr;
    }
    // If the window has already deleted itself, the QPointer is null and this deletes nothing.
    delete window_.data();
}

void GeneratorWindow::Open(int slot)
{
    // Invalid slots and absent devices open nothing.
    if (slot < 1 || slot > kMaxDevices || !setup_.context->session.Device(slot).Present) {
        return;
    }
    // The busy and poll-hold flags stay set until Open returns, covering the window's
    // construction.
    const BusyGuard busy = setup_.context->session.Busy(BusyFlag::DialogBusy | BusyFlag::PollHold);
    if (!window_) {
        // The device is set before the window is built, so the window finds it already in the
        // control.
        control_.Serve(slot);
        auto* window = new FrmNoiseGenerator(GeneratorWindowSetup{.control = &control_,
                                                                  .session = &setup_.context->session,
                                                                  .names = &setup_.context->language.names,
                                                                  .genericMenu = setup_.genericMenu,
                                                                  .menuOwner = &setup_.context->shell.menuOwner},
                                             setup_.parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &FrmNoiseGenerator::Closed, this, [this] {
            window_ = nullptr;  // it deletes itself once its close has returned
            // This runs from the window's own close, which is the point where started signals are
            // switched off.
            control_.Close();
        });
        window_ = window;
        // On the screen of the window the user works in, all of it reachable.
        const QWidget* active = QApplication::activeWindow();
        CentreOnScreen(window, active ? active->frameGeometry().center() : QPoint());
        window->show();
    } else if (control_.Device() != slot) {
        // Switching devices does not stop signals started on the previous device; they keep
        // running until the window closes.
        control_.Serve(slot);
    }
    // A new window and an existing one are both brought to the front.
    window_->raise();
    window_->activateWindow();
}

void GeneratorWindow::EditorLeft(int slot)
{
    // Only the window serving this slot closes; leaving any other device has no effect.
    if (window_ && control_.Serves(slot)) {
        Close();
    }
}

void GeneratorWindow::Close()
{
    if (window_) {
        window_->close();
    }
}

void GeneratorWindow::SetMeter(double db, bool clip)
{
    if (window_) {
        window_->SetMeter(db, clip);
    }
}

void GeneratorWindow::SetEnabled(bool enabled)
{
    if (window_) {
        window_->setEnabled(enabled);
    }
}

} // namespace olvo
