#pragma once
// The measurement: plays the sweep on the chosen output of the chosen card
// and records the chosen input in one duplex stream, then turns the
// recording into an impulse response with the deconvolution it was set up
// with; or, for the microphone test, plays the sweep once and shows the
// input's peak. Everything but the stream's sample copying happens on the
// caller's thread when it polls (State, MicTestRunning, Progress), so a
// caller that polls every 150 ms sees the run advance. A run ends in
// Finished or Failed; Stop() ends it on any other way out (a window closed,
// a time-out), and the destructor stops it too.

#include "platform/AsioDriverObject.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace olvo {

enum class MeasureState : int {
    Idle = 0,
    Measuring = 1,    // playing and recording (the microphone test too)
    Processing = 2,   // computing the impulse response
    Finished = 3,     // the impulse response is ready (a test has ended)
    Failed = 4,       // Error() and ErrorText() say why
};

enum class MeasureError {
    None,
    Stopped,            // Stop() during a run
    NoSignal,           // the input stayed at zero
    WeakSignal,         // the input peak stayed below the weak limit
    Clipping,           // the input reached the clip limit
    Dropouts,           // the card lost audio during the sweep
    Stalled,            // the card stopped delivering audio
    StreamFailed,       // the card ended the stream on its own
    ProcessingFailed,   // the deconvolution failed or gave nothing usable
};

// The figures a failure names, for a message in the caller's own words: the
// run's peak (Clipping, WeakSignal) and the blocks the card lost (Dropouts),
// kept once the recording ended, and why the deconvolution failed
// (ProcessingFailed). A new run clears them.
enum class ProcessingFailure {
    None,
    NoSamples,   // it gave nothing, or more than an IR may hold
    NotNumbers,  // it gave samples that are not finite
    Failed,      // it stopped with an error of its own
};
struct MeasureFailureFigures {
    double peakDbfs = 0.0;
    size_t dropouts = 0;
    ProcessingFailure processing = ProcessingFailure::None;
};

// What the deconvolution gets: the sweep as played, the inverse sweep file,
// the recording (the sweep's length plus the tail), the rate, and how much of
// the impulse response after its start the caller wants (ms).
struct MeasureRecording {
    int sampleRate = 0;
    int irLengthMs = 0;
    std::vector<float> sweep;
    std::vector<float> inverseSweep;
    std::vector<float> recorded;
};

// Runs on a worker thread; may throw (the message becomes ErrorText()).
using Deconvolution = std::function<std::vector<double>(const MeasureRecording&)>;

inline std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

struct MeasureSetup {
    // Needed by StartMeasure, which refuses a measurement without it, saying so.
    Deconvolution deconvolve;
    int stallTimeoutMs = 2000;         // no new frame for this long: Stalled
    double clipDbfs = -0.5;            // a measurement peak at or above: Clipping
    double weakDbfs = -50.0;           // a measurement peak below (but above zero): WeakSignal
    int tailMs = 500;                  // recorded after the sweep beyond the IR length asked for (0..10000)
    // What the stall check reads the time from (a test steps its own).
    // The class sets it itself: the machine's steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock = &SteadyNow;
};

class AsioMeasureObject {
public:
    AsioMeasureObject(AsioDriverObject& drivers, MeasureSetup setup);
    ~AsioMeasureObject();
    AsioMeasureObject(const AsioMeasureObject&) = delete;
    AsioMeasureObject& operator=(const AsioMeasureObject&) = delete;

    // Stops any run and forgets its results. Returns 0.
    int Initialize();

    // Starts an IR measurement: "" when started, else the message for the
    // user (nothing then runs). `irLengthMs` (10..10000): the IR kept after
    // its start. The files are read here; a missing, damaged, short or
    // wrong-rate file is refused.
    std::string StartMeasure(int driver, int input, int output, int sampleRate, int irLengthMs,
                             const std::string& sweepPath, const std::string& inverseSweepPath);
    // Starts the microphone test: the sweep once; "" when started.
    std::string StartMicTest(int driver, int input, int output, int sampleRate, const std::string& sweepPath);

    MeasureState State();
    // True while the microphone test plays.
    bool MicTestRunning();
    // The input's largest magnitude over the last 0.1 to 0.2 s (1 = full scale); 0 before a run.
    float InputPeak();
    // 0..100: the part of the sweep and tail recorded; 100 from processing on.
    int Progress();
    // The impulse response once State() gave Finished after StartMeasure.
    const std::vector<double>& MeasuredIr() const { return ir_; }

    // Ends a running measurement or test at once (its state becomes Idle,
    // Error() Stopped); keeps a finished one's results.
    void Stop();
    MeasureError Error() const { return error_; }
    const std::string& ErrorText() const { return errorText_; }
    const MeasureFailureFigures& Figures() const { return figures_; }
    // The last measurement's recording, whole from Processing on.
    const MeasureRecording& Recording() const { return recording_; }

private:
    enum class Kind { None, Measure, MicTest };
    std::string Start(Kind kind, int driver, int input, int output, int sampleRate, int irLengthMs,
                      const std::string& sweepPath, const std::string& inverseSweepPath);
    void Poll();
    void EndRecording();
    void Fail(MeasureError error, std::string text);
    void JoinWorker();

    AsioDriverObject& drivers_;
    MeasureSetup setup_;
    Kind kind_ = Kind::None;
    MeasureState state_ = MeasureState::Idle;
    MeasureError error_ = MeasureError::None;
    std::string errorText_;
    MeasureFailureFigures figures_;
    std::unique_ptr<DuplexTransfer> transfer_;
    std::unique_ptr<AudioStream> stream_;
    size_t lastFrames_ = 0;
    std::chrono::steady_clock::time_point lastAdvance_;
    MeasureRecording recording_;
    std::vector<double> ir_;
    // The deconvolution's worker and what it hands back.
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
    std::vector<double> workerResult_;
    std::string workerError_;
    ProcessingFailure workerFailure_ = ProcessingFailure::None;
};

} // namespace olvo
