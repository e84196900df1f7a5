#pragma once
// A channel's total curve computed from the session's image apart from the
// session's own curves, band by band, for tests that check what the session
// (or a command through it) left in its curves.

#include "session/ChannelRecordCurves.h"
#include "session/DeviceSession.h"

namespace olvo::test {

inline Curve FreshTotalMagnitude(const DeviceSession& session, int slot, int channel)
{
    ResponseCurves fresh;
    fresh.SizeDeviceCurves(slot, true);
    const ParameterRecord& r = session.Parameters(slot);
    const int bands = channel < 4 ? 31 : 8;
    for (int b = 0; b < bands; ++b) {
        ComputePeqBandCurve(fresh, slot, r, channel, b);
    }
    if (channel >= 4) {
        ComputeXoverCurve(fresh, slot, r, channel, 0);
        ComputeXoverCurve(fresh, slot, r, channel, 1);
    }
    BuildPlotCurves(fresh, slot, channel, r, session.Locks(slot));
    return fresh.Device(slot).TotalMagnitude[static_cast<size_t>(channel)];
}

} // namespace olvo::test
