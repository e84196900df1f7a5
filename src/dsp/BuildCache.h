#pragma once
// Section curves of recent channel builds, in double precision: a build
// whose bands are unchanged reuses them, and a build in which one band
// changed (a drag) adds that band to the cached product of the others.

#include "dsp/ResponseCurves.h"

#include <array>
#include <cstdint>
#include <vector>

namespace olvo {

// Level and phase buffers of a section that is not cached, kept between
// builds so that a build allocates nothing.
struct SectionBuffers {
    std::vector<double> level, phase;
};

struct ResponseCurves::BuildCache {
    struct Entry {
        int device = -1;
        int channel = -1;
        int first = -1;   // band range of the section
        int last = -1;
        uint64_t used = 0;
        std::vector<BandSlotState> states;   // the bands the curves were built from
        std::vector<double> level, phase;    // the whole section
        int partialBand = -1;                // band left out of the partial product
        std::vector<double> partialLevel, partialPhase;
    };
    std::array<Entry, 4> entries;
    uint64_t clock = 0;
    std::vector<double> bandLevel, bandPhase;   // the changed band alone
    std::vector<BandSlotState> states;          // the bands of the build under way
    // Per channel: sections built without the cache (device builds, bands
    // written as data).
    struct ChannelWork {
        SectionBuffers eq, eq7;
        std::vector<double> xover;   // level and phase of a crossover filter
    };
    std::array<ChannelWork, kCurveChannels> work;
};

} // namespace olvo
