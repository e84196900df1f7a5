// The wizard's link requests: frames as the main program expects them, the
// notification filter and its echo, and uploads that end in their failure
// path when the server misbehaves.
#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "support/MisbehavingWizardServer.h"
#include "support/WizardTestClient.h"
#include "wizard/state/LinkClient.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace olvo::wizard::test {
namespace {

using olvo::test::MisbehavingWizardServer;
using olvo::test::ServerFault;

// LinkRequestFrame lays out six bytes: device, the 0x90 byte, the request code, a 16-bit value
// high byte first, then one last byte. For example, (3, 0x90, 36, 0, 5) gives 03 90 24 0000 05,
// since 36 is 0x24, and a value of 1536 becomes 06 00.
TEST(LinkFrames, RequestsAndWrappedDeviceCommandsHaveTheirLengths)
{
    EXPECT_EQ(LinkRequestFrame(3, 0x90, 36, 0, 5), QByteArray::fromHex("039024000005"));
    EXPECT_EQ(LinkRequestFrame(3, 0x90, 34, 1536, 0), QByteArray::fromHex("039022060000"));
    EXPECT_EQ(LinkRequestFrame(3, 0x90, 33, 45, 0).mid(3, 2), QByteArray::fromHex("002d"));
    // A device of 300, or a last byte of 256, does not fit in one byte, so the builder returns an
    // empty frame.
    EXPECT_TRUE(LinkRequestFrame(300, 0x90, 36, 0, 0).isEmpty());
    EXPECT_TRUE(LinkRequestFrame(3, 0x90, 36, 0, 256).isEmpty());

    // Each payload byte holds its own index, so a test can see which payload bytes were copied
    // into a frame.
    PayloadBuffer payload{};
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i);
    }
    // The eight device parameters in order; p4 and p5 (0 and 4 here) form a 16-bit payload length.
    const DeviceParams p{1, 2, 3, 0, 4, 6, 7, 8};
    // innerLength and answerLength are the hex of frame bytes 3-4 and 6-7; frameLength is the
    // whole wrapped frame.
    struct Case {
        uint8_t command;
        int frameLength;
        const char* innerLength;
        const char* answerLength;
    } cases[] = {
        {13, 21, "000d", "000d"},
        {10, 22, "000e", "000d"},
        {39, 31, "0017", "000d"},
        {21, 14 + 8, "000e", "000d"},  // p4 p5 = 0x0004: four payload bytes
        {27, 21, "000d", "004d"},
        {20, 21, "000d", "0011"},  // 4 + 5 + 8
        {0, 21, "000d", "0026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Every wrapped command travels as link request 13 (0x0d) to the same device. The
        // command's own bytes start at byte 8 and end with 0xF7.
        const ForwardFrame f = DeviceCommandFrame(3, 0x90, c.command, p, payload);
        ASSERT_EQ(f.frame.size(), c.frameLength);
        EXPECT_EQ(f.frame.left(3), QByteArray::fromHex("03900d"));
        EXPECT_EQ(f.frame.mid(3, 2), QByteArray::fromHex(c.innerLength));
        EXPECT_EQ(f.frame[5], '\0');
        EXPECT_EQ(f.frame.mid(6, 2), QByteArray::fromHex(c.answerLength));
        // The answerLength field must equal bytes 6-7 read high byte first, e.g. "004d" gives 77
        // for command 27.
        EXPECT_EQ(f.answerLength, f.frame.mid(6, 2).toHex().toInt(nullptr, 16));
        EXPECT_EQ(f.frame.mid(8, 4), QByteArray::fromHex("f09000") + QByteArray(1, static_cast<char>(c.command)));
        EXPECT_EQ(static_cast<uint8_t>(f.frame.back()), 0xF7);
    }
    // A payload length of 0x0400, with p4 as the high byte, gives no frame at all.
    const DeviceParams tooLong{0, 0, 0, 0x04, 0x00, 0, 0, 0};  // 1024 bytes
    EXPECT_TRUE(DeviceCommandFrame(3, 0x90, 21, tooLong, payload).frame.isEmpty());
}

// Before each test a model-4 device is served on channel 5, so the context holds a hand-off with
// MakeHandOff's port 50123 and default slot 3.
class LinkClientTest : public WizardFixture {
protected:
    void SetUp() override { Serve(4, 5); }
    LinkClient& link = context.linkClient;
};

// The first request connects to the hand-off's port and slot. Later requests reuse that
// connection, and each needs its first six bytes echoed back.
TEST_F(LinkClientTest, ALinkRequestConnectsAndNeedsItsEcho)
{
    ASSERT_TRUE(link.SendLinkCommand(3, 0x90, 36, 0, 5));
    ASSERT_EQ(transport.connects.size(), 1u);
    EXPECT_EQ(transport.connects[0], std::make_pair(50123, 3));
    EXPECT_TRUE(link.SendLinkCommand(3, 0x90, 30, 0, 1));
    EXPECT_EQ(transport.connects.size(), 1u) << "connected once";

    // Each case spoils one byte of the echo (device, the 0x90 byte, or the request code replaced
    // by 0x1e = 30), or makes Receive fail with 5. Any of these fails the request.
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> answer;
        int receive;
    } cases[] = {
        {"another device", [](const QByteArray& f) { return QByteArray::fromHex("04") + f.mid(1, 5); }, 0},
        {"another frame byte", [](const QByteArray& f) { return f.left(1) + QByteArray::fromHex("91") + f.mid(2, 4); }, 0},
        {"another request", [](const QByteArray& f) { return f.left(2) + QByteArray::fromHex("1e") + f.mid(3, 3); }, 0},
        {"no answer", nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields stay set after the loop, so the last case leaves Receive failing.
        transport.answer = c.answer;
        transport.receiveResult = c.receive;
        EXPECT_FALSE(link.SendLinkCommand(3, 0x90, 36, 0, 5));
    }
    // A failed exchange does not disconnect; only Connect opened the link, and it stays open.
    EXPECT_TRUE(link.Connected()) << "a failed request keeps the connection";
}

// Forwarding through the link client before any connection returns -1 and opens none. Once
// connected, the context's forward sends exactly one frame per command.
TEST_F(LinkClientTest, ADeviceCommandIsForwardedOnlyWhileConnected)
{
    PayloadBuffer payload{};
    EXPECT_EQ(link.ForwardDeviceCommand(13, DeviceParams{1, 2, 3, 4, 5, 6, 7, 8}, payload), -1);
    EXPECT_TRUE(transport.connects.empty()) << "never connects first";
    ASSERT_TRUE(link.ConnectToServer(50123));
    EXPECT_EQ(context.ForwardDeviceCommand(13, DeviceParams{1, 2, 3, 4, 5, 6, 7, 8}), 0);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].size(), 21);
    // In a 21-byte frame for command 13, bytes 12-19 carry the eight parameters in order. This
    // matches frame length 21 in the frame test.
    EXPECT_EQ(transport.sent[0].mid(12, 8), QByteArray::fromHex("0102030405060708"));
    const std::array<uint8_t, 9> compressor{9, 8, 7, 6, 5, 4, 3, 2, 1};
    // A nine-byte payload goes in right after byte 12. This is why command 10 framed to 22 bytes,
    // one more than 21.
    EXPECT_EQ(context.ForwardDeviceCommand(10, DeviceParams{}, compressor), 0);
    EXPECT_EQ(transport.sent[1].mid(12, 9), QByteArray::fromHex("090807060504030201"));
    // A failing Receive makes the context return -1 and emit RequestFailed exactly once.
    transport.receiveResult = 5;
    QSignalSpy failed(&context.session, &DeviceSession::RequestFailed);
    EXPECT_EQ(context.ForwardDeviceCommand(13, DeviceParams{}), -1);
    EXPECT_EQ(failed.count(), 1);
}

// The notification is request code 0x23 (35) from device 3, with last byte 01. Its number must
// rise above the last accepted one. An accepted notification is echoed and reads the hand-off
// file.
TEST_F(LinkClientTest, NotificationsAreTakenOnceInRisingOrderAndEchoed)
{
    ASSERT_TRUE(link.ConnectToServer(50123));
    const QByteArray note = QByteArray::fromHex("039023000001");
    const auto handOff = [this] {
        ASSERT_TRUE(WriteFileAtomically(context.paths.handOff, EncodeHandOffFile(MakeHandOff(4, 5))));
    };
    struct Case {
        const char* name;
        double number;
        QByteArray frame;
        bool file;
        int answers;          // echoes sent so far
        bool refresh;
        int boxes;
    } cases[] = {
        {"accepted", 7, note, true, 1, true, 0},
        {"an older number", 5, note, true, 1, false, 0},
        {"the same number", 7, note, true, 1, false, 0},
        {"another device", 8, QByteArray::fromHex("049023000001"), true, 1, false, 0},
        {"another code", 9, QByteArray::fromHex("03901e000001"), true, 1, false, 1},
        {"seven bytes", 10, note + '\0', true, 2, false, 1},
        {"no hand-off file: still echoed", 11, note, false, 3, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hand-off file is removed and rewritten for each case, so only c.file decides whether
        // one is there.
        QFile::remove(context.paths.handOff);
        if (c.file) {
            handOff();
        }
        // Flags are cleared each round, so refreshPending reflects this case alone.
        link.Notify() = NotifyFlags{};
        // The numbers 8 to 11 all exceed the accepted 7, so these cases are judged on the frame,
        // not on the number. Another device is dropped silently. Another code shows "Error Cmd"
        // and sends no echo. A seven-byte frame is answered with an empty echo.
        link.ServerCommandReceived(c.number, c.frame);
        EXPECT_EQ(static_cast<int>(transport.answers.size()), c.answers);
        EXPECT_EQ(link.Notify().refreshPending, c.refresh);
        EXPECT_EQ(messages.shown.size(), c.boxes);
    }
    // An accepted notification is echoed with its own six bytes; the seven-byte frame got an empty
    // answer.
    EXPECT_EQ(transport.answers[0], note);
    EXPECT_TRUE(transport.answers[1].isEmpty());
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Error Cmd"));
    // State 1 (bit 0 set, bit 1 clear) is kept for the display's refresh.
    handOff();
    // 12 exceeds the 11 of the last case, so this one is accepted and its state byte is read.
    link.ServerCommandReceived(12, QByteArray::fromHex("039023000001"));
    EXPECT_TRUE(link.Notify().stateBit0);
    EXPECT_FALSE(link.Notify().stateBit1);

    // After a new connection numbering starts again.
    link.ServerDisconnected();
    // Reconnecting resets the last number, so number 1 is accepted again.
    ASSERT_TRUE(link.ConnectToServer(50123));
    handOff();
    link.ServerCommandReceived(1, note);
    EXPECT_EQ(link.LastNotifyNumber(), 1);
}

// The fake's answer injects a notification while SendLinkCommand waits for its echo.
TEST_F(LinkClientTest, ANotificationDuringAnExchangeIsEchoedAtOnceAndReadAfterIt)
{
    ASSERT_TRUE(link.ConnectToServer(50123));
    ASSERT_TRUE(WriteFileAtomically(context.paths.handOff, EncodeHandOffFile(MakeHandOff(4, 5))));
    bool echoedInside = false;
    // Inside the exchange, the echo must already be sent (one answer) while the hand-off file is
    // still unread, i.e. still on disk.
    transport.answer = [&](const QByteArray& f) {
        link.ServerCommandReceived(3, QByteArray::fromHex("039023000002"));
        echoedInside = transport.answers.size() == 1 && QFile::exists(context.paths.handOff);
        // The first six bytes of the request are a proper echo, so the outer request still
        // succeeds.
        return f.left(6);
    };
    EXPECT_TRUE(link.SendLinkCommand(3, 0x90, 36, 0, 5));
    EXPECT_TRUE(echoedInside) << "echoed before the hand-off file was read";
    EXPECT_FALSE(link.Notify().refreshPending);
    // The deferred read runs from the event loop. It sets refresh and state bit 1 (last byte 02),
    // and the file is gone afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(link.Notify().refreshPending);
    EXPECT_TRUE(link.Notify().stateBit1);
    EXPECT_FALSE(QFile::exists(context.paths.handOff));
}

// Against a stand-in server that misbehaves, an upload ends in its failure
// path within the answer time-out and nothing is marked stored: at the lock
// query, or (the query answered properly) at the FIR and PEQ requests.
TEST(LinkClientAgainstServers, AnUploadEndsInItsFailurePathWhenTheServerMisbehaves)
{
    // Each request gives up after 300 ms. The whole upload must finish within three time-outs plus
    // two seconds.
    constexpr int kTimeoutMs = 300;
    struct Case {
        const char* name;
        ServerFault fault;
        bool queryAnswered;  // the fault spares the lock query
        UploadOutcome outcome;
    } cases[] = {
        {"short", ServerFault::Short, false, UploadOutcome::Locked},
        {"late", ServerFault::Late, false, UploadOutcome::Locked},
        {"wrong echo", ServerFault::WrongEcho, false, UploadOutcome::Locked},
        {"silent", ServerFault::Silent, false, UploadOutcome::Locked},
        {"closing after the hello", ServerFault::CloseAfterHello, false, UploadOutcome::Locked},
        {"short uploads", ServerFault::Short, true, UploadOutcome::NotStored},
        {"late uploads", ServerFault::Late, true, UploadOutcome::NotStored},
        {"uploads with a wrong echo", ServerFault::WrongEcho, true, UploadOutcome::NotStored},
        {"silent uploads", ServerFault::Silent, true, UploadOutcome::NotStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder, server, context and message sink for each case, so nothing carries over
        // between faults.
        QTemporaryDir dir;
        MisbehavingWizardServer server(c.fault, 3 * kTimeoutMs);
        if (c.queryAnswered) {
            // Code 36 is the lock query; sparing it lets the fault hit the FIR and PEQ requests
            // instead.
            server.SpareCode(36);
        }
        WizardContext context(PathsFor(dir.path()), WizardSettings{.answerTimeoutMs = kTimeoutMs});
        olvo::test::FakeMessageSink messages;
        ScopedServices services(&context.language, &messages);
        // Crossover mode element 1 is set to 3 in the served record before it is packed into the
        // device image.
        HandOffContent content = MakeHandOff(4, 5, [](ParameterRecord& p) { p.Elem(param::OutputXoverMode, 1) = 3; });
        content.port = server.Port();
        context.CommitHandOff(content);
        context.client.SetToken(QByteArray(32, 'k'));
        ASSERT_TRUE(context.linkClient.ConnectToServer(context.link.serverPort));

        // A two-tap FIR and one IIR band, so the upload attempts both a FIR and a PEQ block.
        CorrectionSource design;
        design.taps = {0.5, 0.25};
        design.iir.freq = {1000};
        design.iir.gain = {20};
        design.iir.q = {10};
        QElapsedTimer timer;
        timer.start();
        const UploadOutcome outcome =
            UploadAeqToDevice(context.Upload([] { return true; }), kCorrectionFirIir, design, false, false);
        EXPECT_LT(timer.elapsed(), 3 * kTimeoutMs + 2000) << "each request within its time-out";
        EXPECT_EQ(outcome, c.outcome);
        // Both failure paths mark the upload cancelled and leave the FIR origin flag and the first
        // PEQ band cell at 0.
        EXPECT_TRUE(context.upload.uploadCancelled);
        EXPECT_EQ(context.Parameters().Elem(param::FirOriginFlag, 0), 0) << "nothing marked stored";
        EXPECT_EQ(context.Parameters().Cell(param::OutputPeqFreqLow, 1, 0), 0) << "the image took no band";
        ASSERT_EQ(messages.shown.size(), 1);
        // A failed lock query shows StrMsgBox_23. A failed upload shows the FIR and PEQ failure
        // texts joined by CR LF, in one box.
        const QString expected = c.outcome == UploadOutcome::Locked
                                     ? GetLanguageText(QStringLiteral("StrMsgBox_23"))
                                     : GetLanguageText(QStringLiteral("StrMsgUploadFailFIR")) + QStringLiteral("\r\n") +
                                           GetLanguageText(QStringLiteral("StrMsgUploadFailPEQ"));
        EXPECT_EQ(messages.shown[0].text, expected);
        const std::vector<QByteArray> requests = server.Requests();
        // Byte 2 of a request is its code, as in LinkRequestFrame. When the lock query failed,
        // every request the server saw must be code 36.
        for (const QByteArray& f : requests) {
            EXPECT_TRUE(c.queryAnswered || static_cast<uint8_t>(f[2]) == 36) << "no upload after a failed lock query";
        }
    }
}

} // namespace
} // namespace olvo::wizard::test
