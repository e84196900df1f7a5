#pragma once
// The listen page's plots as the wizard window holds them: three listen
// plots (UCPlotListen1) and three verify plots (UCPlotVerify1) in the
// window's plot slots; the module data of each family (range tables,
// default time view, selector hand-over, colour tables); the curves of the
// stored item shown for listening and the After curves of the last
// verification. And the window's routines on them: their start-up, handing
// them the item's curves, the empty page, the verification's After curves
// (LoadVerifyCurves), their trace files, the trace-layout reset and the
// colour refresh.
//
// The listen page's reader of a stored item fills `listenCurves`, `item`
// and `itemAnalysis`, then calls ShowListenCurves; the verify button's
// handler of the measure page hands the samples of a successful verify
// measurement to LoadVerifyCurves (its VerifyCurveLoader), which the
// engine (WizardEngine) turns into the After curves with the item's IR
// window and smoothing.
//
// Make it before the window and let it outlive the window: the plots read
// its tables in place.

#include "common/Hook.h"
#include "wizard/state/WizardEngine.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/WizardSlots.h"
#include "wizard/listen/VerifyCurveLoader.h"
#include "wizard/plots/UCPlotListen.h"

#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace olvo::wizard {

class FrmWizQuelta;
class WizardContext;

// The settings of the item shown for listening that the verification needs.
struct ListenItemTiming {
    int aeqMode = 0;
    int correctionType = 0;   // 0 FIR, 1 IIR, 2 FIR + IIR
    double firLatencySeconds = 0.0;
};

// What a verification makes of the engine's results: the After curves, the
// default time view and the verify ranges. `step` is the stage reached (0
// engine, 1 results taken, 2 phases in degrees, 3 aligned and ranged, 4
// plots); without a view it is where it failed.
struct VerifyView {
    VerifyCurveSet curves;
    double timeDefaultMin = 0.0;
    double timeDefaultMax = 0.0;
    PlotRangeTables ranges;
};
struct VerifyViewBuild {
    std::optional<VerifyView> view;
    int step = 0;
};
// The After curves from the engine's results (phases to degrees, the After
// time axis the item's IR-C axis shifted by the FIR latency when the item
// has a FIR), the default time view over the three impulse responses and
// the verify ranges from `current`: time the default view, magnitude
// 10..22000 Hz and -15..+15 dB, unwrapped phase fitted to whole 180 degrees
// (default the same), group delay fitted and then set to -10..+10 ms
// (default the same).
VerifyViewBuild BuildVerifyView(const std::optional<VerifyAnalysis>& analysis, const ListenCurveSet& listen,
                                const ListenItemTiming& item, const PlotRangeTables& current);

class ListenPlots : public ListenPlotHost, public VerifyCurveLoader {
public:
    // `engine`: the verification's; it must outlive the plots.
    ListenPlots(const QString& aeqFolder, const WizardEngine& engine);
    ~ListenPlots() override;
    ListenPlots(const ListenPlots&) = delete;
    ListenPlots& operator=(const ListenPlots&) = delete;

    // The window's plot factory: the listen and verify families here, the
    // others from `others` (by default the calculation plots of
    // MakeWizardPlot, stand-ins for the rest).
    PlotFactory Factory(PlotFactory others = MakeWizardPlot);

    // ResetAeqState's part: the ranges of both families and each instance
    // set up (its index, its traces, kind and view); the listen plots then
    // show time, magnitude and phase, the verify plots too; nothing drawn.
    void ResetPlots();
    // The item's curves to the listen plots: each disabled, every curve
    // delivered, enabled again (one redraw) and its history restarted.
    void ShowListenCurves();
    // LoadListenCurves: no item to show; both curve sets emptied and handed
    // to the listen and the verify plots (their ranges stay).
    void LoadListenCurves();
    // LoadVerifyCurves: the verification of a verify measurement's samples
    // into the verify plots; false after the failure message, with the
    // verify plots, curves and ranges as they were.
    bool LoadVerifyCurves(std::span<const double> samples) override;

    // The listen plots' trace files: visibility then order of 0, 1, 2
    // (SaveAllPlotTraces' listen part); the visibility files read back
    // (LoadAllPlotTraces' listen part); the default layout (the settings
    // window's reset).
    void SaveTraceFiles();
    void LoadTraceFiles();
    void ResetTraceLayout();

    // New trace colours into both families' tables; `refresh` recolours
    // the plots (listen 0..2, then verify 0..2).
    void TakeTraceColors(const TraceColors& colours, bool refresh);

    // ListenPlotHost.
    void PopupPlotKindMenu(int owner, int plotIndex, const QPoint& globalPosition) override;
    void SaveAllPlotTraces() override;

    // Set by whoever holds the window: the shared menu and the window's
    // SaveAllPlotTraces (calculation and listen plots).
    std::function<void(int owner, int plotIndex, const QPoint& globalPosition)> popupMenu =
        Unwired{"ListenPlots::popupMenu"};
    std::function<void()> saveAllPlotTraces = Unwired{"ListenPlots::saveAllPlotTraces"};

    ListenCurveSet listenCurves;
    VerifyCurveSet verifyCurves;
    ListenItemTiming item;
    ItemAnalysis itemAnalysis;
    ListenPlotShared listen;
    ListenPlotShared verify;
    std::array<UCPlotListen*, 3> listenPlots{};
    std::array<UCPlotVerify*, 3> verifyPlots{};

private:
    template <typename Plot, typename Deliver>
    void HandCurves(const std::array<Plot*, 3>& plots, Deliver deliver);
    void HandListenCurves();
    void HandVerifyCurves();

    const WizardEngine& engine_;
    std::vector<std::unique_ptr<WizardPlotFace>> faces_;
};

// The context's hooks on the listen page's plots: the plots' trace files in
// SaveAllPlotTraces and LoadAllPlotTraces (after the hooks' calculation
// part), their start in the reset (resetPlots), their
// trace-layout reset, and the colours' listen and verify follower.
void InstallListenPlots(WizardContext& context, ListenPlots& plots);
// The window's side once it exists: the shared plot-kind menu (the window's
// PopupPlotKindMenu, which routes a choice by owner).
void ConnectListenPlots(FrmWizQuelta& window, ListenPlots& plots);

} // namespace olvo::wizard
