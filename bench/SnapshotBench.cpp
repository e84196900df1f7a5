// The A/B memories and the preset library as the user waits for them: a
// load of memory A or B of a 31-band input, flipping between two memories
// that differ in every band, from the recall to the bands and bypass framed
// and written to the device emulator on loopback and the channel's curves
// recomputed (the EQ edit's figure, measured the same way without the
// editor); the same from the load button's click with the editor open on the
// input's page, which adds the editor's redraw of the page; and listing a
// folder of 500 preset files (every file read and checked whole). CPU time is
// the program's own share: the emulator answers on a thread of its own.

#include "channel/ChannelFileFormats.h"
#include "controls/Buttons.h"
#include "device/FactoryRecords.h"
#include "editor/EditorHost.h"
#include "programs/EqCompareFollower.h"
#include "programs/EqCompareTable.h"
#include "programs/EqMemoryButtons.h"
#include "programs/EqSnapshotRecall.h"
#include "programs/PresetLibrary.h"
#include "shell/ProcessorContext.h"
#include "support/DeviceEmulator.h"
#include "support/LeftOutWindows.h"
#include "support/SessionTestAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace olvo {
namespace {

constexpr int kSlot = 1;
constexpr uint8_t kAddress = 7;
constexpr int kInput = 2;

struct Bench {
    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    test::EditorAround around;
    EditorHost host{context, around.Parts()};
    EqCompareTable table;
    EqCompareFollower follower{context.session, table};
    EqSnapshotRecall recall{context.session, table, RecallCommandsOf(host)};
    EqMemoryButtons buttons{EqMemoryButtonsSetup{.session = &context.session,.view = &context.view,
                                                 .table = &table,
                                                 .follower = &follower,
                                                 .recall = &recall,
                                                 .host = &host,
                                                 .showNotice = [](const QString&, QPoint, QWidget*) {}}};
    bool ok = false;
    int curveSignals = 0;
    CurveHold shown;

    explicit Bench(bool editorOpen)
    {
        around.eqMemories = &buttons;
        QFile language(QStringLiteral(OLVO_LANGUAGE_FILE));
        if (language.open(QIODevice::ReadOnly)) {
            context.language.table.LoadFromBytes(language.readAll());
        }
        context.language.RefreshLanguage();
        InstallTextLookup(&context.language.table);
        emulator.FillFactoryImage(0);
        LinkHub& hub = test::Access(context.session).Links();
        const uint16_t port = emulator.StartTcp();
        hub.Lan().Initialize(kDeviceSlots);
        hub.DeviceAddress[kSlot] = kAddress;
        DeviceRecord& d = test::Access(context.session).Devices()[kSlot];
        d.Present = true;
        d.Active = port != 0 && hub.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000) == 0;
        d.ModelCode = 4;
        d.Link = LinkType::Lan;
        d.Name = "Bench";
        // What the plot on the input's page holds.
        shown = context.session.HoldChannelCurves(kSlot, kInput);
        if (!d.Active || !context.session.ReadDeviceImages(kSlot)) {
            return;
        }
        follower.InitCompareEqTable();
        // Two memories of input 2 (EQ mode 0, 31 bands) that differ in every band.
        for (int memory = 0; memory < kEqMemories; ++memory) {
            for (int b = 0; b < 31; ++b) {
                context.session.SetParameterCell(kSlot, param::InputPeqGain, kInput, b,
                                                 static_cast<uint8_t>(memory == 0 ? 20 + b % 10 : 40 - b % 10),
                                                 WriteMode::ImageOnly);
            }
            table.Save(kSlot, kInput, memory, context.session.Parameters(kSlot), context.session.Work(kSlot));
        }
        if (editorOpen) {
            host.Open(kSlot);
            host.Window()->SetPageTab(kSlot, kInput);
        }
        QObject::connect(&context.session, &DeviceSession::ChannelCurvesChanged, [this](int, int channel) {
            curveSignals += channel == kInput ? 1 : 0;
        });
        ok = true;
    }
    ~Bench()
    {
        around.eqMemories = nullptr;
        InstallTextLookup(nullptr);
    }
};

void Flip(benchmark::State& state, bool editorOpen)
{
    Bench b(editorOpen);
    if (!b.ok) {
        state.SkipWithError("no loopback link to the emulator");
        return;
    }
    // The channel holds memory B: the first load is of A.
    int memory = 1;
    for (auto _ : state) {
        memory = 1 - memory;
        if (editorOpen) {
            emit b.host.Window()->UCBtnLoadEq[static_cast<size_t>(memory)]->Click();
        } else {
            const EqCompareFollower::RecallScope scope = b.follower.Recalling(kSlot, kInput);
            b.recall.Recall(kSlot, kInput, memory);
        }
    }
    if (b.curveSignals == 0) {
        state.SkipWithError("the curves did not follow");
    } else if (!b.context.session.Device(kSlot).Active) {
        state.SkipWithError("the device went off line");
    } else if (editorOpen && !b.table.Active(kSlot, kInput, memory)) {
        state.SkipWithError("the memory was not marked loaded");
    }
}

void BM_LoadMemoryFromTheEditor(benchmark::State& state) { Flip(state, true); }
void BM_LoadMemory(benchmark::State& state) { Flip(state, false); }
BENCHMARK(BM_LoadMemoryFromTheEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadMemory)->Unit(benchmark::kMicrosecond);

void BM_ListPresetFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    ParameterRecord record;
    BuildFactoryParameters(4, record);
    std::array<int32_t, kFirTapsPerChannel> taps{};
    for (int t = 0; t < 200; ++t) {
        taps[static_cast<size_t>(t)] = 0x200000 - 0x800 * t;
    }
    for (int k = 0; k < 500; ++k) {
        const int channel = 4 + k % 8;
        record.Elem(param::OutputXoverMode, channel - 4) = static_cast<uint8_t>(k % 4);
        record.Cell(param::OutputPeqGain, channel - 4, k % 8) = static_cast<uint8_t>(k % 61);
        QFile file(dir.path() + QStringLiteral("/Preset %1.chn").arg(k, 3, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the preset files");
            return;
        }
        file.write(WriteChannelPresetFile(
            ChannelPresetData{static_cast<int16_t>(channel), BuildPresetBlock(DeviceSettings{}, record, taps)}));
    }
    size_t entries = 0;
    for (auto _ : state) {
        entries = ReadPresetHeaders(dir.path(), ListFilesChn(dir.path())).size();
    }
    if (entries != 500) {
        state.SkipWithError("not every preset was listed");
    }
}
BENCHMARK(BM_ListPresetFolder)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace olvo
