#pragma once
// Axes, levels, phases and spectra shared by every stage of the engine and by
// its helper calls. Time signals are at 48 kHz. A circular signal has its
// time zero at sample 0; its last `pre` samples are the negative times.

#include "aeq/RealFft.h"

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace olvo::aeq {

constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
// Largest signal or table the engine takes at all.
constexpr size_t kMaxSamples = size_t{1} << 20;
// Floor of every dB value, so that curves stay finite.
constexpr double kFloorDb = -200.0;

bool AllFinite(std::span<const double> v);

double Db20(double amplitude);    // 20 log10 |a|, floored
double DbPower(double power);     // 10 log10 p, floored
double MagDb(const Complex& z);

// The decibel form of a time signal, one value per sample.
void LevelDb(std::span<const double> signal, std::vector<double>& out);
// Fills the axis (its size kept) with start + i / rate.
void TimeAxis(std::vector<double>& axis, double start, double rate = kRate);

// The design axis: 1/48 octave from 10 Hz up to 24 kHz, 540 points.
constexpr int kDesignPoints = 540;
const std::vector<double>& DesignAxis();
// The axis of the logarithmic view: log10 f; the 0 Hz point takes log10 of
// half the next point's frequency so that the axis stays finite.
void LogAxis(std::span<const double> lin, std::vector<double>& out);
// The two axes of a spectrum of lin.size() points: the design axis for a
// curve of its length, else a uniform axis 0 .. 24000 Hz.
void FrequencyAxes(std::vector<double>& lin, std::vector<double>& log);
// Uniform axis of a real FFT of length n: n/2 + 1 points.
std::vector<double> UniformAxis(size_t n, double rate = kRate);

// Phase unwrapping, radians.
void Unwrap(std::span<const double> phase, std::vector<double>& out);
// The phase of a response at the given frequencies (Hz, 48 kHz), wrapped
// and unwrapped. The delay (samples) is taken out before the unwrap and put
// back after, so that a long delay on a coarse axis does not break it.
void PhaseAroundDelay(std::span<const Complex> response, std::span<const double> freqs, double delaySamples,
                      std::vector<double>& wrapped, std::vector<double>& unwrapped);
// Group delay in ms from an unwrapped phase over its frequency axis:
// -d(phase)/d(omega), central differences, one-sided at the ends.
void GroupDelayMs(std::span<const double> freq, std::span<const double> unwrapped,
                  std::vector<double>& out);

// Signed time index of sample i of a circular signal of length n whose last
// `pre` samples are negative times.
inline long SignedIndex(size_t i, size_t n, size_t pre)
{
    return i + pre >= n ? static_cast<long>(i) - static_cast<long>(n) : static_cast<long>(i);
}

// Magnitude dB, phase, unwrapped phase (all radians) and group delay (ms)
// of a circular signal. The group delay comes from the ramp method and
// needs no unwrapping; the phase is unwrapped with `delaySamples` taken out
// first and put back after, so a long delay does not break the unwrap.
struct SpectrumCurves {
    std::vector<double> magn, phase, phaseUnwr, groupDly;
};
void CircularSpectrum(std::span<const double> circular, size_t pre, double delaySamples,
                      FftCache& ffts, std::vector<Complex>& bins, SpectrumCurves& out);

// Linear interpolation of a curve on a uniform axis (bin step hz) at f.
double InterpolateUniform(std::span<const double> curve, double binHz, double f);
// Linear interpolation of y(x), x increasing, at xi; held at the ends.
double InterpolateSorted(std::span<const double> x, std::span<const double> y, double xi);

// Minimum phase (radians, per bin) of a magnitude given in dB on the n/2 + 1
// bins of a real FFT of length n, by the folded cepstrum.
void MinimumPhase(std::span<const double> magnDb, FftCache& ffts, std::vector<double>& phase);

// A measured IR as a spectrum: the reference point is moved to time zero so
// that the sound card's latency drops out. Frequency Hz, magnitude dB,
// phase degrees, on the uniform axis of the transform. False for an empty,
// oversized or non-finite IR (outputs untouched), and for one whose spectrum
// is not finite (outputs emptied): the caller refuses such an IR.
bool IrToSpectrum(std::span<const double> ir, double rate, std::vector<double>& freq,
                  std::vector<double>& magnDb, std::vector<double>& phaseDeg);

// A spectrum table (Hz, dB, degrees) back to a circular IR at 48 kHz. A
// table that is not uniform from 0 to 24 kHz is interpolated in dB and
// unwrapped phase onto one; a table with no phase at all gets the minimum
// phase of its magnitude. Empty for a table the engine cannot take.
// The transforms are kept in `ffts` for reuse.
std::vector<double> SpectrumToIr(std::span<const double> freq, std::span<const double> magnDb,
                                 std::span<const double> phaseDeg, FftCache& ffts);

} // namespace olvo::aeq
