// The wizard's calculation plot: a full redraw at 1600 x 900 with every
// trace of the magnitude kind on (the curves on full-length FFT axes of
// 16385 points and the 1/48-octave design axis) and the correction amount
// shown, as paid at every step of a marker drag; the same for the time kind;
// and the point mapper alone on full-length curves. And the listen page: a
// full redraw of its three plots stacked in 1600 x 900 with every trace of
// their kinds on.

#include "plotcore/PointMapper.h"
#include "wizard/plots/SyntheticCurves.h"
#include "wizard/plots/UCPlotCalcolate.h"
#include "wizard/plots/UCPlotListen.h"
#include "wizard/plots/UCSelTrace.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace olvo {
namespace {

struct BenchPlot {
    test::SyntheticResult result = test::MakeSyntheticResult(16385);
    CalcPlotShared shared;
    CalcPlotHost host;
    UCPlotCalcolate plot{shared, host, host};

    explicit BenchPlot(int kind)
    {
        shared.curves = &result.curves;
        shared.showCorrectionAmount = {true, true};
        for (PlotRangeRecord& r : shared.ranges.magnitude) {
            r.XMin = 10;
            r.XMax = 22000;
            r.YMin = -20;
            r.YMax = 20;
        }
        for (PlotRangeRecord& r : shared.ranges.time) {
            r.XMin = result.timeFirst;
            r.XMax = result.timeLast;
        }
        plot.SetUcPlotIdx(0);
        plot.InitCurve(4, 9, 6, 6, 6);
        plot.InitPlot(0, kind, false);
        plot.show();
        plot.resize(1600, 900);
        for (int t = 0; t <= plot.Traces().Last(kind); ++t) {
            plot.AddCurve(t, kind, shared.colourTables.Colour(PlotFamily::Calculation, kind, t));
            if (plot.Traces().Trace(kind, t).Visible == 0)
                plot.Selector()->ClickTick(t);
        }
        plot.SetUcPlotEnabled(true);
    }
};

void FullRedraw(benchmark::State& state, int kind)
{
    BenchPlot b(kind);
    for (auto _ : state) {
        b.plot.SetUcPlotEnabled(true);   // one full redraw
        benchmark::DoNotOptimize(b.plot.PicImage().constBits());
    }
    state.counters["width"] = b.plot.Pic()->width();
    state.counters["height"] = b.plot.Pic()->height();
}
void FullRedrawMagnitude(benchmark::State& state)
{
    FullRedraw(state, 1);
}
void FullRedrawTime(benchmark::State& state)
{
    FullRedraw(state, 0);
}
BENCHMARK(FullRedrawMagnitude)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRedrawTime)->Unit(benchmark::kMillisecond);

// The listen page: three plots of 1600 x 300 (time, magnitude, phase as at
// start-up, or all magnitude), every trace of the kind ticked.
struct BenchListenPage {
    ListenCurveSet item = test::MakeListenCurveSet(test::MakeSyntheticResult(16385));
    ListenPlotShared shared;
    ListenPlotHost host;
    std::vector<std::unique_ptr<UCPlotListen>> plots;

    explicit BenchListenPage(const std::array<int, 3>& kinds)
    {
        SetPlotStartRanges(shared.ranges, shared.timeDefaultMin, shared.timeDefaultMax);
        shared.listen = &item;
        for (int i = 0; i < 3; ++i) {
            auto p = std::make_unique<UCPlotListen>(shared, host);
            p->SetUcPlotIdx(i);
            p->InitCurve(2, 7, 4, 4, 4);
            p->InitPlot(i, kinds[static_cast<size_t>(i)], false);
            p->show();
            p->resize(1600, 300);
            for (int kind = 0; kind < 5; ++kind)
                for (int t = 0; t <= p->Traces().Last(kind); ++t)
                    p->AddCurve_Listen(t, kind);
            p->SetUcPlotEnabled(true);
            plots.push_back(std::move(p));
        }
    }
};

// One iteration redraws one plot, the three in turn: the time shown is a
// plot's share of a redraw of the whole page.
void ListenPageRedraw(benchmark::State& state, std::array<int, 3> kinds)
{
    BenchListenPage page(kinds);
    size_t next = 0;
    for (auto _ : state) {
        UCPlotListen& p = *page.plots[next];
        next = (next + 1) % page.plots.size();
        p.SetUcPlotEnabled(true);   // one full redraw
        benchmark::DoNotOptimize(p.PicImage().constBits());
    }
    state.counters["width"] = page.plots[0]->Pic()->width();
    state.counters["height"] = page.plots[0]->Pic()->height();
}
void ListenPageStartKinds(benchmark::State& state)
{
    ListenPageRedraw(state, {0, 1, 2});
}
void ListenPageMagnitude(benchmark::State& state)
{
    ListenPageRedraw(state, {1, 1, 1});
}
BENCHMARK(ListenPageStartKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(ListenPageMagnitude)->Unit(benchmark::kMillisecond);

// The mapper on a full-length FFT curve (logarithmic axis) and on a long
// impulse response (2^17 samples at 48 kHz).
void PointMapperFftCurve(benchmark::State& state)
{
    const test::SyntheticResult r = test::MakeSyntheticResult(16385);
    plot::FrequencySpan span;
    span.Set(10, 22000);
    plot::CurveMapping m;
    m.kindCode = 1;
    m.width = 1520;
    m.height = 840;
    m.xScale = span.PixelsPerUnit(false, m.width);
    m.xOrigin = span.Origin(false);
    m.yScale = 840.0 / 40;
    m.yZeroRow = 420;
    std::vector<plot::PlotPoint> out, scratch;
    for (auto _ : state) {
        plot::MapCurvePolyline(m, r.curves.irAxis.log, r.curves.ir.magnitude, out, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(r.curves.irAxis.log.size()));
}
BENCHMARK(PointMapperFftCurve)->Unit(benchmark::kMicrosecond);

void PointMapperLongImpulse(benchmark::State& state)
{
    const size_t n = 131072;
    std::vector<double> t(n), v(n);
    for (size_t i = 0; i < n; ++i) {
        t[i] = static_cast<double>(i) / 48000.0 - 0.005;
        v[i] = std::exp(-t[i] * 40) * std::sin(6000.0 * t[i]);
    }
    plot::CurveMapping m;
    m.kindCode = 0;
    m.scaleMode = 1;
    m.width = 1520;
    m.height = 840;
    m.xScale = 1520.0 / (t.back() - t.front());
    m.xOrigin = t.front();
    m.yScale = 840 * 0.005;
    m.yZeroRow = 420;
    std::vector<plot::PlotPoint> out, scratch;
    for (auto _ : state) {
        plot::MapCurvePolyline(m, t, v, out, scratch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(PointMapperLongImpulse)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
