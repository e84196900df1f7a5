#pragma once
// The start-up splash window: measures the screen, keeps the locale's decimal
// separator and the version texts, builds the program's paths and folders,
// and two seconds later shows the main window and opens the restored tiles
// and group windows.

#include "shell/ProcessorContext.h"
#include "shell/ShellParts.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace olvo {

class MDIFrmMain;

constexpr int kSplashDelay = 2000;

class FrmSplash : public QWidget {
    Q_OBJECT
public:
    FrmSplash(ProcessorContext& context, const ShellParts& parts, QWidget* parent = nullptr);

    // The load: sizes, locale, paths, folders; starts Timer1.
    void FormLoad();
    // Timer1's tick: the program loads and shows the main window, or ends
    // when that fails.
    void Timer1Tick();

    QTimer* Timer1() const { return timer1_; }

    // The size of the window in twips for a screen of `dpi` pixels per inch.
    static QSize SizeInTwips(int dpi);

private:
    ProcessorContext& context_;
    ShellParts parts_;
    QTimer* timer1_;
    QLabel* versionLabel_ = nullptr;
};

} // namespace olvo
