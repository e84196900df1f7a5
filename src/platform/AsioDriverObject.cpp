/*
 * Flattens the devices of every backend into one numbered list, in backend order, and answers
 * questions about its entries by index. The first lookup builds the list, and each call for the
 * names builds it again. Each entry points at its backend, which this object owns, and holds the
 * device's index within that backend.
 */
#include "platform/AsioDriverObject.h"

#include "platform/LoopbackAudioBackend.h"
#include "platform/PortAudioBackend.h"

namespace olvo {

namespace {

std::vector<std::string> ChannelNames(const char* kind, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(kind) + " " + std::to_string(i + 1));
    return names;
}

} // namespace

AsioDriverObject::AsioDriverObject(std::vector<std::unique_ptr<AudioBackend>> backends)
    : backends_(std::move(backends))
{
}

AsioDriverObject::~AsioDriverObject() = default;

void AsioDriverObject::List()
{
    // Rebuilt from scratch, so the indices follow each backend's current device list.
    drivers_.clear();
    for (const auto& backend : backends_) {
        const std::vector<AudioDeviceInfo> devices = backend->Devices();
        for (size_t i = 0; i < devices.size(); ++i)
            drivers_.push_back({backend.get(), static_cast<int>(i), devices[i].name, devices[i].inputs,
                                devices[i].outputs});
    }
    listed_ = true;
}

std::optional<AsioDriverObject::Driver> AsioDriverObject::Find(int driver)
{
    // Lists once on first use; later lookups keep that list until DriverNames rebuilds it.
    if (!listed_)
        List();
    if (driver < 0 || driver >= static_cast<int>(drivers_.size()))
        return std::nullopt;
    return drivers_[static_cast<size_t>(driver)];
}

std::vector<std::string> AsioDriverObject::DriverNames()
{
    List();
    std::vector<std::string> names;
    for (const Driver& d : drivers_)
        names.push_back(d.name);
    return names;
}

bool AsioDriverObject::OpenDriver(int driver)
{
    const std::optional<Driver> d = Find(driver);
    // An index outside the list answers false without asking any backend.
    return d && d->backend->CanOpen(d->device, kMeasureSampleRate);
}

std::vector<std::string> AsioDriverObject::InputNames(int driver) { return ChannelNames("Input", InputCount(driver)); }

std::vector<std::string> AsioDriverObject::OutputNames(int driver)
{
    return ChannelNames("Output", OutputCount(driver));
}

int AsioDriverObject::InputCount(int driver)
{
    const std::optional<Driver> d = Find(driver);
    return d ? d->inputs : 0;
}

int AsioDriverObject::OutputCount(int driver)
{
    const std::optional<Driver> d = Find(driver);
    return d ? d->outputs : 0;
}

int AsioDriverObject::ShowControlPanel(int) { return 0; }

std::vector<std::unique_ptr<AudioBackend>> MakeAudioBackends(bool loopbackDevice, LoopbackProcessing& processing)
{
    std::vector<std::unique_ptr<AudioBackend>> backends;
    // The machine's own cards come first, so their indices do not depend on whether the loopback
    // device is added.
    backends.push_back(std::make_unique<PortAudioBackend>());
    if (loopbackDevice) {
        LoopbackSetup setup;
        setup.realTime = true;
        // A line output for each output a processor has.
        setup.outputs = kLoopbackLineOutputs;
        setup.processing = &processing;
        backends.push_back(std::make_unique<LoopbackAudioBackend>(setup));
    }
    return backends;
}

} // namespace olvo
