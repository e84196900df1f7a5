#pragma once
// The TCP server through which the auto-EQ wizard talks to the main program.
// It listens on 127.0.0.1 only, on a port the system picks, and keeps up to
// the started number of clients, each known by its index 0..n-1. What the
// clients' requests mean is handled by the main window.
//
// A connection that the link has not admitted (Admit: its hello was right)
// within the idle time-out is closed, so idle local connections cannot take
// every client slot and lock the wizard out.

#include <QByteArray>
#include <QObject>
#include <QVector>

class QTcpServer;
class QTcpSocket;

namespace olvo {

constexpr int kWizardIdleTimeoutMs = 5000;

class WizardServer : public QObject {
    Q_OBJECT
public:
    explicit WizardServer(QObject* parent = nullptr);
    ~WizardServer() override;

    // Starts listening for `clients` clients; the listening port, 0 when the
    // server could not start (also when it runs already or clients < 1).
    int Start(int clients);
    int Port() const;
    // For connections accepted from now on.
    void SetIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    // Sends bytes to a connected client; false when the client is not there.
    bool Send(int client, const QByteArray& bytes);
    bool IsConnected(int client) const;
    // The link has accepted the client: the idle time-out no longer applies.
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

    QTcpServer* server_ = nullptr;
    QVector<QTcpSocket*> clients_;
    int idleTimeoutMs_ = kWizardIdleTimeoutMs;
};

} // namespace olvo
