#pragma once
// The served device as the loopback test card hears it: each line output of
// the card drives the device output of its number, and plays through what
// that output holds - its gain, polarity, mute and delay, its PEQ bands, its
// crossover filters and its FIR, each where the output's mode and switches
// let it act - so that a verification after a STORE measures the corrected
// loudspeaker.

#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"
#include "platform/LoopbackAudioBackend.h"
#include "wizard/measure/MeasureProcesses.h"

#include <span>

namespace olvo::wizard {

// The chain of line output `lineOutput` (0-based) from the device's images
// (read in place, as the session holds them), a device of `outputs`
// outputs, with the EQ and FIR switches of `switched` (what a measurement
// sent that the images do not hold) in force. A line output beyond the
// device's outputs reaches no loudspeaker: silence.
LoopbackChain DeviceLoopbackChain(const ParameterRecord& record, const DeviceWorkRecord& work, int outputs,
                                  int lineOutput, std::span<const ProcessCommand> switched);

} // namespace olvo::wizard
