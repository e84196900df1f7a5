#pragma once
// FIR taps as the device stores them, their response, the main peak of an
// impulse response and the group delay of a phase curve.

#include "dsp/FilterSection.h"

#include <cstdint>
#include <span>

namespace olvo {

class DspToolObject;

constexpr int kFirTaps = 512;
constexpr int32_t kFirTapCodeMax = 16777215;   // 24-bit two's complement
constexpr double kFirTapScale = 2097152.0;      // 2^21: code of the coefficient 1.0

// A tap code 0..16777215 as its coefficient; codes above 8388607 are negative.
// Bits above the 24 are ignored.
double DecodeFirTapCode(int32_t code);

// Index of the main peak: the largest positive value, or the earlier of the
// two peaks when the most negative value is more than twice its size. The
// first of equal values wins; 0 for an empty array or all zeros.
int32_t FindPeakIndex(std::span<const double> values);

struct FirCurves {
    Curve magnitude;   // dB
    Curve phase;       // radians, unwrapped, the main peak's delay taken out
};

// Response of up to 512 tap codes through the FFT object (16384 points at
// 48 kHz). Returns false, and leaves the curves as they were, when the FFT
// refuses.
bool ComputeFirResponse(std::span<const int32_t> codes, DspToolObject& fft, FirCurves& out);
// The same from taps as coefficients, with the delay of `delay` samples taken
// out of the phase.
bool ComputeTapsResponse(std::span<const double> taps, int32_t delay, DspToolObject& fft, FirCurves& out);

// The classic unwrap with a cutoff of pi over a(0..n-1); the last element is
// set equal to the one before it. Arrays of fewer than three points are left
// as they are.
void UnwrapPhaseInPlace(std::span<float> a);

// Group delay in ms per bin (bin step 48000/16384 Hz) of a phase curve in
// radians, wrapped or not; the last bin takes the delay of the step below it.
Curve GroupDelayMs(std::span<const double> phase);

} // namespace olvo
