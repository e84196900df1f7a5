// Recompute cost of a channel's and a whole device's responses, as paid on
// every edit while a band is dragged. Every band is active with a gain, the
// worst case: flat bands cost the same maths. Each iteration changes what it
// measures (two programs alternate), so no build can reuse the one before.
//
// After the runs the channel figure is set against scipy's sosfreqz on the
// same sections and points (bench/scipy_reference.py, Debian's python3-scipy).

#include "device/ParameterRecord.h"
#include "support/CurveSizing.h"
#include "dsp/ChannelCurves.h"
#include "session/ChannelRecordCurves.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace olvo {
namespace {

constexpr int kDevice = 1;

// The busy program; variant 1 moves every band's gain and crossover frequency.
ParameterRecord BusyRecord(int variant)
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
            set(ch < 4 ? param::InputPeqGain : param::OutputPeqGain,
                static_cast<uint8_t>((b % 2 ? 42 : 18) + variant));
        }
    }
    for (int o = 0; o < 8; ++o) {
        r.Elem(param::OutputXoverMode, o) = 0;
        r.Elem(param::OutputHpSlope, o) = static_cast<uint8_t>(o % 2 ? 11 : 17);   // 4 sections / all-pass pair
        r.Elem(param::OutputLpSlope, o) = static_cast<uint8_t>(o % 2 ? 12 : 20);
        r.Elem(param::OutputHpFreqHigh, o) = 0;
        r.Elem(param::OutputHpFreqLow, o) = static_cast<uint8_t>(80 + variant);
        r.Elem(param::OutputLpFreqHigh, o) = 0x0B;
        r.Elem(param::OutputLpFreqLow, o) = static_cast<uint8_t>(0xB8 + variant);
    }
    return r;
}

const std::array<ParameterRecord, 2>& Programs()
{
    static const std::array<ParameterRecord, 2> programs = {BusyRecord(0), BusyRecord(1)};
    return programs;
}

void ComputeBlocks(ResponseCurves& curves, const ParameterRecord& r, int channel)
{
    const int bands = channel < 4 ? 31 : 8;
    for (int b = 0; b < bands; ++b)
        ComputePeqBandCurve(curves, kDevice, r, channel, b);
    if (channel >= 4) {
        ComputeXoverCurve(curves, kDevice, r, channel, 0);
        ComputeXoverCurve(curves, kDevice, r, channel, 1);
    }
}

void RecomputeChannel(ResponseCurves& curves, const ParameterRecord& r, int channel)
{
    ComputeBlocks(curves, r, channel);
    BuildPlotCurves(curves, kDevice, channel, r, {});
}

// What the session does for a whole device (an image replaced): every band
// and crossover curve and every build, the channels over the threads.
void RecomputeDevice(ResponseCurves& curves, const ParameterRecord& r, int threads)
{
    RecomputeDeviceCurves(curves, kDevice, r, {}, threads);
}

// The fastest of the repetitions, beside their median: on a shared machine
// the median carries the other work's load.
double Min(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// (a) One input channel: 31 PEQ bands, all the curves the plot shows, and
// its assembly.
void BM_InputChannelRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kDevice, true);
    int turn = 0;
    for (auto _ : state) {
        RecomputeChannel(curves, Programs()[static_cast<size_t>(turn ^= 1)], 0);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[0].data());
    }
}
BENCHMARK(BM_InputChannelRecompute)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// (a) One output channel: 8 PEQ bands, both crossover filters (up to four
// sections each), and its assembly.
void BM_OutputChannelRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kDevice, true);
    int turn = 0;
    for (auto _ : state) {
        RecomputeChannel(curves, Programs()[static_cast<size_t>(turn ^= 1)], 5);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[5].data());
    }
}
BENCHMARK(BM_OutputChannelRecompute)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// (b) A whole 4-in/8-out device, on one thread and spread over the cores;
// the last argument is the session's own number of threads.
void BM_DeviceRecompute(benchmark::State& state)
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kDevice, true);
    const int threads = static_cast<int>(state.range(0));
    int turn = 0;
    for (auto _ : state) {
        RecomputeDevice(curves, Programs()[static_cast<size_t>(turn ^= 1)], threads);
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[11].data());
    }
}
BENCHMARK(BM_DeviceRecompute)->Arg(1)->Arg(2)->Arg(DeviceCurveThreads())
    ->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Min);

// (c) One band dragged: the band's curves and the channel's assembly, the
// band's frequency moving on every step.
void BM_DragOneBand(benchmark::State& state)
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kDevice, true);
    std::array<ParameterRecord, 2> steps = {Programs()[0], Programs()[0]};
    steps[1].Cell(param::InputPeqFreqLow, 0, 5) ^= 7;
    RecomputeChannel(curves, steps[0], 0);
    int turn = 0;
    for (auto _ : state) {
        const ParameterRecord& r = steps[static_cast<size_t>(turn ^= 1)];
        ComputePeqBandCurve(curves, kDevice, r, 0, 5);
        BuildPlotCurves(curves, kDevice, 0, r, {});
        benchmark::DoNotOptimize(curves.Device(kDevice).TotalMagnitude[0].data());
    }
}
BENCHMARK(BM_DragOneBand)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

// Keeps the console output and notes each benchmark's time in ms: the median
// when the run repeats, else the single run.
class NotingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                const double perIteration = run.GetAdjustedRealTime();   // in the run's unit (ms)
                if (median || !ms.count(run.run_name.function_name))
                    ms[run.run_name.function_name] = perIteration;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The input channel's sections as rows b0 b1 b2 1 a1 a2, for the reference.
std::filesystem::path WriteSections()
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kDevice, true);
    ComputeBlocks(curves, Programs()[0], 0);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("olvo_bench_sos_" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(path);
    out.precision(17);
    for (int b = 0; b < 31; ++b) {
        const BandSlotState& st = curves.Device(kDevice).Bands.state[static_cast<size_t>(BandSlot(0, b))];
        if (st.kind == BandSlotState::Kind::Flat)
            continue;
        const FilterSection& s = st.section;
        out << s.B0 << ' ' << s.B1 << ' ' << s.B2 << " 1 " << -s.NegA1 << ' ' << -s.NegA2 << '\n';
    }
    return path;
}

// Runs the scipy reference on the channel's sections; its median in ms, or a
// negative value when it cannot run.
double ScipyReferenceMs(const std::filesystem::path& script)
{
    const std::filesystem::path sections = WriteSections();
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + sections.string() + "' 2>&1";
    double ms = -1.0;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            double value = 0.0;
            if (std::sscanf(line, "median_ms %lf", &value) == 1)
                ms = value;
            else
                std::fputs(line, stdout);
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(sections);
    return ms;
}

} // namespace
} // namespace olvo

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    olvo::NotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto channel = reporter.ms.find("BM_InputChannelRecompute");
    if (channel == reporter.ms.end())
        return 0;
    const std::filesystem::path script = std::filesystem::path(OLVO_BENCH_DIR) / "scipy_reference.py";
    const double reference = olvo::ScipyReferenceMs(script);
    if (reference < 0.0) {
        std::printf("scipy reference skipped: /usr/bin/python3 with scipy (Debian's python3-scipy) is not available\n");
        return 0;
    }
    std::printf("scipy sosfreqz reference, 31-band input channel: %.3f ms; this program: %.3f ms; ratio %.1fx\n",
                reference, channel->second, reference / channel->second);
    benchmark::Shutdown();
    return 0;
}
