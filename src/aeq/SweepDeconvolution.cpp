#include "aeq/SweepDeconvolution.h"

#include "aeq/RealFft.h"
#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

namespace {

size_t PowerOfTwoAtLeast(size_t n)
{
    size_t m = 2;
    while (m < n) {
        m <<= 1;
    }
    return m;
}

} // namespace

Deconvolved Deconvolve(const std::vector<double>& recorded, const Sweep& played)
{
    Deconvolved d;
    d.rate = played.rate;
    if (recorded.empty() || played.signal.empty() || recorded.size() > kMaxSamples ||
        played.signal.size() > kMaxSamples) {
        return d;
    }
    const size_t nfft = PowerOfTwoAtLeast(std::max(recorded.size(), played.signal.size()));
    FftCache ffts;
    RealFft& fft = ffts.Get(nfft);
    std::vector<Complex> x(fft.Bins()), y(fft.Bins());
    fft.Forward(played.signal, x);
    fft.Forward(recorded, y);
    double peak = 0.0;
    for (const Complex& v : x) {
        peak = std::max(peak, std::norm(v));
    }
    for (size_t k = 0; k < x.size(); ++k) {
        const double f = static_cast<double>(k) * played.rate / static_cast<double>(nfft);
        // Regularisation rises outside 15 Hz .. 22 kHz, where the sweep
        // carries little energy; it rises from nothing and slowly, since a
        // sharp edge rings before the arrival, where a window cuts it off
        // and a room's notches show what was cut.
        double eps = 1e-10;
        if (f < 15.0) {
            eps = 1e-10 + 1e-2 * (std::pow(15.0 / std::max(f, 1.0), 2.0) - 1.0);
        } else if (f > 22000.0) {
            eps = 1e-10 + 1e-2 * std::pow((f - 22000.0) / 2000.0, 6.0);
        }
        y[k] = y[k] * std::conj(x[k]) / (std::norm(x[k]) + eps * peak);
    }
    d.ir.resize(nfft);
    fft.Inverse(y, d.ir);
    return d;
}

} // namespace olvo::aeq
