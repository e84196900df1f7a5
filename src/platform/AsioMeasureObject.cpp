/*
 * Runs one sweep measurement or microphone test on a card from the driver list, and turns the
 * recording into an impulse response on a worker thread. Start checks everything and opens a
 * duplex stream before it changes any member. Callers then drive the job by polling through State,
 * Progress or MicTestRunning, which move it on to processing, finished or failed. The worker
 * writes only its result fields and sets workerDone_ last; Poll reads those fields after seeing
 * that flag, then joins the thread.
 */
#include "platform/AsioMeasureObject.h"

#include "platform/SweepFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace olvo {

namespace {

constexpr int kMinIrLengthMs = 10;
constexpr int kMaxIrLengthMs = 10000;
// The upper bound on the worker's impulse response: 4194304 samples.
constexpr size_t kMaxIrSamples = size_t{1} << 22;

std::string Dbfs(double linear)
{
    char text[32];
    // Linear level to decibels: 0.5 gives "-6.0".
    std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(linear));
    return text;
}

} // namespace

AsioMeasureObject::AsioMeasureObject(AsioDriverObject& drivers, MeasureSetup setup)
    : drivers_(drivers), setup_(std::move(setup))
{
}

AsioMeasureObject::~AsioMeasureObject()
{
    // The stream goes before the wait for the worker, the same order Stop uses.
    stream_.reset();
    JoinWorker();
}

void AsioMeasureObject::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

int AsioMeasureObject::Initialize()
{
    // Stop ends any stream and waits for a running worker, so clearing the shared fields below
    // cannot race with it.
    Stop();
    kind_ = Kind::None;
    state_ = MeasureState::Idle;
    error_ = MeasureError::None;
    errorText_.clear();
    figures_ = {};
    transfer_.reset();
    recording_ = {};
    ir_.clear();
    return 0;
}

std::string AsioMeasureObject::StartMeasure(int driver, int input, int output, int sampleRate, int irLengthMs,
                                            const std::string& sweepPath, const std::string& inverseSweepPath)
{
    return Start(Kind::Measure, driver, input, output, sampleRate, irLengthMs, sweepPath, inverseSweepPath);
}

std::string AsioMeasureObject::StartMicTest(int driver, int input, int output, int sampleRate,
                                            const std::string& sweepPath)
{
    return Start(Kind::MicTest, driver, input, output, sampleRate, 0, sweepPath, {});
}

std::string AsioMeasureObject::Start(Kind kind, int driver, int input, int output, int sampleRate, int irLengthMs,
                                     const std::string& sweepPath, const std::string& inverseSweepPath)
{
    Poll();
    // Polls first, so a job that has just completed or failed no longer blocks a new start.
    if (state_ == MeasureState::Measuring || state_ == MeasureState::Processing)
        return "A measurement is already running.";
    if (kind == Kind::Measure && !setup_.deconvolve)
        return "The measurement cannot compute an impulse response: none is set up.";
    if (sampleRate < 8000 || sampleRate > 384000)
        return "A sample rate of " + std::to_string(sampleRate) + " Hz is not supported.";
    if (kind == Kind::Measure && (irLengthMs < kMinIrLengthMs || irLengthMs > kMaxIrLengthMs))
        return "An impulse response of " + std::to_string(irLengthMs) + " ms cannot be measured.";
    // Every check, both sweep reads and the stream start return an error text before any member
    // changes, so a refused start keeps the previous state and results.
    const std::optional<AsioDriverObject::Driver> card = drivers_.Find(driver);
    if (!card)
        return "The sound card chosen is not present.";
    if (input < 0 || input >= card->inputs)
        return "The input chosen is not present on " + card->name + ".";
    if (output < 0 || output >= card->outputs)
        return "The output chosen is not present on " + card->name + ".";

    MeasureRecording recording;
    recording.sampleRate = sampleRate;
    recording.irLengthMs = irLengthMs;
    if (std::string e = ReadSweepFile(sweepPath, sampleRate, recording.sweep); !e.empty())
        return e;
    if (kind == Kind::Measure) {
        if (std::string e = ReadSweepFile(inverseSweepPath, sampleRate, recording.inverseSweep); !e.empty())
            return e;
    }
    // A measurement records past the sweep for the IR length plus the configured tail, held to
    // 0..10000 ms: at 48000 Hz, 500 ms with a 250 ms tail adds 36000 frames. A mic test adds none.
    const size_t tailMs = kind == Kind::Measure ? static_cast<size_t>(irLengthMs + std::clamp(setup_.tailMs, 0, 10000)) : 0;
    const size_t tail = static_cast<size_t>(sampleRate) * tailMs / 1000;
    auto transfer = std::make_unique<DuplexTransfer>();
    // The last argument is a tenth of a second's worth of frames, 4800 at 48000 Hz.
    transfer->Prepare(recording.sweep, recording.sweep.size() + tail, static_cast<size_t>(sampleRate / 10));

    std::string error;
    std::unique_ptr<AudioStream> stream =
        card->backend->StartDuplex(card->device, sampleRate, input, output, *transfer, error);
    if (!stream)
        return error.empty() ? "The sound card could not start." : error;

    // Assigning to a joinable std::thread ends the program, so any old worker thread is joined
    // before a new one can be made.
    JoinWorker();
    kind_ = kind;
    state_ = MeasureState::Measuring;
    error_ = MeasureError::None;
    errorText_.clear();
    figures_ = {};
    ir_.clear();
    transfer_ = std::move(transfer);
    stream_ = std::move(stream);
    recording_ = std::move(recording);
    lastFrames_ = 0;
    // The stall watch starts now, with no frames counted yet.
    lastAdvance_ = setup_.clock();
    return {};
}

void AsioMeasureObject::Poll()
{
    if (state_ == MeasureState::Measuring) {
        // Checked before Alive, so a stream that stops right after its last frame still counts as
        // complete.
        if (transfer_->Complete()) {
            stream_.reset();
            EndRecording();
        } else if (!stream_->Alive()) {
            Fail(MeasureError::StreamFailed, "The sound card stopped the measurement on its own.");
        } else {
            const auto now = setup_.clock();
            const size_t frames = transfer_->FramesDone();
            if (frames != lastFrames_) {
                lastFrames_ = frames;
                lastAdvance_ = now;
            } else if (now - lastAdvance_ > std::chrono::milliseconds(setup_.stallTimeoutMs)) {
                Fail(MeasureError::Stalled, "The sound card stopped delivering audio: check the card and "
                                            "its connection and try again.");
            }
        }
    }
    // The acquire load pairs with the worker's release store, so the result and error fields are
    // fully written by the time they are read here.
    if (state_ == MeasureState::Processing && workerDone_.load(std::memory_order_acquire)) {
        JoinWorker();
        if (!workerError_.empty()) {
            figures_.processing = workerFailure_;
            Fail(MeasureError::ProcessingFailed, "The recording could not be turned into an impulse response: " +
                                                     workerError_);
        } else {
            ir_ = std::move(workerResult_);
            state_ = MeasureState::Finished;
        }
        workerResult_.clear();
    }
}

void AsioMeasureObject::EndRecording()
{
    // A mic test has no signal checks and no processing: it finishes when the recording completes.
    if (kind_ == Kind::MicTest) {
        state_ = MeasureState::Finished;
        return;
    }
    const float peak = transfer_->RunPeak();
    // A zero peak is reported as 0.0 instead of taking the log10 of zero.
    figures_.peakDbfs = peak > 0.0f ? 20.0 * std::log10(peak) : 0.0;
    figures_.dropouts = transfer_->Dropouts();
    // The checks run in order and the first failure wins: dropouts, then silence, then clipping at
    // or above clipDbfs, then a peak below weakDbfs.
    if (transfer_->Dropouts() > 0) {
        Fail(MeasureError::Dropouts, "The sound card lost audio " + std::to_string(transfer_->Dropouts()) +
                                         " times during the sweep: close other programs that use it and try again.");
        return;
    }
    if (peak == 0.0f) {
        Fail(MeasureError::NoSignal, "No signal at the input: check the microphone, its cable and power, "
                                     "and the input chosen.");
        return;
    }
    if (20.0 * std::log10(peak) >= setup_.clipDbfs) {
        Fail(MeasureError::Clipping, "The input clipped (peak " + Dbfs(peak) +
                                         " dBFS): lower the input gain or the output level and try again.");
        return;
    }
    if (20.0 * std::log10(peak) < setup_.weakDbfs) {
        Fail(MeasureError::WeakSignal, "The input signal is too weak (peak " + Dbfs(peak) +
                                           " dBFS): raise the input gain or the output level and try again.");
        return;
    }
    recording_.recorded = transfer_->Recorded();
    state_ = MeasureState::Processing;
    // The result fields are reset before the thread starts; from here until workerDone_ is true,
    // only the worker touches them.
    workerDone_.store(false);
    workerResult_.clear();
    workerError_.clear();
    workerFailure_ = ProcessingFailure::None;
    worker_ = std::thread([this] {
        try {
            std::vector<double> ir = setup_.deconvolve(recording_);
            // An empty result, or one above 4194304 samples, fails as NoSamples; any non-finite
            // sample fails as NotNumbers.
            if (ir.empty() || ir.size() > kMaxIrSamples) {
                workerFailure_ = ProcessingFailure::NoSamples;
                workerError_ = "it gave no usable samples.";
            } else if (!std::all_of(ir.begin(), ir.end(), [](double v) { return std::isfinite(v); })) {
                workerFailure_ = ProcessingFailure::NotNumbers;
                workerError_ = "it gave samples that are not numbers.";
            } else {
                workerResult_ = std::move(ir);
            }
        } catch (const std::exception& e) {
            workerFailure_ = ProcessingFailure::Failed;
            workerError_ = e.what();
        } catch (...) {
            workerFailure_ = ProcessingFailure::Failed;
            workerError_ = "unknown failure.";
        }
        workerDone_.store(true, std::memory_order_release);
    });
}

void AsioMeasureObject::Fail(MeasureError error, std::string text)
{
    stream_.reset();
    state_ = MeasureState::Failed;
    error_ = error;
    errorText_ = std::move(text);
}

void AsioMeasureObject::Stop()
{
    // Only a running job becomes Idle with the Stopped error; a finished or failed job keeps its
    // state and its message. JoinWorker blocks until deconvolve returns.
    const bool running = state_ == MeasureState::Measuring || state_ == MeasureState::Processing;
    stream_.reset();
    JoinWorker();
    if (running) {
        state_ = MeasureState::Idle;
        error_ = MeasureError::Stopped;
        errorText_ = "The measurement was stopped.";
        workerResult_.clear();
    }
}

MeasureState AsioMeasureObject::State()
{
    Poll();
    return state_;
}

bool AsioMeasureObject::MicTestRunning()
{
    Poll();
    return kind_ == Kind::MicTest && state_ == MeasureState::Measuring;
}

// Reads without polling; gives 0 when there is no transfer, as after Initialize.
float AsioMeasureObject::InputPeak() { return transfer_ ? transfer_->RecentPeak() : 0.0f; }

int AsioMeasureObject::Progress()
{
    Poll();
    // A finished job reports 100 only while its transfer exists. Otherwise the result is the share
    // of frames done: 24000 of 96000 gives 25.
    if (state_ == MeasureState::Processing || (state_ == MeasureState::Finished && transfer_))
        return 100;
    if (!transfer_ || transfer_->Frames() == 0)
        return 0;
    return static_cast<int>(std::min<size_t>(100, transfer_->FramesDone() * 100 / transfer_->Frames()));
}

} // namespace olvo
