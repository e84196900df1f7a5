// The wizard end to end, built as Tiralo's main() builds it (WireWizard):
// its window on the loopback sound card that the program folder's settings
// list (real time, with its noise), chosen through the measure page's menus,
// a scripted user at its screen, the engine's own measurement path, the main program's real wizard server and link on a thread of their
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
#include "support/DeviceDecoders.h"
#include "support/RecordedWizardView.h"
#include "support/ScriptedUser.h"
#include "support/SessionTestAccess.h"
#include "support/UserClicks.h"
#include "support/WizardSteps.h"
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
#include <QFileDialog>
#include <QProgressBar>
#include <QThread>

#include <atomic>
#include <complex>
#include <cstring>

namespace olvo::wizard::test {
namespace {

constexpr int kSlot = 2;
constexpr int kChannel = 5;   // output 2, a FIR crossover
constexpr uint8_t kAddress = 5;
constexpr uint32_t kProgramAddress = 192;

using olvo::test::Click;
using olvo::test::Reply;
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
    // What the link asked of the main program's windows, in order.
    std::vector<std::string> ViewCalls()
    {
        std::vector<std::string> calls;
        Run([&] { calls = shown_.calls; });
        return calls;
    }
    const ParameterImage& Image() const { return image_; }

    // The device back on line after it stopped answering.
    void Reconnect()
    {
        Run([this] {
            LanLink& lan = olvo::test::Access(context_->session).Links().Lan();
            ASSERT_EQ(lan.Connect(kSlot, QStringLiteral("127.0.0.1"), context_->settings.deviceTcpPort, 2000), 0);
            olvo::test::Access(context_->session).Devices()[kSlot].Active = true;
        });
    }

private:
    void Make()
    {
        context_ = std::make_unique<ProcessorContext>(base_);
        olvo::test::AddEmulatedLanDevice(*context_, emulator_, kSlot, kAddress, 4);
        // The images as a connect reads them from a device fresh from the
        // factory: the loopback card plays through what they hold.
        emulator_.FillFactoryImage(0);
        ASSERT_TRUE(context_->session.ReadDeviceImages(kSlot));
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
        // The windows the link reaches are not built on this thread: what
        // the link asks of them is noted.
        link_ = std::make_unique<WizardLink>(*context_, shown_.view);
        link_->Attach(server_.get());
    }

    QString base_;
    olvo::test::DeviceEmulator& emulator_;
    QThread thread_;
    QObject worker_;
    std::unique_ptr<ProcessorContext> context_;
    std::unique_ptr<WizardServer> server_;
    olvo::test::RecordedWizardView shown_;
    std::unique_ptr<WizardLink> link_;
    ParameterImage image_{};
};

// The wizard as main() wires it.
struct WiredHarness {
    std::unique_ptr<WiredWizard> wizard;
    MeasurePage* page = nullptr;
    FrmWizQuelta* window = nullptr;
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
        QFile settings(dir.filePath(QStringLiteral("Settings.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[Audio]\nLoopbackDevice=1\n");
        WriteTestSignals(dir.path());
        main = std::make_unique<MainProgram>(dir.path(), emulator);
    }
    ~MeasureEndToEnd() override
    {
        harness.reset();
        main.reset();
        for (const std::string& fault : user.Faults())
            ADD_FAILURE() << fault;
    }

    // The main program's start of the wizard: its hand-off file and token,
    // then main()'s wiring with the program's own sound cards, the window
    // loaded, shown and linked, and the loopback card chosen by the user.
    // `clearFrames`: the device's frames of the start forgotten.
    WiredHarness& StartWizard(bool clearFrames = true)
    {
        QByteArray token;
        bool written = false;
        main->Run([&] {
            token = main->Link().IssueToken(kSlot);
            written = main->Link().WriteWizardHandoff(kSlot, kChannel);
        });
        EXPECT_TRUE(written);
        harness = std::make_unique<WiredHarness>();
        WiredHarness& h = *harness;
        WizardEdge edge;
        edge.messages = &user;
        const int port = main->Context().shell.wizardServerPort;
        h.wizard = WireWizard({QString::number(kSlot), QString::number(port)}, dir.filePath(QStringLiteral("Bin")),
                              token, std::move(edge));
        EXPECT_NE(h.wizard, nullptr);
        if (!h.wizard)
            return h;
        h.page = &h.wizard->Measure();
        h.window = &h.wizard->Window();
        h.window->resize(1400, 900);
        h.window->show();
        user.Start();
        EXPECT_TRUE(h.wizard->Connect());
        EXPECT_TRUE(WaitUntil([this] { return main->Context().shell.wizardLinked; }, 5000));
        EXPECT_TRUE(olvo::test::ChooseLoopbackCard(*h.window)) << "the loopback card is not listed";
        if (clearFrames)
            emulator.ClearFrames();
        return h;
    }
    WizardForm& Form() { return harness->window->Form(); }
    // The measure button, with what `drive` does to the measurement's
    // dialog once it shows.
    void Measure(int button, std::function<void(FrmMeasure&)> drive)
    {
        user.OnDialog<FrmMeasure>(std::move(drive));
        Click(Form().UCBtnAsio[static_cast<size_t>(button)]);
    }
    static void PressStart(FrmMeasure& m) { Click(m.UCBtnStart()); }
    // The tool bar's Save buttons: a new session, then the design as its
    // items, each named in the name dialog.
    void SaveSessionAndItems(const QString& session, const std::vector<QString>& items)
    {
        std::vector<QString> names{session};
        names.insert(names.end(), items.begin(), items.end());
        user.OnDialog<FrmAEQSaveFile>([names, n = size_t{0}](FrmAEQSaveFile& d) mutable {
            olvo::test::TypeNameAndSave(d, n < names.size() ? names[n++] : QStringLiteral("unexpected"));
        });
        Click(Form().ImageBtn[3]);
        Click(Form().UCBtnSelPage[kPageListen]);
        for (size_t i = 0; i < items.size(); ++i)
            Click(Form().ImageBtn[1]);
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
    QString LastBox() const { return user.shown.empty() ? QString() : user.shown.back().text; }
    // The listen page's row of an item; -1 when it is not listed.
    static int RowOf(const ListenPage& page, const QString& item)
    {
        for (size_t i = 0; i < page.Rows().size(); ++i)
            if (page.Rows()[i].name == item)
                return static_cast<int>(i);
        return -1;
    }

    // The engine's computation has come, nothing more follows and the
    // window's busy picture is gone (STORE waits while the engine computes).
    void Settle() { ASSERT_TRUE(olvo::test::SettleEngine(*harness->wizard)); }

    static std::vector<int> SwitchOff() { return DeviceSwitchOffCommands(); }

    QTemporaryDir dir;
    olvo::test::DeviceEmulator emulator{olvo::test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    std::unique_ptr<MainProgram> main;
    olvo::test::ScriptedUser user;
    std::unique_ptr<WiredHarness> harness;
};

TEST_F(MeasureEndToEnd, TheProcessesAreOffForTheSweepAndBackAfterIt)
{
    WiredHarness& h = StartWizard();
    std::vector<uint8_t> during;
    Measure(0, [&](FrmMeasure& m) {
        PressStart(m);
        during = Program();
    });
    ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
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
    WiredHarness& h = StartWizard();
    bool offMidSweep = false;
    Measure(0, [&](FrmMeasure& m) {
        PressStart(m);
        ASSERT_TRUE(WaitUntil([&] { return m.ProgressBar2()->value() > 10; }, 5000));
        offMidSweep = DeviceByte(param::OutputCompAttack, 3) == 133 && RecordLeft();
        m.close();
    });
    EXPECT_TRUE(offMidSweep);
    EXPECT_FALSE(h.page->MeasureSucceeded());
    EXPECT_EQ(Commands().size(), 2 * SwitchOff().size());
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasureEndToEnd, ADeviceThatStopsAnsweringEndsInTheFailurePath)
{
    WiredHarness& h = StartWizard();
    // The fourth command finds no answer: the main program takes the device
    // off line and refuses the restores until it is back.
    emulator.SetFault(0, olvo::test::EmulatorFault::Silent, 1, 0, 3);
    // The restore fails while the device is off line: retried once it is
    // back. The main program says it closed the link (in a text of its own
    // language table, which the wizard's does not hold: an empty box here),
    // and the wizard says why nothing was measured.
    user.Expect(QStringLiteral("StrMeasRestoreFail"), Reply::Yes, [&] {
        EXPECT_TRUE(RecordLeft()) << "the record stands until the restore is checked";
        main->Reconnect();
    });
    user.ExpectText(QString(), Reply::Ok);
    user.Expect(QStringLiteral("StrMeasSwitchFail"), Reply::Ok);
    Measure(0, PressStart);
    EXPECT_FALSE(h.page->MeasureSucceeded());
    EXPECT_EQ(h.page->Measure().State(), MeasureState::Idle) << "nothing measured";
    ASSERT_TRUE(user.Done()) << "the failed restore was not asked about";
    std::vector<QString> asked;
    for (const MessageRequest& r : user.shown)
        if (r.buttons == MessageButtons::YesNo)
            asked.push_back(r.text);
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
    WiredHarness& h = StartWizard();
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
    user.Expect(QStringLiteral("StrMeasCrashRestored"), Reply::Ok);
    StartWizard(false);
    EXPECT_TRUE(user.Done()) << "the restore was not told";
    EXPECT_EQ(Commands(), SwitchOff());
    EXPECT_EQ(Program(), Original());
    EXPECT_FALSE(RecordLeft());
}

// From the measurement to the device channel: the IR windowed, the design
// saved as an item, which the listen page lists at once, stored by a double
// click (the FIR crossover's question answered no: nothing stored) and by
// STORE, verified by a second measurement, the channel's IIR and FIR
// switched off and on, and a locked channel refusing both.
TEST_F(MeasureEndToEnd, AMeasuredDesignGoesFromItsItemIntoTheDeviceChannel)
{
    WiredHarness& h = StartWizard();
    ListenPlots& listen = h.wizard->ListenPlotSet();
    ListenPage& page = h.wizard->Listen();
    WizardContext& context = Context();
    WizardForm& form = Form();
    Measure(0, PressStart);
    ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
    AeqWorkStateOwner& state = context.aeqState;
    // The IR window typed by hand, then the IIR and FIR type clicked on the
    // AEQ page (which holds the design to the channel's limits).
    Click(form.UCBtnSelPage[kPageAeq]);
    Settle();
    olvo::test::TypeIrWindow(*h.window, QStringLiteral("-10"), QStringLiteral("80"));
    EXPECT_FALSE(state.Working().irWindow.AutoWin);
    EXPECT_DOUBLE_EQ(state.Working().irWindow.CutStartA, -0.01);
    EXPECT_DOUBLE_EQ(state.Working().irWindow.CutStopA, 0.08);
    Click(form.LabelSelCorr[kCorrectionFirIir]);
    Settle();
    EXPECT_EQ(state.Working().CorrectionType, kCorrectionFirIir);
    const CorrectionSource design = h.wizard->Engine().LastDesign();
    ASSERT_EQ(design.taps.size(), 512u);
    ASSERT_FALSE(design.iir.freq.empty());

    // A session and the design as its item, each through the tool bar's
    // Save button and the name dialog: the list shows the item at once.
    SaveSessionAndItems(QStringLiteral("Show"), {QStringLiteral("stage left"), QStringLiteral("stage right")});
    EXPECT_EQ(h.window->CurrentPage(), kPageListen);
    const int row = RowOf(page, QStringLiteral("stage left"));
    ASSERT_GE(row, 0) << [&] {
        std::string listed;
        for (const auto& r : page.Rows())
            listed += " \"" + r.name.toStdString() + "\"";
        return listed + "; sessions: " + std::to_string(context.sessions.UpperIndex()) + "; " + LastBox().toStdString();
    }();
    EXPECT_NE(page.ListenItemName(), QStringLiteral("stage left")) << "the item on show stays";
    Click(SessionGrid(form)->LabelFile(row));
    ASSERT_EQ(page.ListenItemName(), QStringLiteral("stage left"));
    EXPECT_EQ(page.Item().summary.firTaps, 512);
    EXPECT_GT(listen.listenCurves.aeq.magnitude.size(), 100u);

    const std::vector<uint8_t> firBefore = emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes);
    const std::vector<uint8_t> programBefore = Program();
    // A double click on the item in the session list over the FIR crossover
    // asks first, in the wizard's own box; no stores nothing.
    Settle();
    emulator.ClearFrames();
    user.Expect(QStringLiteral("StrMsgWarning_3"), Reply::No);
    olvo::test::DoubleClick(SessionGrid(form)->LabelFile(row));
    EXPECT_TRUE(user.Done()) << "the FIR crossover was replaced without a question";
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes), firBefore);
    EXPECT_EQ(Program(), programBefore);
    EXPECT_FALSE(page.ItemInDevice());

    // STORE, answered yes with "Don't ask me again" ticked: the channel
    // holds the design's FIR (within one code of each tap) and its bands,
    // read back by the test's own decoders.
    user.Expect(QStringLiteral("StrMsgWarning_3"), Reply::YesDontAskAgain);
    Click(form.UCBtnSession[4]);
    EXPECT_TRUE(user.Done()) << "STORE did not ask before it replaced the FIR crossover";
    const auto deviceFir = [&] {
        return olvo::test::DecodeFirTaps(emulator.Memory(0, olvo::test::DeviceFirAt(kChannel), olvo::test::kDeviceFirLength));
    };
    EXPECT_LE(olvo::test::LargestCodeDifference(deviceFir(), olvo::test::TapsAsSent(design.taps)), 1.0);
    const std::vector<uint8_t> program = Program();
    for (size_t b = 0; b < design.iir.freq.size(); ++b) {
        const olvo::test::PeqRecord wanted{0, design.iir.freq[b], design.iir.q.at(b), design.iir.gain.at(b)};
        EXPECT_EQ(olvo::test::OutputPeqRecord(program, kChannel - 4, static_cast<int>(b)), wanted) << "band " << b;
    }
    EXPECT_TRUE(page.ItemInDevice());
    EXPECT_EQ(page.DeviceItem().DeviceAeqItem, QStringLiteral("stage left"));
    ASSERT_LT(static_cast<size_t>(row), page.Rows().size());
    EXPECT_EQ(page.Rows()[static_cast<size_t>(row)].name, QStringLiteral("stage left"));
    EXPECT_TRUE(page.Rows()[static_cast<size_t>(row)].selected) << "the stored item stays listed and chosen";

    // The next STORE, of the second item of the same design, asks nothing
    // (a box would be unexpected) and stores the FIR again over a spoiled one.
    const int second = RowOf(page, QStringLiteral("stage right"));
    ASSERT_GE(second, 0);
    Click(SessionGrid(form)->LabelFile(second));
    emulator.SetMemory(0, ChannelFirAddress(kChannel), std::vector<uint8_t>(kFirBytes, 0));
    Click(form.UCBtnSession[4]);
    EXPECT_EQ(page.DeviceItem().DeviceAeqItem, QStringLiteral("stage right"));
    EXPECT_LE(olvo::test::LargestCodeDifference(deviceFir(), olvo::test::TapsAsSent(design.taps)), 1.0);

    // The verify measurement of the corrected channel: the After curves
    // from the engine's verification, drawn by the verify plots.
    Measure(2, PressStart);
    ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
    EXPECT_TRUE(h.page->VerifyDone()) << LastBox().toStdString();
    EXPECT_TRUE(h.window->VerifyCurvesShown);
    const VerifyCurveSet& after = listen.verifyCurves;
    ASSERT_GT(after.afterC.magnitude.size(), 100u);
    EXPECT_EQ(after.afterC.magnitude.size(), after.afterCS.magnitude.size());
    EXPECT_GT(after.afterTimeAxis.size(), 100u);
    EXPECT_TRUE(std::all_of(after.afterC.magnitude.begin(), after.afterC.magnitude.end(),
                            [](double v) { return std::isfinite(v); }));

    // The channel's IIR and FIR off and on again with their buttons; the
    // device follows.
    const auto bit = [&](const ParamField& f) { return (DeviceByte(f, 0) >> (kChannel - 4)) & 1; };
    const auto press = [&](int button) { Click(form.UCBtnByp[static_cast<size_t>(button)]); };
    const int eq = bit(param::OutputEqOnMask);
    const int firOn = bit(param::OutputFirOnMask);
    press(kEnableIir);
    EXPECT_EQ(bit(param::OutputEqOnMask), 1 - eq);
    EXPECT_EQ(((context.Parameters().Elem(param::OutputEqOnMask, 0)) >> (kChannel - 4)) & 1, 1 - eq)
        << "the wizard's image after the main program's answer";
    press(kEnableIir);
    EXPECT_EQ(bit(param::OutputEqOnMask), eq);
    press(kEnableFir);
    EXPECT_EQ(bit(param::OutputFirOnMask), 1 - firOn);
    press(kEnableFir);
    EXPECT_EQ(bit(param::OutputFirOnMask), firOn);

    // Locked in the main program: both refuse, the device stays.
    main->Run([this] {
        olvo::test::Access(main->Context().session).Images().Settings(kSlot).At(SettingsFieldId::UserLockMask, 1) = 0x08;
    });
    for (int button : {kEnableIir, kEnableFir}) {
        user.ExpectText(QStringLiteral("Locked"), Reply::Ok);
        press(button);
        EXPECT_TRUE(user.Done()) << button;
    }
    EXPECT_EQ(bit(param::OutputEqOnMask), eq);
    EXPECT_EQ(bit(param::OutputFirOnMask), firOn);
}

// main()'s wiring fills every hook of the wizard, in whatever part it lives.
TEST_F(MeasureEndToEnd, TheProgramsWiringLeavesNoHookUnwired)
{
    WiredHarness& h = StartWizard();
    const std::vector<std::string> told = main->ViewCalls();
    EXPECT_NE(std::find(told.begin(), told.end(), "linked " + std::to_string(kSlot)), told.end())
        << "the editor's wizard button was not told of the link";
    EXPECT_EQ(h.wizard->UnwiredHooks(), std::vector<std::string>{});
}

QByteArray Bytes(const void* data, size_t size)
{
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A response as frequency, magnitude (dB) and phase (degrees).
struct Response {
    std::vector<double> freq, magn, phase;
};

// The response the wizard keeps in use, read by the test from its file:
// 16-bit format 2, 32-bit N, N + 1 frequencies, magnitudes and phases as
// doubles, then the name; little-endian.
std::optional<Response> ResponseInUse(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    int16_t format = 0;
    int32_t n = 0;
    if (bytes.size() < 6)
        return std::nullopt;
    std::memcpy(&format, bytes.constData(), 2);
    std::memcpy(&n, bytes.constData() + 2, 4);
    const size_t points = static_cast<size_t>(n) + 1;
    if (format != 2 || n < 0 || static_cast<size_t>(bytes.size()) < 6 + 3 * points * sizeof(double))
        return std::nullopt;
    Response r;
    for (std::vector<double>* v : {&r.freq, &r.magn, &r.phase}) {
        v->resize(points);
        std::memcpy(v->data(), bytes.constData() + 6 + (v == &r.freq ? 0 : v == &r.magn ? 1 : 2) * points * 8,
                    points * sizeof(double));
    }
    return r;
}

// `r` at frequency `f`, linear between its two points around f.
std::pair<double, double> At(const Response& r, double f)
{
    const auto up = std::lower_bound(r.freq.begin(), r.freq.end(), f);
    if (up == r.freq.begin() || up == r.freq.end())
        return {NAN, NAN};
    const size_t k = static_cast<size_t>(up - r.freq.begin());
    const double t = (f - r.freq[k - 1]) / (r.freq[k] - r.freq[k - 1]);
    return {r.magn[k - 1] + t * (r.magn[k] - r.magn[k - 1]), r.phase[k - 1] + t * (r.phase[k] - r.phase[k - 1])};
}

double AngleApart(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// A smooth loudspeaker-like response of the test's own, on 400 points from
// 10 Hz to 24 kHz.
Response SmoothResponse()
{
    Response r;
    for (int i = 0; i < 400; ++i) {
        const double f = 10.0 * std::pow(2400.0, i / 399.0);
        const double x = std::log10(f);
        r.freq.push_back(f);
        r.magn.push_back(-6.0 + 4.0 * std::sin(2.0 * x) - (f > 12000 ? (f - 12000) / 2000 : 0.0));
        r.phase.push_back(120.0 * std::sin(1.5 * x));
    }
    return r;
}

// A short decaying impulse response at 48 kHz, peak first, and its
// spectrum at `f` by the test's own transform.
std::vector<double> DecayingImpulse()
{
    std::vector<double> x(4096, 0.0);
    for (size_t n = 0; n < 64; ++n)
        x[n] = 0.8 * std::pow(0.7, static_cast<double>(n)) * std::cos(0.3 * static_cast<double>(n));
    return x;
}
// With the IR's time zero at sample `zero`.
std::pair<double, double> SpectrumAt(const std::vector<double>& x, double f, int zero = 0)
{
    std::complex<double> h;
    for (size_t n = 0; n < x.size(); ++n)
        h += x[n] * std::polar(1.0, -2.0 * M_PI * f * (static_cast<double>(n) - zero) / 48000.0);
    return {20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / M_PI};
}

// Every impulse-response file the wizard takes, chosen in the platform's
// file dialog from the measure page, becomes the response in use under its
// own name, with the file's magnitude and phase; the AEQ page shows its
// correction and the design follows.
TEST_F(MeasureEndToEnd, EveryImpulseResponseFileTheWizardTakesReachesTheAeqPageAndADesign)
{
    WiredHarness& h = StartWizard();
    AeqWorkStateOwner& state = Context().aeqState;
    Settle();
    const std::vector<double> samples = DecayingImpulse();
    const int32_t last = static_cast<int32_t>(samples.size()) - 1;
    QByteArray irw = Bytes(&last, sizeof last);
    irw += Bytes(samples.data(), samples.size() * sizeof(double));
    const Response smooth = SmoothResponse();
    QByteArray table = "Speaker\r\nHz\tdB\tdeg\tcoh\r\n";
    for (size_t k = 0; k < smooth.freq.size(); ++k)
        table += QString::asprintf("%.6f\t%.6f\t%.6f\t1\r\n", smooth.freq[k], smooth.magn[k], smooth.phase[k]).toLatin1();
    const std::optional<std::string> air = EncodeIrFile(IrSpectrum{smooth.freq, smooth.magn, smooth.phase, "inside"});
    ASSERT_TRUE(air);
    // The wizard puts the time zero of an IR of samples on the IR's own
    // reference, a sample or so into it: the phase is compared with the time
    // zero at the sample that fits best, which must lie within the IR's
    // first few samples.
    int zero = 0;
    const std::function<std::pair<double, double>(double)> ofSamples = [&](double f) {
        return SpectrumAt(samples, f, zero);
    };
    const std::function<std::pair<double, double>(double)> ofTable = [&](double f) { return At(smooth, f); };
    const struct {
        const char* file;
        const char* name;
        QByteArray bytes;
        int filter;
        const std::function<std::pair<double, double>(double)>& wanted;
    } files[] = {
        {"Impulse.irw", "Impulse", irw, 2, ofSamples},
        {"Table.txt", "Table", table, 1, ofTable},
        {"Inside.air", "Inside", QByteArray::fromStdString(*air), 3, ofTable},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const QString path = dir.filePath(QLatin1String(f.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();
        // The user picks the file's type and the file, then Open.
        user.OnDialog<QFileDialog>([path, filter = f.filter](QFileDialog& d) {
            d.selectNameFilter(d.nameFilters().value(filter - 1));
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            QTest::keyClicks(name, path);
            static_cast<QDialog&>(d).accept();  // Open
        });
        // The IR family and the correction, each drawn once the engine has them.
        bool irDrawn = false, designDrawn = false;
        QObject guard;
        QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &guard, [&](const AeqPlotFlags& flags) {
            irDrawn = irDrawn || flags.ir;
            designDrawn = designDrawn || flags.aeq;
        });
        const size_t boxes = user.shown.size();
        Click(Form().ImageBtnIr[0]);
        EXPECT_EQ(user.shown.size(), boxes) << LastBox().toStdString();
        EXPECT_EQ(h.window->CurrentIrName, QLatin1String(f.name));
        const std::optional<Response> inUse = ResponseInUse(dir.filePath(QStringLiteral("AEQ/Tmp/Ir.tmp")));
        ASSERT_TRUE(inUse);
        if (&f.wanted == &ofSamples) {
            double best = 1e9;
            int chosen = 0;
            for (int z = -8; z <= 8; ++z) {
                zero = z;
                const double apart = AngleApart(At(*inUse, 1000.0).second, ofSamples(1000.0).second);
                if (apart < best) {
                    best = apart;
                    chosen = z;
                }
            }
            zero = chosen;
        }
        for (double hz : {40.0, 63.0, 100.0, 160.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 6300.0, 10000.0, 16000.0}) {
            const auto [magn, phase] = At(*inUse, hz);
            const auto [wantedMagn, wantedPhase] = f.wanted(hz);
            EXPECT_NEAR(magn, wantedMagn, 0.1) << hz << " Hz";
            EXPECT_LT(AngleApart(phase, wantedPhase), 1.0) << hz << " Hz: " << phase << " against " << wantedPhase;
        }
        Click(Form().UCBtnSelPage[kPageAeq]);
        EXPECT_EQ(h.window->CurrentPage(), kPageAeq) << "the AEQ page opens on the imported response";
        EXPECT_TRUE(WaitUntil([&] { return irDrawn && designDrawn; }, 30000)) << irDrawn << designDrawn;
        Settle();
        const CalcPlotShared& shared = Context().plotShared;
        ASSERT_NE(shared.curves, nullptr);
        EXPECT_GT(shared.curves->aeq.magnitude.size(), 100u);
        EXPECT_FALSE(h.wizard->Engine().LastDesign().taps.empty());
        Click(Form().UCBtnSelPage[kPageMeasure]);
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
        WiredHarness& h = StartWizard();
        Measure(0, PressStart);
        ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
        Click(Form().UCBtnSelPage[kPageAeq]);
        Settle();
        Click(Form().LabelSelCorr[kCorrectionFirIir]);
        Settle();
        ASSERT_EQ(h.wizard->Engine().LastDesign().taps.size(), 512u);
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.window->grab().save(folder + QStringLiteral("/aeq_page_after_design") + suffix));

        ListenPage& page = h.wizard->Listen();
        SaveSessionAndItems(QStringLiteral("Show"), {QStringLiteral("stage left")});
        const int row = RowOf(page, QStringLiteral("stage left"));
        ASSERT_GE(row, 0);
        Click(SessionGrid(h.window->Form())->LabelFile(row));
        Settle();
        user.Expect(QStringLiteral("StrMsgWarning_3"), Reply::Yes);
        Click(Form().UCBtnSession[4]);
        EXPECT_TRUE(page.ItemInDevice()) << LastBox().toStdString();
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.window->grab().save(folder + QStringLiteral("/listen_page_after_store") + suffix));

        h.wizard->Context().linkClient.Disconnect();
        user.Stop();
        harness.reset();
        ASSERT_TRUE(WaitUntil([this] { return !main->Context().shell.wizardLinked; }, 5000));
        QDir(dir.filePath(QStringLiteral("AEQ/Sessions"))).removeRecursively();
    }
}

} // namespace
} // namespace olvo::wizard::test
