#pragma once
// A sound card that is not there: one device whose output is cabled back to
// its input through a loudspeaker and a room, given as an impulse response.
// It runs the same duplex transfer as a real card, block by block on its own
// thread, with a set round-trip latency, gain and input noise, and it can
// misbehave on purpose: a dead input, an overdriven input, lost blocks or a
// stream that stops delivering. Tests measure against it; users reach it
// only when the program's settings list it.

#include "platform/AudioBackend.h"

#include <cstdint>
#include <vector>

namespace olvo {

enum class LoopbackFault {
    None,
    Silence,    // the input stays at zero, as with no microphone
    Clipping,   // the input is driven 40 dB too hot into the converter's limit
    Dropouts,   // from a third of the run on, every 50th block is lost
    Stall,      // half way through, the stream stops delivering blocks
};

// The frames the fake moves per block; the smallest latency it has.
constexpr int kLoopbackBlockFrames = 256;

struct LoopbackSetup {
    // The loudspeaker and room between output and input at the stream's
    // rate; empty: the built-in one (DefaultLoopbackResponse).
    std::vector<float> impulseResponse;
    int latencyFrames = 1200;        // round trip, before the response; one block to 2^20 frames
    double gainDb = 0.0;             // applied to the response
    double noiseDbfs = -100.0;       // RMS of white noise at the input; -200 or below: none
    LoopbackFault fault = LoopbackFault::None;
    bool realTime = false;           // pace the blocks at the sample rate (else as fast as it can)
    int inputs = 2;
    int outputs = 2;
    uint32_t seed = 1;               // of the noise
};

// A small two-way loudspeaker (vented bass, a presence bump, a top roll-off)
// in a room (three early reflections and a decaying diffuse tail), 0.4 s long,
// about -6 dB at 1 kHz.
std::vector<float> DefaultLoopbackResponse(int sampleRate);

class LoopbackAudioBackend : public AudioBackend {
public:
    static constexpr const char* kDeviceName = "Loopback test device";

    explicit LoopbackAudioBackend(LoopbackSetup setup = {});

    // Takes effect at the next start.
    void SetSetup(LoopbackSetup setup) { setup_ = std::move(setup); }
    const LoopbackSetup& Setup() const { return setup_; }

    std::vector<AudioDeviceInfo> Devices() override;
    bool CanOpen(int device, int sampleRate) override;
    std::unique_ptr<AudioStream> StartDuplex(int device, int sampleRate, int inChannel, int outChannel,
                                             DuplexTransfer& transfer, std::string& error) override;

private:
    LoopbackSetup setup_;
};

} // namespace olvo
