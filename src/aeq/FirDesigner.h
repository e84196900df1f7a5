#pragma once
// The FIR correction: weighted least squares at exactly the tap count,
// against a desired complex correction delayed by the latency,
//   sum_k W_k |C_k(c) - G_k e^{-j w_k tau}|^2 + sum_k beta_k |C_k(c)|^2,
// with the taps earlier than tau - 1 ms held at zero (no pre-ringing), the
// boost bound kept by raising beta where the filter exceeds it, and, when
// only magnitudes count, the desired phase set to the filter's own and
// solved again until the magnitudes fit.

#include "aeq/RealFft.h"

#include <atomic>
#include <memory>
#include <vector>

namespace olvo::aeq {

enum class FirDelayMode {
    Fixed,         // the given delay
    Auto,          // chosen among delays up to maxDelay on the residual each leaves
    LinearPhase,   // symmetric taps, delay (N - 1) / 2
    MinimumPhase,  // delay 0; the desired response carries its minimum phase
};

// Factorisations kept from one design to the next: the normal matrix
// depends only on the frequencies and weights, so an edit that changes only
// the desired response (a target or post-EQ band) reuses them.
class FirFactorCache {
public:
    FirFactorCache();
    ~FirFactorCache();
    FirFactorCache(const FirFactorCache&) = delete;
    FirFactorCache& operator=(const FirFactorCache&) = delete;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

struct FirDesignInput {
    int taps = 512;
    // Hz, at 48 kHz: the design axis first (1/48 octave apart; the first
    // scoreWeight.size() points), then a uniform floor grid.
    std::vector<double> freqs;
    std::vector<double> weight;    // W_k >= 0
    std::vector<Complex> desired;  // G_k, without the delay
    std::vector<double> bound;     // largest |C_k| allowed (linear), <= 0 for none
    FirDelayMode mode = FirDelayMode::Auto;
    double fixedDelay = 0.0;  // samples
    int maxDelay = 464;       // samples, taps - 48
    bool minimizeLatency = true;
    bool minimizeError = true;
    // Only the magnitude of the desired response counts (phase correction
    // off): the filter takes whatever phase fits the magnitudes best.
    bool magnitudeOnly = false;
    // Taps earlier than the delay less 1 ms held at zero, in every mode with
    // a delay but linear phase (whose symmetry is its point).
    bool holdPreRinging = true;
    // What a delay is chosen on: the residual of the corrected response,
    // its dB error smoothed over 1/6 octave and weighed by these (ERB
    // density and amount, nothing outside the range) on the first points.
    // Empty: the least-squares error.
    std::vector<double> scoreWeight;
    bool quantize = true;         // taps in the device's 24-bit code
    const std::atomic<bool>* cancel = nullptr;
    FirFactorCache* cache = nullptr;
};

struct FirDesignResult {
    bool ok = false;
    std::vector<double> taps;
    double delay = 0.0;  // samples
    // The error each delay was compared on (dB, see FirErrorDb), one entry a
    // delay when the delay was chosen automatically; -1 for those not tried.
    std::vector<double> scanErrorDb;
    double errorDb = 0.0;     // the same measure for the final taps
    double overshootDb = 0.0; // largest |C_k| beyond its bound, dB (<= 0 when kept)
};

FirDesignResult DesignFir(const FirDesignInput& in);

// The measure a delay is chosen on, for given taps at a delay: the scored
// residual (dB RMS) when the input has score weights, else the relative
// least-squares error in dB (0 = exact).
double FirErrorDb(const FirDesignInput& in, const std::vector<double>& taps, double delay);

// Complex response of taps at the frequencies (Hz, 48 kHz).
std::vector<Complex> FirResponse(const std::vector<double>& taps, const std::vector<double>& freqs);

// Taps as the device holds them: each rounded to its 24-bit code.
double QuantizeTap(double c);

} // namespace olvo::aeq
