#pragma once
// What the measure and calculation plots do when the engine has new results:
// the measurement plots' views for a new impulse response (its time span,
// the default magnitude view, their histories restarted), the fits of the
// unwrapped-phase and group-delay views from the measured curve, and the
// one refresh that the plot timer runs after the results arrived: every
// plot disabled, each trace that has data added with its colour, every plot
// enabled again, so that each draws once.

#include "wizard/WizardSlots.h"
#include "wizard/plots/UCPlotMisure.h"

#include <array>
#include <cstdint>
#include <functional>

namespace olvo::wizard {

// The window flags of the result store: set as results arrive (the IR, its
// cut and smoothed forms, the target and post EQ, the correction, the IIR
// bands), cleared by the refresh.
struct ResultPlotFlags {
    bool plotIr = false;
    bool plotIrC = false;
    bool plotIrCWin = false;
    bool plotIrCS = false;
    bool plotTarget = false;
    bool plotPostEq = false;
    bool plotTargetPostEq = false;
    bool plotAeq = false;
    bool iirBands = false;
    bool irCWinMoved = false;
};

using PlotFamilyFaces = std::array<WizardPlotFace*, 3>;

struct ResultRefreshSteps {
    // FitUnwrapRanges and SetGroupDelayDefaultRanges of both families.
    std::function<void()> fitUnwrapRanges = [] {};
    std::function<void()> setGroupDelayDefaultRanges = [] {};
    // FillIirGrid: the IIR grid from the designed bands.
    std::function<void()> fillIirGrid = [] {};
    // The colour of trace `trace` of kind `kind` (its colour table's entry).
    std::function<uint32_t(int kind, int trace)> colour = [](int, int) { return 0u; };
};

// RefreshResultPlots: the plot timer's tick. Adds the flagged traces (the
// measurement plots get the raw IR only) and clears the flags.
void RefreshResultPlots(const PlotFamilyFaces& measure, const PlotFamilyFaces& calculation, ResultPlotFlags& flags,
                        const ResultRefreshSteps& steps);

// The measured curves' extremes over 10 Hz .. 22 kHz, from the starting
// values the fits expect when nothing is found.
struct MeasuredExtremes {
    double unwrapMax = 0.0;
    double unwrapMin = 0.0;
    double groupDelayMax = -30.0;
    double groupDelayMin = 30.0;
    double magnitudeMax = -20.0;
    double magnitudeMin = 20.0;
};
MeasuredExtremes ScanMeasuredExtremes(const EngineResultCurves& curves);

// A new impulse response: the time views and their original span follow
// the time axis, the magnitude views go to 10..22000 Hz and -15..+15 dB,
// and each instance restarts its histories after each of the two steps.
void TakeNewIrViews(MeasurePlotShared& shared, const PlotFamilyFaces& measure);
// ResetPlotRangesUnWr: whole multiples of 180 degrees around the measured
// unwrapped phase, as view and default, in all three records.
void ResetPlotRangesUnWr(MeasurePlotShared& shared, const MeasuredExtremes& e);
// ResetPlotRangesGroupDly: -10..+10 ms, as view and default.
void ResetPlotRangesGroupDly(MeasurePlotShared& shared);
// The fits behind the unwrapped-phase and group-delay fit tools: the view
// only (whole 180 degrees, whole 10 ms); a fit that would give no usable
// range changes nothing.
void CheckMinMaxPlotUnWrap(MeasurePlotShared& shared, const MeasuredExtremes& e);
void CheckMinMaxPlotGroupDly(MeasurePlotShared& shared, const MeasuredExtremes& e);

} // namespace olvo::wizard
