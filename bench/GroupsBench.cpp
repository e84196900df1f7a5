// The overview of a 4-in/8-out device (its traces from the channel totals,
// and a click's full redraw at 1600 x 900 pixels) and a group gain change
// with eight members on two emulated LAN devices, as the user waits for them.
// The group figure is the program's own time (this thread's CPU time, the
// emulator answering on a thread of its own) per member.

#include "device/FactoryRecords.h"
#include "support/CurveSizing.h"
#include "dsp/ResponseCurves.h"
#include "groups/FrmViewAll.h"
#include "groups/GroupOperations.h"
#include "groups/OverviewCurves.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace olvo {
namespace {

constexpr int kSlot = 1;

// Every channel with a different, smooth total.
void FillTotals(DeviceCurves& device)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        Curve& m = device.TotalMagnitude[static_cast<size_t>(c)];
        Curve& p = device.TotalPhase[static_cast<size_t>(c)];
        for (size_t i = 0; i < m.size(); ++i) {
            m[i] = static_cast<float>(-2.0 * c + 6.0 * std::sin(0.002 * static_cast<double>(i) * (c + 1)));
            p[i] = static_cast<float>(std::fmod(0.05 * static_cast<double>(i) * (c + 1), 360.0) - 180.0);
        }
    }
}

// Every channel shown; with additions, each output also cascades an input
// and sums the next output.
OverviewSelection Selection(bool additions)
{
    OverviewSelection s;
    s.shown.fill(1);
    if (additions) {
        for (int j = 0; j < 8; ++j) {
            s.inputAdd[static_cast<size_t>(j)][static_cast<size_t>(j % 4)] = 1;
            s.outputAdd[static_cast<size_t>(j)][static_cast<size_t>((j + 1) % 8)] = 1;
        }
    }
    return s;
}

void BM_OverviewCurves(benchmark::State& state)
{
    ResponseCurves curves;
    test::SizeAllChannels(curves, kSlot, true);
    FillTotals(curves.Device(kSlot));
    OverviewTraces traces;
    traces.Reset(static_cast<size_t>(ResponseCurves::PointCount()));
    const OverviewSelection s = Selection(state.range(0) != 0);
    for (auto _ : state) {
        ComputeOverviewCurves(curves.Device(kSlot), 4, 8, s, traces);
        benchmark::DoNotOptimize(traces.magnitude[11].data());
    }
}
BENCHMARK(BM_OverviewCurves)->Arg(0)->Arg(1)->ArgName("additions")->Unit(benchmark::kMillisecond);

// A 4-in/8-out device with every channel shown and folded into the outputs,
// its overview open at 1600 x 900 pixels.
struct OverviewWindow {
    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    std::unique_ptr<FrmViewAll> window;

    OverviewWindow()
    {
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.ModelCode = 4;
        test::SizeAllChannels(test::Access(context.session).Curves(), kSlot, true);
        FillTotals(test::Access(context.session).Curves().Device(kSlot));
        OverviewViewState& view = context.store.views[kSlot];
        StoreSelection(Selection(true), view);
        window = std::make_unique<FrmViewAll>(
            OverviewSetup{.session = &context.session, .names = &context.language.names, .view = &view, .plotMenu = {},
                          .icon = {}}, kSlot, 0);
        window->resize(1600, 900);
        window->show();
    }
};

void BM_OverviewClickRedraw1600x900(benchmark::State& state)
{
    OverviewWindow bench;
    for (auto _ : state) {
        // Channel 1 off or on: each click recomputes every trace and draws the plot.
        bench.window->ChannelClick(1);
        benchmark::DoNotOptimize(bench.window->Plot()->Composed().constBits());
    }
    state.counters["plot_width"] = bench.window->Plot()->PlotWidth();
    state.counters["plot_height"] = bench.window->Plot()->PlotHeight();
}
BENCHMARK(BM_OverviewClickRedraw1600x900)->Unit(benchmark::kMillisecond);

// The plot's part of it: grid and twelve traces.
void BM_OverviewPlotOnly1600x900(benchmark::State& state)
{
    OverviewWindow bench;
    for (auto _ : state) {
        bench.window->Plot()->RedrawPlot();
    }
}
BENCHMARK(BM_OverviewPlotOnly1600x900)->Unit(benchmark::kMillisecond);

void BM_GroupGainEightMembersTwoDevices(benchmark::State& state)
{
    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = 5, .modelCode = 4}};
    emulator.AddDevice(test::EmulatedIdentity{.address = 6, .modelCode = 4});
    LinkHub& hub = test::Access(context.session).Links();
    hub.Lan().Initialize(kDeviceSlots);
    ChannelChecks checks{};
    for (int slot : {1, 2}) {
        if (hub.Lan().Connect(slot, QStringLiteral("127.0.0.1"), emulator.StartTcp(slot - 1), 2000) != 0) {
            state.SkipWithError("no emulator");
            return;
        }
        hub.DeviceAddress[static_cast<size_t>(slot)] = static_cast<uint8_t>(4 + slot);
        DeviceRecord& d = test::Access(context.session).Devices()[slot];
        d.Present = true;
        d.Active = true;
        d.Link = LinkType::Lan;
        d.ModelCode = 4;
        for (int input = 0; input < 4; ++input) {
            checks[static_cast<size_t>(MemberIndex(slot, input))] = ChannelCheck::Chosen;
        }
    }
    GroupOperations ops(context.session, context.store);
    ops.AddGroup(0, QStringLiteral("Bench"), checks);
    int step = 100;
    for (auto _ : state) {
        step = step == 100 ? 101 : 100;
        ops.SetGroupGainStep(0, step);
    }
    state.SetItemsProcessed(state.iterations() * 8);
    state.counters["members"] = 8;
}
BENCHMARK(BM_GroupGainEightMembersTwoDevices)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace olvo
