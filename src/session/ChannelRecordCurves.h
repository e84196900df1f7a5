#pragma once
// A channel's curves from the device's own records: decodes the PEQ bands,
// crossover filters, FIR taps and build switches of a program record and a
// work record into the parameters the response maths take, and calls them.

#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"
#include "dsp/ChannelCurves.h"

namespace olvo {

class DspToolObject;

// Decodes band 0..30 of an input (channel 0..3) or band 0..7 of an output
// (channel 4..11); any other channel or band gives all zeros. A Bell or
// all-pass Q code beyond its table takes the table's last entry.
FilterParams ReadPeqBand(const ParameterRecord& record, int channel, int band);
// Crossover filter of output channel 4..11: isLP 0 the high pass, 1 the low
// pass. FilterType is the slope code of the output's crossover mode (0 in
// modes without a filter crossover); Gain 0, Q 1.0.
FilterParams ReadXoverFilter(const ParameterRecord& record, int channel, int isLP);
// The gain, mode and switch masks a build of channel 0..11 reads.
ChannelBuildParams ReadChannelBuild(const ParameterRecord& record, int channel);

void ComputePeqBandCurve(ResponseCurves& curves, int device, const ParameterRecord& record,
                         int channel, int band);
void ComputeXoverCurve(ResponseCurves& curves, int device, const ParameterRecord& record,
                       int channel, int isLP);
// The channel's FIR curves from its tap codes in the work record; an output
// in crossover mode 1 gets its FIR design filters with the taps' phase over
// them, the taps' delay being the FIR latency its record holds.
bool ComputeChannelFirCurves(ResponseCurves& curves, int device, int channel, const ParameterRecord& record,
                             const DeviceWorkRecord& work, DspToolObject& fft);
void BuildPlotCurves(ResponseCurves& curves, int device, int channel,
                     const ParameterRecord& record, const FunctionLocks& locks);
// Every band and crossover curve of the given channels of the device (one
// bit per channel; all twelve unless given) from the record, and their
// builds, the channels spread over up to `threads` threads; the curves are
// the same, to the bit, whatever the number.
void RecomputeDeviceCurves(ResponseCurves& curves, int device, const ParameterRecord& record,
                           const FunctionLocks& locks, int threads, uint16_t channels = kAllCurveChannels);
// The threads a whole-device recompute uses on this machine.
int DeviceCurveThreads();

} // namespace olvo
