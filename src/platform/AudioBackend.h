#pragma once
// Sound card access behind the audio objects: a backend lists its devices and
// runs one duplex stream at a time that plays a prepared signal on one output
// channel and records one input channel into a prepared buffer. The stream's
// own thread only copies samples (DuplexTransfer::Process); everything else
// happens on the caller's thread, which polls the transfer.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace olvo {

// What one run plays and records. Prepare() on the caller's thread before the
// stream starts; Process() on the stream's thread; the readers from anywhere.
class DuplexTransfer {
public:
    // Plays `play` and then silence until `frames` frames have been recorded.
    // `peakWindow`: the frames over which RecentPeak() holds a peak.
    void Prepare(std::vector<float> play, size_t frames, size_t peakWindow);

    // One block of `frames` frames, interleaved: input channel `inChannel` of
    // `inChannels` is recorded, output channel `outChannel` of `outChannels`
    // plays, the other output channels are silent. `lostAudio`: the stream
    // reports that this block dropped samples. Returns false once every frame
    // is done (the rest of `out` then silent): the stream may stop.
    bool Process(const float* in, int inChannels, int inChannel, float* out, int outChannels, int outChannel,
                 size_t frames, bool lostAudio);

    size_t Frames() const { return frames_; }
    size_t FramesDone() const { return done_.load(std::memory_order_acquire); }
    bool Complete() const { return FramesDone() >= frames_; }
    // The largest input magnitude over the last one or two peak windows.
    float RecentPeak() const;
    // The largest input magnitude of the whole run.
    float RunPeak() const { return runPeak_.load(std::memory_order_relaxed); }
    // Blocks that lost audio after the first one.
    int Dropouts() const { return dropouts_.load(std::memory_order_relaxed); }

    const std::vector<float>& Played() const { return play_; }
    // Whole once Complete(); the frames done so far otherwise.
    const std::vector<float>& Recorded() const { return record_; }

private:
    std::vector<float> play_;
    std::vector<float> record_;
    size_t frames_ = 0;
    size_t peakWindow_ = 1;
    std::atomic<size_t> done_{0};
    std::atomic<float> runPeak_{0.0f};
    std::atomic<float> windowPeak_{0.0f};
    std::atomic<float> lastWindowPeak_{0.0f};
    std::atomic<int> dropouts_{0};
    // Stream thread only.
    float accumulated_ = 0.0f;
    size_t accumulatedFrames_ = 0;
};

struct AudioDeviceInfo {
    std::string name;
    int inputs = 0;
    int outputs = 0;
};

// A running duplex stream. Destroying it stops the stream at once and
// releases the device.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // False once the stream has ended on its own (a device error or a device
    // that went away) while the transfer was not complete.
    virtual bool Alive() const = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The devices that can both play and record, in a fixed order.
    virtual std::vector<AudioDeviceInfo> Devices() = 0;
    // Whether `device` can run a duplex stream at `sampleRate`.
    virtual bool CanOpen(int device, int sampleRate) = 0;
    // Starts `transfer` on `device`; nullptr with `error` set when it cannot.
    virtual std::unique_ptr<AudioStream> StartDuplex(int device, int sampleRate, int inChannel, int outChannel,
                                                     DuplexTransfer& transfer, std::string& error) = 0;
};

} // namespace olvo
