// The wizard's link on loopback: a device command passed through the main
// program, and a FIR upload into an output, each from the wizard's request
// to the main program's answer. The main program (its wizard server and
// link, with the device emulator behind its LAN link) runs on a thread of
// its own, as it would in its own process. Reported with the link exchanges
// and the device exchanges of one operation.

#include "support/SessionTestAccess.h"
#include "platform/WizardServer.h"
#include "shell/ProcessorContext.h"
#include "shell/WizardLink.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "wizard/state/WizardContext.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr int kChannel = 5;
constexpr uint8_t kAddress = 1;

// The main program's side, on its own thread.
class MainProgram {
public:
    explicit MainProgram(const QString& folder) : emulator_({.address = kAddress, .modelCode = 4, .name = "BENCH"})
    {
        emulator_.FillDefaultImage(0);
        const uint16_t devicePort = emulator_.StartTcp();
        holder_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &holder_,
            [&] {
                context_ = std::make_unique<ProcessorContext>(folder);
                LanLink& lan = test::Access(context_->session).Links().Lan();
                lan.Initialize(kDeviceSlots);
                lan.Connect(kSlot, QStringLiteral("127.0.0.1"), devicePort, 2000);
                test::Access(context_->session).Links().DeviceAddress[kSlot] = kAddress;
                DeviceRecord& d = test::Access(context_->session).Devices()[kSlot];
                d = DeviceRecord{.Active = true, .EditorOpen = true, .IpAddress = "127.0.0.1", .Link = LinkType::Lan,
                                 .ModelCode = 4, .Present = true, .Name = "BENCH", .UniqueId = {}};
                context_->view.SetEditorChannel(kSlot, kChannel);
                test::Access(context_->session).Images().Parameters(kSlot).Elem(param::OutputXoverMode, kChannel - 4) = 3;
                server_ = std::make_unique<WizardServer>();
                context_->shell.wizardServerPort = server_->Start(kWizardClients);
                link_ = std::make_unique<WizardLink>(*context_, view_);
                link_->Attach(server_.get());
                token_ = link_->IssueToken(kSlot);
                QDir(folder).mkpath(QStringLiteral("Bin"));
                link_->WriteWizardHandoff(kSlot, kChannel);
            },
            Qt::BlockingQueuedConnection);
    }
    ~MainProgram()
    {
        QMetaObject::invokeMethod(
            &holder_,
            [&] {
                link_.reset();
                server_.reset();
                context_.reset();
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    QByteArray Token() const { return token_; }
    test::DeviceEmulator& Emulator() { return emulator_; }

private:
    test::DeviceEmulator emulator_;
    QThread thread_;
    QObject holder_;
    std::unique_ptr<ProcessorContext> context_;
    std::unique_ptr<WizardServer> server_;
    WizardLinkView view_;
    std::unique_ptr<WizardLink> link_;
    QByteArray token_;
};

// Both programs, the wizard connected to the main program through its
// hand-off file.
struct Linked {
    Linked() : main(folder.path()), context(wizard::PathsFor(folder.path()), wizard::WizardSettings{})
    {
        context.client.SetToken(main.Token());
        ok = context.ReadHandOff() && context.linkClient.ConnectToServer(context.link.serverPort);
    }
    QTemporaryDir folder;
    test::FakeServices services;
    MainProgram main;
    wizard::WizardContext context;
    bool ok = false;
};

// Runs `operation` (true when it succeeded) per iteration and reports the
// exchanges of one run.
void RunOnLink(benchmark::State& state, int linkExchanges, const std::function<bool(Linked&)>& operation)
{
    Linked both;
    if (!both.ok) {
        state.SkipWithError("no link");
        return;
    }
    size_t deviceExchanges = 0;
    for (auto _ : state) {
        both.main.Emulator().ClearFrames();
        if (!operation(both)) {
            state.SkipWithError("the operation failed");
            break;
        }
        deviceExchanges = both.main.Emulator().Frames().size();
    }
    state.counters["link_exchanges"] = linkExchanges;
    state.counters["device_exchanges"] = static_cast<double>(deviceExchanges);
}

void BM_WizardPassThroughCommand(benchmark::State& state)
{
    RunOnLink(state, 1, [](Linked& both) { return both.context.ForwardDeviceCommand(kCmdStatus, DeviceParams{}) == 0; });
}
BENCHMARK(BM_WizardPassThroughCommand)->Unit(benchmark::kMillisecond);

void BM_WizardFirUpload(benchmark::State& state)
{
    wizard::CorrectionSource design;
    for (int t = 0; t < 512; ++t) {
        design.taps.push_back(0.5 * std::exp(-0.02 * t) * std::cos(0.3 * t));
    }
    // The lock query and the FIR.
    RunOnLink(state, 2, [&design](Linked& both) {
        return wizard::UploadAeqToDevice(both.context.Upload([] { return true; }), wizard::kCorrectionFir, design, true,
                                         false) == wizard::UploadOutcome::Stored;
    });
}
BENCHMARK(BM_WizardFirUpload)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
