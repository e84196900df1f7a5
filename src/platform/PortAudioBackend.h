#pragma once
// The sound cards of this machine through PortAudio: every device that can
// both play and record, named with its host API ("USB Audio (ALSA)").

#include "platform/AudioBackend.h"

#include <memory>

namespace olvo {

class PortAudioBackend : public AudioBackend {
public:
    // Reads the device list once; a library that does not start gives an
    // empty list.
    PortAudioBackend();
    ~PortAudioBackend() override;

    std::vector<AudioDeviceInfo> Devices() override;
    bool CanOpen(int device, int sampleRate) override;
    std::unique_ptr<AudioStream> StartDuplex(int device, int sampleRate, int inChannel, int outChannel,
                                             DuplexTransfer& transfer, std::string& error) override;

    // The library is started for as long as the backend or one of its
    // streams lives.
    struct Library;

private:
    std::shared_ptr<Library> library_;
    std::vector<AudioDeviceInfo> devices_;
    std::vector<int> paIndex_;   // our device -> the library's device index
};

} // namespace olvo
