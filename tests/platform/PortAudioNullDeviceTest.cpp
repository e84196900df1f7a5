// The PortAudio path end to end on a machine without a sound card: ALSA's
// null device (plays into nothing, records silence) is set up for this
// program alone through a home folder of its own, before the library starts.

#include "platform/AsioMeasureObject.h"
#include "platform/LoopbackAudioBackend.h"
#include "platform/PortAudioBackend.h"

#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace olvo {
namespace {

// Name of the ALSA PCM that main writes into the temporary .asoundrc; the test finds the device in
// the library's list by this prefix.
constexpr const char* kNullDevice = "olvonull";

// Returns the index of the first driver whose name starts with kNullDevice, or -1 when none does;
// rfind from position 0 only tests the prefix, so "olvonull (ALSA)" matches.
int FindNullDevice(AsioDriverObject& drivers)
{
    const std::vector<std::string> names = drivers.DriverNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].rfind(kNullDevice, 0) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Polls every 2 ms while the run is Measuring or Processing, giving up after 60 s; it returns the
// last state seen, so a hung run fails the expectation instead of blocking the test.
MeasureState RunToEnd(AsioMeasureObject& m)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    MeasureState s = m.State();
    while ((s == MeasureState::Measuring || s == MeasureState::Processing) &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s = m.State();
    }
    return s;
}

TEST(PortAudioNullDevice, AMeasurementRunsThroughTheLibraryAndHearsNothing)
{
    // MakeAudioBackends needs a loopback processing; this one returns an empty chain for every
    // index.
    struct CabledStraight final : LoopbackProcessing {
        LoopbackChain Chain(int) override { return {}; }
    } straight;
    AsioDriverObject drivers(MakeAudioBackends(false, straight));
    const int device = FindNullDevice(drivers);
    if (device < 0)
        GTEST_SKIP() << "the library lists no ALSA null device here";
    EXPECT_EQ(drivers.DriverNames()[static_cast<size_t>(device)], std::string(kNullDevice) + " (ALSA)");
    ASSERT_TRUE(drivers.OpenDriver(device));
    ASSERT_GT(drivers.InputCount(device), 0);
    ASSERT_GT(drivers.OutputCount(device), 0);

    test::SweepFolder files;
    MeasureSetup setup;
    // Deconvolution only copies the recording, so the run needs no real processing.
    setup.deconvolve = [](const MeasureRecording& r) { return std::vector<double>(r.recorded.begin(), r.recorded.end()); };
    AsioMeasureObject measure(drivers, setup);
    ASSERT_EQ(measure.StartMeasure(device, 0, 0, 48000, 100, files.Sweep(), files.Inverse()), "");
    // The null device records silence, so the measurement must end Failed with NoSignal.
    EXPECT_EQ(RunToEnd(measure), MeasureState::Failed);
    EXPECT_EQ(measure.Error(), MeasureError::NoSignal) << measure.ErrorText();

    // A mic test on silence still finishes at 100 %, with a peak of exactly zero.
    ASSERT_EQ(measure.StartMicTest(device, 0, 0, 48000, files.Sweep()), "");
    EXPECT_EQ(RunToEnd(measure), MeasureState::Finished) << measure.ErrorText();
    EXPECT_EQ(measure.Progress(), 100);
    EXPECT_EQ(measure.InputPeak(), 0.0f);

    // A stop mid-run closes the stream at once.
    ASSERT_EQ(measure.StartMicTest(device, 0, 0, 48000, files.Sweep()), "");
    // Stop straight after the start leaves the object Idle at once, with Stopped as its error.
    measure.Stop();
    EXPECT_EQ(measure.State(), MeasureState::Idle);
    EXPECT_EQ(measure.Error(), MeasureError::Stopped);
}

} // namespace
} // namespace olvo

int main(int argc, char** argv)
{
    // mkdtemp rewrites the six X's in place, so it gets the string's writable buffer.
    std::string home = (std::filesystem::temp_directory_path() / "olvo-alsa-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    {
        // The ofstream is a temporary, so the file is flushed and closed at the end of the block,
        // before the library reads it.
        std::ofstream(std::filesystem::path(home) / ".asoundrc")
            << "pcm." << olvo::kNullDevice << " {\n    type null\n}\n";
    }
    // ALSA reads ~/.asoundrc, so pointing HOME at the new folder gives the null device to this
    // process only; it must happen before any test starts the library.
    setenv("HOME", home.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The error_code overload keeps a failed cleanup from throwing and replacing the test result.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}
