#include "dsp/ChannelCurves.h"

#include "dsp/BuildCache.h"
#include "dsp/FirResponse.h"
#include "dsp/SectionCascade.h"
#include "dsp/ShelfSection.h"
#include "dsp/WorkerPool.h"
#include "dsp/XoverResponse.h"
#include "platform/Brelvor.h"
#include "common/ChannelLabels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace olvo {

namespace {

constexpr double kRadToDeg = 57.2957795130823;
constexpr float kHalfTurn = 3.14159265358979f;
constexpr float kFirPhaseFloorDb = -60.0f;

bool ValidDevice(int device) { return device >= 0 && device < kCurveDevices; }
bool Bit(uint8_t byte, int n) { return (byte >> n) & 1; }

void Zero(Curve& c) { c.assign(kCurvePoints, 0.0f); }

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
    curves.EnsureChannelSized(device, channel);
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

    magnitude.resize(kCurvePoints);
    phase.resize(kCurvePoints);
    // The channel's own buffer: device builds compute channels on several threads.
    std::vector<double>& a = curves.Cache().work[static_cast<size_t>(channel)].xover;
    a.resize(2 * detail::kPaddedPoints);
    double* level = a.data();
    double* angle = a.data() + detail::kPaddedPoints;
    if (slope.allPassPair) {
        const FilterSection first = AllPassSection(1, p.Freq, 1.0);
        const FilterSection second = AllPassSection(2, p.Freq, slope.q[1]);
        if (forDesign)
            XoverDesignMagnitudeDbInto(isLP, first, second, magnitude.data());
        else
            XoverMagnitudeDbInto(isLP, first, second, magnitude.data());
        XoverPhaseInto(first, second, phase.data());
        std::copy(phase.begin(), phase.end(), angle);
    } else {
        // The cascade as one product: its level is the sum of the sections'
        // levels, its phase the sum of theirs within one turn, unwrapped
        // below. A Linkwitz-Riley code repeats each section: it is computed
        // once and doubled, so the code reads exactly twice its half.
        std::array<CascadeTerm, 4> terms;
        for (int s = 0; s < slope.count; ++s)
            terms[static_cast<size_t>(s)] = {PassSection(slope.order[s], isLP, p.Freq, slope.q[s]), true};
        bool pairs = slope.count % 2 == 0;
        for (int s = 0; pairs && s < slope.count; s += 2)
            pairs = terms[static_cast<size_t>(s)].section == terms[static_cast<size_t>(s + 1)].section;
        int count = slope.count;
        if (pairs) {
            for (int s = 0; s < slope.count / 2; ++s)
                terms[static_cast<size_t>(s)] = terms[static_cast<size_t>(2 * s)];
            count = slope.count / 2;
        }
        CascadeResponse(std::span<CascadeTerm>(terms.data(), static_cast<size_t>(count)), level, angle);
        const double times = pairs ? 2.0 : 1.0;
        for (int i = 0; i < kCurvePoints; ++i) {
            magnitude[static_cast<size_t>(i)] = static_cast<float>(level[i] * times);
            angle[i] *= times;
        }
    }
    fdUnwrapPhase(std::span<const double>(angle, kCurvePoints), std::span<double>(angle, kCurvePoints));
    for (int i = 0; i < kCurvePoints; ++i)
        phase[static_cast<size_t>(i)] = static_cast<float>(angle[i]);
}

} // namespace

std::optional<FilterSection> PeqBandSection(const FilterParams& p)
{
    if (p.BandOff == 1 || p.FilterType < 0 || p.FilterType >= kPeqTypeCount)
        return std::nullopt;
    switch (p.FilterType) {
    case kPeqBell: return BellSection(p.Freq, p.Q, p.Gain);
    case kPeqHighShelf1: case kPeqHighShelf2: case kPeqHighShelfQ:
    case kPeqLowShelf1: case kPeqLowShelf2: case kPeqLowShelfQ:
        return ShelfSection(p.FilterType, p.Freq, p.Q, p.Gain);
    case kPeqLowPass1: return PassSection(1, 1, p.Freq, 1.0);
    case kPeqLowPass2: return PassSection(2, 1, p.Freq, 0.707);
    case kPeqLowPassQ: return PassSection(2, 1, p.Freq, p.Q);
    case kPeqHighPass1: return PassSection(1, 0, p.Freq, 1.0);
    case kPeqHighPass2: return PassSection(2, 0, p.Freq, 0.707);
    case kPeqHighPassQ: return PassSection(2, 0, p.Freq, p.Q);
    case kPeqBandPass: case kPeqNotch: return BandSection(p.FilterType, p.Freq, p.Q, p.Gain);
    case kPeqAllPass1: return AllPassSection(1, p.Freq, p.Q);
    default: return AllPassSection(2, p.Freq, p.Q);
    }
}

XoverSections XoverFilterSections(int isLP, const FilterParams& p)
{
    XoverSections out;
    const SlopeSections slope = SlopeOf(p.FilterType);
    if (slope.allPassPair) {
        out.allPassPair = true;
        out.cascade = {AllPassSection(1, p.Freq, 1.0), AllPassSection(2, p.Freq, slope.q[1])};
        return out;
    }
    for (int s = 0; s < slope.count; ++s)
        out.cascade.push_back(PassSection(slope.order[static_cast<size_t>(s)], isLP, p.Freq,
                                          slope.q[static_cast<size_t>(s)]));
    return out;
}

void ComputePeqBandCurve(ResponseCurves& curves, int device, int channel, int band, const FilterParams& p)
{
    const int slot = BandSlot(channel, band);
    if (!ValidDevice(device) || slot < 0)
        return;
    curves.EnsureChannelSized(device, channel);
    BandSlotState st;
    st.pending = true;
    if (const std::optional<FilterSection> section = PeqBandSection(p)) {
        st.section = *section;
        const bool allPass = p.FilterType == kPeqAllPass1 || p.FilterType == kPeqAllPass2;
        st.kind = allPass ? BandSlotState::Kind::PhaseOnly : BandSlotState::Kind::Section;
    } else {
        st.kind = BandSlotState::Kind::Flat;
    }
    // The band's own curves are computed when first read: the channel builds
    // take the section itself, so a drag pays for no band curve.
    curves.Device(device).Bands.state[static_cast<size_t>(slot)] = st;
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
    curves.EnsureChannelSized(device, channel);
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

constexpr int kPadded = detail::kPaddedPoints;

// Level (dB) and phase (rad, any turn) of one section of a channel, in
// double precision; null when the section adds nothing.
struct SectionCurves {
    const double* level = nullptr;
    const double* phase = nullptr;
};

SectionCurves Fill(SectionBuffers& buffers)
{
    buffers.level.resize(kPadded);
    buffers.phase.resize(kPadded);
    return {buffers.level.data(), buffers.phase.data()};
}

// True when every band of the range is known by its section (or flat), so
// that the section curve can be computed from the sections.
bool FromSections(const DeviceCurves& dc, int channel, int first, int last)
{
    for (int b = first; b <= last; ++b)
        if (dc.Bands.state[static_cast<size_t>(BandSlot(channel, b))].kind == BandSlotState::Kind::Data)
            return false;
    return true;
}

// The cascade of the given bands (a band index of -1 is skipped) into level
// and phase; records which sections turned out to have no level curve.
void Cascade(DeviceCurves& dc, int channel, int first, int last, int skip, double* level, double* phase)
{
    std::array<CascadeTerm, 31> terms;
    std::array<size_t, 31> slots{};
    size_t count = 0;
    int flat = 0;   // 0 dB bells: level 0 and phase 0 from point 1 on
    for (int b = first; b <= last; ++b) {
        const size_t slot = static_cast<size_t>(BandSlot(channel, b));
        const BandSlotState& st = dc.Bands.state[slot];
        if (b == skip || st.kind == BandSlotState::Kind::Flat)
            continue;
        const bool hasLevel = st.kind == BandSlotState::Kind::Section && !st.noLevel;
        if (hasLevel && st.section == FilterSection::Unity()) {
            ++flat;
            continue;
        }
        terms[count] = {st.section, hasLevel};
        slots[count] = slot;
        ++count;
    }
    if (count == 0) {
        std::fill(level, level + kPadded, 0.0);
        std::fill(phase, phase + kPadded, 0.0);
    } else if (CascadeResponse(std::span<CascadeTerm>(terms.data(), count), level, phase) > 0) {
        for (size_t k = 0; k < count; ++k)
            if (!terms[k].level && dc.Bands.state[slots[k]].kind == BandSlotState::Kind::Section)
                dc.Bands.state[slots[k]].noLevel = true;
    }
    // Point 0 is not evaluated: every band with a level reads amplitude 0 there.
    level[0] += flat * ZeroAmplitudeLevel();
}

// A band with a section of its own added onto base curves in one pass, as
// Cascade of that band alone plus the base gives it. False when the band
// needs Cascade's care (flat, a 0 dB bell, no level curve, a zero on the
// axis): nothing is then promised of the outputs.
bool BandOnto(const DeviceCurves& dc, int channel, int band, const double* baseLevel, const double* basePhase,
              double* level, double* phase)
{
    const BandSlotState& st = dc.Bands.state[static_cast<size_t>(BandSlot(channel, band))];
    if (st.kind == BandSlotState::Kind::Flat || st.kind == BandSlotState::Kind::Data)
        return false;
    const bool hasLevel = st.kind == BandSlotState::Kind::Section && !st.noLevel;
    if (hasLevel && st.section == FilterSection::Unity())
        return false;
    return SectionOnto({st.section, hasLevel}, baseLevel, basePhase, level, phase);
}

// Bands written as data: their stored curves, added up.
void SumStored(const DeviceCurves& dc, int channel, int first, int last, double* level, double* phase)
{
    std::fill(level, level + kPadded, 0.0);
    std::fill(phase, phase + kPadded, 0.0);
    for (int b = first; b <= last; ++b) {
        const size_t slot = static_cast<size_t>(BandSlot(channel, b));
        const Curve& m = dc.BandMagnitude[slot];   // computes a pending band
        const Curve& ph = dc.BandPhase[slot];
        if (IsFullCurve(m))
            for (int i = 0; i < kCurvePoints; ++i)
                level[i] += m[static_cast<size_t>(i)];
        if (IsFullCurve(ph))
            for (int i = 0; i < kCurvePoints; ++i)
                phase[i] += ph[static_cast<size_t>(i)];
    }
}

// What the section curve depends on: whether a band's own curves have been
// computed since does not count.
// Into `states`, whose storage stays between builds: a build allocates nothing.
void StatesOf(const DeviceCurves& dc, int channel, int first, int last, std::vector<BandSlotState>& states)
{
    states.clear();
    for (int b = first; b <= last; ++b) {
        states.push_back(dc.Bands.state[static_cast<size_t>(BandSlot(channel, b))]);
        states.back().pending = false;
    }
}

// The section curve of bands first..last, through the cache of recent builds
// when one is given: unchanged bands reuse the cached curves, and a single
// changed band (a drag) is added to the cached product of the others.
SectionCurves SectionOf(DeviceCurves& dc, int device, int channel, int first, int last,
                        ResponseCurves::BuildCache* cache, SectionBuffers& buffers)
{
    if (!FromSections(dc, channel, first, last) || !cache) {
        const SectionCurves out = Fill(buffers);
        if (FromSections(dc, channel, first, last))
            Cascade(dc, channel, first, last, -1, buffers.level.data(), buffers.phase.data());
        else
            SumStored(dc, channel, first, last, buffers.level.data(), buffers.phase.data());
        return out;
    }
    using Entry = ResponseCurves::BuildCache::Entry;
    Entry* entry = nullptr;
    for (Entry& e : cache->entries)
        if (e.device == device && e.channel == channel && e.first == first && e.last == last)
            entry = &e;
    std::vector<BandSlotState>& states = cache->states;
    StatesOf(dc, channel, first, last, states);
    int changed = -1, changes = 0;
    if (entry)
        for (size_t k = 0; k < states.size(); ++k)
            if (!(states[k] == entry->states[k])) {
                changed = first + static_cast<int>(k);
                ++changes;
            }
    if (!entry) {
        entry = &*std::min_element(cache->entries.begin(), cache->entries.end(),
                                   [](const Entry& a, const Entry& b) { return a.used < b.used; });
        // Its buffers stay: a build allocates nothing once they exist.
        entry->partialBand = -1;
        entry->device = device;
        entry->channel = channel;
        entry->first = first;
        entry->last = last;
        changes = -1;   // nothing to reuse
    }
    entry->used = ++cache->clock;
    entry->level.resize(kPadded);
    entry->phase.resize(kPadded);
    if (changes == 1) {
        if (entry->partialBand != changed) {
            entry->partialLevel.resize(kPadded);
            entry->partialPhase.resize(kPadded);
            Cascade(dc, channel, first, last, changed, entry->partialLevel.data(), entry->partialPhase.data());
            entry->partialBand = changed;
        }
        if (!BandOnto(dc, channel, changed, entry->partialLevel.data(), entry->partialPhase.data(),
                      entry->level.data(), entry->phase.data())) {
            cache->bandLevel.resize(kPadded);
            cache->bandPhase.resize(kPadded);
            Cascade(dc, channel, changed, changed, -1, cache->bandLevel.data(), cache->bandPhase.data());
            for (int i = 0; i < kPadded; ++i) {
                entry->level[i] = entry->partialLevel[i] + cache->bandLevel[i];
                entry->phase[i] = entry->partialPhase[i] + cache->bandPhase[i];
            }
        }
    } else if (changes != 0) {
        Cascade(dc, channel, first, last, -1, entry->level.data(), entry->phase.data());
        entry->partialBand = -1;
    }
    StatesOf(dc, channel, first, last, entry->states);   // with what the cascade learnt
    return {entry->level.data(), entry->phase.data()};
}

// The section curves a channel build adds, computed before the assembly
// (the expensive part, which a device build spreads over threads).
struct ChannelSections {
    SectionCurves eq;    // the EQ section (input) or the PEQ bands (output)
    SectionCurves eq7;   // the seven-band section of an input
};

using ChannelWork = ResponseCurves::BuildCache::ChannelWork;

ChannelSections ComputeSections(DeviceCurves& dc, int device, int channel, const ChannelBuildParams& p,
                                const FunctionLocks& locks, ResponseCurves::BuildCache* cache,
                                ChannelWork& work)
{
    ChannelSections out;
    if (IsInput(channel)) {
        if (locks.Hidden(7))
            return out;
        const int k = channel;
        const auto section = [&](int first, int last, int bypassBit, SectionBuffers& buffers) {
            return Bit(p.eqOnMask, bypassBit) ? SectionCurves{}
                                               : SectionOf(dc, device, channel, first, last, cache, buffers);
        };
        switch (p.mode) {
        case 0: out.eq = section(0, 30, k, work.eq); break;
        case 1: out.eq7 = section(0, 6, k, work.eq7); out.eq = section(7, 30, k + 4, work.eq); break;
        case 2: out.eq = section(0, 12, k, work.eq); break;
        case 3: out.eq7 = section(0, 6, k, work.eq7); out.eq = section(7, 12, k + 4, work.eq); break;
        default: break;
        }
    } else {
        const int o = channel - 4;
        if (!locks.Hidden(3) && !Bit(p.eqOnMask, o))
            out.eq = SectionOf(dc, device, channel, 0, p.mode >= 3 ? 3 : 7, cache, work.eq);
    }
    return out;
}

constexpr int kAssemblyBlock = 256;

// Brings a block of phases into one turn (the maths library's wrap) and
// stores them in degrees.
void StoreDegrees(double* phase, int count, float* out)
{
    fdWrapPhase(std::span<const double>(phase, static_cast<size_t>(count)),
                std::span<double>(phase, static_cast<size_t>(count)));
    for (int j = 0; j < count; ++j)
        out[j] = static_cast<float>(phase[j] * kRadToDeg);
}

const float* FullOrNull(const Curve& c) { return IsFullCurve(c) ? c.data() : nullptr; }

// Zeros standing in for a term a channel does not have, so that the
// assembly loops add every term without a test per point.
const double* ZeroLevels()
{
    static const std::vector<double> zeros(kPadded, 0.0);
    return zeros.data();
}

const float* ZeroCurve()
{
    static const std::vector<float> zeros(kPadded, 0.0f);
    return zeros.data();
}

// An angle brought into one turn (as the maths library's wrap: a value
// already within it passes untouched) and turned into degrees. A multiply
// by the reciprocal of the turn in place of a division; the two corrections
// catch the rounding at the ends of the turn.
__attribute__((always_inline)) inline float WrappedDegrees(double v)
{
    constexpr double kPi = std::numbers::pi;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    constexpr double kInvTwoPi = 1.0 / kTwoPi;
    double w = v - kTwoPi * std::floor((v + kPi) * kInvTwoPi);
    w = w >= kPi ? w - kTwoPi : w;
    w = w < -kPi ? w + kTwoPi : w;
    const bool inTurn = (v >= -kPi) & (v < kPi);
    return static_cast<float>((inTurn ? v : w) * kRadToDeg);
}

// One level curve of an assembly: add + a + b + c + d at every point,
// stored in single precision. Terms a channel lacks point at zeros.
__attribute__((target_clones("avx512f", "avx2", "default")))
void SumLevels(float* __restrict out, double add, const double* __restrict a, const double* __restrict b,
               const float* __restrict c, const float* __restrict d)
{
    for (int i = 0; i < kCurvePoints; ++i)
        out[i] = static_cast<float>(add + a[i] + b[i] + static_cast<double>(c[i]) + static_cast<double>(d[i]));
}

// One phase curve: add + a + b + c + d, with c counted only where gate is
// not below -60 dB (the phase of a near-silent FIR is noise), wrapped into
// one turn and stored in degrees.
__attribute__((target_clones("avx512f", "avx2", "default")))
void SumPhases(float* __restrict out, double add, const double* __restrict a, const double* __restrict b,
               const float* __restrict c, const float* __restrict gate, const float* __restrict d)
{
    for (int i = 0; i < kCurvePoints; ++i) {
        const double gated = c[i];   // read unconditionally: the loop stays branch-free
        const double fp = !(gate[i] < kFirPhaseFloorDb) ? gated : 0.0;
        out[i] = WrappedDegrees(add + a[i] + b[i] + fp + static_cast<double>(d[i]));
    }
}

// The input's total and EQ-section curves in one pass over the shared terms:
// the same sums as SumLevels and SumPhases give them one curve at a time
// (the EQ section's absent terms are added as zeros, so the bits agree).
struct InputTerms {
    const double *eq7Level, *eqLevel, *eq7Phase, *eqPhase;
    const float *firLevelTotal, *firPhase, *firGate, *extLevel, *extPhase;
    double gain, polarity;
};

template <bool kShared>
__attribute__((always_inline)) inline void SumInputTotalsOf(const InputTerms& t, float* __restrict totalLevel,
                                                           float* __restrict totalPhase, float* __restrict eqLevel,
                                                           float* __restrict eqPhase)
{
    const double* __restrict l7 = t.eq7Level;
    const double* __restrict l = t.eqLevel;
    const double* __restrict p7 = t.eq7Phase;
    const double* __restrict p = t.eqPhase;
    const float* __restrict fm = t.firLevelTotal;
    const float* __restrict fp = t.firPhase;
    const float* __restrict gate = t.firGate;
    const float* __restrict em = t.extLevel;
    const float* __restrict ep = t.extPhase;
    const double gain = t.gain, polarity = t.polarity;
    for (int i = 0; i < kCurvePoints; ++i) {
        const double li = l[i], pi = p[i], emi = em[i], epi = ep[i];
        const float level = static_cast<float>(gain + li + 0.0 + 0.0 + emi);
        const float angle = WrappedDegrees(0.0 + pi + 0.0 + 0.0 + epi);
        eqLevel[i] = level;
        eqPhase[i] = angle;
        if constexpr (kShared) {
            totalLevel[i] = level;
            totalPhase[i] = angle;
        } else {
            totalLevel[i] = static_cast<float>(gain + l7[i] + li + static_cast<double>(fm[i]) + emi);
            const double gated = fp[i];   // read unconditionally: the loop stays branch-free
            const double fpv = !(gate[i] < kFirPhaseFloorDb) ? gated : 0.0;
            totalPhase[i] = WrappedDegrees(polarity + p7[i] + pi + fpv + epi);
        }
    }
}

// kShared: the total has no term beyond the EQ section's (no seven-band
// section, FIR or polarity), so its sums equal the section's to the bit
// (adding a zero only turns -0 into +0, which both sums do).
__attribute__((target_clones("avx512f", "avx2", "default")))
void SumInputTotals(bool shared, const InputTerms& t, float* __restrict totalLevel, float* __restrict totalPhase,
                    float* __restrict eqLevel, float* __restrict eqPhase)
{
    if (shared)
        SumInputTotalsOf<true>(t, totalLevel, totalPhase, eqLevel, eqPhase);
    else
        SumInputTotalsOf<false>(t, totalLevel, totalPhase, eqLevel, eqPhase);
}

// Sets every point of a curve to v. A curve that holds v already (bit for
// bit) is left alone: every drag of the other section would rewrite it, and
// reading costs less than writing.
__attribute__((target_clones("avx512f", "avx2", "default")))
void FillCurve(float* __restrict curve, float v)
{
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    uint32_t differs = 0;
    for (int i = 0; i < kCurvePoints; ++i)
        differs |= std::bit_cast<uint32_t>(curve[i]) ^ bits;
    if (differs != 0)
        std::fill(curve, curve + kCurvePoints, v);
}

// The channel's total, and for an input its section and FIR curves, point by
// point in double precision, each stored once in single precision; phases
// wrapped and in degrees.
void AssembleInput(ResponseCurves& curves, DeviceCurves& dc, int k, const ChannelBuildParams& p,
                   const FunctionLocks& locks, const ChannelSections& sections)
{
    const size_t c = static_cast<size_t>(k);
    const bool hideEq = locks.Hidden(7);
    const bool firOn = !hideEq && (p.mode == 2 || p.mode == 3) && !Bit(p.firOnMask, k);
    const float* firMag = firOn ? FullOrNull(dc.FirMagnitude[c]) : nullptr;
    const float* firPhase = firMag ? FullOrNull(dc.FirPhase[c]) : nullptr;
    const bool extOn = dc.ExtIrOn[c] == 1;
    const float* extMag = extOn ? FullOrNull(dc.ExtIrMagnitude[c]) : nullptr;
    const float* extPhase = extOn ? FullOrNull(dc.ExtIrPhase[c]) : nullptr;

    const double* zeros = ZeroLevels();
    const float* zeroCurve = ZeroCurve();
    const double* eqL = sections.eq.level ? sections.eq.level : zeros;
    const double* eqP = sections.eq.phase ? sections.eq.phase : zeros;
    const double* eq7L = sections.eq7.level ? sections.eq7.level : zeros;
    const double* eq7P = sections.eq7.phase ? sections.eq7.phase : zeros;
    const float* fm = firMag ? firMag : zeroCurve;
    // The FIR counts in the total only with its phase.
    const float* fmTotal = firPhase ? firMag : zeroCurve;
    const float* fp = firPhase ? firPhase : zeroCurve;
    const float* em = extMag ? extMag : zeroCurve;
    const float* ep = extPhase ? extPhase : zeroCurve;
    const double gain = p.gainDb;
    const double polarity = Bit(p.polarityMask, k) ? -static_cast<double>(kHalfTurn) : 0.0;

    Curve* outs[] = {&dc.TotalMagnitude[c], &dc.TotalPhase[c], &dc.InEqMagnitude[c], &dc.InEqPhase[c],
                     &dc.InEq7Magnitude[c], &dc.InEq7Phase[c], &curves.InFirMagnitude, &curves.InFirPhase};
    for (Curve* o : outs)
        o->resize(kCurvePoints);
    const InputTerms terms{eq7L, eqL, eq7P, eqP, fmTotal, fp, fm, em, ep, gain, polarity};
    const bool shared = eq7L == zeros && eq7P == zeros && fmTotal == zeroCurve && fp == zeroCurve && polarity == 0.0;
    SumInputTotals(shared, terms, outs[0]->data(), outs[1]->data(), outs[2]->data(), outs[3]->data());
    // A section or FIR the channel does not have, without an imported
    // response, is the gain alone: filled, not summed (a drag of the other
    // section pays nothing for it).
    const auto section = [&](const double* level, const double* phase, const float* mag, const float* ph,
                             Curve& outLevel, Curve& outPhase) {
        if (level == zeros && mag == zeroCurve && !extMag && !extPhase) {
            FillCurve(outLevel.data(), static_cast<float>(gain));
            FillCurve(outPhase.data(), 0.0f);
            return;
        }
        SumLevels(outLevel.data(), gain, level, zeros, mag, em);
        SumPhases(outPhase.data(), 0.0, phase, zeros, ph, mag, ep);
    };
    section(eq7L, eq7P, zeroCurve, zeroCurve, *outs[4], *outs[5]);
    section(zeros, zeros, fm, fp, *outs[6], *outs[7]);
    // Point 0 always takes the FIR's phase.
    if (firPhase && firMag[0] < kFirPhaseFloorDb) {
        (*outs[1])[0] = WrappedDegrees(polarity + eq7P[0] + eqP[0] + firPhase[0] + ep[0]);
        (*outs[7])[0] = WrappedDegrees(0.0 + zeros[0] + zeros[0] + firPhase[0] + ep[0]);
    }
}

// The terms of an output's assembly; absent ones point at zeros.
struct OutputTerms {
    const double *eqLevel, *eqPhase;
    const float *firMag, *firPhase, *xoMag0, *xoMag1, *xoPhase0, *xoPhase1, *extMag, *extPhase;
    bool firPhaseAlways;
    double base, polarity;
};

__attribute__((target_clones("avx512f", "avx2", "default")))
void AssembleOutputPoints(const OutputTerms& t, float* __restrict totalMag, float* __restrict totalPhase)
{
    const double* __restrict eqL = t.eqLevel;
    const double* __restrict eqP = t.eqPhase;
    const float* __restrict firM = t.firMag;
    const float* __restrict firP = t.firPhase;
    const float* __restrict xm0 = t.xoMag0;
    const float* __restrict xm1 = t.xoMag1;
    const float* __restrict xp0 = t.xoPhase0;
    const float* __restrict xp1 = t.xoPhase1;
    const float* __restrict extM = t.extMag;
    const float* __restrict extP = t.extPhase;
    const bool always = t.firPhaseAlways;
    for (int i = 0; i < kCurvePoints; ++i) {
        const double fm = firM[i], fpv = firP[i];
        const bool firPhase = always | !(fm < kFirPhaseFloorDb);
        const double tm = t.base + eqL[i] + fm + (static_cast<double>(xm0[i]) + xm1[i]) + extM[i];
        const double tp = t.polarity + eqP[i] + (firPhase ? fpv : 0.0)
                          + (static_cast<double>(xp0[i]) + xp1[i]) + extP[i];
        totalMag[i] = static_cast<float>(tm);
        totalPhase[i] = WrappedDegrees(tp);
    }
}

void AssembleOutput(DeviceCurves& dc, int channel, const ChannelBuildParams& p, const FunctionLocks& locks,
                    const ChannelSections& sections)
{
    const int o = channel - 4;
    const size_t c = static_cast<size_t>(channel);
    const bool hideGain = locks.Hidden(5);
    const bool hideFilters = locks.Hidden(3);
    const uint8_t mode = p.mode;

    const float* xo[4] = {};
    if (!hideFilters && (mode == 0 || mode == 3)) {
        const Curve* parts[4] = {&dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 0))],
                                 &dc.XoverMagnitude[static_cast<size_t>(XoverSlot(channel, 1))],
                                 &dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 0))],
                                 &dc.XoverPhase[static_cast<size_t>(XoverSlot(channel, 1))]};
        if (std::all_of(std::begin(parts), std::end(parts), [](const Curve* x) { return IsFullCurve(*x); }))
            for (int q = 0; q < 4; ++q)
                xo[q] = parts[q]->data();
    }
    const bool firBypassed = Bit(p.firOnMask, o);
    // Mode 1 adds the FIR everywhere; modes 2 and 3 unless bypassed, with its
    // phase only where it is not below -60 dB.
    const bool firAlways = !hideFilters && mode == 1;
    const bool firRule = !hideFilters && (mode == 2 || mode == 3) && !firBypassed;
    const float* firMag = FullOrNull(dc.FirMagnitude[c]);
    const float* firPhase = FullOrNull(dc.FirPhase[c]);
    if (firRule && !(firMag && firPhase))
        firMag = firPhase = nullptr;
    if (!firAlways && !firRule)
        firMag = firPhase = nullptr;
    const bool extOn = dc.ExtIrOn[c] == 1;
    const float* extMag = extOn ? FullOrNull(dc.ExtIrMagnitude[c]) : nullptr;
    const float* extPhase = extOn ? FullOrNull(dc.ExtIrPhase[c]) : nullptr;

    OutputTerms t;
    t.eqLevel = sections.eq.level ? sections.eq.level : ZeroLevels();
    t.eqPhase = sections.eq.level ? sections.eq.phase : ZeroLevels();
    t.firMag = firMag ? firMag : ZeroCurve();
    t.firPhase = firPhase ? firPhase : ZeroCurve();
    // Mode 1 takes the FIR's phase everywhere, and so does point 0.
    t.firPhaseAlways = firAlways;
    t.xoMag0 = xo[0] ? xo[0] : ZeroCurve();
    t.xoMag1 = xo[0] ? xo[1] : ZeroCurve();
    t.xoPhase0 = xo[0] ? xo[2] : ZeroCurve();
    t.xoPhase1 = xo[0] ? xo[3] : ZeroCurve();
    t.extMag = extMag ? extMag : ZeroCurve();
    t.extPhase = extPhase ? extPhase : ZeroCurve();
    t.base = hideGain ? 0.0 : p.gainDb;
    t.polarity = !hideGain && Bit(p.polarityMask, o) ? -static_cast<double>(kHalfTurn) : 0.0;

    Curve& totalMag = dc.TotalMagnitude[c];
    Curve& totalPhase = dc.TotalPhase[c];
    totalMag.resize(kCurvePoints);
    totalPhase.resize(kCurvePoints);
    AssembleOutputPoints(t, totalMag.data(), totalPhase.data());
    if (firPhase && !firAlways && firMag[0] < kFirPhaseFloorDb) {
        const double tp = t.polarity + t.eqPhase[0] + static_cast<double>(firPhase[0])
                          + (static_cast<double>(t.xoPhase0[0]) + t.xoPhase1[0]) + t.extPhase[0];
        totalPhase[0] = WrappedDegrees(tp);
    }
}

void AssembleExtIrPhase(ResponseCurves& curves, const DeviceCurves& dc, int channel)
{
    const Curve& source = dc.ExtIrPhase[static_cast<size_t>(channel)];
    // The plot reads every point: a phase not loaded in full counts as zero.
    if (!IsFullCurve(source)) {
        curves.ExtIrPlotPhase.assign(kCurvePoints, 0.0f);
        return;
    }
    curves.ExtIrPlotPhase.resize(source.size());
    double block[kAssemblyBlock];
    for (size_t start = 0; start < source.size(); start += kAssemblyBlock) {
        const int n = static_cast<int>(std::min<size_t>(kAssemblyBlock, source.size() - start));
        for (int j = 0; j < n; ++j)
            block[j] = source[start + static_cast<size_t>(j)];
        StoreDegrees(block, n, curves.ExtIrPlotPhase.data() + start);
    }
}

void Assemble(ResponseCurves& curves, DeviceCurves& dc, int channel, const ChannelBuildParams& p,
              const FunctionLocks& locks, const ChannelSections& sections)
{
    if (IsInput(channel))
        AssembleInput(curves, dc, channel, p, locks, sections);
    else
        AssembleOutput(dc, channel, p, locks, sections);
    if (dc.ExtIrOn[static_cast<size_t>(channel)] == 1)
        AssembleExtIrPhase(curves, dc, channel);
}

} // namespace

void BuildPlotCurves(ResponseCurves& curves, int device, int channel,
                     const ChannelBuildParams& params, const FunctionLocks& locks)
{
    if (!ValidDevice(device) || channel < 0 || channel >= kCurveChannels)
        return;
    curves.EnsureChannelSized(device, channel);
    DeviceCurves& dc = curves.Device(device);
    ResponseCurves::BuildCache& cache = curves.Cache();
    const ChannelSections sections = ComputeSections(dc, device, channel, params, locks, &cache,
                                                     cache.work[static_cast<size_t>(channel)]);
    Assemble(curves, dc, channel, params, locks, sections);
}

void BuildDeviceCurves(ResponseCurves& curves, int device,
                       std::span<const ChannelBuildParams, kCurveChannels> params,
                       const FunctionLocks& locks, int threads, const std::function<void(int)>& blocks,
                       uint16_t channels)
{
    if (!ValidDevice(device))
        return;
    std::array<int, kCurveChannels> built{};
    int count = 0;
    for (int ch = 0; ch < kCurveChannels; ++ch) {
        if ((channels >> ch) & 1u) {
            curves.EnsureChannelSized(device, ch);
            built[static_cast<size_t>(count++)] = ch;
        }
    }
    DeviceCurves& dc = curves.Device(device);
    // The block and section curves of each channel are independent (each
    // channel has slots of its own) and are computed on the workers, without
    // the cache, so that the result does not depend on how the channels were
    // spread.
    std::array<ChannelWork, kCurveChannels>& work = curves.Cache().work;
    std::array<ChannelSections, kCurveChannels> sections;
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int k = next++; k < count; k = next++) {
            const int ch = built[static_cast<size_t>(k)];
            if (blocks)
                blocks(ch);
            sections[static_cast<size_t>(ch)] = ComputeSections(dc, device, ch, params[static_cast<size_t>(ch)],
                                                                locks, nullptr, work[static_cast<size_t>(ch)]);
        }
    };
    if (count == 0)
        return;
    RunOnWorkers(worker, std::clamp(threads, 1, count) - 1);
    // Assembled in channel order: the input FIR and imported-response plot
    // curves belong to the channel built last.
    for (int k = 0; k < count; ++k) {
        const auto ch = static_cast<size_t>(built[static_cast<size_t>(k)]);
        Assemble(curves, dc, static_cast<int>(ch), params[ch], locks, sections[ch]);
    }
}

} // namespace olvo
