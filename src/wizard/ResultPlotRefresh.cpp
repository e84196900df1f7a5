/*
 * Turns fresh engine results into plot state. RefreshResultPlots adds the flagged traces to three
 * measurement and three calculation plots, with every plot disabled while it does so, then clears
 * the flags. ScanMeasuredExtremes finds the measured curves' extremes between 10 Hz and 22 kHz,
 * and the range functions turn those extremes into whole-step views in the three records of a kind
 * in MeasurePlotShared. The Reset functions set both view and default, the Check functions set the
 * view only.
 */
#include "wizard/ResultPlotRefresh.h"

#include "plotcore/PlotKindGrid.h"

#include <cmath>

namespace olvo::wizard {

namespace {

// Band, in Hz, outside which Scan ignores points; TakeNewIrViews gives the magnitude views the
// same bounds as literals.
constexpr double kScanLowHz = 10.0;
constexpr double kScanHighHz = 22000.0;

void AddTrace(WizardPlotFace* plot, int trace, int kind, const ResultRefreshSteps& steps)
{
    plot->AddCurve(trace, kind, steps.colour(kind, trace));
}

// Kinds 1, 2, 4 and 3 (frequency kinds, as the refresh orders them).
constexpr std::array<int, 4> kFrequencyKinds{plot::kKindMagnitude, plot::kKindPhase, plot::kKindGroupDelay,
                                            plot::kKindUnwrappedPhase};

// Widens max and min with each finite value whose axis point lies in the band, reading only the
// first min(axis, values) points. The caller's starting values stay when no point qualifies, so a
// magnitude curve peaking at -25 dB still reports magnitudeMax -20.
void Scan(const std::vector<double>& axis, const std::vector<double>& values, double& max, double& min)
{
    const size_t n = std::min(axis.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const double f = axis[i], v = values[i];
        if (f < kScanLowHz || f > kScanHighHz || !std::isfinite(v))
            continue;
        max = std::max(max, v);
        min = std::min(min, v);
    }
}

// Whole steps enclosing [smallest, largest]: the upper bound above the
// largest value, the lower below minus the smallest's magnitude.
std::pair<double, double> StepFit(double largest, double smallest, double step)
{
    // Example with step 180: largest 250 and smallest -400 give upper (1+1)*180 = 360 and lower
    // -(2+1)*180 = -540. The lower bound is negative even for a positive smallest value.
    return {-(std::floor(std::fabs(smallest) / step) + 1.0) * step, (std::floor(largest / step) + 1.0) * step};
}

template <typename Apply>
void ForEachRecord(PlotRangeTables& views, int kind, Apply apply)
{
    for (int i = 0; i < 3; ++i)
        apply(*views.Record(kind, i));
}

} // namespace

void RefreshResultPlots(const PlotFamilyFaces& measure, const PlotFamilyFaces& calculation, ResultPlotFlags& flags,
                        const ResultRefreshSteps& steps)
{
    // The final loop enables every one of the six plots, including one that was already disabled
    // when the refresh began.
    for (int i = 0; i < 3; ++i) {
        for (WizardPlotFace* plot : {calculation[static_cast<size_t>(i)], measure[static_cast<size_t>(i)]}) {
            if (plot->ucPlotEnabled())
                plot->SetUcPlotEnabled(false);
        }
    }
    if (flags.plotIr) {
        steps.fitUnwrapRanges();
        steps.setGroupDelayDefaultRanges();
    }
    for (int i = 0; i < 3; ++i) {
        WizardPlotFace* mis = measure[static_cast<size_t>(i)];
        WizardPlotFace* calc = calculation[static_cast<size_t>(i)];
        // Trace 0 is the only trace the measurement plots receive; every other trace number goes
        // to the calculation plot of the same index.
        if (flags.plotIr) {
            for (WizardPlotFace* plot : {mis, calc}) {
                AddTrace(plot, 0, plot::kKindTime, steps);
                for (int kind : kFrequencyKinds)
                    AddTrace(plot, 0, kind, steps);
            }
        }
        if (flags.plotIrC) {
            AddTrace(calc, 1, plot::kKindTime, steps);
            for (int kind : kFrequencyKinds)
                AddTrace(calc, 1, kind, steps);
        }
        if (flags.plotIrCWin)
            AddTrace(calc, 2, plot::kKindTime, steps);
        if (flags.plotIrCS) {
            for (int kind : kFrequencyKinds)
                AddTrace(calc, 3, kind, steps);
        }
        if (flags.plotTarget)
            AddTrace(calc, 4, plot::kKindMagnitude, steps);
        if (flags.plotPostEq)
            AddTrace(calc, 7, plot::kKindMagnitude, steps);
        if (flags.plotTargetPostEq)
            AddTrace(calc, 8, plot::kKindMagnitude, steps);
        // With plotAeq, trace 3 gets the time kind while plotIrCS gives it the frequency kinds.
        // Trace 4 gets time, phase, group delay and unwrapped phase, besides the magnitude that
        // plotTarget may add.
        if (flags.plotAeq) {
            AddTrace(calc, 3, plot::kKindTime, steps);
            AddTrace(calc, 4, plot::kKindTime, steps);
            for (int trace : {5, 6, 9})
                AddTrace(calc, trace, plot::kKindMagnitude, steps);
            for (int kind : {plot::kKindPhase, plot::kKindGroupDelay, plot::kKindUnwrappedPhase}) {
                for (int trace : {4, 5, 6})
                    AddTrace(calc, trace, kind, steps);
            }
            // This call sits inside the index loop, so fillIirGrid runs three times in a refresh
            // that has both flags set.
            if (flags.iirBands)
                steps.fillIirGrid();
        }
    }
    flags = ResultPlotFlags{};
    for (int i = 0; i < 3; ++i) {
        for (WizardPlotFace* plot : {calculation[static_cast<size_t>(i)], measure[static_cast<size_t>(i)]}) {
            if (!plot->ucPlotEnabled())
                plot->SetUcPlotEnabled(true);
        }
    }
}

MeasuredExtremes ScanMeasuredExtremes(const EngineResultCurves& c)
{
    MeasuredExtremes e;
    Scan(c.irAxis.linear, c.ir.unwrappedPhase, e.unwrapMax, e.unwrapMin);
    Scan(c.irAxis.linear, c.ir.groupDelay, e.groupDelayMax, e.groupDelayMin);
    Scan(c.irAxis.linear, c.ir.magnitude, e.magnitudeMax, e.magnitudeMin);
    return e;
}

void TakeNewIrViews(MeasurePlotShared& shared, const PlotFamilyFaces& measure)
{
    const std::vector<double>& axis = shared.curves != nullptr ? shared.curves->irTime.axis : std::vector<double>();
    // A missing curve set or an empty time axis leaves the time views and the MisTimeOrig span as
    // they were. The undo restarts and the magnitude views below still happen.
    if (!axis.empty()) {
        shared.MisTimeOrigMin = axis.front();
        shared.MisTimeOrigMax = axis.back();
        ForEachRecord(shared.views, plot::kKindTime, [&](PlotRangeRecord& r) {
            r.XMin = axis.front();
            r.XMax = axis.back();
        });
    }
    for (WizardPlotFace* plot : measure)
        plot->ReInitUndo();
    ForEachRecord(shared.views, plot::kKindMagnitude, [](PlotRangeRecord& r) {
        r.XMin = 10.0;
        r.XMax = 22000.0;
        r.YMin = -15.0;
        r.YMax = 15.0;
    });
    for (WizardPlotFace* plot : measure)
        plot->ReInitUndo();
}

void ResetPlotRangesUnWr(MeasurePlotShared& shared, const MeasuredExtremes& e)
{
    const auto [low, high] = StepFit(e.unwrapMax, e.unwrapMin, 180.0);
    ForEachRecord(shared.views, plot::kKindUnwrappedPhase, [&](PlotRangeRecord& r) {
        r.YMin = r.YMinDefault = low;
        r.YMax = r.YMaxDefault = high;
    });
}

void ResetPlotRangesGroupDly(MeasurePlotShared& shared)
{
    ForEachRecord(shared.views, plot::kKindGroupDelay, [](PlotRangeRecord& r) {
        r.YMin = r.YMinDefault = -10.0;
        r.YMax = r.YMaxDefault = 10.0;
    });
}

void CheckMinMaxPlotUnWrap(MeasurePlotShared& shared, const MeasuredExtremes& e)
{
    const auto [low, high] = StepFit(e.unwrapMax, e.unwrapMin, 180.0);
    ForEachRecord(shared.views, plot::kKindUnwrappedPhase, [&](PlotRangeRecord& r) {
        r.YMin = low;
        r.YMax = high;
    });
}

void CheckMinMaxPlotGroupDly(MeasurePlotShared& shared, const MeasuredExtremes& e)
{
    // Example: min 25 and max 40 ms give upper (4+1)*10 = 50 and lower (2-1)*10 = 10. With nothing
    // found, the starting values 30 and -30 give lower 20 and upper -20, and the check below
    // leaves the views alone.
    auto [low, high] = StepFit(e.groupDelayMax, e.groupDelayMin, 10.0);
    // A delay that never goes below zero keeps a lower bound a step under
    // its smallest value.
    if (e.groupDelayMin >= 0.0)
        low = (std::floor(e.groupDelayMin / 10.0) - 1.0) * 10.0;
    if (!(low < high))
        return;
    ForEachRecord(shared.views, plot::kKindGroupDelay, [&](PlotRangeRecord& r) {
        r.YMin = low;
        r.YMax = high;
    });
}

} // namespace olvo::wizard
