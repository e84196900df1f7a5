#pragma once
// The FIR correction: weighted least squares at exactly the tap count,
// against a desired complex correction delayed by the latency,
//   sum_k W_k |C_k(c) - G_k e^{-j w_k tau}|^2 + sum_k beta_k |C_k(c)|^2
//   + gamma sum_{n < tau - 1 ms} (tau - 1 ms - n)^2 c_n^2,
// with the boost bound kept by raising beta where the filter exceeds it.

#include "aeq/RealFft.h"

#include <atomic>
#include <memory>
#include <vector>

namespace olvo::aeq {

enum class FirDelayMode {
    Fixed,         // the given delay
    Auto,          // scanned over 0 .. maxDelay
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
    std::vector<double> freqs;     // Hz, at 48 kHz
    std::vector<double> weight;    // W_k >= 0
    std::vector<Complex> desired;  // G_k, without the delay
    std::vector<double> bound;     // largest |C_k| allowed (linear), <= 0 for none
    FirDelayMode mode = FirDelayMode::Auto;
    double fixedDelay = 0.0;  // samples
    int maxDelay = 464;       // samples, taps - 48
    bool minimizeLatency = true;
    bool minimizeError = true;
    // gamma relative to the mean diagonal. Off by default: on the bench it
    // moved the pre-ringing by a dB at most while it doubled the error, and it
    // makes the factorisation depend on the delay.
    double preRingWeight = 0.0;
    bool quantize = true;         // taps in the device's 24-bit code
    const std::atomic<bool>* cancel = nullptr;
    FirFactorCache* cache = nullptr;
};

struct FirDesignResult {
    bool ok = false;
    std::vector<double> taps;
    double delay = 0.0;  // samples
    // Relative error of the scan, in dB (0 = exact), one per delay when the
    // delay was scanned.
    std::vector<double> scanErrorDb;
    double errorDb = 0.0;     // the same measure for the final taps
    double overshootDb = 0.0; // largest |C_k| beyond its bound, dB (<= 0 when kept)
};

FirDesignResult DesignFir(const FirDesignInput& in);

// The same measure of error as the scan's, for given taps at a delay.
double FirErrorDb(const FirDesignInput& in, const std::vector<double>& taps, double delay);

// Complex response of taps at the frequencies (Hz, 48 kHz).
std::vector<Complex> FirResponse(const std::vector<double>& taps, const std::vector<double>& freqs);

// Taps as the device holds them: each rounded to its 24-bit code.
double QuantizeTap(double c);

} // namespace olvo::aeq
