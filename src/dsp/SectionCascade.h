#pragma once
// The response of a cascade of sections, computed as one complex running
// product per axis point with one level and one angle per point at the end:
// what the channel curves need, without a level and an unwrapped phase curve
// per band.

#include "dsp/FilterSection.h"

#include <span>

namespace olvo {

struct CascadeTerm {
    FilterSection section;
    // False leaves the section's level out (an all pass, or a section that
    // has no level curve); its phase always counts.
    bool level = true;
};

// Level and phase of the cascade at axis points 0..N into buffers of
// detail::kPaddedPoints values, in double precision:
// - levelDb[i]: the sum of the level terms' levels, each as the band curves
//   take it (squared amplitude from the squared-sine form, floored at -200 dB);
//   point 0 holds the count of level terms times the level of amplitude 0;
// - phase[i]: the angle of the product of the sections' responses, within
//   -pi..pi (the device's Atan2); 0 at point 0.
// A level term with a pole on the unit circle at an axis point has no level
// curve: its level flag is cleared and it is left out. Returns the number of
// terms so changed.
int CascadeResponse(std::span<CascadeTerm> terms, double* levelDb, double* phase);

// One term added onto base curves in one pass: levelDb[i] = baseLevel[i]
// plus the term's level as CascadeResponse gives it, and the same of the
// phase (a dragged band onto the cached product of the others). Returns
// false, with the outputs unspecified, where the term needs more care than
// the single pass takes (no level curve, a zero of its response on the
// axis): the caller then computes the term on its own.
bool SectionOnto(const CascadeTerm& term, const double* baseLevel, const double* basePhase, double* levelDb,
                 double* phase);

// Level of amplitude 0 (point 0 of every band level curve).
double ZeroAmplitudeLevel();

} // namespace olvo
