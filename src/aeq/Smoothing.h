#pragma once
// Fractional-octave smoothing on the uniform bins of a spectrum. The width
// of each bin comes from the user's segments, blended over 1/12 octave at
// their edges so that the smoothed curve has no steps there. Magnitudes are
// power averages; phases come from the complex average of the response with
// its reference delay taken out, so a pure delay stays that delay.

#include "aeq/AeqParamObjects.h"
#include "aeq/RealFft.h"

#include <span>
#include <vector>

namespace olvo::aeq {

// Width in octaves at each frequency (0 Hz has none).
std::vector<double> WidthsAt(const Smoothing& segments, std::span<const double> freqs);
// Width in octaves of every bin of a uniform axis (binHz apart).
std::vector<double> BinWidths(const Smoothing& segments, size_t bins, double binHz);

// Triangular-weighted average over [f 2^-w/2, f 2^+w/2] of each bin, exact
// for any width by running sums; width 0 returns the input bin.
std::vector<double> SmoothReal(std::span<const double> values, std::span<const double> widths,
                               double binHz);

// The same triangular average of a power spectrum read at any frequency
// (its centre between bins too), for a curve wanted at a few hundred points
// rather than at every bin: the running sums once, then each point in
// constant time.
class PowerAverages {
public:
    // Keeps a view of power, which must outlive it.
    PowerAverages(std::span<const double> power, double binHz);
    // dB of the average over `width` octaves around freq; width 0 (or a
    // window between two bins) gives the power interpolated at freq.
    double Db(double freq, double width) const;

private:
    std::span<const double> power_;
    std::vector<long double> s0_, s1_;
    double binHz_ = 1.0;
};

// Smoothed magnitude (dB) of a spectrum: power average.
std::vector<double> SmoothMagnitudeDb(std::span<const Complex> bins, std::span<const double> widths,
                                      double binHz);

// Smoothed complex response; delaySamples is taken out before the average
// and put back after.
std::vector<Complex> SmoothComplex(std::span<const Complex> bins, std::span<const double> widths,
                                   double binHz, double delaySamples, size_t fftLength);

// The response of a circular IR (its last `pre` samples the negative times)
// at each of `freqs`, seen through a gate that follows the frequency: it
// opens over at most `left` seconds before the reference sample `ref`,
// holds, and closes by `cycles` periods after it (never later than `right`
// seconds), so that high frequencies see only the first arrival and low
// ones the room. The reference delay is taken out of the result.
std::vector<Complex> GatedResponse(std::span<const double> circular, size_t pre, long ref,
                                   std::span<const double> freqs, double cycles, double left, double right);

} // namespace olvo::aeq
