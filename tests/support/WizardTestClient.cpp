/*
 * Every public call goes through Run, which queues a closure for the client's worker thread and
 * keeps processing the caller's Qt events until that closure has finished. The worker's Loop runs
 * queued closures one at a time and, between them, polls the socket without waiting, so
 * notifications are read and echoed even while no call is pending. Poll splits received bytes into
 * envelopes: notifications are stored and optionally answered at once, and every other envelope
 * waits in answers_ until Request takes the one with its number. Only tasks_ and stopping_ are
 * shared between threads, so only they need the mutex.
 */
#include "support/WizardTestClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace olvo::test {

// The condition is checked once more after the loop, so one that turns true right at the time-out
// still counts as success.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return condition();
}

// thread_ is declared after mutex_, wake_, tasks_ and stopping_, so those exist before the thread
// starts running Loop.
WizardTestClient::WizardTestClient() : thread_([this] { Loop(); }) {}

WizardTestClient::~WizardTestClient()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Closed only after join, so no task or Poll on the worker can still be using the descriptor.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WizardTestClient::Run(const std::function<void()>& task)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard lock(mutex_);
        // The closure refers to the caller's task and promise by reference; both stay alive
        // because Run does not return before set_value.
        tasks_.push_back([&] {
            task();
            done.set_value();
        });
    }
    wake_.notify_all();
    // Waits in 1 ms slices while running this thread's events, so a server living on this thread
    // can answer what the worker is sending.
    while (finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
}

void WizardTestClient::Loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // The 5 ms limit wakes the worker even with no task, so the socket is still polled
            // about every 5 ms.
            wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
        }
        if (task) {
            task();
        }
        // A read that does not wait, which keeps notifications echoed while the test thread is
        // outside any call.
        Poll(0);
    }
}

void WizardTestClient::Poll(int timeoutMs)
{
    if (fd_ < 0 || closed_) {
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return;
    }
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // An orderly close (0) and an error (negative) both mark the link closed, after which every
    // Poll returns at once.
    if (n <= 0) {
        closed_ = true;
        return;
    }
    reader_.Append(QByteArray(buffer, static_cast<qsizetype>(n)));
    // Drains every complete envelope the reader now holds.
    while (std::optional<Envelope> e = reader_.Next()) {
        if (e->kind == EnvelopeKind::Notify) {
            notifications_.push_back(e->bytes);
            notificationNumbers_.push_back(e->number);
            if (echo_) {
                // The echo repeats the notification's number and bytes as a NotifyAnswer.
                Write(EncodeEnvelope({EnvelopeKind::NotifyAnswer, e->number, e->bytes}));
            }
        } else {
            // Answers for other numbers stay here until a later Request looks for them.
            answers_.push_back(std::move(*e));
        }
    }
}

void WizardTestClient::Write(const QByteArray& bytes)
{
    if (fd_ >= 0) {
        ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    }
}

bool WizardTestClient::Connect(uint16_t port)
{
    bool ok = false;
    Run([&] {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // ok is false when either socket or connect fails; fd_ keeps a valid descriptor even after
        // a failed connect, and the destructor closes it.
        ok = fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    });
    return ok;
}

void WizardTestClient::SendHello(int device, const QByteArray& token)
{
    Run([&] { Write(EncodeEnvelope({EnvelopeKind::Hello, static_cast<uint32_t>(device), token})); });
}

std::optional<QByteArray> WizardTestClient::Request(const QByteArray& frame, uint32_t number, int timeoutMs)
{
    std::optional<QByteArray> answer;
    Run([&] {
        // Example: after an explicit request 5, lastNumber_ is 5, so number 0 sends 6; an explicit
        // lower number never lowers lastNumber_.
        const uint32_t n = number != 0 ? number : lastNumber_ + 1;
        lastNumber_ = std::max(lastNumber_, n);
        Write(EncodeEnvelope({EnvelopeKind::Request, n, frame}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // answers_ is searched before each Poll, so an answer read during an earlier call is found
        // at once; the wait ends early once the server has closed.
        while (!closed_ && std::chrono::steady_clock::now() < deadline) {
            for (auto it = answers_.begin(); it != answers_.end(); ++it) {
                if (it->kind == EnvelopeKind::Answer && it->number == n) {
                    answer = it->bytes;
                    answers_.erase(it);
                    return;
                }
            }
            Poll(10);
        }
    });
    return answer;
}

void WizardTestClient::SendRaw(const QByteArray& bytes)
{
    Run([&] { Write(bytes); });
}

bool WizardTestClient::WaitClosed(int timeoutMs)
{
    bool closed = false;
    Run([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Polls in 10 ms steps until recv reports a close or the deadline passes.
        while (!closed_ && std::chrono::steady_clock::now() < deadline) {
            Poll(10);
        }
        closed = closed_;
    });
    return closed;
}

void WizardTestClient::SetEchoNotifications(bool echo)
{
    Run([&] { echo_ = echo; });
}

std::vector<QByteArray> WizardTestClient::Notifications()
{
    std::vector<QByteArray> out;
    // Copied on the worker thread, so the caller never reads the vector while Poll appends to it.
    Run([&] { out = notifications_; });
    return out;
}

std::vector<uint32_t> WizardTestClient::NotificationNumbers()
{
    std::vector<uint32_t> out;
    Run([&] { out = notificationNumbers_; });
    return out;
}

} // namespace olvo::test
