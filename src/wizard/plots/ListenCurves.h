#pragma once
// The curves the listen page's plots draw: the stored correction item shown
// for listening (ListenCurveSet, filled when an item is read) and the After
// curves of the last verification (VerifyCurveSet, computed from the verify
// measurement); which curve each listen and verify trace draws; and the
// pure range rules of the two plot families: their auto-fits and the ranges
// a verification sets.
//
// Frequency axes come in two forms, hertz (linear scale) and log10 of hertz
// (logarithmic scale); impulse responses with their own time axis (seconds)
// in linear form and in dB. Phases are in degrees, group delays in ms.

#include "wizard/plots/WizardPlotData.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace olvo {

struct ListenCurveSet {
    ResultTimeCurve irCTime, aeqTime, irCEqualizedTime;
    ResultFrequencyAxis measurementAxis;   // "IR-C", "IR-CS"
    ResultFrequencyAxis correctionAxis;    // "AEQ", the equalised curves, target and post EQ
    ResultFrequencyCurves irC, irCS, aeq, irCEqualized, irCSEqualized;
    std::vector<double> target, postEq, targetPostEq;   // magnitude only

    // What the listen page holds with no item to show: every array a single
    // 0, axes included, so nothing can be drawn; the IR-C samples (linear)
    // keep their values.
    void Empty();
};

// The After curves of the last verification, one set for the three verify plots.
struct VerifyCurveSet {
    std::vector<double> afterIr;          // linear
    std::vector<double> afterIrLevel;     // dB
    std::vector<double> afterTimeAxis;    // seconds
    ResultFrequencyAxis afterAxis;
    ResultFrequencyCurves afterC;         // the cut IR
    ResultFrequencyCurves afterCS;        // the cut and smoothed IR

    // Every array a single 0.
    void Empty();
};

// The curve of a listen trace (kinds 0..4, traces as the trace catalogue
// lists them): the time kind's linear form when `linear`, else its dB form;
// the frequency kinds on the linear axis when `linear`, else the
// logarithmic one. nullopt for a trace outside the list or an empty curve.
std::optional<PlotCurve> ListenTraceCurve(const ListenCurveSet& curves, int kind, int trace, bool linear);
// The same for a verify trace: "Before" and "Equalized" from the listen
// item, "After" from the verification.
std::optional<PlotCurve> VerifyTraceCurve(const ListenCurveSet& listen, const VerifyCurveSet& verify, int kind,
                                          int trace, bool linear);

// The curves a family's auto-fit scans for a kind (1 magnitude, 3 unwrapped
// phase, 4 group delay): every one, shown or hidden, delivered or not.
std::vector<std::span<const double>> ListenFitCurves(const ListenCurveSet& curves, int kind);
std::vector<std::span<const double>> VerifyFitCurves(const ListenCurveSet& listen, const VerifyCurveSet& verify,
                                                     int kind);

// The auto-fits over every point of the curves (values that are not
// numbers are passed over). Magnitude: low and high start at 0; whole dB
// from low - 1 to high + 1. Unwrapped phase: low and high start at 0;
// multiples of 180 degrees around them. Group delay: high starts at -30 and
// low at +30; multiples of 10 ms, the lower one taken away from 0 (so a
// smallest value of +4 ms gives +10). Limits never pass +-32760 (the largest
// whole multiple of 180 and of 10 a 16-bit limit holds); a group-delay fit
// without height (every value from 0 up to below 10 ms) is widened one step
// down.
std::pair<double, double> FitMagnitudeRange(const std::vector<std::span<const double>>& curves);
std::pair<double, double> FitUnwrappedRange(const std::vector<std::span<const double>>& curves);
std::pair<double, double> FitGroupDelayRange(const std::vector<std::span<const double>>& curves);
// The window's own group-delay fit of the verify plots (a verification sets
// it and its fixed view at once): as the plots' fit, but a smallest value
// from 0 up gives one step below it (+12 ms gives 0).
std::pair<double, double> FitVerifyGroupDelayRange(const std::vector<std::span<const double>>& curves);

// The start-up ranges of the listen and of the verify plots (the same
// values): time -0.1..+0.1 s (also the default time view), magnitude
// 10..22000 Hz and -15..+15 dB, unwrapped phase and group delay -180..+180
// (default and current).
void SetPlotStartRanges(PlotRangeTables& ranges, double& timeDefaultMin, double& timeDefaultMax);

} // namespace olvo
