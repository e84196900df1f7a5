/*
 * Computes the known-answer deconvolution and the band-limited response comparison declared in
 * AudioReference.h, both through RealFft spectra. The deconvolution divides the recording's
 * spectrum by the sweep's with a floor under the division. The comparison takes the largest
 * magnitude and phase error over the bins it keeps.
 */
#include "AudioReference.h"

#include "platform/RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace olvo::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

std::vector<double> ReferenceDeconvolve(const MeasureRecording& r)
{
    // The length covers recording plus sweep, so the circular product holds the whole linear
    // result without wrapping.
    const int n = FftLengthAtLeast(r.recorded.size() + r.sweep.size());
    RealFft fft(n);
    const auto y = fft.Spectrum(r.recorded);
    const auto x = fft.Spectrum(r.sweep);
    double peak = 0.0;
    for (const auto& v : x)
        peak = std::max(peak, static_cast<double>(std::norm(v)));
    // A floor of a millionth of the sweep's peak power keeps bins where the sweep is nearly silent
    // from blowing up.
    const double floor = peak * 1e-6;
    std::vector<std::complex<float>> h(x.size());
    for (size_t k = 0; k < x.size(); ++k) {
        const std::complex<double> xd(x[k]), yd(y[k]);
        h[k] = std::complex<float>(yd * std::conj(xd) / (std::norm(xd) + floor));
    }
    std::vector<float> time(static_cast<size_t>(n));
    fft.Inverse(h, time);
    // Only the part of the recording past the sweep's length is kept; if the sweep is longer, the
    // result is empty.
    const size_t length = r.recorded.size() - std::min(r.recorded.size(), r.sweep.size());
    std::vector<double> ir(length);
    for (size_t i = 0; i < length; ++i)
        ir[i] = time[i] / static_cast<double>(n);
    return ir;
}

ResponseError CompareResponses(const std::vector<double>& measured, size_t offset, const std::vector<float>& truth,
                               double gain, int sampleRate, double lowHz, double highHz, double rangeDb)
{
    const int n = FftLengthAtLeast(truth.size() * 2);
    RealFft fft(n);
    std::vector<float> segment(static_cast<size_t>(n), 0.0f);
    // The measured segment is as long as the truth, taken from offset, and zero-padded past the
    // end of measured.
    for (size_t i = 0; i < truth.size() && offset + i < measured.size(); ++i)
        segment[i] = static_cast<float>(measured[offset + i]);
    const auto m = fft.Spectrum(segment);
    const auto t = fft.Spectrum(truth);
    double peak = 0.0;
    for (const auto& v : t)
        peak = std::max(peak, static_cast<double>(std::abs(v)));
    ResponseError e;
    // Bin 0, the DC term, is skipped.
    for (size_t k = 1; k < t.size(); ++k) {
        const double f = static_cast<double>(k) * sampleRate / n;
        const std::complex<double> want = std::complex<double>(t[k]) * gain;
        // With rangeDb 40, bins below 10^(-2), a hundredth of the truth's peak magnitude, are
        // skipped.
        if (f < lowHz || f > highHz || std::abs(t[k]) < peak * std::pow(10.0, -rangeDb / 20.0))
            continue;
        const std::complex<double> ratio = std::complex<double>(m[k]) / want;
        e.magnitudeDb = std::max(e.magnitudeDb, std::fabs(20.0 * std::log10(std::abs(ratio))));
        e.phaseDeg = std::max(e.phaseDeg, std::fabs(std::arg(ratio)) * 180.0 / kPi);
        ++e.bins;
    }
    return e;
}

} // namespace olvo::test
