#pragma once
// Forward and inverse transforms of real signals over the single-precision
// FFT the platform ships. Samples and spectra are doubles at the interface;
// the transform itself runs in float, which bounds its rounding floor to
// about -130 dB re the signal's peak bin (see the engine's precision test).
// Signals are scaled by a power of two into the float's range and back, so
// any finite signal whose spectrum fits a double comes out finite.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace olvo::aeq {

using Complex = std::complex<double>;

class RealFft {
public:
    // n must be even and at least 2.
    explicit RealFft(size_t n);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    size_t Size() const { return n_; }
    size_t Bins() const { return n_ / 2 + 1; }

    // in: at most n samples, zero-padded to n; out: n/2 + 1 bins.
    void Forward(std::span<const double> in, std::span<Complex> out);
    // in: n/2 + 1 bins; out: n samples, scaled by 1/n so that Inverse
    // undoes Forward.
    void Inverse(std::span<const Complex> in, std::span<double> out);

    // The smallest even length >= n whose factors are 2, 3 and 5 only.
    static size_t FastSize(size_t n);

private:
    struct Plans;
    size_t n_;
    std::unique_ptr<Plans> plans_;
};

// Transforms of several lengths, kept for reuse by one thread.
class FftCache {
public:
    RealFft& Get(size_t n);

private:
    std::vector<std::unique_ptr<RealFft>> plans_;
};

} // namespace olvo::aeq
