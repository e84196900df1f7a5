#pragma once
// A stand-in for the main program's wizard server, for tests of the wizard's
// client: it listens on 127.0.0.1 (a port the system picks) on a thread of
// its own, takes one connection, records what the client sends and answers
// its requests as told: properly, or short, late, with a wrong echo, not at
// all, or by closing the connection right after the hello.
//
// Proper answers: code 13 the answer length of bytes 6..7 (bytes 0..4 of
// the request, 1, bytes 6..7, zeros); code 36 bytes 0..4 and the lock state
// (SetLocked); codes 33 and 34 bytes 0..4 and 1; any other code bytes 0..5
// of the request.
//
// Typical use:
//     MisbehavingWizardServer server(ServerFault::Silent);
//     client.Connect(server.Port(), 3, 1000);

#include "platform/WizardServerEnvelope.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace olvo::test {

enum class ServerFault { None, Short, Late, WrongEcho, Silent, CloseAfterHello };

class MisbehavingWizardServer {
public:
    explicit MisbehavingWizardServer(ServerFault fault = ServerFault::None, int lateMs = 0);
    ~MisbehavingWizardServer();
    MisbehavingWizardServer(const MisbehavingWizardServer&) = delete;
    MisbehavingWizardServer& operator=(const MisbehavingWizardServer&) = delete;

    uint16_t Port() const { return port_; }
    // For requests that arrive from now on.
    void SetFault(ServerFault fault, int lateMs = 0);
    void SetLocked(bool locked);
    // Requests of this code are answered properly whatever the fault.
    void SpareCode(uint8_t code);
    // Sends a notification envelope on the connection.
    void Notify(uint32_t number, const QByteArray& frame);
    // Everything the client sent, in order (hello, requests, notification echoes).
    std::vector<Envelope> Received();
    // The requests' frames only.
    std::vector<QByteArray> Requests();
    // Waits (running the calling thread's Qt events) until the client sent
    // `count` envelopes or timeoutMs passed.
    bool WaitForReceived(size_t count, int timeoutMs = 3000);

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };

    void Loop();
    void ReadClient();
    void Handle(const Envelope& e);
    QByteArray ProperAnswer(const QByteArray& frame) const;
    void Write(const QByteArray& bytes);

    std::mutex mutex_;
    std::thread thread_;
    bool stopping_ = false;
    int listenFd_ = -1;
    int clientFd_ = -1;
    uint16_t port_ = 0;
    ServerFault fault_;
    int lateMs_;
    bool locked_ = false;
    std::vector<uint8_t> spared_;
    EnvelopeReader reader_;
    std::vector<Envelope> received_;
    std::deque<Outgoing> outgoing_;
};

} // namespace olvo::test
