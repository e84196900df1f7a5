#pragma once
// The program's store of response curves: per device slot the curve of every
// PEQ band, crossover filter, channel FIR and imported response, the channel
// totals and input section curves that a build assembles from them, and the
// frequency axes. Owned by the program's context. A channel's curves have
// their full length only while the channel is in use (a window shows it); the
// imported responses are kept as they were imported, in use or not.

#include "dsp/FilterSection.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace olvo {

constexpr int kCurveDevices = 33;
constexpr int kCurveChannels = 12;
constexpr int kCurveInputs = 4;
constexpr int kBandSlots = 188;    // 31 x 4 input bands, 8 x 8 output bands
constexpr int kXoverSlots = 16;    // high and low pass of 8 outputs

// Slot of input band b (0..30) of channel 0..3, or output band b (0..7) of
// channel 4..11; -1 for anything else.
int BandSlot(int channel, int band);
// Slot of an output's high-pass (isLP 0) or low-pass (isLP 1) filter.
constexpr int XoverSlot(int channel, int isLP) { return 2 * (channel - 4) + isLP; }

// What a band slot holds: a section whose curves are computed when first
// read (the channel builds work from the section itself and need no band
// curve), a flat band, or curves written by someone else ("data"), which the
// builds add as they stand.
struct BandSlotState {
    enum class Kind : uint8_t { Data, Flat, Section, PhaseOnly };
    Kind kind = Kind::Data;
    bool pending = false;   // the curves are not computed yet
    bool noLevel = false;   // a section with a pole on the unit circle: no level curve
    FilterSection section;
    bool operator==(const BandSlotState&) const = default;
};

class BandSlots;

// The magnitude (dB) or the unwrapped phase (rad) curves of all band slots.
// Reading a slot computes its curves if they are pending (a band slot of a
// channel in use reads as zeros until it holds something).
class BandCurveArray {
public:
    BandCurveArray(BandSlots& owner, bool magnitude) : owner_(owner), magnitude_(magnitude) {}
    BandCurveArray(const BandCurveArray&) = delete;
    BandCurveArray& operator=(const BandCurveArray&) = delete;

    const Curve& operator[](size_t slot) const;
    static constexpr size_t size() { return kBandSlots; }
    const Curve* begin() const;
    const Curve* end() const;

private:
    BandSlots& owner_;
    bool magnitude_;
};

class BandSlots {
public:
    // Curves as stored, without computing pending ones.
    std::array<Curve, kBandSlots> magnitude;
    std::array<Curve, kBandSlots> phase;
    std::array<BandSlotState, kBandSlots> state;
    // The slots of the channels in use. Their curves take storage only when
    // computed or read: the channel builds work from the sections.
    std::bitset<kBandSlots> inUse;

    // Computes the curves of a pending slot, or gives a slot in use that
    // holds nothing its zeros.
    void Materialise(size_t slot);
};

struct DeviceCurves {
    DeviceCurves() = default;
    DeviceCurves(const DeviceCurves&) = delete;
    DeviceCurves& operator=(const DeviceCurves&) = delete;

    BandSlots Bands;
    BandCurveArray BandMagnitude{Bands, true};    // dB
    BandCurveArray BandPhase{Bands, false};       // rad, unwrapped
    std::array<Curve, kXoverSlots> XoverMagnitude;   // dB
    std::array<Curve, kXoverSlots> XoverPhase;       // rad, unwrapped
    std::array<Curve, kCurveChannels> FirMagnitude;  // dB
    std::array<Curve, kCurveChannels> FirPhase;      // rad, unwrapped
    std::array<Curve, kCurveChannels> ExtIrMagnitude;
    std::array<Curve, kCurveChannels> ExtIrPhase;
    std::array<Curve, kCurveChannels> TotalMagnitude;  // dB
    std::array<Curve, kCurveChannels> TotalPhase;      // degrees after a build
    std::array<Curve, kCurveInputs> InEqMagnitude;
    std::array<Curve, kCurveInputs> InEqPhase;
    std::array<Curve, kCurveInputs> InEq7Magnitude;
    std::array<Curve, kCurveInputs> InEq7Phase;
    // 1 = the channel's imported response is shown and added to its curves.
    std::array<int16_t, kCurveChannels> ExtIrOn{};
};

constexpr uint16_t kAllCurveChannels = (1u << kCurveChannels) - 1;

class ResponseCurves {
public:
    ResponseCurves();
    ~ResponseCurves();
    ResponseCurves(const ResponseCurves&) = delete;
    ResponseCurves& operator=(const ResponseCurves&) = delete;

    static constexpr int PointCount() { return kPointCount; }
    const Curve& FreqAxis() const { return freqAxis_; }
    // Decades above 10 Hz; -10 at 0 Hz.
    const Curve& LogFreqAxis() const { return logFreqAxis_; }

    // Gives the curves of a channel in use their full length (zeros; curves
    // that already have it keep their contents), and frees a channel's curves
    // when it is not. The imported responses are left as they are. Device
    // outside 0..32 or channel outside 0..11: std::out_of_range.
    void SizeChannelCurves(int device, int channel, bool inUse);
    bool IsChannelSized(int device, int channel) const;
    // Sizes the channel's curves when they are not yet sized: computing a
    // curve for a channel means it is in use.
    void EnsureChannelSized(int device, int channel);
    // Any of the device's twelve channels sized.
    bool IsSized(int device) const;
    // The channels of a device whose curves are sized, one bit per channel.
    uint16_t SizedChannels(int device) const;

    // The channel's imported response as stored; zeros of the full length
    // when none was imported (or it was not of the plot's length). Only a
    // curve that CarriesData is worth keeping or saving.
    const Curve& ImportedMagnitude(int device, int channel) const;
    const Curve& ImportedPhase(int device, int channel) const;
    // The device's imported responses dropped (its slot emptied).
    void ClearImported(int device);

    // Bytes of curve storage the devices' curves hold (capacity, imported
    // responses included; the axes, the build cache and the curves of the
    // channel built last are not counted).
    size_t StorageBytes() const;
    size_t StorageBytes(int device) const;

    DeviceCurves& Device(int device);
    const DeviceCurves& Device(int device) const;

    // The FIR of the input channel built last, and the phase in degrees of the
    // imported response of the channel built last while it was shown.
    Curve InFirMagnitude;
    Curve InFirPhase;
    Curve ExtIrPlotPhase;

    // Working storage of the channel builds (section curves of recent builds,
    // so that dragging one band recomputes that band only).
    struct BuildCache;
    BuildCache& Cache() { return *cache_; }

private:
    std::unique_ptr<BuildCache> cache_;
    Curve freqAxis_;
    Curve logFreqAxis_;
    std::array<std::unique_ptr<DeviceCurves>, kCurveDevices> devices_;
};

// A curve of the plot's length with a value other than zero: an imported
// response that draws differently from none.
bool CarriesData(const Curve& curve);

} // namespace olvo
