#include "platform/WizardServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace olvo {

WizardServer::WizardServer(QObject* parent) : QObject(parent) {}

WizardServer::~WizardServer() { Stop(); }

int WizardServer::Start(int clients)
{
    if (server_ != nullptr || clients < 1) {
        return 0;
    }
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        delete server;
        return 0;
    }
    server_ = server;
    server_->setMaxPendingConnections(clients);
    clients_.fill(nullptr, clients);
    connect(server_, &QTcpServer::newConnection, this, &WizardServer::Accept);
    return server_->serverPort();
}

int WizardServer::Port() const { return server_ != nullptr ? server_->serverPort() : 0; }

void WizardServer::Accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const int index = IndexOf(nullptr);
        if (index < 0) {  // every client slot in use
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_[index] = socket;
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(idleTimeoutMs_);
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
            socket->deleteLater();
        });
        emit ClientConnected(index);
    }
}

int WizardServer::IndexOf(const QTcpSocket* socket) const
{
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
    return clients_[client]->write(bytes) == bytes.size();
}

void WizardServer::Admit(int client)
{
    if (IsConnected(client)) {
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
    socket->flush();
    return socket->waitForReadyRead(timeoutMs);
}

void WizardServer::Stop()
{
    for (QTcpSocket*& socket : clients_) {
        if (socket != nullptr) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            socket = nullptr;
        }
    }
    clients_.clear();
    if (server_ != nullptr) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

} // namespace olvo
