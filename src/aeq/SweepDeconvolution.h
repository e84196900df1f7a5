#pragma once
// The measurement's excitation and its deconvolution: a synchronised
// exponential sweep, whose k-th harmonic impulse response falls at the
// exact negative time -L ln k with a known phase, and the division of the
// recording by the spectrum of the sweep actually played, regularised
// outside the sweep's band.

#include <cstddef>
#include <vector>

namespace olvo::aeq {

struct SweepSettings {
    double f1 = 10.0;
    double f2 = 24000.0;
    double rate = 48000.0;
    size_t length = size_t{1} << 18;  // samples of the sweep itself
    double fadeOctaves = 1.0 / 20.0;  // raised-cosine fades at both ends
    double silence = 1.5;             // s of silence after the sweep
    bool synchronised = true;         // f1 L a whole number
};

struct Sweep {
    std::vector<double> signal;  // the sweep, then the silence
    double L = 0.0;              // the rate constant, s
    double rate = 48000.0;
    size_t sweepLength = 0;
};

Sweep MakeSweep(const SweepSettings& settings);

// The analytic inverse filter: the sweep time-reversed with an amplitude
// falling 6 dB per octave, normalised so that sweep * inverse peaks at 1.
std::vector<double> InverseSweep(const Sweep& sweep);

// A recording checked before it is used: clipped (peak above -0.5 dBFS),
// too quiet (peak below -50 dBFS) or holding non-finite samples fails the
// measurement; the caller shows its text for the fault.
enum class RecordingFault { None, Invalid, Clipped, TooLow };
RecordingFault CheckRecording(const std::vector<double>& recorded);

struct Deconvolved {
    std::vector<double> ir;  // circular: time 0 at sample 0
    double rate = 48000.0;
    double L = 0.0;
};

// The recording divided by the played sweep's spectrum. The transform is
// long enough that the linear response does not wrap; the harmonics sit at
// negative times, at the end of the circular result.
Deconvolved Deconvolve(const std::vector<double>& recorded, const Sweep& played);

// The plain deconvolution by the analytic inverse filter (no
// regularisation): a linear convolution, time 0 at the inverse's length - 1.
Deconvolved DeconvolveByInverse(const std::vector<double>& recorded, const Sweep& played);

// Samples of a deconvolved response from `pre` samples before time t0
// (seconds, may be negative: the harmonics) to `post` samples after it.
std::vector<double> ExtractIr(const Deconvolved& d, double t0, size_t pre, size_t post);

// Time of the k-th harmonic's response, s (negative).
double HarmonicTime(const Deconvolved& d, int k);

// Impulse-to-noise ratio, dB: the response's peak against the mean power of
// the stretch between its tail and the harmonics.
double ImpulseToNoiseDb(const Deconvolved& d);

} // namespace olvo::aeq
