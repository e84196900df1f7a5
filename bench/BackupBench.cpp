// A full backup (settings, current program, 32 stored programs with their
// FIRs) of a 4-in/8-out device on loopback, and a full restore of that file
// (the clone), as the backup and restore windows run them. Reported with the
// number of exchanges each makes. The program adds no waits of its own: the
// wall time is the exchanges' round trips, and the CPU time (this thread's,
// the emulator runs on its own) is the program's own work beyond the link.

#include "maintenance/BackupOperations.h"
#include "maintenance/RestoreOperations.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"
#include "support/UnattendedRun.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace olvo {
namespace {

constexpr int kSlot = 1;

struct BenchDevice {
    BenchDevice()
    {
        emu.FillFactoryImage(0);
        const uint16_t port = emu.StartTcp();
        LinkHub& links = test::Access(context.session).Links();
        links.Lan().Initialize(kDeviceSlots);
        DeviceRecord& device = test::Access(context.session).Devices()[kSlot];
        device.Present = true;
        device.Active = true;
        device.ModelCode = 4;
        device.Link = LinkType::Lan;
        device.IpAddress = "127.0.0.1";
        links.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000);
        links.DeviceAddress[kSlot] = kAddress;
        ready = context.session.ReadDeviceImages(kSlot);
        test::Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    }
    QString Path() const { return dir.filePath(QStringLiteral("bench.bck")); }

    QTemporaryDir dir;
    static constexpr uint8_t kAddress = 7;
    test::DeviceEmulator emu{test::EmulatedIdentity{.address = kAddress, .modelCode = 4, .name = "BENCH"}};
    ProcessorContext context{dir.path()};
    bool ready = false;
};

void BM_FullBackup(benchmark::State& state)
{
    BenchDevice bench;
    if (!bench.ready) {
        state.SkipWithError("device not read");
        return;
    }
    size_t exchanges = 0;
    for (auto _ : state) {
        bench.emu.ClearFrames();
        const BackupOutcome outcome = RunBackup(BackupSetup{.session = &bench.context.session,
                                                            .passwords = &bench.context.passwords,
                                                            .slot = kSlot,
                                                            .path = bench.Path(),
                                                            .hooks = test::Unattended()});
        if (outcome != BackupOutcome::Written) {
            state.SkipWithError("backup failed");
            break;
        }
        exchanges = bench.emu.Frames().size();
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRestore(benchmark::State& state)
{
    BenchDevice bench;
    if (!bench.ready || RunBackup(BackupSetup{.session = &bench.context.session,
                              .passwords = &bench.context.passwords,
                              .slot = kSlot,
                              .path = bench.Path(),
                              .hooks = test::Unattended()}) != BackupOutcome::Written) {
        state.SkipWithError("backup failed");
        return;
    }
    size_t exchanges = 0;
    for (auto _ : state) {
        bench.emu.ClearFrames();
        RestoreRun run{.session = &bench.context.session, .passwords = &bench.context.passwords, .slot = kSlot,
                       .path = bench.Path(), .hooks = test::Unattended()};
        if (CloneDevice(run) != RestoreResult::Done ||
            SendNetworkSettings(bench.context.session, kSlot, *run.clonedNetwork, true, true) != RequestResult::Ok) {
            state.SkipWithError("restore failed");
            break;
        }
        exchanges = bench.emu.Frames().size();
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
}
BENCHMARK(BM_FullRestore)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace olvo
