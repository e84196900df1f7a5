#pragma once
// The parametric correction, designed where the device lives: in its codes
// (whole hertz, half-dB gain steps, the Q table), its bells modelled at
// 48 kHz, the rate at which the main program runs every filter (the IIR
// object's 96000 is a value the page carries). Greedy seeding on the
// residual's largest lobe in four chains that perturb their seeds
// differently, joint refinement of all bands after each addition, then
// quantisation band by band with the bands still continuous re-fitted
// between, a discrete local search and pruning. The result after k bands is
// kept whenever it beats the one after k - 1, so more bands never fit worse.

#include <atomic>
#include <cstdint>
#include <vector>

namespace olvo::aeq {

struct IirBandCode {
    int32_t freq = 1000;  // Hz
    int32_t gain = 30;    // code, dB = code / 2 - 15
    int32_t q = 16;       // index into the Q table
    bool operator==(const IirBandCode&) const = default;
};

struct IirDesignInput {
    std::vector<double> freqs;      // Hz
    std::vector<double> desiredDb;  // the correction wanted
    std::vector<double> weight;     // >= 0
    double maxBoost = 20.0;         // bound of the bands' sum, dB
    // A bound of the bands' sum at each point besides maxBoost (empty: none).
    std::vector<double> ceilingDb;
    int count = 10;                 // most bands
    // Where the bands' centres may lie: the correction range (a bass-only
    // design puts no band above its top).
    double minFreq = 20.0, maxFreq = 20000.0;
    int minGainCode = 0;
    int maxGainCode = 60;
    // The previous design, when only the wanted curve has changed since (an
    // edit of the target or the post EQ): the search starts from it.
    std::vector<IirBandCode> warmStart;
    const std::atomic<bool>* cancel = nullptr;
};

struct IirDesignResult {
    bool ok = false;
    std::vector<IirBandCode> bands;  // sorted by frequency
    double cost = 0.0;               // weighted squared error of the codes
    double rmsDb = 0.0;              // sqrt(cost / sum of weights)
    double continuousRmsDb = 0.0;    // the same before quantisation
    double overshootDb = 0.0;        // sum beyond maxBoost on a dense grid
};

IirDesignResult DesignIir(const IirDesignInput& in);

// Sum in dB of the device's bands at the frequencies.
std::vector<double> IirCurveDb(const std::vector<IirBandCode>& bands, const std::vector<double>& freqs);

// Weighted squared error of a band set against the design input.
double IirCost(const IirDesignInput& in, const std::vector<IirBandCode>& bands);

// Gain codes the limits allow: the largest at or below maxDb, the smallest
// at or above minDb.
int MaxGainCodeFor(double maxDb);
int MinGainCodeFor(double minDb);

} // namespace olvo::aeq
