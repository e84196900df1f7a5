// Opening the device editor for a 4-in/8-out device (window built, laid out,
// labelled and filled from the image) and switching its pages, as the user
// waits for both; and a one-word view-state change (the plot's band cursors
// on and off) with the editor and its docked plot open on the channel.

#include "device/FactoryRecords.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "platform/DspToolObject.h"
#include "plot/PlotWindowHost.h"
#include "session/ViewState.h"
#include "shell/ProcessorContext.h"
#include "support/LeftOutWindows.h"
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
    test::EditorAround around;
    EditorHost host{context, around.Parts()};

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
        if (bench.host.Window()) bench.host.Window()->close();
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

void BM_ViewStateWord(benchmark::State& state)
{
    Bench bench;
    DspToolObject fft;
    QWidget mainWindow;
    PlotWindowHost plots(bench.context, &fft, &mainWindow, bench.host);
    bench.around.plot = &plots;
    bench.host.Open(kSlot);
    bench.host.Window()->SetPageTab(kSlot, 6);
    if (!plots.Exists()) {
        state.SkipWithError("the plot did not open");
        return;
    }
    int curves = 0;
    QObject::connect(&bench.context.session, &DeviceSession::ChannelCurvesChanged, [&curves](int, int) { ++curves; });
    int mode = 0;
    for (auto _ : state) {
        mode = 1 - mode;
        bench.context.view.SetCursorMode(kSlot, 6, mode);
    }
    if (curves != 0) {
        state.SkipWithError("a view change built curves");
    }
    if (bench.host.Window()) bench.host.Window()->close();
}
BENCHMARK(BM_ViewStateWord)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
