#pragma once
// A sound card that is not there: one device whose output is cabled back to
// its input through a loudspeaker and a room, given as an impulse response.
// It runs the same duplex transfer as a real card, block by block on its own
// thread, with a set round-trip latency, gain and input noise, and it can
// misbehave on purpose: a dead input, an overdriven input, lost blocks or a
// stream that stops delivering. Between the line output and the loudspeaker
// it can play a processor's filters (LoopbackProcessing), so that what the
// processor holds is heard in the measurement. Tests measure against it;
// users reach it only when the program's settings list it.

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

// The rate a processor's filters are given at.
constexpr int kLoopbackProcessingRate = 48000;

// One second-order section: y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct LoopbackBiquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// A crossover filter made of a first-order all pass A1 and a second-order
// all pass A2: ((A1 + A2) / 2)^2 for the low pass, -((A1 - A2) / 2)^2 for
// the high pass.
struct LoopbackAllPassPair {
    LoopbackBiquad first;
    LoopbackBiquad second;
    bool lowPass = true;
};

// What a processor does to the signal between a line output and the
// loudspeaker, at kLoopbackProcessingRate. All of it is linear, so the order
// does not matter.
struct LoopbackChain {
    double gain = 1.0;      // linear; negative for an inverted polarity, 0 when muted
    int delayFrames = 0;
    std::vector<LoopbackBiquad> sections;
    std::vector<LoopbackAllPassPair> pairs;
    std::vector<double> fir;   // taps; empty: none
};

// The processor behind the card's line outputs.
class LoopbackProcessing {
public:
    virtual ~LoopbackProcessing() = default;
    // The chain that line output `output` (0-based) plays through, asked at
    // the start of every run: a change in the processor is heard from the
    // next run on.
    virtual LoopbackChain Chain(int output) = 0;
};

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
    // The processor between line output and loudspeaker; none: the output is
    // cabled to the loudspeaker directly. Must outlive the runs.
    LoopbackProcessing* processing = nullptr;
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
