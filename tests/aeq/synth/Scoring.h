#pragma once
// The yardstick of every quality goal is the loudspeaker, never the engine's
// own curves: a design is scored on the whole measured IR (not the engine's
// window), corrected by the device's quantised taps and by its bands from
// their codes at 48 kHz, the correction applied before a 1/6-octave power
// smoothing, read on the 1/48-octave grid, and compared with the level of
// the loudspeaker's passband. Built here, apart from the engine, so that
// the window, the level, the smoothing and the device model are all inside
// the test.

#include "aeq/FirDesigner.h"
#include "aeq/IirDesigner.h"

#include <complex>
#include <vector>

namespace olvo::aeq::synth {

// 1/48 octave from 10 Hz up to 24 kHz.
const std::vector<double>& ScoreGrid();
// ERB bands per octave at f, relative to their number at high frequencies.
double ErbWeight(double f);

// The whole measured IR as a power spectrum on a dense uniform grid.
class Loudspeaker {
public:
    explicit Loudspeaker(const std::vector<double>& ir);
    // The response corrected by taps (none: no FIR) and bands, smoothed
    // over `octaves` after the correction, dB on ScoreGrid().
    std::vector<double> Response(const std::vector<double>& taps = {}, const std::vector<IirBandCode>& bands = {},
                                 double octaves = 1.0 / 6.0) const;

private:
    size_t nfft_ = 0;
    std::vector<double> power_;  // |H|^2 on the n/2 + 1 bins
};

// The DFT of x, cut or zero-padded to n points, all n bins.
std::vector<std::complex<double>> Spectrum(const std::vector<double>& x, size_t n);
// The bands' response at f Hz, from their codes at 48 kHz.
std::complex<double> BandsAt(const std::vector<IirBandCode>& bands, double f);
// Power on uniform bins binHz apart, each bin's power spread evenly over
// its own width (so the mean over any band, however narrow, is exact),
// averaged over `octaves` around each frequency of `at` (0: the bin
// itself), in dB; -300 dB where there is none.
std::vector<double> AveragedDb(const std::vector<double>& power, double binHz, double octaves,
                               const std::vector<double>& at);

// ERB-weighted dB mean of a response over 300 Hz..18 kHz.
double PassbandLevel(const std::vector<double>& db);
// ERB-weighted RMS of db - level over [lo, hi].
double Residual(const std::vector<double>& db, double level, double lo, double hi);

// How far the corrected passband may lie from the target's level (a flat
// target at the uncorrected passband's level), dB.
constexpr double kLevelToleranceDb = 0.5;

// The corrected passband level less the target's, dB.
double LevelOffsetDb(const Loudspeaker& speaker, const std::vector<double>& taps,
                     const std::vector<IirBandCode>& bands);

// A design's residual over [lo, hi]. The level is the corrected response's
// passband level, and a design whose passband misses the target's level by
// more than kLevelToleranceDb scores infinity, however flat: a silent or
// attenuated filter is no correction. A bass-only design is held to the
// target's level itself: it must meet the rest of the loudspeaker.
double ScoreDesign(const Loudspeaker& speaker, const std::vector<double>& taps,
                   const std::vector<IirBandCode>& bands, double lo, double hi, bool bassOnly);

// What the user hears over 20 Hz..20 kHz against what was asked for: the
// target's level inside [lo, hi], the uncorrected response outside, blended
// over the 1/3-octave fade between. Damage outside the range counts here.
double ScoreWideband(const Loudspeaker& speaker, const std::vector<double>& taps,
                     const std::vector<IirBandCode>& bands, double lo, double hi);

// The largest boost of the whole correction (taps and bands) beyond
// maxBoost on a 1/192-octave grid from 20 Hz to 20 kHz, dB.
double BoostOvershootDb(const std::vector<double>& taps, const std::vector<IirBandCode>& bands, double maxBoost);

// Where the uncorrected response (1/3 octave) lies below the target's level
// inside [lo, hi]: how far the corrected one (1/3 octave) rises above that
// level at most, dB (negative: it stays below); -infinity where the
// uncorrected response never lies below.
double LiftAboveTargetDb(const Loudspeaker& speaker, const std::vector<IirBandCode>& bands, double lo, double hi);

// Q of the broadest-allowed boost: a band with a positive gain may have a Q
// code up to the table's nearest to this.
constexpr double kBroadBoostQ = 4.0;
// Bands whose gain is positive and Q code beyond the broad-boost limit.
int NarrowBoosts(const std::vector<IirBandCode>& bands);
// Pairs of bands within half an octave, of opposite gains, whose joint
// effect stays within +-1 dB everywhere: they cancel each other.
int CancellingPairs(const std::vector<IirBandCode>& bands);
// Pairs of bands within half an octave, of opposite gains, that fight: what
// they do together stays within +-1 dB or below 40 % of the smaller one's
// gain, so the boost spends headroom for little.
int FightingPairs(const std::vector<IirBandCode>& bands);

// The problems a standard tool solves on the same measurement and settings:
// the whole IR smoothed over 1/6 octave, a flat target at the passband's
// level, the boost clipped at Max Boost. The IIR weighs the ERB density
// inside [lo, hi] and nothing outside, and keeps its bands inside; the FIR fades its amount over 1/3
// octave outside the range and holds unity there lightly.
IirDesignInput BaselineIirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int count);
FirDesignInput BaselineFirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int taps);

// A corpus's figures over those there are (a pre-ringing figure is NaN
// where the delay leaves no room for one); NaN when none is.
double Median(std::vector<double> v);
double Percentile95(std::vector<double> v);

} // namespace olvo::aeq::synth
