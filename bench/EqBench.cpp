// One band edit of a 31-band input, end to end: the slider's new gain goes
// into the image, the session recomputes the band and the channel's curves
// (ChannelCurvesChanged), the binding draws the band column when the
// session says the channel's EQ changed, and command 9 is framed
// and written on the LAN link to the device emulator on loopback. The first
// benchmark stops at the curves (no device on line, nothing sent); the
// second goes to the frame on the wire. CPU time is the program's own share.

#include "QuietViews.h"
#include "support/CurveSizing.h"
#include "channel/ChannelBinding.h"
#include "channel/EqCommands.h"
#include "device/ProgramSettings.h"
#include "channel/EqHandlers.h"
#include "channel/ChannelCommands.h"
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
constexpr int kInput = 2;

struct Bench {
    explicit Bench(bool online)
    {
        DeviceRecord& device = test::Access(session).Devices()[kSlot];
        device.Present = device.EditorOpen = true;
        device.ModelCode = 4;
        device.Link = LinkType::Lan;
        view.SetEditorPage(kSlot, kInput);
        test::SizeAllChannels(test::Access(session).Curves(), kSlot, true);
        for (int c = 0; c < 12; ++c) {
            session.RecomputeChannelCurves(kSlot, c);
        }
        if (online) {
            const uint16_t port = emulator.StartTcp();
            LinkHub& hub = test::Access(session).Links();
            hub.Lan().Initialize(kDeviceSlots);
            ok = port != 0 && hub.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000) == 0;
            hub.DeviceAddress[kSlot] = kAddress;
            device.Active = ok;
        }
        QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, [this](int, int) { ++curveSignals; });
    }

    EqHandlersSetup Handlers()
    {
        EqHandlersSetup s;
        s.session = &session;
        s.eq = &eq;
        s.channel = &commands;
        return s;
    }

    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ProgramSettings settings;
    DeviceSession session{DeviceSessionSetup{&settings}};
    ViewState view{session};
    LanguageNameTables names;
    bench::QuietEqView editorView;
    bench::QuietChannelView channelView;
    test::LatencyChecks latency;
    ChannelCommands commands{ChannelCommandsSetup{.session = &session, .view = &view, .names = &names}, latency};
    EqCommands eq{EqCommandsSetup{.session = &session, .view = &view, .names = &names}, latency};
    // No plot and no page redraw in a benchmark; the crossover question answered yes.
    struct PageEditor final : EqPageEditor {
        void ResetPlotCursor() override {}
        void RedrawEq(int, int) override {}
        bool ConfirmXoverChange() override { return true; }
    } pageEditor;
    EqHandlers handlers{Handlers(), latency, pageEditor};
    ChannelBinding binding{ChannelBindingSetup{
        .session = &session,
        .channel = &commands,
        .eq = &eq,
        .draw = [this](int slot, const std::function<void(ChannelView&, EqView&)>& draw) {
            if (slot == kSlot) {
                draw(channelView, editorView);
            }
        }}};
    bool ok = true;
    int curveSignals = 0;
};

void Run(benchmark::State& state, bool online)
{
    Bench b(online);
    if (!b.ok) {
        state.SkipWithError("no loopback link to the emulator");
        return;
    }
    int position = 1;
    for (auto _ : state) {
        b.handlers.SliderMoved(kSlot, 15, position);
        position = position % 61 + 1;
    }
    if (b.curveSignals == 0 || (online && (b.session.LastResult() != RequestResult::Ok || !b.session.Device(kSlot).Active))) {
        state.SkipWithError("the curves or the device did not follow");
    }
    if (b.editorView.shown == 0) {
        state.SkipWithError("the band column was not drawn");
    }
    benchmark::DoNotOptimize(b.editorView.shown);
}

void BM_BandToCurves(benchmark::State& state) { Run(state, false); }
void BM_BandToFrame(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_BandToCurves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandToFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
