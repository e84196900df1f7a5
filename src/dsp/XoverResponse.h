#pragma once
// Response of the all-pass-pair crossovers: from a first-order all pass A1 and
// a second-order section A2 at the crossover frequency, the low pass is
// ((A1 + A2)/2)^2 and the high pass -((A1 - A2)/2)^2.

#include "dsp/FilterSection.h"

namespace olvo {

// kind 1 = low pass, any other value = high pass. Only first.B0 (the all pass
// coefficient c) is read of the first section.
// Each into a curve the caller holds (kCurvePoints values).
// Display curve: 20*log10|A1 +- A2|^2 - 20*log10(4) dB.
void XoverMagnitudeDbInto(int kind, const FilterSection& first, const FilterSection& second, float* out);
// Design curve: 10*log10(|(A1 +- A2)/2|^4), the same level computed apart.
void XoverDesignMagnitudeDbInto(int kind, const FilterSection& first, const FilterSection& second, float* out);
// Phase of whichever branch is louder at each point (the high pass on a tie),
// whatever the kind.
void XoverPhaseInto(const FilterSection& first, const FilterSection& second, float* out);

} // namespace olvo
