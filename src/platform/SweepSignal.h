#pragma once
// The measurement's test signal: a synchronised exponential sine sweep
// x(t) = sin(2 pi f1 L e^(t/L)), with f1 L a whole number so that every
// harmonic's response lands at a known time (-L ln k) with a known phase, and
// its inverse filter (the sweep reversed in time, its level rising 6 dB per
// octave of the frequency it plays, scaled so that sweep and inverse together
// give a unit impulse over the band). Both files are made once, at build
// time, and shipped below the program folder.

#include <vector>

namespace olvo {

// Below the program folder (the folder above the wizard's Bin/).
constexpr const char* kSweepFileName = "TS/SW.wav";
constexpr const char* kInverseSweepFileName = "TS/ISW.wav";

struct SweepDesign {
    int sampleRate = 48000;
    double startHz = 10.0;
    double endHz = 24000.0;
    // The length the rate constant L is fitted to; the sweep itself ends
    // where it reaches endHz, a little before.
    int nominalFrames = 1 << 18;
    double amplitude = 0.5;       // peak, linear (1 = full scale)
    double fadeOctaves = 0.05;    // raised-cosine fade at each end
};

struct SweepSignal {
    std::vector<float> sweep;
    std::vector<float> inverse;   // as long as the sweep
    double rateConstant = 0.0;    // L in seconds: the time of one e-fold of frequency
};

// Throws std::invalid_argument for a design that cannot make a sweep
// (rate, band or length out of range).
SweepSignal MakeSweep(const SweepDesign& design = {});

} // namespace olvo
