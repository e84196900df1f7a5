#pragma once
// The sound card list the wizard picks from: every device of every backend
// that can play and record, in backend order (this machine's cards first,
// then the loopback test device when the settings list it). Channel names
// are ours ("Input 1", "Output 1"); there is no control panel to show.

#include "platform/AudioBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace olvo {

// The rate the wizard measures at.
constexpr int kMeasureSampleRate = 48000;

class AsioDriverObject {
public:
    explicit AsioDriverObject(std::vector<std::unique_ptr<AudioBackend>> backends);
    ~AsioDriverObject();
    AsioDriverObject(const AsioDriverObject&) = delete;
    AsioDriverObject& operator=(const AsioDriverObject&) = delete;

    // The names of the sound cards; reads the list again. Empty when there is none.
    std::vector<std::string> DriverNames();
    // True when the card can run a duplex stream at the measuring rate.
    bool OpenDriver(int driver);
    // Channel names and counts; none for an index outside the list.
    std::vector<std::string> InputNames(int driver);
    std::vector<std::string> OutputNames(int driver);
    int InputCount(int driver);
    int OutputCount(int driver);
    // The cards' own control panels are not reached: does nothing, returns 0.
    int ShowControlPanel(int driver);

    // One entry of the list, for the measurement object.
    struct Driver {
        AudioBackend* backend = nullptr;
        int device = 0;        // within its backend
        std::string name;
        int inputs = 0;
        int outputs = 0;
    };
    std::optional<Driver> Find(int driver);

private:
    void List();
    std::vector<std::unique_ptr<AudioBackend>> backends_;
    std::vector<Driver> drivers_;
    bool listed_ = false;
};

class LoopbackProcessing;

// The line outputs of the wizard's loopback test device.
constexpr int kLoopbackLineOutputs = 8;

// The backends of the running wizard: this machine's sound cards, then the
// loopback test device (real-time, the built-in loudspeaker played through
// `processing`) when `loopbackDevice` is set.
std::vector<std::unique_ptr<AudioBackend>> MakeAudioBackends(bool loopbackDevice, LoopbackProcessing& processing);

} // namespace olvo
