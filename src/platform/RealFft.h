#pragma once
// A real FFT of one even length, planned once: forward from real samples to
// length / 2 + 1 complex bins, and back. The inverse is unscaled (the round
// trip multiplies by the length), as the FFT library gives it.

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace olvo {

// The smallest power of two (at least 2) not below n.
int FftLengthAtLeast(size_t n);

class RealFft {
public:
    // length: even, at least 2.
    explicit RealFft(int length);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int Length() const { return length_; }
    int Bins() const { return length_ / 2 + 1; }

    // in: Length() samples; out: Bins() values.
    void Forward(std::span<const float> in, std::span<std::complex<float>> out);
    // The spectrum of `samples` at the start of a frame of zeros (samples
    // beyond the frame are left out).
    std::vector<std::complex<float>> Spectrum(std::span<const float> samples);
    // in: Bins() values; out: Length() samples times Length().
    void Inverse(std::span<const std::complex<float>> in, std::span<float> out);

private:
    struct Plans;
    int length_;
    std::unique_ptr<Plans> plans_;
};

} // namespace olvo
