#pragma once
// The wizard's settings window, opened modally from the tool bar. Its one
// page, PLOT, holds:
// - the eleven trace colours: the user picks colours into a working copy;
//   once a second the window compares the copy with the colours in use and
//   lets the Apply button blink while they differ. Apply (after a question)
//   puts the copy into use in every plot and saves it to the trace colour
//   file; Cancel (after a question) throws it away; Reset fills the copy
//   with the default colours;
// - the plot layout reset (after a question): the default trace order and
//   visibility of the calculation and listen plots, written to their trace
//   files at once.
// Closing drops a pending copy without a question.

#include "common/Hook.h"
#include "wizard/plots/TraceCatalog.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QTimer;

namespace olvo {
class SkinLabel;
class UCButton;
} // namespace olvo

namespace olvo::wizard {

class TraceColorState;

// The system's colour dialog over `parent`.
std::optional<QColor> ChooseColorFromSystem(QWidget* parent);

// What the window reaches of the wizard.
struct SettingsWindowSetup {
    TraceColorState* colours = nullptr;
    // Where Apply saves the colours ("AEQ/Tmp/TraceColor.tmp").
    QString colourFile;
    // The plot layout reset: the calculation and listen plots' defaults,
    // then their trace files.
    std::function<void()> resetTraceLayout = Unwired{"SettingsWindowSetup::resetTraceLayout"};
    std::function<void()> saveAllPlotTraces = Unwired{"SettingsWindowSetup::saveAllPlotTraces"};
    // The colour dialog: the colour chosen, nothing when cancelled.
    // The class sets it itself: the platform's colour dialog.
    std::function<std::optional<QColor>(QWidget* parent)> chooseColor = ChooseColorFromSystem;
};

// The captions of the colour rows, by slot.
const std::array<const char*, kTraceColorSlots>& TraceColorRowCaptions();

class FrmAEQSettings : public QDialog {
    Q_OBJECT
public:
    explicit FrmAEQSettings(SettingsWindowSetup setup, QWidget* parent = nullptr);
    ~FrmAEQSettings() override;

    // What the user's clicks do.
    void ChooseTraceColor(int slot);
    void ClickApply();
    void ClickCancel();
    void ClickResetColor();
    void ClickResetTraces();
    // The blink tick (every second).
    void BlinkTick();

    const TraceColors& WorkColors() const { return work_; }
    bool Pending() const { return pending_; }
    SkinLabel* Swatch(int slot) const { return swatches_[static_cast<size_t>(slot)]; }
    SkinLabel* RowCaption(int slot) const { return captions_[static_cast<size_t>(slot)]; }
    UCButton* ApplyButton() const { return apply_; }
    UCButton* CancelButton() const { return cancel_; }
    UCButton* ResetColorButton() const { return resetColor_; }
    UCButton* ResetTracesButton() const { return resetTraces_; }
    UCButton* ExitButton() const { return exit_; }
    QWidget* Page() const { return frame_; }
    QTimer* TimerBlink() const { return timerBlink_; }

private:
    void ShowTraceColors();
    void PaintSwatch(int slot);
    bool Confirm(const QString& title) const;

    SettingsWindowSetup setup_;
    TraceColors work_{};
    bool pending_ = false;
    bool blinkPhase_ = false;
    QWidget* frame_ = nullptr;
    UCButton* settingsPage_ = nullptr;
    UCButton* exit_ = nullptr;
    UCButton* resetTraces_ = nullptr;
    UCButton* resetColor_ = nullptr;
    UCButton* cancel_ = nullptr;
    UCButton* apply_ = nullptr;
    std::array<SkinLabel*, kTraceColorSlots> swatches_{};
    std::array<SkinLabel*, kTraceColorSlots> captions_{};
    QTimer* timerBlink_ = nullptr;
};

class WizardContext;

// The tool bar's settings button: the window modally over `parent`, on the
// context's trace colours and the plots' layout hooks.
void ShowSettingsWindow(WizardContext& context, QWidget* parent);

} // namespace olvo::wizard
