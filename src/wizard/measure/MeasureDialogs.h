#pragma once
// The measure page's two modal windows. FrmMeasure measures the impulse
// response of the loudspeaker (or, in verify mode, of the corrected system)
// through the chosen sound card, input and output; FrmTestMic plays the
// sweep and shows the microphone's level on a bar while the user sets the
// input gain. Both switch the device's chosen processes off for the run and
// back on afterwards (MeasureProcesses.h), poll the measurement object
// every 150 ms and give up after 50 s.
//
// Every way out of a run - the end, an error, the time-out, the close box,
// Escape, the end of the wizard - stops the measurement and restores the
// processes; a silent, clipped or broken run ends in its own message.

#include "platform/AsioMeasureObject.h"
#include "wizard/measure/AsioSelection.h"
#include "wizard/formats/IrStateFile.h"
#include "wizard/measure/MeasureProcesses.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProgressBar;
class QTimer;

namespace olvo {
class SkinLabel;
class UCButton;
} // namespace olvo

namespace olvo::wizard {

class WizardContext;
class WizardEngine;

// What a measurement window works with.
struct MeasureDialogSetup {
    // The engine that turns the recording's IR into a spectrum.
    const WizardEngine& engine;
    WizardContext* context = nullptr;
    AsioMeasureObject* measure = nullptr;
    AsioChoice choice;
    QString sweepPath;
    QString inverseSweepPath;
    int measureMode = kMeasureModeMeasure;
    int tickMs = 150;
    int timeOutMs = 50000;
};

// The level of a linear peak in whole dB (8.686 ln p, halves to even);
// nothing for a peak of zero or less, which has no level.
std::optional<int> PeakLevelDb(float peak);
// The message of a run that failed, in the current language.
QString MeasureErrorText(MeasureError error);
// A failed run's message: the sentence of its error with the figure the run
// measured.
QString MeasureFailureText(const AsioMeasureObject& measure);
// A device command through the main program; true when the device took it
// (the main program answered and still has the device on line).
bool SendCheckedCommand(WizardContext& context, const ProcessCommand& command);
// The protection of a measurement window: the served device's commands,
// its crash record, and the question to try a failed restore again.
ProtectionSetup MeasureProtectionSetup(WizardContext& context, const QString& title);

// SaveMyIr / SaveMyIrVerify: the measured samples (48 kHz) through the
// engine's IR-to-spectrum into "AEQ/Tmp/Ir.tmp" or "AEQ/Tmp/IrVerify.tmp"
// under `name`; the name when stored, empty otherwise.
QString SaveMeasuredIr(WizardContext& context, const WizardEngine& engine, const QString& fileName,
                       const QString& name, const std::vector<double>& samples);

class MeasureDialogBase : public QDialog {
    Q_OBJECT
public:
    // MeasureSucceeded: -1 (true) once the window finished successfully.
    bool MeasureSucceeded() const { return succeeded_; }
    const std::array<bool, 3>& Options() const { return options_; }
    // A click on an option's picture or label.
    void OptionClick(int index);
    bool Running() const { return running_; }

    SkinLabel* Labelinfo() const { return labelInfo_; }
    SkinLabel* OptionLabel(int i) const { return optionLabels_[static_cast<size_t>(i)]; }
    SkinLabel* OptionImage(int i) const { return optionImages_[static_cast<size_t>(i)]; }
    QTimer* MeasureTimer() const { return measureTimer_; }
    QTimer* TimerTimeOut() const { return timeOut_; }
    const ProcessProtection* Protection() const { return protection_.get(); }

protected:
    MeasureDialogBase(const MeasureDialogSetup& setup, QWidget* parent);
    ~MeasureDialogBase() override;

    // The options at rows `top`, `top` + 20, `top` + 40 from `left`.
    void PlaceOptions(int left, int top, int width);
    // Switches the ticked processes off; false (told, and nothing left
    // switched off) when that could not be done.
    bool SwitchProcessesOff(const QString& title);
    // The processes off, then `start` (the measurement object's start: ""
    // when started, else the message); false, with everything put back, the
    // message shown and the window closing, when either fails.
    bool StartRun(const QString& title, const std::function<std::string()>& start);
    void RestoreProcesses();
    // Stops both timers, the measurement and the restore, once.
    void EndRun();
    void StartTimers();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

    MeasureDialogSetup setup_;
    std::array<bool, 3> options_{};
    bool succeeded_ = false;
    bool running_ = false;
    QTimer* measureTimer_ = nullptr;
    QTimer* timeOut_ = nullptr;
    SkinLabel* labelInfo_ = nullptr;
    std::array<SkinLabel*, 3> optionLabels_{};
    std::array<SkinLabel*, 3> optionImages_{};

private:
    std::unique_ptr<ProcessProtection> protection_;
};

class FrmMeasure : public MeasureDialogBase {
    Q_OBJECT
public:
    explicit FrmMeasure(const MeasureDialogSetup& setup, QWidget* parent = nullptr);

    void StartClick();
    void MeasureTimerTick();
    void TimeOutTick();

    UCButton* UCBtnStart() const { return start_; }
    SkinLabel* LblPeakMis() const { return peak_; }
    SkinLabel* LabelMsg() const { return message_; }
    QProgressBar* ProgressBar2() const { return progress_; }
    // VerifyIrSamples: the samples of a verify measurement that was stored;
    // empty before one.
    const std::vector<double>& VerifiedIr() const { return verifiedIr_; }

private:
    void Tick(int& step);
    void Fail(const QString& text);

    UCButton* start_ = nullptr;
    SkinLabel* peak_ = nullptr;
    SkinLabel* message_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<double> verifiedIr_;
};

class FrmTestMic : public MeasureDialogBase {
    Q_OBJECT
public:
    explicit FrmTestMic(const MeasureDialogSetup& setup, QWidget* parent = nullptr);

    // UCBtn(0) closes, UCBtn(1) tests.
    void BtnClick(int index);
    void MeasureTimerTick();
    void TimeOutTick();
    // The bar and its label for a level (dBFS).
    void DrawMicMeter(double level);

    UCButton* UCBtn(int i) const { return buttons_[static_cast<size_t>(i)]; }
    SkinLabel* PeakValueLbl() const { return peakValue_; }
    SkinLabel* MeasureStatusLbl() const { return status_; }
    QProgressBar* ProgressBar1() const { return progress_; }
    QWidget* ImageMeter() const { return meter_; }

private:
    void Tick();
    void StartTest();
    void EndTest();

    std::array<UCButton*, 2> buttons_{};
    SkinLabel* peakValue_ = nullptr;
    SkinLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* meter_ = nullptr;
};

} // namespace olvo::wizard
