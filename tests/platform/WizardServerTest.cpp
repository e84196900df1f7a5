/*
 * Drives WizardServer with plain QTcpSockets on loopback. Start picks the port and refuses a
 * second start, and data flows both ways with signals that name the client's slot. Slots fill from
 * 0, and a connection keeps its slot only once Admit is called. At the cap a newcomer replaces the
 * oldest connection not admitted, or is dropped when all are admitted. An idle connection that was
 * never admitted is closed after the idle time-out. DiscoveryObject's Stop is checked for being
 * repeatable.
 */
#include "platform/DiscoveryObject.h"
#include "platform/WizardServer.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace olvo {
namespace {

bool Connect(QTcpSocket& socket, int port)
{
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(3000);
}

TEST(WizardServer, ListensOnLoopbackOnAPortTheSystemPicks)
{
    WizardServer server;
    // The argument is the slot count, and the result is the port the system chose, above 0 on
    // success.
    const int port = server.Start(33);
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(server.Start(33), 0) << "a running server is not started twice";

    QTcpSocket client;
    ASSERT_TRUE(Connect(client, port));
    EXPECT_EQ(client.peerAddress(), QHostAddress(QHostAddress::LocalHost));
}

TEST(WizardServer, CarriesDataBothWaysAndReportsClientsComingAndGoing)
{
    WizardServer server;
    const int port = server.Start(2);
    QSignalSpy connected(&server, &WizardServer::ClientConnected);
    QSignalSpy received(&server, &WizardServer::DataReceived);
    QSignalSpy gone(&server, &WizardServer::ClientDisconnected);

    QTcpSocket client;
    ASSERT_TRUE(Connect(client, port));
    // The signal may already have fired while the connect blocked, so either a wait or a count of
    // 1 passes; later checks use the same pattern.
    ASSERT_TRUE(connected.wait(3000) || connected.count() == 1);
    EXPECT_EQ(connected.takeFirst().at(0).toInt(), 0);

    // The server reports the raw bytes unchanged, with slot 0 as their sender.
    client.write("\x01\x90\x21");
    ASSERT_TRUE(received.wait(3000));
    EXPECT_EQ(received.at(0).at(0).toInt(), 0);
    EXPECT_EQ(received.at(0).at(1).toByteArray(), QByteArray("\x01\x90\x21"));

    QSignalSpy answered(&client, &QTcpSocket::readyRead);
    EXPECT_TRUE(server.Send(0, QByteArray("ok")));
    // Sending to an empty slot returns false.
    EXPECT_FALSE(server.Send(1, QByteArray("no one there")));
    ASSERT_TRUE(answered.wait(3000));
    EXPECT_EQ(client.readAll(), QByteArray("ok"));

    client.disconnectFromHost();
    ASSERT_TRUE(gone.wait(3000));
    EXPECT_EQ(gone.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(server.IsConnected(0));
}

TEST(WizardServer, RefusesClientsBeyondItsCountOnceAllAreAdmitted)
{
    WizardServer server;
    const int port = server.Start(1);
    QSignalSpy connected(&server, &WizardServer::ClientConnected);
    QTcpSocket first;
    QTcpSocket second;
    ASSERT_TRUE(Connect(first, port));
    ASSERT_TRUE(connected.wait(3000));
    // With the single slot admitted, the next connection is dropped instead of replacing anyone.
    server.Admit(0);
    QSignalSpy dropped(&second, &QTcpSocket::disconnected);
    ASSERT_TRUE(Connect(second, port));
    // The extra client is dropped at once; the admitted one keeps its slot.
    EXPECT_TRUE(dropped.count() == 1 || dropped.wait(3000));
    EXPECT_EQ(second.state(), QAbstractSocket::UnconnectedState);
    // The dropped socket never produced a ClientConnected.
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(server.IsConnected(0));
}

// Connections that never present themselves cannot hold the slots: at the
// cap a newcomer replaces the oldest of them, never an admitted client.
TEST(WizardServer, ANewcomerAtTheCapPushesOutTheOldestConnectionNotAdmitted)
{
    WizardServer server;
    const int port = server.Start(3);
    QSignalSpy connected(&server, &WizardServer::ClientConnected);
    QSignalSpy gone(&server, &WizardServer::ClientDisconnected);
    QTcpSocket sockets[5];
    // Opens a socket and returns the slot named by the newest ClientConnected.
    const auto open = [&](QTcpSocket& socket) {
        const int before = static_cast<int>(connected.count());
        EXPECT_TRUE(Connect(socket, port));
        EXPECT_TRUE(connected.count() > before || connected.wait(3000));
        return connected.last().at(0).toInt();
    };
    EXPECT_EQ(open(sockets[0]), 0);
    EXPECT_EQ(open(sockets[1]), 1);
    EXPECT_EQ(open(sockets[2]), 2);
    // Only slot 1 is admitted, so slots 0 and 2 remain open to replacement, the older first.
    server.Admit(1);

    // Slot 0 is the oldest not admitted, then slot 2.
    EXPECT_EQ(open(sockets[3]), 0);
    // The replaced connection's disconnect has been reported by the time the newcomer's
    // ClientConnected arrives.
    ASSERT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.at(0).at(0).toInt(), 0);
    EXPECT_EQ(open(sockets[4]), 2);
    ASSERT_EQ(gone.count(), 2);
    EXPECT_EQ(gone.at(1).at(0).toInt(), 2);
    EXPECT_TRUE(server.IsConnected(1));
    for (QTcpSocket* pushedOut : {&sockets[0], &sockets[2]}) {
        EXPECT_TRUE(pushedOut->state() == QAbstractSocket::UnconnectedState ||
                    pushedOut->waitForDisconnected(3000));
    }
    EXPECT_EQ(sockets[1].state(), QAbstractSocket::ConnectedState);
}

TEST(WizardServer, ClosesAConnectionThatSaysNothingValidAndFreesItsSlot)
{
    WizardServer server;
    // 200 ms idle limit, short enough for the test to wait it out.
    server.SetIdleTimeout(200);
    const int port = server.Start(1);
    QSignalSpy gone(&server, &WizardServer::ClientDisconnected);

    QTcpSocket idle;
    ASSERT_TRUE(Connect(idle, port));
    idle.write("hello");  // bytes, but the link admits nobody
    ASSERT_TRUE(gone.wait(3000));
    EXPECT_FALSE(server.IsConnected(0));

    // The slot is free again for the wizard, which stays once the link has
    // admitted it.
    QSignalSpy connected(&server, &WizardServer::ClientConnected);
    QTcpSocket wizard;
    ASSERT_TRUE(Connect(wizard, port));
    ASSERT_TRUE(connected.count() == 1 || connected.wait(3000));
    server.Admit(0);
    // After Admit, 600 ms (three idle limits) must pass without a disconnect.
    EXPECT_FALSE(gone.wait(600));
    EXPECT_TRUE(server.IsConnected(0));
}

TEST(DiscoveryObject, StopsOnceAndStaysStopped)
{
    DiscoveryObject discovery;
    EXPECT_FALSE(discovery.IsStopped());
    discovery.Stop();
    // A second Stop must do no harm.
    discovery.Stop();
    EXPECT_TRUE(discovery.IsStopped());
}

} // namespace
} // namespace olvo
