/*
 * Computes a real FFT of one frame with kiss_fft and keeps magnitude, phase and bin frequencies in
 * the object's vectors until the next call. The kiss_fftr configuration and its frame and bin
 * buffers live together in a Plan, which is rebuilt only when the FFT length changes, so repeated
 * calls at one length reuse one allocation.
 */
#include "platform/DspToolObject.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace olvo {

// Owns the kiss_fftr configuration and the buffers sized for it; copying is deleted so that the
// destructor frees cfg once.
struct DspToolObject::Plan {
    int length = 0;
    kiss_fftr_cfg cfg = nullptr;
    std::vector<kiss_fft_scalar> frame;
    std::vector<kiss_fft_cpx> bins;

    explicit Plan(int n)
        : length(n), cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr)),
          frame(static_cast<size_t>(n)), bins(static_cast<size_t>(n / 2 + 1)) {}
    ~Plan() { kiss_fftr_free(cfg); }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

DspToolObject::DspToolObject() = default;
DspToolObject::~DspToolObject() = default;

int DspToolObject::ComputeFft(std::span<const double> samples, int fftLength, double sampleRate)
{
    magnitude_.clear();
    phase_.clear();
    frequencies_.clear();
    if (fftLength < 2 || fftLength % 2 != 0 || !(sampleRate > 0.0))
        return -1;
    if (!plan_ || plan_->length != fftLength) {
        plan_ = std::make_unique<Plan>(fftLength);
        // A null configuration from kiss_fftr_alloc leaves no usable plan; dropping it makes the
        // next call try to allocate again.
        if (!plan_->cfg) {
            plan_.reset();
            return -1;
        }
    }
    Plan& p = *plan_;
    // The whole frame is zeroed first so that a short input is zero padded: 1000 samples at length
    // 2048 leave points 1000..2047 at 0.
    std::fill(p.frame.begin(), p.frame.end(), kiss_fft_scalar{0});
    const size_t used = std::min(samples.size(), p.frame.size());
    for (size_t i = 0; i < used; ++i)
        p.frame[i] = static_cast<kiss_fft_scalar>(samples[i]);
    kiss_fftr(p.cfg, p.frame.data(), p.bins.data());

    const size_t bins = p.bins.size();
    magnitude_.resize(bins);
    phase_.resize(bins);
    frequencies_.resize(bins);
    // E.g. 48000 Hz over 16384 points puts bins about 2.93 Hz apart, and the last bin, 8192, lands
    // on 24000 Hz, the Nyquist frequency.
    const double binWidth = sampleRate / fftLength;
    for (size_t k = 0; k < bins; ++k) {
        const double re = p.bins[k].r;
        const double im = p.bins[k].i;
        magnitude_[k] = 20.0 * std::log10(std::max(std::hypot(re, im), 1e-10));
        phase_[k] = std::atan2(im, re);
        frequencies_[k] = static_cast<double>(k) * binWidth;
    }
    return 0;
}

} // namespace olvo
