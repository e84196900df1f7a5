#pragma once
// The TCP server through which the auto-EQ wizard talks to the main program.
// It listens on 127.0.0.1 only, on a port the system picks, and keeps up to
// the started number of clients, each known by its index 0..n-1. What the
// clients' requests mean is handled by the main window.
//
// A connection that the link has not admitted (Admit: its hello was right)
// within the idle time-out is closed, and when every client slot is taken a
// new connection pushes out the oldest connection not yet admitted: idle
// local connections can neither keep the slots nor lock the wizard out.

#include <QByteArray>
#include <QObject>
#include <QVector>

class QTcpServer;
class QTcpSocket;

namespace olvo {

constexpr int kWizardIdleTimeoutMs = 1000;

class WizardServer : public QObject {
    Q_OBJECT
public:
    explicit WizardServer(QObject* parent = nullptr);
    ~WizardServer() override;

    // Starts listening for `clients` clients; the listening port, 0 when the
    // server could not start (also when it runs already or clients < 1).
    // With every slot in use, a new connection replaces the oldest one not
    // admitted (ClientDisconnected for it first), or is refused when all are.
    int Start(int clients);
    int Port() const;
    // For connections accepted from now on.
    void SetIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    // Sends bytes to a connected client; false when the client is not there.
    bool Send(int client, const QByteArray& bytes);
    bool IsConnected(int client) const;
    // The link has accepted the client: the idle time-out no longer applies,
    // and no newcomer can push it out.
    void Admit(int client);
    // Drops the client's connection at once, without a word to it.
    void Close(int client);
    // Waits up to timeoutMs for more data from the client (delivered through
    // DataReceived before it returns); false on time-out or when it is gone.
    bool WaitForData(int client, int timeoutMs);
    void Stop();

signals:
    void ClientConnected(int client);
    void ClientDisconnected(int client);
    void DataReceived(int client, const QByteArray& bytes);

private:
    void Accept();
    int IndexOf(const QTcpSocket* socket) const;
    // The slot a newcomer takes: a free one, else the oldest connection not
    // admitted, which is dropped; -1 when every client is admitted.
    int FreeSlot();
    // Ends the push-outs for a short pause; Accept runs again after it.
    void AcceptNextTurn();

    QTcpServer* server_ = nullptr;
    QVector<QTcpSocket*> clients_;
    QVector<bool> admitted_;
    QVector<quint64> acceptedAt_;  // order of arrival
    quint64 arrivals_ = 0;
    // A newcomer pushes out at most one connection per short pause, so that
    // a flood of reconnects cannot starve the reading of the connections
    // already there (the wizard's hello among them).
    bool pushedOutThisTurn_ = false;
    bool acceptDeferred_ = false;
    int idleTimeoutMs_ = kWizardIdleTimeoutMs;
};

} // namespace olvo
