// The wizard end to end, built as Tiralo's main() builds it (WireWizard):
// its window on the loopback sound card and the engine's own measurement
// path, the main program's real wizard server and link on a thread of their
// own with the real hand-off file and token, and the device emulator behind
// them. The emulator's frames show the switch-off and the restore in order,
// and its memory shows the processes off during the sweep and back as they
// were after it - after a measurement, after the window closed mid-sweep,
// after a device that stopped answering, and after a wizard that died with
// them switched off; a measured design goes into the device channel and is
// verified; every impulse-response file the wizard takes reaches a design.

#include "MeasureHarness.h"
#include "WizardFixture.h"

#include "app/WizardWiring.h"
#include "device/MemoryMap.h"
#include "dsp/IrFiles.h"
#include "platform/WizardServer.h"
#include "shell/EmulatedLanDevice.h"
#include "shell/ProcessorContext.h"
#include "shell/WizardLink.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/frame/WindowGeometry.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>

#include <atomic>
#include <cstring>

namespace olvo::wizard::test {
namespace {

constexpr int kSlot = 2;
constexpr int kChannel = 5;   // output 2, a FIR crossover
constexpr uint8_t kAddress = 5;
constexpr uint32_t kProgramAddress = 192;

using olvo::test::WaitUntil;

// The main program's side, on its own thread: while the wizard waits for
// an answer, the main program serves it.
class MainProgram {
public:
    MainProgram(const QString& base, olvo::test::DeviceEmulator& emulator) : base_(base), emulator_(emulator)
    {
        worker_.moveToThread(&thread_);
        thread_.start();
        Run([this] { Make(); });
    }
    ~MainProgram()
    {
        Run([this] {
            link_.reset();
            server_.reset();
            context_.reset();
        });
        thread_.quit();
        thread_.wait();
    }

    void Run(const std::function<void()>& task)
    {
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(&worker_, [&] {
            task();
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }, 30000));
    }

    ProcessorContext& Context() { return *context_; }
    WizardLink& Link() { return *link_; }
    const ParameterImage& Image() const { return image_; }

    // The device back on line after it stopped answering.
    void Reconnect()
    {
        Run([this] {
            LanLink& lan = olvo::test::Access(context_->session).Links().Lan();
            ASSERT_EQ(lan.Connect(kSlot, QStringLiteral("127.0.0.1"), 2000), 0);
            olvo::test::Access(context_->session).Devices()[kSlot].Active = true;
        });
    }

private:
    void Make()
    {
        context_ = std::make_unique<ProcessorContext>(base_);
        olvo::test::AddEmulatedLanDevice(*context_, emulator_, kSlot, kAddress, 4);
        DeviceRecord& d = olvo::test::Access(context_->session).Devices()[kSlot];
        d.EditorOpen = true;
        d.Name = "FOH LEFT";
        d.UniqueId = "0011223344AA";
        context_->view.SetEditorChannel(kSlot, kChannel);
        // A program whose dynamics hold values of their own; the device
        // holds the same program.
        ParameterRecord& p = olvo::test::Access(context_->session).Images().Parameters(kSlot);
        p.Elem(param::OutputXoverMode, kChannel - 4) = 2;
        for (int i = 0; i < 4; ++i) {
            p.Elem(param::InputGateTimeB, i) = static_cast<uint8_t>(10 + i);
            p.Elem(param::InputLoudness1, i) = static_cast<uint8_t>(20 + i);
            p.Elem(param::InputCompAttack, i) = static_cast<uint8_t>(30 + i);
        }
        for (int o = 0; o < 8; ++o) {
            p.Elem(param::OutputLimRelease, o) = static_cast<uint8_t>(40 + o);
            p.Elem(param::OutputCompAttack, o) = static_cast<uint8_t>(50 + o);
        }
        p.Elem(param::OutputEqOnMask, 0) = 0x02;
        PackParameterImage(p, image_.data());
        emulator_.SetMemory(0, kProgramAddress, image_);
        server_ = std::make_unique<WizardServer>();
        const int port = server_->Start(kWizardClients);
        ASSERT_GT(port, 0);
        context_->shell.wizardServerPort = port;
        link_ = std::make_unique<WizardLink>(*context_, view_);
        link_->Attach(server_.get());
    }

    QString base_;
    olvo::test::DeviceEmulator& emulator_;
    QThread thread_;
    QObject worker_;
    std::unique_ptr<ProcessorContext> context_;
    std::unique_ptr<WizardServer> server_;
    WizardLinkView view_;
    std::unique_ptr<WizardLink> link_;
    ParameterImage image_{};
};

// The wizard as main() wires it, with the loopback card as its sound card
// and the dialogs run until they close, with what `drive` does to them once
// they show.
struct WiredHarness {
    std::unique_ptr<WiredWizard> wizard;
    LoopbackAudioBackend* loopback = nullptr;
    MeasurePage* page = nullptr;
    FrmWizQuelta* window = nullptr;
    std::function<void(QDialog&)> drive;
};

class MeasureEndToEnd : public ::testing::Test {
protected:
    MeasureEndToEnd()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Bin"));
        QDir(dir.path()).mkpath(QStringLiteral("AEQ/Tmp"));
        QFile language(dir.filePath(QStringLiteral("OlvoLanguagesAeq.ini")));
        if (language.open(QIODevice::WriteOnly))
            language.write(ShippedWizardLanguageFile());
        WriteTestSignals(dir.path());
        main = std::make_unique<MainProgram>(dir.path(), emulator);
    }
    ~MeasureEndToEnd() override
    {
        harness.reset();
        main.reset();
    }

    // The main program's start of the wizard: its hand-off file and token,
    // then main()'s wiring with the loopback card, the window loaded and
    // linked. `clearFrames`: the device's frames of the start forgotten.
    WiredHarness& StartWizard(LoopbackSetup card, bool clearFrames = true)
    {
        QByteArray token;
        bool written = false;
        main->Run([&] {
            token = main->Link().IssueToken(kSlot);
            written = main->Link().WriteWizardHandoff(kSlot, kChannel);
        });
        EXPECT_TRUE(written);
        EXPECT_TRUE(SaveAsioTmp(dir.filePath(QStringLiteral("AEQ")), AsioChoice{0, 0, 1}));
        harness = std::make_unique<WiredHarness>();
        WiredHarness& h = *harness;
        WizardEdge edge;
        edge.soundCards = [&h, card](const QString&, LoopbackProcessing&) {
            auto loopback = std::make_unique<LoopbackAudioBackend>(card);
            h.loopback = loopback.get();
            std::vector<std::unique_ptr<AudioBackend>> cards;
            cards.push_back(std::move(loopback));
            return cards;
        };
        edge.messages = &messages;
        const int port = main->Context().shell.wizardServerPort;
        h.wizard = WireWizard({QString::number(kSlot), QString::number(port)}, dir.filePath(QStringLiteral("Bin")),
                              token, std::move(edge));
        EXPECT_NE(h.wizard, nullptr);
        if (!h.wizard)
            return h;
        h.page = &h.wizard->Measure();
        h.window = &h.wizard->Window();
        h.page->dialogTickMs = 10;
        h.page->execDialog = DialogsDrivenBy(h.drive);
        h.window->resize(1400, 900);
        h.window->show();
        EXPECT_TRUE(h.wizard->Connect());
        EXPECT_TRUE(WaitUntil([this] { return main->Context().shell.wizardLinked; }, 5000));
        if (clearFrames)
            emulator.ClearFrames();
        return h;
    }
    WizardContext& Context() { return harness->wizard->Context(); }

    // The device's commands as the emulator took them.
    std::vector<int> Commands() const
    {
        std::vector<int> out;
        for (const olvo::test::EmulatedFrame& f : emulator.Frames())
            out.push_back(f.command);
        return out;
    }
    std::vector<uint8_t> Program() const { return emulator.Memory(0, kProgramAddress, kParameterImageSize); }
    std::vector<uint8_t> Original() const { return {main->Image().begin(), main->Image().end()}; }
    uint8_t DeviceByte(const ParamField& f, int element) const
    {
        return emulator.Memory(0, kProgramAddress + static_cast<uint32_t>(f.image + element), 1).at(0);
    }
    bool RecordLeft() const { return QFile::exists(CrashRecordPath(dir.path() + QStringLiteral("/AEQ"))); }
    QString LastBox() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }
    // The listen page's row of an item; -1 when it is not listed.
    static int RowOf(const ListenPage& page, const QString& item)
    {
        for (size_t i = 0; i < page.Rows().size(); ++i)
            if (page.Rows()[i].name == item)
                return static_cast<int>(i);
        return -1;
    }

    // The engine's computation has come and nothing more follows.
    void Settle()
    {
        AeqWorkStateOwner& state = Context().aeqState;
        int refreshes = 0;
        QObject guard;
        QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &guard, [&refreshes] { ++refreshes; });
        for (int seen = -1; seen != refreshes;) {
            seen = refreshes;
            ASSERT_TRUE(WaitUntil([&] { return !state.Busy() && harness->wizard->Engine().PlotsReady(); }, 30000));
            QThread::msleep(300);
            QCoreApplication::processEvents();
        }
    }

    // STORE waits while the engine computes: its results are in and the
    // window's busy picture is gone.
    void WaitForTheEngine()
    {
        Settle();
        ASSERT_TRUE(WaitUntil([this] { return !harness->window->TimerProcessing()->isActive(); }, 30000));
    }

    static std::vector<int> SwitchOff() { return DeviceSwitchOffCommands(); }

    QTemporaryDir dir;
    olvo::test::DeviceEmulator emulator{olvo::test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    std::unique_ptr<MainProgram> main;
    ScriptedMessages messages;
    std::unique_ptr<WiredHarness> harness;
};

TEST_F(MeasureEndToEnd, TheProcessesAreOffForTheSweepAndBackAfterIt)
{
    LoopbackSetup card;
    card.noiseDbfs = -300.0;
    WiredHarness& h = StartWizard(card);
    std::vector<uint8_t> during;
    h.drive = [&](QDialog& d) {
        dynamic_cast<FrmMeasure&>(d).StartClick();
        during = Program();
    };
    h.page->UCBtnAsioClick(0);
    ASSERT_TRUE(h.page->MeasureSucceeded()) << (messages.shown.empty() ? "" : messages.shown.back().text.toStdString());
    std::vector<int> expected = SwitchOff();
    const std::vector<int> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(Commands(), expected);
    // While the sweep ran: every gate, loudness, compressor and limiter
    // bypassed, the channel's EQ and FIR bypassed.
    ASSERT_EQ(during.size(), static_cast<size_t>(kParameterImageSize));
    const auto at = [&during](const ParamField& f, int e) { return during[static_cast<size_t>(f.image + e)]; };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(param::InputGateTimeB, i), 133);
        EXPECT_EQ(at(param::InputLoudness1, i), 228);
        EXPECT_EQ(at(param::InputCompAttack, i), 133);
    }
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(at(param::OutputLimRelease, o), 133);
        EXPECT_EQ(at(param::OutputCompAttack, o), 133);
    }
    EXPECT_EQ(at(param::OutputEqOnMask, 0) & 0x02, 0x02) << "the bypass bit of output 2";
    EXPECT_EQ(at(param::OutputFirOnMask, 0) & 0x02, 0x02);
    // Afterwards the device holds its program as it was.
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasureEndToEnd, ClosingTheWindowMidSweepPutsEverythingBack)
{
    LoopbackSetup card;
    card.noiseDbfs = -300.0;
    card.realTime = true;
    WiredHarness& h = StartWizard(card);
    bool offMidSweep = false;
    h.drive = [&](QDialog& d) {
        auto& m = dynamic_cast<FrmMeasure&>(d);
        m.StartClick();
        ASSERT_TRUE(WaitUntil([&] { return m.ProgressBar2()->value() > 10; }, 5000));
        offMidSweep = DeviceByte(param::OutputCompAttack, 3) == 133 && RecordLeft();
        d.close();
    };
    h.page->UCBtnAsioClick(0);
    EXPECT_TRUE(offMidSweep);
    EXPECT_FALSE(h.page->MeasureSucceeded());
    EXPECT_EQ(Commands().size(), 2 * SwitchOff().size());
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasureEndToEnd, ADeviceThatStopsAnsweringEndsInTheFailurePath)
{
    LoopbackSetup card;
    card.noiseDbfs = -300.0;
    WiredHarness& h = StartWizard(card);
    // The fourth command finds no answer: the main program takes the device
    // off line and refuses the restores until it is back.
    emulator.SetFault(0, olvo::test::EmulatorFault::Silent, 1, 0, 3);
    std::vector<QString> asked;
    messages.answer = [&](const MessageRequest& r) {
        if (r.buttons != MessageButtons::YesNo)
            return kMessageOk;
        asked.push_back(r.text);
        EXPECT_TRUE(RecordLeft()) << "the record stands until the restore is checked";
        main->Reconnect();
        return kMessageYes;
    };
    h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
    h.page->UCBtnAsioClick(0);
    EXPECT_FALSE(h.page->MeasureSucceeded());
    EXPECT_EQ(h.page->Measure().State(), MeasureState::Idle) << "nothing measured";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Inp CH-A: ") + GetLanguageText(QStringLiteral("StrMeasProc_0"))))
        << asked[0].toStdString();
    // Three commands taken, the fourth unanswered, then after the device came
    // back the four restores.
    EXPECT_EQ(Commands(), (std::vector<int>{13, 34, 10, 13, 13, 34, 10, 13}));
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasureEndToEnd, AWizardThatDiedLeavesARecordTheNextStartRestores)
{
    WiredHarness& h = StartWizard(LoopbackSetup{});
    // The switch-off of a run, and then nothing: the wizard is gone.
    {
        ProcessProtection dying(MeasureProtectionSetup(Context(), QString()));
        const ParameterRecord& p = Context().Parameters();
        const ProcessScope scope{{true, true, true}, kMeasureModeMeasure, kChannel, 4, 8};
        ASSERT_EQ(dying.SwitchOff(SwitchMeasureProcesses(scope, false, p), SwitchMeasureProcesses(scope, true, p)),
                  ProcessProtection::SwitchOffResult::Done);
        dying.Abandon();
    }
    ASSERT_TRUE(RecordLeft());
    EXPECT_NE(Program(), Original());
    h.wizard->Context().linkClient.Disconnect();
    harness.reset();
    ASSERT_TRUE(WaitUntil([this] { return !main->Context().shell.wizardLinked; }, 5000));

    // The next start: before anything else, the record's restore, told.
    emulator.ClearFrames();
    messages.shown.clear();
    StartWizard(LoopbackSetup{}, false);
    EXPECT_EQ(Commands(), SwitchOff());
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(GetLanguageText(QStringLiteral("StrMeasCrashRestored"))));
}

// From the measurement to the device channel: the IR windowed, the design
// saved as an item, which the listen page lists at once, stored by a double
// click (the FIR crossover's question answered no: nothing stored) and by
// STORE, verified by a second measurement, the channel's IIR and FIR
// switched off and on, and a locked channel refusing both.
TEST_F(MeasureEndToEnd, AMeasuredDesignGoesFromItsItemIntoTheDeviceChannel)
{
    LoopbackSetup card;
    card.noiseDbfs = -300.0;
    WiredHarness& h = StartWizard(card);
    ListenPlots& listen = h.wizard->ListenPlotSet();
    ListenPage& page = h.wizard->Listen();
    WizardContext& context = Context();
    int questions = 0;
    bool yes = false;
    page.confirmFirReplace = [&] {
        ++questions;
        return yes;
    };
    h.drive = [&](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
    h.page->UCBtnAsioClick(0);
    ASSERT_TRUE(h.page->MeasureSucceeded());
    AeqWorkStateOwner& state = context.aeqState;
    int refreshes = 0;
    QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &page, [&refreshes] { ++refreshes; });
    // The IR windowed by hand, then the design of the IIR and FIR type on
    // the AEQ page (which holds it to the channel's limits): its refresh has
    // come and nothing more follows.
    h.window->SelectPage(2);
    ASSERT_TRUE(WaitUntil([&] { return !state.Busy() && h.wizard->Engine().PlotsReady(); }, 30000));
    aeq::IrWindow window = state.Working().irWindow;
    window.AutoWin = false;
    window.CutStartA = -0.01;
    window.CutStopA = 0.08;
    state.SetIrWindow(window);
    EXPECT_FALSE(state.Working().irWindow.AutoWin);
    EXPECT_EQ(state.Working().irWindow.CutStopA, 0.08);
    state.SelectCorrectionType(kCorrectionFirIir);
    for (int seen = -1; seen != refreshes;) {
        seen = refreshes;
        ASSERT_TRUE(WaitUntil([&] { return refreshes > 0 && !state.Busy(); }, 30000));
        QThread::msleep(300);
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitUntil([&] { return !state.Busy(); }, 30000));
    }
    const CorrectionSource design = state.LastDesign();
    ASSERT_EQ(design.taps.size(), 512u);
    ASSERT_FALSE(design.iir.freq.empty());

    // A session, the listen page on it, and the design as its item through
    // the name dialog: the list shows the item at once.
    const auto save = [&](int mode, const char* name) {
        FrmAEQSaveFile d(context, mode, page.DialogPage(), h.wizard->Aeq(), h.window);
        d.Text1()->setText(QLatin1String(name));
        return d.SaveClick();
    };
    ASSERT_TRUE(save(kNameNewSession, "Show"));
    h.window->SelectPage(3);
    const QString autosave = page.ListenItemName();
    ASSERT_TRUE(save(kNameItem, "stage left"));
    EXPECT_EQ(page.ListenItemName(), autosave) << "the item on show stays";
    const int row = RowOf(page, QStringLiteral("stage left"));
    ASSERT_GE(row, 0);
    SessionGrid(h.window->Form())->setSelection(row);
    ASSERT_EQ(page.ListenItemName(), QStringLiteral("stage left"));
    EXPECT_EQ(page.Item().summary.firTaps, 512);
    EXPECT_GT(listen.listenCurves.aeq.magnitude.size(), 100u);

    const std::vector<uint8_t> firBefore = emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes);
    const std::vector<uint8_t> programBefore = Program();
    // A double click over the FIR crossover asks first; no stores nothing.
    WaitForTheEngine();
    emulator.ClearFrames();
    page.SendStoreFile(row);
    EXPECT_EQ(questions, 1) << (messages.shown.empty() ? std::string() : messages.shown.back().text.toStdString());
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes), firBefore);
    EXPECT_EQ(Program(), programBefore);
    EXPECT_FALSE(page.ItemInDevice());

    // STORE with a yes: the channel holds the item's coded FIR and its bands.
    yes = true;
    const std::optional<PeqUploadPlan> plan =
        PlanPeqUpload(context.ModelCode(), kChannel, context.Parameters(), page.Item().blocks.iir,
                      page.Item().params.resetUnused != 0);
    ASSERT_TRUE(plan);
    page.SessionButtonClick(4);
    EXPECT_EQ(questions, 2);
    const std::optional<QByteArray> fir = FirUploadData(SourceFromBlocks(page.Item().blocks).taps);
    ASSERT_TRUE(fir);
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes), std::vector<uint8_t>(fir->begin(), fir->end()));
    for (size_t b = 0; b < plan->bands.size(); ++b) {
        const int band = plan->first + static_cast<int>(b);
        EXPECT_EQ(DeviceByte(param::OutputPeqGain, param::OutputPeqGain.ImageIndex(kChannel - 4, band) - param::OutputPeqGain.image),
                  plan->bands[b].gain)
            << band;
    }
    EXPECT_TRUE(page.ItemInDevice());
    EXPECT_EQ(page.DeviceItem().DeviceAeqItem, QStringLiteral("stage left"));
    ASSERT_LT(static_cast<size_t>(row), page.Rows().size());
    EXPECT_EQ(page.Rows()[static_cast<size_t>(row)].name, QStringLiteral("stage left"));
    EXPECT_TRUE(page.Rows()[static_cast<size_t>(row)].selected) << "the stored item stays listed and chosen";

    // The verify measurement of the corrected channel: the After curves
    // from the engine's verification, drawn by the verify plots.
    messages.shown.clear();
    h.page->UCBtnAsioClick(2);
    ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
    EXPECT_TRUE(h.page->VerifyDone()) << LastBox().toStdString();
    EXPECT_FALSE(LastBox().startsWith(QStringLiteral("Error"))) << LastBox().toStdString();
    EXPECT_TRUE(h.window->VerifyCurvesShown);
    const VerifyCurveSet& after = listen.verifyCurves;
    ASSERT_GT(after.afterC.magnitude.size(), 100u);
    EXPECT_EQ(after.afterC.magnitude.size(), after.afterCS.magnitude.size());
    EXPECT_GT(after.afterTimeAxis.size(), 100u);
    EXPECT_TRUE(std::all_of(after.afterC.magnitude.begin(), after.afterC.magnitude.end(),
                            [](double v) { return std::isfinite(v); }));

    // The channel's IIR and FIR off and on again; the device follows.
    const auto bit = [&](const ParamField& f) { return (DeviceByte(f, 0) >> (kChannel - 4)) & 1; };
    const int eq = bit(param::OutputEqOnMask);
    const int firOn = bit(param::OutputFirOnMask);
    page.EnableButtonClick(kEnableIir);
    EXPECT_EQ(bit(param::OutputEqOnMask), 1 - eq);
    EXPECT_EQ(((context.Parameters().Elem(param::OutputEqOnMask, 0)) >> (kChannel - 4)) & 1, 1 - eq)
        << "the wizard's image after the main program's answer";
    page.EnableButtonClick(kEnableIir);
    EXPECT_EQ(bit(param::OutputEqOnMask), eq);
    page.EnableButtonClick(kEnableFir);
    EXPECT_EQ(bit(param::OutputFirOnMask), 1 - firOn);
    page.EnableButtonClick(kEnableFir);
    EXPECT_EQ(bit(param::OutputFirOnMask), firOn);

    // Locked in the main program: both refuse, the device stays.
    main->Run([this] {
        olvo::test::Access(main->Context().session).Images().Settings(kSlot).At(SettingsFieldId::UserLockMask, 1) = 0x08;
    });
    for (int button : {kEnableIir, kEnableFir}) {
        messages.shown.clear();
        page.EnableButtonClick(button);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown.front().text, QStringLiteral("Locked"));
    }
    EXPECT_EQ(bit(param::OutputEqOnMask), eq);
    EXPECT_EQ(bit(param::OutputFirOnMask), firOn);
}

// main()'s wiring fills every hook of the wizard and of its parts.
TEST_F(MeasureEndToEnd, TheProgramsWiringLeavesNoHookUnwired)
{
    WiredHarness& h = StartWizard(LoopbackSetup{});
    WizardContext& c = Context();
    std::vector<std::string> unwired;
    for (const char* name : UnwiredHooks(c.hooks))
        unwired.emplace_back(name);
    EXPECT_EQ(unwired, std::vector<std::string>{});
    ListenPlots& listen = h.wizard->ListenPlotSet();
    EXPECT_TRUE(IsWired(listen.popupMenu));
    EXPECT_TRUE(IsWired(listen.saveAllPlotTraces));
    for (WheelTable t : {kGridAEQMagn, kGridAEQPhase, kGridEQpostTarget, kGridEQTarget, kGridTargetSeg, kGridSmoothMagn,
                         kGridSmoothPhase}) {
        GridTab* grid = GridOf(h.window->Form(), t);
        ASSERT_NE(grid, nullptr) << t;
        EXPECT_TRUE(IsWired(grid->popupMenu)) << t;
    }
}

QByteArray Bytes(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Every impulse-response file the wizard takes, imported on the measure
// page, becomes the engine's response: the AEQ page shows its correction
// and the design follows.
TEST_F(MeasureEndToEnd, EveryImpulseResponseFileTheWizardTakesReachesTheAeqPageAndADesign)
{
    WiredHarness& h = StartWizard(LoopbackSetup{});
    AeqWorkStateOwner& state = Context().aeqState;
    Settle();
    // A loudspeaker's response at 48 kHz after 2 ms of silence, as samples,
    // as a frequency table and as an IR file.
    std::vector<double> samples(96, 0.0);
    const std::vector<float> speaker = DefaultLoopbackResponse(48000);
    for (size_t i = 0; i < 16000 && i < speaker.size(); ++i)
        samples.push_back(speaker[i]);
    const std::optional<IrResponse> spectrum = h.wizard->Engine().IrToSpectrum(samples);
    ASSERT_TRUE(spectrum);
    const int32_t last = static_cast<int32_t>(samples.size()) - 1;
    QByteArray irw = Bytes(&last, sizeof last);
    irw += Bytes(samples.data(), samples.size() * sizeof(double));
    QByteArray table = "Speaker\r\nHz\tdB\tdeg\tcoh\r\n";
    for (size_t k = 0; k < spectrum->frequency.size(); k += 2)
        table += QString::asprintf("%.4f\t%.4f\t%.4f\t1\r\n", spectrum->frequency[k], spectrum->magnitude[k],
                                   spectrum->phase[k])
                     .toLatin1();
    const std::optional<std::string> air =
        EncodeIrFile(IrSpectrum{spectrum->frequency, spectrum->magnitude, spectrum->phase, "inside"});
    ASSERT_TRUE(air);
    const struct {
        const char* file;
        QByteArray bytes;
        int filter;
    } files[] = {
        {"Speaker.irw", irw, 2},
        {"Speaker.txt", table, 1},
        {"Speaker.air", QByteArray::fromStdString(*air), 3},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const QString path = dir.filePath(QLatin1String(f.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();
        h.page->chooseIrFile = [path, &f](bool, const QString&, const QString&, int) {
            return std::optional<IrDialogChoice>(IrDialogChoice{path, f.filter});
        };
        // The IR family and the correction, each drawn once the engine has them.
        bool irDrawn = false, designDrawn = false;
        QObject guard;
        QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &guard, [&](const AeqPlotFlags& flags) {
            irDrawn = irDrawn || flags.ir;
            designDrawn = designDrawn || flags.aeq;
        });
        messages.shown.clear();
        h.page->ImageBtnIrClick(0);
        EXPECT_TRUE(messages.shown.empty()) << LastBox().toStdString();
        EXPECT_EQ(h.window->CurrentIrName, QStringLiteral("Speaker"));
        h.window->SelectPage(kPageAeq);
        EXPECT_EQ(h.window->CurrentPage(), kPageAeq) << "the AEQ page opens on the imported response";
        EXPECT_TRUE(WaitUntil([&] { return irDrawn && designDrawn; }, 30000)) << irDrawn << designDrawn;
        Settle();
        const CalcPlotShared& shared = Context().plotShared;
        ASSERT_NE(shared.curves, nullptr);
        EXPECT_GT(shared.curves->aeq.magnitude.size(), 100u);
        EXPECT_FALSE(h.wizard->Engine().LastDesign().taps.empty());
    }
}

// The program's own sound cards list the loopback test card only when the
// program folder's settings ask for it.
TEST_F(MeasureEndToEnd, TheLoopbackTestCardIsListedWhenTheSettingsAskForIt)
{
    struct CabledStraight final : LoopbackProcessing {
        LoopbackChain Chain(int) override { return {}; }
    } straight;
    const auto listsLoopback = [this, &straight](const char* settings) {
        QFile ini(dir.filePath(QStringLiteral("Settings.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
        ini.close();
        for (const std::unique_ptr<AudioBackend>& cards : MachineSoundCards(dir.path(), straight))
            for (const AudioDeviceInfo& card : cards->Devices())
                if (card.name == LoopbackAudioBackend::kDeviceName)
                    return true;
        return false;
    };
    EXPECT_TRUE(listsLoopback("[Audio]\nLoopbackDevice=1\n"));
    EXPECT_FALSE(listsLoopback("[Audio]\nLoopbackDevice=0\n"));
}

// What a user sees, in both languages: the AEQ page after a measured
// design and the listen page after its STORE.
TEST_F(MeasureEndToEnd, Pictures)
{
    const QString folder = QStringLiteral(OLVO_WIZARD_E2E_PICTURES);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        main->Run([&] { main->Context().language.table.SetLanguageIndex(language); });
        LoopbackSetup card;
        card.noiseDbfs = -90.0;
        WiredHarness& h = StartWizard(card);
        h.wizard->Listen().confirmFirReplace = [] { return true; };
        h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
        h.page->UCBtnAsioClick(0);
        ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
        h.window->SelectPage(kPageAeq);
        Context().aeqState.SelectCorrectionType(kCorrectionFirIir);
        Settle();
        ASSERT_EQ(h.wizard->Engine().LastDesign().taps.size(), 512u);
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.window->grab().save(folder + QStringLiteral("/aeq_page_after_design") + suffix));

        ListenPage& page = h.wizard->Listen();
        for (auto [mode, name] : {std::pair{kNameNewSession, "Show"}, std::pair{kNameItem, "stage left"}}) {
            FrmAEQSaveFile d(Context(), mode, page.DialogPage(), h.wizard->Aeq(), h.window);
            d.Text1()->setText(QLatin1String(name));
            ASSERT_TRUE(d.SaveClick()) << mode;
        }
        h.window->SelectPage(kPageListen);
        const int row = RowOf(page, QStringLiteral("stage left"));
        ASSERT_GE(row, 0);
        SessionGrid(h.window->Form())->setSelection(row);
        WaitForTheEngine();
        page.SessionButtonClick(4);
        EXPECT_TRUE(page.ItemInDevice()) << LastBox().toStdString();
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.window->grab().save(folder + QStringLiteral("/listen_page_after_store") + suffix));

        h.wizard->Context().linkClient.Disconnect();
        harness.reset();
        ASSERT_TRUE(WaitUntil([this] { return !main->Context().shell.wizardLinked; }, 5000));
        QDir(dir.filePath(QStringLiteral("AEQ/Sessions"))).removeRecursively();
    }
}

} // namespace
} // namespace olvo::wizard::test
