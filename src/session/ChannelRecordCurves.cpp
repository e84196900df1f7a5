/*
 * Turns a program record and a work record into the inputs of the response-curve maths. The Read
 * functions decode each PEQ band, each crossover side and each channel's build switches from the
 * record's fields. The Compute and Build overloads pass those decoded values to the curve
 * functions that take them directly. Channels 0..3 are inputs and channels 4..11 are outputs, and
 * an output's fields are indexed by channel minus 4. RecomputeDeviceCurves reads every channel's
 * build parameters first, then hands BuildDeviceCurves a per-channel job that fills that channel's
 * band and crossover curves.
 */
#include "session/ChannelRecordCurves.h"

#include "device/StepTables.h"
#include "dsp/FirDesign.h"
#include "dsp/FirResponse.h"
#include "common/ChannelLabels.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

namespace olvo {

namespace {


// Joins a high and a low byte into one value from 0 to 65535; for example, high 2 and low 88 give
// 600.
int Word16(uint8_t high, uint8_t low) { return high * 256 + low; }

double TableQ(const std::array<double, 101>& table, int code)
{
    // A code below 0 reads entry 0 and a code above 100 reads entry 100, so any byte indexes
    // inside the 101-entry table.
    return table[static_cast<size_t>(std::clamp(code, 0, 100))];
}

double ChannelGainDb(const ParameterRecord& r, int channel)
{
    int g;
    // Inputs read their own row, while outputs index the output gain fields by channel minus 4.
    if (IsInput(channel))
        g = Word16(r.Elem(param::InputGainHigh, channel), r.Elem(param::InputGainLow, channel));
    else
        g = Word16(r.Elem(param::OutputGainHigh, channel - 4), r.Elem(param::OutputGainLow, channel - 4));
    // Tenth-dB steps, with code 420 at -18 dB: code 600 gives (600-420)*0.1-18 = 0 dB, and code 0
    // gives -60 dB.
    return (g - 420) * 0.1 - 18.0;
}

} // namespace

FilterParams ReadPeqBand(const ParameterRecord& r, int channel, int band)
{
    FilterParams p;
    uint8_t type, high, low, q, gain;
    // Inputs have 31 bands and outputs 8; a channel or band outside these returns the
    // default-constructed params untouched.
    if (IsInput(channel) && band >= 0 && band < 31) {
        type = r.Cell(param::InputPeqType, channel, band);
        high = r.Cell(param::InputPeqFreqHigh, channel, band);
        low = r.Cell(param::InputPeqFreqLow, channel, band);
        q = r.Cell(param::InputPeqQ, channel, band);
        gain = r.Cell(param::InputPeqGain, channel, band);
    } else if (IsOutput(channel) && band >= 0 && band < 8) {
        const int o = channel - 4;
        type = r.Cell(param::OutputPeqType, o, band);
        high = r.Cell(param::OutputPeqFreqHigh, o, band);
        low = r.Cell(param::OutputPeqFreqLow, o, band);
        q = r.Cell(param::OutputPeqQ, o, band);
        gain = r.Cell(param::OutputPeqGain, o, band);
    } else {
        return p;
    }
    p.Freq = Word16(high, low);
    // The low seven bits are half-dB steps up from -15 dB: code 30 gives 0 dB and code 60 gives
    // +15 dB. The top bit is the band's off switch, read below as BandOff.
    p.Gain = (gain & 127) / 2.0 - 15.0;
    // Each filter type maps its Q byte its own way: bell and all-pass use tables, band pass and
    // notch add 4 (code 0 gives 4.0), and every other type steps 0.05 up from 0.1 (code 18 gives
    // 1.0).
    if (type == kPeqBell)
        p.Q = TableQ(kPeqBellQTable, q);
    else if (type == kPeqBandPass || type == kPeqNotch)
        p.Q = q + 4.0;
    else if (type == kPeqAllPass1 || type == kPeqAllPass2)
        p.Q = TableQ(kPeqAllPassQTable, q);
    else
        p.Q = 0.1 + 0.05 * q;
    p.FilterType = type;
    p.BandOff = (gain & 0x80) ? 1 : 0;
    return p;
}

FilterParams ReadXoverFilter(const ParameterRecord& r, int channel, int isLP)
{
    FilterParams p;
    if (!IsOutput(channel))
        return p;
    const int o = channel - 4;
    const bool lp = isLP != 0;
    // Each side keeps its frequency as its own high/low byte pair, whatever the crossover mode.
    p.Freq = lp ? Word16(r.Elem(param::OutputLpFreqHigh, o), r.Elem(param::OutputLpFreqLow, o))
                : Word16(r.Elem(param::OutputHpFreqHigh, o), r.Elem(param::OutputHpFreqLow, o));
    p.Gain = 0.0;
    p.Q = 1.0;
    // The slope of each side lives in a field of its own per crossover mode.
    switch (r.Elem(param::OutputXoverMode, o)) {
    case 0: p.FilterType = lp ? r.Elem(param::OutputLpSlope, o) : r.Elem(param::OutputHpSlope, o); break;
    case 1: p.FilterType = lp ? r.Elem(param::OutputLatency40Flag, o) : r.Elem(param::OutputLatency19Flag, o); break;
    case 3: p.FilterType = lp ? r.Elem(param::OutputLpShape, o) : r.Elem(param::OutputHpShape, o); break;
    // Mode 2, and any mode other than 0, 1 and 3, leaves slope code 0 on both sides.
    default: p.FilterType = 0; break;
    }
    return p;
}

ChannelBuildParams ReadChannelBuild(const ParameterRecord& r, int channel)
{
    ChannelBuildParams b;
    if (IsInput(channel)) {
        b.gainDb = ChannelGainDb(r, channel);
        b.mode = r.Elem(param::InputEqMode, channel);
        // The switch masks are single bytes at element 0, shared by all inputs or by all outputs;
        // the whole byte is passed on, not this channel's bit.
        b.polarityMask = r.Elem(param::InputPolarityMask, 0);
        b.eqOnMask = r.Elem(param::InputEqOnMask, 0);
        b.firOnMask = r.Elem(param::InputFirOnMask, 0);
    } else if (IsOutput(channel)) {
        b.gainDb = ChannelGainDb(r, channel);
        b.mode = r.Elem(param::OutputXoverMode, channel - 4);
        b.polarityMask = r.Elem(param::OutputPolarityMask, 0);
        b.eqOnMask = r.Elem(param::OutputEqOnMask, 0);
        b.firOnMask = r.Elem(param::OutputFirOnMask, 0);
    }
    return b;
}

void ComputePeqBandCurve(ResponseCurves& curves, int device, const ParameterRecord& record, int channel, int band)
{
    // Decodes the band from the record, then calls the overload that takes the decoded params.
    ComputePeqBandCurve(curves, device, channel, band, ReadPeqBand(record, channel, band));
}

void ComputeXoverCurve(ResponseCurves& curves, int device, const ParameterRecord& record, int channel, int isLP)
{
    ComputeXoverCurve(curves, device, channel, isLP, ReadXoverFilter(record, channel, isLP));
}

bool ComputeChannelFirCurves(ResponseCurves& curves, int device, int channel, const ParameterRecord& record,
                             const DeviceWorkRecord& work, DspToolObject& fft)
{
    if (channel < 0 || channel >= kCurveChannels)
        return false;
    // Inputs, and outputs in any crossover mode other than 1, take the response of all kFirTaps
    // raw tap codes.
    if (!IsOutput(channel) || record.Elem(param::OutputXoverMode, channel - 4) != 1) {
        std::vector<int32_t> codes(kFirTaps);
        for (int t = 0; t < kFirTaps; ++t)
            codes[static_cast<size_t>(t)] = work.FirTap(t, channel);
        return ComputeFirResponse(curves, device, channel, codes, fft);
    }
    // Mode 1 runs only the first 256 taps, which undo the phase of the FIR
    // design filters: the curve shows the filters with that phase taken out.
    const int o = channel - 4;
    ComputeXoverCurveFir(curves, device, channel, 0, ReadXoverFilter(record, channel, 0));
    ComputeXoverCurveFir(curves, device, channel, 1, ReadXoverFilter(record, channel, 1));
    // Only kChannelFirTaps taps, decoded to values, enter the mode-1 curves; the crossover FIR
    // slots filled just above are passed in beside them.
    std::vector<double> taps(kChannelFirTaps);
    for (int t = 0; t < kChannelFirTaps; ++t)
        taps[static_cast<size_t>(t)] = DecodeFirTapCode(work.FirTap(t, channel));
    const int32_t latency = Word16(record.Elem(param::OutputFirLatencyHigh, o), record.Elem(param::OutputFirLatencyLow, o));
    DeviceCurves& dc = curves.Device(device);
    FirCurves fir;
    // On failure the channel's FIR slots keep their previous curves; only on success are the new
    // magnitude and phase moved in.
    if (!ChannelFirCurves(taps, latency, dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 0))],
                          dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 0))],
                          dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 1))],
                          dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 1))], fft, fir))
        return false;
    dc.FirMagnitude[static_cast<size_t>(channel)] = std::move(fir.magnitude);
    dc.FirPhase[static_cast<size_t>(channel)] = std::move(fir.phase);
    return true;
}

void BuildPlotCurves(ResponseCurves& curves, int device, int channel, const ParameterRecord& record,
                     const FunctionLocks& locks)
{
    if (channel < 0 || channel >= kCurveChannels)
        return;
    BuildPlotCurves(curves, device, channel, ReadChannelBuild(record, channel), locks);
}

void RecomputeDeviceCurves(ResponseCurves& curves, int device, const ParameterRecord& record,
                           const FunctionLocks& locks, int threads, uint16_t channels)
{
    // The build parameters of all twelve channels are read up front, even when the channel mask
    // selects fewer.
    std::array<ChannelBuildParams, kCurveChannels> params;
    for (int ch = 0; ch < kCurveChannels; ++ch)
        params[static_cast<size_t>(ch)] = ReadChannelBuild(record, ch);
    // Each channel's band and crossover slots are its own: a worker computes
    // them beside the other channels'.
    const auto blocks = [&](int ch) {
        // An input computes 31 band curves; an output computes 8 band curves plus both crossover
        // sides.
        for (int b = 0; b < (IsInput(ch) ? 31 : 8); ++b)
            ComputePeqBandCurve(curves, device, record, ch, b);
        if (IsOutput(ch)) {
            ComputeXoverCurve(curves, device, record, ch, 0);
            ComputeXoverCurve(curves, device, record, ch, 1);
        }
    };
    BuildDeviceCurves(curves, device, params, locks, threads, blocks, channels);
}

// hardware_concurrency may report 0 when it cannot tell, and the clamp then gives 1.
int DeviceCurveThreads()
{
    // Four threads take a device of twelve channels near its floor; more
    // only wait for each other on a busy machine.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
}

} // namespace olvo
