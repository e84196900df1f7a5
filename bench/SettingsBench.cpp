// The settings window of a 4-in/8-out device with a usage lock, on an
// emulated LAN device, as the user waits for it: opening it on each page
// (its LAN page asks the device for the address in use), switching pages,
// and one tick of its change watcher. And the device-lock tick over 32
// devices whose usage lock is not active: it must send nothing.

#include "device/FactoryRecords.h"
#include "device/ProgramSettings.h"
#include "devicelist/DeviceTiles.h"
#include "groups/GroupOperations.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/FrmSettings.h"
#include "maintenance/NamePages.h"
#include "maintenance/PasswordThrottle.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"
#include "support/ChannelAround.h"
#include "support/ShellAround.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr uint8_t kAddress = 5;

// The program with the shipped language file and one emulated device.
struct SettingsBench {
    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    PasswordThrottle throttle;
    test::ShellAround shellParts;
    QMdiArea tileArea;
    test::ChannelAround channels{context};
    DeviceTiles tiles{context, shellParts, channels.handlers, &tileArea};
    DeviceUsageLock usageLock{context, tiles};
    GroupOperations groups{context.session, context.store};
    bool ok = false;

    SettingsBench()
    {
        QFile language(QStringLiteral(OLVO_LANGUAGE_FILE));
        if (language.open(QIODevice::ReadOnly)) {
            context.language.table.LoadFromBytes(language.readAll());
            context.language.RefreshLanguage();
        }
        InstallTextLookup(&context.language.table);
        LinkHub& hub = test::Access(context.session).Links();
        hub.Lan().Initialize(kDeviceSlots);
        ok = hub.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), emulator.StartTcp(), 2000) == 0;
        hub.DeviceAddress[kSlot] = kAddress;
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.Active = true;
        d.Link = LinkType::Lan;
        d.ModelCode = 4;
        test::Access(context.session).Images().Settings(kSlot) = *FactorySettings(4, ProgramSettings{});
        BuildFactoryParameters(4, test::Access(context.session).Images().Parameters(kSlot));
        context.shell.deviceUsageLocked[kSlot] = true;
    }
    ~SettingsBench() { InstallTextLookup(nullptr); }

    std::unique_ptr<FrmSettings> Open()
    {
        auto window = std::make_unique<FrmSettings>(
            SettingsWindowSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle},
            kSlot);
        return window;
    }
};

void BM_OpenSettingsOnPage(benchmark::State& state)
{
    SettingsBench bench;
    if (!bench.ok) {
        state.SkipWithError("no emulator");
        return;
    }
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<FrmSettings> window = bench.Open();
        window->LblSetupClick(page);
        window->show();
        benchmark::DoNotOptimize(window->grab().cacheKey());
    }
}
BENCHMARK(BM_OpenSettingsOnPage)->DenseRange(0, kSettingsPageCount - 1)->ArgName("page")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchPage(benchmark::State& state)
{
    SettingsBench bench;
    std::unique_ptr<FrmSettings> window = bench.Open();
    window->show();
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % kSettingsPageCount;
        window->LblSetupClick(page);
        benchmark::DoNotOptimize(window->grab().cacheKey());
    }
}
BENCHMARK(BM_SwitchPage)->Unit(benchmark::kMillisecond);

// The page in front holds an edit: the watcher compares every name box
// with the device's and blinks Apply.
void BM_WatcherTick(benchmark::State& state)
{
    SettingsBench bench;
    std::unique_ptr<FrmSettings> window = bench.Open();
    window->LblSetupClick(static_cast<int>(state.range(0)));
    window->Labels().ChannelBox(11)->setText(QStringLiteral("Sub"));
    for (auto _ : state) {
        window->WatcherTick();
    }
}
BENCHMARK(BM_WatcherTick)->Arg(kLabelsPage)->Arg(kLanPage)->Arg(kDeviceLockPage)->ArgName("page")
    ->Unit(benchmark::kMicrosecond);

// 32 devices with a usage lock that is not active: the tick asks none of them.
void BM_DeviceLockTickNoActiveLock(benchmark::State& state)
{
    test::FakeRequester fake;
    QTemporaryDir dir;
    ProcessorContext context{dir.path(), &fake};
    test::Attach(fake, context.session);
    test::ShellAround shellParts;
    test::ChannelAround channels(context);
    QMdiArea tileArea;
    DeviceTiles tiles(context, shellParts, channels.handlers, &tileArea);
    DeviceUsageLock usageLock(context, tiles);
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        DeviceRecord& d = test::Access(context.session).Devices()[slot];
        d.Present = true;
        d.Active = true;
        context.shell.deviceUsageLocked[static_cast<size_t>(slot)] = true;
    }
    for (auto _ : state) {
        context.session.PollDeviceLocks();
    }
    state.counters["requests"] = static_cast<double>(fake.requests.size());
}
BENCHMARK(BM_DeviceLockTickNoActiveLock)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace olvo
