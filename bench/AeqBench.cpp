// The correction engine's recompute times: a full recompute after an IR of
// 1.1 s is loaded (every family, both designs), and the recompute after one
// post-EQ band moves. Run on one core: taskset -c 2 build/bench/olvo_bench_aeq

#include "aeq/CorrectionEngine.h"
#include "aeq/synth/SynthBench.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace olvo::aeq;

const synth::Table& Ir()
{
    static const synth::Table t = [] {
        synth::System s;
        s.speaker = synth::RandomSpeaker(4);
        s.room = synth::ListeningRoom(4);
        s.delay = 0.004;
        return synth::TableOf(synth::SystemIr(s, 52800, -80.0, 1));  // 1.1 s
    }();
    return t;
}

ParamSnapshot Params(int type)
{
    ParamSnapshot p = DefaultSnapshot();
    p.CorrectionType = type;
    return p;
}

void BM_FullRecompute(benchmark::State& state)
{
    const ParamSnapshot p = Params(static_cast<int>(state.range(0)));
    const synth::Table& t = Ir();
    for (auto _ : state) {
        CorrectionEngine engine;
        engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
        int reports = 0;
        engine.Run(p, nullptr, [&](ResultSet&& r) {
            ++reports;
            benchmark::DoNotOptimize(r);
        });
        benchmark::DoNotOptimize(reports);
    }
}
BENCHMARK(BM_FullRecompute)->Arg(0)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

// One post-EQ band moves back and forth; the time to the first report (the
// analysis families) is kept as a counter.
void BM_OneBandMoves(benchmark::State& state)
{
    ParamSnapshot p = Params(static_cast<int>(state.range(0)));
    CorrectionEngine engine;
    const synth::Table& t = Ir();
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);
    engine.Run(p, nullptr, [](ResultSet&&) {});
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

} // namespace

BENCHMARK_MAIN();
