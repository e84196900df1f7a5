#pragma once
// The target and post-EQ curves on the design axis.

#include "aeq/AeqParamObjects.h"

#include <span>
#include <vector>

namespace olvo::aeq {

// Sum in dB of the bands that are on, each the device's bell.
std::vector<double> PeqCurveDb(std::span<const PeqBand> bands, std::span<const double> freqs);

// Slope segments: each adds slope * log2(clamp(f, start, stop) / start);
// the "no segment" element (start -1) and broken segments add nothing.
std::vector<double> SegmentCurveDb(const Target& target, std::span<const double> freqs);

// The target over the design axis. referenceDb is the measured level the
// target sits on (the level of the loudspeaker's passband);
// measuredDb (IR-CS on the same axis) is what the automatic target is
// fitted to.
std::vector<double> TargetCurveDb(const Target& target, std::span<const double> freqs,
                                  double referenceDb, std::span<const double> measuredDb);

// The automatic target: a fitted level and tilt with the speaker's own
// high-pass and low-pass skirts, over 20 Hz..20 kHz.
std::vector<double> AutoTargetDb(std::span<const double> freqs, std::span<const double> measuredDb);

} // namespace olvo::aeq
