/*
 * Converts unsigned 24-bit tap codes back to signed taps: codes above kLargestTapCode wrap
 * negative, e.g. 16777215 gives -1/kTapCodeScale.
 */
#include "wizard/formats/CorrectionSource.h"

#include "link/WizardLinkFrames.h"

namespace olvo::wizard {

std::vector<double> TapsFromCodes(const std::vector<int32_t>& codes)
{
    std::vector<double> taps;
    taps.reserve(codes.size());
    for (int32_t v : codes) {
        taps.push_back(v <= kLargestTapCode ? v / kTapCodeScale : -(16777216.0 - v) / kTapCodeScale);
    }
    return taps;
}

} // namespace olvo::wizard
