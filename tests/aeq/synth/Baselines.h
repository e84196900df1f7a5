#pragma once
// The baselines the engine's designs are measured against, built here in
// the test code on the same problems and the same device model:
//   B0 a plain exponential sweep deconvolved by its analytic inverse (see
//      SweepDeconvolution's DeconvolveByInverse),
//   B1 greedy resonances with unlimited gains, gains limited and re-fitted
//      alone, small bands dropped, then rounded to codes,
//   B2 greedy bands on the residual, then SLSQP over frequency, Q and gain
//      within the bounds and Max Boost, run to convergence, then rounded
//      to codes,
//   B3 the regularised inverse on a dense grid windowed to the tap count,
//   B4 a continuous fit from several starts (SLSQP within the bounds and
//      Max Boost), then a search over neighbouring device codes: the
//      reference a design in code space must reach,
//   B5 weighted least squares at exactly the tap count and delay, without
//      the pre-ringing term or the boost bound.

#include "aeq/FirDesigner.h"
#include "aeq/IirDesigner.h"

#include <cstdint>
#include <vector>

namespace olvo::aeq::synth {

std::vector<IirBandCode> BaselineB1(const IirDesignInput& in);
// roundingLossDb, when given, gets what rounding to codes costs B2: its
// weighted RMS error rounded less continuous, dB.
// broadBoosts: under the engine's rule, no band with a positive gain
// narrower than the Q code nearest 4 (B2w, B4w).
std::vector<IirBandCode> BaselineB2(const IirDesignInput& in, double* roundingLossDb = nullptr,
                                    bool broadBoosts = false);
std::vector<IirBandCode> BaselineB4(const IirDesignInput& in, uint64_t seed = 1, bool broadBoosts = false);
std::vector<double> BaselineB3(const FirDesignInput& in, double delay);
std::vector<double> BaselineB5(const FirDesignInput& in, double delay);

// The quality measure of every goal: the error (dB) smoothed over 1/6
// octave on the 1/48-octave axis, then its RMS weighted by ERB density over
// [lo, hi].
double ResidualRms(const std::vector<double>& freqs, const std::vector<double>& errorDb, double lo, double hi);

// Energy of the taps earlier than tau - 1 ms, dB re the largest tap's: -inf
// when they are all zero, +inf when every tap is (a silent filter), no
// figure (NaN) when tau leaves no room for them.
double PreRingingDb(const std::vector<double>& taps, double delay);

} // namespace olvo::aeq::synth
