#include "dsp/WorkerPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace olvo {
namespace {

// Every piece is done once per run, by whoever claims it, however many
// helpers are asked for and however often the standing helpers are reused;
// a run returns only when every piece is done.
TEST(WorkerPool, EveryPieceOnceAndAllDoneOnReturn)
{
    for (int helpers : {0, 1, 3, 11, 3, 0, 7}) {
        for (int run = 0; run < 20; ++run) {
            std::array<std::atomic<int>, 12> done{};
            std::atomic<int> next{0};
            RunOnWorkers([&] {
                for (int k = next++; k < 12; k = next++) {
                    std::this_thread::yield();
                    ++done[static_cast<size_t>(k)];
                }
            }, helpers);
            for (size_t k = 0; k < done.size(); ++k)
                ASSERT_EQ(done[k].load(), 1) << helpers << " helpers, run " << run << ", piece " << k;
        }
    }
}

// Callers on several threads at once: each run is complete on return (a
// caller that finds the helpers busy works alone).
TEST(WorkerPool, CallersAtOnceEachFinishTheirOwnWork)
{
    std::vector<std::thread> callers;
    std::atomic<int> incomplete{0};
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            for (int run = 0; run < 50; ++run) {
                std::array<std::atomic<int>, 12> done{};
                std::atomic<int> next{0};
                RunOnWorkers([&] {
                    for (int k = next++; k < 12; k = next++)
                        ++done[static_cast<size_t>(k)];
                }, 3);
                for (const auto& d : done)
                    if (d.load() != 1)
                        ++incomplete;
            }
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(incomplete.load(), 0);
}

} // namespace
} // namespace olvo
