#pragma once
// A real FFT of one even length, planned once: forward from real samples to
// length / 2 + 1 complex bins, and back. The inverse is unscaled (the round
// trip multiplies by the length), as the FFT library gives it.

#include <complex>
#include <memory>
#include <span>

namespace olvo {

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
    // in: Bins() values; out: Length() samples times Length().
    void Inverse(std::span<const std::complex<float>> in, std::span<float> out);

private:
    struct Plans;
    int length_;
    std::unique_ptr<Plans> plans_;
};

} // namespace olvo
