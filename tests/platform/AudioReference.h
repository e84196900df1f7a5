#pragma once
// Known-answer helpers for the audio tests and the bench: a plain
// regularised deconvolution of a recording by the sweep that was played, and
// a comparison of a measured impulse response with the true one over a band.

#include "platform/AsioMeasureObject.h"

#include <vector>

namespace olvo::test {

// The impulse response in the recording, Y X* / (|X|^2 + e), e a millionth
// of the sweep's largest power: the causal part, as long as the recording
// runs past the sweep.
std::vector<double> ReferenceDeconvolve(const MeasureRecording& recording);

struct ResponseError {
    double magnitudeDb = 0.0;   // largest |error| in dB
    double phaseDeg = 0.0;      // largest |error| in degrees
    int bins = 0;               // bins compared
};

// `measured` from `offset` on against `truth` (scaled by `gain`), both over
// the same FFT length, at bins between lowHz and highHz where the truth lies
// within `rangeDb` of its peak.
ResponseError CompareResponses(const std::vector<double>& measured, size_t offset, const std::vector<float>& truth,
                               double gain, int sampleRate, double lowHz, double highHz, double rangeDb = 40.0);

} // namespace olvo::test
