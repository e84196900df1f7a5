#pragma once
// The analysis object: a real FFT of a frame of samples, kept until the next
// call so that magnitude, phase and bin frequencies can be read back, and the
// two FIR designers: the windowed crossover designer and the channel FIR
// designer that corrects the phase of an output's crossover filters.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace olvo {

struct DesignerTables;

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

    // Crossover FIR of `taps` taps (2..512): kind 0 low pass at f1, 1 high
    // pass at f1, 2 band pass f1..f2; a linear-phase windowed sinc. Window 0..10:
    // Rect, Kaiser, Sinc (Lanczos), Hanning, Hamming, Blackman,
    // Blackman-Harris, Blackman-Nuttall, Nuttall, Kaiser-Bessel (Kaiser for
    // 64 dB), Sine. The attenuation (21..120 dB) sets the Kaiser window's
    // beta; the fixed windows ignore it. A high pass needs an odd length, so
    // an even `taps` gives one tap fewer. `minimumPhase` must be false.
    // 0 on success, FirCoefficients() then holds the taps; -1 when refused
    // (the previous coefficients are kept).
    int DesignCrossover(int taps, int kind, double f1, double f2, int window, double attenuation,
                        bool minimumPhase);

    // Channel FIR of at most `taps` (1..256) taps whose phase cancels the phase
    // of an output's high-pass and low-pass crossover filters (slope codes
    // 0..15, 0 = none; parameter = the Q of code 15's all-pass pair), so that
    // filter and FIR together have the linear phase of a pure delay. The
    // latency flag picks the short delay. Returns the delay in samples, 0 when
    // refused (bad arguments, or no designer tables loaded).
    int DesignChannelFir(int taps, int hpCode, double hpFreq, double hpParam, int lpCode, double lpFreq,
                         double lpParam, int latencyFlag, double sampleRate);

    const std::vector<double>& FirCoefficients() const { return coefficients_; }

    // 1 when a response falls off towards the top of the band (its level at
    // and above 20 kHz lies at least 20 dB under its peak), else 0.
    int CheckLowPassRolloff(std::span<const double> frequencies, std::span<const double> magnitudesDb) const;

    // The channel FIR designer's tables, from the system data file's payload
    // (layout beside DesignerTables). False, with the tables unchanged, when
    // the payload does not parse.
    bool LoadDesignerTables(std::span<const uint8_t> payload);
    bool HasDesignerTables() const { return tables_ != nullptr; }

private:
    struct Plan;
    std::unique_ptr<DesignerTables> tables_;
    std::vector<double> coefficients_;
    std::unique_ptr<Plan> plan_;   // reused while the length stays the same
    double sampleRate_ = kDefaultSampleRate;
    std::vector<double> magnitude_;
    std::vector<double> phase_;
    std::vector<double> frequencies_;
};

// The channel FIR designer's tables as the system data file carries them
// (its payload, little-endian):
//   u16  slope code count C (16: codes 0..15)
//   per code, C times:
//     u8   kind: 0 no filter, 1 cascade of pass sections, 2 all-pass pair
//          (a first-order and a second-order all pass; the second's Q is the
//          designer's parameter argument)
//     u8   section count S (0..4), then 4 sections, used or not:
//          u8 order (1 or 2), f64 Q
//   u16  delay in samples of the normal design
//   u16  delay in samples of the short-latency design
struct DesignerTables {
    struct Slope {
        uint8_t kind = 0;
        uint8_t count = 0;
        uint8_t order[4] = {0, 0, 0, 0};
        double q[4] = {0, 0, 0, 0};
    };
    std::vector<Slope> slopes;
    uint16_t normalDelay = 128;
    uint16_t shortDelay = 64;

    // The tables our devices' slope codes need.
    static DesignerTables Default();
    std::vector<uint8_t> Serialize() const;
    static bool Parse(std::span<const uint8_t> payload, DesignerTables& out);
};

} // namespace olvo
