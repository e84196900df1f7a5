/*
 * Checks the list of sound cards and the measuring object against loopback audio backends, each
 * configured per case with latency, gain, noise, an impulse response or an injected fault. The
 * AsioMeasure fixture builds one backend, hands it to an AsioDriverObject and gives an
 * AsioMeasureObject a reference deconvolution and a clock that only the test moves. A test sets
 * the backend's setup with SetSetup, starts a run, then polls State until it leaves Measuring and
 * Processing. One measure object is reused across many cases, so every run, failed or stopped,
 * must leave the card ready for the next start.
 */
#include "platform/AsioDriverObject.h"
#include "platform/AsioMeasureObject.h"
#include "platform/LoopbackAudioBackend.h"

#include "AudioReference.h"
#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace olvo {
namespace {

using test::CompareResponses;
using test::ReferenceDeconvolve;
using test::ResponseError;

// Builds a list of one or two backends; a null second argument is left out, giving a one-card
// list.
std::vector<std::unique_ptr<AudioBackend>> Backends(std::unique_ptr<AudioBackend> a,
                                                    std::unique_ptr<AudioBackend> b = nullptr)
{
    std::vector<std::unique_ptr<AudioBackend>> list;
    list.push_back(std::move(a));
    if (b)
        list.push_back(std::move(b));
    return list;
}

TEST(AsioDriverObject, ListsEveryCardWithOurChannelNames)
{
    // Two cards with different channel counts that report the same device name, so only the index
    // tells them apart.
    LoopbackSetup four, eight;
    four.inputs = 4;
    four.outputs = 2;
    eight.inputs = 1;
    eight.outputs = 8;
    AsioDriverObject drivers(Backends(std::make_unique<LoopbackAudioBackend>(four),
                                      std::make_unique<LoopbackAudioBackend>(eight)));
    EXPECT_EQ(drivers.DriverNames(), (std::vector<std::string>{"Loopback test device", "Loopback test device"}));
    EXPECT_TRUE(drivers.OpenDriver(0));
    EXPECT_TRUE(drivers.OpenDriver(1));
    EXPECT_EQ(drivers.InputCount(0), 4);
    EXPECT_EQ(drivers.OutputCount(0), 2);
    EXPECT_EQ(drivers.InputNames(0), (std::vector<std::string>{"Input 1", "Input 2", "Input 3", "Input 4"}));
    EXPECT_EQ(drivers.InputNames(1), std::vector<std::string>{"Input 1"});
    EXPECT_EQ(drivers.OutputNames(1).size(), 8u);
    EXPECT_EQ(drivers.OutputNames(1).back(), "Output 8");
    EXPECT_EQ(drivers.ShowControlPanel(0), 0);
    // -1 and 2 lie just outside the valid indices 0 and 1; every query on them must answer false,
    // zero or an empty list rather than fail.
    for (int outside : {-1, 2}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(drivers.OpenDriver(outside));
        EXPECT_EQ(drivers.InputCount(outside), 0);
        EXPECT_EQ(drivers.OutputCount(outside), 0);
        EXPECT_TRUE(drivers.InputNames(outside).empty());
        EXPECT_TRUE(drivers.OutputNames(outside).empty());
    }
}

TEST(AsioDriverObject, NoCardIsAnEmptyList)
{
    // With no backends, even index 0 is out of range.
    AsioDriverObject none({});
    EXPECT_TRUE(none.DriverNames().empty());
    EXPECT_FALSE(none.OpenDriver(0));
    EXPECT_EQ(none.InputCount(0), 0);
}

TEST(AsioDriverObject, TheLoopbackDeviceIsListedLastOnlyWhenAskedFor)
{
    // A processing whose chain is empty; this test compares only names, so the chain's content
    // does not matter.
    struct CabledStraight final : LoopbackProcessing {
        LoopbackChain Chain(int) override { return {}; }
    } straight;
    AsioDriverObject plain(MakeAudioBackends(false, straight));
    AsioDriverObject withFake(MakeAudioBackends(true, straight));
    std::vector<std::string> names = plain.DriverNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), LoopbackAudioBackend::kDeviceName), 0);
    // The expected list is the plain list with the loopback name appended, so the loopback device
    // must come last and leave the other cards in their order.
    names.push_back(LoopbackAudioBackend::kDeviceName);
    EXPECT_EQ(withFake.DriverNames(), names);
}

// Polls as a dialog does until the run ends; a hang ends the test.
MeasureState RunToEnd(AsioMeasureObject& m)
{
    // The 60 s limit reads the real steady clock, not the fixture's test clock, so a run that
    // never ends still ends the test.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const MeasureState s = m.State();
        // Returns the first state that is neither Measuring nor Processing, such as Idle, Finished
        // or Failed.
        if (s != MeasureState::Measuring && s != MeasureState::Processing)
            return s;
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "the measurement never ended";
            return s;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class AsioMeasure : public ::testing::Test {
protected:
    // The raw pointer is taken before the backend is moved into drivers_, which owns it from then
    // on. measure_ holds a reference to *drivers_; being declared after drivers_, it is destroyed
    // first.
    AsioMeasure()
    {
        auto fake = std::make_unique<LoopbackAudioBackend>();
        fake_ = fake.get();
        drivers_ = std::make_unique<AsioDriverObject>(Backends(std::move(fake)));
        MeasureSetup setup;
        setup.deconvolve = [](const MeasureRecording& r) { return ReferenceDeconvolve(r); };
        setup.stallTimeoutMs = 100;
        // The stall check reads a clock that moves only when a test moves it:
        // a stream held up by a busy machine is never taken for a stalled one.
        setup.clock = [this] { return now_; };
        measure_ = std::make_unique<AsioMeasureObject>(*drivers_, setup);
    }

    // Waits until a stalling stream has delivered all it will (half the
    // run), then lets more than the stall time pass.
    void StallPast()
    {
        // Returns as soon as the run leaves Measuring or reaches 50 percent; moving the clock by
        // 101 ms then passes the 100 ms stall limit by one millisecond.
        while (measure_->State() == MeasureState::Measuring && measure_->Progress() < 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        now_ += std::chrono::milliseconds(101);
    }

    // Noise at -100 dBFS; an empty response leaves the backend's own default in place.
    LoopbackSetup Quiet(std::vector<float> response = {}) const
    {
        LoopbackSetup s;
        s.impulseResponse = std::move(response);
        s.noiseDbfs = -100.0;
        return s;
    }
    // Driver 0, input 0, output 1 at 48 kHz, with the fixture's short sweep and its inverse.
    std::string Start(int irMs = 1000)
    {
        return measure_->StartMeasure(0, 0, 1, 48000, irMs, files_.Sweep(), files_.Inverse());
    }

    test::SweepFolder files_;
    // Starts at the clock's epoch and moves only in StallPast.
    std::chrono::steady_clock::time_point now_{};
    LoopbackAudioBackend* fake_ = nullptr;
    std::unique_ptr<AsioDriverObject> drivers_;
    std::unique_ptr<AsioMeasureObject> measure_;
};

TEST_F(AsioMeasure, TheShippedSweepMeasuresAKnownLoudspeakerInARoom)
{
    const std::string folder = OLVO_SWEEP_DIR;
    fake_->SetSetup(Quiet());
    EXPECT_EQ(measure_->Initialize(), 0);
    EXPECT_EQ(measure_->State(), MeasureState::Idle);
    // The shipped sweep files are used here instead of the fixture's short ones.
    ASSERT_EQ(measure_->StartMeasure(0, 1, 0, 48000, 1000, folder + "/SW.wav", folder + "/ISW.wav"), "");
    EXPECT_EQ(measure_->State(), MeasureState::Measuring);
    ASSERT_EQ(RunToEnd(*measure_), MeasureState::Finished) << measure_->ErrorText();
    EXPECT_EQ(measure_->Progress(), 100);
    EXPECT_EQ(measure_->Error(), MeasureError::None);
    // The IR asked for and the tail: 1.5 s after the sweep.
    ASSERT_EQ(measure_->MeasuredIr().size(), 72000u);
    // The response is expected to begin 1200 frames into the result and is compared at gain 1.0
    // between 20 Hz and 20 kHz.
    const ResponseError e = CompareResponses(measure_->MeasuredIr(), 1200, DefaultLoopbackResponse(48000), 1.0,
                                             48000, 20.0, 20000.0);
    EXPECT_GT(e.bins, 10000);
    EXPECT_LT(e.magnitudeDb, 0.1);
    EXPECT_LT(e.phaseDeg, 0.6);
}

TEST_F(AsioMeasure, LatencyGainAndNoiseShowInTheMeasurement)
{
    // Noise spoils the weak parts of the response first: the noisy rows are
    // compared where the response lies within 20 dB of its peak.
    struct Case { int latency; double gainDb; double noiseDbfs; double rangeDb, magnitudeDb, phaseDeg; };
    const Case cases[] = {
        {1200, 0.0, -300.0, 40.0, 0.1, 0.6},
        {4800, 6.0, -300.0, 40.0, 0.1, 0.6},
        {2400, -12.0, -300.0, 40.0, 0.1, 0.6},
        {3600, 0.0, -80.0, 20.0, 0.2, 1.5},
        {3600, 0.0, -60.0, 20.0, 1.0, 6.0},
    };
    const std::vector<float> truth = DefaultLoopbackResponse(48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latency << " frames, " << c.gainDb << " dB, noise " << c.noiseDbfs);
        LoopbackSetup s = Quiet();
        s.latencyFrames = c.latency;
        s.gainDb = c.gainDb;
        s.noiseDbfs = c.noiseDbfs;
        fake_->SetSetup(s);
        ASSERT_EQ(Start(), "");
        ASSERT_EQ(RunToEnd(*measure_), MeasureState::Finished) << measure_->ErrorText();
        // The gain in dB becomes a linear factor: 6 dB gives 10^(6/20) ≈ 1.995 and -12 dB gives ≈
        // 0.251.
        const ResponseError e = CompareResponses(measure_->MeasuredIr(), c.latency, truth,
                                                 std::pow(10.0, c.gainDb / 20.0), 48000, 20.0, 20000.0, c.rangeDb);
        EXPECT_LT(e.magnitudeDb, c.magnitudeDb);
        EXPECT_LT(e.phaseDeg, c.phaseDeg);
        // Before the latency has passed, the input hears only its noise.
        const std::vector<float>& rec = measure_->Recording().recorded;
        // Mean power over the frames before the latency, in dB, must match the noise level: -80
        // dBFS noise gives a mean power of 1e-8, and 10·log10 of that is -80.
        double power = 0.0;
        for (int i = 0; i < c.latency; ++i)
            power += double(rec[i]) * rec[i];
        // The -300 dBFS rows fall below this -200 threshold and must read exactly zero.
        if (c.noiseDbfs <= -200.0)
            EXPECT_EQ(power, 0.0);
        else
            EXPECT_NEAR(10.0 * std::log10(power / c.latency), c.noiseDbfs, 0.5);
    }
}

TEST_F(AsioMeasure, EveryBadInputEndsInItsOwnFailure)
{
    struct Case { const char* name; LoopbackFault fault; double gainDb; MeasureError error; const char* says; };
    const Case cases[] = {
        {"no microphone", LoopbackFault::Silence, 0.0, MeasureError::NoSignal, "No signal at the input"},
        {"converter overdriven", LoopbackFault::Clipping, 0.0, MeasureError::Clipping, "clipped"},
        {"too hot a level", LoopbackFault::None, 12.0, MeasureError::Clipping, "clipped"},
        {"far too quiet", LoopbackFault::None, -70.0, MeasureError::WeakSignal, "too weak"},
        {"lost blocks", LoopbackFault::Dropouts, 0.0, MeasureError::Dropouts, "lost audio"},
        {"stalled stream", LoopbackFault::Stall, 0.0, MeasureError::Stalled, "stopped delivering audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit impulse with no noise, so the fault or the gain alone decides the outcome; +12 dB
        // drives the sweep into clipping and -70 dB leaves it too weak.
        LoopbackSetup s = Quiet({1.0f});
        s.fault = c.fault;
        s.gainDb = c.gainDb;
        s.noiseDbfs = -300.0;
        fake_->SetSetup(s);
        ASSERT_EQ(Start(), "");
        // A stalled stream ends only when the test clock passes the stall limit; without this
        // call, RunToEnd would wait out its 60 s limit.
        if (c.fault == LoopbackFault::Stall)
            StallPast();
        EXPECT_EQ(RunToEnd(*measure_), MeasureState::Failed);
        EXPECT_EQ(measure_->Error(), c.error);
        EXPECT_NE(measure_->ErrorText().find(c.says), std::string::npos) << measure_->ErrorText();
        EXPECT_TRUE(measure_->MeasuredIr().empty());
        // The input level must stay a finite number even after a failure.
        EXPECT_TRUE(std::isfinite(measure_->InputPeak()));
    }
    // The card is free again after each failure.
    fake_->SetSetup(Quiet());
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(RunToEnd(*measure_), MeasureState::Finished);
}

TEST_F(AsioMeasure, AFailingDeconvolutionIsReported)
{
    // The kind of failure is for the caller's message in its own language.
    struct Case { const char* name; Deconvolution deconvolve; const char* says; ProcessingFailure kind; };
    const Case cases[] = {
        {"throws", [](const MeasureRecording&) -> std::vector<double> { throw std::runtime_error("out of memory"); },
         "out of memory", ProcessingFailure::Failed},
        {"nothing", [](const MeasureRecording&) { return std::vector<double>{}; }, "no usable samples",
         ProcessingFailure::NoSamples},
        {"not numbers", [](const MeasureRecording&) { return std::vector<double>{0.0, std::nan("")}; },
         "not numbers", ProcessingFailure::NotNumbers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own measure object because the deconvolution is fixed in the setup
        // given at construction.
        MeasureSetup setup;
        setup.deconvolve = c.deconvolve;
        setup.clock = [this] { return now_; };
        AsioMeasureObject measure(*drivers_, setup);
        fake_->SetSetup(Quiet());
        // The setup here is not seen to change the stall limit, so a normal run must finish
        // without the clock moving.
        ASSERT_EQ(measure.StartMeasure(0, 0, 0, 48000, 1000, files_.Sweep(), files_.Inverse()), "");
        EXPECT_EQ(RunToEnd(measure), MeasureState::Failed);
        EXPECT_EQ(measure.Error(), MeasureError::ProcessingFailed);
        EXPECT_NE(measure.ErrorText().find(c.says), std::string::npos) << measure.ErrorText();
        EXPECT_EQ(measure.Figures().processing, c.kind);
    }
}

TEST_F(AsioMeasure, AStartThatCannotRunSaysWhyAndStartsNothing)
{
    // A sweep written at 44100 Hz for a 48000 Hz run; the refusal must name the file's rate.
    test::SweepFolder rate44([] {
        SweepDesign d = test::SweepFolder::ShortSweep();
        d.sampleRate = 44100;
        d.endHz = 22050;
        return d;
    }());
    SweepDesign tiny = test::SweepFolder::ShortSweep();
    // 1 << 14 = 16384 frames, a quarter of the 65536 in the fixture's short sweep.
    tiny.nominalFrames = 1 << 14;
    test::SweepFolder shortFiles(tiny);
    struct Case {
        const char* name;
        int driver, input, output, rate, irMs;
        std::string sweep, inverse;
        const char* says;
    };
    const std::string sw = files_.Sweep(), isw = files_.Inverse();
    const Case cases[] = {
        {"missing sweep", 0, 0, 0, 48000, 1000, files_.File("none.wav"), isw, "missing"},
        {"missing inverse", 0, 0, 0, 48000, 1000, sw, files_.File("none.wav"), "missing"},
        {"short sweep", 0, 0, 0, 48000, 1000, shortFiles.Sweep(), isw, "too short"},
        {"sweep at another rate", 0, 0, 0, 48000, 1000, rate44.Sweep(), isw, "44100 Hz"},
        {"no such card", 1, 0, 0, 48000, 1000, sw, isw, "sound card chosen is not present"},
        {"no card chosen", -1, 0, 0, 48000, 1000, sw, isw, "sound card chosen is not present"},
        {"no such input", 0, 2, 0, 48000, 1000, sw, isw, "input chosen is not present"},
        {"no such output", 0, 0, -1, 48000, 1000, sw, isw, "output chosen is not present"},
        {"no rate", 0, 0, 0, 0, 1000, sw, isw, "0 Hz"},
        {"no IR length", 0, 0, 0, 48000, 0, sw, isw, "0 ms"},
        {"an IR too long", 0, 0, 0, 48000, 20000, sw, isw, "20000 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad start must return a message, leave the state Idle and keep the progress at 0.
        const std::string message =
            measure_->StartMeasure(c.driver, c.input, c.output, c.rate, c.irMs, c.sweep, c.inverse);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(measure_->State(), MeasureState::Idle);
        EXPECT_EQ(measure_->Progress(), 0);
    }
    // Without a deconvolution the measurement refuses to start, but the microphone test, which
    // produces no impulse response, still starts.
    AsioMeasureObject noDeconvolution(*drivers_, MeasureSetup{});
    EXPECT_NE(noDeconvolution.StartMeasure(0, 0, 0, 48000, 1000, sw, isw), "");
    EXPECT_EQ(noDeconvolution.StartMicTest(0, 0, 0, 48000, sw), "");
}

TEST_F(AsioMeasure, StopEndsARunAtOnceAndFreesTheCard)
{
    LoopbackSetup slow = Quiet();
    // Real-time pacing keeps the run in Measuring long enough for the second start and for Stop to
    // find it running.
    slow.realTime = true;
    fake_->SetSetup(slow);
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(measure_->State(), MeasureState::Measuring);
    // A start during a run is refused with this message, and the run goes on.
    EXPECT_EQ(Start(), "A measurement is already running.");
    measure_->Stop();
    EXPECT_EQ(measure_->State(), MeasureState::Idle);
    EXPECT_EQ(measure_->Error(), MeasureError::Stopped);
    EXPECT_TRUE(measure_->MeasuredIr().empty());

    fake_->SetSetup(Quiet());
    ASSERT_EQ(Start(), "");
    ASSERT_EQ(RunToEnd(*measure_), MeasureState::Finished);
    // A finished run keeps its result through a stop.
    measure_->Stop();
    EXPECT_EQ(measure_->State(), MeasureState::Finished);
    EXPECT_FALSE(measure_->MeasuredIr().empty());

    // Going away mid-run stops the stream, even one that has stalled.
    LoopbackSetup stall = Quiet();
    stall.fault = LoopbackFault::Stall;
    fake_->SetSetup(stall);
    {
        MeasureSetup setup;
        setup.deconvolve = ReferenceDeconvolve;
        setup.clock = [this] { return now_; };
        AsioMeasureObject leaving(*drivers_, setup);
        ASSERT_EQ(leaving.StartMeasure(0, 0, 0, 48000, 1000, files_.Sweep(), files_.Inverse()), "");
        EXPECT_EQ(leaving.State(), MeasureState::Measuring);
    }
}

TEST_F(AsioMeasure, TheMicrophoneTestShowsTheInputPeak)
{
    // The sweep (peak 0.5) through a plain -6 dB path, in real time so that
    // the level can be watched as a dialog does.
    LoopbackSetup s = Quiet({1.0f});
    s.gainDb = -6.0;
    s.realTime = true;
    fake_->SetSetup(s);
    ASSERT_EQ(measure_->StartMicTest(0, 1, 1, 48000, files_.Sweep()), "");
    // One look at the level each time the progress moves on.
    std::vector<float> peaks;
    int lastProgress = 0;
    while (measure_->MicTestRunning()) {
        const int progress = measure_->Progress();
        EXPECT_GE(progress, lastProgress);
        // Only readings taken while progress is between 20 and 80 are kept, and only one per step
        // of progress.
        if (progress != lastProgress && progress >= 20 && progress <= 80)
            peaks.push_back(measure_->InputPeak());
        lastProgress = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(measure_->State(), MeasureState::Finished);
    EXPECT_EQ(measure_->Error(), MeasureError::None);
    EXPECT_TRUE(measure_->MeasuredIr().empty());
    // At least ten readings, so the level was followed through the run, not read once.
    ASSERT_GE(peaks.size(), 10u);
    const float expected = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    for (float p : peaks)
        EXPECT_NEAR(p, expected, expected * 0.02f);

    // No microphone: a level of nothing, and the test still ends.
    s.fault = LoopbackFault::Silence;
    s.realTime = false;
    fake_->SetSetup(s);
    ASSERT_EQ(measure_->StartMicTest(0, 0, 0, 48000, files_.Sweep()), "");
    // Without real-time pacing the test runs quickly, yet the level must read exactly zero for as
    // long as it runs.
    while (measure_->MicTestRunning())
        EXPECT_EQ(measure_->InputPeak(), 0.0f);
    EXPECT_EQ(measure_->Progress(), 100);
    EXPECT_EQ(measure_->Error(), MeasureError::None);
}

} // namespace
} // namespace olvo
