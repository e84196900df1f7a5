#pragma once
// The measurement's deconvolution: the recording divided by the spectrum of
// the sweep actually played (the shipped synchronised exponential sweep,
// whose k-th harmonic response falls at the exact negative time -L ln k),
// regularised outside the sweep's band.

#include <cstddef>
#include <vector>

namespace olvo::aeq {

// The sweep as played: its samples and rate.
struct Sweep {
    std::vector<double> signal;
    double rate = 48000.0;
    size_t sweepLength = 0;
};

struct Deconvolved {
    std::vector<double> ir;  // circular: time 0 at sample 0
    double rate = 48000.0;
};

// The recording divided by the played sweep's spectrum. The transform is
// long enough that the linear response does not wrap; the harmonics sit at
// negative times, at the end of the circular result. Empty for a recording
// or sweep the engine cannot take.
Deconvolved Deconvolve(const std::vector<double>& recorded, const Sweep& played);

} // namespace olvo::aeq
