#pragma once
// Curves of every channel of a device made ready (or let go) at once, as a
// window holding the whole device would have them, for tests and benches that
// arrange curves without a window.

#include "dsp/ResponseCurves.h"

namespace olvo::test {

inline void SizeAllChannels(ResponseCurves& curves, int slot, bool inUse)
{
    for (int c = 0; c < kCurveChannels; ++c) {
        curves.SizeChannelCurves(slot, c, inUse);
    }
}

} // namespace olvo::test
