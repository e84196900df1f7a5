// Opening the device editor for a 4-in/8-out device (window built, laid out,
// labelled and filled from the image) and switching its pages, as the user
// waits for both.

#include "device/FactoryRecords.h"
#include "editor/EditorHost.h"
#include "shell/ProcessorContext.h"
#include "support/SessionTestAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr int kFourInEightOut = 4;

struct Bench {
    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    EditorHost host{context};

    Bench()
    {
        QFile file(QStringLiteral(OLVO_LANGUAGE_FILE));
        if (file.open(QIODevice::ReadOnly)) {
            context.language.table.LoadFromBytes(file.readAll());
        }
        context.language.RefreshLanguage();
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.Active = true;
        d.ModelCode = kFourInEightOut;
        d.Name = "Bench";
        BuildFactoryParameters(kFourInEightOut, test::Access(context.session).Images().Parameters(kSlot));
        InstallTextLookup(&context.language.table);
    }
    ~Bench() { InstallTextLookup(nullptr); }
};

void BM_OpenEditor(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        bench.host.Open(kSlot);
        benchmark::DoNotOptimize(bench.host.Window());
        state.PauseTiming();
        bench.host.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

void BM_SwitchPage(benchmark::State& state)
{
    Bench bench;
    bench.host.Open(kSlot);
    FrmEditDevice& editor = *bench.host.Window();
    // Input page, output page, routing page, level page in turn.
    const int pages[] = {0, 6, 12, 13};
    size_t k = 0;
    for (auto _ : state) {
        editor.SetPageTab(kSlot, pages[k++ % 4]);
    }
}
BENCHMARK(BM_SwitchPage)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
