/*
 * Accepts loopback TCP connections into a fixed number of client slots and reports connects,
 * disconnects and received bytes by slot index. Start sizes three parallel vectors (socket,
 * admitted flag, arrival order). Accept fills a free slot, or has FreeSlot push out the oldest
 * unadmitted connection, and arms a per-socket idle timer that Admit stops. Only one push-out
 * happens per short pause (pushedOutThisTurn_ with AcceptNextTurn); the remaining newcomers stay
 * queued in QTcpServer. A socket's disconnected signal frees its slot, while Stop tears everything
 * down without emitting signals.
 */
#include "platform/WizardServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace olvo {

namespace {

// A pause, not a bare turn of the event loop: posted calls can run turn after
// turn before any socket is read.
constexpr int kPushOutPauseMs = 5;

} // namespace

WizardServer::WizardServer(QObject* parent) : QObject(parent) {}

WizardServer::~WizardServer() { Stop(); }

int WizardServer::Start(int clients)
{
    if (server_ != nullptr || clients < 1) {
        return 0;
    }
    auto* server = new QTcpServer(this);
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        delete server;
        return 0;
    }
    server_ = server;
    // QTcpServer holds at most this many unclaimed connections, so the newcomers held back by the
    // push-out pause queue up to `clients` deep.
    server_->setMaxPendingConnections(clients);
    // The three vectors share one length and are indexed by slot; a null entry in clients_ marks a
    // free slot.
    clients_.fill(nullptr, clients);
    admitted_.fill(false, clients);
    acceptedAt_.fill(0, clients);
    connect(server_, &QTcpServer::newConnection, this, &WizardServer::Accept);
    return server_->serverPort();
}

int WizardServer::Port() const { return server_ != nullptr ? server_->serverPort() : 0; }

void WizardServer::Accept()
{
    // Drains the server's queue; each pass either places one newcomer or refuses it.
    while (server_->hasPendingConnections()) {
        if (IndexOf(nullptr) < 0 && pushedOutThisTurn_) {
            // The rest wait in the server's queue for the next turn.
            AcceptNextTurn();
            return;
        }
        QTcpSocket* socket = server_->nextPendingConnection();
        // May abort the oldest unadmitted client to make room; -1 means all slots are admitted, so
        // the newcomer is refused.
        const int index = FreeSlot();
        if (index < 0) {  // every client slot holds an admitted client
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_[index] = socket;
        admitted_[index] = false;
        // Arrival numbers start at 1 and only grow, so a smaller acceptedAt_ means an older
        // connection for FreeSlot.
        acceptedAt_[index] = ++arrivals_;
        // Parented to the socket so it dies with it, and found again by Admit through findChild;
        // its abort raises disconnected, which frees the slot.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(idleTimeoutMs_);
        // The slot is looked up on every signal, not captured, because a pushed-out socket's slot
        // may already belong to a newcomer; then IndexOf gives -1 and the bytes are dropped.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const int i = IndexOf(socket);
            if (i >= 0) {
                emit DataReceived(i, socket->readAll());
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const int i = IndexOf(socket);
            if (i >= 0) {
                clients_[i] = nullptr;
                emit ClientDisconnected(i);
            }
            // Deleted in every case, also when the slot was already cleared elsewhere.
            socket->deleteLater();
        });
        emit ClientConnected(index);
        // Bytes that came while the connection waited in the server's queue
        // raised their readyRead before anyone listened.
        if (IndexOf(socket) == index && socket->bytesAvailable() > 0) {
            emit DataReceived(index, socket->readAll());
        }
    }
}

void WizardServer::AcceptNextTurn()
{
    if (acceptDeferred_) {
        return;
    }
    acceptDeferred_ = true;
    // Only one deferred call is pending at a time; the `this` context drops it if the server
    // object is destroyed first.
    QTimer::singleShot(kPushOutPauseMs, this, [this] {
        acceptDeferred_ = false;
        pushedOutThisTurn_ = false;
        // Stop may have run during the pause.
        if (server_ != nullptr) {
            Accept();
        }
    });
}

int WizardServer::FreeSlot()
{
    const int free = IndexOf(nullptr);
    if (free >= 0) {
        return free;
    }
    // Picks the smallest arrival number among unadmitted slots; e.g. slot 0 admitted, slot 1 at 5,
    // slot 2 at 3 gives slot 2.
    int oldest = -1;
    for (int i = 0; i < clients_.size(); ++i) {
        if (!admitted_[i] && (oldest < 0 || acceptedAt_[i] < acceptedAt_[oldest])) {
            oldest = i;
        }
    }
    if (oldest < 0) {
        return -1;
    }
    // Set before the abort so that any further newcomer in this Accept loop waits for the next
    // turn.
    pushedOutThisTurn_ = true;
    AcceptNextTurn();
    // abort() emits disconnected at once, which frees the slot and reports it.
    QTcpSocket* dropped = clients_[oldest];
    dropped->abort();
    if (clients_[oldest] == dropped) {  // it was no longer connected: free it here
        // Cuts this socket's lambdas so a late disconnected cannot clear the slot the newcomer is
        // about to take.
        dropped->disconnect(this);
        dropped->deleteLater();
        clients_[oldest] = nullptr;
        emit ClientDisconnected(oldest);
    }
    return oldest;
}

int WizardServer::IndexOf(const QTcpSocket* socket) const
{
    // Called with nullptr, this finds the first free slot.
    for (int i = 0; i < clients_.size(); ++i) {
        if (clients_[i] == socket) {
            return i;
        }
    }
    return -1;
}

bool WizardServer::IsConnected(int client) const
{
    return client >= 0 && client < clients_.size() && clients_[client] != nullptr;
}

bool WizardServer::Send(int client, const QByteArray& bytes)
{
    if (!IsConnected(client)) {
        return false;
    }
    // write returns the count buffered, or -1 on error; anything short of the full size counts as
    // failure.
    return clients_[client]->write(bytes) == bytes.size();
}

void WizardServer::Admit(int client)
{
    if (IsConnected(client)) {
        admitted_[client] = true;
        // The idle timer is the only QTimer created as a child of the socket.
        if (auto* idle = clients_[client]->findChild<QTimer*>()) {
            idle->stop();
        }
    }
}

void WizardServer::Close(int client)
{
    if (IsConnected(client)) {
        // abort() emits disconnected, which frees the slot and reports it.
        clients_[client]->abort();
    }
}

bool WizardServer::WaitForData(int client, int timeoutMs)
{
    if (!IsConnected(client)) {
        return false;
    }
    QTcpSocket* socket = clients_[client];
    // Pushes out pending writes before blocking, so the client can see what it has to answer;
    // readyRead fires inside waitForReadyRead and delivers DataReceived through the lambda.
    socket->flush();
    return socket->waitForReadyRead(timeoutMs);
}

void WizardServer::Stop()
{
    for (QTcpSocket*& socket : clients_) {
        if (socket != nullptr) {
            // Disconnected before abort, so teardown emits no ClientDisconnected.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            socket = nullptr;
        }
    }
    clients_.clear();
    admitted_.clear();
    acceptedAt_.clear();
    if (server_ != nullptr) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

} // namespace olvo
