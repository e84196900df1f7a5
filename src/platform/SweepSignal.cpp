#include "platform/SweepSignal.h"

#include "platform/RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>

namespace olvo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Scales the inverse so that sweep and inverse convolved have unit gain: the
// mean gain of their product over the middle of the band, where both are flat.
void NormaliseInverse(const SweepDesign& d, const std::vector<float>& sweep, std::vector<float>& inverse)
{
    const int n = FftLengthAtLeast(sweep.size() * 2);
    RealFft fft(n);
    const std::vector<std::complex<float>> a = fft.Spectrum(sweep), b = fft.Spectrum(inverse);
    const double binHz = static_cast<double>(d.sampleRate) / n;
    const double low = d.startHz * 8.0, high = d.endHz / 4.0;
    double sum = 0.0;
    int count = 0;
    for (int k = 1; k < fft.Bins(); ++k) {
        const double f = k * binHz;
        if (f < low || f > high)
            continue;
        sum += std::abs(std::complex<double>(a[k]) * std::complex<double>(b[k]));
        ++count;
    }
    if (count == 0 || !(sum > 0.0))
        throw std::invalid_argument("MakeSweep: the band is too narrow");
    const float scale = static_cast<float>(count / sum);
    for (float& v : inverse)
        v *= scale;
}

} // namespace

SweepSignal MakeSweep(const SweepDesign& d)
{
    const double fs = d.sampleRate;
    if (!(fs >= 8000.0 && fs <= 384000.0) || !(d.startHz > 0.0) || !(d.endHz > d.startHz * 2.0) ||
        d.endHz > fs / 2.0 || d.nominalFrames < 1024 || d.nominalFrames > (1 << 24) ||
        !(d.amplitude > 0.0 && d.amplitude <= 1.0) || !(d.fadeOctaves >= 0.0))
        throw std::invalid_argument("MakeSweep: design out of range");

    const double octaves = std::log(d.endHz / d.startHz);
    const double nominal = d.nominalFrames / fs;
    // f1 L a whole number: every harmonic's phase is then exact.
    const double cycles = std::max(1.0, std::round(d.startHz * nominal / octaves));
    const double rate = cycles / d.startHz;
    const size_t frames = static_cast<size_t>(std::floor(rate * octaves * fs));
    if (frames < 1024)
        throw std::invalid_argument("MakeSweep: sweep too short");

    SweepSignal s;
    s.rateConstant = rate;
    s.sweep.resize(frames);
    const double fade = std::min(rate * std::log(2.0) * d.fadeOctaves * fs, frames / 4.0);
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / fs;
        double gain = d.amplitude;
        const double fromEnd = static_cast<double>(frames - 1 - i);
        if (fade > 0.0 && i < fade)
            gain *= 0.5 - 0.5 * std::cos(kPi * i / fade);
        else if (fade > 0.0 && fromEnd < fade)
            gain *= 0.5 - 0.5 * std::cos(kPi * fromEnd / fade);
        // The phase 2 pi f1 L (e^(t/L) - 1) starts at zero; a whole number of
        // cycles f1 L makes it the synchronised form.
        const double phase = 2.0 * kPi * cycles * std::expm1(t / rate);
        s.sweep[i] = static_cast<float>(gain * std::sin(phase));
    }
    // Reversed, with a level that follows the frequency played at that point
    // of the sweep (6 dB per octave), so that sweep times inverse is flat.
    s.inverse.resize(frames);
    const double end = (frames - 1) / fs;
    for (size_t i = 0; i < frames; ++i) {
        const size_t j = frames - 1 - i;
        s.inverse[i] = static_cast<float>(s.sweep[j] * std::exp(j / fs / rate - end / rate));
    }
    NormaliseInverse(d, s.sweep, s.inverse);
    return s;
}

} // namespace olvo
