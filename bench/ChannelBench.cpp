// One gain edit end to end: the fader's new step goes into the image (the
// session recomputes the channel's curves and says the channel's block
// changed), the binding draws the faders on the editor's view, the gain
// command is framed and written on the LAN link, and the device emulator
// answers on loopback. CPU time is the program's own share (the emulator runs
// on a thread of its own); real time includes the loopback round trip.

#include "QuietViews.h"
#include "support/CurveSizing.h"
#include "channel/ChannelBinding.h"
#include "channel/ChannelCommands.h"
#include "channel/ChannelHandlers.h"
#include "device/ProgramSettings.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "support/ChannelAround.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr uint8_t kAddress = 7;

void BM_GainFaderToFrame(benchmark::State& state)
{
    test::DeviceEmulator emulator(test::EmulatedIdentity{.address = kAddress, .modelCode = 4});
    const uint16_t port = emulator.StartTcp();
    ProgramSettings settings;
    DeviceSession session(DeviceSessionSetup{&settings});
    LinkHub& hub = test::Access(session).Links();
    hub.Lan().Initialize(kDeviceSlots);
    if (port == 0 || hub.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000) != 0) {
        state.SkipWithError("no loopback link to the emulator");
        return;
    }
    hub.DeviceAddress[kSlot] = kAddress;
    DeviceRecord& device = test::Access(session).Devices()[kSlot];
    device.Present = device.Active = device.EditorOpen = true;
    device.ModelCode = 4;
    device.Link = LinkType::Lan;
    ViewState view(session);
    view.SetEditorPage(kSlot, 5);
    test::SizeAllChannels(test::Access(session).Curves(), kSlot, true);

    LanguageNameTables names;
    bench::QuietChannelView editorView;
    test::LatencyChecks latency;
    ChannelCommands commands(ChannelCommandsSetup{.session = &session, .view = &view, .names = &names}, latency);
    ChannelHandlers handlers(session, commands);
    ChannelBinding binding(ChannelBindingSetup{
        .session = &session,
        .channel = &commands,
        .draw = [&](int slot, const std::function<void(ChannelView&, EqView&)>& draw) {
            if (slot == kSlot) {
                bench::QuietEqView eq;
                draw(editorView, eq);
            }
        }});

    int step = 0;
    for (auto _ : state) {
        handlers.GainFaderMoved(kSlot, 12, step);
        step = (step + 7) % 301;
    }
    if (session.LastResult() != RequestResult::Ok || !session.Device(kSlot).Active) {
        state.SkipWithError("the emulator did not answer");
    }
    if (editorView.shown == 0) {
        state.SkipWithError("the editor's faders were not drawn");
    }
    benchmark::DoNotOptimize(editorView.shown);
}
BENCHMARK(BM_GainFaderToFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
