#pragma once
// The analysis object: a real FFT of a frame of samples, kept until the next
// call so that magnitude, phase and bin frequencies can be read back.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace olvo {

class DspToolObject {
public:
    static constexpr int kDefaultFftLength = 16384;
    static constexpr double kDefaultSampleRate = 48000.0;

    DspToolObject();
    ~DspToolObject();
    DspToolObject(const DspToolObject&) = delete;
    DspToolObject& operator=(const DspToolObject&) = delete;

    double SampleRateHz() const { return sampleRate_; }
    void SetSampleRateHz(double rate) { sampleRate_ = rate; }

    // Spectrum of the samples placed at the start of a zero frame of
    // fftLength points (samples beyond the frame are ignored). fftLength must
    // be even and at least 2, sampleRate positive; returns 0 on success, -1
    // when refused, in which case the previous spectrum is cleared.
    int ComputeFft(std::span<const double> samples, int fftLength, double sampleRate);

    // The last spectrum, fftLength / 2 + 1 bins: magnitude in dB (20*log10 of
    // the bin's modulus, -200 dB floor), phase wrapped into -pi..pi, frequency
    // in Hz. Empty before the first successful call.
    const std::vector<double>& FftMagnitude() const { return magnitude_; }
    const std::vector<double>& FftPhase() const { return phase_; }
    const std::vector<double>& FftFrequencies() const { return frequencies_; }

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;   // reused while the length stays the same
    double sampleRate_ = kDefaultSampleRate;
    std::vector<double> magnitude_;
    std::vector<double> phase_;
    std::vector<double> frequencies_;
};

} // namespace olvo
