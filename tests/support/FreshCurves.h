#pragma once
// A channel's total curve computed from the session's image apart from the
// session's own curves, band by band, for tests that check what the session
// (or a command through it) left in its curves.

#include "session/ChannelRecordCurves.h"
#include "support/CurveSizing.h"
#include "session/DeviceSession.h"

#include <memory>

namespace olvo::test {

inline Curve FreshTotalMagnitude(const DeviceSession& session, int slot, int channel)
{
    ResponseCurves fresh;
    test::SizeAllChannels(fresh, slot, true);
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

// Every curve of the device as one whole computation from its images gives
// them: the FIR responses of the work record's taps (with `fft`; none: left
// at zeros), every band and crossover curve, the builds of all twelve
// channels, with the device's imported responses.
inline std::unique_ptr<ResponseCurves> FreshDeviceCurves(const DeviceSession& session, int slot, DspToolObject* fft)
{
    auto fresh = std::make_unique<ResponseCurves>();
    test::SizeAllChannels(*fresh, slot, true);
    DeviceCurves& dc = fresh->Device(slot);
    const DeviceCurves& own = session.Curves().Device(slot);
    dc.ExtIrOn = own.ExtIrOn;
    dc.ExtIrMagnitude = own.ExtIrMagnitude;
    dc.ExtIrPhase = own.ExtIrPhase;
    if (fft) {
        for (int c = 0; c < kCurveChannels; ++c) {
            ComputeChannelFirCurves(*fresh, slot, c, session.Parameters(slot), session.Work(slot), *fft);
        }
    }
    RecomputeDeviceCurves(*fresh, slot, session.Parameters(slot), session.Locks(slot), 1);
    return fresh;
}

} // namespace olvo::test
