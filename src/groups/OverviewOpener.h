#pragma once
// Opens the overview of the editor's device modally (the plot panel's view
// button) with the main window's plot-type menu routed to its plot, and
// clears a device's overview choice when the device is reset to factory.

#include "common/Hook.h"
#include <QIcon>
#include <QObject>

#include <functional>

class QMenu;
class QWidget;

namespace olvo {

class FrmViewAll;
class ProcessorContext;
struct MenuTargets;

struct OverviewOpenerSetup {
    ProcessorContext* context = nullptr;  // required
    std::function<QMenu*()> plotMenu = Unwired{"OverviewOpenerSetup::plotMenu"};
    MenuTargets* targets = nullptr;
    QIcon icon;
};

class OverviewOpener : public QObject {
    Q_OBJECT
public:
    explicit OverviewOpener(const OverviewOpenerSetup& setup, QObject* parent = nullptr);

    // Shows the overview of the device until the user closes it.
    void Show(int slot, QWidget* parent);
    // The dialog a test drives instead of the user.
    // The class sets it itself: the window's own exec().
    std::function<void(FrmViewAll& window)> runWindow = &OverviewOpener::ExecWindow;

private:
    static void ExecWindow(FrmViewAll& window);
    OverviewOpenerSetup setup_;
};

} // namespace olvo
