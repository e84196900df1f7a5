// The wizard link end to end on loopback: the real server and wizard link,
// a test client speaking the wizard's side, and the device emulator behind
// the real request routine.
#include "shell/WizardLink.h"

#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "platform/WizardServer.h"
#include "shell/HandOffFile.h"
#include "shell/ProcessorContext.h"
#include "shell/EmulatedLanDevice.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "support/WizardTestClient.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace olvo {
namespace {

// Runs the wizard link over loopback: a real WizardServer on a free port, the real WizardLink
// attached to it, a test client speaking the wizard's side, and an emulated LAN device in slot 2
// behind the shell's request routine. Bytes, Wrapped and Upload build request frames by hand so
// each test can check answers byte by byte. A client must first say hello with the token
// IssueToken gave for the slot. Only after that does the link forward requests, send notifications
// and take uploads that change both device memory and the session images. The tests cover refusal,
// pass-through, uploads, notifications, wizard start-up and a flood of idle connections.
constexpr int kSlot = 2;
constexpr uint8_t kAddress = 5;
// Idle time-out handed to the server; the notification test also waits 300 ms past it to show an
// admitted wizard is not dropped.
constexpr int kIdleMs = 1000;

// Each int is narrowed to one byte, so a value above 255 keeps only its low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

// A code-13 request carrying a device command with its parameter bytes.
QByteArray Wrapped(int device, uint8_t command, int answerLength, const QByteArray& bytes)
{
    // Builds a 12-byte head in which bytes 6 and 7 carry the expected answer length big-endian and
    // the wrapped frame's address byte is left 0. Bytes 3 and 4 are filled in below with the size
    // after the first eight bytes. Example: a status request with eight zero bytes is 12 + 8 + 1 =
    // 21 bytes, so bytes 3 and 4 become 0 and 13.
    QByteArray f = Bytes({device, 0x90, 13, 0, 0, 7, answerLength >> 8, answerLength & 0xFF, 0xF0, 0x90, 0, command});
    f.append(bytes);
    f.append('\xF7');
    f[3] = static_cast<char>((f.size() - 8) >> 8);
    f[4] = static_cast<char>((f.size() - 8) & 0xFF);
    return f;
}

QByteArray Upload(uint8_t code, const QByteArray& data)
{
    // Six-byte head with the data length big-endian in bytes 3 and 4; for ten data bytes they are
    // 0 and 10.
    QByteArray f = Bytes({kSlot, 0x90, code, static_cast<int>(data.size() >> 8), static_cast<int>(data.size() & 0xFF), 0});
    return f + data;
}

using test::WaitUntil;

class WizardLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::AddEmulatedLanDevice(context, emulator, kSlot, kAddress, 4);
        // Opens the slot's editor on channel 5, the value later checked as wizardChannel and in
        // the hand-off file.
        test::Access(context.session).Devices()[kSlot].EditorOpen = true;
        context.view.SetEditorChannel(kSlot, 5);

        server.SetIdleTimeout(kIdleMs);
        // Start takes the client slot count and returns the listening port, which must be positive
        // for the tests to connect.
        port = server.Start(kWizardClients);
        ASSERT_GT(port, 0);
        context.shell.wizardServerPort = port;
        link.Attach(&server);
        // Records each slot whose wizard button the link releases, checked once a linked wizard
        // disconnects.
        view.wizardButtonReleased = [this](int slot) { released.push_back(slot); };
    }

    // A client that said hello with the right token for the device.
    void Open(test::WizardTestClient& client)
    {
        ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
        client.SendHello(kSlot, token);
        // Waits until the shell reports the link, so every test starts from an admitted client
        // before sending requests.
        ASSERT_TRUE(WaitUntil([this] { return context.shell.wizardLinked; }));
    }

    QTemporaryDir dir;
    test::FakeServices services;
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ProcessorContext context{dir.path()};
    WizardServer server;
    WizardLinkView view;
    // Declared after context and view, which it takes, and before token, whose initializer calls
    // it; the declaration order is what makes these initializers valid.
    WizardLink link{context, view};
    int port = 0;
    QByteArray token = link.IssueToken(kSlot);
    std::vector<int> released;
};

TEST_F(WizardLinkTest, AClientWithoutTheTokenGetsNothing)
{
    // In each case the server must close the connection without answering and the shell must stay
    // unlinked. The cut-short token is the first 16 bytes of the right one, and the last case
    // presents the right token but for slot 3.
    struct Case {
        const char* name;
        bool hello;
        int device;
        QByteArray token;
    } cases[] = {
        {"a request before any hello", false, kSlot, {}},
        {"a wrong token", true, kSlot, QByteArray(kWizardTokenBytes, 'x')},
        {"the token cut short", true, kSlot, token.left(16)},
        {"the right token for another device", true, 3, token},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WizardTestClient client;
        ASSERT_TRUE(client.Connect(static_cast<uint16_t>(port)));
        if (c.hello) {
            client.SendHello(c.device, c.token);
        }
        EXPECT_FALSE(client.Request(Wrapped(kSlot, kCmdStatus, 77, QByteArray(8, '\0')), 1, 1500));
        EXPECT_TRUE(client.WaitClosed(3000));
        EXPECT_FALSE(context.shell.wizardLinked);
    }
    // Across all four cases no frame reached the emulator.
    EXPECT_TRUE(emulator.Frames().empty());
}

TEST_F(WizardLinkTest, DeviceCommandsPassThroughToTheServedDeviceOnly)
{
    std::array<uint8_t, 64> status{};
    for (size_t i = 0; i < status.size(); ++i) {
        status[i] = static_cast<uint8_t>(100 + i);
    }
    emulator.SetStatus(0, status);
    test::WizardTestClient client;
    Open(client);
    EXPECT_EQ(context.shell.wizardDevice, kSlot);
    EXPECT_EQ(context.shell.wizardChannel, 5);

    // Answer layout traced from the checks: bytes 0 to 4 echo the request, byte 5 is 1 for success
    // and bytes 6 and 7 echo the answer length. The device's reply starts at byte 8 with its
    // address filled in, so status row 0 (100) sits at byte 12 and row 63 (163) at byte 75.
    const QByteArray request = Wrapped(kSlot, kCmdStatus, 77, QByteArray(8, '\0'));
    const std::optional<QByteArray> answer = client.Request(request);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 77);
    EXPECT_EQ(answer->left(5), request.left(5));
    EXPECT_EQ((*answer)[5], 1);
    EXPECT_EQ(answer->mid(6, 2), request.mid(6, 2));
    EXPECT_EQ(answer->mid(8, 4), Bytes({0xF0, 0x90, kAddress, 27}));
    EXPECT_EQ(static_cast<uint8_t>((*answer)[12]), 100);
    EXPECT_EQ(static_cast<uint8_t>((*answer)[75]), 163);
    ASSERT_EQ(emulator.Frames().size(), 1u);
    // The frame sent on carries kAddress where the wrapped request had 0.
    EXPECT_EQ(emulator.Frames()[0].bytes, (std::vector<uint8_t>{0xF0, 0x90, kAddress, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}));

    // A memory write carries exactly its data.
    const std::optional<QByteArray> written =
        client.Request(Wrapped(kSlot, kCmdWriteMemory, 13, Bytes({0x00, 0x07, 0xBA, 0x00, 0x03, 0xAA, 0xBB, 0xCC})));
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)[5], 1);
    // The parameters read as address 0x0007BA, length 3 and then the three data bytes, which the
    // memory check confirms.
    EXPECT_EQ(emulator.Memory(0, 0x07BA, 3), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

    // A repeated number is dropped, a short frame gets an empty answer, a
    // frame for another device none; none of them reaches a device.
    const size_t sent = emulator.Frames().size();
    // Resending the same status request goes unanswered within 500 ms; cutting it to 15 of its 21
    // bytes draws an empty answer.
    EXPECT_FALSE(client.Request(request, 2, 500));
    const std::optional<QByteArray> shortAnswer = client.Request(request.left(15));
    ASSERT_TRUE(shortAnswer);
    EXPECT_TRUE(shortAnswer->isEmpty());
    // The same request wrapped for device 3 gets no answer at all.
    EXPECT_FALSE(client.Request(Wrapped(3, kCmdStatus, 77, QByteArray(8, '\0')), 0, 500));
    EXPECT_EQ(emulator.Frames().size(), sent);

    // A failing device answers with byte 5 = 0 and no old reply bytes.
    emulator.SetFault(0, test::EmulatorFault::Silent);
    // Waits up to ten seconds for the silent device to time out; bytes 8 to 76, 69 in all, come
    // back zeroed.
    const std::optional<QByteArray> failed = client.Request(request, 0, 10000);
    ASSERT_TRUE(failed);
    EXPECT_EQ((*failed)[5], 0);
    EXPECT_EQ(failed->mid(8), QByteArray(69, '\0'));
}

TEST_F(WizardLinkTest, AnUnknownCodeIsReportedAndNotAnswered)
{
    test::WizardTestClient client;
    Open(client);
    // Code 40 gets no answer and shows one "Err Cmd" message through the fake message service.
    EXPECT_FALSE(client.Request(Bytes({kSlot, 0x90, 40, 0, 0, 0}), 0, 500));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Err Cmd"));
    // Enable requests of the wrong length get an empty answer.
    const std::optional<QByteArray> wrong = client.Request(Bytes({kSlot, 0x90, 30, 0, 0, 1, 9}));
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isEmpty());
}

TEST_F(WizardLinkTest, AFirUploadLandsInTheChannelOnTheDeviceAndInTheImage)
{
    // The spy counts ChannelFirChanged emissions from the session during the upload.
    QSignalSpy replaced(&context.session, &DeviceSession::ChannelFirChanged);
    test::WizardTestClient client;
    Open(client);
    UploadTaps taps{};
    for (size_t t = 0; t < taps.size(); ++t) {
        // A decaying cosine gives taps of varied sign and size for EncodeFirUploadBlock to encode.
        taps[t] = 0.5 * std::exp(-0.05 * static_cast<double>(t)) * std::cos(0.3 * static_cast<double>(t));
    }
    const std::vector<uint8_t> block = EncodeFirUploadBlock(taps);
    const std::optional<QByteArray> answer =
        client.Request(Upload(34, QByteArray(reinterpret_cast<const char*>(block.data()), kFirUploadBytes)));
    ASSERT_TRUE(answer);
    // The answer repeats the slot, 0x90 and code 34, carries length bytes 6 and 0, and ends with
    // 1.
    EXPECT_EQ(*answer, Bytes({kSlot, 0x90, 34, 6, 0, 1}));

    // The whole encoded block lands at channel 5's FIR address on device 0.
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(5), kFirBytes), block);
    for (int t = 0; t < kUploadTaps; ++t) {
        const size_t i = static_cast<size_t>(3 * t);
        // Each image tap is the big-endian 24-bit value of block bytes 3t to 3t + 2; for t = 1
        // that is bytes 3, 4 and 5.
        ASSERT_EQ(test::Access(context.session).Images().Work(kSlot).FirTap(t, 5), (block[i] << 16) | (block[i + 1] << 8) | block[i + 2]) << t;
    }
    // Output slot 1's 16-byte name field, its crossover kind byte and the origin flag are written
    // alongside the taps, and the work image gets the same name for channel 5.
    const uint32_t name = kProgramAddress + param::OutputFirNames.image + 16 * 1;
    const std::vector<uint8_t> expected = TextToFieldBytes("Quelta OUT", 16);
    EXPECT_EQ(emulator.Memory(0, name, 16), expected);
    EXPECT_EQ(emulator.Memory(0, kProgramAddress + param::OutputFirXoverKind.image + 1, 1), std::vector<uint8_t>{4});
    EXPECT_EQ(emulator.Memory(0, kProgramAddress + param::FirOriginFlag.image, 1), std::vector<uint8_t>{1});
    EXPECT_EQ(test::Access(context.session).Images().Work(kSlot).FirNames[5], "Quelta OUT");
    EXPECT_GE(replaced.count(), 1) << "the editor redraws from the session's signal";
}

TEST_F(WizardLinkTest, APeqUploadLandsInTheChannelAndTheEditorIsTold)
{
    // Moves the editor to channel 1 before linking, so the upload targets that channel.
    context.view.SetEditorChannel(kSlot, 1);
    QSignalSpy fields(&context.session, &DeviceSession::ParameterFieldChanged);
    test::WizardTestClient client;
    Open(client);
    const std::optional<QByteArray> answer =
        client.Request(Upload(33, Bytes({0, 0x03, 0xE8, 12, 36, 14, 0x1F, 0x40, 30, 0x80 | 20})));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Bytes({kSlot, 0x90, 33, 0, 10, 1}));
    const ParameterRecord& p = test::Access(context.session).Images().Parameters(kSlot);
    EXPECT_EQ(p.Word(param::InputPeqFreqHigh, param::InputPeqFreqLow, 1, 0), 1000);
    EXPECT_EQ(p.Cell(param::InputPeqGain, 1, 1), 0x80 | 20);
    std::vector<std::vector<uint8_t>> bands;
    for (const test::EmulatedFrame& f : emulator.Frames()) {
        if (f.command == 9) {
            bands.push_back(f.bytes);
        }
    }
    // Two command-9 frames reach the device; the second carries 0, 1, 1 followed by the upload's
    // last five bytes.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1], (std::vector<uint8_t>{0xF0, 0x90, kAddress, 9, 0, 1, 1, 14, 0x1F, 0x40, 30, 0x80 | 20, 0xF7}));
    EXPECT_EQ(emulator.Memory(0, kProgramAddress + param::FirOriginFlag.image, 1), std::vector<uint8_t>{1});
    EXPECT_GE(fields.count(), 10);

    // A length that does not match N changes nothing and is answered empty.
    const size_t sent = emulator.Frames().size();
    // The head declares five data bytes while six follow.
    const std::optional<QByteArray> wrong = client.Request(Upload(33, Bytes({1, 2, 3, 4, 5})) + '\0');
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isEmpty());
    EXPECT_EQ(emulator.Frames().size(), sent);
}

TEST_F(WizardLinkTest, NotificationsReachTheLinkedWizardAndTheLinkEndsWithIt)
{
    EXPECT_TRUE(link.NotifyWizardClient(kSlot, 0x90, 35, 1)) << "no wizard: nothing to tell";
    {
        test::WizardTestClient client;
        Open(client);
        EXPECT_FALSE(WaitUntil([this] { return !context.shell.wizardLinked; }, kIdleMs + 300))
            << "an admitted wizard outlives the idle time-out";
        EXPECT_TRUE(link.NotifyWizardClient(kSlot, 0x90, 35, 3));
        // The notification is kept as a six-byte frame with the value in its last byte.
        EXPECT_EQ(link.LinkReplyBuffer(), Bytes({kSlot, 0x90, 35, 0, 0, 3}));
        EXPECT_FALSE(link.NotifyWizardClient(kSlot, 0x90, 40, 0)) << "only the notification codes are sent";
        ASSERT_EQ(client.Notifications().size(), 1u);
    }
    // Leaving the block destroys the client; the link then ends, resets the wizard device and the
    // slot's linked flag, and releases the slot's wizard button exactly once.
    EXPECT_TRUE(WaitUntil([this] { return !context.shell.wizardLinked; }));
    EXPECT_EQ(context.shell.wizardDevice, 0);
    EXPECT_EQ(context.shell.wizardClientLinked[kSlot], 0);
    EXPECT_EQ(released, std::vector<int>{kSlot});
}

TEST_F(WizardLinkTest, NotificationNumbersRiseOnAConnectionAndStartAgainAtTheHello)
{
    // Each of two connections sees notification numbers 1, 2 and 3, so the count restarts at each
    // hello. A fresh token is issued after the first link ends and is used for the second hello.
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        {
            test::WizardTestClient client;
            Open(client);
            for (uint8_t value = 0; value < 3; ++value) {
                ASSERT_TRUE(link.NotifyWizardClient(kSlot, 0x90, 35, value));
            }
            EXPECT_EQ(client.NotificationNumbers(), (std::vector<uint32_t>{1, 2, 3}));
        }
        ASSERT_TRUE(WaitUntil([this] { return !context.shell.wizardLinked; }));
        token = link.IssueToken(kSlot);
    }
}

TEST_F(WizardLinkTest, TheWizardStartsFromTheProgramFoldersBinWithItsArgumentsAndToken)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Bin")));
    // With Bin present but no program in it, start-up fails and writes no bin.ini.
    EXPECT_FALSE(link.StartWizard(kSlot)) << "no wizard program";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Bin/bin.ini"))));

    const QString out = dir.filePath(QStringLiteral("started.txt"));
    QFile script(dir.filePath(QStringLiteral("Bin/Tiralo")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first two arguments and the OLVO_WIZARD_TOKEN environment value to a
    // temporary file and renames it, so the polling loop below never reads a half-written file.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s %s %s' \"$1\" \"$2\" \"$OLVO_WIZARD_TOKEN\" > '%1.tmp'\n"
                                "mv '%1.tmp' '%1'\n")
                     .arg(out)
                     .toUtf8());
    script.close();
    // Without the owner execute bit the program could not be started.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    ASSERT_TRUE(link.StartWizard(kSlot));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(out) && timer.elapsed() < 5000) {
        QThread::msleep(10);
    }
    QFile started(out);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const QList<QByteArray> words = started.readAll().split(' ');
    ASSERT_EQ(words.size(), 3);
    // Arguments arrive as the slot, 2, then the server port; the token comes as hex, two
    // characters per byte.
    EXPECT_EQ(words[0], "2");
    EXPECT_EQ(words[1].toInt(), port);
    EXPECT_EQ(words[2].size(), 2 * kWizardTokenBytes);

    QFile handOff(dir.filePath(QStringLiteral("Bin/bin.ini")));
    ASSERT_TRUE(handOff.open(QIODevice::ReadOnly));
    // bin.ini must decode to the same slot, channel 5 and port that the program was given.
    const std::optional<HandOffContent> content = DecodeHandOffFile(handOff.readAll());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->device, kSlot);
    EXPECT_EQ(content->channel, 5);
    EXPECT_EQ(content->port, port);

    // The token handed to the wizard opens the link; the one before no longer does.
    token = QByteArray::fromHex(words[2]);
    test::WizardTestClient client;
    Open(client);
}

// A local program that keeps reopening idle connections, more than the
// server has slots, must not lock the wizard out: the newcomer pushes out the
// oldest connection that never presented the token, and a connection that
// says nothing valid goes after about a second.
TEST_F(WizardLinkTest, TheWizardIsServedWhileIdleConnectionsFloodTheServer)
{
    // More idle connections than the server has slots, each reopened as soon
    // as the server lets it go.
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    // The thread keeps kWizardClients + 5 connections that never send anything, opening a new one
    // in any empty place on every pass.
    std::thread attacker([&] {
        const auto open = [&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                ++opened;
                return fd;
            }
            if (fd >= 0) {
                ::close(fd);
            }
            return -1;
        };
        std::vector<pollfd> idle(static_cast<size_t>(kWizardClients) + 5, pollfd{-1, POLLIN, 0});
        while (!stop) {
            for (pollfd& p : idle) {
                if (p.fd < 0) {
                    p.fd = open();
                }
            }
            ::poll(idle.data(), idle.size(), 1);
            for (pollfd& p : idle) {
                char byte = 0;
                if (p.fd >= 0 && p.revents != 0 && ::recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                    ::close(p.fd);  // the server let it go: come back at once
                    p.fd = -1;
                }
            }
        }
        for (const pollfd& p : idle) {
            if (p.fd >= 0) {
                ::close(p.fd);
            }
        }
    });
    // The flood fills every slot before the wizard comes.
    EXPECT_TRUE(WaitUntil([&] { return opened > kWizardClients + 7; }, 5000));

    const QByteArray request = Wrapped(kSlot, kCmdStatus, 77, QByteArray(8, '\0'));
    // Five times in a row the wizard must still link and get a full 77-byte answer with byte 5 = 1
    // while the flood goes on.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        test::WizardTestClient client;
        Open(client);
        const std::optional<QByteArray> answer = client.Request(request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->size(), 77);
        EXPECT_EQ((*answer)[5], 1);
    }
    // Stops the flooding thread, which closes every connection it still holds before join returns.
    stop = true;
    attacker.join();
}

} // namespace
} // namespace olvo
