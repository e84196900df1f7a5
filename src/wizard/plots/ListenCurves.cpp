/*
 * Maps each listen and verify trace to the stored vector it draws, paired with the matching axis
 * form, and resets the curve sets to one-zero arrays. It also computes the auto-fit ranges over
 * groups of curves and seeds the plots' start ranges. Trace lookups give nullopt for an unknown
 * kind or trace, or for an empty vector. All fits scan through Extremes and clamp through Bounded.
 */
#include "wizard/plots/ListenCurves.h"

#include "plotcore/PlotAxes.h"

#include <algorithm>
#include <cmath>

namespace olvo {

namespace {

// The largest whole multiple of 180 (and of 10) that a 16-bit limit holds.
constexpr double kLimitBound = 32760.0;

void ToSingleZero(std::vector<double>& v)
{
    // One element, not empty, so Make still accepts such an array.
    v.assign(1, 0.0);
}

void EmptyAxis(ResultFrequencyAxis& a)
{
    ToSingleZero(a.linear);
    ToSingleZero(a.log);
}

void EmptyCurves(ResultFrequencyCurves& c)
{
    ToSingleZero(c.magnitude);
    ToSingleZero(c.phase);
    ToSingleZero(c.unwrappedPhase);
    ToSingleZero(c.groupDelay);
}

std::optional<PlotCurve> Make(const std::vector<double>& y, const std::vector<double>& x)
{
    // Only emptiness is checked; the lengths of y and x are not compared.
    if (y.empty() || x.empty())
        return std::nullopt;
    return PlotCurve{y, x};
}

const std::vector<double>& AxisForm(const ResultFrequencyAxis& a, bool linear)
{
    return linear ? a.linear : a.log;
}

// The curve of a frequency kind (1..4).
const std::vector<double>& OfKind(const ResultFrequencyCurves& c, int kind)
{
    // Any kind other than 1 to 3 falls to group delay. The callers here pass only 1 to 4.
    switch (kind) {
    case 1: return c.magnitude;
    case 2: return c.phase;
    case 3: return c.unwrappedPhase;
    default: return c.groupDelay;
    }
}

std::optional<PlotCurve> Time(const ResultTimeCurve& t, bool linear)
{
    return Make(linear ? t.linear : t.decibel, t.axis);
}

// The extremes over every point, from the given start values.
std::pair<double, double> Extremes(const std::vector<std::span<const double>>& curves, double low, double high)
{
    // The start values seed the result. Seeds of 0 and 0 make every range include 0. Seeds of 30
    // and -30 mean a group-delay set with no numbers returns low 30 and high -30.
    for (std::span<const double> c : curves) {
        for (double v : c) {
            if (std::isnan(v))
                continue;
            high = std::max(high, v);
            low = std::min(low, v);
        }
    }
    return {low, high};
}

double Bounded(double v)
{
    // This keeps each limit within what a 16-bit value holds.
    return std::clamp(v, -kLimitBound, kLimitBound);
}

} // namespace

void ListenCurveSet::Empty()
{
    // The IR-C samples stay; everything else, axes included, is one 0.
    ToSingleZero(irCTime.axis);
    ToSingleZero(irCTime.decibel);
    for (ResultTimeCurve* t : {&aeqTime, &irCEqualizedTime}) {
        ToSingleZero(t->axis);
        ToSingleZero(t->linear);
        ToSingleZero(t->decibel);
    }
    EmptyAxis(measurementAxis);
    EmptyAxis(correctionAxis);
    for (ResultFrequencyCurves* c : {&irC, &irCS, &aeq, &irCEqualized, &irCSEqualized})
        EmptyCurves(*c);
    ToSingleZero(target);
    ToSingleZero(postEq);
    ToSingleZero(targetPostEq);
}

void VerifyCurveSet::Empty()
{
    ToSingleZero(afterIr);
    ToSingleZero(afterIrLevel);
    ToSingleZero(afterTimeAxis);
    EmptyAxis(afterAxis);
    EmptyCurves(afterC);
    EmptyCurves(afterCS);
}

std::optional<PlotCurve> ListenTraceCurve(const ListenCurveSet& c, int kind, int trace, bool linear)
{
    const std::vector<double>& meas = AxisForm(c.measurementAxis, linear);
    const std::vector<double>& corr = AxisForm(c.correctionAxis, linear);
    // Only the IR-C and IR-CS traces use the measurement axis. Target, AEQ, the equalised curves
    // and the post-EQ curves use the correction axis.
    switch (kind) {
    case 0:
        switch (trace) {
        case 0: return Time(c.irCTime, linear);
        case 1: return Time(c.aeqTime, linear);
        case 2: return Time(c.irCEqualizedTime, linear);
        default: return std::nullopt;
        }
    case 1:
        switch (trace) {
        case 0: return Make(c.irC.magnitude, meas);
        case 1: return Make(c.irCS.magnitude, meas);
        case 2: return Make(c.target, corr);
        case 3: return Make(c.aeq.magnitude, corr);
        case 4: return Make(c.irCEqualized.magnitude, corr);
        case 5: return Make(c.postEq, corr);
        case 6: return Make(c.targetPostEq, corr);
        case 7: return Make(c.irCSEqualized.magnitude, corr);
        default: return std::nullopt;
        }
    case 2:
    case 3:
    case 4:
        switch (trace) {
        case 0: return Make(OfKind(c.irC, kind), meas);
        case 1: return Make(OfKind(c.irCS, kind), meas);
        case 2: return Make(OfKind(c.aeq, kind), corr);
        case 3: return Make(OfKind(c.irCEqualized, kind), corr);
        case 4: return Make(OfKind(c.irCSEqualized, kind), corr);
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

std::optional<PlotCurve> VerifyTraceCurve(const ListenCurveSet& l, const VerifyCurveSet& v, int kind, int trace,
                                          bool linear)
{
    // The verify time kind takes Before and Equalized from the listen item, and After from the
    // verification's own arrays.
    if (kind == 0) {
        switch (trace) {
        case 0: return Time(l.irCTime, linear);
        case 1: return Make(linear ? v.afterIr : v.afterIrLevel, v.afterTimeAxis);
        case 2: return Time(l.irCEqualizedTime, linear);
        default: return std::nullopt;
        }
    }
    if (kind < 1 || kind > 4)
        return std::nullopt;
    const std::vector<double>& before = AxisForm(l.measurementAxis, linear);
    const std::vector<double>& after = AxisForm(v.afterAxis, linear);
    const std::vector<double>& equalized = AxisForm(l.correctionAxis, linear);
    // The traces alternate Before and After for the cut IR and then for the smoothed IR, with the
    // two equalised curves last.
    switch (trace) {
    case 0: return Make(OfKind(l.irC, kind), before);
    case 1: return Make(OfKind(v.afterC, kind), after);
    case 2: return Make(OfKind(l.irCS, kind), before);
    case 3: return Make(OfKind(v.afterCS, kind), after);
    case 4: return Make(OfKind(l.irCEqualized, kind), equalized);
    case 5: return Make(OfKind(l.irCSEqualized, kind), equalized);
    default: return std::nullopt;
    }
}

std::vector<std::span<const double>> ListenFitCurves(const ListenCurveSet& c, int kind)
{
    // Wrapped phase (kind 2) and time (kind 0) have no fit set and get an empty list.
    if (kind == 1)
        return {c.irC.magnitude, c.irCS.magnitude,          c.target, c.aeq.magnitude,
                c.irCEqualized.magnitude, c.postEq, c.targetPostEq, c.irCSEqualized.magnitude};
    if (kind == 3 || kind == 4)
        return {OfKind(c.irC, kind), OfKind(c.irCS, kind), OfKind(c.aeq, kind), OfKind(c.irCEqualized, kind),
                OfKind(c.irCSEqualized, kind)};
    return {};
}

std::vector<std::span<const double>> VerifyFitCurves(const ListenCurveSet& l, const VerifyCurveSet& v, int kind)
{
    if (kind != 1 && kind != 3 && kind != 4)
        return {};
    return {OfKind(l.irC, kind),          OfKind(v.afterC, kind),          OfKind(l.irCS, kind),
            OfKind(v.afterCS, kind),      OfKind(l.irCEqualized, kind),    OfKind(l.irCSEqualized, kind)};
}

std::pair<double, double> FitMagnitudeRange(const std::vector<std::span<const double>>& curves)
{
    const auto [lo, hi] = Extremes(curves, 0.0, 0.0);
    // For example, low -7.4 and high 3.2 give -8.4 and 4.2, which round to -8 and 4.
    return {Bounded(plot::RoundHalfEven(lo - 1.0, 0)), Bounded(plot::RoundHalfEven(hi + 1.0, 0))};
}

std::pair<double, double> FitUnwrappedRange(const std::vector<std::span<const double>>& curves)
{
    const auto [lo, hi] = Extremes(curves, 0.0, 0.0);
    // High is the next multiple of 180 strictly above the maximum: 200 gives 360, and 0 gives 180.
    // Because low starts at 0 it is never positive, so a low of exactly 0 gives -180 through the
    // second branch, and -200 gives -360.
    const double high = (std::floor(hi / 180.0) + 1.0) * 180.0;
    const double g = std::floor(std::fabs(lo) / 180.0);
    const double low = lo < 0.0 ? -(g + 1.0) * 180.0 : (g - 1.0) * 180.0;
    return {Bounded(low), Bounded(high)};
}

std::pair<double, double> FitGroupDelayRange(const std::vector<std::span<const double>>& curves)
{
    const auto [lo, hi] = Extremes(curves, 30.0, -30.0);
    // The low magnitude rounds up to the next step, away from 0: -23 gives -30, and +4 gives +10.
    // Values from 0 to 9 give 10 and 10, which the widening turns into 0 to 10.
    const double high = Bounded((std::floor(hi / 10.0) + 1.0) * 10.0);
    const double g = (std::floor(std::fabs(lo) / 10.0) + 1.0) * 10.0;
    double low = Bounded(lo < 0.0 ? -g : g);
    if (low >= high)
        low = high - 10.0;
    return {low, high};
}

std::pair<double, double> FitVerifyGroupDelayRange(const std::vector<std::span<const double>>& curves)
{
    const auto [lo, hi] = Extremes(curves, 30.0, -30.0);
    const double high = (std::floor(hi / 10.0) + 1.0) * 10.0;
    // A positive low drops to one step below its tens: 12 gives 0, and 4 gives -10. This fit needs
    // no widening step.
    const double low = lo < 0.0 ? -(std::floor(std::fabs(lo) / 10.0) + 1.0) * 10.0 : (std::floor(lo / 10.0) - 1.0) * 10.0;
    return {Bounded(low), Bounded(high)};
}

void SetPlotStartRanges(PlotRangeTables& ranges, double& timeDefaultMin, double& timeDefaultMax)
{
    timeDefaultMin = -0.1;
    timeDefaultMax = 0.1;
    // All three plots of each range table get the same values.
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(i);
        ranges.time[k].XMin = timeDefaultMin;
        ranges.time[k].XMax = timeDefaultMax;
        PlotRangeRecord& m = ranges.magnitude[k];
        m.XMin = 10.0;
        m.XMax = 22000.0;
        m.YMin = -15.0;
        m.YMax = 15.0;
        // Only the Y limits of phase and group delay are written, each together with its default.
        // Time gets only X limits.
        for (PlotRangeRecord* r : {&ranges.unwrappedPhase[k], &ranges.groupDelay[k]}) {
            r->YMin = r->YMinDefault = -180.0;
            r->YMax = r->YMaxDefault = 180.0;
        }
    }
}

} // namespace olvo
