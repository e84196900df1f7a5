// The correction engine's recompute times and memory. Run on one core:
//   taskset -c 2 build/bench/olvo_bench_aeq
// - BM_FullRecompute: a new IR of 1.1 s into the running engine (as after a
//   measurement): every family, both designs, all curves.
// - BM_FirstIr: the same into an engine made for it, with the transforms it
//   prepares once for an IR's length.
// - BM_WideIir: the same with the IIR over 20 Hz..20 kHz (FIR + IIR), and
//   with 50 bands (IIR alone).
// - BM_BassGuard: an IIR over 20-300 Hz and over 20 Hz..20 kHz on a room
//   whose bass the first design lifts above the target, so that the bass
//   guard searches again.
// - BM_OneBandMoves: one post-EQ band moved back and forth; the time to the
//   first report (the analysis families) is the counter first_report_ms.
// - BM_EngineMemory: the engine's share after a measurement-sized IR and a
//   FIR + IIR design, in a child process of its own: heap in use (what the
//   engine and its last report hold), the resident growth, and the resident
//   peak while it worked, in MB.

#include "aeq/CorrectionEngine.h"
#include "aeq/synth/SynthBench.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace olvo::aeq;

synth::Table MakeIr(uint64_t seed)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(seed);
    s.room = synth::ListeningRoom(seed);
    s.delay = 0.004;
    return synth::TableOf(synth::SystemIr(s, 52800, -80.0, 1));  // 1.1 s
}

const synth::Table& Ir(int which = 0)
{
    static const synth::Table a = MakeIr(4), b = MakeIr(5);
    return which == 0 ? a : b;
}

ParamSnapshot Params(int type)
{
    ParamSnapshot p = DefaultSnapshot();
    p.CorrectionType = type;
    return p;
}

void RunAll(CorrectionEngine& engine, const ParamSnapshot& p)
{
    engine.Run(p, nullptr, [](ResultSet&& r) { benchmark::DoNotOptimize(r); });
}

// A running engine takes the two IRs in turn: each round a full recompute.
void AlternateIrs(benchmark::State& state, const ParamSnapshot& p)
{
    CorrectionEngine engine;
    engine.LoadIr(Ir(1).freq, Ir(1).magnDb, Ir(1).phaseDeg);
    RunAll(engine, p);
    int which = 0;
    for (auto _ : state) {
        const synth::Table& t = Ir(which);
        which = 1 - which;
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        RunAll(engine, p);
    }
}

void BM_FullRecompute(benchmark::State& state)
{
    const ParamSnapshot p = Params(static_cast<int>(state.range(0)));
    AlternateIrs(state, p);
}
BENCHMARK(BM_FullRecompute)->Arg(0)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

void BM_FirstIr(benchmark::State& state)
{
    const ParamSnapshot p = Params(static_cast<int>(state.range(0)));
    const synth::Table& t = Ir();
    for (auto _ : state) {
        CorrectionEngine engine;
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        RunAll(engine, p);
    }
}
BENCHMARK(BM_FirstIr)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

void BM_WideIir(benchmark::State& state)
{
    ParamSnapshot p = Params(state.range(0) > 10 ? 1 : 2);
    p.iir.IirCount = static_cast<int32_t>(state.range(0));
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = 20.0;
    p.magnCorr.MaxFreq = 20000.0;
    AlternateIrs(state, p);
}
BENCHMARK(BM_WideIir)->Arg(10)->Arg(50)->ArgName("bands")->Unit(benchmark::kMillisecond);

void BM_BassGuard(benchmark::State& state)
{
    synth::System s;
    s.speaker = synth::RandomSpeaker(21 * 31 + 7);
    s.room = synth::RingingRoom(21);
    s.delay = 0.002;
    const synth::Table t = synth::TableOf(synth::SystemIr(s, 52800, -60.0, 21));
    ParamSnapshot p = Params(1);
    p.MaxBoost = 20.0;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = 20.0;
    p.magnCorr.MaxFreq = static_cast<double>(state.range(0));
    for (auto _ : state) {
        CorrectionEngine engine;
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        RunAll(engine, p);
    }
}
BENCHMARK(BM_BassGuard)->Arg(300)->Arg(20000)->ArgName("top")->Unit(benchmark::kMillisecond);

// One post-EQ band moves back and forth; the time to the first report (the
// analysis families) is kept as a counter.
void BM_OneBandMoves(benchmark::State& state)
{
    ParamSnapshot p = Params(static_cast<int>(state.range(0)));
    CorrectionEngine engine;
    const synth::Table& t = Ir();
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    RunAll(engine, p);
    p.postEq.Bands[4].BandOn = true;
    double firstReport = 0.0;
    int step = 0;
    for (auto _ : state) {
        p.postEq.Bands[4].BandGain = (step++ % 2) ? 3.0 : -3.0;
        const auto start = std::chrono::steady_clock::now();
        bool first = true;
        engine.Run(p, nullptr, [&](ResultSet&& r) {
            if (first) {
                firstReport += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                first = false;
            }
            benchmark::DoNotOptimize(r);
        });
    }
    state.counters["first_report_ms"] = benchmark::Counter(firstReport / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OneBandMoves)->Arg(0)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

double StatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(std::string(key).size())) / 1024.0;  // kB
        }
    }
    return 0.0;
}

double HeapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void BM_EngineMemory(benchmark::State& state)
{
    struct Figures {
        double heap = 0.0, resident = 0.0, peak = 0.0;
    } figures;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            const synth::Table& t = Ir();
            const double heap0 = HeapMb(), rss0 = StatusMb("VmRSS:");
            std::ofstream("/proc/self/clear_refs") << "5";  // the resident peak starts here
            Figures f;
            {
                CorrectionEngine engine;
                ResultSet kept;  // what the engine's face holds: its newest report
                engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
                engine.Run(Params(2), nullptr, [&](ResultSet&& r) { kept = std::move(r); });
                f.heap = HeapMb() - heap0;
                f.resident = StatusMb("VmRSS:") - rss0;
                f.peak = StatusMb("VmHWM:") - rss0;
            }
            const ssize_t written = write(fds[1], &f, sizeof f);
            _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
        }
        close(fds[1]);
        const ssize_t got = read(fds[0], &figures, sizeof figures);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got != static_cast<ssize_t>(sizeof figures)) {
            state.SkipWithError("the child reported nothing");
            return;
        }
    }
    state.counters["engine_heap_mb"] = figures.heap;
    state.counters["engine_resident_mb"] = figures.resident;
    state.counters["engine_peak_resident_mb"] = figures.peak;
}
BENCHMARK(BM_EngineMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
