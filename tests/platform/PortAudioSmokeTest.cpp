/*
 * Checks PortAudio on the real machine. Every listed card must be named with its host API in
 * brackets and must have inputs and outputs. A duplex stream then runs on the first card that can
 * open at 48 kHz until its transfer completes. The test skips when no card qualifies or the stream
 * will not start.
 */
#include "platform/PortAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace olvo {
namespace {

// Runs only where this machine has a sound card that plays and records.
TEST(PortAudioSmoke, ListsTheCardsAndRunsADuplexStreamWhereThereIsOne)
{
    PortAudioBackend backend;
    const std::vector<AudioDeviceInfo> devices = backend.Devices();
    for (const AudioDeviceInfo& d : devices) {
        EXPECT_NE(d.name.find(" ("), std::string::npos) << d.name;   // named with its host API
        EXPECT_GT(d.inputs, 0);
        EXPECT_GT(d.outputs, 0);
    }
    int device = -1;
    for (int i = 0; i < static_cast<int>(devices.size()) && device < 0; ++i) {
        if (backend.CanOpen(i, 48000))
            device = i;
    }
    if (device < 0)
        GTEST_SKIP() << devices.size() << " cards, none can play and record at 48 kHz";
    DuplexTransfer transfer;
    transfer.Prepare(std::vector<float>(2400, 0.0f), 12000, 4800);
    std::string error;
    auto stream = backend.StartDuplex(device, 48000, 0, 0, transfer, error);
    if (!stream)
        GTEST_SKIP() << devices[device].name << " would not start: " << error;
    // Polls every 10 ms for up to 10 s and stops early if the stream dies, so a dead stream fails
    // the expectation instead of waiting out the time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!transfer.Complete() && stream->Alive() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(transfer.Complete()) << devices[device].name;
}

} // namespace
} // namespace olvo
