/*
 * The fake server's work runs on one thread. The constructor binds a loopback socket to a
 * system-picked port and starts Loop. Loop polls the listening and client sockets, feeds the bytes
 * it reads through ReadClient to Handle, which records each envelope and queues its answer with a
 * due time, and then writes the queued answers that are due. Every piece of state shared with the
 * test thread is touched only under mutex_. The destructor stops and joins the thread before it
 * closes any socket.
 */
#include "support/MisbehavingWizardServer.h"

#include "support/WizardTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace olvo::test {

// Port 0 asks the system to pick a port, which getsockname then reads back. If socket, bind or
// listen fails, port_ stays 0 and the thread still starts.
MisbehavingWizardServer::MisbehavingWizardServer(ServerFault fault, int lateMs) : fault_(fault), lateMs_(lateMs)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listenFd_, 4) == 0) {
        socklen_t size = sizeof address;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    // The thread starts last, so port_ is already set before any other thread runs.
    thread_ = std::thread([this] { Loop(); });
}

// Loop sees stopping_ within one 5 ms poll. Joining before the sockets close keeps the thread from
// using a closed descriptor.
MisbehavingWizardServer::~MisbehavingWizardServer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    thread_.join();
    if (clientFd_ >= 0) {
        ::close(clientFd_);
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

void MisbehavingWizardServer::SetFault(ServerFault fault, int lateMs)
{
    std::lock_guard lock(mutex_);
    fault_ = fault;
    lateMs_ = lateMs;
}

void MisbehavingWizardServer::SetLocked(bool locked)
{
    std::lock_guard lock(mutex_);
    locked_ = locked;
}

void MisbehavingWizardServer::SpareCode(uint8_t code)
{
    std::lock_guard lock(mutex_);
    spared_.push_back(code);
}

// The notification is due now and goes out on the next pass. With no client connected, Write drops
// it and it is still removed from the queue.
void MisbehavingWizardServer::Notify(uint32_t number, const QByteArray& frame)
{
    std::lock_guard lock(mutex_);
    outgoing_.push_back({std::chrono::steady_clock::now(), EncodeEnvelope({EnvelopeKind::Notify, number, frame})});
}

std::vector<Envelope> MisbehavingWizardServer::Received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<QByteArray> MisbehavingWizardServer::Requests()
{
    std::vector<QByteArray> frames;
    for (const Envelope& e : Received()) {
        if (e.kind == EnvelopeKind::Request) {
            frames.push_back(e.bytes);
        }
    }
    return frames;
}

bool MisbehavingWizardServer::WaitForReceived(size_t count, int timeoutMs)
{
    return WaitUntil([this, count] { return Received().size() >= count; }, timeoutMs);
}

// A frame under 6 bytes gets an empty answer. For example, code 13 with bytes 6..7 equal to
// 0x01,0x00 gives a 256-byte answer. A length under 8 copies at most that many of the leading
// bytes and writes no length echo. A code 13 frame under 8 bytes falls through to the 6-byte echo
// below.
QByteArray MisbehavingWizardServer::ProperAnswer(const QByteArray& frame) const
{
    if (frame.size() < 6) {
        return {};
    }
    const auto code = static_cast<uint8_t>(frame[2]);
    if (code == 13 && frame.size() >= 8) {
        const int length = static_cast<uint8_t>(frame[6]) * 256 + static_cast<uint8_t>(frame[7]);
        QByteArray answer(length, '\0');
        for (int i = 0; i < 5 && i < length; ++i) {
            answer[i] = frame[i];
        }
        if (length >= 8) {
            answer[5] = 1;
            answer[6] = frame[6];
            answer[7] = frame[7];
        }
        return answer;
    }
    // The earlier size check guarantees six bytes here, so answer[5] exists.
    QByteArray answer = frame.left(6);
    if (code == 36) {
        answer[5] = static_cast<char>(locked_ ? 1 : 0);
    } else if (code == 33 || code == 34) {
        answer[5] = 1;
    }
    return answer;
}

// Every envelope is recorded, including those the fault then ignores. Setting clientFd_ to -1
// stops ReadClient from handling envelopes still buffered and lets Loop accept a new connection.
void MisbehavingWizardServer::Handle(const Envelope& e)
{
    received_.push_back(e);
    if (e.kind == EnvelopeKind::Hello && fault_ == ServerFault::CloseAfterHello) {
        ::close(clientFd_);
        clientFd_ = -1;
        return;
    }
    if (e.kind != EnvelopeKind::Request) {
        return;
    }
    // Byte 2 is the request's code, and a spared code is answered as if there were no fault.
    const bool spared = e.bytes.size() > 2 &&
                        std::find(spared_.begin(), spared_.end(), static_cast<uint8_t>(e.bytes[2])) != spared_.end();
    const ServerFault fault = spared ? ServerFault::None : fault_;
    if (fault == ServerFault::Silent) {
        return;
    }
    QByteArray answer = ProperAnswer(e.bytes);
    auto due = std::chrono::steady_clock::now();
    // A late answer is only held back in time, so later answers that are due sooner can reach the
    // client before it.
    switch (fault) {
    case ServerFault::Short:
        answer.chop(1);
        break;
    case ServerFault::WrongEcho:
        if (answer.size() > 2) {
            answer[2] = static_cast<char>(answer[2] + 1);
        }
        break;
    case ServerFault::Late:
        due += std::chrono::milliseconds(lateMs_);
        break;
    default:
        break;
    }
    outgoing_.push_back({due, EncodeEnvelope({EnvelopeKind::Answer, e.number, answer})});
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. The result is ignored, so a partial send
// is not retried.
void MisbehavingWizardServer::Write(const QByteArray& bytes)
{
    if (clientFd_ >= 0) {
        ::send(clientFd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    }
}

// A return of 0 (the peer closed) or an error both close the connection.
void MisbehavingWizardServer::ReadClient()
{
    char buffer[4096];
    const ssize_t n = ::recv(clientFd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        ::close(clientFd_);
        clientFd_ = -1;
        return;
    }
    reader_.Append(QByteArray(buffer, static_cast<qsizetype>(n)));
    // reader_ keeps a partial envelope across calls, and this loop drains every complete one.
    while (std::optional<Envelope> e = reader_.Next()) {
        Handle(*e);
        if (clientFd_ < 0) {
            return;
        }
    }
}

void MisbehavingWizardServer::Loop()
{
    for (;;) {
        // A negative fd is ignored by poll, so before a client connects only the listening socket
        // is watched.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {-1, POLLIN, 0}};
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            fds[1].fd = clientFd_;
        }
        // Polling happens without the lock so test-thread calls are not blocked, and the 5 ms
        // timeout limits how late a due answer or a stop can be noticed.
        if (::poll(fds, 2, 5) > 0) {
            std::lock_guard lock(mutex_);
            // Only one client is accepted at a time, and a further connection waits in the
            // backlog. Resetting reader_ keeps leftover bytes from an earlier connection out of
            // the new one.
            if ((fds[0].revents & POLLIN) != 0 && clientFd_ < 0) {
                clientFd_ = ::accept(listenFd_, nullptr, nullptr);
                reader_ = EnvelopeReader();
            } else if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                ReadClient();
            }
        }
        // The queue is flushed on every pass, including passes where poll timed out, so late
        // answers go out about 5 ms after they are due.
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = outgoing_.begin(); it != outgoing_.end();) {
            if (it->due <= now) {
                Write(it->bytes);
                it = outgoing_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

} // namespace olvo::test
