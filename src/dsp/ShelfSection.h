#pragma once
// Shelving sections (PEQ band types 1..6). The fixed-order types warp their
// frequency with an effective sample rate that grows with the gain beyond 6 dB,
// read from a constant correction table.

#include "dsp/FilterSection.h"


namespace olvo {

// Effective sample rate in Hz for the warping of kind 0..3 at gain g dB and
// frequency f Hz; 48000 for |g| <= 6. A kind outside 0..3 also gives 48000.
double ShelfSampleRate(int kind, double gainDb, double f);

// type 1..3 high shelf (first order, second order, variable Q), 4..6 low shelf
// likewise; gain 0 gives the unity section, other types the zero section.
FilterSection ShelfSection(int type, double f, double q, double gainDb);

} // namespace olvo
