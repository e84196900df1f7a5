/*
 * Tests LoopbackAudioBackend, a fake duplex device. Whatever a DuplexTransfer plays comes back in
 * its recording after the set latency, convolved with the impulse response, scaled by gainDb, with
 * noise added and clipped at full scale. When a LoopbackProcessing is set, its chain for the run's
 * output also shapes the sound. Each test starts a run, polls until the transfer completes and
 * compares the result with a reference computed directly.
 */
#include "platform/LoopbackAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace olvo {
namespace {

// Runs `play` through the fake until `frames` frames are recorded.
std::vector<float> Record(const LoopbackSetup& setup, const std::vector<float>& play, size_t frames)
{
    // Each call builds a new fake, so no state carries over between runs.
    LoopbackAudioBackend fake(setup);
    DuplexTransfer transfer;
    transfer.Prepare(play, frames, 4800);
    std::string error;
    auto stream = fake.StartDuplex(0, 48000, 1, 0, transfer, error);
    EXPECT_TRUE(stream) << error;
    // The loop polls every millisecond for at most 20000 tries. If the stream failed to start, it
    // is skipped and the checks below report the failure.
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
        // At -300 dBFS the noise is far below the 2e-6 tolerance, so the output can be compared
        // sample by sample.
        setup.noiseDbfs = -300.0;
        const std::vector<float> got = Record(setup, play, 26000);
        const double gain = std::pow(10.0, c.gainDb / 20.0);
        double worst = 0.0;
        for (size_t t = 0; t < got.size(); ++t) {
            double want = 0.0;
            for (size_t j = 0; j < response.size(); ++j) {
                // The reference is got[t] = gain · Σ response[j] · play[t - effective - j], with
                // samples outside play counted as zero.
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
        // Playing silence, the mean power of the recording in dB equals the noise level within 0.2
        // dB.
        EXPECT_NEAR(10.0 * std::log10(power / got.size()), noise, 0.2);
    }
    LoopbackSetup hot;
    hot.impulseResponse = {1.0f};
    hot.gainDb = 12.0;
    const std::vector<float> got = Record(hot, std::vector<float>(4800, 0.5f), 9600);
    // 0.5 × 10^(12/20) ≈ 1.99 would exceed full scale, so the peak is clipped to exactly 1.0.
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), 1.0f);
}

// A processor whose chain a test sets between runs.
struct SetChain final : LoopbackProcessing {
    // Records each output the backend asks about, so a test can check which one the run used.
    LoopbackChain Chain(int output) override
    {
        asked.push_back(output);
        return chain;
    }
    LoopbackChain chain;
    std::vector<int> asked;
};

// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], written out.
std::vector<double> DifferenceEquation(const LoopbackBiquad& c, const std::vector<double>& x)
{
    std::vector<double> y(x.size(), 0.0);
    const auto at = [](const std::vector<double>& v, long i) { return i >= 0 ? v[static_cast<size_t>(i)] : 0.0; };
    for (long n = 0; n < static_cast<long>(x.size()); ++n)
        y[static_cast<size_t>(n)] = c.b0 * at(x, n) + c.b1 * at(x, n - 1) + c.b2 * at(x, n - 2) -
                                    c.a1 * at(y, n - 1) - c.a2 * at(y, n - 2);
    return y;
}

TEST(LoopbackAudio, PlaysTheOutputThroughTheProcessorsChain)
{
    // A resonant low pass, an all-pass-pair high pass (first-order c = -0.6,
    // a second-order all pass), a three-tap FIR, -6 dB inverted and 37
    // frames of delay; the loudspeaker a plain wire.
    const LoopbackBiquad resonant{0.02, 0.04, 0.02, -1.6, 0.72};
    const LoopbackBiquad first{-0.6, 1.0, 0.0, -0.6, 0.0};
    const LoopbackBiquad second{0.8, -1.5, 1.0, -1.5, 0.8};
    SetChain processor;
    // Fields in order: gain -0.5, 37 frames of delay, the low-pass biquads, one all-pass pair,
    // then the FIR taps.
    processor.chain = {-0.5, 37, {resonant}, {{first, second, false}}, {0.5, 0.25, -0.125}};
    LoopbackSetup setup;
    setup.impulseResponse = {1.0f};
    setup.latencyFrames = 300;
    setup.noiseDbfs = -300.0;
    setup.processing = &processor;
    const std::vector<float> play = Noise(3000, 5, 0.5f);
    const std::vector<float> got = Record(setup, play, 6000);
    EXPECT_EQ(processor.asked, std::vector<int>{0}) << "the run's line output";

    std::vector<double> x(6000, 0.0);
    std::copy(play.begin(), play.end(), x.begin());
    const std::vector<double> low = DifferenceEquation(resonant, x);
    // -((A1 - A2) / 2)^2: the difference of the two all passes, twice.
    std::vector<double> half(x.size()), pair(x.size());
    // Both all passes run on the low-passed signal. Their halved difference, taken once more with
    // its sign flipped, gives the pair's output.
    const std::vector<double> a1 = DifferenceEquation(first, low), a2 = DifferenceEquation(second, low);
    for (size_t n = 0; n < x.size(); ++n)
        half[n] = (a1[n] - a2[n]) / 2.0;
    const std::vector<double> b1 = DifferenceEquation(first, half), b2 = DifferenceEquation(second, half);
    for (size_t n = 0; n < x.size(); ++n)
        pair[n] = -(b1[n] - b2[n]) / 2.0;
    double worst = 0.0, peak = 0.0;
    for (size_t t = 0; t < got.size(); ++t) {
        double want = 0.0;
        // The total delay is the backend's 300 frames of latency plus the chain's 37.
        const long n = static_cast<long>(t) - 300 - 37;
        const double fir[] = {0.5, 0.25, -0.125};
        for (long k = 0; k < 3; ++k)
            if (n - k >= 0)
                want += fir[k] * pair[static_cast<size_t>(n - k)];
        // The chain's gain, which also inverts the signal.
        want *= -0.5;
        peak = std::max(peak, std::fabs(want));
        worst = std::max(worst, std::fabs(got[t] - want));
    }
    // A real signal must come through, or the comparison below would pass on silence.
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(worst, 2e-6);
}

TEST(LoopbackAudio, TakesTheProcessorsChainAtEachRunAndOnlyAtItsRate)
{
    SetChain processor;
    LoopbackSetup setup;
    setup.impulseResponse = {1.0f};
    setup.latencyFrames = kLoopbackBlockFrames;
    setup.noiseDbfs = -300.0;
    setup.processing = &processor;
    std::vector<float> click(1, 1.0f);
    // A processor that changes between two runs is heard changed in the second.
    EXPECT_FLOAT_EQ(Record(setup, click, 1000)[kLoopbackBlockFrames], 1.0f);
    processor.chain.gain = 0.25;
    processor.chain.delayFrames = 10;
    const std::vector<float> second = Record(setup, click, 1000);
    // The new gain and delay take effect on the next run: nothing arrives at the block, and 0.25
    // arrives 10 frames later.
    EXPECT_FLOAT_EQ(second[kLoopbackBlockFrames], 0.0f);
    EXPECT_FLOAT_EQ(second[kLoopbackBlockFrames + 10], 0.25f);
    processor.chain.gain = 0.0;   // muted: the microphone hears nothing
    const std::vector<float> muted = Record(setup, click, 1000);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](float v) { return v == 0.0f; }));

    // Its filters are the processor's at 48 kHz: another rate is refused.
    LoopbackAudioBackend fake(setup);
    DuplexTransfer transfer;
    transfer.Prepare(click, 1000, 100);
    std::string error;
    // A rate other than 48000 gets no stream, and the error text names 48000.
    EXPECT_EQ(fake.StartDuplex(0, 44100, 0, 0, transfer, error), nullptr);
    EXPECT_NE(error.find("48000"), std::string::npos) << error;
}

} // namespace
} // namespace olvo
