// A full project: 32 emulated 4-in/8-out LAN devices (a child process, one
// device per loopback address) added through the add-device dialog,
// connected through the connect-all dialog and polled through the main
// window's meter-and-poll tick, with the editor's change poll listening.
// Reported: the connect-all time and exchanges, a healthy round, a round in
// which every device reports a change, a round with one device 250 ms late,
// each without and with one editor and its plot open, the program's
// resident memory at each stage (the devices' memory is the child's), what
// a window's opening computes for the curves it shows, and the project saved
// and opened again by a fresh program: the file's size and the resident
// memory after the open (a second child process, the program started anew).
//
// Run the benchmarks in their order (no filter that reorders them): each
// stage builds on the project the earlier ones left.

#include "controls/Buttons.h"
#include "devicelist/DeviceList.h"
#include "editor/EditorHost.h"
#include "editor/FrmEditDevice.h"
#include "platform/DspToolObject.h"
#include "plot/PlotWindowHost.h"
#include "shell/MDIFrmMain.h"
#include "shell/MeterPollTimer.h"
#include "shell/ProcessorContext.h"
#include "support/ShellAround.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include "shell/FakeStartupObjects.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace olvo {
namespace {

constexpr int kDevices = 32;
constexpr int kFourInEightOut = 4;
constexpr int kLateDevice = 7;   // 0-based: the device in slot 8
constexpr int kLateMs = 250;

// ---- The devices, in a child process ----

std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

void WriteLine(int fd, const std::string& line)
{
    const std::string out = line + "\n";
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// One emulator per device: each answers on a thread of its own, so a late
// device delays only its own replies. Commands, one a line: "frames" (the
// frames received since the last ask), "change" / "calm" (every device's
// status reports its records changed, or nothing), "late K MS" / "ontime K".
[[noreturn]] void RunDevices(int in, int out)
{
    std::vector<std::unique_ptr<test::DeviceEmulator>> devices;
    uint16_t port = 0;
    for (int k = 0; k < kDevices; ++k) {
        test::EmulatedIdentity id;
        id.modelCode = kFourInEightOut;
        id.uniqueId = {0x0E, 0x4D, 0x00, 0x00, 0x00, static_cast<uint8_t>(k + 1)};
        id.name = "LAN " + std::to_string(k + 1);
        auto device = std::make_unique<test::DeviceEmulator>(id);
        device->FillFactoryImage(0);
        port = device->StartTcp(0, "127.0.0." + std::to_string(k + 2), port);
        if (port == 0) {
            WriteLine(out, "0");
            std::_Exit(1);
        }
        devices.push_back(std::move(device));
    }
    WriteLine(out, std::to_string(port));
    for (;;) {
        std::istringstream command(ReadLine(in));
        std::string verb;
        if (!(command >> verb)) {
            std::_Exit(0);   // the program ended
        }
        std::string answer = "ok";
        if (verb == "frames") {
            size_t frames = 0;
            for (auto& d : devices) {
                frames += d->Frames().size();
                d->ClearFrames();
            }
            answer = std::to_string(frames);
        } else if (verb == "change" || verb == "calm") {
            std::array<uint8_t, 64> status{};
            status[61] = verb == "change" ? 0x02 : 0x00;
            for (auto& d : devices) {
                d->SetStatus(0, status);
            }
        } else if (verb == "late" || verb == "ontime") {
            int k = 0;
            int ms = 0;
            command >> k >> ms;
            devices.at(static_cast<size_t>(k))
                ->SetFault(0, verb == "late" ? test::EmulatorFault::LateReply : test::EmulatorFault::None, -1, ms);
        }
        WriteLine(out, answer);
    }
}

class DeviceProcess {
public:
    DeviceProcess()
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            RunDevices(toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
        port_ = static_cast<uint16_t>(std::atoi(ReadLine(from_).c_str()));
    }
    ~DeviceProcess()
    {
        ::close(to_);
        ::close(from_);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    uint16_t Port() const { return port_; }
    std::string Ask(const std::string& command)
    {
        WriteLine(to_, command);
        return ReadLine(from_);
    }
    size_t Frames() { return static_cast<size_t>(std::atoll(Ask("frames").c_str())); }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    uint16_t port_ = 0;
};

DeviceProcess* g_devices = nullptr;

// ---- The program ----

double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// The windows the tick and the change poll reach, as the program joins them.
struct Program {
    QTemporaryDir dir;
    test::FakeServices services;
    ProcessorContext context{dir.path()};
    test::ShellAround hooks;
    std::vector<std::string> startLog;
    test::FakeStartupObjects objects{startLog};
    DspToolObject fft;
    MDIFrmMain window{context, hooks.Parts(), objects};
    PollMeters meters{context.session, context.view, hooks};
    // The editor is made after the plot, which reaches it only once it shows.
    PlotWindowHost plots{context, &fft, &window, editors};
    test::EditorAround around;
    EditorHost editors{context, around.Parts()};
    DeviceList list{context, editors, editors.Handlers(), window.MdiArea(), {}, &window.menuTargets, &window};
    double residentBefore = 0.0;

    // `devicePort`: where the emulated devices listen; 0 for none.
    explicit Program(uint16_t devicePort)
    {
        QFile language(QStringLiteral(OLVO_LANGUAGE_FILE));
        if (language.open(QIODevice::ReadOnly)) {
            context.language.table.LoadFromBytes(language.readAll());
        }
        context.language.RefreshLanguage();
        context.session.SetFftObject(&fft);
        around.plot = &plots;
        hooks.editor = &editors;
        list.localAddresses = [] { return QStringList{QStringLiteral("192.0.2.10")}; };
        hooks.devices = &list;
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        context.settings.deviceTcpPort = devicePort;
        residentBefore = ResidentMb();
    }
    ~Program() { if (editors.Window()) editors.Window()->close(); }

    void AddDevices()
    {
        for (int k = 0; k < kDevices; ++k) {
            list.runModal = [k](QDialog& d) {
                auto& add = static_cast<FrmAddDevice&>(d);
                add.DeviceListItemSelected(kFourInEightOut);
                add.Option2Click(2);
                const QString ip[4] = {"127", "0", "0", QString::number(k + 2)};
                for (int i = 0; i < 4; ++i) {
                    add.TextSeveralIP(i)->setText(ip[i]);
                }
                add.UCBtnClick(0);
                return d.result();
            };
            window.ImageAddClick();
        }
    }

    int ConnectAll()
    {
        list.runModal = [](QDialog& d) {
            static_cast<FrmConnect&>(d).LabelButtonClick(0);
            return d.result();
        };
        window.ImageConnectClick();
        return Active();
    }

    int Present() const
    {
        int present = 0;
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            present += context.session.Device(slot).Present ? 1 : 0;
        }
        return present;
    }

    int Active() const
    {
        int active = 0;
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            active += context.session.Device(slot).Active ? 1 : 0;
        }
        return active;
    }

    void Tick() { window.Poll().MeterPollTick(); }

    // The editor of the first device on an output page, its plot docked.
    void OpenEditorAndPlot()
    {
        editors.Open(1);
        emit editors.Window()->UCBtnPage[6]->Click();
        QCoreApplication::processEvents();
    }
};

Program* g_program = nullptr;

void Report(benchmark::State& state)
{
    state.counters["resident_mb"] = ResidentMb();
    state.counters["curve_mb"] = static_cast<double>(g_program->context.session.Curves().StorageBytes()) / 1048576.0;
    state.counters["active"] = g_program->Active();
}

// A repetition connects the same devices again, from off line.
void BM_ConnectAll(benchmark::State& state)
{
    static const double added = [] {
        g_program->AddDevices();
        return ResidentMb();
    }();
    int active = 0;
    size_t exchanges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            g_program->context.session.Disconnect(slot);
        }
        g_devices->Frames();
        state.ResumeTiming();
        active = g_program->ConnectAll();
        state.PauseTiming();
        exchanges += g_devices->Frames();
        state.ResumeTiming();
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(exchanges), benchmark::Counter::kAvgIterations);
    state.counters["resident_before_mb"] = g_program->residentBefore;
    state.counters["resident_added_mb"] = added;
    Report(state);
    if (active != kDevices) {
        state.SkipWithError("not every device connected");
    }
}
BENCHMARK(BM_ConnectAll)->Iterations(1)->Unit(benchmark::kMillisecond);

void HealthyRound(benchmark::State& state)
{
    g_devices->Frames();
    for (auto _ : state) {
        g_program->Tick();
    }
    state.counters["exchanges"] =
        benchmark::Counter(static_cast<double>(g_devices->Frames()), benchmark::Counter::kAvgIterations);
    Report(state);
}

void AllChangedRound(benchmark::State& state)
{
    size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_devices->Ask("change");
        g_devices->Frames();
        state.ResumeTiming();
        g_program->Tick();
        state.PauseTiming();
        frames += g_devices->Frames();
        g_devices->Ask("calm");
        state.ResumeTiming();
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    Report(state);
}

void RoundWithOneDeviceLate(benchmark::State& state)
{
    g_devices->Ask("late " + std::to_string(kLateDevice) + " " + std::to_string(kLateMs));
    for (auto _ : state) {
        g_program->Tick();
    }
    g_devices->Ask("ontime " + std::to_string(kLateDevice));
    Report(state);
    // The late replies have come in by now; a healthy round reads past them.
    ::usleep(2 * kLateMs * 1000);
    g_program->Tick();
}

void BM_HealthyRound(benchmark::State& state) { HealthyRound(state); }
void BM_AllChangedRound(benchmark::State& state) { AllChangedRound(state); }
void BM_RoundWithOneDeviceLate(benchmark::State& state) { RoundWithOneDeviceLate(state); }
BENCHMARK(BM_HealthyRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllChangedRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundWithOneDeviceLate)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_EditorAndPlotHealthyRound(benchmark::State& state)
{
    if (!g_program->editors.Window()) {
        g_program->OpenEditorAndPlot();
    }
    HealthyRound(state);
}
void BM_EditorAndPlotAllChangedRound(benchmark::State& state) { AllChangedRound(state); }
BENCHMARK(BM_EditorAndPlotHealthyRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorAndPlotAllChangedRound)->Unit(benchmark::kMillisecond);

// What a window's opening computes: one channel's curves (the plot moving to
// a channel of another device) or a whole device's (the overview), from the
// images as they stand, and freed again.
void BM_HoldChannelCurves(benchmark::State& state)
{
    for (auto _ : state) {
        const CurveHold shown = g_program->context.session.HoldChannelCurves(2, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(g_program->context.session.Curves().Device(2).TotalMagnitude[0].data());
    }
}
void BM_HoldDeviceCurves(benchmark::State& state)
{
    for (auto _ : state) {
        const CurveHold shown = g_program->context.session.HoldDeviceCurves(2);
        benchmark::DoNotOptimize(g_program->context.session.Curves().Device(2).TotalMagnitude[0].data());
    }
}
BENCHMARK(BM_HoldChannelCurves)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoldDeviceCurves)->Unit(benchmark::kMillisecond);

// The project saved through the tool bar, then opened through the tool bar
// by a fresh program: this program run again as a child process with
// "--reopen FILE", which prints its resident memory before and after the
// open and the devices it then holds. Target: under 60 MB after the open.
void BM_ReopenSavedProject(benchmark::State& state)
{
    const QString path = g_program->dir.filePath(QStringLiteral("Project/bench.prj"));
    QDir().mkpath(QFileInfo(path).path());
    g_program->hooks.chooseFile = [path](FileDialogKind, const QString&, const QString&) { return path; };
    g_program->window.ImageButtonClick(static_cast<int>(ToolImage::SaveProject));
    double before = 0.0;
    double after = 0.0;
    int present = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reopen"), path});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the program opening the project failed");
            return;
        }
        std::istringstream out(child.readAllStandardOutput().toStdString());
        out >> before >> after >> present;
    }
    state.counters["project_file_mb"] = static_cast<double>(QFileInfo(path).size()) / 1048576.0;
    state.counters["reopen_before_mb"] = before;
    state.counters["reopen_resident_mb"] = after;
    state.counters["reopen_devices"] = present;
    if (present != kDevices) {
        state.SkipWithError("not every device came back");
    }
}
BENCHMARK(BM_ReopenSavedProject)->Iterations(1)->Unit(benchmark::kMillisecond);

// The child's side: a fresh program opens the project file.
int ReopenProject(int argc, char** argv, const QString& path)
{
    QApplication app(argc, argv);
    Program program(0);
    const double before = ResidentMb();
    program.hooks.chooseFile = [path](FileDialogKind, const QString&, const QString&) { return path; };
    program.window.ImageButtonClick(static_cast<int>(ToolImage::OpenProject));
    QCoreApplication::processEvents();
    std::printf("%.1f %.1f %d\n", before, ResidentMb(), program.Present());
    return 0;
}

} // namespace
} // namespace olvo

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (argc == 3 && std::string(argv[1]) == "--reopen") {
        return olvo::ReopenProject(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    // The devices first, before the program has anything to copy.
    olvo::DeviceProcess devices;
    if (devices.Port() == 0) {
        std::fprintf(stderr, "the emulated devices did not start\n");
        return 1;
    }
    olvo::g_devices = &devices;
    QApplication app(argc, argv);
    {
        olvo::Program program(devices.Port());
        olvo::g_program = &program;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        olvo::g_program = nullptr;
    }
    return 0;
}
