#pragma once
// The measure page of the wizard window and what stands behind it: the
// sound card choice (the ASIO combos of the measure and listen pages and
// their menu), the page's commands (measure, microphone test, verify, show
// the verification), the import and export of impulse responses, the hand-
// over of the current IR ("AEQ/Tmp/Ir.tmp") to the engine, the measurement
// plots' set-up, the last verify measurement, and the restore of processes
// that a wizard which died mid-measurement left switched off.
//
// The window reaches it through WizardPages (the sound card choice and
// lists, the verify state), which the wizard's assembly answers; it adds its
// steps to the context's hooks when it is made, before the window loads, and
// joins the window's controls; the three
// measurement plots come from MeasurePlotFactory, which the window's plot
// factory wraps. The engine (WizardEngine) deconvolves a recording, turns
// samples into a spectrum and takes the response in use; its results reach
// the measurement plots through the work state (their ranges are the result
// store's, their curves the owner's) and the window's result refresh.

#include "common/Hook.h"
#include "platform/AsioMeasureObject.h"
#include "wizard/measure/AsioSelection.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasureProcesses.h"
#include "wizard/state/WizardEngine.h"
#include "wizard/state/WizardHooks.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/WizardSlots.h"
#include "wizard/listen/VerifyCurveLoader.h"
#include "wizard/plots/UCPlotMisure.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>



namespace olvo::wizard {

class FrmWizQuelta;
class WizardContext;

// The measurement plots' factory: UCPlotMisure instances on the window's
// context (WizardContext::measurePlots) for the measure family, the other
// families from `others`.
PlotFactory MeasurePlotFactory(PlotFactory others = MakeWizardPlot);

// A file the IR dialog chose: its path and the filter it was chosen with
// (1-based); nothing when cancelled.
struct IrDialogChoice {
    QString path;
    int filterIndex = 1;
};
using IrFileDialog =
    std::function<std::optional<IrDialogChoice>(bool save, const QString& folder, const QString& filter, int filterIndex)>;
// The platform's file dialog, with the program's look.
IrFileDialog PlatformIrFileDialog(QWidget* parent);

class MeasurePage : public QObject {
    Q_OBJECT
public:
    // `backends`: the sound cards (the machine's, and the loopback test
    // device when the settings list it). The window made its measurement
    // plots with MeasurePlotFactory. A verify measurement's samples go to
    // `verifyCurves` (the listen page's plots), which must outlive the page.
    MeasurePage(WizardContext& context, FrmWizQuelta& window, WizardEngine& engine,
                std::vector<std::unique_ptr<AudioBackend>> backends, VerifyCurveLoader& verifyCurves);
    ~MeasurePage() override;

    // ---- Commands of the page ----
    // UCBtnAsio(b): 0 measure, 1 microphone test, 2 verify, 3 show the
    // verification curves or the listen curves.
    void UCBtnAsioClick(int index);
    // ImageBtnIr(i): 0 import, 1 export.
    void ImageBtnIrClick(int index);
    bool ImportIr();
    bool ExportIr();
    // The current IR ("AEQ/Tmp/Ir.tmp") to the engine; false when it could
    // not be read (the engine then keeps its IR).
    bool LoadIrIntoEngine();

    // ---- The sound card choice ----
    AsioSelection& Asio() { return *asio_; }
    // The choice of the last run (LoadAsioTmp); true when it was read.
    bool LoadAsioChoice();
    void InitAsioLists();
    void ComboAsioClick(int combo);
    void MenuAsioItemClick(int item);
    int PopupMenuOwner() const { return popupMenuOwner_; }

    // ---- The last verify measurement ----
    // Its samples (VerifyIr), as the verification takes them; empty before one.
    const std::vector<double>& LastVerifyIr() const { return verifyIr_; }

    // What the window of the run in progress switched in the device (its
    // image still holds the user's settings); nothing between runs.
    std::vector<ProcessCommand> SwitchedProcesses() const;

    // ---- Start ----
    // What a wizard that died mid-measurement left switched off, restored
    // before anything else (the link must be up); false when something is
    // left off.
    bool RestoreAfterCrash();

    // ---- State shown ----
    int16_t MeasureMode() const { return measureMode_; }
    bool MeasureSucceeded() const { return measureSucceeded_; }
    bool VerifyDone() const { return verifyDone_; }
    int ShowVerifyCurves() const { return showVerifyCurves_; }
    int IrDialogFilterIndex() const { return irDialogFilterIndex_; }
    AsioMeasureObject& Measure() { return *measure_; }
    AsioDriverObject& Drivers() { return *drivers_; }

    // Seams for tests: how the dialogs run (the program's wiring runs them
    // modally), their timing, and the IR file dialog.
    std::function<int(QDialog& dialog)> execDialog = Unwired{"MeasurePage::execDialog"};
    int dialogTickMs = 150;
    int dialogTimeOutMs = 50000;
    // The class sets it itself: the platform's file dialog.
    IrFileDialog chooseIrFile;

signals:
    // A measurement or microphone-test window opened (before it runs).
    void DialogOpened(QDialog* dialog);

private:
    void InstallHooks();
    void SetUpMeasurePlots();
    void ApplyAsioCombos();
    void ShowCurrentIrName(const QString& caption);
    MeasureDialogSetup DialogSetup(int mode, bool inverse) const;
    bool RunDialog(MeasureDialogBase& dialog);
    bool RunMeasureDialog(int mode);
    void RunMicTestDialog();
    QString TestSignalPath(const char* name) const;
    std::optional<IrDialogChoice> ChooseIrFile(bool save, const char* filter) const;

    WizardContext& context_;
    FrmWizQuelta& window_;
    WizardEngine& engine_;
    VerifyCurveLoader& verifyCurves_;
    std::unique_ptr<AsioDriverObject> drivers_;
    std::unique_ptr<AsioMeasureObject> measure_;
    std::unique_ptr<AsioSelection> asio_;
    std::vector<double> verifyIr_;
    MeasureDialogBase* running_ = nullptr;
    int popupMenuOwner_ = -1;
    int16_t measureMode_ = kMeasureModeMeasure;
    bool measureSucceeded_ = false;
    bool verifyDone_ = false;
    int showVerifyCurves_ = 0;
    int irDialogFilterIndex_ = 0;
};

} // namespace olvo::wizard
