// The measure page in the wizard window, offscreen, on the loopback sound
// card: a measurement from the page's button with known answers, every
// failure ending in its message with the processes back on, the window
// closed mid-sweep, the microphone test, the verify and show buttons, the
// IR import of each format and the export, the current IR across a
// restart; and pictures of the page and of both windows in both languages.

#include "MeasureHarness.h"
#include "WizardFixture.h"

#include "aeq/SpectrumMath.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "dsp/IrFiles.h"
#include "platform/LoopbackAudioBackend.h"
#include "wizard/formats/IrStateFile.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/frame/WindowGeometry.h"

#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <bit>
#include <functional>
#include <cstring>
#include <limits>

namespace olvo::wizard::test {
namespace {

// Returns an empty array when the file cannot be opened, so a missing IR state file and an empty
// one compare alike; the error test uses it to hold the state file's bytes before and after the
// refused saves.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using olvo::test::CompareResponses;
using olvo::test::ResponseError;
using olvo::test::WaitUntil;

// Open writes the crossover mode into element kChannel - 4 (element 1) of the output parameters,
// so this number and that element index must change together.
constexpr int kChannel = 5;   // output 2, a FIR crossover

// mkpath's result is not checked: a folder that cannot be made only shows as failed saves of the
// pictures.
QString PictureFolder()
{
    const QString folder = QStringLiteral(OLVO_WIZARD_MEASURE_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// Noise at -300 dBFS leaves the card's answer practically free of noise. Tests that act on a
// dialog while it runs, after waiting for its progress bar, pass realTime true.
LoopbackSetup QuietCard(bool realTime = false)
{
    LoopbackSetup s;
    s.noiseDbfs = -300.0;
    s.realTime = realTime;
    return s;
}

// A device command's number in a wrapped link frame (link request 13: the
// device frame F0 90 address command ... follows the eight header bytes,
// the answer's length stands in bytes 6 and 7).
int CommandOf(const QByteArray& frame)
{
    // The size check must pass first, because byte 11 is read. Any frame whose byte 2 is not 13
    // gives -1, so Commands() and AnswerLength pass over it.
    return frame.size() > 11 && static_cast<uint8_t>(frame[2]) == 13 ? static_cast<uint8_t>(frame[11]) : -1;
}

int AnswerLength(const QByteArray& frame)
{
    // For a device command, bytes 6 and 7 give a high-byte-first length: 0x01 and 0x02 give 258.
    // Any other frame is echoed at its own size.
    return CommandOf(frame) >= 0 ? static_cast<uint8_t>(frame[6]) * 256 + static_cast<uint8_t>(frame[7])
                                 : static_cast<int>(frame.size());
}

// Each test gets a fresh fixture: the sweep files sit in the temporary folder and the link
// transport is scripted before any window opens.
class MeasurePageTest : public WizardFixture {
protected:
    MeasurePageTest()
    {
        // The measure dialog reads the sweep and its inverse from <dir>/TS, so they are written
        // before the first Open.
        WriteTestSignals(dir.path());
        // The main program answers each device command with its device on
        // line, unless the test says it went off line.
        transport.answer = [this](const QByteArray& request) {
            // Every request is echoed at the length its header asks for, so the wizard always gets
            // an answer of the size it expects.
            QByteArray a = FakeTransport::Echo(request, AnswerLength(request));
            // Byte 5 of the answer carries the device's state: 1 on line, 0 off line. A command
            // finds the device off line only while refuseFrom is 0 or more and transport.sent
            // holds more commands than refuseFrom. With refuseFrom 3, the answers turn to 0 once
            // four commands stand there. A refuseFrom of -1 never refuses. Answers shorter than
            // six bytes are left as echoed.
            if (a.size() > 5)
                a[5] = static_cast<char>(CommandOf(request) >= 0 && refuseFrom >= 0 && static_cast<long>(Commands().size()) > refuseFrom
                                             ? 0
                                             : 1);
            return a;
        };
    }
    // Drops the window and pages while the fixture's context, engine and transport, which they
    // hold by reference, still exist.
    ~MeasurePageTest() override { harness.reset(); }

    // Each opening is a start of the program: the window and pages join
    // fresh hooks (those of a page that is gone are not called again).
    MeasureHarness& Open(LoopbackSetup card = QuietCard(), int language = 0, int channelMode = 2)
    {
        // The old window and pages go before the hooks are replaced and a new hand-off is
        // committed, so nothing of the previous start sees the new state.
        harness.reset();
        context.hooks = WizardHooks{};
        LeaveOutAbsentParts(context.hooks);
        // The served parameters and the handed-off record both carry channelMode for this output,
        // so the page sees one crossover mode from both. The default 2 is the FIR channel; the
        // buttons test passes 0 for a channel without FIR.
        Serve(4, kChannel, [channelMode](ParameterRecord& p) {
            p.Elem(param::OutputXoverMode, kChannel - 4) = static_cast<uint8_t>(channelMode);
            p.Elem(param::OutputLimRelease, 1) = 11;
            p.Elem(param::OutputCompAttack, 1) = 22;
        });
        HandOffContent c = MakeHandOff(4, kChannel, [channelMode](ParameterRecord& p) {
            p.Elem(param::OutputXoverMode, kChannel - 4) = static_cast<uint8_t>(channelMode);
        });
        // Language 0 and 1 are the two languages the Pictures test saves, as _en and _es.
        c.language = static_cast<int16_t>(language);
        c.record.UniqueId = "0011223344AA";
        context.CommitHandOff(c);
        // The harness is built only after the hand-off is committed, so the window and its pages
        // start from this record.
        harness = std::make_unique<MeasureHarness>(context, engine, std::move(card));
        MeasureHarness& h = *harness;
        // Stores a complete card choice (device 0, input 0, output 1) before FormLoad reads it.
        // The combos test expects {0, 2, 1} written back after it picks the third input.
        EXPECT_TRUE(SaveAsioTmp(context.paths.aeq, AsioChoice{0, 0, 1}));
        // A fixed size keeps the saved pictures and the plot layout the same from run to run.
        h.window->resize(1600, 1000);
        EXPECT_TRUE(h.window->FormLoad());
        h.window->show();
        EXPECT_TRUE(context.linkClient.ConnectToServer(context.link.serverPort));
        // processEvents lets the page switch and its first painting finish before the test drives
        // the page.
        h.window->PageButtonClick(kPageMeasure);
        QApplication::processEvents();
        return h;
    }

    // The device commands the wizard sent, in order.
    std::vector<int> Commands() const
    {
        // Frames that are not device commands are left out, so the list can be compared with
        // OffAndBack() directly. The scripted answer also counts it while a run is going on.
        std::vector<int> out;
        for (const QByteArray& f : transport.sent) {
            if (CommandOf(f) >= 0)
                out.push_back(CommandOf(f));
        }
        return out;
    }
    // An empty string when no box has been shown yet, which keeps the failure messages printable.
    QString LastBox() const { return messages.shown.isEmpty() ? QString() : messages.shown.back().text; }
    // The crash record stands while the processes are switched off; every test expects it gone
    // once the page has restored them.
    bool RecordLeft() const { return QFile::exists(CrashRecordPath(context.paths.aeq)); }
    // Looks the key up in the current language, so the expected texts match in either language.
    QString T(const char* key) const { return GetLanguageText(QString::fromLatin1(key)); }
    IrFileRead CurrentIr() const
    {
        QFile f(IrStatePath(context.paths.aeq));
        // An unreadable or missing state file gives a default IrFileRead, whose IR arrays the
        // tests compare as they are.
        return f.open(QIODevice::ReadOnly) ? ReadIrFile(f.readAll()) : IrFileRead{};
    }

    // The switch-off and then the restore.
    static std::vector<int> OffAndBack()
    {
        // The restore sends the same commands as the switch-off, so the expected list is the
        // switch-off list twice: four commands give eight.
        std::vector<int> both = DeviceSwitchOffCommands();
        // The copy is needed because inserting a vector's own range into itself would read through
        // iterators that the growing vector invalidates.
        const std::vector<int> once = both;
        both.insert(both.end(), once.begin(), once.end());
        return both;
    }

    // Held by pointer so that Open, and the restart test, can destroy the whole window and build
    // it again.
    std::unique_ptr<MeasureHarness> harness;
    // The transport answer reads it on every request, so a test can put the device back on line in
    // the middle of a run, as the scripted box in the off-line test does.
    long refuseFrom = -1;   // device commands from this index on find the device off line
};

TEST_F(MeasurePageTest, AMeasurementOnTheFakeCardMatchesTheKnownLoudspeaker)
{
    // The engine's deconvolution is regularised outside 15 Hz .. 22 kHz, but
    // softly: the whole band holds to a tenth of a dB and a degree, the
    // middle of the band tighter; the noisy card is held as its noise allows.
    struct Case {
        // The card's delay in frames. It is passed to CompareResponses as the point where the
        // measured IR should begin.
        int latency;
        // The linear gain handed to CompareResponses is 10^(gainDb/20): -6 dB gives about 0.501.
        // rangeDb is passed through as the comparison's last argument.
        double gainDb, noiseDbfs, rangeDb, magnitudeDb, phaseDeg, midMagnitudeDb, midPhaseDeg;
    } cases[] = {
        {1200, 0.0, -300.0, 40.0, 0.1, 1.0, 0.03, 0.3},
        {4800, -6.0, -300.0, 40.0, 0.1, 1.0, 0.03, 0.3},
        {2400, 0.0, -70.0, 20.0, 0.5, 3.0, 0.2, 1.0},
    };
    // One window runs all three cases. Only the card's setup changes between them, through
    // SetSetup.
    MeasureHarness& h = Open();
    // The card's own loudspeaker-and-room response at 48 kHz, against which each measured IR is
    // compared.
    const std::vector<float> truth = DefaultLoopbackResponse(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latency << " frames, " << c.gainDb << " dB, noise " << c.noiseDbfs);
        LoopbackSetup card = QuietCard();
        card.latencyFrames = c.latency;
        card.gainDb = c.gainDb;
        card.noiseDbfs = c.noiseDbfs;
        h.loopback->SetSetup(card);
        // Cleared so that Commands() holds only this run's switch-off and restore.
        transport.sent.clear();
        // The count before the run, so that exactly one new response can be checked for.
        const size_t given = h.engine.given.size();
        bool recordDuringRun = false;
        // All three options must be offered on the FIR channel. The crash record is read straight
        // after StartClick, while the dialog is still open and the sweep is still going.
        h.drive = [&](QDialog& d) {
            auto& m = dynamic_cast<FrmMeasure&>(d);
            EXPECT_EQ(m.Options(), (std::array<bool, 3>{true, true, true}));
            m.StartClick();
            recordDuringRun = RecordLeft();
        };
        // Button 0 is the measurement. The call returns only after the dialog has closed, which
        // DialogsDrivenBy waits up to 30 s for.
        h.page->UCBtnAsioClick(0);
        EXPECT_TRUE(recordDuringRun) << "the crash record stands while the sweep runs";
        ASSERT_TRUE(h.page->MeasureSucceeded()) << LastBox().toStdString();
        EXPECT_EQ(Commands(), OffAndBack());
        EXPECT_FALSE(RecordLeft());
        // The IR as measured, against the loudspeaker and room of the card.
        const ResponseError e = CompareResponses(h.engine.lastSamples, static_cast<size_t>(c.latency), truth,
                                                 std::pow(10.0, c.gainDb / 20.0), 48000, 20.0, 20000.0, c.rangeDb);
        EXPECT_GT(e.bins, 1000);
        EXPECT_LT(e.magnitudeDb, c.magnitudeDb);
        EXPECT_LT(e.phaseDeg, c.phaseDeg);
        // The band from 200 Hz to 2 kHz, held to the tighter mid-band limits with more than 100
        // bins.
        const ResponseError mid = CompareResponses(h.engine.lastSamples, static_cast<size_t>(c.latency), truth,
                                                   std::pow(10.0, c.gainDb / 20.0), 48000, 200.0, 2000.0, c.rangeDb);
        EXPECT_GT(mid.bins, 100);
        EXPECT_LT(mid.magnitudeDb, c.midMagnitudeDb);
        EXPECT_LT(mid.phaseDeg, c.midPhaseDeg);
        // Stored as the current IR and handed to the engine.
        const IrFileRead stored = CurrentIr();
        ASSERT_EQ(stored.status, IrFileStatus::Ok);
        EXPECT_EQ(stored.ir.name, QStringLiteral("tmpIRMis"));
        EXPECT_EQ(h.window->CurrentIrName, QStringLiteral("tmpIRMis"));
        // The asterisk beside the name marks the measured IR on the page's label.
        EXPECT_EQ(h.window->Form().LabelImportExportIR->Caption(), QStringLiteral("tmpIRMis *"));
        ASSERT_EQ(h.engine.given.size(), given + 1);
        // The engine was handed exactly what was stored, not a second conversion that might
        // differ.
        EXPECT_EQ(h.engine.given.back().magnitude, stored.ir.magnitude);
        // The measure button's status goes back to 0 after each run.
        EXPECT_EQ(h.window->Form().UCBtnAsio[0]->myStatus(), 0);
    }
    // The results reach the measurement plots once the plot timer ran.
    ASSERT_TRUE(WaitUntil([&] { return h.IrOnTheMeasurePlots(); }, 30000));
    EXPECT_TRUE(engine.PlotsReady());
    for (WizardPlotFace* face : h.window->Form().UCPlotMis) {
        auto* plot = dynamic_cast<UCPlotMisure*>(face);
        ASSERT_NE(plot, nullptr);
        EXPECT_TRUE(plot->ucPlotEnabled());
        EXPECT_FALSE(plot->CurvePoints().empty());
        // After three measurements each view still holds one entry.
        EXPECT_EQ(plot->History(1).Count(), 1) << "a new IR restarts the views";
    }
}

TEST_F(MeasurePageTest, EveryFailureEndsInItsMessageWithTheProcessesBack)
{
    // Each case below must leave the page as it was before: the same current IR name, the same
    // stored magnitudes, no crash record.
    MeasureHarness& h = Open();
    // The box: the language's sentence, said once, with the figure the run
    // measured in place of its %1 (`figure`: what that figure must be; none
    // where the sentence names no figure).
    const auto number = [](double low, double high) {
        // For example, if the sentence were "Peak %1 dB" and the box "Peak -0.1 dB", the figure
        // checked would be "-0.1", which must parse and lie in [low, high].
        return [low, high](const QString& figure) {
            bool ok = false;
            const double v = figure.toDouble(&ok);
            EXPECT_TRUE(ok && v >= low && v <= high) << figure.toStdString();
        };
    };
    // The clipping figure must be in -0.5 .. 0. The -70 dB card must give a figure in -120 .. -50.
    // Dropouts must report at least one.
    struct Case {
        const char* what;
        LoopbackFault fault;
        double gainDb;
        const char* key;
        std::function<void(const QString&)> figure;
    } cases[] = {
        {"no microphone", LoopbackFault::Silence, 0.0, "StrMeasErrNoSignal", nullptr},
        {"converter overdriven", LoopbackFault::Clipping, 0.0, "StrMeasErrClip", number(-0.5, 0.0)},
        {"far too quiet", LoopbackFault::None, -70.0, "StrMeasErrWeak", number(-120.0, -50.0)},
        {"lost blocks", LoopbackFault::Dropouts, 0.0, "StrMeasErrDropouts", number(1, 1e6)},
        {"stalled stream", LoopbackFault::Stall, 0.0, "StrMeasErrStalled", nullptr},
    };
    const QString before = h.window->CurrentIrName;
    const IrFileRead irBefore = CurrentIr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackSetup card = QuietCard();
        card.fault = c.fault;
        card.gainDb = c.gainDb;
        h.loopback->SetSetup(card);
        transport.sent.clear();
        messages.shown.clear();
        // Only starts the sweep. Each fault makes the page end the run and close the dialog by
        // itself.
        h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
        h.page->UCBtnAsioClick(0);
        EXPECT_FALSE(h.page->MeasureSucceeded());
        // One box exactly: a failure that also showed a second or follow-on box would fail here.
        ASSERT_EQ(messages.shown.size(), 1);
        const QString sentence = T(c.key);
        ASSERT_FALSE(sentence.isEmpty());
        const QString box = LastBox();
        EXPECT_FALSE(box.contains(QLatin1Char('\n'))) << box.toStdString();
        if (!c.figure) {
            EXPECT_EQ(box, sentence);
        } else {
            // section(..., 1) with no end runs to the end of the string, so the tail is everything
            // after the first %1, and the figure is what lies between lead and tail in the box.
            ASSERT_TRUE(sentence.contains(QLatin1String("%1")));
            const QString lead = sentence.section(QStringLiteral("%1"), 0, 0);
            const QString tail = sentence.section(QStringLiteral("%1"), 1);
            ASSERT_TRUE(box.startsWith(lead) && box.endsWith(tail)) << box.toStdString();
            c.figure(box.mid(lead.size(), box.size() - lead.size() - tail.size()));
        }
        // Every failure box carries the measure frame's title.
        EXPECT_EQ(messages.shown.back().title, T("StrIRTitleFrame_1"));
        EXPECT_EQ(Commands(), OffAndBack());
        EXPECT_FALSE(RecordLeft());
        EXPECT_EQ(h.window->CurrentIrName, before);
        EXPECT_EQ(CurrentIr().ir.magnitude, irBefore.ir.magnitude);
    }
    // Samples the engine has no spectrum for are not stored.
    const QByteArray current = ReadAll(IrStatePath(context.paths.aeq));
    // One vector is empty and one holds a NaN. SaveMeasuredIr must return an empty string for both
    // and leave the file untouched.
    for (const std::vector<double>& samples :
         {std::vector<double>(), std::vector<double>{0.1, std::numeric_limits<double>::quiet_NaN(), 0.2}}) {
        EXPECT_EQ(SaveMeasuredIr(context, engine, QStringLiteral("Ir.tmp"), QStringLiteral("tmpIRMis"), samples),
                  QString());
        EXPECT_EQ(ReadAll(IrStatePath(context.paths.aeq)), current);
    }
    EXPECT_EQ(h.window->CurrentIrName, before);
}

TEST_F(MeasurePageTest, ClosingTheWindowMidSweepStopsAndRestores)
{
    // The test waits for the progress bar to pass 5 before closing, so the card runs in real time
    // and the sweep lasts long enough to be interrupted.
    MeasureHarness& h = Open(QuietCard(true));
    const struct {
        const char* how;
        std::function<void(QDialog&)> close;
    } ways[] = {
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        transport.sent.clear();
        // The crash record must already stand mid-sweep. Each way of closing must bring the
        // commands, the record and the measure state back as after a failure.
        h.drive = [&](QDialog& d) {
            auto& m = dynamic_cast<FrmMeasure&>(d);
            m.StartClick();
            ASSERT_TRUE(WaitUntil([&] { return m.ProgressBar2()->value() > 5; }, 5000)) << "the sweep runs";
            EXPECT_TRUE(RecordLeft());
            way.close(d);
        };
        h.page->UCBtnAsioClick(0);
        EXPECT_FALSE(h.page->MeasureSucceeded());
        EXPECT_EQ(Commands(), OffAndBack());
        EXPECT_FALSE(RecordLeft());
        EXPECT_EQ(h.page->Measure().State(), MeasureState::Idle);
    }
    // The time-out: the same, with its message.
    h.page->dialogTimeOutMs = 200;
    messages.shown.clear();
    transport.sent.clear();
    h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
    h.page->UCBtnAsioClick(0);
    EXPECT_EQ(LastBox(), QStringLiteral("timeout"));
    EXPECT_EQ(Commands(), OffAndBack());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasurePageTest, ADeviceThatGoesOffLineEndsInTheFailurePath)
{
    MeasureHarness& h = Open();
    // The fourth switch-off command finds the device gone at the main
    // program: nothing is measured; the restore is tried, fails as well,
    // names what is left and offers to try again; the second try works.
    refuseFrom = 3;
    int boxes = 0;
    messages.shown.clear();
    // ScopedServices puts this sink in place of the fixture's, so the boxes land in scripted.shown
    // while messages stays empty.
    ScriptedMessages scripted;
    scripted.answer = [&](const MessageRequest& r) {
        ++boxes;
        // The yes-no box is the retry question. Putting the device back on line before answering
        // yes makes the retried restore succeed.
        if (r.buttons == MessageButtons::YesNo) {
            refuseFrom = -1;   // back on line
            return kMessageYes;
        }
        return kMessageOk;
    };
    ScopedServices scope(&context.language, &scripted);
    h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
    h.page->UCBtnAsioClick(0);
    EXPECT_FALSE(h.page->MeasureSucceeded());
    EXPECT_EQ(h.page->Measure().State(), MeasureState::Idle) << "no sweep";
    // Two boxes: the restore failure that offers the retry, then the switch-off failure with the
    // reason for the lost measurement.
    ASSERT_EQ(scripted.shown.size(), 2u);
    EXPECT_TRUE(scripted.shown[0].text.startsWith(T("StrMeasRestoreFail")));
    // The box names each process left off with its input, here input channel A and its first
    // process text.
    EXPECT_TRUE(scripted.shown[0].text.contains(QStringLiteral("Inp CH-A: ") + T("StrMeasProc_0")))
        << scripted.shown[0].text.toStdString();
    EXPECT_TRUE(scripted.shown[0].text.contains(T("StrMeasRetry")));
    EXPECT_TRUE(scripted.shown[1].text.startsWith(T("StrMeasSwitchFail").section(QStringLiteral("%1"), 0, 0)));
    // Four commands out, four restores refused, the same four again.
    EXPECT_EQ(Commands(), (std::vector<int>{13, 34, 10, 13, 13, 34, 10, 13, 13, 34, 10, 13}));
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasurePageTest, TheMicrophoneTestShowsTheCardsPeak)
{
    LoopbackSetup card = QuietCard(true);
    // A single unit sample returns the sweep unchanged. The sweep's 0.5 peak is 20·log10(0.5) ≈
    // -6.02 dB, shown as -6.
    card.impulseResponse = {1.0f};   // the sweep itself comes back: 0.5 at its peak
    MeasureHarness& h = Open(card);
    QString seen;
    int meterWidth = 0;
    h.drive = [&](QDialog& d) {
        auto& t = dynamic_cast<FrmTestMic&>(d);
        EXPECT_EQ(t.Options(), (std::array<bool, 3>{true, true, true}));
        // Button 1 starts the test. Button 0 stays disabled until the test ends.
        t.BtnClick(1);
        EXPECT_FALSE(t.UCBtn(0)->myEnable());
        EXPECT_TRUE(WaitUntil([&] { return t.PeakValueLbl()->Caption() == QStringLiteral("-6 dBfs"); }, 5000))
            << t.PeakValueLbl()->Caption().toStdString();
        // Read at the moment -6 appears, before the run ends and the meter changes.
        meterWidth = t.ImageMeter()->width();
        seen = t.PeakValueLbl()->Caption();
        ASSERT_TRUE(WaitUntil([&] { return t.UCBtn(0)->myEnable(); }, 10000)) << "the test ends";
        EXPECT_TRUE(t.MeasureSucceeded());
        EXPECT_TRUE(t.PeakValueLbl()->isHidden());
        EXPECT_FALSE(t.ImageMeter()->isHidden()) << "the bar keeps the last level";
        // Button 1's caption changes to strMicWin_3 once a test has run.
        EXPECT_EQ(t.UCBtn(1)->MyCaption(), T("strMicWin_3"));
        // The bar's scale: nothing at -40 dBFS or below, 150 twips a dB above.
        struct Level {
            double level;
            const char* text;
            int width;
            bool shown;
        } levels[] = {{-45.0, "<-40 dBfs", 0, false}, {-40.0, "<-40 dBfs", 0, false}, {-39.0, "-39 dBfs", 10, true},
                      {0.0, "0 dBfs", 400, true}};
        for (const Level& l : levels) {
            t.DrawMicMeter(l.level);
            EXPECT_EQ(t.PeakValueLbl()->Caption(), QString::fromLatin1(l.text));
            EXPECT_EQ(t.ImageMeter()->isHidden(), !l.shown);
            if (l.shown) {
                EXPECT_EQ(t.ImageMeter()->width(), l.width);
            }
        }
        // Button 0 must leave the dialog closed, or DialogsDrivenBy waits its full 30 s and
        // reports that the window did not close.
        t.BtnClick(0);
    };
    transport.sent.clear();
    h.page->UCBtnAsioClick(1);
    EXPECT_EQ(seen, QStringLiteral("-6 dBfs"));
    // Unlike the table, this check converts through TwipsToPixels: at -6 dB, (-60 + 400)·15 = 5100
    // twips.
    EXPECT_EQ(meterWidth, TwipsToPixels((-6 * 10 + 400) * 15));
    // The microphone test counts as a success though nothing is stored, and it still switches the
    // processes off and back.
    EXPECT_TRUE(h.page->MeasureSucceeded()) << "a finished test, though nothing is stored";
    EXPECT_EQ(Commands(), OffAndBack());
    EXPECT_FALSE(RecordLeft());
}

TEST_F(MeasurePageTest, TheButtonsOfThePageAndOfTheVerification)
{
    // Channel mode 0 makes the verify dialog hide the FIR option.
    MeasureHarness& h = Open(QuietCard(), 0, 0);
    const WizardForm& f = h.window->Form();
    const QString currentIr = h.window->CurrentIrName;
    // Options of a verify measurement on a channel without FIR.
    std::array<bool, 3> verifyOptions{};
    std::array<bool, 3> firShown{};
    h.drive = [&](QDialog& d) {
        auto& m = dynamic_cast<FrmMeasure&>(d);
        verifyOptions = m.Options();
        // Only the first two flags are read. The third is filled only to complete the array.
        firShown = {!m.OptionImage(2)->isHidden(), !m.OptionLabel(2)->isHidden(), true};
        // The EQ option is switched on here, so the first EQ command below must carry 0.
        m.OptionClick(1);   // the EQ switched on for the measurement
        m.StartClick();
    };
    transport.sent.clear();
    // Button 2 is the verify measurement. Its samples go to the verify curves, not to the current
    // IR.
    h.page->UCBtnAsioClick(2);
    EXPECT_EQ(verifyOptions, (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(firShown[0] || firShown[1]);
    EXPECT_TRUE(h.page->MeasureSucceeded());
    EXPECT_EQ(h.page->MeasureMode(), kMeasureModeVerify);
    ASSERT_EQ(h.verifyCurves.loads.size(), 1u);
    EXPECT_EQ(h.verifyCurves.loads[0], h.engine.lastSamples);
    EXPECT_TRUE(QFile::exists(context.paths.aeq + QStringLiteral("/Tmp/IrVerify.tmp")));
    EXPECT_TRUE(h.page->VerifyDone());
    EXPECT_TRUE(h.window->Pages().VerifyMeasured());
    // Button 3, which shows the verify curves, is enabled by the verification and starts at status
    // 1.
    EXPECT_TRUE(f.UCBtnAsio[3]->myEnable());
    EXPECT_EQ(f.UCBtnAsio[3]->myStatus(), 1);
    EXPECT_TRUE(h.window->VerifyCurvesShown);
    EXPECT_EQ(h.window->CurrentIrName, currentIr) << "a verification is not the current IR";
    // The EQ command carries 0 (on) before and the stored state after.
    std::vector<QByteArray> eq;
    // Command 8 is the EQ command. One frame goes out with the switch-off and one with the
    // restore.
    for (const QByteArray& frame : transport.sent)
        if (CommandOf(frame) == 8)
            eq.push_back(frame);
    ASSERT_EQ(eq.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(eq[0][14]), 0);

    // Button 3 twice: back to the listen curves, with its status.
    h.page->UCBtnAsioClick(3);
    EXPECT_EQ(h.page->ShowVerifyCurves(), 0);
    EXPECT_EQ(f.UCBtnAsio[3]->myStatus(), 0);
    h.page->UCBtnAsioClick(3);
    EXPECT_EQ(h.page->ShowVerifyCurves(), 1);

    // Without a complete card choice no window opens: the warning instead.
    h.page->Asio().MenuAsioItemClick(1, 1);
    h.page->Asio().MenuAsioItemClick(0, 0);
    ASSERT_TRUE(h.page->Asio().AsioChoiceComplete());
    h.page->Asio().Restore({-1, -1, -1});
    bool opened = false;
    // If any button opened a dialog, opened would become true and stay true for the rest of the
    // loop.
    h.drive = [&](QDialog&) { opened = true; };
    for (int b : {0, 1, 2}) {
        SCOPED_TRACE(b);
        messages.shown.clear();
        h.page->UCBtnAsioClick(b);
        EXPECT_FALSE(opened);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(LastBox(), T("StrMsgIRASIO_0"));
        // The microphone test (button 1) has its own title; the measurement and the verification
        // share the other.
        EXPECT_EQ(messages.shown.back().title, T(b == 1 ? "StrMsgIRASIO_1" : "StrMsgIRASIO_2"));
        EXPECT_EQ(f.UCBtnAsio[static_cast<size_t>(b)]->myStatus(), 0);
    }
}

TEST_F(MeasurePageTest, TheCardCombosTheirMenuOnBothPagesAndThePlotKindMenu)
{
    LoopbackSetup card = QuietCard();
    card.inputs = 4;
    card.outputs = 2;
    MeasureHarness& h = Open(card);
    const WizardForm& f = h.window->Form();
    EXPECT_EQ(f.UCComboAsio[0]->MyCaption(), QString::fromLatin1(LoopbackAudioBackend::kDeviceName));
    // The saved choice {0, 0, 1} shows as the first input and the second output.
    EXPECT_EQ(f.UCComboAsio[4]->MyCaption(), QStringLiteral("Input 1"));
    EXPECT_EQ(f.UCComboAsio[5]->MyCaption(), QStringLiteral("Output 2"));
    EXPECT_TRUE(f.UCComboAsio[1]->myEnable());
    // Combo 4 belongs to the listen page. Its menu lists the card's four inputs, with the saved
    // one checked.
    h.page->ComboAsioClick(4);
    QMenu* menu = h.window->MenuAsio();
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_EQ(h.page->PopupMenuOwner(), 4);
    // Picking the third input on the listen page's menu also changes the measure page's input
    // combo 1.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(f.UCComboAsio[1]->MyCaption(), QStringLiteral("Input 3")) << "the measure page follows the listen page";
    menu->close();

    // A measurement plot's kind menu: five kinds, none checked; the pick
    // comes back to the plot that opened it.
    auto* plot = dynamic_cast<UCPlotMisure*>(f.UCPlotMis[1]);
    ASSERT_NE(plot, nullptr);
    // The owner and plot index are set so that the later pick goes back to plot 1.
    plot->ClickPlotType();
    EXPECT_EQ(h.window->PopupOwner, 1);
    EXPECT_EQ(h.window->PopupPlotIndex, 1);
    const QList<QAction*> kinds = h.window->MenuPopUp()->actions();
    // Six actions, of which only the first five are visible.
    ASSERT_EQ(kinds.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kinds.at(i)->isVisible(), i < 5) << i;
        EXPECT_FALSE(kinds.at(i)->isChecked()) << i;
    }
    h.window->MenuPopUp()->close();
    // The pick reaches only plot 1; plot 0 keeps kind 0.
    h.window->MenuPopUpItemClick(4);
    EXPECT_EQ(plot->ucPlotType(), 4);
    EXPECT_EQ(dynamic_cast<UCPlotMisure*>(f.UCPlotMis[0])->ucPlotType(), 0);
    // The closing writes the choice back.
    h.window->close();
    // Closing the window writes the current choice, with input index 2 from the pick, to the file
    // that Open loads.
    EXPECT_EQ(LoadAsioTmp(context.paths.aeq), (AsioChoice{0, 2, 1}));
}

// ---- import and export --------------------------------------------------------------------------

QByteArray Doubles(const std::vector<double>& values)
{
    // Little-endian IEEE bytes whatever the host order: 1.0 becomes 00 00 00 00 00 00 F0 3F.
    QByteArray out;
    for (double v : values) {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            out.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    return out;
}

QByteArray Int32(int32_t v)
{
    // Little-endian: 1023 becomes FF 03 00 00.
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return out;
}

// Builds an .air image: a 16-bit format, a 32-bit count that is the number of points minus 1, then
// the frequencies, magnitudes and phases as doubles, then a 16-bit name length and the name's
// characters each followed by a zero byte ("X" gives 58 00). Only f's size is written, so m and p
// must have as many values as f.
QByteArray AirFile(int16_t format, const std::vector<double>& f, const std::vector<double>& m,
                   const std::vector<double>& p, const char* name)
{
    QByteArray out;
    out.append(static_cast<char>(format & 0xFF)).append(static_cast<char>(format >> 8));
    out += Int32(static_cast<int32_t>(f.size()) - 1) + Doubles(f) + Doubles(m) + Doubles(p);
    const auto n = static_cast<int16_t>(std::strlen(name));
    out.append(static_cast<char>(n)).append('\0');
    for (int i = 0; i < n; ++i)
        out.append(name[i]).append('\0');
    return out;
}

// Adds file dialogs scripted by the test to the measure-page fixture. It keeps the same window
// setup and link answers.
class IrFilesTest : public MeasurePageTest {
protected:
    // The file's path is returned even when the write fails, so a failed write shows up only as a
    // refused import later.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The next file dialog answers with `path` (a cancel when empty).
    void Choose(const QString& path, int filterIndex = 1)
    {
        // Must be called after Open, because it sets the current page's hook; a new Open needs a
        // new Choose. Each dialog call is recorded, and the filter index returned is filterIndex
        // whatever the page offered.
        harness->page->chooseIrFile = [this, path, filterIndex](bool save, const QString& folder, const QString& filter,
                                                                int index) -> std::optional<IrDialogChoice> {
            dialogs.push_back({save, folder, filter, index});
            if (path.isEmpty())
                return std::nullopt;
            return IrDialogChoice{path, filterIndex};
        };
    }
    // What the page asked each file dialog for: save or open, the start folder, the filter string
    // and the filter offered first.
    struct DialogCall {
        bool save;
        QString folder, filter;
        int index;
    };
    std::vector<DialogCall> dialogs;
};

TEST_F(IrFilesTest, EachFormatBecomesTheCurrentIr)
{
    MeasureHarness& h = Open();
    std::vector<double> samples(1024, 0.0);
    samples[10] = 1.0;
    samples[11] = -0.5;
    // Filters 1, 2 and 3 are .txt, .irw and .air, in the order of the filter string checked at the
    // end.
    struct Case {
        const char* file;
        QByteArray bytes;
        int filter;
        const char* name;
        std::vector<double> frequency, magnitude, phase;
    } cases[] = {
        // Commas and dots alike; a bad field takes the row above's (the first row its default).
        {"Table.txt", "MEASURED\r\nHz\tdB\tdeg\tcoh\r\n100\t-3,5\tx\t1\r\n1000.5\t2\t45\r\n2000\tbad\t-90,25\t0.9\r\n", 1,
         "Table", {100.0, 1000.5, 2000.0}, {-3.5, 2.0, 2.0}, {0.0, 45.0, -90.25}},
        {"Stored.air", AirFile(2, {10.0, 20.0}, {1.0, 2.0}, {3.0, 4.0}, "INSIDE"), 3, "Stored", {10.0, 20.0},
         {1.0, 2.0}, {3.0, 4.0}},
        {"Wiz.irw", Int32(1023) + Doubles(samples), 2, "Wiz", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const size_t given = h.engine.given.size();
        Choose(Write(QString::fromLatin1(c.file), c.bytes));
        h.page->ImageBtnIrClick(0);
        EXPECT_TRUE(messages.shown.isEmpty()) << LastBox().toStdString();
        EXPECT_EQ(h.window->CurrentIrName, QString::fromLatin1(c.name)) << "the file title, never the stored name";
        EXPECT_EQ(h.window->Form().LabelImportExportIR->Caption(), QString::fromLatin1(c.name));
        // Choose answers filter 1 every time here, yet the page's filter index follows the chosen
        // file's extension.
        EXPECT_EQ(h.page->IrDialogFilterIndex(), c.filter);
        const IrFileRead stored = CurrentIr();
        ASSERT_EQ(stored.status, IrFileStatus::Ok);
        EXPECT_EQ(stored.ir.name, QString::fromLatin1(c.name));
        ASSERT_EQ(h.engine.given.size(), given + 1);
        EXPECT_EQ(h.engine.given.back().frequency, stored.ir.frequency);
        if (!c.frequency.empty()) {
            EXPECT_EQ(stored.ir.frequency, c.frequency);
            EXPECT_EQ(stored.ir.magnitude, c.magnitude);
            EXPECT_EQ(stored.ir.phase, c.phase);
        } else {
            EXPECT_EQ(h.engine.lastSamples, samples) << "1024 samples through the engine's spectrum";
        }
    }
    // The third dialog is offered 3 because the one before it imported an .air file.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].index, 1) << "not yet used: the first filter";
    EXPECT_EQ(dialogs[2].index, 3);
    // The import dialog starts in the IR folder under the program folder.
    EXPECT_EQ(dialogs[0].folder, dir.path() + QStringLiteral("/IR"));
    EXPECT_EQ(dialogs[0].filter,
              QStringLiteral("SMAART IR (*.Txt)|*.txt|Wiz IR (*.Irw)|*.irw|Aeq IR (*.Air)|*.air"));
}

TEST_F(IrFilesTest, ARefusedOrCancelledImportChangesNothing)
{
    MeasureHarness& h = Open();
    const IrFileRead before = CurrentIr();
    const QString name = h.window->CurrentIrName;
    const size_t given = h.engine.given.size();
    // 40001 values, matching the count 40000 written before them.
    std::vector<double> big(40001, 0.0);
    const struct {
        const char* file;
        QByteArray bytes;
    } refused[] = {
        {"Other.txt", "FREQUENCY,VALUES\r\n1\t2\t3\r\n"},
        {"Lower.txt", "Frequency,Values here\r\nh\r\n1\t2\t3\r\n"},
        {"Short.txt", "H"},
        {"TwoLines.txt", "a\r\nb\r\n"},
        {"Huge.irw", Int32(40000) + Doubles(big)},
        {"Cut.irw", Int32(1023) + Doubles({1.0, 2.0})},
        {"Tiny.irw", "123"},
        {"Old.air", AirFile(1, {10.0}, {1.0}, {2.0}, "X")},
        {"Broken.air", AirFile(2, {10.0, 20.0}, {1.0, 2.0}, {3.0, 4.0}, "X").left(30)},
        {"Table.csv", "1\t2\t3\r\n"},
        {".txt", "h\r\nh\r\n1\t2\t3\r\n"},   // no name left once the extension goes
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        messages.shown.clear();
        Choose(Write(QString::fromLatin1(r.file), r.bytes));
        EXPECT_FALSE(h.page->ImportIr());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(LastBox(), T("StrWrongFile"));
        EXPECT_EQ(messages.shown.back().title, T("StrERROR"));
        EXPECT_EQ(h.window->CurrentIrName, name);
        EXPECT_EQ(CurrentIr().ir.magnitude, before.ir.magnitude);
        EXPECT_EQ(h.engine.given.size(), given);
    }
    // A file larger than any import reads is refused unread.
    QFile huge(dir.filePath(QStringLiteral("Large.txt")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize makes the file one byte over kMaxIrImportBytes without writing its content; it must
    // be refused before it is read.
    ASSERT_TRUE(huge.resize(static_cast<qint64>(kMaxIrImportBytes) + 1));
    huge.close();
    messages.shown.clear();
    Choose(huge.fileName());
    EXPECT_FALSE(h.page->ImportIr());
    EXPECT_EQ(LastBox(), T("StrWrongFile"));
    // A cancel says nothing.
    messages.shown.clear();
    // An empty path makes the dialog return no choice. Both import and export must then return
    // false and show no box.
    Choose(QString());
    EXPECT_FALSE(h.page->ImportIr());
    EXPECT_FALSE(h.page->ExportIr());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(h.window->CurrentIrName, name);
}

// An IR of more points than any IR file holds (2^20) is refused with its own
// message, from an IR file or from the spectrum of time samples, and the
// current IR stays.
TEST_F(IrFilesTest, AnIrLongerThanAnyFileHoldsIsRefused)
{
    MeasureHarness& h = Open();
    const IrFileRead before = CurrentIr();
    const QString name = h.window->CurrentIrName;
    const size_t given = h.engine.given.size();
    // 2^20 + 1 = 1048577 points, one more than the message's limit.
    const size_t points = (size_t{1} << 20) + 1;
    // Format 2 little-endian, the count minus 1, then three arrays of doubles at 24 bytes a point
    // (about 25 MB of zeros), then a name length of 0.
    const QString air = Write(QStringLiteral("Long.air"), QByteArray::fromHex("0200") + Int32(static_cast<int32_t>(points - 1)) +
                                                             QByteArray(static_cast<qsizetype>(points * 24), '\0') +
                                                             QByteArray::fromHex("0000"));
    // The .irw file itself is short. Its length fault comes only from the scripted spectrum below,
    // which returns 2^20 + 1 points for any samples.
    const QString irw = Write(QStringLiteral("Short.irw"), Int32(1023) + Doubles(std::vector<double>(1024, 0.0)));
    h.engine.spectrum = [points](const std::vector<double>&) -> std::optional<IrResponse> {
        const std::vector<double> zeros(points, 0.0);
        return IrResponse{zeros, zeros, zeros, QString()};
    };
    const struct {
        QString file;
        int filter;
    } cases[] = {{air, 3}, {irw, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        messages.shown.clear();
        Choose(c.file, c.filter);
        EXPECT_FALSE(h.page->ImportIr());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(LastBox(), T("StrIrTooLong"));
        EXPECT_EQ(h.window->CurrentIrName, name);
        EXPECT_EQ(CurrentIr().ir.magnitude, before.ir.magnitude);
        EXPECT_EQ(h.engine.given.size(), given);
    }
}

// Samples near the largest double overflow any spectrum: a spectrum that is
// not all finite numbers is refused with its own message, and nothing of the
// current IR changes, whatever the conversion gives: the engine's own, or one
// that hands back an infinity or a NaN.
TEST_F(IrFilesTest, ASpectrumThatIsNotFiniteIsRefused)
{
    MeasureHarness& h = Open();
    const IrFileRead before = CurrentIr();
    const QString name = h.window->CurrentIrName;
    const size_t given = h.engine.given.size();
    std::vector<double> loud(1024, 0.0);
    // Two samples near the largest double, whose sum in a spectrum can overflow.
    loud[10] = 1.7e308;
    loud[11] = 1.7e308;
    const QString file = Write(QStringLiteral("Loud.irw"), Int32(1023) + Doubles(loud));
    // Each spoiled conversion changes the second value of the frequency (0), magnitude (1) or
    // phase (2) array. The rest stays a plausible two-point response.
    const auto spoiled = [](size_t array, double value) {
        return [array, value](const std::vector<double>&) -> std::optional<IrResponse> {
            IrResponse ir;
            ir.frequency = {0.0, 24000.0};
            ir.magnitude = {-3.0, -6.0};
            ir.phase = {0.0, 90.0};
            (array == 0 ? ir.frequency : array == 1 ? ir.magnitude : ir.phase)[1] = value;
            return ir;
        };
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::function<std::optional<IrResponse>(const std::vector<double>&)> spectrum;
        bool ownMessage;  // false: the engine may refuse the samples itself
    } cases[] = {
        {"the engine's conversion",
         [](const std::vector<double>& samples) -> std::optional<IrResponse> {
             IrResponse ir;
             // A real conversion at 48 kHz. It may refuse the loud samples itself, so either
             // message is accepted for this case.
             if (!aeq::IrToSpectrum(samples, 48000.0, ir.frequency, ir.magnitude, ir.phase))
                 return std::nullopt;
             return ir;
         },
         false},
        {"an infinite frequency", spoiled(0, inf), true},
        {"an infinite magnitude", spoiled(1, inf), true},
        {"a negative infinite magnitude", spoiled(1, -inf), true},
        {"a NaN phase", spoiled(2, nan), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.engine.spectrum = c.spectrum;
        messages.shown.clear();
        Choose(file, 2);
        EXPECT_FALSE(h.page->ImportIr());
        ASSERT_EQ(messages.shown.size(), 1);
        if (c.ownMessage)
            EXPECT_EQ(LastBox(), T("StrIrNotFinite"));
        else
            EXPECT_TRUE(LastBox() == T("StrIrNotFinite") || LastBox() == T("StrWrongFile")) << LastBox().toStdString();
        EXPECT_EQ(messages.shown.back().title, T("StrERROR"));
        EXPECT_EQ(h.window->CurrentIrName, name);
        EXPECT_EQ(CurrentIr().ir.magnitude, before.ir.magnitude);
        EXPECT_EQ(h.engine.given.size(), given);
    }

    // Samples near the largest float are no fault: their spectrum is exact.
    h.engine.spectrum = nullptr;
    messages.shown.clear();
    // 3e38 is just below the largest float, about 3.4e38, but far inside the range of a double.
    loud[10] = loud[11] = 3e38;
    Choose(Write(QStringLiteral("NearFloatLimit.irw"), Int32(1023) + Doubles(loud)), 2);
    ASSERT_TRUE(h.page->ImportIr()) << LastBox().toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    const IrResponse& ir = CurrentIr().ir;
    ASSERT_FALSE(ir.magnitude.empty());
    EXPECT_TRUE(std::all_of(ir.magnitude.begin(), ir.magnitude.end(), [](double v) { return std::isfinite(v); }));
}

TEST_F(IrFilesTest, ExportRoundTripAndTheIrAcrossARestart)
{
    MeasureHarness& h = Open();
    // Two header lines and two rows, imported first so there is a current IR to export.
    Choose(Write(QStringLiteral("Table.txt"), "h\r\nh\r\n100\t-3\t10\r\n200\t-4\t20\r\n"));
    ASSERT_TRUE(h.page->ImportIr());
    const IrFileRead imported = CurrentIr();

    const QString out = dir.filePath(QStringLiteral("Exported.air"));
    Choose(out);
    // The export renames the current IR after the written file's title, Exported.
    ASSERT_TRUE(h.page->ExportIr());
    EXPECT_FALSE(dialogs.back().filter.contains(QStringLiteral("Irw"))) << "the export offers .air only";
    EXPECT_TRUE(dialogs.back().save);
    EXPECT_EQ(h.window->CurrentIrName, QStringLiteral("Exported"));
    EXPECT_EQ(h.window->Form().LabelImportExportIR->Caption(), QStringLiteral("Exported"));
    // Filter 3 reads the exported file back as .air, and it must give the same three arrays.
    Choose(out, 3);
    ASSERT_TRUE(h.page->ImportIr());
    const IrFileRead back = CurrentIr();
    EXPECT_EQ(back.ir.frequency, imported.ir.frequency);
    EXPECT_EQ(back.ir.magnitude, imported.ir.magnitude);
    EXPECT_EQ(back.ir.phase, imported.ir.phase);
    EXPECT_EQ(back.ir.name, QStringLiteral("Exported"));

    // A write that fails keeps the name.
    messages.shown.clear();
    // The folder does not exist, so the write fails and the name stays Exported.
    Choose(dir.filePath(QStringLiteral("no/such/folder/Out.air")));
    EXPECT_FALSE(h.page->ExportIr());
    EXPECT_EQ(LastBox(), T("StrWrongFile"));
    EXPECT_EQ(h.window->CurrentIrName, QStringLiteral("Exported"));

    // A restart gives the engine the same IR and shows its name.
    harness.reset();
    MeasureHarness& again = Open();
    ASSERT_FALSE(again.engine.given.empty());
    EXPECT_EQ(again.engine.given.front().frequency, imported.ir.frequency);
    EXPECT_EQ(again.engine.given.front().magnitude, imported.ir.magnitude);
    EXPECT_EQ(again.window->CurrentIrName, QStringLiteral("Exported"));
    EXPECT_EQ(again.window->Form().LabelImportExportIR->Caption(), QStringLiteral("Exported"));
}

// ---- pictures -------------------------------------------------------------------------------------

TEST_F(MeasurePageTest, Pictures)
{
    // Each language gets a fresh start through Open. The window is dropped at the end of each
    // pass.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        MeasureHarness& h = Open(QuietCard(), language);
        h.drive = [](QDialog& d) { dynamic_cast<FrmMeasure&>(d).StartClick(); };
        h.page->UCBtnAsioClick(0);
        ASSERT_TRUE(h.page->MeasureSucceeded());
        ASSERT_TRUE(WaitUntil([&] { return h.IrOnTheMeasurePlots(); }, 30000));
        // Two sets of plot kinds, one picture each: kinds 0, 1, 2 first, then 3, 4, 1.
        const std::array<std::array<int, 3>, 2> kinds{{{0, 1, 2}, {3, 4, 1}}};
        for (size_t set = 0; set < kinds.size(); ++set) {
            for (int i = 0; i < 3; ++i)
                h.window->Form().UCPlotMis[static_cast<size_t>(i)]->MenuPlotType(kinds[set][static_cast<size_t>(i)]);
            QApplication::processEvents();
            // For example, measure_page_0_en.png for the first set in language 0.
            h.window->grab().save(PictureFolder() + QStringLiteral("/measure_page_%1").arg(set) + suffix);
        }
        // Both windows while they run.
        LoopbackSetup live = QuietCard(true);
        // Real time with half gain, so the dialogs can be captured mid-run with a level below full
        // scale.
        live.impulseResponse = {0.5f};
        h.loopback->SetSetup(live);
        h.drive = [&](QDialog& d) {
            auto& m = dynamic_cast<FrmMeasure&>(d);
            m.StartClick();
            // The wait's result is not checked: the picture is saved once the bar passes 30 or the
            // 5 s run out.
            WaitUntil([&] { return m.ProgressBar2()->value() > 30; }, 5000);
            d.grab().save(PictureFolder() + QStringLiteral("/measure_window") + suffix);
            d.close();
        };
        h.page->UCBtnAsioClick(0);
        h.drive = [&](QDialog& d) {
            auto& t = dynamic_cast<FrmTestMic&>(d);
            d.grab().save(PictureFolder() + QStringLiteral("/mic_test_idle") + suffix);
            t.BtnClick(1);
            // The microphone test's picture while it runs, after the idle one taken before it
            // starts.
            WaitUntil([&] { return t.ProgressBar1()->value() > 30; }, 5000);
            d.grab().save(PictureFolder() + QStringLiteral("/mic_test_window") + suffix);
            d.close();
        };
        h.page->UCBtnAsioClick(1);
        harness.reset();
    }
}

} // namespace
} // namespace olvo::wizard::test
