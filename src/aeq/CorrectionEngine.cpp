#include "aeq/CorrectionEngine.h"

#include "aeq/CorrectionRange.h"
#include "aeq/DeviceBell.h"
#include "aeq/FirDesigner.h"
#include "aeq/IirDesigner.h"
#include "aeq/ImpulseAnalysis.h"
#include "aeq/Smoothing.h"
#include "aeq/SpectrumMath.h"
#include "aeq/TargetCurve.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace olvo::aeq {

namespace {

constexpr size_t kCutFftMin = size_t{1} << 15;
constexpr size_t kEqFftMin = size_t{1} << 16;
constexpr size_t kCorrectionFft = size_t{1} << 14;
constexpr long kIirTail = 2400;  // samples of an IIR's decay shown after the FIR
constexpr double kExcessDelayCapMs = 1.0;
// How much the bands may add outside the range and its fade, dB.
constexpr double kOutsideAllowanceDb = 1.0;
// The bass guard: where the whole response (1/3 octave) lies below the
// target, or less than kGuardMarginDb above it, the corrected one may rise
// at most kGuardLiftDb above the target, and below kGuardDeepHz, where a
// measurement is least sure (the roll-off meets the noise, modes ring past
// its end), kGuardDeepLiftDb. A design that lifts more is held down over
// kGuardReach octaves either side, for at most kGuardRounds rounds.
constexpr double kGuardTopHz = 300.0;
constexpr double kGuardMarginDb = 0.5;
constexpr double kGuardLiftDb = 1.5;
constexpr double kGuardDeepHz = 30.0;
constexpr double kGuardDeepLiftDb = 0.8;
constexpr double kGuardReach = 1.0 / 24.0;
constexpr int kGuardRounds = 4;
// The FIR's steering by its corrected response: rounds, the share of what is
// left taken each round, how far the flat parts follow the corrected level,
// the share of a boost's shortfall below the ceiling made up each round, and
// how far above the ceiling the wanted boost may go to make it up, dB.
constexpr int kFirSteeringRounds = 3;
constexpr double kSteeringGain = 0.7;
constexpr double kLevelFollow = 0.5;
constexpr double kCeilingReach = 0.5;
constexpr double kCeilingOvershootDb = 6.0;
// Below this a bass-only IIR sees the room's steady state (the whole IR),
// above kSteadyFadeHz the cut; a fade in log frequency between.
constexpr double kSteadyTopHz = 200.0;
constexpr double kSteadyFadeHz = 300.0;
constexpr double kSteadyLength = 2.0;  // s
// The gate the excess phase is seen through: this many periods after the
// first arrival, and at most this long before it.
constexpr double kExcessCycles = 8.0;
constexpr double kExcessLeft = 0.001;

size_t PowerOfTwoAtLeast(size_t n)
{
    size_t m = 2;
    while (m < n) {
        m <<= 1;
    }
    return m;
}

double Wrap(double phase) { return std::remainder(phase, 2.0 * kPi); }

// A stage whose curves are not all finite (an IR near the limits of a
// double) gives no family at all: every later stage and the caller then see
// an engine without a usable IR rather than curves they cannot draw.
bool AllCurvesFinite(std::initializer_list<const std::vector<double>*> curves)
{
    return std::all_of(curves.begin(), curves.end(), [](const std::vector<double>* c) { return AllFinite(*c); });
}

// ---- The stages' outputs ----

struct IrStage {
    bool valid = false;
    std::vector<double> circ;
    size_t pre = 0;
    long ref = 0;
    AutoWindow autoWin;
    IrFamily family;
    // The spectrum of the whole IR at its own length (the measurement's
    // table as it was loaded), up to what the bass guard reads.
    std::vector<Complex> wholeBins;
    double wholeBinHz = 1.0;
};

struct CutStage {
    bool valid = false;
    long first = 0;  // time index of the first cut sample
    size_t nfft = 0;
    size_t pre = 0;
    double binHz = 1.0;
    double windowLeft = 0.02, windowRight = 0.1;  // s either side of the reference
    std::vector<double> circ;  // the cut IR, circular over nfft
    std::vector<Complex> bins;
    IrCFamily family;
    std::vector<double> designDb, designUnwr, directDb;
    // The room's steady state in the bass: the IR through the cut's window
    // stretched over the whole IR (empty: the cut's own).
    std::vector<Complex> bassBins;
    double bassBinHz = 1.0;
    // The whole IR as measured, up to the bass guard's top: what the guard
    // reads (empty where the user's window is typed: it reads the cut). A
    // boost where the measurement is down at its noise lifts the noise too.
    std::vector<Complex> wholeBins;
    double wholeBinHz = 1.0;
};

struct SmoothStage {
    bool valid = false;
    IrCsFamily family;
    std::vector<double> designDb, designUnwr, designMag, excess, excessGd;
    // The design's magnitude smoothed over 1/3 octave at least: what the FIR
    // may boost towards, so that it fills no narrow dip.
    std::vector<double> broadMag;
    // designMag as the IIR sees it: the room's steady state in the bass.
    std::vector<double> steadyMag;
};

struct PlanStage {
    bool valid = false;
    double magnLo = 300.0, magnHi = 8000.0, phaseLo = 300.0, phaseHi = 8000.0;
    std::vector<double> target, post, targetPost, amountM, amountP, desiredDb;
    // The FIR's: its boosts only as deep as the 1/3-octave response asks.
    std::vector<double> desiredFirDb;
    // The most the whole correction may boost at each point: what the
    // 1/3-octave response asks, within Max Boost.
    std::vector<double> boostCeilingDb;
    CorrectionProposal magn, phase;
};

struct DesignStage {
    bool valid = false;
    AeqFamily family;
    CorrectionEngine::Diagnostics diagnostics;
};

// ---- The IR ----

size_t NegativeTimes(size_t n) { return std::min<size_t>(static_cast<size_t>(0.2 * kRate), n / 4); }

// An IR of any length, brought to one the transforms take quickly (even,
// factors 2, 3 and 5): zeros go between its latest and its earliest
// (negative) times, so that no sample changes its time.
void ToFastLength(std::vector<double>& circ)
{
    const size_t n = circ.size();
    const size_t m = RealFft::FastSize(n);
    if (m == n) {
        return;
    }
    const auto split = circ.begin() + static_cast<std::ptrdiff_t>(n - NegativeTimes(n));
    circ.insert(split, m - n, 0.0);
}

IrStage AnalyseIr(std::vector<double> circ, FftCache& ffts)
{
    IrStage st;
    if (circ.size() < 4 || circ.size() > kMaxSamples || !AllFinite(circ)) {
        return st;
    }
    ToFastLength(circ);
    const size_t n = circ.size();
    st.pre = NegativeTimes(n);
    const std::vector<double> env = BandEnvelope(circ, ffts);
    st.ref = ReferenceFromEnvelope(env, st.pre).sample;
    st.autoWin = FindAutoWindow(circ, st.pre, st.ref);
    IrFamily& f = st.family;
    f.present = true;
    f.timeAxis.resize(n);
    f.timeLin.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t src = (i + n - st.pre) % n;
        f.timeAxis[i] = (static_cast<double>(i) - static_cast<double>(st.pre)) / kRate;
        f.timeLin[i] = circ[src];
    }
    LevelDb(f.timeLin, f.timeLog);
    std::vector<Complex> bins;
    SpectrumCurves sc;
    CircularSpectrum(circ, st.pre, static_cast<double>(st.ref), ffts, bins, sc);
    st.wholeBinHz = kRate / static_cast<double>(n);
    const size_t guardBins = static_cast<size_t>(kGuardTopHz * std::exp2(1.0 / 6.0) / st.wholeBinHz) + 2;
    st.wholeBins.assign(bins.begin(), bins.begin() + static_cast<std::ptrdiff_t>(std::min(bins.size(), guardBins)));
    f.freqLin = UniformAxis(n);
    LogAxis(f.freqLin, f.freqLog);
    f.magn = std::move(sc.magn);
    f.phase = std::move(sc.phase);
    f.phaseUnwr = std::move(sc.phaseUnwr);
    f.groupDly = std::move(sc.groupDly);
    f.refOffset = static_cast<int32_t>(st.ref);
    if (!AllCurvesFinite({&f.timeLog, &f.magn, &f.phase, &f.phaseUnwr, &f.groupDly})) {
        return IrStage{};
    }
    st.circ = std::move(circ);
    st.valid = true;
    return st;
}

double IrSample(const IrStage& ir, long t)
{
    const long n = static_cast<long>(ir.circ.size());
    if (t < -static_cast<long>(ir.pre) || t > n - static_cast<long>(ir.pre) - 1) {
        return 0.0;
    }
    return ir.circ[static_cast<size_t>((t % n + n) % n)];
}

// The window the engine works with: the automatic pair while Auto Win is on.
struct EffectiveWindow {
    double start = 0.0, stop = 0.0;
    int32_t taper = 0;
    // The automatic room window: the bass then sees the whole IR. A window
    // the user typed is kept as typed.
    bool steadyBass = false;
    bool operator==(const EffectiveWindow&) const = default;
};

EffectiveWindow ChooseWindow(const IrWindow& w, int32_t mode, const AutoWindow& a)
{
    const bool pairA = mode == 0;
    if (w.AutoWin) {
        return {pairA ? a.startA : a.startB, pairA ? a.stopA : a.stopB, a.Taper(mode), pairA};
    }
    return {pairA ? w.CutStartA : w.CutStartB, pairA ? w.CutStopA : w.CutStopB, w.Taper};
}

std::vector<double> OnDesignAxis(std::span<const double> curve, double binHz)
{
    const auto& axis = DesignAxis();
    std::vector<double> out(axis.size());
    for (size_t k = 0; k < axis.size(); ++k) {
        out[k] = InterpolateUniform(curve, binHz, axis[k]);
    }
    return out;
}

// The bass's spectrum through the cut's window stretched over the whole
// IR (at most kSteadyLength after the reference): a room's modes ring far
// longer than its broadband decay, which sets the cut, and the steady state
// a listener hears holds all of it. None when it would be no longer than
// the cut.
void SteadyBass(const IrStage& ir, const EffectiveWindow& w, std::vector<Complex>& bins, double& binHz,
                FftCache& ffts)
{
    const double lastTime = static_cast<double>(static_cast<long>(ir.circ.size()) - static_cast<long>(ir.pre) - 1) /
                            kRate;
    const double stop = std::min(static_cast<double>(ir.ref) / kRate + kSteadyLength, lastTime);
    if (!(stop > w.stop + 0.01)) {
        return;
    }
    const int32_t ref = static_cast<int32_t>(ir.ref);
    const WindowCurve win = CutWindowCurve(w.start, stop, ref, w.taper);
    const auto sides = CutWindowSides(w.start, stop, ref);
    if (win.gain.empty() || !sides) {
        return;
    }
    const long first = ir.ref - sides->nl - 1;
    const size_t nfft = std::max(kCutFftMin, PowerOfTwoAtLeast(win.gain.size() + 1));
    std::vector<double> circ(nfft, 0.0);
    for (size_t i = 0; i < win.gain.size(); ++i) {
        const long t = first + static_cast<long>(i);
        const long n = static_cast<long>(nfft);
        circ[static_cast<size_t>((t % n + n) % n)] = IrSample(ir, t) * win.gain[i];
    }
    bins.resize(nfft / 2 + 1);
    ffts.Get(nfft).Forward(circ, bins);
    binHz = kRate / static_cast<double>(nfft);
}

CutStage CutIr(const IrStage& ir, const EffectiveWindow& w, FftCache& ffts)
{
    CutStage st;
    if (!ir.valid) {
        return st;
    }
    const int32_t ref = static_cast<int32_t>(ir.ref);
    const WindowCurve win = CutWindowCurve(w.start, w.stop, ref, w.taper);
    if (win.gain.empty()) {
        return st;
    }
    const auto sides = CutWindowSides(w.start, w.stop, ref);
    const size_t count = win.gain.size();
    st.first = ir.ref - sides->nl - 1;
    st.windowLeft = static_cast<double>(sides->nl) / kRate;
    st.windowRight = static_cast<double>(sides->nr) / kRate;
    IrCFamily& f = st.family;
    f.present = true;
    f.timeAxis.resize(count);
    f.timeLin.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const long t = st.first + static_cast<long>(i);
        f.timeAxis[i] = static_cast<double>(t) / kRate;
        f.timeLin[i] = IrSample(ir, t) * win.gain[i];
    }
    LevelDb(f.timeLin, f.timeLog);
    st.nfft = std::max(kCutFftMin, PowerOfTwoAtLeast(count + 1));
    st.pre = st.first < 0 ? static_cast<size_t>(-st.first) : 0;
    st.circ.assign(st.nfft, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const long t = st.first + static_cast<long>(i);
        const long n = static_cast<long>(st.nfft);
        st.circ[static_cast<size_t>((t % n + n) % n)] = f.timeLin[i];
    }
    SpectrumCurves sc;
    CircularSpectrum(st.circ, st.pre, static_cast<double>(ir.ref), ffts, st.bins, sc);
    st.binHz = kRate / static_cast<double>(st.nfft);
    f.freqLin = UniformAxis(st.nfft);
    LogAxis(f.freqLin, f.freqLog);
    f.aeqFreqLin = DesignAxis();
    LogAxis(f.aeqFreqLin, f.aeqFreqLog);
    f.magn = std::move(sc.magn);
    f.phase = std::move(sc.phase);
    f.phaseUnwr = std::move(sc.phaseUnwr);
    f.groupDly = std::move(sc.groupDly);
    st.designDb = OnDesignAxis(f.magn, st.binHz);
    st.designUnwr = OnDesignAxis(f.phaseUnwr, st.binHz);

    // The direct sound alone (-1 ms .. +2.5 ms), for telling reflection dips
    // from the speaker's own.
    const WindowCurve direct = CutWindowCurve(-0.001 + ir.ref / kRate, 0.0025 + ir.ref / kRate, ref, 50);
    std::vector<double> dc(st.nfft, 0.0);
    if (!direct.gain.empty()) {
        const long first = ir.ref - std::lround(0.001 * kRate) - 1;
        for (size_t i = 0; i < direct.gain.size(); ++i) {
            const long t = first + static_cast<long>(i);
            const long n = static_cast<long>(st.nfft);
            dc[static_cast<size_t>((t % n + n) % n)] = IrSample(ir, t) * direct.gain[i];
        }
    }
    std::vector<Complex> dbins(st.nfft / 2 + 1);
    ffts.Get(st.nfft).Forward(dc, dbins);
    std::vector<double> ddb(dbins.size());
    for (size_t k = 0; k < dbins.size(); ++k) {
        ddb[k] = MagDb(dbins[k]);
    }
    st.directDb = SmoothOnAxis(OnDesignAxis(ddb, st.binHz), 1.0 / 12.0);
    if (w.steadyBass) {
        SteadyBass(ir, w, st.bassBins, st.bassBinHz, ffts);
        st.wholeBins = ir.wholeBins;
        st.wholeBinHz = ir.wholeBinHz;
    }
    if (!AllCurvesFinite({&f.timeLog, &f.magn, &f.phase, &f.phaseUnwr, &f.groupDly, &st.directDb})) {
        return CutStage{};
    }
    st.valid = true;
    return st;
}

// A complex response on the design axis (its delay taken out) averaged over
// the smoothing's widths, triangular weights in log frequency.
void SmoothOnDesignAxis(std::vector<Complex>& response, const Smoothing& smoothing, std::span<const double> axis)
{
    const std::vector<double> widths = WidthsAt(smoothing, axis);
    const std::vector<Complex> in = response;
    const long n = static_cast<long>(in.size());
    for (long k = 0; k < n; ++k) {
        const double half = 24.0 * widths[static_cast<size_t>(k)];  // points: 48 an octave
        if (!(half > 0.5)) {
            continue;
        }
        const long reach = static_cast<long>(half);
        Complex sum(0.0, 0.0);
        double den = 0.0;
        for (long j = std::max(0L, k - reach); j <= std::min(n - 1, k + reach); ++j) {
            const double g = 1.0 - std::fabs(static_cast<double>(j - k)) / (half + 1.0);
            sum += g * in[static_cast<size_t>(j)];
            den += g;
        }
        response[static_cast<size_t>(k)] = sum / den;
    }
}

SmoothStage SmoothCut(const CutStage& cut, const Smoothing& magn, const Smoothing& phase, long ref, FftCache& ffts)
{
    SmoothStage st;
    if (!cut.valid) {
        return st;
    }
    const size_t nb = cut.bins.size();
    const std::vector<double> wm = BinWidths(magn, nb, cut.binHz);
    const std::vector<double> wp = BinWidths(phase, nb, cut.binHz);
    IrCsFamily& f = st.family;
    f.present = true;
    f.magn = SmoothMagnitudeDb(cut.bins, wm, cut.binHz);
    const std::vector<Complex> cs = SmoothComplex(cut.bins, wp, cut.binHz, static_cast<double>(ref), cut.nfft);
    PhaseAroundDelay(cs, cut.family.freqLin, static_cast<double>(ref), f.phase, f.phaseUnwr);
    GroupDelayMs(cut.family.freqLin, f.phaseUnwr, f.groupDly);

    st.designDb = OnDesignAxis(f.magn, cut.binHz);
    st.designUnwr = OnDesignAxis(f.phaseUnwr, cut.binHz);
    // What the designs see: at least 1/6 octave of smoothing (the user's
    // wider smoothing wins). Finer detail is a room's, at one place; the
    // displayed curves stay as the user asked.
    std::vector<double> wd(wm);
    for (double& w : wd) {
        w = std::max(w, 1.0 / 6.0);
    }
    st.designMag = OnDesignAxis(SmoothMagnitudeDb(cut.bins, wd, cut.binHz), cut.binHz);
    for (double& w : wd) {
        w = std::max(w, 1.0 / 3.0);
    }
    st.broadMag = OnDesignAxis(SmoothMagnitudeDb(cut.bins, wd, cut.binHz), cut.binHz);
    st.steadyMag = st.designMag;
    if (!cut.bassBins.empty()) {
        const auto& axis = DesignAxis();
        std::vector<double> wb = BinWidths(magn, cut.bassBins.size(), cut.bassBinHz);
        for (double& w : wb) {
            w = std::max(w, 1.0 / 6.0);
        }
        const std::vector<double> mag =
            OnDesignAxis(SmoothMagnitudeDb(cut.bassBins, wb, cut.bassBinHz), cut.bassBinHz);
        for (size_t k = 0; k < axis.size(); ++k) {
            const double x =
                std::clamp(std::log2(axis[k] / kSteadyTopHz) / std::log2(kSteadyFadeHz / kSteadyTopHz), 0.0, 1.0);
            const double a = 0.5 + 0.5 * std::cos(kPi * x);
            st.steadyMag[k] = a * mag[k] + (1.0 - a) * st.designMag[k];
        }
    }

    // Excess phase, as the corrections see it: the response through a gate
    // of a few periods (high frequencies see the first arrival only, never
    // the room's fine detail, which holds at one place and no other), less
    // the minimum phase of its own magnitude, less its best-fitting pure
    // delay. The user's phase smoothing applies on top.
    const auto& axis = DesignAxis();
    std::vector<Complex> gated = GatedResponse(cut.circ, cut.pre, ref, axis, kExcessCycles,
                                               std::min(kExcessLeft, cut.windowLeft), cut.windowRight);
    SmoothOnDesignAxis(gated, phase, axis);
    std::vector<double> gatedDb(axis.size()), gatedPhase(axis.size()), gatedUnwr;
    for (size_t k = 0; k < axis.size(); ++k) {
        gatedDb[k] = MagDb(gated[k]);
        gatedPhase[k] = std::arg(gated[k]);
    }
    Unwrap(gatedPhase, gatedUnwr);
    std::vector<double> minOnAxis(axis.size());
    {
        constexpr size_t kMinPhaseFft = 16384;
        std::vector<double> uni(kMinPhaseFft / 2 + 1), mp;
        for (size_t b = 0; b < uni.size(); ++b) {
            uni[b] = InterpolateSorted(axis, gatedDb, static_cast<double>(b) * kRate / kMinPhaseFft);
        }
        MinimumPhase(uni, ffts, mp);
        for (size_t k = 0; k < axis.size(); ++k) {
            minOnAxis[k] = InterpolateUniform(mp, kRate / kMinPhaseFft, axis[k]);
        }
    }
    st.excess.resize(axis.size());
    // Least-squares line a + b w over 200 Hz .. 10 kHz: the delay b is no
    // excess phase, nor is the offset a as far as it is whole half turns (a
    // polarity the correction must not flip within its range only).
    double sw = 0.0, sww = 0.0, sp = 0.0, swp = 0.0, count = 0.0;
    for (size_t k = 0; k < axis.size(); ++k) {
        st.excess[k] = gatedUnwr[k] - minOnAxis[k];
        if (axis[k] >= 200.0 && axis[k] <= 10000.0) {
            const double w = 2.0 * kPi * axis[k];
            sw += w;
            sww += w * w;
            sp += st.excess[k];
            swp += w * st.excess[k];
            count += 1.0;
        }
    }
    const double det = count * sww - sw * sw;
    const double slope = det > 0.0 ? (count * swp - sw * sp) / det : 0.0;
    const double offset = count > 0.0 ? (sp - slope * sw) / count : 0.0;
    const double turns = std::round(offset / kPi) * kPi;
    for (size_t k = 0; k < axis.size(); ++k) {
        st.excess[k] -= slope * 2.0 * kPi * axis[k] + turns;
    }
    GroupDelayMs(axis, st.excess, st.excessGd);
    if (!AllCurvesFinite(
            {&f.magn, &f.phase, &f.phaseUnwr, &f.groupDly, &st.designMag, &st.broadMag, &st.steadyMag,
             &st.excess, &st.excessGd})) {
        return SmoothStage{};
    }
    st.valid = true;
    return st;
}

// ---- Ranges, target, amounts ----

struct PlanKey {
    long smoothVersion = -1;
    Target target;
    PostEq postEq;
    Correction magn, phase;
    int32_t taps = 0;
    double latency = 0.0;
    bool autoLatency = false;
    double firFreqLimit = 0.0;
    int32_t correctionType = 0;
    double maxBoost = 0.0;
    bool operator==(const PlanKey&) const = default;
};

Correction WithoutEngineValues(Correction c)
{
    c.AutoMinFreq = 0.0;
    c.AutoMaxFreq = 0.0;
    return c;
}

double LatencyBudgetMs(const AeqFir& fir)
{
    return fir.AutoLatency ? (std::max(fir.Taps, 48) - 48) / 48.0 : std::max(fir.Latency, 0.0);
}

bool FiniteBands(const std::vector<PeqBand>& bands)
{
    return std::all_of(bands.begin(), bands.end(), [](const PeqBand& b) {
        return std::isfinite(b.BandFreq) && std::isfinite(b.BandGain) && std::isfinite(b.BandQ);
    });
}

bool ValidCorrection(const Correction& c)
{
    return std::isfinite(c.MinFreq) && std::isfinite(c.MaxFreq) &&
           std::all_of(c.Bands.begin(), c.Bands.end(), [](const CorrBand& b) {
               return std::isfinite(b.CorrFreq) && std::isfinite(b.CorrAmount) && std::isfinite(b.CorrBw);
           });
}

PlanStage MakePlan(const SmoothStage& sm, const CutStage& cut, const ParamSnapshot& p)
{
    PlanStage st;
    const auto& axis = DesignAxis();
    const bool paramsOk = std::isfinite(p.MaxBoost) && std::isfinite(p.target.TargetLevel) &&
                          AllFinite(p.target.SegmentStarts) && AllFinite(p.target.SegmentStops) &&
                          AllFinite(p.target.SegmentSlopes) && FiniteBands(p.target.Bands) &&
                          FiniteBands(p.postEq.Bands) && ValidCorrection(p.magnCorr) && ValidCorrection(p.phaseCorr) &&
                          std::isfinite(p.fir.Latency) && std::isfinite(p.fir.FirFreqLimit) &&
                          p.target.SegmentStarts.size() <= kMaxTargetSegments;
    if (!sm.valid || !paramsOk) {
        return st;
    }
    RangeInputs ri;
    ri.freqs = axis;
    ri.measuredDb = sm.designMag;
    ri.excessGroupDelayMs = sm.excessGd;
    ri.windowRight = cut.windowRight;
    ri.correctionType = p.CorrectionType;
    ri.taps = std::clamp(p.fir.Taps, 16, 8192);
    ri.latencyBudgetMs = LatencyBudgetMs(p.fir);
    ri.firFreqLimit = p.fir.FirFreqLimit;
    const AutoRanges ar = FindAutoRanges(ri);
    std::tie(st.magnLo, st.magnHi) = EffectiveRange(p.magnCorr, ar.magnMin, ar.magnMax);
    std::tie(st.phaseLo, st.phaseHi) = EffectiveRange(p.phaseCorr, ar.phaseMin, ar.phaseMax);
    st.magn.AutoMinFreq = ar.magnMin;
    st.magn.AutoMaxFreq = ar.magnMax;
    st.phase.AutoMinFreq = ar.phaseMin;
    st.phase.AutoMaxFreq = ar.phaseMax;

    // The target meets the passband whatever the range: a bass-only design
    // brings the bass to the level of the rest of the loudspeaker.
    const double level = PassbandLevelDb(axis, sm.designMag, ar.lowCut, ar.highCut);
    st.target = TargetCurveDb(p.target, axis, level, sm.designMag);
    st.post = PeqCurveDb(p.postEq.Bands, axis);
    st.targetPost.resize(axis.size());
    std::vector<double> needed(axis.size()), directNeed(axis.size());
    for (size_t k = 0; k < axis.size(); ++k) {
        st.targetPost[k] = st.target[k] + st.post[k];
        needed[k] = st.targetPost[k] - sm.designMag[k];
        directNeed[k] = st.targetPost[k] - cut.directDb[k];
    }
    const double maxBoost = std::clamp(p.MaxBoost, 0.0, 30.0);
    SuggestInputs si;
    si.freqs = axis;
    si.neededDb = needed;
    si.directNeedDb = directNeed;
    si.excessGroupDelayMs = sm.excessGd;
    si.maxBoost = maxBoost;
    si.latencyBudgetMs = ri.latencyBudgetMs;
    si.lo = st.magnLo;
    si.hi = st.magnHi;
    st.magn.Suggestions = SuggestPoints(si);
    si.phase = true;
    si.lo = st.phaseLo;
    si.hi = st.phaseHi;
    st.phase.Suggestions = SuggestPoints(si);

    const std::vector<CorrBand>& pointsM = p.magnCorr.AutoPoints ? st.magn.Suggestions : p.magnCorr.Bands;
    const std::vector<CorrBand>& pointsP = p.phaseCorr.AutoPoints ? st.phase.Suggestions : p.phaseCorr.Bands;
    st.amountM = p.magnCorr.On ? AmountCurve(axis, st.magnLo, st.magnHi, pointsM) : std::vector<double>(axis.size(), 0.0);
    st.amountP = p.phaseCorr.On && p.CorrectionType != 1 ? AmountCurve(axis, st.phaseLo, st.phaseHi, pointsP)
                                                          : std::vector<double>(axis.size(), 0.0);
    st.desiredDb.resize(axis.size());
    st.desiredFirDb.resize(axis.size());
    st.boostCeilingDb.resize(axis.size());
    for (size_t k = 0; k < axis.size(); ++k) {
        // The IIR meets the room's steady state in the bass.
        const double seen = sm.steadyMag[k];
        st.desiredDb[k] = std::min(st.amountM[k] * (st.targetPost[k] - seen), maxBoost);
        const double broad = std::max(st.targetPost[k] - sm.broadMag[k], 0.0);
        st.boostCeilingDb[k] = std::min(st.amountM[k] * broad, maxBoost);
        st.desiredFirDb[k] = needed[k] > 0.0 ? st.boostCeilingDb[k] : std::min(st.amountM[k] * needed[k], maxBoost);
    }
    st.valid = true;
    return st;
}

// ---- The design ----

struct DesignKey {
    long planVersion = -1;
    AeqFir fir;
    AeqIir iir;
    int32_t correctionType = 0;
    double maxBoost = 0.0;
    bool phaseOn = false;
    bool operator==(const DesignKey&) const = default;
};

double DesignWeight(double f, double amount) { return ErbDensity(f) * (0.05 + amount); }

std::vector<Complex> IirResponse(const std::vector<IirBandCode>& bands, const GridTrig& trig)
{
    std::vector<Complex> out(trig.size(), Complex(1.0, 0.0));
    for (const IirBandCode& b : bands) {
        const FilterSection s = BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain));
        if (s == FilterSection::Unity()) {
            continue;
        }
        for (size_t i = 0; i < trig.size(); ++i) {
            out[i] *= SectionResponse(s, trig, i);
        }
    }
    return out;
}

// Powers on the bins of a transform (binHz apart) multiplied by the bands'
// power there.
void BandsPowerOnBins(const std::vector<IirBandCode>& bands, double binHz, std::vector<double>& power)
{
    if (bands.empty()) {
        return;
    }
    const size_t nb = power.size();
    std::vector<double> c1(nb), c2(nb);
    for (size_t b = 0; b < nb; ++b) {
        c1[b] = std::cos(2.0 * kPi * static_cast<double>(b) * binHz / kRate);
        c2[b] = 2.0 * c1[b] * c1[b] - 1.0;
    }
    for (const IirBandCode& band : bands) {
        const FilterSection s = BellBand(band.freq, PeqCodeQ(band.q), PeqCodeGainDb(band.gain));
        if (s == FilterSection::Unity()) {
            continue;
        }
        const double a1 = -s.NegA1, a2 = -s.NegA2;
        const double n0 = s.B0 * s.B0 + s.B1 * s.B1 + s.B2 * s.B2, n1 = 2.0 * (s.B0 * s.B1 + s.B1 * s.B2),
                     n2 = 2.0 * s.B0 * s.B2;
        const double d0 = 1.0 + a1 * a1 + a2 * a2, d1 = 2.0 * (a1 + a1 * a2), d2 = 2.0 * a2;
        for (size_t b = 0; b < nb; ++b) {
            power[b] *= (n0 + n1 * c1[b] + n2 * c2[b]) / (d0 + d1 * c1[b] + d2 * c2[b]);
        }
    }
}

// A signal through the bands in time, in place, as the device filters it.
void RunBands(const std::vector<IirBandCode>& bands, std::vector<double>& x)
{
    for (const IirBandCode& b : bands) {
        const FilterSection s = BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain));
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (double& v : x) {
            double y = s.B0 * v + s.B1 * x1 + s.B2 * x2 + s.NegA1 * y1 + s.NegA2 * y2;
            // A decay into the subnormal numbers would crawl.
            y = std::fabs(y) < 1e-250 ? 0.0 : y;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
}

// How far the bands lift the bass above the target where the response lay
// below it, as a listener hears it: the whole response (bins binHz apart)
// with and without the bands, as plain 1/3-octave power means on the design
// axis. Per axis point inside the range up to kGuardTopHz: the lift beyond
// what the guard allows (0 where none, or where the response lay above).
std::vector<double> BassExcessDb(const std::vector<IirBandCode>& bands, const std::vector<Complex>& bins, double binHz,
                                 const PlanStage& plan)
{
    const auto& axis = DesignAxis();
    std::vector<double> excess(axis.size(), 0.0);
    const double top = kGuardTopHz * std::exp2(1.0 / 6.0);
    const size_t nb = std::min(bins.size(), static_cast<size_t>(top / binHz) + 2);
    if (nb < 2) {
        return excess;
    }
    std::vector<double> before(nb), after(nb);
    for (size_t b = 0; b < nb; ++b) {
        before[b] = std::norm(bins[b]);
    }
    after = before;
    BandsPowerOnBins(bands, binHz, after);
    std::vector<double> s0(nb + 1, 0.0), s1(nb + 1, 0.0);
    for (size_t b = 0; b < nb; ++b) {
        s0[b + 1] = s0[b] + before[b];
        s1[b + 1] = s1[b] + after[b];
    }
    for (size_t k = 0; k < axis.size() && axis[k] <= kGuardTopHz; ++k) {
        // Only where a band may act: none sits below kIirMinFreq.
        if (!(plan.amountM[k] > 0.0) || axis[k] < kIirMinFreq * std::exp2(-kGuardReach)) {
            continue;
        }
        const size_t a = static_cast<size_t>(std::ceil(axis[k] * std::exp2(-1.0 / 6.0) / binHz));
        const size_t z = std::min(static_cast<size_t>(std::floor(axis[k] * std::exp2(1.0 / 6.0) / binHz)), nb - 1);
        if (a > z) {
            continue;
        }
        const double n = static_cast<double>(z - a + 1);
        const double was = DbPower((s0[z + 1] - s0[a]) / n), is = DbPower((s1[z + 1] - s1[a]) / n);
        if (was < plan.targetPost[k] + kGuardMarginDb) {
            const double allowed = axis[k] < kGuardDeepHz ? kGuardDeepLiftDb : kGuardLiftDb;
            excess[k] = std::max(is - plan.targetPost[k] - allowed, 0.0);
        }
    }
    return excess;
}

// Whether a new IIR problem differs from the last one only in the curve it
// wants (an edit of the target or the post EQ): the last design is then
// where the new one starts.
bool OnlyTheWantedCurveChanged(const IirDesignInput& a, const IirDesignInput& b)
{
    return a.freqs == b.freqs && a.weight == b.weight && a.maxBoost == b.maxBoost && a.count == b.count &&
           a.minFreq == b.minFreq && a.maxFreq == b.maxFreq && a.minGainCode == b.minGainCode &&
           a.maxGainCode == b.maxGainCode;
}

DesignStage Design(const PlanStage& plan, const SmoothStage& sm, const CutStage& cut, long ref, const ParamSnapshot& p,
                   const std::atomic<bool>* cancel, FftCache& ffts, FirFactorCache& firCache,
                   const CorrectionEngine::Diagnostics& previous)
{
    DesignStage st;
    const int type = p.CorrectionType;
    if (!plan.valid || type < 0 || type > 2 || p.fir.Taps < 16 || p.fir.Taps > 8192 || p.iir.IirCount < 0 ||
        p.iir.IirCount > kMaxIirBands || !std::isfinite(p.iir.IirMaxGain) || !std::isfinite(p.iir.IirMinGain)) {
        return st;
    }
    const auto& axis = DesignAxis();
    const size_t na = axis.size();
    const double maxBoost = std::clamp(p.MaxBoost, 0.0, 30.0);
    const int taps = p.fir.Taps;
    const double firFloor = 3.0 * kRate / taps;
    AeqFamily& f = st.family;
    f.present = true;

    // IIR first: the FIR then works on what it leaves.
    std::vector<IirBandCode> bands;
    if (type == 1 || type == 2) {
        IirDesignInput in;
        for (size_t k = 0; k < na; ++k) {
            if (axis[k] < kIirMinFreq || axis[k] > kIirMaxFreq) {
                continue;
            }
            in.freqs.push_back(axis[k]);
            in.desiredDb.push_back(plan.desiredDb[k]);
            // Outside the range and its fade nothing counts: the bands
            // leave the rest of the response alone.
            double w = ErbDensity(axis[k]) * plan.amountM[k];
            if (type == 2 && axis[k] < firFloor) {
                w *= 2.0;
            }
            in.weight.push_back(w);
        }
        in.minFreq = plan.magnLo;
        in.maxFreq = plan.magnHi;
        in.maxBoost = maxBoost;
        // Beyond the range and its fade the bands add next to nothing, so
        // that a bass-only design leaves the passband's level as it was.
        {
            const double fadeLo = plan.magnLo * std::exp2(-1.0 / 3.0), fadeHi = plan.magnHi * std::exp2(1.0 / 3.0);
            for (size_t k = 0; k < na; ++k) {
                if (axis[k] < kIirMinFreq || axis[k] > kIirMaxFreq) {
                    continue;
                }
                in.ceilingDb.push_back(axis[k] < fadeLo || axis[k] > fadeHi ? std::min(maxBoost, kOutsideAllowanceDb)
                                                                             : maxBoost);
            }
        }
        in.count = p.iir.IirCount;
        in.maxGainCode = MaxGainCodeFor(p.iir.IirMaxGain);
        in.minGainCode = MinGainCodeFor(p.iir.IirMinGain);
        in.cancel = cancel;
        if (in.minGainCode > in.maxGainCode) {
            return st;
        }
        if (previous.iirDesigned && OnlyTheWantedCurveChanged(in, previous.iir)) {
            in.warmStart = previous.iirResult.bands;
        }
        IirDesignResult r = DesignIir(in);
        if (!r.ok) {
            return st;
        }
        // The bass never rises more than the guard allows above the target
        // where it lay below: where the design lifts it, the bands' sum is
        // held below what it was by the lift too much, and the design is
        // searched again from there.
        const std::vector<Complex>& wholeBins = cut.wholeBins.empty() ? cut.bins : cut.wholeBins;
        const double wholeBinHz = cut.wholeBins.empty() ? cut.binHz : cut.wholeBinHz;
        IirDesignInput guarded = in;
        for (int round = 0; round < kGuardRounds && !(cancel && cancel->load()); ++round) {
            const std::vector<double> excess = BassExcessDb(r.bands, wholeBins, wholeBinHz, plan);
            if (std::all_of(excess.begin(), excess.end(), [](double e) { return e <= 0.0; })) {
                break;
            }
            const std::vector<double> sum = IirCurveDb(r.bands, guarded.freqs);
            for (size_t k = 0; k < excess.size(); ++k) {
                if (excess[k] <= 0.0) {
                    continue;
                }
                for (size_t i = 0; i < guarded.freqs.size(); ++i) {
                    if (std::fabs(std::log2(guarded.freqs[i] / axis[k])) <= kGuardReach) {
                        guarded.ceilingDb[i] = std::min(guarded.ceilingDb[i], sum[i] - excess[k]);
                    }
                }
            }
            guarded.warmStart = r.bands;
            const IirDesignResult again = DesignIir(guarded);
            if (!again.ok || again.bands == r.bands) {
                break;
            }
            r = again;
        }
        st.diagnostics.iirDesigned = true;
        st.diagnostics.iir = in;
        st.diagnostics.iir.cancel = nullptr;
        st.diagnostics.iir.warmStart.clear();
        st.diagnostics.iirResult = r;
        bands = r.bands;
        for (const IirBandCode& b : bands) {
            f.iirFreq.push_back(b.freq);
            f.iirGain.push_back(b.gain);
            f.iirQ.push_back(b.q);
        }
    }
    if (cancel && cancel->load()) {
        return st;
    }
    const GridTrig axisTrig(axis);
    const std::vector<Complex> iirOnAxis = IirResponse(bands, axisTrig);
    std::vector<double> iirDb(na), iirPhase(na);
    {
        std::vector<double> ph(na);
        for (size_t k = 0; k < na; ++k) {
            iirDb[k] = MagDb(iirOnAxis[k]);
            ph[k] = std::arg(iirOnAxis[k]);
        }
        Unwrap(ph, iirPhase);
    }

    std::vector<double> taps_;
    double delay = 0.0;
    if (type == 0 || type == 2) {
        FirDesignInput in;
        in.taps = taps;
        in.maxDelay = std::max(taps - 48, 0);
        in.minimizeLatency = p.fir.MinimizeLatency;
        in.minimizeError = p.fir.MinimizeError;
        in.cancel = cancel;
        in.cache = &firCache;
        const bool phaseOn = p.phaseCorr.On;
        // Without phase correction only magnitudes count, and the filter
        // holds no energy earlier than 1 ms before its delay. A phase
        // correction needs that pre-response (its excess delay is capped
        // at 1 ms where it is taken out), so it keeps it.
        in.magnitudeOnly = !phaseOn;
        in.holdPreRinging = !phaseOn;
        if (phaseOn) {
            in.mode = p.fir.AutoLatency ? FirDelayMode::Auto : FirDelayMode::Fixed;
        } else if (p.fir.LinearPhase) {
            in.mode = FirDelayMode::LinearPhase;
        } else if (p.fir.MinimumPhase) {
            in.mode = FirDelayMode::MinimumPhase;
        } else {
            in.mode = p.fir.AutoLatency ? FirDelayMode::Auto : FirDelayMode::Fixed;
        }
        in.fixedDelay = std::clamp(p.fir.Latency, 0.0, 1000.0) * kRate / 1000.0;
        // Desired magnitude and phase on the design axis.
        std::vector<double> magDb(na), phase(na, 0.0), weight(na), boundDb(na);
        // Excess phase is only taken out as far as its delay fits well
        // within the filter's pre-response: around a deep notch, where the
        // excess delay leaps, less of it (the gain smoothed over 1/6 octave).
        std::vector<double> phaseGain(na, 1.0);
        if (phaseOn) {
            std::vector<double> raw(na);
            for (size_t k = 0; k < na; ++k) {
                const double gd = std::fabs(sm.excessGd[k]);
                raw[k] = gd > kExcessDelayCapMs ? kExcessDelayCapMs / gd : 1.0;
            }
            for (size_t k = 0; k < na; ++k) {
                double sum = 0.0;
                int count = 0;
                for (size_t j = k >= 4 ? k - 4 : 0; j <= std::min(na - 1, k + 4); ++j) {
                    sum += raw[j];
                    ++count;
                }
                phaseGain[k] = std::min(raw[k], sum / count);
            }
        }
        for (size_t k = 0; k < na; ++k) {
            magDb[k] = plan.desiredFirDb[k] - iirDb[k];
            boundDb[k] = maxBoost - iirDb[k];
            const double amount = std::max(plan.amountM[k], plan.amountP[k]);
            weight[k] = DesignWeight(axis[k], amount);
            if (phaseOn) {
                phase[k] = -plan.amountP[k] * phaseGain[k] * sm.excess[k];
            }
        }
        // The design points: the log axis and a uniform floor grid, the
        // bins of a transform of 2048 (which the design evaluates by FFT).
        constexpr int kUniform = 1024;
        std::vector<double> freqs(axis.begin(), axis.end());
        for (int i = 0; i <= kUniform; ++i) {
            freqs.push_back(i * (kRate / 2.0) / kUniform);
        }
        const size_t nf = freqs.size();
        in.freqs = freqs;
        // The delay is chosen on what the user hears: the residual of the
        // corrected magnitude over the range.
        in.scoreWeight.resize(na);
        for (size_t k = 0; k < na; ++k) {
            in.scoreWeight[k] = ErbDensity(axis[k]) * plan.amountM[k];
        }
        in.weight.resize(nf);
        in.desired.resize(nf);
        in.bound.resize(nf);
        for (size_t k = 0; k < nf; ++k) {
            const bool onAxis = k < na;
            const double fk = freqs[k];
            in.weight[k] = onAxis ? weight[k] : 0.1 * InterpolateSorted(axis, weight, fk);
            in.bound[k] = std::pow(10.0, (onAxis ? boundDb[k] : InterpolateSorted(axis, boundDb, fk)) / 20.0);
        }
        // The wanted response from its magnitude on the design axis. The
        // magnitude part of the correction takes its minimum phase when it
        // is to be minimum phase, and when the phase is corrected: only the
        // excess phase is then taken out, and the equalised response keeps
        // the minimum phase of its new magnitude instead of pre-ringing.
        auto wanted = [&](const std::vector<double>& db) {
            std::vector<double> phases(nf);
            for (size_t k = 0; k < nf; ++k) {
                phases[k] = k < na ? phase[k] : InterpolateSorted(axis, phase, freqs[k]);
            }
            if (in.mode == FirDelayMode::MinimumPhase || phaseOn) {
                const size_t nfft = 16384;
                std::vector<double> uni(nfft / 2 + 1);
                for (size_t b = 0; b < uni.size(); ++b) {
                    uni[b] = InterpolateSorted(axis, db, static_cast<double>(b) * kRate / nfft);
                }
                std::vector<double> mp;
                MinimumPhase(uni, ffts, mp);
                for (size_t k = 0; k < nf; ++k) {
                    phases[k] += InterpolateUniform(mp, kRate / nfft, freqs[k]);
                }
            }
            for (size_t k = 0; k < nf; ++k) {
                const double m = k < na ? db[k] : InterpolateSorted(axis, db, freqs[k]);
                in.desired[k] = std::polar(std::pow(10.0, m / 20.0), phases[k]);
            }
        };
        wanted(magDb);
        FirDesignResult r = DesignFir(in);
        if (!r.ok) {
            return st;
        }
        // The taps judged by what they do: the cut IR through the bands and
        // the taps, power-averaged over 1/3 octave (or the user's wider
        // smoothing), against the target inside the range and against the
        // response as it was outside, and the wanted magnitude moved by what
        // is left, a few rounds at the delay already chosen. A least-squares
        // fit to a smoothed curve is not the smoothed corrected response: it
        // falls short of what it may boost and spills past the range. The
        // flat parts follow part of the way down to the level the corrected
        // response lands at, which the dips the FIR leaves pull below the
        // target. What the FIR boosts stays within what the 1/3-octave
        // response asks (the ceiling), judged on the taps' own response.
        {
            const std::vector<double> userWidths = WidthsAt(p.smoothMagn, axis);
            std::vector<double> broadWidths(na), designWidths(na);
            for (size_t k = 0; k < na; ++k) {
                broadWidths[k] = std::max(userWidths[k], 1.0 / 3.0);
                designWidths[k] = std::max(userWidths[k], 1.0 / 6.0);
            }
            const size_t nb = cut.bins.size();
            std::vector<double> through(nb);
            for (size_t b = 0; b < nb; ++b) {
                through[b] = std::norm(cut.bins[b]);
            }
            BandsPowerOnBins(bands, cut.binHz, through);
            std::vector<double> before(na);
            {
                const PowerAverages averages(through, cut.binHz);
                for (size_t k = 0; k < na; ++k) {
                    before[k] = averages.Db(axis[k], broadWidths[k]);
                }
            }
            const std::vector<double> scan = r.scanErrorDb;
            if (in.mode == FirDelayMode::Auto) {
                in.mode = FirDelayMode::Fixed;
                in.fixedDelay = r.delay;
            }
            std::vector<double> padded(cut.nfft), power(nb), got(na);
            std::vector<Complex> spectrum(nb);
            for (int round = 0; round < kFirSteeringRounds && !(cancel && cancel->load()); ++round) {
                std::fill(padded.begin(), padded.end(), 0.0);
                std::copy(r.taps.begin(), r.taps.end(), padded.begin());
                ffts.Get(cut.nfft).Forward(padded, spectrum);
                for (size_t b = 0; b < nb; ++b) {
                    power[b] = through[b] * std::norm(spectrum[b]);
                }
                const PowerAverages averages(power, cut.binHz);
                double num = 0.0, den = 0.0;
                for (size_t k = 0; k < na; ++k) {
                    got[k] = averages.Db(axis[k], broadWidths[k]);
                    if (plan.amountM[k] >= 1.0) {
                        num += ErbDensity(axis[k]) * (averages.Db(axis[k], designWidths[k]) - plan.targetPost[k]);
                        den += ErbDensity(axis[k]);
                    }
                }
                const double level = kLevelFollow * (den > 0.0 ? num / den : 0.0);
                for (size_t k = 0; k < na; ++k) {
                    const double a = plan.amountM[k];
                    const double moved =
                        magDb[k] + kSteeringGain * (a * (plan.targetPost[k] + level - got[k]) + (1.0 - a) * (before[k] - got[k]));
                    // Where the taps boost less than the ceiling allows, the
                    // wanted boost may rise above it, a part of the shortfall
                    // a round; where they pass it, it comes down.
                    const double ceiling = plan.boostCeilingDb[k] - iirDb[k];
                    const double x = std::min(axis[k] / cut.binHz, static_cast<double>(nb - 2));
                    const size_t i = static_cast<size_t>(x);
                    const double t = x - static_cast<double>(i);
                    const double tapsDb = DbPower((1.0 - t) * std::norm(spectrum[i]) + t * std::norm(spectrum[i + 1]));
                    const double reach = magDb[k] + kCeilingReach * (ceiling - tapsDb);
                    magDb[k] = std::min({moved, reach, ceiling + kCeilingOvershootDb, boundDb[k]});
                }
                wanted(magDb);
                FirDesignResult next = DesignFir(in);
                if (!next.ok) {
                    return st;
                }
                r = std::move(next);
            }
            r.scanErrorDb = scan;
        }
        st.diagnostics.firDesigned = true;
        st.diagnostics.fir = in;
        st.diagnostics.fir.cancel = nullptr;
        st.diagnostics.fir.cache = nullptr;
        st.diagnostics.firResult = r;
        taps_ = r.taps;
        delay = r.delay;
        f.firTaps = taps_;
    }
    if (cancel && cancel->load()) {
        return st;
    }
    f.latencyMs = delay / (kRate / 1000.0);
    f.latencySamples = static_cast<int32_t>(std::nearbyint(delay));

    // The correction on the design axis.
    std::vector<Complex> corr = iirOnAxis;
    if (!taps_.empty()) {
        const std::vector<Complex> fr = FirResponse(taps_, axis);
        for (size_t k = 0; k < na; ++k) {
            corr[k] *= fr[k];
        }
    }
    PhaseAroundDelay(corr, axis, delay, f.phase, f.phaseUnwr);
    const std::vector<double>& corrUnwr = f.phaseUnwr;
    f.magn.resize(na);
    for (size_t k = 0; k < na; ++k) {
        f.magn[k] = MagDb(corr[k]);
    }
    GroupDelayMs(axis, f.phaseUnwr, f.groupDly);

    // The correction in time and the equalised IR-C: the bands run in time,
    // as the device runs them, the FIR by a transform long enough that
    // nothing wraps round.
    {
        const size_t len = (taps_.empty() ? 1 : taps_.size()) + (bands.empty() ? 0 : static_cast<size_t>(kIirTail));
        f.timeLin.assign(len, 0.0);
        if (taps_.empty()) {
            f.timeLin[0] = 1.0;
        } else {
            std::copy(taps_.begin(), taps_.end(), f.timeLin.begin());
        }
        RunBands(bands, f.timeLin);
        f.timeAxis.resize(len);
        TimeAxis(f.timeAxis, 0.0);
        LevelDb(f.timeLin, f.timeLog);
    }
    {
        const size_t count = cut.family.timeLin.size();
        const size_t extra = taps_.size() + (bands.empty() ? 0 : static_cast<size_t>(kIirTail));
        const size_t nfft = std::max(kEqFftMin, PowerOfTwoAtLeast(count + extra + 1));
        RealFft& fft = ffts.Get(nfft);
        std::vector<double> linear(count + extra, 0.0);
        std::copy(cut.family.timeLin.begin(), cut.family.timeLin.end(), linear.begin());
        RunBands(bands, linear);
        std::vector<double> circ(nfft, 0.0);
        const long n = static_cast<long>(nfft);
        for (size_t i = 0; i < linear.size(); ++i) {
            const long t = cut.first + static_cast<long>(i);
            circ[static_cast<size_t>((t % n + n) % n)] = linear[i];
        }
        std::vector<Complex> bins(fft.Bins());
        fft.Forward(circ, bins);
        if (!taps_.empty()) {
            std::vector<Complex> fir(fft.Bins());
            fft.Forward(taps_, fir);
            for (size_t k = 0; k < bins.size(); ++k) {
                bins[k] *= fir[k];
            }
        }
        // IR-CS Equalized: the equalised cut IR smoothed as IR-CS is, so
        // that it predicts what a new measurement through the device shows
        // (a smoothed curve plus the correction would not, where the
        // correction varies within the smoothing width).
        const double binHz = kRate / static_cast<double>(nfft);
        const double eqDelay = static_cast<double>(ref) + delay;
        const std::vector<double> csMag =
            SmoothMagnitudeDb(bins, BinWidths(p.smoothMagn, bins.size(), binHz), binHz);
        const std::vector<Complex> csComplex =
            SmoothComplex(bins, BinWidths(p.smoothPhase, bins.size(), binHz), binHz, eqDelay, nfft);
        std::vector<double> csWrapped, csUnwr;
        PhaseAroundDelay(csComplex, UniformAxis(nfft), eqDelay, csWrapped, csUnwr);
        f.csEqMagn = OnDesignAxis(csMag, binHz);
        f.csEqPhaseUnwr = OnDesignAxis(csUnwr, binHz);
        fft.Inverse(bins, circ);
        const size_t len = std::min(count + extra, nfft);
        f.eqTimeAxis.resize(len);
        f.eqTimeLin.resize(len);
        for (size_t i = 0; i < len; ++i) {
            const long t = cut.first + static_cast<long>(i);
            f.eqTimeAxis[i] = static_cast<double>(t) / kRate;
            f.eqTimeLin[i] = circ[static_cast<size_t>((t % n + n) % n)];
        }
        LevelDb(f.eqTimeLin, f.eqTimeLog);
    }
    // IR-C and IR-CS equalised on the design axis.
    f.eqMagn.resize(na);
    f.eqPhase.resize(na);
    f.eqPhaseUnwr.resize(na);
    f.csEqPhase.resize(na);
    for (size_t k = 0; k < na; ++k) {
        f.eqMagn[k] = cut.designDb[k] + f.magn[k];
        f.eqPhaseUnwr[k] = cut.designUnwr[k] + corrUnwr[k];
        f.eqPhase[k] = Wrap(f.eqPhaseUnwr[k]);
        f.csEqPhase[k] = Wrap(f.csEqPhaseUnwr[k]);
    }
    GroupDelayMs(axis, f.eqPhaseUnwr, f.eqGroupDly);
    GroupDelayMs(axis, f.csEqPhaseUnwr, f.csEqGroupDly);
    st.diagnostics.desiredDb = plan.desiredDb;
    st.diagnostics.designMagDb = sm.designMag;
    st.valid = true;
    return st;
}

} // namespace

// ---- The engine ----

struct CorrectionEngine::State {
    FftCache ffts;
    FirFactorCache firCache;
    long irVersion = 0;
    bool irLoaded = false;
    std::vector<double> pendingIr;  // set by LoadIr, analysed by Run

    IrStage ir;
    long irStageVersion = -1;
    IrWindow window;  // the snapshot's window with the automatic values

    CutStage cut;
    struct CutKey {
        long irVersion = -1;
        EffectiveWindow w;
        bool operator==(const CutKey&) const = default;
    } cutKey;
    long cutVersion = 0;

    SmoothStage smooth;
    struct SmoothKey {
        long cutVersion = -1;
        Smoothing magn, phase;
        bool operator==(const SmoothKey&) const = default;
    } smoothKey;
    long smoothVersion = 0;

    PlanStage plan;
    PlanKey planKey;
    long planVersion = 0;

    DesignStage design;
    DesignKey designKey;

    // Families computed and not yet reported.
    bool pendIr = false, pendCut = false, pendSmooth = false, pendPlan = false, pendDesign = false;
};

CorrectionEngine::CorrectionEngine() : s_(std::make_unique<State>()) {}
CorrectionEngine::~CorrectionEngine() = default;

void CorrectionEngine::LoadIr(std::span<const double> freq, std::span<const double> magnDb,
                              std::span<const double> phaseDeg)
{
    s_->pendingIr = SpectrumToIr(freq, magnDb, phaseDeg, s_->ffts);
    s_->irLoaded = true;
    ++s_->irVersion;
}

IrWindow CorrectionEngine::Window() const { return s_->window; }
const CorrectionEngine::Diagnostics& CorrectionEngine::LastDesign() const { return s_->design.diagnostics; }

bool CorrectionEngine::Run(const ParamSnapshot& p, const std::atomic<bool>* cancel, const Deliver& deliver)
{
    State& s = *s_;
    auto cancelled = [&] { return cancel && cancel->load(); };
    bool delivered = false;
    auto finish = [&](ResultSet&& r) {
        r.window = s.window;
        r.magnCorr = s.plan.magn;
        r.phaseCorr = s.plan.phase;
        deliver(std::move(r));
        delivered = true;
    };

    if (s.irLoaded && s.irStageVersion != s.irVersion) {
        s.ir = AnalyseIr(std::move(s.pendingIr), s.ffts);
        s.pendingIr.clear();
        s.ir.family.present = true;
        s.irStageVersion = s.irVersion;
        s.pendIr = true;
    }
    s.window = p.irWindow;
    s.window.AutoCutStartA = s.ir.autoWin.startA;
    s.window.AutoCutStopA = s.ir.autoWin.stopA;
    s.window.AutoCutStartB = s.ir.autoWin.startB;
    s.window.AutoCutStopB = s.ir.autoWin.stopB;
    s.window.AutoTaper = s.ir.autoWin.Taper(p.AeqMode);
    if (!s.irLoaded) {
        // Nothing to analyse yet: one empty report.
        finish(ResultSet{});
        return true;
    }
    if (cancelled()) {
        return false;
    }

    const State::CutKey ck{s.irStageVersion, ChooseWindow(p.irWindow, p.AeqMode, s.ir.autoWin)};
    if (!(ck == s.cutKey)) {
        s.cut = CutIr(s.ir, ck.w, s.ffts);
        s.cut.family.present = true;
        s.cutKey = ck;
        ++s.cutVersion;
        s.pendCut = true;
    }
    if (cancelled()) {
        return false;
    }
    const State::SmoothKey sk{s.cutVersion, p.smoothMagn, p.smoothPhase};
    if (!(sk == s.smoothKey)) {
        s.smooth = SmoothCut(s.cut, p.smoothMagn, p.smoothPhase, s.ir.ref, s.ffts);
        s.smooth.family.present = true;
        s.smoothKey = sk;
        ++s.smoothVersion;
        s.pendSmooth = true;
    }
    if (cancelled()) {
        return false;
    }
    PlanKey pk{s.smoothVersion,
               p.target,
               p.postEq,
               WithoutEngineValues(p.magnCorr),
               WithoutEngineValues(p.phaseCorr),
               p.fir.Taps,
               p.fir.Latency,
               p.fir.AutoLatency,
               p.fir.FirFreqLimit,
               p.CorrectionType,
               p.MaxBoost};
    if (!(pk == s.planKey)) {
        s.plan = MakePlan(s.smooth, s.cut, p);
        s.planKey = std::move(pk);
        ++s.planVersion;
        s.pendPlan = true;
    }
    if (s.pendIr || s.pendCut || s.pendSmooth || s.pendPlan) {
        ResultSet r;
        if (s.pendIr) {
            r.ir = s.ir.family;
        }
        if (s.pendCut) {
            r.irC = s.cut.family;
        }
        if (s.pendSmooth) {
            r.irCs = s.smooth.family;
        }
        if (s.pendPlan) {
            auto percent = [](const std::vector<double>& a) {
                std::vector<double> out(a.size());
                for (size_t i = 0; i < a.size(); ++i) {
                    out[i] = a[i] * 100.0;
                }
                return out;
            };
            r.target = {true, s.plan.target};
            r.postEq = {true, s.plan.post};
            r.targetPostEq = {true, s.plan.targetPost};
            r.magnAmount = {true, percent(s.plan.amountM)};
            r.phaseAmount = {true, percent(s.plan.amountP)};
        }
        s.pendIr = s.pendCut = s.pendSmooth = s.pendPlan = false;
        finish(std::move(r));
    }
    if (cancelled()) {
        return false;
    }
    const DesignKey dk{s.planVersion, p.fir, p.iir, p.CorrectionType, p.MaxBoost, p.phaseCorr.On};
    if (!(dk == s.designKey)) {
        DesignStage d =
            Design(s.plan, s.smooth, s.cut, s.ir.ref, p, cancel, s.ffts, s.firCache, s.design.diagnostics);
        if (cancelled()) {
            return false;
        }
        s.design = std::move(d);
        s.design.family.present = true;
        s.designKey = dk;
        s.pendDesign = true;
    }
    if (s.pendDesign) {
        ResultSet r;
        r.aeq = s.design.family;
        s.pendDesign = false;
        finish(std::move(r));
    }
    if (!delivered) {
        finish(ResultSet{});
    }
    return true;
}

VerifyCurves Verify(std::span<const double> samples, int32_t aeqMode, IrWindow& window, const Smoothing& smoothMagn,
                    const Smoothing& smoothPhase)
{
    VerifyCurves v;
    if (samples.empty() || samples.size() > kMaxSamples || !AllFinite(samples)) {
        return v;
    }
    // As a measured IR comes in: its reference moved to time zero.
    const size_t n = RealFft::FastSize(samples.size());
    std::vector<double> circ(n, 0.0);
    std::copy(samples.begin(), samples.end(), circ.begin());
    FftCache ffts;
    const long ref = FindReference(circ, 0, ffts).sample;
    std::vector<double> rotated(n);
    for (size_t i = 0; i < n; ++i) {
        const long ln = static_cast<long>(n);
        rotated[i] = circ[static_cast<size_t>(((static_cast<long>(i) + ref) % ln + ln) % ln)];
    }
    const IrStage ir = AnalyseIr(std::move(rotated), ffts);
    window.AutoCutStartA = ir.autoWin.startA;
    window.AutoCutStopA = ir.autoWin.stopA;
    window.AutoCutStartB = ir.autoWin.startB;
    window.AutoCutStopB = ir.autoWin.stopB;
    window.AutoTaper = ir.autoWin.Taper(aeqMode);
    const CutStage cut = CutIr(ir, ChooseWindow(window, aeqMode, ir.autoWin), ffts);
    if (!cut.valid) {
        return v;
    }
    const SmoothStage sm = SmoothCut(cut, smoothMagn, smoothPhase, ir.ref, ffts);
    if (!sm.valid) {
        return v;
    }
    v.afterIr = cut.family.timeLin;
    v.afterIrLevel = cut.family.timeLog;
    v.freqLin = cut.family.freqLin;
    v.freqLog = cut.family.freqLog;
    v.magC = cut.family.magn;
    v.phaseC = cut.family.phase;
    v.phaseUnwrC = cut.family.phaseUnwr;
    v.groupDlyC = cut.family.groupDly;
    v.magCS = sm.family.magn;
    v.phaseCS = sm.family.phase;
    v.phaseUnwrCS = sm.family.phaseUnwr;
    v.groupDlyCS = sm.family.groupDly;
    return v;
}

} // namespace olvo::aeq
