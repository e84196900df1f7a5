// The wizard's measurement end to end, both programs as main() builds them:
// the main program (WireProcessor) on an emulated LAN device, its editor open
// on output 2 (a FIR crossover); its wizard button starts the program
// folder's Bin/Tiralo, which runs Tiralo's own start (RunTiralo) with a
// scripted user at its screen on the loopback card the folder's settings
// list (WizardDriverScripts.h). The emulator's frames show the switch-off
// and the restore in order, and its memory shows the processes off during
// the sweep and back as they were after it - after a measurement, after the
// measurement's window closed mid-sweep, after a device that stopped
// answering, and after a wizard killed with them switched off; a measured
// design goes into the device channel, read back by the test's own
// decoders, and is verified; a locked channel refuses the wizard's IIR and
// FIR buttons; every impulse-response file the wizard takes reaches a
// design under its own name with the file's response.
#include "DriverReport.h"
#include "ProcessorUnderTest.h"

#include "controls/Buttons.h"
#include "device/FieldLayout.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "editor/EditorHost.h"
#include "support/AddDeviceDialogs.h"
#include "support/DeviceDecoders.h"
#include "support/SwitchOffCommands.h"
#include "support/UserClicks.h"
#include "support/WaitFor.h"
#include "wizard/formats/CorrectionSource.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/measure/MeasureProcesses.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <signal.h>

#include <bit>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>

namespace olvo {
namespace {

using test::DriverReport;
using test::ReadDriverReport;

constexpr int kFourInEightOut = 4;
constexpr int kSlot = 1;
constexpr int kChannel = 5;  // output 2, a FIR crossover
constexpr int kOutput = kChannel - 4;
constexpr uint8_t kSwitchedOff = 133;

using test::DeviceSwitchOffCommands;
using test::kSwitchOffCommandCodes;

// Where two programs differ, as "offset: was -> is" lines.
std::string Differences(const std::vector<uint8_t>& was, const std::vector<uint8_t>& is)
{
    std::string out;
    for (size_t i = 0; i < std::min(was.size(), is.size()); ++i)
        if (was[i] != is[i])
            out += std::to_string(i) + ": " + std::to_string(was[i]) + " -> " + std::to_string(is[i]) + "\n";
    return out;
}

void WriteWhole(const QString& path, const QByteArray& bytes)
{
    QFile part(path + QStringLiteral(".part"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(bytes);
    part.close();
    std::rename(part.fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData());
}

class MeasureEndToEnd : public ::testing::Test {
protected:
    MeasureEndToEnd()
    {
        // A fresh device whose output 2 is a FIR crossover and whose dynamics
        // hold values of their own, for the measurement to switch off and back.
        device.FillFactoryImage(0);
        Set(param::OutputXoverMode, kOutput, 2);
        for (int i = 0; i < 4; ++i) {
            Set(param::InputGateTimeB, i, static_cast<uint8_t>(10 + i));
            Set(param::InputLoudness1, i, static_cast<uint8_t>(20 + i));
            Set(param::InputCompAttack, i, static_cast<uint8_t>(30 + i));
        }
        for (int o = 0; o < 8; ++o) {
            Set(param::OutputLimRelease, o, static_cast<uint8_t>(10 + o));
            Set(param::OutputCompAttack, o, static_cast<uint8_t>(50 + o));
        }
        Set(param::OutputEqOnMask, 0, 0x02);
        run.StageWizard(QStringLiteral(OLVO_WIZARD_DRIVER_PATH), QStringLiteral(OLVO_SWEEP_DIR));
        qputenv("OLVO_WIZARD_DRIVER_REPORT", Report().toLocal8Bit());
    }
    ~MeasureEndToEnd() override
    {
        for (const char* name : {"OLVO_WIZARD_DRIVER_REPORT", "OLVO_WIZARD_DRIVER_SCRIPT", "OLVO_WIZARD_DRIVER_BOXES",
                                 "OLVO_WIZARD_DRIVER_IR_FILES", "OLVO_WIZARD_DRIVER_PICTURES"})
            qunsetenv(name);
    }

    void Set(const ParamField& f, int element, uint8_t value)
    {
        device.SetMemory(0, ProgramFieldAddress(kCurrentProgram, f.image, f.cols, 0, element),
                         std::span<const uint8_t>(&value, 1));
    }

    QString Report() const { return run.home.filePath(QStringLiteral("driver-report.txt")); }

    // The main program started, the device added and connected through its
    // dialogs, the editor open on output 2; the device's program noted.
    void StartMainProgram()
    {
        run.Start();
        EXPECT_EQ(test::AddAndConnectLanDevice(run.program->Devices(), run.program->MainWindow(), kFourInEightOut),
                  std::vector<std::string>{});
        ASSERT_TRUE(run.context->session.Device(kSlot).Active);
        OpenEditor();
        original = Program();
    }
    // The tile's editor button, then the output's page button.
    void OpenEditor()
    {
        FrmDevice* tile = run.program->Devices().Tiles().Tile(kSlot);
        ASSERT_NE(tile, nullptr);
        auto* edit = tile->findChild<SkinLabel*>(QStringLiteral("ImageEditDev"));
        ASSERT_NE(edit, nullptr);
        test::Click(edit);
        editor = run.program->Editors().Window();
        ASSERT_NE(editor, nullptr);
        test::Click(editor->UCBtnPage[kChannel]);
        QCoreApplication::processEvents();
    }
    // The main window's tool bar button of that name.
    void ToolButton(const char* name)
    {
        auto* action = run.program->MainWindow().findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // The language chosen from the main window's language menu.
    void ChooseLanguage(int language)
    {
        MDIFrmMain& window = run.program->MainWindow();
        auto* button = window.findChild<QToolButton*>(QStringLiteral("LabelButtonLanguage"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QMenu* menu = nullptr;
        for (QMenu* m : window.findChildren<QMenu*>())
            if (m->isVisible())
                menu = m;
        ASSERT_TRUE(test::PickFromMenu(menu, [language](const QString&, int i) { return i == language; }));
    }
    bool Linked() const { return run.context->shell.wizardLinked; }

    // The editor's wizard button, with the wizard's script and the boxes its
    // user expects.
    void StartWizard(const char* script, const QString& boxes = {})
    {
        for (const char* suffix : {"", ".at", ".go"})
            QFile::remove(Report() + QLatin1String(suffix));
        qputenv("OLVO_WIZARD_DRIVER_SCRIPT", script);
        qputenv("OLVO_WIZARD_DRIVER_BOXES", boxes.toUtf8());
        // The main program's windows are free again once its tick saw an
        // earlier wizard go.
        ASSERT_TRUE(test::WaitFor([this] { return editor->isEnabled(); }, 5000)) << "the editor stays locked";
        test::Click(editor->UCButtonAEQ);
        ASSERT_TRUE(test::WaitFor([this] { return Linked(); }, 30000)) << "the wizard did not link";
    }

    // Waits, the main program serving the wizard meanwhile, until the wizard
    // stops at `name`; then the wizard's process id.
    qint64 StoppedAt(const QString& name)
    {
        QStringList at;
        const bool reached = test::WaitFor(
            [&] {
                QFile f(Report() + QStringLiteral(".at"));
                at = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))
                                                 : QStringList();
                return at.value(0) == name || !Linked();
            },
            180000);
        EXPECT_TRUE(reached && at.value(0) == name) << "the wizard did not reach " << name.toStdString();
        return at.value(0) == name ? at.value(1).toLongLong() : 0;
    }
    void Go(const QString& name)
    {
        QFile::remove(Report() + QStringLiteral(".at"));
        WriteWhole(Report() + QStringLiteral(".go"), name.toUtf8());
    }

    // The wizard's end, as its user closes it; its report, which says that
    // every hook of its wiring was filled and nothing unexpected showed.
    DriverReport Finish()
    {
        EXPECT_TRUE(test::WaitFor([this] { return !Linked(); }, 400000)) << "the wizard did not end";
        EXPECT_TRUE(test::WaitFor([this] { return QFile::exists(Report()); }, 20000)) << "the wizard wrote no report";
        DriverReport r = ReadDriverReport(Report());
        EXPECT_EQ(r.verdict, QStringLiteral("ok")) << r.faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.faults, QStringList{});
        EXPECT_EQ(r.unwired, QStringList{});
        // The editor's wizard button is released with the link.
        EXPECT_TRUE(test::WaitFor([this] { return editor->UCButtonAEQ->myStatus() == 0; }, 5000));
        return r;
    }

    // The switch-off family of the device's commands as the emulator took them.
    std::vector<int> Commands() const
    {
        std::vector<int> out;
        for (const test::EmulatedFrame& f : device.Frames())
            if (std::find(kSwitchOffCommandCodes.begin(), kSwitchOffCommandCodes.end(), f.command) !=
                kSwitchOffCommandCodes.end())
                out.push_back(f.command);
        return out;
    }
    std::vector<uint8_t> Program() const
    {
        return device.Memory(0, test::kDeviceProgramStart, static_cast<size_t>(kParameterImageSize));
    }
    uint8_t DeviceByte(const ParamField& f, int element) const
    {
        return device.Memory(0, ProgramFieldAddress(kCurrentProgram, f.image, f.cols, 0, element), 1).at(0);
    }
    std::vector<uint8_t> DeviceFir() const { return device.Memory(0, test::DeviceFirAt(kChannel), test::kDeviceFirLength); }
    bool RecordLeft() const
    {
        return QFile::exists(wizard::CrashRecordPath(run.home.filePath(QStringLiteral("AEQ"))));
    }

    test::DeviceEmulator device{{.modelCode = kFourInEightOut, .name = "FOH LEFT"}};
    test::ProcessorUnderTest run{device, QStringLiteral("[Audio]\nLoopbackDevice=1\n")};
    FrmEditDevice* editor = nullptr;
    std::vector<uint8_t> original;
};

TEST_F(MeasureEndToEnd, TheProcessesAreOffForTheSweepAndBackAfterIt)
{
    StartMainProgram();
    device.ClearFrames();
    StartWizard("measure");
    // Linked: the editor's wizard button stays pressed while the wizard runs.
    EXPECT_EQ(editor->UCButtonAEQ->myStatus(), 1);
    ASSERT_GT(StoppedAt(QStringLiteral("sweep")), 0);
    const std::vector<uint8_t> during = Program();
    const bool recordDuring = RecordLeft();
    Go(QStringLiteral("sweep"));
    const DriverReport r = Finish();
    EXPECT_EQ(r.Number("measured"), 1) << r.boxes.join(QLatin1Char('\n')).toStdString();
    std::vector<int> expected = DeviceSwitchOffCommands();
    const std::vector<int> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(Commands(), expected);
    // While the sweep ran: every gate, loudness, compressor and limiter
    // bypassed, the channel's EQ and FIR bypassed, and the record of what to
    // switch back on in the program folder.
    EXPECT_TRUE(recordDuring);
    const auto at = [&during](const ParamField& f, int e) { return during[static_cast<size_t>(f.image + e)]; };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at(param::InputGateTimeB, i), kSwitchedOff);
        EXPECT_EQ(at(param::InputLoudness1, i), 228);
        EXPECT_EQ(at(param::InputCompAttack, i), kSwitchedOff);
    }
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(at(param::OutputLimRelease, o), kSwitchedOff);
        EXPECT_EQ(at(param::OutputCompAttack, o), kSwitchedOff);
    }
    EXPECT_EQ(at(param::OutputEqOnMask, 0) & 0x02, 0x02) << "the bypass bit of output 2";
    EXPECT_EQ(at(param::OutputFirOnMask, 0) & 0x02, 0x02);
    // Afterwards the device holds its program as it was.
    EXPECT_EQ(Program(), original) << Differences(original, Program());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasureEndToEnd, ClosingTheMeasurementWindowMidSweepPutsEverythingBack)
{
    StartMainProgram();
    device.ClearFrames();
    StartWizard("close-mid-sweep");
    ASSERT_GT(StoppedAt(QStringLiteral("sweep")), 0);
    EXPECT_EQ(DeviceByte(param::OutputCompAttack, 3), kSwitchedOff);
    EXPECT_TRUE(RecordLeft());
    Go(QStringLiteral("sweep"));
    const DriverReport r = Finish();
    EXPECT_EQ(r.Number("measured"), 0);
    EXPECT_EQ(Commands().size(), 2 * DeviceSwitchOffCommands().size());
    EXPECT_EQ(Program(), original) << Differences(original, Program());
    EXPECT_FALSE(RecordLeft());
}

// The fourth switch-off command finds no answer: the main program takes the
// device off line and refuses the restores; the wizard says what it could
// not switch back on and why nothing was measured, and keeps the record.
// Once the device is back and connected again, the wizard's next start
// switches everything back on.
TEST_F(MeasureEndToEnd, ADeviceThatStopsAnsweringIsPutBackAtTheWizardsNextStart)
{
    StartMainProgram();
    // The main program says it takes the device off line; the wizard asks
    // whether to try the restore again, and asks again as it closes.
    run.user.Expect(QStringLiteral("StrThesystemwillclosethecommunicationwiththisdevice"), test::Reply::Ok);
    StartWizard("switch-fails",
                QStringLiteral("StrMeasRestoreFail=no,StrMeasSwitchFail=ok,StrMeasRestoreFail=no"));
    ASSERT_GT(StoppedAt(QStringLiteral("ready")), 0);
    device.ClearFrames();
    device.SetFault(0, test::EmulatorFault::Silent, kSwitchOffCommandCodes, -1, 3);
    Go(QStringLiteral("ready"));
    const DriverReport r = Finish();
    EXPECT_EQ(r.Number("measured"), 0);
    EXPECT_EQ(r.Number("idle"), 1) << "nothing measured";
    const QStringList restoreFail = r.boxes.filter(QStringLiteral("could not be switched back on"));
    ASSERT_EQ(restoreFail.size(), 2) << r.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(restoreFail[0].contains(QStringLiteral("Inp CH-A: "))) << restoreFail[0].toStdString();
    // Three commands taken, the fourth unanswered; nothing more reached it.
    EXPECT_EQ(Commands(), (std::vector<int>{13, 34, 10, 13}));
    EXPECT_NE(Program(), original);
    EXPECT_TRUE(RecordLeft());

    // The device answers again; the user connects it from the main window.
    device.SetFault(0, test::EmulatorFault::None);
    ASSERT_TRUE(test::WaitFor([this] { return run.program->MainWindow().isEnabled(); }, 5000));
    run.user.OnDialog<FrmConnect>([](FrmConnect& connect) { test::Click(connect.Button(0)); });
    ToolButton("Connect");
    ASSERT_TRUE(run.context->session.Device(kSlot).Active);
    if (run.program->Editors().Window() == nullptr)
        OpenEditor();
    editor = run.program->Editors().Window();
    device.ClearFrames();
    StartWizard("start", QStringLiteral("StrMeasCrashRestored=ok"));
    Finish();
    EXPECT_EQ(Program(), original) << Differences(original, Program());
    EXPECT_FALSE(RecordLeft());
}

// A wizard killed mid-sweep leaves the device's processes off and their
// record in the program folder; its next start switches them back on first.
TEST_F(MeasureEndToEnd, AKilledWizardLeavesARecordTheNextStartRestores)
{
    StartMainProgram();
    StartWizard("measure");
    const qint64 pid = StoppedAt(QStringLiteral("sweep"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QFile::remove(Report() + QStringLiteral(".at"));
    ASSERT_TRUE(test::WaitFor([this] { return !Linked(); }, 10000)) << "the main program did not see the wizard go";
    ASSERT_TRUE(RecordLeft());
    EXPECT_NE(Program(), original);
    EXPECT_EQ(DeviceByte(param::OutputCompAttack, 0), kSwitchedOff);

    device.ClearFrames();
    StartWizard("start", QStringLiteral("StrMeasCrashRestored=ok"));
    Finish();
    EXPECT_EQ(Commands(), DeviceSwitchOffCommands());
    EXPECT_EQ(Program(), original) << Differences(original, Program());
    EXPECT_FALSE(RecordLeft());
}

// From the measurement to the device channel: the IR window typed, the FIR
// and IIR design saved as two items, which the listen page lists at once;
// a double click on the first over the FIR crossover asks and, answered
// no, stores nothing; STORE, answered yes with "Don't ask me again" ticked,
// puts the design into the channel; the second item's STORE asks nothing;
// a verification measures the corrected channel; the IIR and FIR buttons
// switch the channel's EQ and FIR off and on.
TEST_F(MeasureEndToEnd, AMeasuredDesignGoesFromItsItemIntoTheDeviceChannel)
{
    StartMainProgram();
    StartWizard("store", QStringLiteral("StrMsgWarning_3=no,StrMsgWarning_3=yes-dont-ask"));

    ASSERT_GT(StoppedAt(QStringLiteral("saved")), 0);
    const std::vector<uint8_t> firBefore = DeviceFir();
    const std::vector<uint8_t> programBefore = Program();
    Go(QStringLiteral("saved"));

    ASSERT_GT(StoppedAt(QStringLiteral("double-clicked")), 0);
    EXPECT_EQ(DeviceFir(), firBefore) << "the double click stored without a question";
    EXPECT_EQ(Program(), programBefore);
    Go(QStringLiteral("double-clicked"));

    ASSERT_GT(StoppedAt(QStringLiteral("stored")), 0);
    const std::vector<uint8_t> firStored = DeviceFir();
    const std::vector<uint8_t> programStored = Program();
    // A spoiled FIR, for the second STORE to replace.
    device.SetMemory(0, test::DeviceFirAt(kChannel), std::vector<uint8_t>(test::kDeviceFirLength, 0));
    Go(QStringLiteral("stored"));

    ASSERT_GT(StoppedAt(QStringLiteral("stored-again")), 0);
    const std::vector<uint8_t> firStoredAgain = DeviceFir();
    Go(QStringLiteral("stored-again"));

    // The IIR and FIR buttons, each pressed twice: the device follows.
    const auto bit = [&](const ParamField& f) { return (DeviceByte(f, 0) >> kOutput) & 1; };
    ASSERT_GT(StoppedAt(QStringLiteral("enables")), 0);
    const int eq = bit(param::OutputEqOnMask);
    const int fir = bit(param::OutputFirOnMask);
    Go(QStringLiteral("enables"));
    const struct {
        const char* name;
        int eq, fir;
    } presses[] = {{"iir-1", 1 - eq, fir}, {"iir-2", eq, fir}, {"fir-1", eq, 1 - fir}, {"fir-2", eq, fir}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        ASSERT_GT(StoppedAt(QLatin1String(p.name)), 0);
        EXPECT_EQ(bit(param::OutputEqOnMask), p.eq);
        EXPECT_EQ(bit(param::OutputFirOnMask), p.fir);
        Go(QLatin1String(p.name));
    }
    const DriverReport r = Finish();

    // What the wizard's user saw: the typed IR window and the clicked type
    // in the work state, the items listed, the item on show kept until
    // clicked, the first STORE's item listed and chosen.
    EXPECT_EQ(r.Number("ir-auto"), 0);
    EXPECT_DOUBLE_EQ(r.Seen("ir-cut").section(QLatin1Char(' '), 0, 0).toDouble(), -0.01) << "seconds";
    EXPECT_DOUBLE_EQ(r.Seen("ir-cut").section(QLatin1Char(' '), 1, 1).toDouble(), 0.08);
    EXPECT_EQ(r.Number("correction-type"), wizard::kCorrectionFirIir);
    EXPECT_EQ(r.Number("page"), wizard::kPageListen);
    EXPECT_NE(r.Seen("listen-before"), QStringLiteral("stage left"));
    EXPECT_EQ(r.Seen("listen"), QStringLiteral("stage left"));
    EXPECT_EQ(r.Number("item-taps"), 512);
    EXPECT_GT(r.Number("listen-points"), 100);
    EXPECT_EQ(r.Number("stored-by-double-click"), 0);
    EXPECT_EQ(r.Seen("stored"), QStringLiteral("stage left"));
    EXPECT_EQ(r.Number("stored-row-selected"), 1);
    EXPECT_EQ(r.Seen("stored-again"), QStringLiteral("stage right"));
    EXPECT_EQ(r.Number("wizard-eq-bit-iir-1"), 1 - eq) << "the wizard's image after the main program's answer";
    EXPECT_EQ(r.Number("wizard-eq-bit-iir-2"), eq);

    // The channel holds the design's FIR (within one code of each tap) after
    // each STORE, and its bands, read back by the test's own decoders.
    ASSERT_EQ(r.taps.size(), 512u);
    ASSERT_FALSE(r.bands.empty());
    const std::vector<double> sent = test::TapsAsSent(r.taps);
    EXPECT_NE(firStored, firBefore);
    EXPECT_LE(test::LargestCodeDifference(test::DecodeFirTaps(firStored), sent), 1.0);
    EXPECT_LE(test::LargestCodeDifference(test::DecodeFirTaps(firStoredAgain), sent), 1.0);
    for (size_t b = 0; b < r.bands.size(); ++b)
        EXPECT_EQ(test::OutputPeqRecord(programStored, kOutput, static_cast<int>(b)), r.bands[b]) << "band " << b;
    EXPECT_EQ(test::OutputCrossoverMode(programStored, kOutput), 2);

    // The verification's After curves, drawn by the verify plots.
    EXPECT_EQ(r.Number("verified"), 1) << r.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.Number("verify-shown"), 1);
    EXPECT_GT(r.Number("after-points"), 100);
    EXPECT_EQ(r.Number("after-cs-points"), r.Number("after-points"));
    EXPECT_GT(r.Number("after-time-points"), 100);
    EXPECT_EQ(r.Number("after-finite"), 1);
}

// The device's user lock holds output EQ: the main program answers the
// wizard's lock query, both buttons refuse and the device stays.
TEST_F(MeasureEndToEnd, ALockedChannelRefusesTheIirAndFirButtons)
{
    // The second byte of the settings' user lock mask: output EQ locked.
    const uint8_t outputEqLocked = 0x08;
    device.SetMemory(0, 48, std::span<const uint8_t>(&outputEqLocked, 1));
    StartMainProgram();
    StartWizard("enables", QStringLiteral("\"Locked\"=ok,\"Locked\"=ok"));
    Finish();
    EXPECT_EQ(Program(), original) << Differences(original, Program());
}

// The files' bytes are little-endian, as this machine's.
static_assert(std::endian::native == std::endian::little);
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

// A short decaying impulse response at 48 kHz, peak first.
std::vector<double> DecayingImpulse()
{
    std::vector<double> x(4096, 0.0);
    for (size_t n = 0; n < 64; ++n)
        x[n] = 0.8 * std::pow(0.7, static_cast<double>(n)) * std::cos(0.3 * static_cast<double>(n));
    return x;
}
// Its spectrum at `f` by the test's own transform, with the IR's time zero
// at sample `zero`.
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
    const std::vector<double> samples = DecayingImpulse();
    const int32_t last = static_cast<int32_t>(samples.size()) - 1;
    QByteArray irw = Bytes(&last, sizeof last);
    irw += Bytes(samples.data(), samples.size() * sizeof(double));
    const Response smooth = SmoothResponse();
    QByteArray table = "Speaker\r\nHz\tdB\tdeg\tcoh\r\n";
    for (size_t k = 0; k < smooth.freq.size(); ++k)
        table += QString::asprintf("%.6f\t%.6f\t%.6f\t1\r\n", smooth.freq[k], smooth.magn[k], smooth.phase[k]).toLatin1();
    // An IR file, little-endian by hand: format 2, the last point's index,
    // frequencies, magnitudes and phases, then a stored name (which the
    // import does not take: the file's title names the response).
    const int16_t format = 2;
    const int32_t lastPoint = static_cast<int32_t>(smooth.freq.size()) - 1;
    QByteArray air = Bytes(&format, sizeof format) + Bytes(&lastPoint, sizeof lastPoint);
    for (const std::vector<double>* column : {&smooth.freq, &smooth.magn, &smooth.phase})
        air += Bytes(column->data(), column->size() * sizeof(double));
    const std::u16string stored = u"inside";
    const int16_t storedLength = static_cast<int16_t>(stored.size());
    air += Bytes(&storedLength, sizeof storedLength) + Bytes(stored.data(), stored.size() * sizeof(char16_t));
    const struct {
        const char* file;
        const char* name;
        QByteArray bytes;
        int filter;
        bool ofSamples;
    } files[] = {
        {"Impulse.irw", "Impulse", irw, 2, true},
        {"Table.txt", "Table", table, 1, false},
        {"Inside.air", "Inside", air, 3, false},
    };
    QStringList list;
    for (const auto& f : files) {
        const QString path = run.home.filePath(QLatin1String(f.file));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
        out.close();
        list.push_back(path + QLatin1Char('|') + QString::number(f.filter));
    }
    qputenv("OLVO_WIZARD_DRIVER_IR_FILES", list.join(QLatin1Char(';')).toUtf8());
    StartMainProgram();
    StartWizard("import");
    const DriverReport r = Finish();

    for (size_t i = 0; i < std::size(files); ++i) {
        const auto& f = files[i];
        SCOPED_TRACE(f.file);
        const std::string n = std::to_string(i);
        const auto seen = [&](const std::string& key) { return r.Seen((key + n).c_str()); };
        EXPECT_EQ(seen("boxes-").toInt(), 0) << r.boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(seen("name-"), QLatin1String(f.name));
        EXPECT_EQ(seen("page-").toInt(), wizard::kPageAeq) << "the AEQ page opens on the imported response";
        EXPECT_EQ(seen("drawn-").toInt(), 1) << "the IR and the correction drawn";
        EXPECT_GT(seen("aeq-points-").toInt(), 100);
        EXPECT_GT(seen("taps-").toInt(), 0);
        const std::optional<Response> inUse = ResponseInUse(Report() + QStringLiteral(".ir") + QString::number(i));
        ASSERT_TRUE(inUse);
        // The wizard puts the time zero of an IR of samples on the IR's own
        // reference, a sample or so into it: the phase is compared with the
        // time zero at the sample that fits best, within the IR's first few.
        int zero = 0;
        if (f.ofSamples) {
            double best = 1e9;
            for (int z = -8; z <= 8; ++z) {
                const double apart = AngleApart(At(*inUse, 1000.0).second, SpectrumAt(samples, 1000.0, z).second);
                if (apart < best) {
                    best = apart;
                    zero = z;
                }
            }
        }
        for (double hz : {40.0, 63.0, 100.0, 160.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 6300.0, 10000.0, 16000.0}) {
            const auto [magn, phase] = At(*inUse, hz);
            const auto [wantedMagn, wantedPhase] = f.ofSamples ? SpectrumAt(samples, hz, zero) : At(smooth, hz);
            EXPECT_NEAR(magn, wantedMagn, 0.1) << hz << " Hz";
            EXPECT_LT(AngleApart(phase, wantedPhase), 1.0) << hz << " Hz: " << phase << " against " << wantedPhase;
        }
    }
}

// What a user sees, in both languages, chosen in the main window: the AEQ
// page after a measured design and the listen page after its STORE.
class MeasurePictures : public MeasureEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(MeasurePictures, OfTheAeqAndListenPages)
{
    const int language = GetParam();
    const QString folder = QStringLiteral(OLVO_WIZARD_E2E_PICTURES);
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("OLVO_WIZARD_DRIVER_PICTURES",
            (folder + (language == 0 ? QStringLiteral("|_en.png") : QStringLiteral("|_es.png"))).toUtf8());
    StartMainProgram();
    ChooseLanguage(language);
    StartWizard("pictures", QStringLiteral("StrMsgWarning_3=yes"));
    const DriverReport r = Finish();
    EXPECT_EQ(r.Number("taps"), 512);
    EXPECT_EQ(r.Number("language"), language) << "the wizard speaks the main program's language";
    EXPECT_EQ(r.Number("aeq-picture"), 1);
    EXPECT_EQ(r.Number("listen-picture"), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, MeasurePictures, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "English" : "Spanish"; });

} // namespace
} // namespace olvo
