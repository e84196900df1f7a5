/*
 * Lists the devices that can both record and play, and runs one full-duplex float stream on a
 * chosen device. The constructor starts PortAudio through a shared Library object and keeps each
 * usable device beside its PortAudio index. StartDuplex opens a PortAudioStream that holds a share
 * of that library, so PortAudio stays initialised while any stream lives. Each audio callback
 * hands the interleaved buffers, the channel counts and the chosen channel to the DuplexTransfer,
 * and a false return from it ends the stream.
 */
#include "platform/PortAudioBackend.h"

#include <portaudio.h>

#include <algorithm>

namespace olvo {

namespace {

// Caps the channel counts reported per device; StartDuplex checks the chosen channels against
// these capped counts.
constexpr int kMaxChannels = 64;

struct Channels {
    DuplexTransfer* transfer = nullptr;
    int inChannels = 0;
    int inChannel = 0;
    int outChannels = 0;
    int outChannel = 0;
};

// Runs on PortAudio's audio thread for every block. An input overflow or output underflow in this
// block reaches Process as lost. Process returning false gives paComplete, so PortAudio stops
// calling back and the stream goes inactive.
int StreamCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags flags, void* user)
{
    const Channels& c = *static_cast<const Channels*>(user);
    const bool lost = (flags & (paInputOverflow | paOutputUnderflow)) != 0;
    return c.transfer->Process(static_cast<const float*>(input), c.inChannels, c.inChannel,
                               static_cast<float*>(output), c.outChannels, c.outChannel, frames, lost)
               ? paContinue
               : paComplete;
}

// Builds 32-bit float, interleaved parameters at the device's default high latency. info is
// dereferenced unchecked, so device must be a valid PortAudio index.
PaStreamParameters Parameters(int device, int channels, bool input)
{
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = channels;
    p.sampleFormat = paFloat32;
    p.suggestedLatency = input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    p.hostApiSpecificStreamInfo = nullptr;
    return p;
}

} // namespace

struct PortAudioBackend::Library {
    // Pa_Initialize runs once, when the Library is made, and Pa_Terminate is called only if it
    // succeeded.
    bool started = Pa_Initialize() == paNoError;
    ~Library()
    {
        if (started)
            Pa_Terminate();
    }
};

namespace {

class PortAudioStream : public AudioStream {
public:
    PortAudioStream(std::shared_ptr<PortAudioBackend::Library> library, const Channels& channels)
        : library_(std::move(library)), channels_(channels) {}
    ~PortAudioStream() override
    {
        if (stream_) {
            // Aborting drops the buffers still queued instead of playing them out before the
            // close.
            Pa_AbortStream(stream_);
            Pa_CloseStream(stream_);
        }
    }

    PaError Open(int device, int sampleRate)
    {
        // The stream opens inChannel + 1 inputs and outChannel + 1 outputs, so the chosen channel
        // is the last one in each interleaved frame. For example, input channel 2 opens 3 channels
        // and reads index 2 of each frame.
        const PaStreamParameters in = Parameters(device, channels_.inChannels, true);
        const PaStreamParameters out = Parameters(device, channels_.outChannels, false);
        // The callback gets &channels_, which points into this object, so the stream must be
        // closed (the destructor does it) before the object goes.
        PaError e = Pa_OpenStream(&stream_, &in, &out, sampleRate, paFramesPerBufferUnspecified, paClipOff,
                                  StreamCallback, &channels_);
        if (e != paNoError) {
            stream_ = nullptr;
            return e;
        }
        return Pa_StartStream(stream_);
    }

    bool Alive() const override
    {
        // Once the transfer reports completion the stream counts as alive even after the callback
        // returned paComplete. A negative error from Pa_IsStreamActive counts as not active.
        return channels_.transfer->Complete() || Pa_IsStreamActive(stream_) == 1;
    }

private:
    std::shared_ptr<PortAudioBackend::Library> library_;
    Channels channels_;   // the callback reads it: it lives as long as the stream
    PaStream* stream_ = nullptr;
};

} // namespace

PortAudioBackend::PortAudioBackend() : library_(std::make_shared<Library>())
{
    if (!library_->started)
        return;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Devices without both inputs and outputs are skipped, so our device numbers differ from
        // PortAudio's. paIndex_ keeps the mapping at the same position as devices_.
        if (!info || info->maxInputChannels <= 0 || info->maxOutputChannels <= 0)
            continue;
        const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
        AudioDeviceInfo d;
        // A missing device or host API name is shown as "?".
        d.name = std::string(info->name ? info->name : "?") + " (" + (api && api->name ? api->name : "?") + ")";
        d.inputs = std::min(info->maxInputChannels, kMaxChannels);
        d.outputs = std::min(info->maxOutputChannels, kMaxChannels);
        devices_.push_back(std::move(d));
        paIndex_.push_back(i);
    }
}

PortAudioBackend::~PortAudioBackend() = default;

std::vector<AudioDeviceInfo> PortAudioBackend::Devices() { return devices_; }

bool PortAudioBackend::CanOpen(int device, int sampleRate)
{
    if (device < 0 || device >= static_cast<int>(paIndex_.size()))
        return false;
    // Probes with one channel each way, so the check does not cover the channel counts StartDuplex
    // will later open.
    const PaStreamParameters in = Parameters(paIndex_[device], 1, true);
    const PaStreamParameters out = Parameters(paIndex_[device], 1, false);
    return Pa_IsFormatSupported(&in, &out, sampleRate) == paFormatIsSupported;
}

std::unique_ptr<AudioStream> PortAudioBackend::StartDuplex(int device, int sampleRate, int inChannel, int outChannel,
                                                           DuplexTransfer& transfer, std::string& error)
{
    if (device < 0 || device >= static_cast<int>(devices_.size()) || inChannel < 0 ||
        inChannel >= devices_[device].inputs || outChannel < 0 || outChannel >= devices_[device].outputs) {
        error = "The sound card or channel chosen is not present.";
        return nullptr;
    }
    // The fields are in Channels order: transfer, input count, input channel, output count, output
    // channel.
    Channels channels{&transfer, inChannel + 1, inChannel, outChannel + 1, outChannel};
    auto stream = std::make_unique<PortAudioStream>(library_, channels);
    const PaError e = stream->Open(paIndex_[device], sampleRate);
    if (e != paNoError) {
        // Appends PortAudio's own text for the error code.
        error = std::string("The sound card could not start: ") + Pa_GetErrorText(e) + ".";
        return nullptr;
    }
    return stream;
}

} // namespace olvo
