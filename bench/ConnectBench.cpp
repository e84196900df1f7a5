// Connecting a 4-in/8-out device on loopback and reading it whole (settings,
// program, stored-program names, every FIR), as the connect dialog does.
// Reported with the number of exchanges one connect makes; the program adds
// no waits of its own, so the time is the exchanges' round trips.

#include "devicelist/ConnectSequence.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace olvo {
namespace {

void BM_ConnectAndReadWholeDevice(benchmark::State& state)
{
    test::DeviceEmulator emu({.modelCode = 4, .name = "BENCH"});
    emu.FillDefaultImage(0);
    const uint16_t port = emu.StartTcp();
    ProcessorContext context;
    test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
    context.settings.deviceTcpPort = port;
    DeviceRecord& device = test::Access(context.session).Devices()[1];
    device.Present = true;
    device.ModelCode = 4;
    device.Link = LinkType::Lan;
    device.IpAddress = "127.0.0.1";
    size_t exchanges = 0;
    for (auto _ : state) {
        emu.ClearFrames();
        DeviceConnector connector(context);
        if (!connector.SendConnectDevice(1, ConnectDirection::ReadDevice)) {
            state.SkipWithError("connect failed");
            break;
        }
        exchanges = emu.Frames().size();
        state.PauseTiming();
        context.session.Disconnect(1);
        state.ResumeTiming();
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_ConnectAndReadWholeDevice)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
