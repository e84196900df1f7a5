/*
 * Wraps kiss_fftr real transforms of one fixed even length. The constructor plans a forward and an
 * inverse transform once, and Forward, Spectrum and Inverse reuse those plans on every call.
 * std::complex<float> buffers go to kiss_fft reinterpreted as kiss_fft_cpx, which the
 * static_assert ties to the same size.
 */
#include "platform/RealFft.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <stdexcept>

namespace olvo {

// std::complex<float> and kiss_fft_cpx are both two floats, real part first.
static_assert(sizeof(kiss_fft_cpx) == sizeof(std::complex<float>));

// Doubles from 2 until the value is not below n: n = 0, 1 or 2 gives 2, n = 5 gives 8, n = 1000
// gives 1024.
int FftLengthAtLeast(size_t n)
{
    int p = 2;
    while (static_cast<size_t>(p) < n)
        p *= 2;
    return p;
}

struct RealFft::Plans {
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
    ~Plans()
    {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
};

RealFft::RealFft(int length) : length_(length), plans_(std::make_unique<Plans>())
{
    // kiss_fftr computes the real transform through a complex one of half the length, so the
    // length must be even.
    if (length < 2 || length % 2 != 0)
        throw std::invalid_argument("RealFft: the length must be even and at least 2");
    plans_->forward = kiss_fftr_alloc(length, 0, nullptr, nullptr);
    plans_->inverse = kiss_fftr_alloc(length, 1, nullptr, nullptr);
    // kiss_fftr_alloc returns null when it cannot allocate; Plans frees whichever plan was made.
    if (!plans_->forward || !plans_->inverse)
        throw std::bad_alloc();
}

RealFft::~RealFft() = default;

void RealFft::Forward(std::span<const float> in, std::span<std::complex<float>> out)
{
    if (in.size() < static_cast<size_t>(length_) || out.size() < static_cast<size_t>(Bins()))
        throw std::invalid_argument("RealFft::Forward: buffers too small");
    kiss_fftr(plans_->forward, in.data(), reinterpret_cast<kiss_fft_cpx*>(out.data()));
}

std::vector<std::complex<float>> RealFft::Spectrum(std::span<const float> samples)
{
    std::vector<float> frame(static_cast<size_t>(length_), 0.0f);
    // Shorter input is zero-padded and longer input is cut to the frame. With length 8 and 3
    // samples the frame is s0 s1 s2 0 0 0 0 0.
    std::copy(samples.begin(), samples.begin() + std::min(samples.size(), frame.size()), frame.begin());
    std::vector<std::complex<float>> bins(static_cast<size_t>(Bins()));
    Forward(frame, bins);
    return bins;
}

void RealFft::Inverse(std::span<const std::complex<float>> in, std::span<float> out)
{
    if (in.size() < static_cast<size_t>(Bins()) || out.size() < static_cast<size_t>(length_))
        throw std::invalid_argument("RealFft::Inverse: buffers too small");
    kiss_fftri(plans_->inverse, reinterpret_cast<const kiss_fft_cpx*>(in.data()), out.data());
}

} // namespace olvo
