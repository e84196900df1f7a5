#pragma once
// Where and how much the correction acts: the automatic frequency ranges,
// the amount curves with their correction points, the suggested points and
// the weights every design uses. All curves are on the design axis.

#include "aeq/AeqParamObjects.h"
#include "aeq/AeqResults.h"

#include <span>
#include <vector>

namespace olvo::aeq {

// Number of the ERB scale's bands per octave at f, relative to its value
// at high frequencies (where it is constant).
double ErbDensity(double f);

// Energy mean in dB of a dB curve over [lo, hi] on the design axis; the
// mean over the whole axis when the range holds no point.
double EnergyMeanDb(std::span<const double> freqs, std::span<const double> db, double lo, double hi);

// The level of a loudspeaker's passband: the ERB-weighted mean in dB of its
// response over 300 Hz..18 kHz, narrowed to [lowCut, highCut] (its -6 dB
// points). An energy mean would sit above the dB mean of a rippled response.
double PassbandLevelDb(std::span<const double> freqs, std::span<const double> db, double lowCut, double highCut);

// Power-average of a dB curve on the design axis over +-halfWidth octaves.
std::vector<double> SmoothOnAxis(std::span<const double> db, double halfWidthOctaves);

struct RangeInputs {
    std::span<const double> freqs;       // design axis
    std::span<const double> measuredDb;  // IR-CS on the design axis
    std::span<const double> excessGroupDelayMs;
    double windowRight = 0.1;  // s from the reference to the cut stop
    int32_t correctionType = 0;
    int32_t taps = 512;
    double latencyBudgetMs = 5.0;
    double firFreqLimit = 18000.0;
};

struct AutoRanges {
    double magnMin = 300.0, magnMax = 8000.0;
    double phaseMin = 300.0, phaseMax = 8000.0;
    double lowCut = 20.0, highCut = 20000.0;  // the response's -6 dB points
};
AutoRanges FindAutoRanges(const RangeInputs& in);

// The range a correction uses: its automatic one while AutoRange is on.
std::pair<double, double> EffectiveRange(const Correction& c, double autoMin, double autoMax);

// Amount (0..1): 1 inside [lo, hi], a raised-cosine fade to 0 over 1/3
// octave outside, lowered locally by each point.
std::vector<double> AmountCurve(std::span<const double> freqs, double lo, double hi,
                                std::span<const CorrBand> points);

// The correction band widths the engine proposes, octaves.
constexpr double kProposedWidths[4] = {1.0, 0.5, 0.333, 0.166};
double SnapWidth(double octaves);

struct SuggestInputs {
    std::span<const double> freqs;
    std::span<const double> neededDb;      // target + post EQ - IR-CS
    std::span<const double> directNeedDb;  // the same for the short-gated IR
    std::span<const double> excessGroupDelayMs;
    double lo = 300.0, hi = 8000.0;
    double maxBoost = 20.0;
    double latencyBudgetMs = 5.0;
    bool phase = false;
};
// Up to ten points, best first; one neutral point when there is nothing to
// suggest.
std::vector<CorrBand> SuggestPoints(const SuggestInputs& in);

} // namespace olvo::aeq
