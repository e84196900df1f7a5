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

Sweep MakeSweep(const SweepSettings& settings)
{
    Sweep s;
    s.rate = settings.rate;
    s.sweepLength = settings.length;
    const double T = static_cast<double>(settings.length) / settings.rate;
    const double lnRatio = std::log(settings.f2 / settings.f1);
    s.L = settings.synchronised ? std::round(settings.f1 * T / lnRatio) / settings.f1 : T / lnRatio;
    const size_t silence = static_cast<size_t>(std::lround(settings.silence * settings.rate));
    s.signal.assign(settings.length + silence, 0.0);
    const double fade = s.L * std::log(std::exp2(settings.fadeOctaves));
    const double end = std::min(T, s.L * lnRatio);
    for (size_t i = 0; i < settings.length; ++i) {
        const double t = static_cast<double>(i) / settings.rate;
        if (t > end) {
            break;
        }
        // The synchronised form starts every harmonic's phase at zero; the
        // plain one is the classic sweep with its phase starting at 0.
        const double phase = settings.synchronised ? 2.0 * kPi * settings.f1 * s.L * std::exp(t / s.L)
                                               : 2.0 * kPi * settings.f1 * s.L * (std::exp(t / s.L) - 1.0);
        double g = 1.0;
        if (t < fade) {
            g = 0.5 - 0.5 * std::cos(kPi * t / fade);
        } else if (end - t < fade) {
            g = 0.5 - 0.5 * std::cos(kPi * (end - t) / fade);
        }
        s.signal[i] = g * std::sin(phase);
    }
    return s;
}

std::vector<double> InverseSweep(const Sweep& sweep)
{
    const size_t n = sweep.sweepLength;
    std::vector<double> inv(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / sweep.rate;
        inv[n - 1 - i] = sweep.signal[i] * std::exp(-t / sweep.L);
    }
    // Normalise on the mid band: |X(f) Xinv(f)| = 1 there.
    const size_t nfft = PowerOfTwoAtLeast(2 * n);
    FftCache ffts;
    RealFft& fft = ffts.Get(nfft);
    std::vector<Complex> a(fft.Bins()), b(fft.Bins());
    fft.Forward(std::vector<double>(sweep.signal.begin(), sweep.signal.begin() + static_cast<std::ptrdiff_t>(n)), a);
    fft.Forward(inv, b);
    double sum = 0.0;
    int count = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const double f = static_cast<double>(k) * sweep.rate / static_cast<double>(nfft);
        if (f >= 500.0 && f <= 2000.0) {
            sum += std::abs(a[k] * b[k]);
            ++count;
        }
    }
    const double scale = count > 0 && sum > 0.0 ? count / sum : 1.0;
    for (double& v : inv) {
        v *= scale;
    }
    return inv;
}

RecordingFault CheckRecording(const std::vector<double>& recorded)
{
    double peak = 0.0;
    for (double v : recorded) {
        if (!std::isfinite(v)) {
            return RecordingFault::Invalid;
        }
        peak = std::max(peak, std::fabs(v));
    }
    const double db = Db20(peak);
    if (db > -0.5) {
        return RecordingFault::Clipped;
    }
    if (db < -50.0) {
        return RecordingFault::TooLow;
    }
    return RecordingFault::None;
}

Deconvolved Deconvolve(const std::vector<double>& recorded, const Sweep& played)
{
    Deconvolved d;
    d.rate = played.rate;
    d.L = played.L;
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

Deconvolved DeconvolveByInverse(const std::vector<double>& recorded, const Sweep& played)
{
    Deconvolved d;
    d.rate = played.rate;
    d.L = played.L;
    const std::vector<double> inv = InverseSweep(played);
    if (recorded.empty() || recorded.size() + inv.size() > 2 * kMaxSamples) {
        return d;
    }
    const size_t nfft = PowerOfTwoAtLeast(recorded.size() + inv.size());
    FftCache ffts;
    RealFft& fft = ffts.Get(nfft);
    std::vector<Complex> a(fft.Bins()), b(fft.Bins());
    fft.Forward(recorded, a);
    fft.Forward(inv, b);
    for (size_t k = 0; k < a.size(); ++k) {
        a[k] *= b[k];
    }
    std::vector<double> lin(nfft);
    fft.Inverse(a, lin);
    // Time 0 of the linear response is at the inverse's last sample.
    d.ir.resize(nfft);
    const size_t zero = inv.size() - 1;
    for (size_t i = 0; i < nfft; ++i) {
        d.ir[i] = lin[(i + zero) % nfft];
    }
    return d;
}

std::vector<double> ExtractIr(const Deconvolved& d, double t0, size_t pre, size_t post)
{
    std::vector<double> out(pre + post, 0.0);
    const long n = static_cast<long>(d.ir.size());
    if (n == 0) {
        return out;
    }
    const long start = std::lround(t0 * d.rate) - static_cast<long>(pre);
    for (size_t i = 0; i < out.size(); ++i) {
        const long k = ((start + static_cast<long>(i)) % n + n) % n;
        out[i] = d.ir[static_cast<size_t>(k)];
    }
    return out;
}

double HarmonicTime(const Deconvolved& d, int k) { return -d.L * std::log(static_cast<double>(k)); }

double ImpulseToNoiseDb(const Deconvolved& d)
{
    const size_t n = d.ir.size();
    if (n == 0) {
        return 0.0;
    }
    double peak = 0.0;
    for (size_t i = 0; i < n / 8; ++i) {
        peak = std::max(peak, d.ir[i] * d.ir[i]);
    }
    // Between one second after time 0 and the earliest harmonic kept
    // (the 5th) less a margin.
    const long a = std::lround(1.0 * d.rate);
    const long b = static_cast<long>(n) - std::lround((d.L * std::log(6.0) + 0.2) * d.rate);
    double sum = 0.0;
    long count = 0;
    for (long i = a; i < b; ++i) {
        sum += d.ir[static_cast<size_t>(i)] * d.ir[static_cast<size_t>(i)];
        ++count;
    }
    if (count == 0 || sum <= 0.0) {
        return 0.0;
    }
    return DbPower(peak) - DbPower(sum / static_cast<double>(count));
}

} // namespace olvo::aeq
