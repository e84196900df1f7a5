#include "aeq/RealFft.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace olvo::aeq {

namespace {

// The transform runs in single precision: a signal far from 1 would
// overflow it (or sink into its denormals). A power of two brings its peak
// near 1 and is undone exactly afterwards; 0 means no scaling is needed.
int ScaleExponent(double peak)
{
    if (!(peak > 0x1p-60) || !(peak < 0x1p60)) {
        if (peak > 0.0 && std::isfinite(peak)) {
            int e = 0;
            std::frexp(peak, &e);
            return e;
        }
    }
    return 0;
}

} // namespace

struct RealFft::Plans {
    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
    std::vector<kiss_fft_scalar> time;
    std::vector<kiss_fft_cpx> bins;
    ~Plans()
    {
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
    }
};

RealFft::RealFft(size_t n) : n_(n), plans_(std::make_unique<Plans>())
{
    if (n < 2 || n % 2 != 0) {
        throw std::invalid_argument("RealFft: length must be even");
    }
    plans_->forward = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
    plans_->inverse = kiss_fftr_alloc(static_cast<int>(n), 1, nullptr, nullptr);
    if (!plans_->forward || !plans_->inverse) {
        throw std::bad_alloc();
    }
    plans_->time.resize(n);
    plans_->bins.resize(n / 2 + 1);
}

RealFft::~RealFft() = default;

void RealFft::Forward(std::span<const double> in, std::span<Complex> out)
{
    auto& p = *plans_;
    const size_t m = std::min(in.size(), n_);
    double peak = 0.0;
    for (size_t i = 0; i < m; ++i) {
        peak = std::max(peak, std::fabs(in[i]));
    }
    const int e = ScaleExponent(peak);
    for (size_t i = 0; i < m; ++i) {
        p.time[i] = static_cast<kiss_fft_scalar>(e != 0 ? std::ldexp(in[i], -e) : in[i]);
    }
    std::fill(p.time.begin() + static_cast<std::ptrdiff_t>(m), p.time.end(), kiss_fft_scalar{0});
    kiss_fftr(p.forward, p.time.data(), p.bins.data());
    const size_t bins = std::min(out.size(), p.bins.size());
    for (size_t k = 0; k < bins; ++k) {
        out[k] = Complex(p.bins[k].r, p.bins[k].i);
        if (e != 0) {
            out[k] = Complex(std::ldexp(out[k].real(), e), std::ldexp(out[k].imag(), e));
        }
    }
}

void RealFft::Inverse(std::span<const Complex> in, std::span<double> out)
{
    auto& p = *plans_;
    const size_t bins = std::min(in.size(), p.bins.size());
    double peak = 0.0;
    for (size_t k = 0; k < bins; ++k) {
        peak = std::max({peak, std::fabs(in[k].real()), std::fabs(in[k].imag())});
    }
    const int e = ScaleExponent(peak);
    for (size_t k = 0; k < bins; ++k) {
        p.bins[k].r = static_cast<kiss_fft_scalar>(e != 0 ? std::ldexp(in[k].real(), -e) : in[k].real());
        p.bins[k].i = static_cast<kiss_fft_scalar>(e != 0 ? std::ldexp(in[k].imag(), -e) : in[k].imag());
    }
    for (size_t k = bins; k < p.bins.size(); ++k) {
        p.bins[k] = {0, 0};
    }
    // The edge bins of a real signal have no imaginary part.
    p.bins.front().i = 0;
    p.bins.back().i = 0;
    kiss_fftri(p.inverse, p.bins.data(), p.time.data());
    const double scale = std::ldexp(1.0 / static_cast<double>(n_), e);
    const size_t m = std::min(out.size(), n_);
    for (size_t i = 0; i < m; ++i) {
        out[i] = p.time[i] * scale;
    }
}

size_t RealFft::FastSize(size_t n)
{
    size_t m = std::max<size_t>(n, 2);
    if (m % 2 != 0) {
        ++m;
    }
    for (;; m += 2) {
        size_t r = m;
        for (size_t f : {2u, 3u, 5u}) {
            while (r % f == 0) {
                r /= f;
            }
        }
        if (r == 1) {
            return m;
        }
    }
}

RealFft& FftCache::Get(size_t n)
{
    for (auto& p : plans_) {
        if (p->Size() == n) {
            return *p;
        }
    }
    // A handful of lengths is all one engine uses; an IR of a new length
    // drops the oldest plan rather than letting the cache grow.
    if (plans_.size() >= 8) {
        plans_.erase(plans_.begin());
    }
    plans_.push_back(std::make_unique<RealFft>(n));
    return *plans_.back();
}

} // namespace olvo::aeq
