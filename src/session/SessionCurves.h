#pragma once
// The session's response curves: kept only for the channels a window holds,
// built from the images, and followed through every field write. The session
// owns one and is its only face: windows hold and read curves through
// DeviceSession (HoldChannelCurves, Curves()), never through this class.

#include "device/DeviceImages.h"
#include "dsp/ChannelCurves.h"
#include "dsp/ResponseCurves.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace olvo {

class DspToolObject;

class SessionCurves {
public:
    // `locks` gives a device's function locks as the builds see them;
    // `changed` is told of every channel whose curves are new.
    SessionCurves(const DeviceImages& images, std::function<FunctionLocks(int)> locks,
                  std::function<void(int, int)> changed);
    ~SessionCurves();
    SessionCurves(const SessionCurves&) = delete;
    SessionCurves& operator=(const SessionCurves&) = delete;

    const ResponseCurves& Curves() const { return *curves_; }
    ResponseCurves& Curves() { return *curves_; }
    bool Kept(int slot, int channel) const { return curves_->IsChannelSized(slot, channel); }
    void SetFftObject(DspToolObject* fft) { fft_ = fft; }
    DspToolObject* Fft() const { return fft_; }

    // Hold counts: channels newly held get their curves, computed whole
    // (no signal); channels no longer held lose them.
    void Acquire(int slot, uint16_t channels) const;
    void Release(int slot, uint16_t channels) const;

    // The totals of the channel over the curves it has; `changed`.
    void BuildChannel(int slot, int channel);
    // Every block curve of a kept channel, then its totals; `changed`.
    void RecomputeChannel(int slot, int channel);
    // Every kept channel of the device, spread over the cores; `changed` for each.
    void RecomputeDevice(int slot);
    // A kept channel's FIR response from the work record's taps, then its
    // totals; false when nothing was computed.
    bool RecomputeFirResponse(int slot, int channel);
    // The FIR responses of the given channels (bits) from the work record's taps.
    void ComputeFirResponses(int slot, uint16_t channels) const;

    // A parameter field written: the curves it makes stale are noted, to be
    // computed once by Flush when the user's action ends.
    void NoteFieldChange(int slot, int field, int row, int first, int count);
    void Flush(int slot);
    // A whole image replaced: the kept channels recomputed at once, their FIR
    // responses too when the work record was among it.
    void ImageReplaced(int slot, bool work);

private:
    // The band and crossover curves and builds of the given channels.
    void BuildChannels(int slot, uint16_t channels) const;

    const DeviceImages& images_;
    std::function<FunctionLocks(int)> locks_;
    std::function<void(int, int)> changed_;
    std::unique_ptr<ResponseCurves> curves_;
    DspToolObject* fft_ = nullptr;
    // Curves of held channels that a batch's writes made stale: the bands,
    // crossovers and builds to compute when it ends.
    struct Pending {
        std::array<uint32_t, kCurveChannels> bands{};
        uint16_t xovers = 0;
        uint16_t builds = 0;
    };
    std::array<Pending, kCurveDevices> pending_{};
    // Holds per channel (CurveHold); they change what is computed, not the devices.
    mutable std::array<std::array<uint16_t, kCurveChannels>, kCurveDevices> holds_{};
};

} // namespace olvo
