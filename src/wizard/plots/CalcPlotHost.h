#pragma once
// How a calculation plot (UCPlotCalcolate) meets the wizard window: the
// module data the window shares with its three plots, the window's side as
// an interface (the plots' events, with the plot's index first, the shared
// plot-kind menu and the few window routines a plot calls), and the seam
// through which the correction-parameter markers, which stand over the plot,
// follow its redraws and kind switches.

#include "wizard/plots/GridRowTables.h"
#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/WizardPlotData.h"
#include "wizard/plots/WizardPlotView.h"

#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>

namespace olvo {

// Module data of the wizard shared by the three calculation plots and the
// window; it lives as long as the window.
struct CalcPlotShared : PlotFamilyData {
    // The engine's results, read in place (none: nothing is drawn).
    const EngineResultCurves* curves = nullptr;
    // First and last time (s) of the current impulse response.
    std::array<double, 2> irTimeSpan{0.0, 0.0};
    // The IR window of the IR set in use (s) and its reference instant.
    double irWindowStart = 0.0;
    double irWindowStop = 0.0;
    double irWindowReference = 0.0;
    // Whether the magnitude (0) and phase (1) correction amounts are shown.
    std::array<bool, 2> showCorrectionAmount{false, false};
    // The level tables of the magnitude auto-fit.
    TraceLevelTables levels;
    // The grids' master row tables and the PEQ band lists the markers read
    // (none: the markers show nothing).
    const CorrectionRows* rows = nullptr;
    // A marker of the family is held: while one is, the window keeps its
    // grid's selection when the grid loses the focus. The segment's is per
    // plot instance, so one instance's update cannot end another's drag.
    std::array<bool, 3> segDragActive{false, false, false};
    bool smoothMagnDragActive = false;
    bool smoothPhaseDragActive = false;
    bool amountMagnDragActive = false;
    bool amountPhaseDragActive = false;
    // SegDragActive as the window reads it: a segment handle is held on any instance.
    bool SegDragActive() const { return segDragActive[0] || segDragActive[1] || segDragActive[2]; }
};

// The window's side (besides the shared plot-kind menu of every wizard
// plot). Events carry the raising plot's index first; their other arguments
// are those the raising marker family gives.
class CalcPlotHost : public WizardPlotHost {
public:
    // Events raised by the markers over the plot.
    virtual void UpdateIrCutWindow(int /*index*/, float /*xstart*/, float /*xstop*/) {}
    virtual void SendPEQ(int /*index*/, int /*nFiltro*/, double /*myF*/, double /*myG*/) {}
    virtual void SendPEQSelected(int /*index*/, int /*nFiltro*/) {}
    virtual void SendAeqCorrCurSelected(int /*index*/, int /*nFiltro*/) {}
    virtual void SendAeqCorrCurPhaseSelected(int /*index*/, int /*nFiltro*/) {}
    virtual void SendAeqCorrCurVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendAeqCorrCurPhaseVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendPEQPost(int /*index*/, int /*nFiltro*/, double /*myF*/, double /*myG*/) {}
    virtual void SendPEQSelectedPost(int /*index*/, int /*nFiltro*/) {}
    virtual void SendSmoothVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendSmoothPhaseVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendCorrMagnVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendCorrPhaseVal(int /*index*/, int /*ntype*/, double /*myF*/, double /*myG*/) {}
    virtual void SendFocusToTargetPEQ(int /*index*/, int /*item*/) {}
    virtual void SendFocusToTargetPEQPost(int /*index*/, int /*item*/) {}
    virtual void SendFocusToGridSmoothMagn(int /*index*/, int /*item*/) {}
    virtual void SendFocusToGridSmoothPhase(int /*index*/, int /*item*/) {}
    virtual void SendFocusToGridAEQMagn(int /*index*/, int /*item*/) {}
    virtual void SendFocusToGridAEQPhase(int /*index*/, int /*item*/) {}
    virtual void SendFocusToCorrMagn(int /*index*/, int /*item*/) {}
    virtual void SendFocusToCorrPhase(int /*index*/, int /*item*/) {}
    virtual void SendFocusToAeqCorrCur(int /*index*/, int /*item*/) {}
    virtual void SendFocusToAeqCorrCurPhase(int /*index*/, int /*item*/) {}
    virtual void CursorSegChanged(int /*index*/, int /*item*/, const QString& /*col1*/, const QString& /*col2*/,
                                  const QString& /*col3*/) {}
    virtual void SendFocusToGridSeg(int /*index*/, int /*item*/) {}

    // The correction frequency limit boxes 0..3 (magnitude low, high, phase low, high).
    virtual QString TextFreqMinMax(int /*box*/) const { return QString(); }
    // The target (mode 0) or post-EQ (1) PEQ rows: at least one in use and
    // the first filled in.
    virtual bool PeqRowsReady(int /*mode*/) const { return false; }
    // SaveAllPlotTraces: the trace files of the calculation and listen
    // plots, after a calculation plot's trace order or visibility changed.
    virtual void SaveAllPlotTraces() {}
};

// The markers over a plot (target segment, PEQ bands, smoothing bands,
// correction ranges and amounts, IR window) as the plot's redraws and kind
// switches drive them. The plot calls these at the moments its own rules
// name; an instance without markers keeps the defaults, which do nothing.
class CalcPlotMarkers {
public:
    virtual ~CalcPlotMarkers() = default;

    virtual void ShowCursor(bool /*fmode*/) {}
    virtual void ShowCursorPost(bool /*fmode*/) {}
    virtual void ShowCursorSmooth(bool /*fmode*/, int /*tipeGrid*/) {}
    virtual void SetCursorCorr(int /*modeSmooth*/, double /*curFreqS*/, double /*curFreqE*/) {}
    virtual void SetFocusCorrMagn() {}
    virtual void SetFocusCorrPhase() {}
    virtual void ShowCursorAeqCorrCur() {}
    virtual void ShowCursorAeqCorrCurPhase() {}
    // The IR window markers: shown or hidden, and their centre columns.
    virtual void SetIrWindowMarkersVisible(bool /*visible*/) {}
    virtual void PlaceIrWindowMarkers(double /*startColumn*/, double /*stopColumn*/) {}
    // The correction range markers of the magnitude (0) or phase (1) family.
    virtual void SetCorrRangeMarkersVisible(int /*family*/, bool /*visible*/) {}
    // The ten amount points of a family: visibility from their rows, or hidden.
    virtual void UpdateAmountPoints(int /*family*/) {}
    virtual void HideAmountPoints(int /*family*/) {}
    // The PEQ marks of the target (0) or post EQ (1) take the scale colour.
    virtual void RecolourPeqMarks(int /*mode*/, uint32_t /*colour*/) {}
    // One of the target (post-EQ) PEQ rows is selected.
    virtual bool IsPEQSelected() const { return true; }
    virtual bool IsPEQPostSelected() const { return true; }
};

} // namespace olvo
