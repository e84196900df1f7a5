#pragma once
// The start-up splash window: measures the screen, keeps the locale's decimal
// separator and the version texts, builds the program's paths and folders,
// and two seconds later shows the main window and opens the restored tiles
// and group windows.

#include "common/Hook.h"
#include "shell/ProcessorContext.h"
#include "shell/ShellHooks.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace olvo {

class MDIFrmMain;

constexpr int kSplashDelay = 2000;

class FrmSplash : public QWidget {
    Q_OBJECT
public:
    // Its hooks, for the program's wiring check.
    void AuditHooks(HookAudit& audit) const
    {
        audit.Check("FrmSplash::showMainWindow", showMainWindow);
        audit.Check("FrmSplash::endProgram", endProgram);
    }
    FrmSplash(ProcessorContext& context, ShellHooks& hooks, QWidget* parent = nullptr);

    // The load: sizes, locale, paths, folders; starts Timer1.
    void FormLoad();
    // Timer1's tick. `showMain` loads and shows the main window; it returns
    // false when the program must end.
    void Timer1Tick();

    // Loads and shows the main window; false when its load failed.
    std::function<bool()> showMainWindow = Unwired{"FrmSplash::showMainWindow"};
    // Called when the program must end after a failed start.
    std::function<void()> endProgram = Unwired{"FrmSplash::endProgram"};

    QTimer* Timer1() const { return timer1_; }

    // The size of the window in twips for a screen of `dpi` pixels per inch.
    static QSize SizeInTwips(int dpi);

private:
    ProcessorContext& context_;
    ShellHooks& hooks_;
    QTimer* timer1_;
    QLabel* versionLabel_ = nullptr;
};

} // namespace olvo
