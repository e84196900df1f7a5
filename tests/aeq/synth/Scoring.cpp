/*
 * Scores equalisation designs against a loudspeaker's measured IR. Loudspeaker keeps the IR's
 * power spectrum, and Response multiplies in the power of the FIR taps and the bands bin by bin
 * before AveragedDb smooths the product onto ScoreGrid. PassbandLevel and Residual reduce such a
 * dB curve to a level and an ERB-weighted RMS, which ScoreDesign and ScoreWideband combine behind
 * a level-tolerance gate. The pair counters, the baseline problem builders and the NaN-skipping
 * statistics all read the same grid and the same smoothed response.
 */
#include "aeq/synth/Scoring.h"

#include "aeq/DeviceBell.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <functional>
#include <cmath>
#include <complex>
#include <limits>

namespace olvo::aeq::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sample rate of the device model: band codes become biquads at this rate, and bin k of an n-point
// FFT lies at k * kRate / n Hz.
constexpr double kRate = 48000.0;
constexpr double kPassLo = 300.0, kPassHi = 18000.0;

// A biquad's response at omega, straight from its coefficients.
std::complex<double> SectionAt(const FilterSection& s, double w)
{
    // e^-jw and e^-2jw. The denominator subtracts NegA1 and NegA2, so these fields hold the
    // feedback coefficients with their signs already flipped.
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    return (s.B0 + s.B1 * z1 + s.B2 * z2) / (1.0 - s.NegA1 * z1 - s.NegA2 * z2);
}

// Raised-cosine fade of the correction's amount: 1 inside [lo, hi], falling to 0 one third of an
// octave outside. For f = lo / 2^(1/6), x = 0.5 and the amount is 0.5; at lo / 2^(1/3), x = 1 and
// the amount is 0.
double Amount(double f, double lo, double hi)
{
    double x = 0.0;
    if (f < lo) {
        x = 3.0 * std::log2(lo / f);
    } else if (f > hi) {
        x = 3.0 * std::log2(f / hi);
    }
    return x < 1.0 ? 0.5 + 0.5 * std::cos(kPi * x) : 0.0;
}

} // namespace

std::vector<std::complex<double>> Spectrum(const std::vector<double>& x, size_t n)
{
    std::vector<std::complex<double>> in(n), out(n);
    // Only the first min(x.size(), n) samples are copied, and the remaining points of `in` stay
    // zero, so a short x is zero-padded.
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), n)), in.begin());
    // Forward transform (inverse flag false) with no scaling, so a unit impulse gives unit
    // magnitude in every bin.
    kissfft<double>(n, false).transform(in.data(), out.data());
    return out;
}

std::complex<double> BandsAt(const std::vector<IirBandCode>& bands, double f)
{
    std::complex<double> h(1.0, 0.0);
    for (const IirBandCode& b : bands) {
        // omega = 2 pi f / 48000. For example, 12 kHz maps to pi / 2.
        h *= SectionAt(BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain)), 2.0 * kPi * f / kRate);
    }
    return h;
}

std::vector<double> AveragedDb(const std::vector<double>& power, double binHz, double octaves,
                               const std::vector<double>& at)
{
    const size_t nb = power.size();
    std::vector<double> cum(nb + 1, 0.0);
    for (size_t k = 0; k < nb; ++k) {
        cum[k + 1] = cum[k] + power[k];
    }
    // Bin k is taken to cover [k - 0.5, k + 0.5). Clamping y to [0, nb] makes points below bin 0
    // add nothing and points past the last bin return the total cum[nb].
    auto integral = [&](double x) {  // from bin edge -0.5 to x (in bins)
        const double y = std::clamp(x + 0.5, 0.0, static_cast<double>(nb));
        const size_t j = std::min(static_cast<size_t>(y), nb - 1);
        return cum[j] + (y - static_cast<double>(j)) * power[j];
    };
    std::vector<double> out(at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        const double x = at[i] / binHz;
        // Band edges lie half the span either side of x in log frequency. For 1/6 octave at x =
        // 100 bins they fall near 94.39 and 105.95.
        const double a = x * std::exp2(-octaves / 2), b = x * std::exp2(octaves / 2);
        // A span of zero width, from octaves 0 or from x at 0 Hz, reads the nearest bin's power
        // instead of dividing by zero.
        const double m = b - a > 1e-9 ? (integral(b) - integral(a)) / (b - a)
                                      : power[std::min(nb - 1, static_cast<size_t>(std::lround(x)))];
        // The floor of 1e-30 turns silence into -300 dB rather than -inf.
        out[i] = 10.0 * std::log10(std::max(m, 1e-30));
    }
    return out;
}

const std::vector<double>& ScoreGrid()
{
    // Built once on first use. Points run 10 * 2^(k/48) while they do not exceed 24 kHz, which
    // gives k from 0 to 538, 539 points.
    static const std::vector<double> grid = [] {
        std::vector<double> g;
        for (int k = 0; 10.0 * std::exp2(k / 48.0) <= 24000.0; ++k) {
            g.push_back(10.0 * std::exp2(k / 48.0));
        }
        return g;
    }();
    return grid;
}

// 228.8 Hz is the frequency where the weight is 0.5, and the weight approaches 1 above it. For
// example, 1000 Hz weighs about 0.81.
double ErbWeight(double f) { return f > 0.0 ? f / (f + 228.8) : 0.0; }

// The FFT length is the IR's own length, so the bin spacing is 48000 / ir.size() Hz.
Loudspeaker::Loudspeaker(const std::vector<double>& ir) : nfft_(ir.size())
{
    const auto h = Spectrum(ir, nfft_);
    power_.resize(nfft_ / 2 + 1);
    for (size_t k = 0; k < power_.size(); ++k) {
        power_[k] = std::norm(h[k]);
    }
}

// Powers are multiplied per bin before smoothing, so a correction's narrow detail is averaged
// together with the loudspeaker's.
std::vector<double> Loudspeaker::Response(const std::vector<double>& taps, const std::vector<IirBandCode>& bands,
                                          double octaves) const
{
    const size_t nb = power_.size();
    const double binHz = kRate / static_cast<double>(nfft_);
    std::vector<double> p(power_);
    if (!taps.empty()) {
        // The taps are transformed at the IR's length so that their bins line up with power_.
        const auto f = Spectrum(taps, nfft_);
        for (size_t k = 0; k < nb; ++k) {
            p[k] *= std::norm(f[k]);
        }
    }
    for (const IirBandCode& b : bands) {
        const FilterSection s = BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain));
        for (size_t k = 0; k < nb; ++k) {
            // Bin k evaluated at omega = 2 pi k / nfft_.
            p[k] *= std::norm(SectionAt(s, 2.0 * kPi * static_cast<double>(k) * binHz / kRate));
        }
    }
    return AveragedDb(p, binHz, octaves, ScoreGrid());
}

// Expects db indexed like ScoreGrid(). The grid always has points inside 300 Hz to 18 kHz, so den
// is positive.
double PassbandLevel(const std::vector<double>& db)
{
    const auto& grid = ScoreGrid();
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i] >= kPassLo && grid[i] <= kPassHi) {
            num += ErbWeight(grid[i]) * db[i];
            den += ErbWeight(grid[i]);
        }
    }
    return num / den;
}

double Residual(const std::vector<double>& db, double level, double lo, double hi)
{
    const auto& grid = ScoreGrid();
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i] >= lo && grid[i] <= hi) {
            const double e = db[i] - level;
            num += ErbWeight(grid[i]) * e * e;
            den += ErbWeight(grid[i]);
        }
    }
    // A range with no grid points scores 0.
    return den > 0.0 ? std::sqrt(num / den) : 0.0;
}

double LevelOffsetDb(const Loudspeaker& speaker, const std::vector<double>& taps, const std::vector<IirBandCode>& bands)
{
    return PassbandLevel(speaker.Response(taps, bands)) - PassbandLevel(speaker.Response());
}

double ScoreDesign(const Loudspeaker& speaker, const std::vector<double>& taps, const std::vector<IirBandCode>& bands,
                   double lo, double hi, bool bassOnly)
{
    const std::vector<double> corrected = speaker.Response(taps, bands);
    const double target = PassbandLevel(speaker.Response());
    if (bassOnly) {
        return Residual(corrected, target, lo, hi);
    }
    const double level = PassbandLevel(corrected);
    if (!(std::fabs(level - target) <= kLevelToleranceDb)) {
        return std::numeric_limits<double>::infinity();
    }
    return Residual(corrected, level, lo, hi);
}

// The wanted curve at each point blends the target and the uncorrected response by Amount. The
// error is then measured against 0 over 20 Hz to 20 kHz with ERB weights.
double ScoreWideband(const Loudspeaker& speaker, const std::vector<double>& taps,
                     const std::vector<IirBandCode>& bands, double lo, double hi)
{
    const std::vector<double> before = speaker.Response();
    const std::vector<double> after = speaker.Response(taps, bands);
    const double target = PassbandLevel(before);
    if (!(std::fabs(PassbandLevel(after) - target) <= kLevelToleranceDb)) {
        return std::numeric_limits<double>::infinity();
    }
    const auto& grid = ScoreGrid();
    std::vector<double> error(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        const double a = Amount(grid[i], lo, hi);
        error[i] = after[i] - (a * target + (1.0 - a) * before[i]);
    }
    return Residual(error, 0.0, 20.0, 20000.0);
}

double BoostOvershootDb(const std::vector<double>& taps, const std::vector<IirBandCode>& bands, double maxBoost)
{
    double worst = -std::numeric_limits<double>::infinity();
    // Steps of 1/192 octave, about 1913 points. The FIR is evaluated exactly by its DTFT sum at
    // each frequency, not on FFT bins.
    for (double f = 20.0; f <= 20000.0; f *= std::exp2(1.0 / 192.0)) {
        std::complex<double> c = BandsAt(bands, f);
        if (!taps.empty()) {
            std::complex<double> fir(0.0, 0.0);
            const double w = 2.0 * kPi * f / kRate;
            for (size_t n = 0; n < taps.size(); ++n) {
                fir += taps[n] * std::polar(1.0, -w * static_cast<double>(n));
            }
            c *= fir;
        }
        worst = std::max(worst, 10.0 * std::log10(std::max(std::norm(c), 1e-30)) - maxBoost);
    }
    // Positive when the correction peaks above maxBoost. It is -inf only if the loop ran no
    // frequencies.
    return worst;
}

double LiftAboveTargetDb(const Loudspeaker& speaker, const std::vector<IirBandCode>& bands, double lo, double hi)
{
    // The target is the 1/6-octave passband level, while both curves it is compared with are
    // smoothed over 1/3 octave.
    const double target = PassbandLevel(speaker.Response());
    const std::vector<double> before = speaker.Response({}, {}, 1.0 / 3.0);
    const std::vector<double> after = speaker.Response({}, bands, 1.0 / 3.0);
    const auto& grid = ScoreGrid();
    double worst = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < grid.size(); ++i) {
        if (grid[i] >= lo && grid[i] <= hi && before[i] < target) {
            worst = std::max(worst, after[i] - target);
        }
    }
    return worst;
}

int NarrowBoosts(const std::vector<IirBandCode>& bands)
{
    // Compares the Q values behind the codes, with the limit set by the code nearest kBroadBoostQ.
    // A zero or negative gain is never counted.
    const int widest = PeqQCodeOf(kBroadBoostQ);
    return static_cast<int>(std::count_if(bands.begin(), bands.end(), [&](const IirBandCode& b) {
        return PeqCodeGainDb(b.gain) > 0.0 && PeqCodeQ(b.q) > PeqCodeQ(widest);
    }));
}

namespace {

// The pairs of a boost and a cut within half an octave of each other that
// `judge` (their joint response on a 1/96-octave grid, dB; their gains) counts.
int CountOppositePairs(const std::vector<IirBandCode>& bands,
                       const std::function<bool(const std::vector<double>& grid, const IirBandCode& a,
                                                const IirBandCode& b, double ga, double gb)>& judge)
{
    std::vector<double> grid;
    // 1/96-octave log grid from 10 Hz to 24 kHz, rebuilt on each call.
    for (double f = 10.0; f <= 24000.0; f *= std::exp2(1.0 / 96.0)) {
        grid.push_back(f);
    }
    int pairs = 0;
    for (size_t a = 0; a < bands.size(); ++a) {
        for (size_t b = a + 1; b < bands.size(); ++b) {
            const double ga = PeqCodeGainDb(bands[a].gain), gb = PeqCodeGainDb(bands[b].gain);
            // Skips pairs whose gains are not of opposite sign (a zero gain included) and pairs
            // whose centres lie more than half an octave apart.
            if (!(ga * gb < 0.0) || std::fabs(std::log2(static_cast<double>(bands[a].freq) / bands[b].freq)) > 0.5) {
                continue;
            }
            pairs += judge(grid, bands[a], bands[b], ga, gb) ? 1 : 0;
        }
    }
    return pairs;
}

} // namespace

int CancellingPairs(const std::vector<IirBandCode>& bands)
{
    return CountOppositePairs(bands, [](const std::vector<double>& grid, const IirBandCode& a, const IirBandCode& b,
                                        double, double) {
        // Both sections' dB responses are added into one curve. The pair counts only if that curve
        // stays within -1 to +1 dB on every grid point.
        const GridTrig trig(grid);
        std::vector<double> joint(grid.size(), 0.0);
        for (const IirBandCode& c : {a, b}) {
            AddSectionDb(BellBand(c.freq, PeqCodeQ(c.q), PeqCodeGainDb(c.gain)), trig, joint);
        }
        const auto [lowest, highest] = std::minmax_element(joint.begin(), joint.end());
        return *lowest >= -1.0 && *highest <= 1.0;
    });
}

int FightingPairs(const std::vector<IirBandCode>& bands)
{
    return CountOppositePairs(bands, [](const std::vector<double>& grid, const IirBandCode& a, const IirBandCode& b,
                                        double ga, double gb) {
        // Peak absolute dB of the pair's combined response. With gains +6 and -5, the pair fights
        // when its joint peak stays below 2 dB.
        double joint = 0.0;
        for (const double f : grid) {
            joint = std::max(joint, std::fabs(20.0 * std::log10(std::abs(BandsAt({a, b}, f)))));
        }
        return joint <= 1.0 || joint < 0.4 * std::min(std::fabs(ga), std::fabs(gb));
    });
}

IirDesignInput BaselineIirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int count)
{
    const std::vector<double> s = speaker.Response();
    const double level = PassbandLevel(s);
    const auto& grid = ScoreGrid();
    IirDesignInput in;
    for (size_t i = 0; i < grid.size(); ++i) {
        // Only 20 Hz to 20 kHz enters the problem.
        if (grid[i] < 20.0 || grid[i] > 20000.0) {
            continue;
        }
        const bool inside = grid[i] >= lo && grid[i] <= hi;
        in.freqs.push_back(grid[i]);
        // The inverse of the deviation, clipped at maxBoost. For level 80 dB and response 70 dB,
        // the desired 10 dB becomes 6 with a maxBoost of 6. Outside [lo, hi] the desired value is
        // 0 dB with weight 0.
        in.desiredDb.push_back(inside ? std::min(level - s[i], maxBoost) : 0.0);
        in.weight.push_back(inside ? ErbWeight(grid[i]) : 0.0);
    }
    in.maxBoost = maxBoost;
    in.count = count;
    in.minFreq = lo;
    in.maxFreq = hi;
    return in;
}

FirDesignInput BaselineFirProblem(const Loudspeaker& speaker, double lo, double hi, double maxBoost, int taps)
{
    const std::vector<double> s = speaker.Response();
    const double level = PassbandLevel(s);
    const auto& grid = ScoreGrid();
    std::vector<double> desiredDb(grid.size()), weight(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        const double a = Amount(grid[i], lo, hi);
        desiredDb[i] = std::min(a * (level - s[i]), maxBoost);
        // The 0.05 floor keeps a small weight beyond the fade, so the FIR is still held near unity
        // there.
        weight[i] = ErbWeight(grid[i]) * (a + 0.05);
    }
    FirDesignInput in;
    in.taps = taps;
    // 48 samples is 1 ms at 48 kHz.
    in.maxDelay = taps - 48;
    in.freqs = grid;
    in.weight = weight;
    // A uniform grid between the log points, where they are sparser than
    // the filter's resolution, weighed lightly.
    for (int i = 0; i <= 1024; ++i) {
        // 1025 points 23.4375 Hz apart. Each borrows the desired value and weight of the first log
        // point at or above f, or of the last one. 0 Hz maps to the 10 Hz point.
        const double f = i * 24000.0 / 1024.0;
        const size_t j = std::min<size_t>(static_cast<size_t>(std::lower_bound(grid.begin(), grid.end(), f) - grid.begin()),
                                          grid.size() - 1);
        in.freqs.push_back(f);
        in.weight.push_back(0.1 * weight[j]);
        desiredDb.push_back(desiredDb[j]);
    }
    for (double d : desiredDb) {
        // Linear magnitude with zero phase.
        in.desired.emplace_back(std::pow(10.0, d / 20.0), 0.0);
    }
    in.bound.assign(in.freqs.size(), 0.0);
    return in;
}

// NaNs are dropped first. For an even count this takes the upper middle value: of 4 values, the
// third smallest.
double Median(std::vector<double> v)
{
    std::erase_if(v, [](double x) { return std::isnan(x); });
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

double Percentile95(std::vector<double> v)
{
    std::erase_if(v, [](double x) { return std::isnan(x); });
    std::sort(v.begin(), v.end());
    // Index floor(size * 95 / 100), capped at the last. For 20 values that is index 19, the
    // largest.
    return v.empty() ? NAN : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

} // namespace olvo::aeq::synth
