// A measurement on the loopback test device, end to end: the shipped sweep
// played through the built-in loudspeaker and room as fast as the fake runs,
// recorded, and turned into an impulse response, polled as a dialog polls
// (without its 150 ms waits). The recording alone is measured beside it.

#include "platform/AsioMeasureObject.h"
#include "platform/LoopbackAudioBackend.h"

#include "AudioReference.h"

#include <benchmark/benchmark.h>

namespace {

using namespace olvo;

void Measure(benchmark::State& state, Deconvolution deconvolve)
{
    std::vector<std::unique_ptr<AudioBackend>> backends;
    backends.push_back(std::make_unique<LoopbackAudioBackend>());
    AsioDriverObject drivers(std::move(backends));
    MeasureSetup setup;
    setup.deconvolve = std::move(deconvolve);
    AsioMeasureObject measure(drivers, setup);
    const std::string folder = OLVO_SWEEP_DIR;
    for (auto _ : state) {
        const std::string error =
            measure.StartMeasure(0, 0, 0, 48000, 1000, folder + "/SW.wav", folder + "/ISW.wav");
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        MeasureState s = measure.State();
        while (s == MeasureState::Measuring || s == MeasureState::Processing)
            s = measure.State();
        if (s != MeasureState::Finished) {
            state.SkipWithError(measure.ErrorText().c_str());
            return;
        }
        benchmark::DoNotOptimize(measure.MeasuredIr().data());
    }
}

void BM_FakeMeasurementFullSweep(benchmark::State& state)
{
    Measure(state, [](const MeasureRecording& r) { return test::ReferenceDeconvolve(r); });
}
BENCHMARK(BM_FakeMeasurementFullSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FakeRecordingFullSweep(benchmark::State& state)
{
    Measure(state, [](const MeasureRecording& r) { return std::vector<double>(r.recorded.begin(), r.recorded.begin() + 1); });
}
BENCHMARK(BM_FakeRecordingFullSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The deconvolution of one full sweep alone: the shipped sweep's recording
// through the built-in loudspeaker and room, turned into its impulse
// response by the reference deconvolution (until the engine's takes its
// place).
void BM_DeconvolveFullSweep(benchmark::State& state)
{
    std::vector<std::unique_ptr<AudioBackend>> backends;
    backends.push_back(std::make_unique<LoopbackAudioBackend>());
    AsioDriverObject drivers(std::move(backends));
    MeasureSetup setup;
    setup.deconvolve = [](const MeasureRecording& r) { return std::vector<double>(r.recorded.begin(), r.recorded.begin() + 1); };
    AsioMeasureObject measure(drivers, setup);
    const std::string folder = OLVO_SWEEP_DIR;
    if (const std::string error = measure.StartMeasure(0, 0, 0, 48000, 1000, folder + "/SW.wav", folder + "/ISW.wav");
        !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    MeasureState s = measure.State();
    while (s == MeasureState::Measuring || s == MeasureState::Processing)
        s = measure.State();
    const MeasureRecording recording = measure.Recording();
    for (auto _ : state) {
        const std::vector<double> ir = test::ReferenceDeconvolve(recording);
        benchmark::DoNotOptimize(ir.data());
    }
    state.counters["recorded"] = static_cast<double>(recording.recorded.size());
}
BENCHMARK(BM_DeconvolveFullSweep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
