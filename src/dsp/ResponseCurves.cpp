#include "dsp/ResponseCurves.h"

#include "dsp/BuildCache.h"
#include "platform/Brelvor.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace olvo {

namespace {

template <size_t N>
void SizeAll(std::array<Curve, N>& curves, bool inUse)
{
    for (Curve& c : curves) {
        if (inUse) {
            if (c.size() != static_cast<size_t>(kCurvePoints))
                c.assign(kCurvePoints, 0.0f);
        } else {
            c.assign(1, 0.0f);
        }
    }
}

void SizeAll(BandSlots& bands, bool inUse)
{
    for (size_t slot = 0; slot < kBandSlots; ++slot) {
        const bool full = bands.magnitude[slot].size() == static_cast<size_t>(kCurvePoints);
        if (inUse && full)
            continue;   // keeps its contents, computed or pending
        bands.magnitude[slot].assign(inUse ? kCurvePoints : 1, 0.0f);
        bands.phase[slot].assign(inUse ? kCurvePoints : 1, 0.0f);
        bands.state[slot] = {};
    }
}

bool IsFull(const Curve& c) { return c.size() == static_cast<size_t>(kCurvePoints); }

} // namespace

void BandSlots::Materialise(size_t slot)
{
    BandSlotState& st = state.at(slot);
    if (!st.pending)
        return;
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
        std::vector<double> a(ph.begin(), ph.end());
        fdUnwrapPhase(a, a);
        std::transform(a.begin(), a.end(), ph.begin(), [](double v) { return static_cast<float>(v); });
    }
    st.pending = false;
}

Curve& BandCurveArray::operator[](size_t slot)
{
    owner_.Materialise(slot);
    // The caller may write the curve: from now on the slot holds data.
    owner_.state[slot] = {};
    return magnitude_ ? owner_.magnitude[slot] : owner_.phase[slot];
}

const Curve& BandCurveArray::operator[](size_t slot) const
{
    owner_.Materialise(slot);
    return magnitude_ ? owner_.magnitude[slot] : owner_.phase[slot];
}

const Curve* BandCurveArray::begin() const
{
    for (size_t slot = 0; slot < kBandSlots; ++slot)
        owner_.Materialise(slot);
    return magnitude_ ? owner_.magnitude.data() : owner_.phase.data();
}

const Curve* BandCurveArray::end() const { return begin() + kBandSlots; }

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
        logFreqAxis_[i] = i == 0 ? -10.0f : static_cast<float>(Log10Safe(freqAxis_[i] * 0.1));
    }
    for (int d = 0; d < kCurveDevices; ++d) {
        devices_[d] = std::make_unique<DeviceCurves>();
        SizeDeviceCurves(d, false);
    }
}

ResponseCurves::~ResponseCurves() = default;

void ResponseCurves::SizeDeviceCurves(int device, bool inUse)
{
    DeviceCurves& c = Device(device);
    SizeAll(c.Bands, inUse);
    SizeAll(c.XoverMagnitude, inUse);
    SizeAll(c.XoverPhase, inUse);
    SizeAll(c.FirMagnitude, inUse);
    SizeAll(c.FirPhase, inUse);
    SizeAll(c.ExtIrMagnitude, inUse);
    SizeAll(c.ExtIrPhase, inUse);
    SizeAll(c.TotalMagnitude, inUse);
    SizeAll(c.TotalPhase, inUse);
    SizeAll(c.InEqMagnitude, inUse);
    SizeAll(c.InEqPhase, inUse);
    SizeAll(c.InEq7Magnitude, inUse);
    SizeAll(c.InEq7Phase, inUse);
}

bool ResponseCurves::IsSized(int device) const
{
    return IsFull(Device(device).TotalMagnitude[0]);
}

void ResponseCurves::EnsureSized(int device)
{
    if (!IsSized(device))
        SizeDeviceCurves(device, true);
}

DeviceCurves& ResponseCurves::Device(int device)
{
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
