#include "platform/LoopbackAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace olvo {
namespace {

// Runs `play` through the fake until `frames` frames are recorded.
std::vector<float> Record(const LoopbackSetup& setup, const std::vector<float>& play, size_t frames)
{
    LoopbackAudioBackend fake(setup);
    DuplexTransfer transfer;
    transfer.Prepare(play, frames, 4800);
    std::string error;
    auto stream = fake.StartDuplex(0, 48000, 1, 0, transfer, error);
    EXPECT_TRUE(stream) << error;
    for (int i = 0; stream && !transfer.Complete() && i < 20000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(transfer.Complete());
    return transfer.Recorded();
}

std::vector<float> Noise(size_t n, unsigned seed, float level)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-level, level);
    std::vector<float> v(n);
    for (float& x : v)
        x = u(random);
    return v;
}

TEST(LoopbackAudio, RecordsTheOutputThroughTheResponseAfterTheLatency)
{
    // A response over three of the fake's blocks, so that its partitions meet.
    const std::vector<float> response = Noise(700, 3, 0.05f);
    const std::vector<float> play = Noise(20000, 4, 0.1f);
    struct Case { int latency; int effective; double gainDb; };
    const Case cases[] = {
        {300, 300, -6.0},
        {kLoopbackBlockFrames, kLoopbackBlockFrames, 0.0},
        {10, kLoopbackBlockFrames, 3.0},   // less than a block cannot be: a block it is
        {5000, 5000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency);
        LoopbackSetup setup;
        setup.impulseResponse = response;
        setup.latencyFrames = c.latency;
        setup.gainDb = c.gainDb;
        setup.noiseDbfs = -300.0;
        const std::vector<float> got = Record(setup, play, 26000);
        const double gain = std::pow(10.0, c.gainDb / 20.0);
        double worst = 0.0;
        for (size_t t = 0; t < got.size(); ++t) {
            double want = 0.0;
            for (size_t j = 0; j < response.size(); ++j) {
                const long i = static_cast<long>(t) - c.effective - static_cast<long>(j);
                if (i >= 0 && i < static_cast<long>(play.size()))
                    want += response[j] * play[static_cast<size_t>(i)];
            }
            worst = std::max(worst, std::fabs(got[t] - gain * want));
        }
        EXPECT_LT(worst, 2e-6);
    }
}

TEST(LoopbackAudio, AddsItsNoiseAndClipsAtFullScale)
{
    for (double noise : {-40.0, -80.0}) {
        SCOPED_TRACE(noise);
        LoopbackSetup setup;
        setup.noiseDbfs = noise;
        const std::vector<float> got = Record(setup, std::vector<float>(48000, 0.0f), 48000);
        double power = 0.0;
        for (float v : got)
            power += double(v) * v;
        EXPECT_NEAR(10.0 * std::log10(power / got.size()), noise, 0.2);
    }
    LoopbackSetup hot;
    hot.impulseResponse = {1.0f};
    hot.gainDb = 12.0;
    const std::vector<float> got = Record(hot, std::vector<float>(4800, 0.5f), 9600);
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), 1.0f);
}

} // namespace
} // namespace olvo
