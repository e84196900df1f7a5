// Recompute cost of a channel's and a whole device's responses, as paid on
// every edit while a band is dragged. Every band is active with a gain, the
// worst case: flat bands cost the same maths.

#include "device/ParameterRecord.h"
#include "dsp/ChannelCurves.h"
#include "session/ChannelRecordCurves.h"

#include <benchmark/benchmark.h>

namespace olvo {
namespace {

constexpr int kDevice = 1;

ParameterRecord BusyRecord()
{
    ParameterRecord r;
    const int types[] = {0, 1, 3, 4, 6, 13, 14, 9, 12, 16, 2, 5};
    for (int ch = 0; ch < 12; ++ch) {
        const int bands = ch < 4 ? 31 : 8;
        for (int b = 0; b < bands; ++b) {
            const int freq = 40 + 600 * b;
            const auto type = static_cast<uint8_t>(types[(b + ch) % 12]);
            const auto set = [&](const ParamField& f, uint8_t v) {
                if (ch < 4)
                    r.Cell(f, ch, b) = v;
                else
                    r.Cell(f, ch - 4, b) = v;
            };
            set(ch < 4 ? param::InputPeqType : param::OutputPeqType, type);
            set(ch < 4 ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh, static_cast<uint8_t>(freq >> 8));
            set(ch < 4 ? param::InputPeqFreqLow : param::OutputPeqFreqLow, static_cast<uint8_t>(freq & 255));
            set(ch < 4 ? param::InputPeqQ : param::OutputPeqQ, 20);
            set(ch < 4 ? param::InputPeqGain : param::OutputPeqGain, static_cast<uint8_t>(b % 2 ? 42 : 18));
        }
    }
    for (int o = 0; o < 8; ++o) {
        r.Elem(param::OutputXoverMode, o) = 0;
        r.Elem(param::OutputHpSlope, o) = static_cast<uint8_t>(o % 2 ? 11 : 17);   // 4 sections / all-pass pair
        r.Elem(param::OutputLpSlope, o) = static_cast<uint8_t>(o % 2 ? 12 : 20);
        r.Elem(param::OutputHpFreqHigh, o) = 0;
        r.Elem(param::OutputHpFreqLow, o) = 80;
        r.Elem(param::OutputLpFreqHigh, o) = 0x0B;
        r.Elem(param::OutputLpFreqLow, o) = 0xB8;
    }
    return r;
}

void RecomputeChannel(ResponseCurves& curves, const ParameterRecord& r, int channel)
{
    const int bands = channel < 4 ? 31 : 8;
    for (int b = 0; b < bands; ++b)
        ComputePeqBandCurve(curves, kDevice, r, channel, b);
    if (channel >= 4) {
        ComputeXoverCurve(curves, kDevice, r, channel, 0);
        ComputeXoverCurve(curves, kDevice, r, channel, 1);
    }
    BuildPlotCurves(curves, kDevice, channel, r, {});
}

// (a) One input channel: 31 PEQ bands, magnitude and phase, and its assembly.
void BM_InputChannelRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    curves.SizeDeviceCurves(kDevice, true);
    const ParameterRecord r = BusyRecord();
    for (auto _ : state) {
        RecomputeChannel(curves, r, 0);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[0].data());
    }
}
BENCHMARK(BM_InputChannelRecompute)->Unit(benchmark::kMillisecond);

// (a) One output channel: 8 PEQ bands, both crossover filters (up to four
// sections each), and its assembly.
void BM_OutputChannelRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    curves.SizeDeviceCurves(kDevice, true);
    const ParameterRecord r = BusyRecord();
    for (auto _ : state) {
        RecomputeChannel(curves, r, 5);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[5].data());
    }
}
BENCHMARK(BM_OutputChannelRecompute)->Unit(benchmark::kMillisecond);

// (b) A whole 4-in/8-out device.
void BM_DeviceRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    curves.SizeDeviceCurves(kDevice, true);
    const ParameterRecord r = BusyRecord();
    for (auto _ : state) {
        for (int ch = 0; ch < 12; ++ch)
            RecomputeChannel(curves, r, ch);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[11].data());
    }
}
BENCHMARK(BM_DeviceRecompute)->Unit(benchmark::kMillisecond);

// One band dragged: the band's curves and the channel's assembly.
void BM_DragOneBand(benchmark::State& state)
{
    ResponseCurves curves;
    curves.SizeDeviceCurves(kDevice, true);
    const ParameterRecord r = BusyRecord();
    RecomputeChannel(curves, r, 0);
    for (auto _ : state) {
        ComputePeqBandCurve(curves, kDevice, r, 0, 5);
        BuildPlotCurves(curves, kDevice, 0, r, {});
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[0].data());
    }
}
BENCHMARK(BM_DragOneBand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo

BENCHMARK_MAIN();
