// The wizard and the main program end to end on loopback: the main
// program's real wizard server and link with the device emulator behind
// them, and the wizard's real client, device session and upload on a thread
// of their own (each side blocks while it waits for the other).
#include "support/SessionTestAccess.h"
#include "WizardFixture.h"

#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "platform/WizardServer.h"
#include "shell/EmulatedLanDevice.h"
#include "shell/HandOffFile.h"
#include "shell/ProcessorContext.h"
#include "shell/WizardLink.h"
#include "support/DeviceEmulator.h"
#include "support/RecordedWizardView.h"
#include "support/WizardTestClient.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace olvo::wizard::test {
namespace {

// The emulated device sits at this slot of the main program's session; the token, the hand-off
// file and the link checks all name it.
constexpr int kSlot = 2;
// Parameter tables count outputs from channel 4, so every Elem and Word call below uses kChannel -
// 4, which is 1.
constexpr int kChannel = 5;  // output 2
// The emulator answers as this address, and SetUp adds the LAN device under the same one so that
// frames reach it.
constexpr uint8_t kAddress = 5;

using olvo::test::WaitUntil;

// The wizard's side on its own thread: its context lives there, and every
// task runs there while this thread keeps serving the main program.
class WizardThread {
public:
    // The worker is moved before the thread starts, so the tasks Run posts execute on thread_. The
    // context is made inside Run so it belongs to that thread, and LinkEnded is tied to worker_ so
    // its slot sets ended_ there as well.
    WizardThread(const QString& base, const QByteArray& token)
    {
        worker_.moveToThread(&thread_);
        thread_.start();
        Run([&] {
            context_ = std::make_unique<WizardContext>(PathsFor(base), WizardSettings{.answerTimeoutMs = 5000});
            context_->client.SetToken(token);
            QObject::connect(&context_->linkClient, &LinkClient::LinkEnded, &worker_, [this] { ended_ = true; });
        });
    }
    // The context is destroyed on its own thread first; only then is the thread told to quit and
    // joined, so none of its objects are torn down from the test thread.
    ~WizardThread()
    {
        Run([&] { context_.reset(); });
        thread_.quit();
        thread_.wait();
    }

    // Posts task to the worker's thread and polls done from the calling thread for up to 30 s. It
    // calls meanwhile on each poll, so this side can act, for example by closing the link, while
    // the task is still blocked.
    void Run(const std::function<void()>& task, const std::function<void()>& meanwhile = {})
    {
        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(&worker_, [&] {
            task();
            done = true;
        });
        WaitUntil(
            [&] {
                if (meanwhile) {
                    meanwhile();
                }
                return done.load();
            },
            30000);
        // A fatal failure here leaves only Run, because gtest assertions return from the function
        // they are in; the test itself goes on.
        ASSERT_TRUE(done.load());
    }

    WizardContext& Context() { return *context_; }
    bool Ended() const { return ended_; }

private:
    QThread thread_;
    QObject worker_;
    std::unique_ptr<WizardContext> context_;
    // Atomic because the wizard thread writes it and the test thread reads it through Ended.
    std::atomic<bool> ended_ = false;
};

class WizardEndToEnd : public ::testing::Test {
protected:
    // The device and its editor state exist before the server starts. The port reaches the shell
    // and the link is attached before any wizard is started. The language file goes into the same
    // temporary folder the wizard reads.
    void SetUp() override
    {
        olvo::test::AddEmulatedLanDevice(main, emulator, kSlot, kAddress, 4);
        olvo::test::Access(main.session).Devices()[kSlot].EditorOpen = true;
        olvo::test::Access(main.session).Devices()[kSlot].Name = "FOH LEFT";
        main.view.SetEditorChannel(kSlot, kChannel);
        // The FIR upload test expects exactly one confirmation while this crossover mode is set on
        // output 2.
        olvo::test::Access(main.session).Images().Parameters(kSlot).Elem(param::OutputXoverMode, kChannel - 4) = 2;
        // A port above zero shows that the server listens; the hand-off file passes this port to
        // the wizard.
        port = server.Start(kWizardClients);
        ASSERT_GT(port, 0);
        main.shell.wizardServerPort = port;
        link.Attach(&server);
        QFile language(dir.filePath(QStringLiteral("OlvoLanguagesAeq.ini")));
        ASSERT_TRUE(language.open(QIODevice::WriteOnly));
        language.write(ShippedWizardLanguageFile());
    }

    // The main program's start of the wizard: its hand-off file and token;
    // the wizard reads the file and connects.
    std::unique_ptr<WizardThread> StartWizard(const QByteArray& presented = {})
    {
        // The token is issued before the hand-off is written and the wizard started, as the main
        // program does when it launches it.
        const QByteArray token = link.IssueToken(kSlot);
        // The hand-off file is written under Bin, so the folder has to exist first.
        EXPECT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Bin")));
        EXPECT_TRUE(link.WriteWizardHandoff(kSlot, kChannel));
        // A non-empty presented token replaces the issued one; this is how the refused-token test
        // offers a wrong one.
        auto wizard = std::make_unique<WizardThread>(dir.path(), presented.isEmpty() ? token : presented);
        bool connected = false;
        wizard->Run([&] {
            WizardContext& c = wizard->Context();
            // ReadHandOff fills c.link.serverPort, so it must run first; the && skips the
            // connection when the file cannot be read.
            connected = c.ReadHandOff() && c.linkClient.ConnectToServer(c.link.serverPort);
        });
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(connected);
        return wizard;
    }

    QTemporaryDir dir;
    olvo::test::FakeServices services;
    olvo::test::DeviceEmulator emulator{olvo::test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ProcessorContext main{dir.path()};
    WizardServer server;
    olvo::test::RecordedWizardView shown;
    WizardLink link{main, shown.view};
    int port = 0;
};

TEST_F(WizardEndToEnd, TheWizardSaysHelloWithItsTokenAndItsDeviceCommandsReachTheDevice)
{
    std::unique_ptr<WizardThread> wizard = StartWizard();
    // The wizard deletes the hand-off file once it has read it.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Bin/bin.ini")))) << "read once, gone";
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }));
    EXPECT_EQ(main.shell.wizardDevice, kSlot);
    EXPECT_TRUE(shown.Told("linked " + std::to_string(kSlot))) << "the editor's wizard button shows the link";

    // 0x42 in the first status byte is a marker: finding it in the wizard's reply shows the answer
    // came from the emulator.
    std::array<uint8_t, 64> status{};
    status[0] = 0x42;
    emulator.SetStatus(0, status);
    int result = -2;
    uint8_t first = 0;
    wizard->Run([&] {
        WizardContext& c = wizard->Context();
        EXPECT_EQ(c.link.device, kSlot);
        EXPECT_EQ(c.link.channel, kChannel);
        EXPECT_EQ(c.Device().Name, "FOH LEFT");
        result = c.ForwardDeviceCommand(kCmdStatus, DeviceParams{});
        // Byte 4 of the reply is where the test expects status[0].
        first = c.session.LastReply()[4];
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(first, 0x42) << "the device's own answer came back";
    ASSERT_FALSE(emulator.Frames().empty());
    EXPECT_EQ(emulator.Frames().back().command, kCmdStatus);
}

TEST_F(WizardEndToEnd, ANotificationIsAnsweredOnceAndAnOlderNumberIsDropped)
{
    std::unique_ptr<WizardThread> wizard = StartWizard();
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }));
    // The device changed on the main side: a new hand-off file, then the notification.
    olvo::test::Access(main.session).Images().Parameters(kSlot).Elem(param::OutputXoverMode, kChannel - 4) = 3;
    // A changed value in the main image plus a fresh hand-off file lets the test see whether the
    // notification made the wizard read the file again.
    ASSERT_TRUE(link.WriteWizardHandoff(kSlot, kChannel));
    EXPECT_TRUE(link.NotifyWizardClient(kSlot, 0x90, 35, 1));
    // This is the main program's record of the answer the wizard sent back for the notification.
    EXPECT_EQ(link.LinkReplyBuffer(), QByteArray::fromHex("029023000001"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Bin/bin.ini"))));
    bool refresh = false;
    int mode = -1;
    wizard->Run([&] {
        // Events are processed on the wizard's thread so its link client handles the queued
        // notification before the flags are read.
        QCoreApplication::processEvents();
        refresh = wizard->Context().linkClient.Notify().refreshPending;
        mode = wizard->Context().Parameters().Elem(param::OutputXoverMode, kChannel - 4);
        // The flags are cleared so the second part can tell whether refreshPending is set again.
        wizard->Context().linkClient.Notify() = NotifyFlags{};
    });
    EXPECT_TRUE(refresh);
    EXPECT_EQ(mode, 3);

    // An envelope numbered below the last one is dropped: no answer, no read.
    ASSERT_TRUE(link.WriteWizardHandoff(kSlot, kChannel));
    // The envelope carries number 1 again, no higher than the last one handled, so the client is
    // expected to drop it.
    ASSERT_TRUE(server.Send(0, EncodeEnvelope({EnvelopeKind::Notify, 1, QByteArray::fromHex("029023000001")})));
    double last = 0;
    wizard->Run([&] {
        // Waits 200 ms on the wizard's thread, giving the dropped envelope time to arrive and be
        // ignored.
        WaitUntil([] { return false; }, 200);
        last = wizard->Context().linkClient.LastNotifyNumber();
        refresh = wizard->Context().linkClient.Notify().refreshPending;
    });
    EXPECT_EQ(last, 1);
    EXPECT_FALSE(refresh);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Bin/bin.ini")))) << "not read";
}

TEST_F(WizardEndToEnd, FirAndPeqUploadsLandInTheChannel)
{
    std::unique_ptr<WizardThread> wizard = StartWizard();
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }));
    CorrectionSource design;
    // 512 taps: 1.0 and then a decaying tail, so the block is not one repeated value.
    for (int t = 0; t < 512; ++t) {
        design.taps.push_back(t == 0 ? 1.0 : 0.5 * std::exp(-0.05 * t));
    }
    design.iir.freq = {1000, 8000};
    // The gain code goes through raw and is compared raw on the main side.
    design.iir.gain = {20, 0x80 | 12};
    design.iir.q = {10, 30};
    UploadOutcome outcome{};
    int confirmations = 0;
    wizard->Run([&] {
        WizardContext& c = wizard->Context();
        // The confirmation counts its calls and always answers yes.
        outcome = UploadAeqToDevice(c.Upload([&confirmations] { return ++confirmations > 0; }), kCorrectionFirIir,
                                    design, false, false);
    });
    EXPECT_EQ(outcome, UploadOutcome::Stored);
    EXPECT_EQ(confirmations, 1) << "the output's FIR crossover is replaced only after a yes";
    const std::optional<QByteArray> block = FirUploadData(design.taps);
    ASSERT_TRUE(block);
    // The emulator's memory at the channel's FIR address must match, byte for byte, the block
    // FirUploadData makes from the same taps.
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(kChannel), kFirBytes),
              std::vector<uint8_t>(block->begin(), block->end()));
    const ParameterRecord& p = main.session.Parameters(kSlot);
    // Band 1 is read from the main program's record and band 0 from the wizard's own, so both
    // images are checked.
    EXPECT_EQ(p.Word(param::OutputPeqFreqHigh, param::OutputPeqFreqLow, kChannel - 4, 1), 8000);
    EXPECT_EQ(p.Cell(param::OutputPeqGain, kChannel - 4, 1), 0x80 | 12);
    bool flagged = false;
    int freq = 0;
    wizard->Run([&] {
        const ParameterRecord& q = wizard->Context().Parameters();
        flagged = q.Elem(param::FirOriginFlag, 0) == 1;
        freq = q.Word(param::OutputPeqFreqHigh, param::OutputPeqFreqLow, kChannel - 4, 0);
    });
    EXPECT_TRUE(flagged);
    EXPECT_EQ(freq, 1000) << "the wizard's image took the bands";
}

TEST_F(WizardEndToEnd, ALockedChannelRefusesAndADroppedLinkStoresNothing)
{
    olvo::test::Access(main.session).Images().Settings(kSlot).At(SettingsFieldId::UserLockMask, 1) = 0x08;  // output EQ
    std::unique_ptr<WizardThread> wizard = StartWizard();
    ASSERT_TRUE(WaitUntil([this] { return main.shell.wizardLinked; }));
    CorrectionSource design;
    design.taps = {1.0};
    design.iir.freq = {1000};
    design.iir.gain = {20};
    design.iir.q = {10};
    // Frames are counted beforehand, so a refused upload shows as no new frame.
    const size_t framesBefore = emulator.Frames().size();
    UploadOutcome outcome{};
    wizard->Run([&] {
        outcome = UploadAeqToDevice(wizard->Context().Upload([] { return true; }), kCorrectionFirIir, design, false,
                                    false);
    });
    EXPECT_EQ(outcome, UploadOutcome::Locked);
    EXPECT_EQ(emulator.Frames().size(), framesBefore);
    // The lock is reported to the user as a box.
    ASSERT_FALSE(services.messages.shown.isEmpty());

    // Unlocked, but the link drops while the user confirms.
    olvo::test::Access(main.session).Images().Settings(kSlot).At(SettingsFieldId::UserLockMask, 1) = 0;
    std::atomic<bool> drop = false;
    bool stored = true;
    wizard->Run(
        [&] {
            WizardContext& c = wizard->Context();
            // The confirmation sets drop and then blocks for up to 3 s until the client sees the
            // link gone, so the upload resumes on a dead link.
            outcome = UploadAeqToDevice(c.Upload([&] {
                                            drop = true;
                                            WaitUntil([&c] { return !c.client.IsConnected(); }, 3000);
                                            return true;
                                        }),
                                        kCorrectionFirIir, design, false, false);
            // Either flag would show that something was recorded as stored on the wizard's side.
            stored = c.Parameters().Elem(param::FirOriginFlag, 0) == 1 || c.upload.aeqUploaded;
        },
        [&] {
            // exchange(false) makes the close happen once, on the first poll after drop is set.
            if (drop.exchange(false)) {
                server.Close(0);
            }
        });
    EXPECT_EQ(outcome, UploadOutcome::NotStored);
    EXPECT_FALSE(stored);
    EXPECT_TRUE(WaitUntil([&wizard] { return wizard->Ended(); })) << "the wizard ends with its link";
}

TEST_F(WizardEndToEnd, WithoutTheTokenTheWizardIsNotServed)
{
    // A token of the right length filled with 'x' is one the link never issued.
    std::unique_ptr<WizardThread> wizard = StartWizard(QByteArray(kWizardTokenBytes, 'x'));
    bool answered = true;
    wizard->Run([&] { answered = wizard->Context().linkClient.SendLinkCommand(kSlot, 0x90, 36, 0, kChannel); });
    EXPECT_FALSE(answered);
    EXPECT_FALSE(main.shell.wizardLinked);
    EXPECT_TRUE(WaitUntil([&wizard] { return wizard->Ended(); }));
    EXPECT_TRUE(emulator.Frames().empty() || emulator.Frames().back().command != 21);
}

TEST_F(WizardEndToEnd, AHandOffFileIsGoneAfterAGoodAndABadRead)
{
    std::unique_ptr<WizardThread> wizard = StartWizard();
    // The good read in StartWizard already removed this file; the bad one is written in its place.
    const QString path = dir.filePath(QStringLiteral("Bin/bin.ini"));
    EXPECT_FALSE(QFile::exists(path));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a hand-off file");
    bad.close();
    bool read = true;
    wizard->Run([&] { read = wizard->Context().ReadHandOff(); });
    EXPECT_FALSE(read);
    // The unreadable file is removed even though the read failed.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace olvo::wizard::test
