// The wizard's client against a stand-in server that answers properly or
// misbehaves: every misbehaviour ends in an error within the answer time-out.
#include "platform/WizardClient.h"

#include "support/MisbehavingWizardServer.h"
#include "support/WizardTestClient.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::MisbehavingWizardServer;
using test::ServerFault;
using test::WaitUntil;

// Device number passed to Connect and put in byte 0 of every query; the server sees it as the
// number of the hello.
constexpr int kDevice = 3;
// Short answer time-out that keeps the fault cases quick; the server delays below are set relative
// to it.
constexpr int kTimeoutMs = 300;
// Token the client must present: the hello's bytes are expected to equal it.
const QByteArray kToken = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// Six-byte query with the device in byte 0 and the channel in byte 5; answers are compared with it
// on the first five bytes only.
QByteArray LockQuery(int channel)
{
    QByteArray f(6, '\0');
    f[0] = kDevice;
    f[1] = static_cast<char>(0x90);
    f[2] = 36;
    f[5] = static_cast<char>(channel);
    return f;
}

class WizardClientTest : public ::testing::Test {
protected:
    // Every test's client gets the token and the short time-out before anything connects.
    WizardClientTest()
    {
        client.SetToken(kToken);
        client.SetAnswerTimeout(kTimeoutMs);
    }

    WizardClient client;
};

// Only a full 32-digit hex value gives a token; bad characters, an odd length or an unset variable
// give an empty one, and the variable is removed in every case.
TEST_F(WizardClientTest, TakesTheTokenFromTheEnvironmentAndRemovesIt)
{
    struct Case {
        const char* value;  // nullptr: not set
        QByteArray token;
    } cases[] = {
        {"00112233445566778899aabbccddeeff", kToken},
        {"0011zz", {}},
        {"001", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value) {
            qputenv(kWizardTokenVariable, c.value);
        } else {
            qunsetenv(kWizardTokenVariable);
        }
        EXPECT_EQ(WizardClient::TakeTokenFromEnvironment(), c.token);
        EXPECT_FALSE(qEnvironmentVariableIsSet(kWizardTokenVariable));
    }
}

TEST_F(WizardClientTest, SaysHelloAndNumbersItsRequestsFromOneOnEveryConnection)
{
    MisbehavingWizardServer server;
    // Two connections in a row check that request numbers start again at 1 after a reconnect.
    for (int connection = 0; connection < 2; ++connection) {
        SCOPED_TRACE(connection);
        ASSERT_EQ(client.Connect(server.Port(), kDevice, 1000), WizardClient::kOk);
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(client.Send(LockQuery(channel)), WizardClient::kOk);
            QByteArray answer;
            ASSERT_EQ(client.Receive(answer, 6), WizardClient::kOk);
            EXPECT_EQ(answer.left(5), LockQuery(channel).left(5));
        }
        client.Disconnect();
    }
    // Six envelopes: per connection, a hello and two requests.
    ASSERT_TRUE(server.WaitForReceived(6));
    const std::vector<Envelope> got = server.Received();
    const EnvelopeKind kinds[] = {EnvelopeKind::Hello, EnvelopeKind::Request, EnvelopeKind::Request};
    // The hello carries the device number, and the requests are numbered 1 and 2 on each
    // connection.
    const uint32_t numbers[] = {kDevice, 1, 2};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, kinds[i % 3]) << i;
        EXPECT_EQ(got[i].number, numbers[i % 3]) << i;
    }
    EXPECT_EQ(got[0].bytes, kToken);
}

TEST_F(WizardClientTest, WithoutATokenNothingIsTried)
{
    MisbehavingWizardServer server;
    client.SetToken({});
    // Without a token, Connect refuses before reaching the server and leaves the client
    // disconnected.
    EXPECT_EQ(client.Connect(server.Port(), kDevice, 1000), WizardClient::kNoToken);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Send(LockQuery(0)), WizardClient::kNotConnected);
}

TEST_F(WizardClientTest, EveryMisbehaviourEndsInAnErrorWithinTheTimeOut)
{
    struct Case {
        const char* name;
        ServerFault fault;
        int result;
        bool disconnected;  // the link's end is reported
    } cases[] = {
        {"short", ServerFault::Short, WizardClient::kWrongLength, false},
        {"late", ServerFault::Late, WizardClient::kTimedOut, false},
        {"silent", ServerFault::Silent, WizardClient::kTimedOut, false},
        {"closing after the hello", ServerFault::CloseAfterHello, WizardClient::kClosed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's delay of three time-outs outlasts the client's wait, so Late and Silent
        // both time out.
        MisbehavingWizardServer server(c.fault, 3 * kTimeoutMs);
        // A fresh client per case, so the spy counts only this server's disconnect.
        WizardClient fresh;
        fresh.SetToken(kToken);
        fresh.SetAnswerTimeout(kTimeoutMs);
        QSignalSpy gone(&fresh, &WizardClient::ServerDisconnected);
        ASSERT_EQ(fresh.Connect(server.Port(), kDevice, 1000), WizardClient::kOk);
        QElapsedTimer timer;
        timer.start();
        QByteArray answer = "untouched";
        const int sent = fresh.Send(LockQuery(1));
        // Receive runs only if Send succeeded; otherwise the send's code is the result.
        const int result = sent != WizardClient::kOk ? sent : fresh.Receive(answer, 6);
        EXPECT_EQ(result, c.result);
        // Every fault must end within the time-out plus a second.
        EXPECT_LT(timer.elapsed(), kTimeoutMs + 1000);
        // A failed exchange must leave the caller's buffer as it was.
        EXPECT_EQ(answer, QByteArray("untouched"));
        // Only the closing server leads to ServerDisconnected; the other faults keep the link
        // open, and the signal never fires twice.
        EXPECT_EQ(WaitUntil([&gone] { return gone.count() > 0; }, 500), c.disconnected);
        EXPECT_LE(gone.count(), 1);
    }
}

TEST_F(WizardClientTest, ALateAnswerIsNeverTakenForTheNextRequest)
{
    // The answer comes 100 ms after the client gives up.
    MisbehavingWizardServer server(ServerFault::Late, kTimeoutMs + 100);
    ASSERT_EQ(client.Connect(server.Port(), kDevice, 1000), WizardClient::kOk);
    QByteArray answer;
    ASSERT_EQ(client.Send(LockQuery(1)), WizardClient::kOk);
    EXPECT_EQ(client.Receive(answer, 6), WizardClient::kTimedOut);
    server.SetFault(ServerFault::None);
    server.SetLocked(true);
    // The predicate never holds, so this just runs the event loop for 300 ms while the late answer
    // reaches the client.
    WaitUntil([] { return false; }, 300);  // the late answer arrives meanwhile
    ASSERT_EQ(client.Send(LockQuery(2)), WizardClient::kOk);
    ASSERT_EQ(client.Receive(answer, 6), WizardClient::kOk);
    EXPECT_EQ(answer[5], 1) << "the answer to the second request, not the late one";
}

TEST_F(WizardClientTest, ANotificationIsDeliveredAlsoWhileAnAnswerIsAwaited)
{
    // Answers are held back 150 ms, half the time-out, so they still arrive in time.
    MisbehavingWizardServer server(ServerFault::Late, 150);
    QSignalSpy notes(&client, &WizardClient::ServerCommandReceived);
    // Each notification is answered with its own bytes, which reach the server as a NotifyAnswer
    // echo.
    QObject::connect(&client, &WizardClient::ServerCommandReceived, &client,
            [this](double, const QByteArray& bytes) { client.Answer(bytes); });
    ASSERT_EQ(client.Connect(server.Port(), kDevice, 1000), WizardClient::kOk);
    const QByteArray note = QByteArray::fromHex("039023000001");

    // Idle: through the event loop.
    server.Notify(7, note);
    ASSERT_TRUE(WaitUntil([&notes] { return notes.count() == 1; }));
    // Waiting for an answer: at once, so the server that holds its answer
    // back until the echo is not kept waiting.
    ASSERT_EQ(client.Send(LockQuery(0)), WizardClient::kOk);
    server.Notify(8, note);
    QByteArray answer;
    EXPECT_EQ(client.Receive(answer, 6), WizardClient::kOk);
    EXPECT_EQ(notes.count(), 2);
    // The second signal's first argument is 8, the number given to Notify.
    EXPECT_EQ(notes.at(1).at(0).toDouble(), 8.0);

    ASSERT_TRUE(server.WaitForReceived(4));  // hello, echo, request, echo
    std::vector<uint32_t> echoes;
    for (const Envelope& e : server.Received()) {
        if (e.kind == EnvelopeKind::NotifyAnswer) {
            echoes.push_back(e.number);
            EXPECT_EQ(e.bytes, note);
        }
    }
    // Echoes arrive in order, 7 and then 8, each carrying the note's bytes.
    EXPECT_EQ(echoes, (std::vector<uint32_t>{7, 8}));
}

} // namespace
} // namespace olvo
