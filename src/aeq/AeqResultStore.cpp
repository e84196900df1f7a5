/*
 * Copies the engine's result families into an AeqResultStore and derives plot state from them.
 * TakeResults is the main path. For each family present it takes the curves through Take, which
 * converts phases to degrees and never leaves a curve empty. It records each trace's extremes in
 * fixed slots of the extreme tables, sets axis ranges and the cut window, and returns the actions
 * the page must carry out. The fit functions read those extreme tables to set the Y ranges of the
 * unwrapped-phase and group-delay plots, so a scan must run before its fit. ResetResultStore and
 * the default-range setters prepare the store, and FillIirRows turns the stored IIR codes into
 * grid rows.
 */
#include "aeq/AeqResultStore.h"

#include "aeq/DeviceBell.h"
#include "aeq/ImpulseAnalysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace olvo::aeq {

namespace {

// Radians-to-degrees factor. Take multiplies every degree phase curve by it, so a phase of pi
// arrives as 180.
constexpr double kDegrees = 57.2957795130823;
// Multiplies the integer IrRefOffset into IrRefTime whenever a cut window's ends are set.
constexpr double kSampleTime = 0.0000208333333333333;

// A family's array into the store: never left without an element.
void Take(Curve& dest, const Curve& src, double scale = 1.0)
{
    // An empty source leaves exactly one 0.0, so callers can read front() and back() at once, as
    // the IR time range does.
    if (src.empty()) {
        dest.assign(1, 0.0);
        return;
    }
    // The destination is reallocated only when the size changes; a same-sized curve is overwritten
    // in place. Example: 0.5 rad times kDegrees stores about 28.65.
    if (dest.size() != src.size()) {
        dest.assign(src.size(), 0.0);
    }
    for (size_t i = 0; i < src.size(); ++i) {
        dest[i] = src[i] * scale;
    }
}

// Integer counterpart of Take, without scaling. An empty source becomes {0}, the single zero entry
// that FillIirRows reads as no band.
void TakeInts(std::vector<int32_t>& dest, const std::vector<int32_t>& src)
{
    dest = src.empty() ? std::vector<int32_t>{0} : src;
}

// Scans one trace and writes its extremes into one slot of a max and min table pair. Each trace's
// slot number is fixed by its call in TakeResults.
template <size_t N>
void Scan(std::array<double, N>& maxTable, std::array<double, N>& minTable, size_t slot, const Curve& axis,
          const Curve& values, double startMax, double startMin)
{
    ScanExtremes(axis, values, startMax, startMin, maxTable[slot], minTable[slot]);
}

// Applies the setter to each of the three instance records of one plot kind.
void SetAllInstances(std::array<PlotRange, 3>& table, auto&& set)
{
    for (PlotRange& r : table) {
        set(r);
    }
}

} // namespace

void ScanExtremes(std::span<const double> axis, std::span<const double> values, double startMax, double startMin,
                  double& maxOut, double& minOut)
{
    double mx = startMax, mn = startMin;
    // When axis and values differ in length, only their common prefix is scanned.
    const size_t n = std::min(axis.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const double f = axis[i];
        const double v = values[i];
        // The negated range test also drops a NaN axis value, so a NaN on the axis never counts.
        if (!(f >= 10.0 && f <= 22000.0) || !std::isfinite(v)) {
            continue;
        }
        // Written as !(mx >= v), so a NaN start is replaced by the first valid point. With the
        // start pair (0, 0) the max never falls below 0 and the min never rises above 0.
        if (!(mx >= v)) {
            mx = v;
        }
        if (mn > v) {
            mn = v;
        }
    }
    // If no point qualifies, the outputs are the start values, e.g. -20 and 20 for magnitude
    // traces.
    maxOut = mx;
    minOut = mn;
}

void ResetResultStore(AeqResultStore& s)
{
    // Only slot 2 of each table is reset, to an inverted pair with max below min, so it never
    // widens the unwrap or group delay fit. The other slots keep their last scan.
    s.MagnMaxTable[2] = -20.0;
    s.MagnMinTable[2] = 20.0;
    s.UnWrMaxTable[2] = -180.0;
    s.UnWrMinTable[2] = 180.0;
    s.GroupDlyMaxTable[2] = -30.0;
    s.GroupDlyMinTable[2] = 30.0;
    AeqResultCurves& c = s.curves;
    for (Curve* v : {&c.IrTimeAxis,     &c.IrTimeLin,          &c.IrTimeLog,          &c.IrFreqLin,
                     &c.IrFreqLog,      &c.IrMagn,             &c.IrPhase,            &c.IrPhaseUnWr,
                     &c.IrGroupDly,     &c.IrCTimeAxis,        &c.IrCTimeLin,         &c.IrCTimeLog,
                     &c.IrCFreqLin,     &c.IrCFreqLog,         &c.IrCMagn,            &c.IrCPhase,
                     &c.IrCPhaseUnWr,   &c.IrCGroupDly,        &c.IrCSMagn,           &c.IrCSPhase,
                     &c.IrCSPhaseUnWr,  &c.IrCSGroupDly,       &c.AeqFreqLin,         &c.AeqFreqLog,
                     &c.TargetMagn,     &c.PostEqMagn,         &c.TargetPostEqMagn,   &c.AeqFirTaps,
                     &c.AeqTimeAxis,    &c.AeqTimeLin,         &c.AeqTimeLog,         &c.AeqMagn,
                     &c.AeqPhase,       &c.AeqPhaseUnWr,       &c.AeqGroupDly,        &c.IrCEqTimeAxis,
                     &c.IrCEqTimeLin,   &c.IrCEqTimeLog,       &c.IrCEqMagn,          &c.IrCEqPhase,
                     &c.IrCEqPhaseUnWr, &c.IrCEqGroupDly,      &c.IrCSEqMagn,         &c.IrCSEqPhase,
                     &c.IrCSEqPhaseUnWr, &c.IrCSEqGroupDly,    &c.MagnCorrAmount,     &c.PhaseCorrAmount,
                     &c.MagnCorrSugFreq, &c.MagnCorrSugAmount, &c.MagnCorrSugBw,      &c.PhaseCorrSugFreq,
                     &c.PhaseCorrSugAmount, &c.PhaseCorrSugBw, &c.IrCWinTimeAxis,     &c.IrCWinTimeLin}) {
        // Each listed curve becomes one 0.0, the same empty state that Take leaves.
        v->assign(1, 0.0);
    }
    // The five radian arrays keep what they hold.
    for (std::vector<int32_t>* v : {&c.AeqIirFreq, &c.AeqIirGain, &c.AeqIirQ}) {
        // {0} is the IIR arrays' empty state, which FillIirRows treats as no band.
        v->assign(1, 0);
    }
}

void SetListenVerifyDefaultRanges(AeqResultStore& s)
{
    for (PlotFamilyRanges* f : {&s.listen, &s.verify}) {
        f->IrXDefaultMax = 0.1;
        f->IrXDefaultMin = -0.1;
        // The defaults come first because the Y copy at the end of this loop reads them; swapping
        // the steps would copy stale values. Group delay gets the same ±180 defaults as unwrapped
        // phase here.
        for (int kind : {kPlotUnwrapped, kPlotGroupDelay}) {
            SetAllInstances((*f)[kind], [](PlotRange& r) {
                r.YMaxDefault = 180.0;
                r.YMinDefault = -180.0;
            });
        }
        // Time plots take the X span just set on this family, -0.1 to 0.1.
        SetAllInstances((*f)[kPlotTime], [f](PlotRange& r) {
            r.XMin = f->IrXDefaultMin;
            r.XMax = f->IrXDefaultMax;
        });
        SetAllInstances((*f)[kPlotMagnitude], [](PlotRange& r) {
            r.YMax = 15.0;
            r.YMin = -15.0;
            r.XMin = 10.0;
            r.XMax = 22000.0;
        });
        for (int kind : {kPlotUnwrapped, kPlotGroupDelay}) {
            SetAllInstances((*f)[kind], [](PlotRange& r) {
                r.YMax = r.YMaxDefault;
                r.YMin = r.YMinDefault;
            });
        }
    }
}

bool BuildCutWindowCurve(AeqResultStore& s, double start, double stop, int32_t taperPercent)
{
    WindowCurve w = CutWindowCurve(start, stop, s.IrRefOffset, taperPercent);
    // An empty gain from CutWindowCurve means no window could be made. Both curves drop to one
    // zero, so the plots still have an element.
    if (w.gain.empty()) {
        s.curves.IrCWinTimeAxis.assign(1, 0.0);
        s.curves.IrCWinTimeLin.assign(1, 0.0);
        return false;
    }
    s.curves.IrCWinTimeAxis = std::move(w.time);
    s.curves.IrCWinTimeLin = std::move(w.gain);
    return true;
}

HandlerActions TakeResults(AeqResultStore& s, const ResultSet& r, const HandlerContext& ctx, Correction& magnCorr,
                           Correction& phaseCorr, GridRowTable& autoMagnRows, GridRowTable& autoPhaseRows)
{
    HandlerActions act;
    AeqResultCurves& c = s.curves;
    // Mode 0 uses window pair A; any other mode uses pair B's values.
    const bool pairA = ctx.aeqMode == 0;

    if (r.ir.present) {
        s.FlagPlotIr = true;
        // The time axis is taken first. Since Take never leaves it empty, front and back are valid
        // even for an empty array, and the time X spans of both the calculation and measurement
        // plots follow them.
        Take(c.IrTimeAxis, r.ir.timeAxis);
        s.IrTimeFirst = c.IrTimeAxis.front();
        s.IrTimeLast = c.IrTimeAxis.back();
        SetAllInstances(s.calc[kPlotTime], [&](PlotRange& p) {
            p.XMin = s.IrTimeFirst;
            p.XMax = s.IrTimeLast;
        });
        s.MisIrTimeRange = {s.IrTimeFirst, s.IrTimeLast};
        SetAllInstances(s.meas[kPlotTime], [&](PlotRange& p) {
            p.XMin = s.IrTimeFirst;
            p.XMax = s.IrTimeLast;
        });
        act.newIrViews = true;
        Take(c.IrTimeLin, r.ir.timeLin);
        Take(c.IrTimeLog, r.ir.timeLog);
        Take(c.IrFreqLin, r.ir.freqLin);
        Take(c.IrFreqLog, r.ir.freqLog);
        Take(c.IrMagn, r.ir.magn);
        // Slot 0 belongs to the measured IR. The slots in use are 0, 1 and 3 to 9 for magnitude,
        // and 0, 1, 3, 4 and 5 for unwrap and delay; the fits below read unwrap and delay slots 0
        // to 5.
        Scan(s.MagnMaxTable, s.MagnMinTable, 0, c.IrFreqLin, c.IrMagn, -20.0, 20.0);
        for (PlotFamilyRanges* f : {&s.calc, &s.meas}) {
            SetAllInstances((*f)[kPlotMagnitude], [](PlotRange& p) {
                p.XMin = 10.0;
                p.XMax = 22000.0;
                p.YMin = -15.0;
                p.YMax = 15.0;
            });
        }
        Take(c.IrPhase, r.ir.phase, kDegrees);
        Take(c.IrPhaseUnWr, r.ir.phaseUnwr, kDegrees);
        // Unwrapped phase starts its scan at (0, 0), so its extremes always include zero.
        Scan(s.UnWrMaxTable, s.UnWrMinTable, 0, c.IrFreqLin, c.IrPhaseUnWr, 0.0, 0.0);
        Take(c.IrGroupDly, r.ir.groupDly);
        Scan(s.GroupDlyMaxTable, s.GroupDlyMinTable, 0, c.IrFreqLin, c.IrGroupDly, -30.0, 30.0);
        // The reference offset is stored only here. A result without an IR keeps the previous
        // offset when the manual window is rebuilt below.
        s.IrRefOffset = r.ir.refOffset;
        s.AutoIrCut = {r.window.AutoCutStartA, r.window.AutoCutStopA, r.window.AutoCutStartB, r.window.AutoCutStopB};
        s.AutoIrTaper = r.window.AutoTaper;
        if (ctx.autoWin) {
            // With aeqMode 0 the cut is AutoIrCut[0] and [1]; otherwise it is [2] and [3].
            s.IrCutStart = pairA ? s.AutoIrCut[0] : s.AutoIrCut[2];
            s.IrCutStop = pairA ? s.AutoIrCut[1] : s.AutoIrCut[3];
            s.IrRefTime = s.IrRefOffset * kSampleTime;
            act.showAutoIrWindow = true;
            // The panel draws the automatic window of its mode; the taper
            // of the curve is the window object's own.
            if (ctx.aeqMode == 0 || ctx.aeqMode == 1) {
                BuildCutWindowCurve(s, s.IrCutStart, s.IrCutStop, ctx.taper);
            }
        }
    }
    if (r.irC.present) {
        s.FlagPlotIrC = true;
        // IrC's presence arms the window. The block after the families decides whether the window
        // is rebuilt.
        s.FlagPlotIrCWin = true;
        Take(c.IrCTimeAxis, r.irC.timeAxis);
        Take(c.IrCTimeLin, r.irC.timeLin);
        Take(c.IrCTimeLog, r.irC.timeLog);
        Take(c.AeqFreqLin, r.irC.aeqFreqLin);
        Take(c.AeqFreqLog, r.irC.aeqFreqLog);
        Take(c.IrCFreqLin, r.irC.freqLin);
        Take(c.IrCFreqLog, r.irC.freqLog);
        Take(c.IrCMagn, r.irC.magn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 1, c.IrCFreqLin, c.IrCMagn, -20.0, 20.0);
        // The radian copy is unscaled; the next two copies are converted to degrees.
        Take(c.IrCPhaseRad, r.irC.phase);
        Take(c.IrCPhase, r.irC.phase, kDegrees);
        Take(c.IrCPhaseUnWr, r.irC.phaseUnwr, kDegrees);
        Scan(s.UnWrMaxTable, s.UnWrMinTable, 1, c.IrCFreqLin, c.IrCPhaseUnWr, 0.0, 0.0);
        Take(c.IrCGroupDly, r.irC.groupDly);
        Scan(s.GroupDlyMaxTable, s.GroupDlyMinTable, 1, c.IrCFreqLin, c.IrCGroupDly, -30.0, 30.0);
    }
    if (r.irCs.present) {
        s.FlagPlotIrCS = true;
        Take(c.IrCSMagn, r.irCs.magn);
        // IrCS brings no frequency axis of its own, so its traces are scanned against IrC's axis.
        Scan(s.MagnMaxTable, s.MagnMinTable, 3, c.IrCFreqLin, c.IrCSMagn, -20.0, 20.0);
        Take(c.IrCSPhaseRad, r.irCs.phase);
        Take(c.IrCSPhase, r.irCs.phase, kDegrees);
        Take(c.IrCSPhaseUnWr, r.irCs.phaseUnwr, kDegrees);
        Scan(s.UnWrMaxTable, s.UnWrMinTable, 3, c.IrCFreqLin, c.IrCSPhaseUnWr, 0.0, 0.0);
        Take(c.IrCSGroupDly, r.irCs.groupDly);
        Scan(s.GroupDlyMaxTable, s.GroupDlyMinTable, 3, c.IrCFreqLin, c.IrCSGroupDly, -30.0, 30.0);
    }
    // For a manual window, the engine's cut ends are taken unless FlagIrCWinMoved is set. In that
    // case the plot flag is cleared and the stored ends stay. FlagPlotIrCWin can still be set from
    // an earlier result.
    if (s.FlagPlotIrCWin && !ctx.autoWin) {
        if (s.FlagIrCWinMoved) {
            s.FlagPlotIrCWin = false;
        } else {
            s.IrCutStart = pairA ? r.window.CutStartA : r.window.CutStartB;
            s.IrCutStop = pairA ? r.window.CutStopA : r.window.CutStopB;
            s.IrRefTime = s.IrRefOffset * kSampleTime;
            BuildCutWindowCurve(s, s.IrCutStart, s.IrCutStop, ctx.taper);
        }
    }
    if (r.target.present) {
        s.FlagPlotTarget = true;
        Take(c.TargetMagn, r.target.magn);
        // Target and post-EQ traces use the AEQ frequency axis taken with IrC. A result without
        // IrC scans them against the axis already stored.
        Scan(s.MagnMaxTable, s.MagnMinTable, 4, c.AeqFreqLin, c.TargetMagn, -20.0, 20.0);
    }
    if (r.postEq.present) {
        s.FlagPlotPostEq = true;
        Take(c.PostEqMagn, r.postEq.magn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 7, c.AeqFreqLin, c.PostEqMagn, -20.0, 20.0);
    }
    if (r.targetPostEq.present) {
        s.FlagPlotTargetPostEq = true;
        Take(c.TargetPostEqMagn, r.targetPostEq.magn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 8, c.AeqFreqLin, c.TargetPostEqMagn, -20.0, 20.0);
    }
    if (r.aeq.present) {
        const AeqFamily& a = r.aeq;
        s.FlagPlotAeq = true;
        // correctionType 0 takes the FIR taps, 1 takes the IIR codes and 2 takes both. A kind that
        // is skipped keeps its earlier arrays.
        if (ctx.correctionType == 0 || ctx.correctionType == 2) {
            Take(c.AeqFirTaps, a.firTaps);
        }
        if (ctx.correctionType == 1 || ctx.correctionType == 2) {
            TakeInts(c.AeqIirFreq, a.iirFreq);
            TakeInts(c.AeqIirGain, a.iirGain);
            TakeInts(c.AeqIirQ, a.iirQ);
            s.FlagIirBands = true;
        }
        s.AeqLatencyResult = a.latencyMs;
        s.AeqResultFigure = a.latencySamples;
        // The latency text is offered when linear or minimum phase runs with phase correction off,
        // or when auto latency is on. It is offered only if the box is empty or shows another
        // number, so an equal value causes no rewrite.
        if (((ctx.linearPhase || ctx.minimumPhase) && !ctx.phaseCorrOn) || ctx.autoLatency) {
            if (!ctx.latencyShown || *ctx.latencyShown != s.AeqLatencyResult) {
                act.latencyText = RoundDecimals(s.AeqLatencyResult, 2);
            }
        }
        Take(c.AeqTimeAxis, a.timeAxis);
        Take(c.AeqTimeLin, a.timeLin);
        Take(c.AeqTimeLog, a.timeLog);
        Take(c.AeqMagn, a.magn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 5, c.AeqFreqLin, c.AeqMagn, -20.0, 20.0);
        Take(c.AeqPhaseRad, a.phase);
        Take(c.AeqPhase, a.phase, kDegrees);
        Take(c.AeqPhaseUnWr, a.phaseUnwr, kDegrees);
        Scan(s.UnWrMaxTable, s.UnWrMinTable, 4, c.AeqFreqLin, c.AeqPhaseUnWr, 0.0, 0.0);
        Take(c.AeqGroupDly, a.groupDly);
        Scan(s.GroupDlyMaxTable, s.GroupDlyMinTable, 4, c.AeqFreqLin, c.AeqGroupDly, -30.0, 30.0);
        Take(c.IrCEqTimeAxis, a.eqTimeAxis);
        Take(c.IrCEqTimeLin, a.eqTimeLin);
        Take(c.IrCEqTimeLog, a.eqTimeLog);
        Take(c.IrCEqMagn, a.eqMagn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 6, c.AeqFreqLin, c.IrCEqMagn, -20.0, 20.0);
        Take(c.IrCEqPhaseRad, a.eqPhase);
        Take(c.IrCEqPhase, a.eqPhase, kDegrees);
        Take(c.IrCEqPhaseUnWr, a.eqPhaseUnwr, kDegrees);
        Scan(s.UnWrMaxTable, s.UnWrMinTable, 5, c.AeqFreqLin, c.IrCEqPhaseUnWr, 0.0, 0.0);
        Take(c.IrCEqGroupDly, a.eqGroupDly);
        Scan(s.GroupDlyMaxTable, s.GroupDlyMinTable, 5, c.AeqFreqLin, c.IrCEqGroupDly, -30.0, 30.0);
        Take(c.IrCSEqMagn, a.csEqMagn);
        Scan(s.MagnMaxTable, s.MagnMinTable, 9, c.AeqFreqLin, c.IrCSEqMagn, -20.0, 20.0);
        Take(c.IrCSEqPhaseRad, a.csEqPhase);
        Take(c.IrCSEqPhase, a.csEqPhase, kDegrees);
        Take(c.IrCSEqPhaseUnWr, a.csEqPhaseUnwr, kDegrees);
        Take(c.IrCSEqGroupDly, a.csEqGroupDly);

        // In these parallel arrays index 0 is magnitude and 1 is phase, matching rangeTexts and
        // the two fill flags.
        const CorrectionProposal* proposals[2] = {&r.magnCorr, &r.phaseCorr};
        Correction* objects[2] = {&magnCorr, &phaseCorr};
        for (int i = 0; i < 2; ++i) {
            if (objects[i]->AutoRange) {
                objects[i]->AutoMinFreq = proposals[i]->AutoMinFreq;
                objects[i]->AutoMaxFreq = proposals[i]->AutoMaxFreq;
                // nearbyint uses the current rounding mode, which rounds to nearest by default:
                // 19.6 Hz shows as 20.
                act.rangeTexts[static_cast<size_t>(i)] =
                    std::make_pair(std::nearbyint(proposals[i]->AutoMinFreq), std::nearbyint(proposals[i]->AutoMaxFreq));
            }
        }
        Curve* sugFreq[2] = {&c.MagnCorrSugFreq, &c.PhaseCorrSugFreq};
        Curve* sugAmount[2] = {&c.MagnCorrSugAmount, &c.PhaseCorrSugAmount};
        Curve* sugBw[2] = {&c.MagnCorrSugBw, &c.PhaseCorrSugBw};
        GridRowTable* rows[2] = {&autoMagnRows, &autoPhaseRows};
        for (int i = 0; i < 2; ++i) {
            if (!objects[i]->AutoPoints) {
                continue;
            }
            const auto& sug = proposals[i]->Suggestions;
            const int tableRows = static_cast<int>(rows[i]->Rows.size());
            // Suggestions beyond the table's rows are never written.
            const int n = std::min({static_cast<int>(sug.size()) - 1, tableRows - 1, kCorrBandCount - 1});
            const size_t count = static_cast<size_t>(std::max(n + 1, 1));
            sugFreq[i]->assign(count, 0.0);
            sugAmount[i]->assign(count, 0.0);
            sugBw[i]->assign(count, 0.0);
            for (int j = 0; j <= n; ++j) {
                const size_t u = static_cast<size_t>(j);
                (*sugFreq[i])[u] = sug[u].CorrFreq;
                (*sugAmount[i])[u] = sug[u].CorrAmount;
                (*sugBw[i])[u] = sug[u].CorrBw;
                GridRow& row = rows[i]->Rows[u];
                row.RowAdded = true;
                row.RowEnabled = true;
                row.RowSelected = false;
                rows[i]->LastItem = static_cast<int16_t>(j);
                rows[i]->SelectedItem = -1;
            }
            // Rows after the last suggestion are cleared, so an earlier, longer list leaves
            // nothing behind.
            for (int j = n + 1; j < tableRows; ++j) {
                GridRow& row = rows[i]->Rows[static_cast<size_t>(j)];
                row.RowAdded = row.RowEnabled = row.RowSelected = false;
            }
            (i == 0 ? act.fillAutoCorrMagn : act.fillAutoCorrPhase) = true;
        }
    }
    // Correction amounts are taken whether or not an AEQ family came. The phase amount reads its
    // family's magn field.
    if (r.magnAmount.present) {
        Take(c.MagnCorrAmount, r.magnAmount.magn);
    }
    if (r.phaseAmount.present) {
        Take(c.PhaseCorrAmount, r.phaseAmount.magn);
    }
    // The plot timer is requested after every result, even one with no family present.
    act.startPlotTimer = true;
    return act;
}

std::pair<double, double> PhaseFit(double a, double b)
{
    // Rounds outward in 180-degree steps, and yMin uses b's absolute value. Example: a = 200 and b
    // = -50 give (-180, 360); a = 0 still gives yMax 180.
    const double yMax = (std::floor(a / 180.0) + 1.0) * 180.0;
    const double yMin = -(std::floor(std::fabs(b) / 180.0) + 1.0) * 180.0;
    return {yMin, yMax};
}

std::pair<double, double> GroupDelayFit(double a, double b)
{
    const double yMax = (std::floor(a / 10.0) + 1.0) * 10.0;
    // A negative b rounds away from zero, and a non-negative b drops one step below its floor.
    // Examples: a = 25 gives yMax 30; b = -3 gives -10, b = 15 gives 0 and b = 5 gives -10.
    const double yMin = b < 0.0 ? -(std::floor(std::fabs(b) / 10.0) + 1.0) * 10.0 : (std::floor(b / 10.0) - 1.0) * 10.0;
    return {yMin, yMax};
}

namespace {

// When home is set, the defaults move as well, so a later return to defaults lands on this fit.
void SetY(std::array<PlotRange, 3>& table, std::pair<double, double> range, bool home)
{
    for (PlotRange& r : table) {
        r.YMin = range.first;
        r.YMax = range.second;
        if (home) {
            r.YMinDefault = range.first;
            r.YMaxDefault = range.second;
        }
    }
}

void UnwrapFit(AeqResultStore& s, bool home)
{
    // Both values start at zero, so the fitted range always spans 0. Slot 2, reset to -180 and
    // 180, never moves it.
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < 6; ++i) {
        if (s.UnWrMaxTable[i] > a) {
            a = s.UnWrMaxTable[i];
        }
        if (s.UnWrMinTable[i] < b) {
            b = s.UnWrMinTable[i];
        }
    }
    SetY(s.calc[kPlotUnwrapped], PhaseFit(a, b), home);
    // Measurement plots fit the measured IR alone, from slot 0.
    SetY(s.meas[kPlotUnwrapped], PhaseFit(s.UnWrMaxTable[0], s.UnWrMinTable[0]), home);
}

void SetGroupDelayDefault(std::array<PlotRange, 3>& table)
{
    for (PlotRange& r : table) {
        r.YMax = r.YMaxDefault = 10.0;
        r.YMin = r.YMinDefault = -10.0;
    }
}

} // namespace

// Both functions fit the unwrapped ranges; only FitUnwrapRanges also rewrites the defaults.
void CheckMinMaxPlotUnWrap(AeqResultStore& s) { UnwrapFit(s, false); }

void FitUnwrapRanges(AeqResultStore& s) { UnwrapFit(s, true); }

void CheckMinMaxPlotGroupDly(AeqResultStore& s)
{
    // Example: with every slot still at its scan start (-30, 30), GroupDelayFit gives (20, -20),
    // which the check below rejects.
    double a = -30.0, b = 30.0;
    for (size_t i = 0; i < 6; ++i) {
        if (s.GroupDlyMaxTable[i] > a) {
            a = s.GroupDlyMaxTable[i];
        }
        if (s.GroupDlyMinTable[i] < b) {
            b = s.GroupDlyMinTable[i];
        }
    }
    // A table without a measured delay fits no range: the views stay as they are.
    const auto fit = [](std::array<PlotRange, 3>& table, std::pair<double, double> range) {
        if (range.first < range.second) {
            SetY(table, range, false);
        }
    };
    fit(s.calc[kPlotGroupDelay], GroupDelayFit(a, b));
    // The measurement plots' range is built from slot 0 alone.
    const double yMax = GroupDelayFit(s.GroupDlyMaxTable[0], 0.0).second;
    const double m = s.GroupDlyMinTable[0];
    const double yMin = b < 0.0 ? -(std::floor(std::fabs(m) / 10.0) + 1.0) * 10.0 : (std::floor(m / 10.0) - 1.0) * 10.0;
    fit(s.meas[kPlotGroupDelay], {yMin, yMax});
}

void SetGroupDelayDefaultRanges(AeqResultStore& s)
{
    SetGroupDelayDefault(s.calc[kPlotGroupDelay]);
    SetGroupDelayDefault(s.meas[kPlotGroupDelay]);
}

std::string ShortNumberText(double value, char decimalSeparator)
{
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to the same double, e.g.
    // 2.5 with ',' becomes "2,5".
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, res.ptr);
    for (char& ch : text) {
        if (ch == '.') {
            ch = decimalSeparator;
        }
    }
    return text;
}

void FillIirRows(AeqResultStore& s, GridRowTable& rows, char sep)
{
    AeqResultCurves& c = s.curves;
    // Only as many bands as the shortest of the three arrays are used.
    size_t m = std::min({c.AeqIirFreq.size(), c.AeqIirGain.size(), c.AeqIirQ.size()});
    // A single entry at 0 Hz is the arrays' empty state: no band.
    if (m == 1 && c.AeqIirFreq[0] == 0) {
        m = 0;
    }
    for (size_t b = 0; b < m; ++b) {
        // Clamping writes back into the store, so later readers also see codes in range. Gain has
        // an upper bound only.
        c.AeqIirGain[b] = std::min(c.AeqIirGain[b], 60);
        c.AeqIirQ[b] = std::clamp(c.AeqIirQ[b], 0, 100);
        c.AeqIirFreq[b] = std::clamp(c.AeqIirFreq[b], 20, 20000);
    }
    const size_t tableRows = rows.Rows.size();
    // LastItem stays -1 when no band is written.
    rows.LastItem = -1;
    for (size_t b = 0; b < m && b < tableRows; ++b) {
        GridRow& row = rows.Rows[b];
        row.RowAdded = true;
        row.RowEnabled = true;
        row.RowSelected = false;
        row.strCol1 = std::to_string(c.AeqIirFreq[b]);
        // Gain codes are half-dB steps from -15: code 30 shows 0, and the cap of 60 shows 15.
        row.strCol2 = ShortNumberText(c.AeqIirGain[b] * 0.5 - 15.0, sep);
        row.strCol3 = ShortNumberText(PeqCodeQ(c.AeqIirQ[b]), sep);
        rows.LastItem = static_cast<int16_t>(b);
    }
    // The remaining rows, including all of them when m is 0, are reset to a default GridRow.
    for (size_t b = std::min(m, tableRows); b < tableRows; ++b) {
        rows.Rows[b] = GridRow{};
    }
    rows.SelectedItem = -1;
}

} // namespace olvo::aeq
