// A recall of a stored program of a 4-in/8-out device on loopback, with its
// editor open on an output page (editor:1) or closed (editor:0), between two
// programs that share their FIRs (firs_differ:0) or not: the recall command,
// the current program and every FIR read back, the editor and the curves
// shown again without sending. Reported with the number of exchanges one recall makes, and with
// the program's own time beyond the link ("own_ms": the processor time of
// the interface thread, which waits on the socket for the exchanges; the
// emulated device answers on a thread of its own).

#include "device/FactoryRecords.h"
#include "support/CurveSizing.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "platform/DspToolObject.h"
#include "programs/ProgramSlots.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr int kFourInEightOut = 4;

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_RecallStoredProgram(benchmark::State& state)
{
    test::DeviceEmulator emu({.address = 9, .modelCode = kFourInEightOut, .name = "BENCH"});
    emu.FillFactoryImage(0);
    // Two stored programs that differ, so that every recall changes the editor.
    const uint8_t quiet[] = {0x01, 0x60};
    emu.SetMemory(0, ProgramSlotAddress(1) + static_cast<uint32_t>(param::OutputGainHigh.image), std::span(quiet, 1));
    emu.SetMemory(0, ProgramSlotAddress(1) + static_cast<uint32_t>(param::OutputGainLow.image), std::span(quiet + 1, 1));
    if (state.range(1) != 0) {
        // The second program has FIRs of its own: every recall changes all twelve.
        std::vector<uint8_t> fir(kFirBytes, 0);
        fir[30] = 0x10;
        for (uint32_t c = 0; c < 12; ++c) {
            emu.SetMemory(0, ProgramSlotAddress(1) + (kFirAddress - kProgramAddress) + kFirBytes * c, fir);
        }
    }
    const uint16_t port = emu.StartTcp();

    QTemporaryDir dir;
    ProcessorContext context(dir.path());
    QFile file(QStringLiteral(OLVO_LANGUAGE_FILE));
    if (file.open(QIODevice::ReadOnly)) {
        context.language.table.LoadFromBytes(file.readAll());
    }
    context.language.RefreshLanguage();
    InstallTextLookup(&context.language.table);
    test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
    if (test::Access(context.session).Links().Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000) != 0) {
        state.SkipWithError("no link");
        return;
    }
    test::Access(context.session).Links().DeviceAddress[kSlot] = 9;
    DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
    d.Present = true;
    d.Active = true;
    d.ModelCode = kFourInEightOut;
    d.Name = "Bench";
    d.Link = LinkType::Lan;
    d.IpAddress = "127.0.0.1";
    BuildFactoryParameters(kFourInEightOut, test::Access(context.session).Images().Parameters(kSlot));
    test::SizeAllChannels(test::Access(context.session).Curves(), kSlot, true);
    DspToolObject fft;  // every FIR read gets its response, as in the program
    context.session.SetFftObject(&fft);
    test::EditorAround around;
    EditorHost host(context, around.Parts());
    host.Open(kSlot);
    host.Window()->SetPageTab(kSlot, 6);
    if (state.range(0) == 0) {
        if (host.Window()) host.Window()->close();  // the recall alone, without an editor to show it
    }
    ProgramSlots programs(context.session, host);

    size_t exchanges = 0;
    double ownMs = 0;
    int program = 0;
    for (auto _ : state) {
        emu.ClearFrames();
        const double start = ThreadCpuMs();
        if (programs.Recall(kSlot, program) != ProgramTransfer::Done) {
            state.SkipWithError("recall failed");
            break;
        }
        ownMs += ThreadCpuMs() - start;
        exchanges = emu.Frames().size();
        program = 1 - program;
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["own_ms"] = benchmark::Counter(ownMs, benchmark::Counter::kAvgIterations);
    if (host.Window()) host.Window()->close();
    InstallTextLookup(nullptr);
}
BENCHMARK(BM_RecallStoredProgram)
    ->ArgNames({"editor", "firs_differ"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
