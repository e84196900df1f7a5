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
    // after the correction, dB on ScoreGrid().
    std::vector<double> Response(const std::vector<double>& taps = {},
                                 const std::vector<IirBandCode>& bands = {}) const;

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

// A design's residual over [lo, hi]. The level is the corrected response's
// passband level, or the uncorrected one's for a bass-only design, which
// must meet the rest of the loudspeaker.
double ScoreDesign(const Loudspeaker& speaker, const std::vector<double>& taps,
                   const std::vector<IirBandCode>& bands, double lo, double hi, bool bassOnly);

// The problems a standard tool solves on the same measurement and settings:
// the whole IR smoothed over 1/6 octave, a flat target at the passband's
// level, the boost clipped at Max Boost. The IIR weighs the ERB density
// inside [lo, hi] and nothing outside; the FIR fades its amount over 1/3
// octave outside the range and holds unity there lightly.
IirDesignInput BaselineIirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int count);
FirDesignInput BaselineFirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int taps);

// A corpus's figures over those there are (a pre-ringing figure is NaN
// where the delay leaves no room for one); NaN when none is.
double Median(std::vector<double> v);
double Percentile95(std::vector<double> v);

} // namespace olvo::aeq::synth
