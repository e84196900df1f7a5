// What the user waits for in the editor of a 4-in/8-out device on the
// emulated LAN device, with the main window, the device list and the docked
// plot as the program joins them: a typed band gain, a typed band frequency,
// a band type chosen from the pop-up, a page switch, the editor's first
// open, and a device added and connected through the dialogs. Each edit is
// sent and answered and the windows repainted before the clock stops.
//
// The time reported is the program's own: the processor time of the
// interface thread (manual time), which waits on the socket for each
// exchange while the emulated device answers on a thread of its own.
// "wall_ms" is the clock on the wall beside it, link waits included;
// "curve_builds" the channels whose curves one action built anew.

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "devicelist/DeviceList.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "platform/DspToolObject.h"
#include "plot/PlotWindowHost.h"
#include "shell/FakeStartupObjects.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "shell/PopupMenus.h"
#include "support/ShellAround.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>

namespace olvo {
namespace {

constexpr int kFourInEightOut = 4;
constexpr int kOutput1 = 4;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One user action, settled: its exchanges answered, its windows repainted.
struct Clock {
    explicit Clock(const DeviceSession& session)
    {
        QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, &receiver, [this](int, int) { ++builds; });
    }
    QObject receiver;
    double own = 0.0, wall = 0.0;
    int runs = 0, builds = 0;
    void Time(benchmark::State& state, const std::function<void()>& action)
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = ThreadCpuSeconds();
        action();
        QCoreApplication::processEvents();
        const double took = ThreadCpuSeconds() - start;
        state.SetIterationTime(took);
        own += took;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        ++runs;
    }
    void Report(benchmark::State& state) const
    {
        if (runs > 0) {
            state.counters["wall_ms"] = wall / runs * 1e3;
            state.counters["curve_builds"] = static_cast<double>(builds) / runs;
        }
    }
};

struct Program {
    QTemporaryDir dir;
    test::FakeServices services;
    ProcessorContext context{dir.path()};
    test::ShellAround hooks;
    std::vector<std::string> startLog;
    test::FakeStartupObjects objects{startLog};
    DspToolObject fft;
    MDIFrmMain window{context, hooks.Parts(), objects};
    // The editor is made after the plot, which reaches it only once it shows.
    PlotWindowHost plots{context, &fft, &window, editors};
    test::EditorAround around;
    EditorHost editors{context, around.Parts()};
    DeviceList list{context, editors, editors.Handlers(), window.MdiArea(), [this] { return &generic; },
                    &window.menuTargets, &window};
    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "BENCH"}};
    QMenu generic, peq;

    Program()
    {
        QFile language(QStringLiteral(OLVO_LANGUAGE_FILE));
        if (language.open(QIODevice::ReadOnly)) {
            context.language.table.LoadFromBytes(language.readAll());
        }
        context.language.RefreshLanguage();
        context.session.SetFftObject(&fft);
        // The main window's two shared pop-ups, routed the way it routes them
        // (its load, which builds them, needs the whole program folder).
        for (int k = 0; k < kGenericMenuItems; ++k) {
            QObject::connect(generic.addAction(QString()), &QAction::triggered, [this, k] {
                RoutePopupChoice(PopupMenu::Generic, context.shell.menuOwner, k, window.menuTargets);
            });
        }
        for (int k = 0; k < kPeqMenuItems; ++k) {
            QObject::connect(peq.addAction(QString::number(k)), &QAction::triggered, [this, k] {
                RoutePopupChoice(PopupMenu::Peq, context.shell.menuOwner, k, window.menuTargets);
            });
        }
        editors.UseMenus(EditorMenus{[this] { return &generic; }, [this] { return &peq; }}, window.menuTargets);
        around.plot = &plots;
        hooks.editor = &editors;
        list.localAddresses = [] { return QStringList{QStringLiteral("192.0.2.10")}; };
        hooks.devices = &list;
        device.FillDefaultImage(0);
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        context.settings.deviceTcpPort = device.StartTcp();
        window.show();
    }
    ~Program() { if (editors.Window()) editors.Window()->close(); }

    void AddDevice() { test::AddAndConnectLanDevice(list, window, kFourInEightOut); }
    bool Connected() const { return context.session.Device(1).Active; }

    // The editor on output 1, its plot docked and its band handles shown.
    FrmEditDevice& OpenOnOutput()
    {
        editors.Open(1);
        FrmEditDevice& e = *editors.Window();
        emit e.UCBtnPage[kOutput1]->Click();
        QCoreApplication::processEvents();
        return e;
    }
};

void Type(NumericLineEdit* box, const QString& text)
{
    box->setText(text);
    emit box->EnterPressed();
}

// The editor open on output 1 of a connected device; `action` is the k-th
// user action, timed once per iteration.
void OnOutputPage(benchmark::State& state, const std::function<void(Program&, FrmEditDevice&, int k)>& action)
{
    Program p;
    p.AddDevice();
    FrmEditDevice& e = p.OpenOnOutput();
    Clock clock(p.context.session);
    int k = 0;
    for (auto _ : state) {
        clock.Time(state, [&] { action(p, e, k++); });
    }
    clock.Report(state);
}

void BM_TypedBandGain(benchmark::State& state)
{
    OnOutputPage(state, [](Program&, FrmEditDevice& e, int k) {
        Type(e.Out.TextPeqGain[2], QString::number(k % 2 ? 6 : -6));
    });
}
BENCHMARK(BM_TypedBandGain)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TypedBandFrequency(benchmark::State& state)
{
    OnOutputPage(state, [](Program&, FrmEditDevice& e, int k) {
        Type(e.Out.TextPeqFreq[2], QString::number(k % 2 ? 1000 : 2500));
    });
}
BENCHMARK(BM_TypedBandFrequency)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BandTypeFromPopup(benchmark::State& state)
{
    OnOutputPage(state, [](Program& p, FrmEditDevice& e, int k) {
        emit e.Out.LabelPeqType[2]->Clicked();
        p.peq.hide();
        p.peq.actions().at(k % 2 ? 2 : 0)->trigger();
    });
}
BENCHMARK(BM_BandTypeFromPopup)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PageSwitch(benchmark::State& state)
{
    // Input A, output 1, output 2, the routing page, the level page in turn.
    OnOutputPage(state, [](Program&, FrmEditDevice& e, int k) {
        constexpr int pages[] = {0, 4, 5, 12, 13};
        emit e.UCBtnPage[pages[k % 5]]->Click();
    });
}
BENCHMARK(BM_PageSwitch)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor opened on a connected device, its window built and shown with
// the plot docked on an output page; closed again between runs.
void BM_FirstEditorOpen(benchmark::State& state)
{
    Program p;
    p.AddDevice();
    Clock clock(p.context.session);
    for (auto _ : state) {
        clock.Time(state, [&] { p.OpenOnOutput(); });
        if (p.editors.Window()) p.editors.Window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    clock.Report(state);
}
BENCHMARK(BM_FirstEditorOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

// A device added through the add dialog and connected (read whole) through
// the connect dialog, its tile drawn; a new program for each run.
void BM_AddDevice(benchmark::State& state)
{
    std::optional<Clock> clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Program>();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        clock.emplace(p->context.session);
        clock->Time(state, [&] { p->AddDevice(); });
        if (!p->Connected()) {
            state.SkipWithError("the device did not connect");
            break;
        }
        clock->Report(state);
        state.PauseTiming();
        clock.reset();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDevice)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
