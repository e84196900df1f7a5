#include "dsp/ChannelCurves.h"

#include "dsp/FirResponse.h"
#include "dsp/ShelfSection.h"
#include "dsp/XoverResponse.h"
#include "platform/Brelvor.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

constexpr double kRadToDeg = 57.2957795130823;
constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kFirPhaseFloorDb = -60.0f;

bool IsInput(int channel) { return channel >= 0 && channel < 4; }
bool IsOutput(int channel) { return channel >= 4 && channel < 12; }
bool ValidDevice(int device) { return device >= 0 && device < kCurveDevices; }
bool Bit(uint8_t byte, int n) { return (byte >> n) & 1; }

void Zero(Curve& c) { c.assign(kCurvePoints, 0.0f); }

void StoreUnwrapped(ResponseCurves& curves, const Curve& wrapped, Curve& target)
{
    std::vector<double>& a = curves.Scratch();
    a.assign(wrapped.begin(), wrapped.end());
    fdUnwrapPhase(a, a);
    target.resize(kCurvePoints);
    for (size_t i = 0; i < a.size() && i < target.size(); ++i)
        target[i] = static_cast<float>(a[i]);
}

// Finishing of a built phase curve: wrapped into one turn, in degrees.
void WrapToDegrees(ResponseCurves& curves, Curve& phase)
{
    std::vector<double>& a = curves.Scratch();
    a.assign(phase.begin(), phase.end());
    fdWrapPhase(a, a);
    for (size_t i = 0; i < a.size(); ++i)
        phase[i] = static_cast<float>(a[i] * kRadToDeg);
}

// Sections of a crossover slope code: order and Q of each cascaded pass
// section, or an all-pass pair.
struct SlopeSections {
    int count;                      // 0 = no response
    std::array<int, 4> order;
    std::array<double, 4> q;
    bool allPassPair;
};

SlopeSections SlopeOf(int code)
{
    switch (code) {
    case 1: return {1, {1}, {1.0}, false};
    case 2: return {1, {2}, {0.707}, false};
    case 3: return {2, {1, 1}, {1.0, 1.0}, false};
    case 4: return {1, {2}, {0.48}, false};
    case 5: return {2, {1, 2}, {1.0, 1.0}, false};
    case 6: return {2, {2, 2}, {0.54, 1.3}, false};
    case 7: return {2, {2, 2}, {0.707, 0.707}, false};
    case 8: return {2, {2, 2}, {0.54, 0.806}, false};
    case 9: return {3, {2, 2, 2}, {0.518, 0.7, 1.932}, false};
    case 10: return {3, {2, 2, 2}, {0.54, 0.707, 1.3}, false};
    case 11: return {4, {2, 2, 2, 2}, {0.51, 0.6, 0.9, 2.583}, false};
    case 12: return {4, {2, 2, 2, 2}, {0.54, 0.54, 1.3, 1.3}, false};
    default: break;
    }
    if (code >= 15 && code <= 22)
        return {2, {1, 2}, {1.0, kNxfQTable[static_cast<size_t>(code - 15)]}, true};
    return {0, {}, {}, false};
}

void ComputeXover(ResponseCurves& curves, int device, int channel, int isLP, const FilterParams& p,
                  bool forDesign)
{
    if (!ValidDevice(device) || !IsOutput(channel) || (isLP != 0 && isLP != 1))
        return;
    curves.EnsureSized(device);
    DeviceCurves& dc = curves.Device(device);
    const int slot = XoverSlot(channel, isLP);
    const SlopeSections slope = SlopeOf(p.FilterType);

    Curve& magnitude = dc.XoverMagnitude[static_cast<size_t>(slot)];
    Curve& phase = dc.XoverPhase[static_cast<size_t>(slot)];
    if (slope.count == 0) {
        Zero(magnitude);
        Zero(phase);
        return;
    }

    Curve accumulator;
    if (slope.allPassPair) {
        const FilterSection first = AllPassSection(1, p.Freq, 1.0);
        const FilterSection second = AllPassSection(2, p.Freq, slope.q[1]);
        magnitude = forDesign ? XoverDesignMagnitudeDb(isLP, first, second)
                              : XoverMagnitudeDb(isLP, first, second);
        accumulator = XoverPhase(isLP, first, second);
    } else {
        Zero(magnitude);
        accumulator.assign(kCurvePoints, 0.0f);
        FilterSection previous = FilterSection::Zero();
        Curve m(kCurvePoints), ph(kCurvePoints);
        for (int s = 0; s < slope.count; ++s) {
            const FilterSection section = PassSection(slope.order[s], isLP, p.Freq, slope.q[s]);
            // Linkwitz-Riley codes repeat a section: its curves are the same.
            if (s == 0 || !(section == previous)) {
                if (!SectionMagnitudeDbInto(section, m))
                    Zero(m);
                SectionPhaseInto(section, ph);
                previous = section;
            }
            for (int i = 0; i < kCurvePoints; ++i) {
                magnitude[i] += m[i];
                accumulator[i] += ph[i];
            }
        }
    }
    StoreUnwrapped(curves, accumulator, phase);
}

} // namespace

void ComputePeqBandCurve(ResponseCurves& curves, int device, int channel, int band, const FilterParams& p)
{
    const int slot = BandSlot(channel, band);
    if (!ValidDevice(device) || slot < 0)
        return;
    curves.EnsureSized(device);
    DeviceCurves& dc = curves.Device(device);
    Curve& magnitude = dc.BandMagnitude[static_cast<size_t>(slot)];
    Curve& phase = dc.BandPhase[static_cast<size_t>(slot)];

    if (p.BandOff == 1 || p.FilterType < 0 || p.FilterType >= kPeqTypeCount) {
        Zero(magnitude);
        Zero(phase);
        return;
    }
    FilterSection section;
    switch (p.FilterType) {
    case kPeqBell: section = BellSection(p.Freq, p.Q, p.Gain); break;
    case kPeqHighShelf1: case kPeqHighShelf2: case kPeqHighShelfQ:
    case kPeqLowShelf1: case kPeqLowShelf2: case kPeqLowShelfQ:
        section = ShelfSection(p.FilterType, p.Freq, p.Q, p.Gain);
        break;
    case kPeqLowPass1: section = PassSection(1, 1, p.Freq, 1.0); break;
    case kPeqLowPass2: section = PassSection(2, 1, p.Freq, 0.707); break;
    case kPeqLowPassQ: section = PassSection(2, 1, p.Freq, p.Q); break;
    case kPeqHighPass1: section = PassSection(1, 0, p.Freq, 1.0); break;
    case kPeqHighPass2: section = PassSection(2, 0, p.Freq, 0.707); break;
    case kPeqHighPassQ: section = PassSection(2, 0, p.Freq, p.Q); break;
    case kPeqBandPass: case kPeqNotch: section = BandSection(p.FilterType, p.Freq, p.Q, p.Gain); break;
    case kPeqAllPass1: section = AllPassSection(1, p.Freq, p.Q); break;
    default: section = AllPassSection(2, p.Freq, p.Q); break;
    }
    // Both curves are recomputed where they are stored: a drag allocates nothing.
    magnitude.resize(kCurvePoints);
    if (p.FilterType == kPeqAllPass1 || p.FilterType == kPeqAllPass2
        || !SectionMagnitudeDbInto(section, magnitude))
        Zero(magnitude);
    phase.resize(kCurvePoints);
    SectionPhaseInto(section, phase);
    StoreUnwrapped(curves, phase, phase);
}

void ComputeXoverCurve(ResponseCurves& curves, int device, int channel, int isLP, const FilterParams& p)
{
    ComputeXover(curves, device, channel, isLP, p, false);
}

void ComputeXoverCurveFir(ResponseCurves& curves, int device, int channel, int isLP, const FilterParams& p)
{
    ComputeXover(curves, device, channel, isLP, p, true);
}

bool ComputeFirResponse(ResponseCurves& curves, int device, int channel,
                        std::span<const int32_t> codes, DspToolObject& fft)
{
    if (!ValidDevice(device) || channel < 0 || channel >= kCurveChannels)
        return false;
    FirCurves fir;
    if (!ComputeFirResponse(codes, fft, fir))
        return false;
    curves.EnsureSized(device);
    DeviceCurves& dc = curves.Device(device);
    dc.FirMagnitude[static_cast<size_t>(channel)] = std::move(fir.magnitude);
    dc.FirPhase[static_cast<size_t>(channel)] = std::move(fir.phase);
    return true;
}

bool FunctionLocks::Hidden(int group) const
{
    const auto locked = [this](int n) { return ((lockedMask >> n) & 1) != 0; };
    return locked(group) && !adminAccess && locked(11);
}

namespace {

bool IsFullCurve(const Curve& c) { return c.size() == static_cast<size_t>(kCurvePoints); }

// Adds a block curve point by point; a block curve that was never given its
// full length (an imported response not yet loaded) counts as zero.
void AddInto(Curve& target, const Curve& term)
{
    if (!IsFullCurve(term))
        return;
    for (int i = 0; i < kCurvePoints; ++i)
        target[i] += term[i];
}

// The FIR's magnitude always; its phase only where the FIR is not below
// -60 dB, since the phase of a near-silent FIR is noise. Point 0 always
// counts.
void AddFirWithPhaseRule(Curve& totalMag, Curve& totalPhase, const Curve& firMag,
                         const Curve& firPhase, Curve* sectionPhase)
{
    if (!IsFullCurve(firMag) || !IsFullCurve(firPhase))
        return;
    for (int i = 0; i < kCurvePoints; ++i) {
        totalMag[i] += firMag[i];
        const bool phaseCounts = i == 0 || !(firMag[i] < kFirPhaseFloorDb);
        if (phaseCounts)
            totalPhase[i] += firPhase[i];
        if (sectionPhase)
            (*sectionPhase)[i] = phaseCounts ? firPhase[i] : 0.0f;
    }
}

void BuildInput(ResponseCurves& curves, DeviceCurves& dc, int k, const ChannelBuildParams& r,
                const FunctionLocks& locks, double gain)
{
    Curve& totalMag = dc.TotalMagnitude[static_cast<size_t>(k)];
    Curve& totalPhase = dc.TotalPhase[static_cast<size_t>(k)];
    Curve& eqMag = dc.InEqMagnitude[static_cast<size_t>(k)];
    Curve& eqPhase = dc.InEqPhase[static_cast<size_t>(k)];
    Curve& eq7Mag = dc.InEq7Magnitude[static_cast<size_t>(k)];
    Curve& eq7Phase = dc.InEq7Phase[static_cast<size_t>(k)];
    Curve& firMag = curves.InFirMagnitude;
    Curve& firPhase = curves.InFirPhase;

    totalMag.assign(kCurvePoints, static_cast<float>(gain));
    totalPhase.assign(kCurvePoints, 0.0f);
    for (Curve* c : {&eqMag, &eqPhase, &eq7Mag, &eq7Phase, &firMag, &firPhase})
        c->assign(kCurvePoints, 0.0f);
    if (Bit(r.polarityMask, k))
        for (float& v : totalPhase)
            v -= kHalfTurn;

    if (!locks.Hidden(7)) {
        const uint8_t mode = r.mode;
        const uint8_t bypass = r.eqOnMask;
        const auto addSection = [&](int first, int last, int bypassBit, Curve& mag, Curve& ph) {
            if (Bit(bypass, bypassBit))
                return;
            for (int b = first; b <= last; ++b) {
                const size_t slot = static_cast<size_t>(BandSlot(k, b));
                AddInto(mag, dc.BandMagnitude[slot]);
                AddInto(ph, dc.BandPhase[slot]);
            }
            AddInto(totalMag, mag);
            AddInto(totalPhase, ph);
        };
        switch (mode) {
        case 0: addSection(0, 30, k, eqMag, eqPhase); break;
        case 1: addSection(0, 6, k, eq7Mag, eq7Phase); addSection(7, 30, k + 4, eqMag, eqPhase); break;
        case 2: addSection(0, 12, k, eqMag, eqPhase); break;
        case 3: addSection(0, 6, k, eq7Mag, eq7Phase); addSection(7, 12, k + 4, eqMag, eqPhase); break;
        default: break;
        }
        if ((mode == 2 || mode == 3) && !Bit(r.firOnMask, k)) {
            const Curve& fm = dc.FirMagnitude[static_cast<size_t>(k)];
            AddFirWithPhaseRule(totalMag, totalPhase, fm, dc.FirPhase[static_cast<size_t>(k)], &firPhase);
            if (IsFullCurve(fm))
                firMag = fm;
        }
    }

    if (dc.ExtIrOn[static_cast<size_t>(k)] == 1) {
        const Curve& xm = dc.ExtIrMagnitude[static_cast<size_t>(k)];
        const Curve& xp = dc.ExtIrPhase[static_cast<size_t>(k)];
        for (Curve* c : {&totalMag, &eqMag, &eq7Mag, &firMag})
            AddInto(*c, xm);
        for (Curve* c : {&totalPhase, &eqPhase, &eq7Phase, &firPhase})
            AddInto(*c, xp);
    }
    for (Curve* c : {&eqMag, &eq7Mag, &firMag})
        for (float& v : *c)
            v = static_cast<float>(v + gain);
}

void BuildOutput(DeviceCurves& dc, int channel, const ChannelBuildParams& r,
                 const FunctionLocks& locks, double gain)
{
    const int o = channel - 4;
    Curve& totalMag = dc.TotalMagnitude[static_cast<size_t>(channel)];
    Curve& totalPhase = dc.TotalPhase[static_cast<size_t>(channel)];
    const bool hideGain = locks.Hidden(5);
    totalMag.assign(kCurvePoints, hideGain ? 0.0f : static_cast<float>(gain));
    totalPhase.assign(kCurvePoints, 0.0f);
    if (!hideGain && Bit(r.polarityMask, o))
        for (float& v : totalPhase)
            v -= kHalfTurn;

    if (!locks.Hidden(3)) {
        const uint8_t mode = r.mode;
        if (!Bit(r.eqOnMask, o)) {
            const int last = mode >= 3 ? 3 : 7;
            for (int b = 0; b <= last; ++b) {
                const size_t slot = static_cast<size_t>(BandSlot(channel, b));
                AddInto(totalMag, dc.BandMagnitude[slot]);
                AddInto(totalPhase, dc.BandPhase[slot]);
            }
        }
        const auto addXover = [&] {
            const Curve& hm = dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 0))];
            const Curve& lm = dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 1))];
            const Curve& hp = dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 0))];
            const Curve& lp = dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 1))];
            if (!IsFullCurve(hm) || !IsFullCurve(lm) || !IsFullCurve(hp) || !IsFullCurve(lp))
                return;
            for (int i = 0; i < kCurvePoints; ++i) {
                totalMag[i] += hm[i] + lm[i];
                totalPhase[i] += hp[i] + lp[i];
            }
        };
        const Curve& fm = dc.FirMagnitude[static_cast<size_t>(channel)];
        const Curve& fp = dc.FirPhase[static_cast<size_t>(channel)];
        const bool firBypassed = Bit(r.firOnMask, o);
        switch (mode) {
        case 0: addXover(); break;
        case 1: AddInto(totalMag, fm); AddInto(totalPhase, fp); break;
        case 2:
            if (!firBypassed)
                AddFirWithPhaseRule(totalMag, totalPhase, fm, fp, nullptr);
            break;
        case 3:
            if (!firBypassed)
                AddFirWithPhaseRule(totalMag, totalPhase, fm, fp, nullptr);
            addXover();
            break;
        default: break;
        }
    }

    if (dc.ExtIrOn[static_cast<size_t>(channel)] == 1) {
        AddInto(totalMag, dc.ExtIrMagnitude[static_cast<size_t>(channel)]);
        AddInto(totalPhase, dc.ExtIrPhase[static_cast<size_t>(channel)]);
    }
}

} // namespace

void BuildPlotCurves(ResponseCurves& curves, int device, int channel,
                     const ChannelBuildParams& record, const FunctionLocks& locks)
{
    if (!ValidDevice(device) || channel < 0 || channel >= kCurveChannels)
        return;
    curves.EnsureSized(device);
    DeviceCurves& dc = curves.Device(device);
    const double gain = record.gainDb;
    const size_t c = static_cast<size_t>(channel);
    if (IsInput(channel)) {
        BuildInput(curves, dc, channel, record, locks, gain);
        WrapToDegrees(curves, dc.TotalPhase[c]);
        WrapToDegrees(curves, dc.InEqPhase[c]);
        WrapToDegrees(curves, dc.InEq7Phase[c]);
        WrapToDegrees(curves, curves.InFirPhase);
    } else {
        BuildOutput(dc, channel, record, locks, gain);
        WrapToDegrees(curves, dc.TotalPhase[c]);
    }
    if (dc.ExtIrOn[c] == 1) {
        curves.ExtIrPlotPhase = dc.ExtIrPhase[c];
        WrapToDegrees(curves, curves.ExtIrPlotPhase);
    }
}

} // namespace olvo
