#pragma once
// The seams through which the wizard's frame reaches the parts that join it
// later: the correction engine and its work state, the measurement, the
// correction parameters and targets, the wizard's files and sessions, the
// trace colours and the settings window. Every hook has a harmless default
// (a do-nothing stand-in), so the frame runs on its own and a test sets only
// the hooks it watches. Each later part replaces its hooks when the context
// is made (see WizardContext) and keeps the names.
//
// The plots and tables of the pages have their own seams: the plot slots of
// the window (WizardPlotSlot.h) and the table slots of the panels
// (FrmWizQuelta::TableSlot).

#include "wizard/CorrectionUpload.h"
#include "wizard/IrStateFile.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace olvo {
struct MeasureRecording;
} // namespace olvo

namespace olvo::wizard {

struct WizardHooks {
    // ---- Correction engine (AeqEngineObject) and its work state ----
    // ResetAeqState: the correction state from the state files (grids,
    // plots' trace sets, the device panel); the window's start runs it first.
    std::function<void()> resetAeqState = [] {};
    // The response in use, handed to the engine (its 0x60020003).
    std::function<void(const IrResponse&)> giveResponseToEngine = [](const IrResponse&) {};
    // The settings object's AEQ mode (0x60020000) and correction type (0x60020002).
    std::function<int()> aeqMode = [] { return 0; };
    std::function<int()> correctionType = [] { return static_cast<int>(kCorrectionFir); };
    // LabelSelCorr_Click: the AEQ page's choice of a correction type.
    std::function<void(int type)> selectCorrectionType = [](int) {};
    // SetLimitFIRTap / SetLimitNrIIR: the design clamped to the channel's maxima.
    std::function<void(int maxTaps)> limitFirTaps = [](int) {};
    std::function<void(int maxBands)> limitIirBands = [](int) {};
    // The IIR parameter object's sample rate and gain limits (dB).
    std::function<void(int sampleRate, double upper, double lower)> setIirLimits = [](int, double, double) {};
    // The engine's last design, as its data-available handler copied it.
    std::function<CorrectionSource()> lastDesign = [] { return CorrectionSource{}; };
    // The engine closes (the audio object's end).
    std::function<void()> closeEngine = [] {};
    // PlotsReady: the first plot refresh after an engine result is done.
    std::function<bool()> plotsReady = [] { return false; };

    // ---- Measurement (audio objects, ASIO lists) ----
    std::function<bool()> loadAsioChoice = [] { return false; };  // LoadAsioTmp
    std::function<void()> initAsioLists = [] {};                  // InitAsioLists
    std::function<bool()> verifyMeasured = [] { return false; };  // VerifyMeasured
    // The engine's IR to spectrum (its 0x60020001): samples at 48 kHz to
    // frequency (Hz), magnitude (dB) and phase (degrees); nothing without it.
    std::function<std::optional<IrResponse>(const std::vector<double>& samples)> irToSpectrum =
        [](const std::vector<double>&) { return std::optional<IrResponse>(); };
    // The measurement's deconvolution of a recording into an impulse
    // response; it runs on the measurement's worker thread and may throw.
    // Nothing without the engine: the measurement then fails with its message.
    std::function<std::vector<double>(const MeasureRecording& recording)> deconvolveSweep =
        [](const MeasureRecording&) { return std::vector<double>(); };
    // VerifyIr: the samples of a verify measurement that was stored.
    std::function<void(const std::vector<double>& samples)> takeVerifyIr = [](const std::vector<double>&) {};

    // ---- Correction parameters and targets ----
    std::function<void(int index)> showGeometry = [](int) {};     // ShowGeometry
    // The name a target (mode 0) or post-EQ (mode 1) preset is saved under,
    // as the save dialog asks it; nothing: the save ends.
    std::function<std::optional<QString>(int mode)> askPresetName = [](int) { return std::optional<QString>(); };

    // ---- Wizard files, sessions, listen page ----
    // LoadExtraTmp: the saved session's name, nothing when there is none.
    std::function<std::optional<QString>()> loadSavedSessionName = [] { return std::optional<QString>(); };
    // SaveAllTmp: every state file and trace file, at the closing.
    std::function<void()> saveAllState = [] {};
    // SaveAeqToSession: the current design as an item file (path without
    // extension); true when written.
    std::function<bool(const QString& pathWithoutExtension)> saveAeqToSession = [](const QString&) { return false; };
    // The listen page's refresh for the selected session (its items, the
    // autosave item marked and shown); the information panel's check.
    std::function<void()> refreshListenPage = [] {};
    std::function<void()> refreshAeqInfoPanel = [] {};
    // The stored item shown on the listen page, as a correction, with its type.
    std::function<std::optional<std::pair<int, CorrectionSource>>()> listenItem = [] {
        return std::optional<std::pair<int, CorrectionSource>>();
    };
    // FrmAEQSaveFile in a mode (2 new session, 3 store in session, 6 project).
    std::function<void(int mode)> showSaveDialog = [](int) {};
    // LoadAEQFromPrj + LoadEdit for a project's ".aeq"; true when loaded.
    std::function<bool(const QString& aeqFile)> loadProject = [](const QString&) { return false; };
    // SaveAllPlotTraces / LoadAllPlotTraces.
    std::function<void()> saveAllPlotTraces = [] {};
    std::function<void()> loadAllPlotTraces = [] {};
    // The settings window's trace-layout reset: ReInitPosTrace of the
    // calculation plots, then of the listen plots.
    std::function<void()> resetPlotTraceLayout = [] {};
    // LoadVerifyCurves, after a successful verify measurement: the verify
    // plots show the verification; false after its failure message.
    std::function<bool()> loadVerifyCurves = [] { return false; };

    // ---- Trace colours, settings window ----
    // LoadTraceColors of a file, then ApplyTraceColors; false when the file
    // is missing or not a colour file.
    std::function<bool(const QString& path)> loadTraceColors = [](const QString&) { return false; };
    std::function<void()> setDefaultTraceColors = [] {};
    std::function<void()> initTraceCatalog = [] {};
    std::function<void()> showSettingsWindow = [] {};  // FrmAEQSettings
};

// A part's own step after what `hook` already does (parts install in the
// order calculation, listen, verify).
inline void ThenHook(std::function<void()>& hook, std::function<void()> more)
{
    hook = [previous = std::move(hook), more = std::move(more)] {
        previous();
        more();
    };
}

} // namespace olvo::wizard
