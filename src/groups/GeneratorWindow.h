#pragma once
// The one signal generator window: opened (or switched to another device, or
// brought to the front) by the editor's generator button for the device the
// editor shows, closed when that editor lets the device go, and its started
// signals stopped when it closes or the program ends.

#include "common/Hook.h"
#include "groups/FrmNoiseGenerator.h"

#include <QObject>
#include <QPointer>

namespace olvo {

class ProcessorContext;
struct MenuTargets;

struct GeneratorOpenerSetup {
    ProcessorContext* context = nullptr;  // required
    QWidget* parent = nullptr;            // the main window
    std::function<QMenu*()> genericMenu = Unwired{"GeneratorOpenerSetup::genericMenu"};
    MenuTargets* targets = nullptr;       // the generator's mode choice joins them
};

class GeneratorWindow : public QObject {
    Q_OBJECT
public:
    explicit GeneratorWindow(const GeneratorOpenerSetup& setup, QObject* parent = nullptr);
    ~GeneratorWindow() override;

    // The editor's generator button while the editor shows `slot`.
    void Open(int slot);
    // The editor let the device go: the window serving it closes.
    void EditorLeft(int slot);
    void Close();
    // The program ends: the signals the window started stop.
    void StopStarted() { control_.StopStarted(); }

    FrmNoiseGenerator* Window() const { return window_.data(); }
    GeneratorControl& Control() { return control_; }
    // The device the window serves; 0 while it is closed.
    int Device() const { return window_ ? control_.Device() : 0; }
    void SetMeter(double db, bool clip);
    void SetEnabled(bool enabled);

private:
    GeneratorOpenerSetup setup_;
    GeneratorControl control_;
    QPointer<FrmNoiseGenerator> window_;
};

} // namespace olvo
