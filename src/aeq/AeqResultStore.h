#pragma once
// The wizard's copy of the engine's results and what is derived from them:
// the result curves, the extremes of each trace, the plots' axis ranges, the
// cut window and the window flags. Plain data and the operations of the
// result handler, the range fits and the IIR rows; the windows and plots
// read it, the handler's user-interface steps are left to the page.

#include "aeq/AeqParamObjects.h"
#include "aeq/AeqResults.h"
#include "aeq/GridRowTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace olvo::aeq {

// Phases here are degrees, except the five arrays whose names end in Rad.
struct AeqResultCurves {
    Curve IrTimeAxis, IrTimeLin, IrTimeLog, IrFreqLin, IrFreqLog, IrMagn, IrPhase, IrPhaseUnWr, IrGroupDly;
    Curve IrCTimeAxis, IrCTimeLin, IrCTimeLog, IrCFreqLin, IrCFreqLog, IrCMagn, IrCPhaseRad, IrCPhase, IrCPhaseUnWr,
        IrCGroupDly;
    Curve IrCSMagn, IrCSPhaseRad, IrCSPhase, IrCSPhaseUnWr, IrCSGroupDly;
    Curve AeqFreqLin, AeqFreqLog;
    Curve TargetMagn, PostEqMagn, TargetPostEqMagn;
    Curve AeqFirTaps;
    std::vector<int32_t> AeqIirFreq, AeqIirGain, AeqIirQ;
    Curve AeqTimeAxis, AeqTimeLin, AeqTimeLog, AeqMagn, AeqPhaseRad, AeqPhase, AeqPhaseUnWr, AeqGroupDly;
    Curve IrCEqTimeAxis, IrCEqTimeLin, IrCEqTimeLog, IrCEqMagn, IrCEqPhaseRad, IrCEqPhase, IrCEqPhaseUnWr,
        IrCEqGroupDly;
    Curve IrCSEqMagn, IrCSEqPhaseRad, IrCSEqPhase, IrCSEqPhaseUnWr, IrCSEqGroupDly;
    Curve MagnCorrAmount, PhaseCorrAmount;
    Curve MagnCorrSugFreq, MagnCorrSugAmount, MagnCorrSugBw, PhaseCorrSugFreq, PhaseCorrSugAmount, PhaseCorrSugBw;
    Curve IrCWinTimeAxis, IrCWinTimeLin;
};

struct PlotRange {
    double XMin = 0.0, XMax = 0.0;
    double YMinDefault = 0.0, YMaxDefault = 0.0;
    double YMin = 0.0, YMax = 0.0;
    bool operator==(const PlotRange&) const = default;
};

enum PlotKind { kPlotTime = 0, kPlotMagnitude = 1, kPlotPhase = 2, kPlotUnwrapped = 3, kPlotGroupDelay = 4 };

// One plot family: a table of three instance records per plot kind.
struct PlotFamilyRanges {
    std::array<std::array<PlotRange, 3>, 5> kinds{};
    double IrXDefaultMin = 0.0, IrXDefaultMax = 0.0;  // listen and verification only
    std::array<PlotRange, 3>& operator[](int kind) { return kinds[static_cast<size_t>(kind)]; }
    const std::array<PlotRange, 3>& operator[](int kind) const { return kinds[static_cast<size_t>(kind)]; }
};

struct AeqResultStore {
    AeqResultCurves curves;

    std::array<double, 10> MagnMaxTable{}, MagnMinTable{};
    std::array<double, 6> UnWrMaxTable{}, UnWrMinTable{};
    std::array<double, 6> GroupDlyMaxTable{}, GroupDlyMinTable{};

    PlotFamilyRanges calc, meas, listen, verify;

    double IrTimeFirst = 0.0, IrTimeLast = 0.0;
    std::array<double, 2> MisIrTimeRange{};
    int32_t IrRefOffset = 0;
    double IrRefTime = 0.0;
    double IrCutStart = 0.0, IrCutStop = 0.0;
    std::array<double, 4> AutoIrCut{};  // start, stop of pair A, then of pair B
    double AutoIrTaper = 0.0;
    double AeqLatencyResult = 0.0;
    double AeqResultFigure = 0.0;
    int16_t ProcessingFrame = 0;

    bool FlagPlotIr = false, FlagPlotIrC = false, FlagPlotIrCS = false, FlagPlotIrCWin = false;
    bool FlagPlotTarget = false, FlagPlotAeq = false, FlagPlotPostEq = false, FlagPlotTargetPostEq = false;
    bool FlagIirBands = false, FlagIrCWinMoved = false;
};

// The reset's part: slot 2 of the extreme tables to its empty pair and
// every curve to one zero element; then the listen and verification
// plots' default ranges.
void ResetResultStore(AeqResultStore& store);
void SetListenVerifyDefaultRanges(AeqResultStore& store);

// ---- The result handler ----

// What the handler reads of the working parameter objects.
struct HandlerContext {
    int32_t aeqMode = 0;
    int32_t correctionType = 0;
    bool autoWin = true;
    int32_t taper = 25;
    bool linearPhase = false, minimumPhase = false, autoLatency = true;
    bool phaseCorrOn = true;
    std::optional<double> latencyShown;  // the number in the latency box
};

// What the page does after the store took a result.
struct HandlerActions {
    bool newIrViews = false;       // restart the view histories of both plot families
    bool showAutoIrWindow = false; // the panel shows and draws the automatic window
    std::optional<double> latencyText;  // new latency box value, rounded to 2 decimals
    std::array<std::optional<std::pair<double, double>>, 2> rangeTexts;  // magnitude, phase: whole Hz
    bool fillAutoCorrMagn = false, fillAutoCorrPhase = false;
    bool startPlotTimer = true;
};

// Takes every family present into the store (phases to degrees, extremes,
// ranges, the cut window, the engine's proposals into the correction
// objects and the automatic row tables), as the data-available handler does.
HandlerActions TakeResults(AeqResultStore& store, const ResultSet& result, const HandlerContext& ctx,
                           Correction& magnCorr, Correction& phaseCorr, GridRowTable& autoCorrMagnRows,
                           GridRowTable& autoCorrPhaseRows);

// One extremes scan: the points whose axis value lies in 10..22000 Hz; a
// value that is not finite is skipped.
void ScanExtremes(std::span<const double> axis, std::span<const double> values, double startMax, double startMin,
                  double& maxOut, double& minOut);

// The cut window curve of the store from a window's ends (the calculation
// plots draw it as time curve 2). An impossible window leaves the curve
// empty and returns false.
bool BuildCutWindowCurve(AeqResultStore& store, double start, double stop, int32_t taperPercent);

// ---- Axis ranges ----

// Unwrapped phase fit in steps of 180 degrees; group delay in steps of 10 ms.
std::pair<double, double> PhaseFit(double largest, double smallest);  // (YMin, YMax)
std::pair<double, double> GroupDelayFit(double largest, double smallest);

void CheckMinMaxPlotUnWrap(AeqResultStore& store);
void FitUnwrapRanges(AeqResultStore& store);
void CheckMinMaxPlotGroupDly(AeqResultStore& store);
void SetGroupDelayDefaultRanges(AeqResultStore& store);

// ---- IIR result rows ----

// Rebuilds the IIR rows from the designed bands; codes beyond the tables are
// brought within them in the store's arrays first. Rows beyond the table's
// 50 are not written. Numbers use the given decimal separator.
void FillIirRows(AeqResultStore& store, GridRowTable& iirRows, char decimalSeparator);

// A number in its shortest form with the given decimal separator.
std::string ShortNumberText(double value, char decimalSeparator);

} // namespace olvo::aeq
