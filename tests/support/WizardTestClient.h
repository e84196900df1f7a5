#pragma once
// The wizard's side of the link with the main program, for tests: a
// loopback TCP client on a thread of its own that says hello with a token,
// sends numbered requests and waits for their answers, and echoes the main
// program's notifications (so that the server may block on its read while
// the test's thread runs the server's events).
//
// Every call runs on the client's thread while the calling thread keeps
// processing Qt events, so the server in the test answers meanwhile.
//
// Typical use:
//     WizardTestClient wizard;
//     ASSERT_TRUE(wizard.Connect(port));
//     wizard.SendHello(3, token);
//     std::optional<QByteArray> answer = wizard.Request(frame);

#include "platform/WizardServerEnvelope.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace olvo::test {

// Runs the calling thread's Qt events (the server's side) until the
// condition holds or timeoutMs passed; the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 3000);

class WizardTestClient {
public:
    WizardTestClient();
    ~WizardTestClient();
    WizardTestClient(const WizardTestClient&) = delete;
    WizardTestClient& operator=(const WizardTestClient&) = delete;

    bool Connect(uint16_t port);
    void SendHello(int device, const QByteArray& token);
    // Sends the frame as request `number` (0: one above the last number
    // sent) and waits for the answer of that number; nothing when none came
    // within timeoutMs or the server closed the link.
    std::optional<QByteArray> Request(const QByteArray& frame, uint32_t number = 0, int timeoutMs = 3000);
    void SendRaw(const QByteArray& bytes);
    // True when the server has closed the connection, waiting up to timeoutMs.
    bool WaitClosed(int timeoutMs);
    // Whether notifications are echoed (default yes); each one is kept.
    void SetEchoNotifications(bool echo);
    std::vector<QByteArray> Notifications();
    // The envelope numbers of those notifications, in order.
    std::vector<uint32_t> NotificationNumbers();

private:
    void Run(const std::function<void()>& task);
    void Loop();
    void Poll(int timeoutMs);
    void Write(const QByteArray& bytes);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;

    // Used on the client's thread only.
    int fd_ = -1;
    bool closed_ = false;
    bool echo_ = true;
    uint32_t lastNumber_ = 0;
    EnvelopeReader reader_;
    std::vector<Envelope> answers_;
    std::vector<QByteArray> notifications_;
    std::vector<uint32_t> notificationNumbers_;
};

} // namespace olvo::test
