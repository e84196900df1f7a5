/*
 * A process-wide pool sits behind RunOnWorkers. Run publishes the job pointer, a helper quota and
 * a new generation under mutex_, runs the work itself, then withdraws the job and waits for
 * running_ to reach zero, so the caller's work outlives every helper call. Each helper's Loop
 * takes a generation at most once through its own seen counter. runMutex_ lets only one Run use
 * the helpers at a time.
 */
#include "dsp/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace olvo {

namespace {

class WorkerPool {
public:
    ~WorkerPool()
    {
        {
            std::lock_guard lock(mutex_);
            // This is set under the lock before the notify so a waiting helper sees it; clearing
            // the jthreads then joins them.
            stopping_ = true;
        }
        wake_.notify_all();
        threads_.clear();  // joins
    }

    void Run(const std::function<void()>& work, int helpers)
    {
        std::unique_lock busy(runMutex_, std::try_to_lock);
        if (!busy.owns_lock() || helpers < 1) {
            work();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // Threads grow to the largest helper count asked for and are kept.
            while (static_cast<int>(threads_.size()) < helpers) {
                threads_.emplace_back([this] { Loop(); });
            }
            job_ = &work;
            wanted_ = helpers;
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        job_ = nullptr;  // a helper not yet running stays out
        done_.wait(lock, [this] { return running_ == 0; });
    }

private:
    void Loop()
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (job_ != nullptr && generation_ != seen && wanted_ > 0); });
            if (stopping_) {
                return;
            }
            seen = generation_;
            // wanted_ caps how many helpers join this generation.
            --wanted_;
            ++running_;
            const std::function<void()>* job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--running_ == 0) {
                done_.notify_all();
            }
        }
    }

    std::mutex runMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void()>* job_ = nullptr;
    uint64_t generation_ = 0;
    int wanted_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

WorkerPool& Pool()
{
    static WorkerPool pool;
    return pool;
}

} // namespace

void RunOnWorkers(const std::function<void()>& work, int helpers)
{
    Pool().Run(work, helpers);
}

} // namespace olvo
