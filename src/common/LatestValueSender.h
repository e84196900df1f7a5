#pragma once
// Sends only the newest of a stream of values: a value offered while a send
// is under way replaces any value still waiting, and the waiting one is sent
// when the running send has returned. A drag therefore never queues requests.
//
// With a scheduler the first value of a burst is not sent at once: the send
// is scheduled (for the interface thread: after the events already waiting),
// so values that arrive meanwhile, also while a blocking request runs, merge
// into the newest one.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace olvo {

template <typename T>
class LatestValueSender {
public:
    using Scheduler = std::function<void(std::function<void()>)>;

    explicit LatestValueSender(std::function<void(const T&)> send, Scheduler schedule = {})
        : send_(std::move(send)), schedule_(std::move(schedule))
    {
    }
    void Offer(const T& value)
    {
        pending_ = value;
        if (busy_ || scheduled_)
            return;
        if (schedule_) {
            scheduled_ = true;
            // The scheduled call may come after this sender is gone (its
            // window closed meanwhile): it then does nothing.
            schedule_([this, alive = std::weak_ptr<const bool>(alive_)] {
                if (alive.expired())
                    return;
                scheduled_ = false;
                Flush();
            });
            return;
        }
        Flush();
    }
    // Sends what is waiting now (a drag's release).
    void Flush()
    {
        if (busy_)
            return;
        busy_ = true;
        while (pending_) {
            const T next = *pending_;
            pending_.reset();
            send_(next);
        }
        busy_ = false;
    }
    bool Busy() const { return busy_; }

private:
    std::function<void(const T&)> send_;
    Scheduler schedule_;
    std::optional<T> pending_;
    bool busy_ = false;
    bool scheduled_ = false;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace olvo
