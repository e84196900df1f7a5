// The measure page's plots: the three measurement plots at 1600 x 300 each
// redrawn once, as a new impulse response makes the plot timer do it, with
// the measured curves on an FFT axis of 65537 points (a 1.4 s response) and
// an impulse response of 0.2 s.

#include "plotcore/PlotKindGrid.h"
#include "wizard/plots/SyntheticCurves.h"
#include "wizard/plots/UCPlotMisure.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace olvo {
namespace {

void ThreeMeasurementPlots(benchmark::State& state)
{
    test::SyntheticResult result = test::MakeSyntheticResult(65537);
    WizardPlotHost window;
    MeasurePlotShared shared;
    shared.curves = &result.curves;
    std::array<std::unique_ptr<UCPlotMisure>, 3> plots;
    for (int i = 0; i < 3; ++i) {
        shared.ranges.Record(plot::kKindTime, i)->XMin = result.timeFirst;
        shared.ranges.Record(plot::kKindTime, i)->XMax = result.timeLast;
        *shared.ranges.Record(plot::kKindMagnitude, i) = PlotRangeRecord{10.0, 22000.0, 0, 0, -15.0, 15.0};
        auto& p = plots[static_cast<size_t>(i)];
        p = std::make_unique<UCPlotMisure>(shared, window);
        p->InitCurve(0, 0, 0, 0, 0);
        p->InitPlot(i, i, false);
        p->show();
        p->resize(1600, 300);
        for (int kind = 0; kind < 5; ++kind)
            p->AddCurve(0, kind, 0x40A0FF);
    }
    for (auto _ : state) {
        for (auto& p : plots) {
            p->SetUcPlotEnabled(false);
            p->SetUcPlotEnabled(true);   // one full redraw
            benchmark::DoNotOptimize(p->PicImage().constBits());
        }
    }
    state.counters["points"] = static_cast<double>(result.curves.irAxis.log.size());
}
BENCHMARK(ThreeMeasurementPlots)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
