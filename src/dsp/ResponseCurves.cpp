/*
 * Holds each device's and channel's response curves of kCurvePoints floats and manages their
 * storage. ResponseCurves owns one heap-allocated DeviceCurves per device slot and builds the
 * frequency axes once in its constructor. SizeChannelCurves gives or frees a channel's storage,
 * and a full-length total magnitude curve is what makes a channel count as sized. Band curves are
 * lazy: a BandSlots entry may hold a pending section that Materialise turns into level and
 * unwrapped phase only when a BandCurveArray reads it. A device or channel out of range throws
 * std::out_of_range.
 */
#include "dsp/ResponseCurves.h"

#include "dsp/BuildCache.h"
#include "platform/Brelvor.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace olvo {

namespace {

bool IsFull(const Curve& c) { return c.size() == static_cast<size_t>(kCurvePoints); }

// Swapping with an empty vector releases the capacity, which clear() would keep. A curve in use
// that is not exactly full length is reset to zeros, while a full one keeps its values.
void Size(Curve& c, bool inUse)
{
    if (!inUse)
        Curve().swap(c);
    else if (!IsFull(c))
        c.assign(kCurvePoints, 0.0f);
}

bool IsInputChannel(int channel) { return channel < kCurveInputs; }

int FirstBand(int channel) { return BandSlot(channel, 0); }
int BandCount(int channel) { return IsInputChannel(channel) ? 31 : 8; }

void CheckChannel(int channel)
{
    if (channel < 0 || channel >= kCurveChannels)
        throw std::out_of_range("curve channel");
}

// Counts capacity rather than size, so a reserved but unused curve is counted, and a swapped-out
// curve counts as zero.
size_t BytesOf(const Curve& c) { return c.capacity() * sizeof(float); }

template <size_t N>
size_t BytesOf(const std::array<Curve, N>& curves)
{
    size_t n = 0;
    for (const Curve& c : curves)
        n += BytesOf(c);
    return n;
}

const Curve& ZeroPlotCurve()
{
    // Built once on the first call. Callers of the imported curves always get kCurvePoints values
    // even before an import.
    static const Curve zeros(kCurvePoints, 0.0f);
    return zeros;
}

} // namespace

void BandSlots::Materialise(size_t slot)
{
    // at() throws for a slot out of range. A slot that is not pending is only zero-filled when it
    // is in use but not yet full, which gives a freshly sized band its storage on the first read.
    BandSlotState& st = state.at(slot);
    if (!st.pending) {
        if (inUse[slot] && !IsFull(magnitude[slot])) {
            magnitude[slot].assign(kCurvePoints, 0.0f);
            phase[slot].assign(kCurvePoints, 0.0f);
        }
        return;
    }
    Curve& mag = magnitude[slot];
    Curve& ph = phase[slot];
    mag.resize(kCurvePoints);
    ph.resize(kCurvePoints);
    if (st.kind == BandSlotState::Kind::Flat) {
        std::fill(mag.begin(), mag.end(), 0.0f);
        std::fill(ph.begin(), ph.end(), 0.0f);
    } else {
        // A section without a level curve, and an all pass, are flat in level.
        if (st.kind == BandSlotState::Kind::PhaseOnly || !SectionMagnitudeDbInto(st.section, mag)) {
            std::fill(mag.begin(), mag.end(), 0.0f);
            if (st.kind == BandSlotState::Kind::Section)
                st.noLevel = true;
        }
        SectionPhaseInto(st.section, ph);
        // fdUnwrapPhase works on doubles, so the phase is copied to doubles, unwrapped in place
        // and converted back to floats.
        std::vector<double> a(ph.begin(), ph.end());
        fdUnwrapPhase(a, a);
        std::transform(a.begin(), a.end(), ph.begin(), [](double v) { return static_cast<float>(v); });
    }
    // Cleared last, so later reads return the stored curves without computing them again.
    st.pending = false;
}

const Curve& BandCurveArray::operator[](size_t slot) const
{
    // A const read still computes a pending slot through owner_, so the first access pays for the
    // section.
    owner_.Materialise(slot);
    return magnitude_ ? owner_.magnitude[slot] : owner_.phase[slot];
}

const Curve* BandCurveArray::begin() const
{
    // Every slot is computed before the pointer is returned, so a range loop sees finished curves.
    // end() calls begin() again, but the second pass finds nothing pending.
    for (size_t slot = 0; slot < kBandSlots; ++slot)
        owner_.Materialise(slot);
    return magnitude_ ? owner_.magnitude.data() : owner_.phase.data();
}

const Curve* BandCurveArray::end() const { return begin() + kBandSlots; }

// Channels 0..3 take 31 slots each (0..123), and channels 4..11 take 8 each from 124: channel 5,
// band 2 gives 124 + 8 + 2 = 134. Anything else gives -1.
int BandSlot(int channel, int band)
{
    if (channel >= 0 && channel < 4 && band >= 0 && band < 31)
        return 31 * channel + band;
    if (channel >= 4 && channel < 12 && band >= 0 && band < 8)
        return 124 + 8 * (channel - 4) + band;
    return -1;
}

ResponseCurves::ResponseCurves()
    : InFirMagnitude(kCurvePoints, 0.0f), InFirPhase(kCurvePoints, 0.0f),
      ExtIrPlotPhase(kCurvePoints, 0.0f), cache_(std::make_unique<BuildCache>()),
      freqAxis_(kCurvePoints), logFreqAxis_(kCurvePoints)
{
    InitFilterTables();
    for (int i = 0; i < kCurvePoints; ++i) {
        freqAxis_[i] = AxisFrequency(i);
        // Index 0 is fixed at -10 instead of being passed to Log10Safe. Other points give log10(f
        // / 10), so 1000 Hz maps to 2.
        logFreqAxis_[i] = i == 0 ? -10.0f : static_cast<float>(Log10Safe(freqAxis_[i] * 0.1));
    }
    for (auto& d : devices_)
        d = std::make_unique<DeviceCurves>();
}

ResponseCurves::~ResponseCurves() = default;

void ResponseCurves::SizeChannelCurves(int device, int channel, bool inUse)
{
    CheckChannel(channel);
    DeviceCurves& c = Device(device);
    const auto ch = static_cast<size_t>(channel);
    Size(c.TotalMagnitude[ch], inUse);
    Size(c.TotalPhase[ch], inUse);
    Size(c.FirMagnitude[ch], inUse);
    Size(c.FirPhase[ch], inUse);
    if (IsInputChannel(channel)) {
        Size(c.InEqMagnitude[ch], inUse);
        Size(c.InEqPhase[ch], inUse);
        Size(c.InEq7Magnitude[ch], inUse);
        Size(c.InEq7Phase[ch], inUse);
    } else {
        for (int isLP = 0; isLP < 2; ++isLP) {
            Size(c.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, isLP))], inUse);
            Size(c.XoverPhase[static_cast<size_t>(XoverSlot(channel, isLP))], inUse);
        }
    }
    BandSlots& bands = c.Bands;
    for (int b = 0; b < BandCount(channel); ++b) {
        const auto slot = static_cast<size_t>(FirstBand(channel) + b);
        // Otherwise the band is freed and its state reset, whether it is being turned on or off. A
        // newly used band starts empty and pending-free until Materialise fills it.
        if (inUse && bands.inUse[slot])
            continue;   // keeps its contents, computed or pending
        // A band's own curves take storage only when read.
        Curve().swap(bands.magnitude[slot]);
        Curve().swap(bands.phase[slot]);
        bands.state[slot] = {};
        bands.inUse[slot] = inUse;
    }
}

bool ResponseCurves::IsChannelSized(int device, int channel) const
{
    CheckChannel(channel);
    // Only TotalMagnitude is tested; the channel's other curves are assumed to have been sized
    // with it.
    return IsFull(Device(device).TotalMagnitude[static_cast<size_t>(channel)]);
}

void ResponseCurves::EnsureChannelSized(int device, int channel)
{
    if (!IsChannelSized(device, channel))
        SizeChannelCurves(device, channel, true);
}

bool ResponseCurves::IsSized(int device) const { return SizedChannels(device) != 0; }

uint16_t ResponseCurves::SizedChannels(int device) const
{
    uint16_t mask = 0;
    // Bit ch is set for each sized channel: channels 0 and 5 sized give 0x21.
    for (int ch = 0; ch < kCurveChannels; ++ch)
        if (IsChannelSized(device, ch))
            mask = static_cast<uint16_t>(mask | (1u << ch));
    return mask;
}

bool CarriesData(const Curve& curve)
{
    // An unsized curve or an all-zero full curve does not count as carrying data.
    return IsFull(curve) && std::any_of(curve.begin(), curve.end(), [](float v) { return v != 0.0f; });
}

const Curve& ResponseCurves::ImportedMagnitude(int device, int channel) const
{
    CheckChannel(channel);
    const Curve& c = Device(device).ExtIrMagnitude[static_cast<size_t>(channel)];
    return IsFull(c) ? c : ZeroPlotCurve();
}

const Curve& ResponseCurves::ImportedPhase(int device, int channel) const
{
    CheckChannel(channel);
    const Curve& c = Device(device).ExtIrPhase[static_cast<size_t>(channel)];
    return IsFull(c) ? c : ZeroPlotCurve();
}

void ResponseCurves::ClearImported(int device)
{
    DeviceCurves& c = Device(device);
    // After this, ImportedMagnitude and ImportedPhase return the shared zero curve for every
    // channel of the device.
    for (size_t ch = 0; ch < kCurveChannels; ++ch) {
        Curve().swap(c.ExtIrMagnitude[ch]);
        Curve().swap(c.ExtIrPhase[ch]);
    }
}

size_t ResponseCurves::StorageBytes(int device) const
{
    const DeviceCurves& c = Device(device);
    return BytesOf(c.Bands.magnitude) + BytesOf(c.Bands.phase) + BytesOf(c.XoverMagnitude) +
           BytesOf(c.XoverPhase) + BytesOf(c.FirMagnitude) + BytesOf(c.FirPhase) + BytesOf(c.ExtIrMagnitude) +
           BytesOf(c.ExtIrPhase) + BytesOf(c.TotalMagnitude) + BytesOf(c.TotalPhase) + BytesOf(c.InEqMagnitude) +
           BytesOf(c.InEqPhase) + BytesOf(c.InEq7Magnitude) + BytesOf(c.InEq7Phase);
}

size_t ResponseCurves::StorageBytes() const
{
    size_t n = 0;
    for (int d = 0; d < kCurveDevices; ++d)
        n += StorageBytes(d);
    return n;
}

DeviceCurves& ResponseCurves::Device(int device)
{
    // The index is checked before dereferencing; every entry of devices_ is created in the
    // constructor.
    if (device < 0 || device >= kCurveDevices)
        throw std::out_of_range("device slot");
    return *devices_[static_cast<size_t>(device)];
}

const DeviceCurves& ResponseCurves::Device(int device) const
{
    if (device < 0 || device >= kCurveDevices)
        throw std::out_of_range("device slot");
    return *devices_[static_cast<size_t>(device)];
}

} // namespace olvo
