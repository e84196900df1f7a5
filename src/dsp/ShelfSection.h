#pragma once
// Shelving sections (PEQ band types 1..6). The fixed-order types warp their
// frequency with an effective sample rate that grows with the gain beyond 6 dB,
// read from a constant correction table.

#include "dsp/FilterSection.h"

#include <array>

namespace olvo {

// Group of five Newton coefficients (frequency nodes 2, 7, 11, 16 kHz) at index
// 30*kind + 15*cut + 5*node + m; kind 0 HS1, 1 HS2, 2 LS1, 3 LS2; node 0/1/2 for
// 15/12/9 dB.
const std::array<double, 120>& ShelfCorrectionTable();

// Effective sample rate in Hz for the warping of kind 0..3 at gain g dB and
// frequency f Hz; 48000 for |g| <= 6. A kind outside 0..3 also gives 48000.
double ShelfSampleRate(int kind, double gainDb, double f);

// type 1..3 high shelf (first order, second order, variable Q), 4..6 low shelf
// likewise; gain 0 gives the unity section, other types the zero section.
FilterSection ShelfSection(int type, double f, double q, double gainDb);

} // namespace olvo
