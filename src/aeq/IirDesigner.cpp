#include "aeq/IirDesigner.h"

#include "aeq/DeviceBell.h"
#include "aeq/Levenberg.h"
#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace olvo::aeq {

namespace {

constexpr double kDbPerLn = 10.0 / 2.302585092994046;  // 10 / ln 10
constexpr double kHingeWeight = 10.0;
constexpr double kSeedGainLimit = 24.0;

bool Cancelled(const IirDesignInput& in) { return in.cancel && in.cancel->load(std::memory_order_relaxed); }

// A band in continuous form: log2 f, gain dB, log2 Q.
struct Theta {
    double u = 10.0, g = 0.0, v = 0.0;
};

FilterSection SectionOf(const Theta& t) { return BellBand(std::exp2(t.u), std::exp2(t.v), t.g); }

FilterSection SectionOf(const IirBandCode& b) { return BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain)); }

// A band's curve in dB over the grid: the power of the section by plain
// array arithmetic, then its logarithm by the exponent and a short series,
// without branches, so both loops vectorise.
void CurveOf(const FilterSection& s, const GridTrig& g, std::vector<double>& out)
{
    const size_t n = g.size();
    out.assign(n, 0.0);
    if (s == FilterSection::Unity()) {
        return;
    }
    const double a1 = -s.NegA1, a2 = -s.NegA2;
    const double n0 = s.B0 * s.B0 + s.B1 * s.B1 + s.B2 * s.B2;
    const double n1 = 2.0 * (s.B0 * s.B1 + s.B1 * s.B2);
    const double n2 = 2.0 * s.B0 * s.B2;
    const double d0 = 1.0 + a1 * a1 + a2 * a2;
    const double d1 = 2.0 * (a1 + a1 * a2);
    const double d2 = 2.0 * a2;
    const double* c1 = g.c1.data();
    const double* c2 = g.c2.data();
    double* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const double p = (n0 + n1 * c1[i] + n2 * c2[i]) / (d0 + d1 * c1[i] + d2 * c2[i]);
        o[i] = p > 1e-20 ? p : 1e-20;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint64_t bits = std::bit_cast<uint64_t>(o[i]);
        // m in [1, 2), then folded to [sqrt(1/2), sqrt(2)).
        double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
        double e = static_cast<double>(static_cast<int64_t>(bits >> 52) - 1023);
        const bool high = m > 1.4142135623730951;
        m = high ? m * 0.5 : m;
        e = high ? e + 1.0 : e;
        const double t = (m - 1.0) / (m + 1.0);
        const double t2 = t * t;
        const double series =
            t * (2.0 + t2 * (2.0 / 3.0 + t2 * (2.0 / 5.0 + t2 * (2.0 / 7.0 + t2 * (2.0 / 9.0 + t2 * (2.0 / 11.0))))));
        o[i] = 4.342944819032518 * (series + e * 0.6931471805599453);
    }
}

// d(dB)/d(theta_j) at every point, from the section's coefficient
// derivatives taken by differences and the analytic derivative of
// 10 log10(N / D) in the coefficients.
void Derivatives(const Theta& t, const GridTrig& g, double* out /* points x 3 */)
{
    const FilterSection s0 = SectionOf(t);
    FilterSection ds[3];
    const double h[3] = {1e-6, 1e-5, 1e-6};
    for (int j = 0; j < 3; ++j) {
        Theta tp = t;
        (j == 0 ? tp.u : j == 1 ? tp.g : tp.v) += h[j];
        const FilterSection s1 = SectionOf(tp);
        ds[j] = {(s1.NegA1 - s0.NegA1) / h[j], (s1.NegA2 - s0.NegA2) / h[j], (s1.B0 - s0.B0) / h[j],
                 (s1.B1 - s0.B1) / h[j], (s1.B2 - s0.B2) / h[j]};
    }
    const double b0 = s0.B0, b1 = s0.B1, b2 = s0.B2;
    const double a1 = -s0.NegA1, a2 = -s0.NegA2;
    for (size_t i = 0; i < g.size(); ++i) {
        const double c1 = g.c1[i], c2 = g.c2[i];
        const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * c1 + 2.0 * b0 * b2 * c2;
        const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * c1 + 2.0 * a2 * c2;
        const double dn0 = 2.0 * b0 + 2.0 * b1 * c1 + 2.0 * b2 * c2;
        const double dn1 = 2.0 * b1 + 2.0 * (b0 + b2) * c1;
        const double dn2 = 2.0 * b2 + 2.0 * b1 * c1 + 2.0 * b0 * c2;
        const double da1 = 2.0 * a1 + 2.0 * (1.0 + a2) * c1;
        const double da2 = 2.0 * a2 + 2.0 * a1 * c1 + 2.0 * c2;
        for (int j = 0; j < 3; ++j) {
            const double dNum = dn0 * ds[j].B0 + dn1 * ds[j].B1 + dn2 * ds[j].B2;
            const double dDen = -(da1 * ds[j].NegA1 + da2 * ds[j].NegA2);
            out[i * 3 + static_cast<size_t>(j)] = kDbPerLn * (dNum / num - dDen / den);
        }
    }
}

class Designer {
public:
    explicit Designer(const IirDesignInput& in) : in_(in), trig_(in.freqs), k_(in.freqs.size())
    {
        weightSum_ = std::accumulate(in.weight.begin(), in.weight.end(), 0.0);
        meanWeight_ = k_ > 0 ? weightSum_ / static_cast<double>(k_) : 0.0;
        gMin_ = PeqCodeGainDb(in.minGainCode);
        gMax_ = PeqCodeGainDb(in.maxGainCode);
    }

    IirDesignResult Run();

private:
    double Cost(const std::vector<double>& sum) const
    {
        double c = 0.0;
        for (size_t i = 0; i < k_; ++i) {
            const double e = sum[i] - in_.desiredDb[i];
            c += in_.weight[i] * e * e;
            const double over = sum[i] - in_.maxBoost;
            if (over > 0.0) {
                c += kHingeWeight * meanWeight_ * over * over;
            }
        }
        return c;
    }
    double Rms(double cost) const { return weightSum_ > 0.0 ? std::sqrt(cost / weightSum_) : 0.0; }

    std::vector<double> Sum(const std::vector<std::vector<double>>& curves) const
    {
        std::vector<double> s(k_, 0.0);
        for (const auto& c : curves) {
            for (size_t i = 0; i < k_; ++i) {
                s[i] += c[i];
            }
        }
        return s;
    }

    // LM over the bands listed in `free` (the others held), with bounds.
    void Refine(std::vector<Theta>& bands, const std::vector<size_t>& free, int iterations, double gainLo,
                double gainHi);
    bool Seed(const std::vector<double>& sum, Theta& seed) const;
    // Codes for the continuous bands, searched and pruned; its cost.
    std::vector<IirBandCode> Quantize(const std::vector<Theta>& bands, double& cost);
    bool WithinBoost(const std::vector<double>& sum) const
    {
        for (size_t i = 0; i < k_; ++i) {
            if (sum[i] > in_.maxBoost + 1e-9) {
                return false;
            }
        }
        return true;
    }

    // The curve of a band's codes; the searches ask for the same few codes
    // again and again.
    const std::vector<double>& CodeCurve(const IirBandCode& c)
    {
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(c.freq)) << 32) |
                             (static_cast<uint64_t>(static_cast<uint16_t>(c.gain)) << 16) |
                             static_cast<uint16_t>(c.q);
        auto it = curves_.find(key);
        if (it == curves_.end()) {
            it = curves_.emplace(key, std::vector<double>()).first;
            CurveOf(SectionOf(c), trig_, it->second);
        }
        return it->second;
    }

    const IirDesignInput& in_;
    std::unordered_map<uint64_t, std::vector<double>> curves_;
    GridTrig trig_;
    size_t k_;
    double weightSum_ = 0.0, meanWeight_ = 0.0;
    double gMin_ = -15.0, gMax_ = 15.0;
};

void Designer::Refine(std::vector<Theta>& bands, const std::vector<size_t>& free, int iterations, double gainLo,
                      double gainHi)
{
    if (free.empty() || iterations <= 0) {
        return;
    }
    // The held bands' sum, once.
    std::vector<double> held(k_, 0.0), curve;
    std::vector<bool> isFree(bands.size(), false);
    for (size_t b : free) {
        isFree[b] = true;
    }
    for (size_t b = 0; b < bands.size(); ++b) {
        if (!isFree[b]) {
            CurveOf(SectionOf(bands[b]), trig_, curve);
            for (size_t i = 0; i < k_; ++i) {
                held[i] += curve[i];
            }
        }
    }
    const int np = static_cast<int>(free.size()) * 3;
    LmProblem p;
    p.params = np;
    // One residual a point: the weighted error, plus the hinge of the boost
    // bound where the sum passes it (there the error has the same sign, so
    // the two only add up).
    p.residuals = static_cast<int>(k_);
    for (size_t f = 0; f < free.size(); ++f) {
        p.lower.insert(p.lower.end(), {std::log2(static_cast<double>(kIirMinFreq)), gainLo, std::log2(0.4)});
        p.upper.insert(p.upper.end(), {std::log2(static_cast<double>(kIirMaxFreq)), gainHi, std::log2(128.0)});
    }
    std::vector<double> deriv(k_ * 3);
    std::vector<std::vector<double>> curves(free.size());
    const double hinge = std::sqrt(kHingeWeight * meanWeight_);
    p.evaluate = [&](const double* x, double* r, double* jac) {
        std::vector<double> sum = held;
        for (size_t f = 0; f < free.size(); ++f) {
            const Theta t{x[3 * f], x[3 * f + 1], x[3 * f + 2]};
            CurveOf(SectionOf(t), trig_, curves[f]);
            for (size_t i = 0; i < k_; ++i) {
                sum[i] += curves[f][i];
            }
        }
        for (size_t i = 0; i < k_; ++i) {
            const double over = sum[i] - in_.maxBoost;
            r[i] = std::sqrt(in_.weight[i]) * (sum[i] - in_.desiredDb[i]) + (over > 0.0 ? hinge * over : 0.0);
        }
        if (!jac) {
            return;
        }
        std::fill(jac, jac + static_cast<size_t>(p.residuals) * static_cast<size_t>(np), 0.0);
        for (size_t f = 0; f < free.size(); ++f) {
            const Theta t{x[3 * f], x[3 * f + 1], x[3 * f + 2]};
            Derivatives(t, trig_, deriv.data());
            for (size_t i = 0; i < k_; ++i) {
                const double scale = std::sqrt(in_.weight[i]) + (sum[i] > in_.maxBoost ? hinge : 0.0);
                for (size_t j = 0; j < 3; ++j) {
                    jac[i * static_cast<size_t>(np) + 3 * f + j] = scale * deriv[i * 3 + j];
                }
            }
        }
    };
    std::vector<double> x;
    for (size_t b : free) {
        x.insert(x.end(), {bands[b].u, std::clamp(bands[b].g, gainLo, gainHi), bands[b].v});
    }
    Minimize(p, x, iterations, in_.cancel);
    for (size_t f = 0; f < free.size(); ++f) {
        bands[free[f]] = Theta{x[3 * f], x[3 * f + 1], x[3 * f + 2]};
    }
}

bool Designer::Seed(const std::vector<double>& sum, Theta& seed) const
{
    std::vector<double> e(k_);
    for (size_t i = 0; i < k_; ++i) {
        e[i] = in_.desiredDb[i] - sum[i];
    }
    double bestArea = 0.0;
    size_t bestPeak = 0;
    size_t i = 0;
    while (i < k_) {
        const bool positive = e[i] > 0.0;
        size_t j = i, peak = i;
        double area = 0.0;
        while (j < k_ && (e[j] > 0.0) == positive) {
            area += in_.weight[j] * std::fabs(e[j]);
            if (std::fabs(e[j]) > std::fabs(e[peak])) {
                peak = j;
            }
            ++j;
        }
        if (area > bestArea && std::fabs(e[peak]) > 0.05 && in_.freqs[peak] >= kIirMinFreq &&
            in_.freqs[peak] <= kIirMaxFreq) {
            bestArea = area;
            bestPeak = peak;
        }
        i = j;
    }
    if (bestArea <= 0.0) {
        return false;
    }
    const double peakValue = e[bestPeak];
    size_t a = bestPeak, b = bestPeak;
    while (a > 0 && e[a - 1] * peakValue > 0.0 && std::fabs(e[a - 1]) >= std::fabs(peakValue) / 2.0) {
        --a;
    }
    while (b + 1 < k_ && e[b + 1] * peakValue > 0.0 && std::fabs(e[b + 1]) >= std::fabs(peakValue) / 2.0) {
        ++b;
    }
    const double bw = std::max(std::log2(in_.freqs[b] / in_.freqs[a]), 1.0 / 48.0);
    const double q = std::sqrt(std::exp2(bw)) / (std::exp2(bw) - 1.0);
    seed.u = std::log2(in_.freqs[bestPeak]);
    seed.g = std::clamp(peakValue, -kSeedGainLimit, kSeedGainLimit);
    seed.v = std::log2(std::clamp(q, 0.4, 128.0));
    return true;
}

std::vector<IirBandCode> Designer::Quantize(const std::vector<Theta>& bands, double& costOut)
{
    // The code curves stay valid through one quantisation (references to
    // them are held); between two the cache is bounded.
    if (curves_.size() > 6000) {
        curves_.clear();
    }
    const size_t nb = bands.size();
    std::vector<IirBandCode> codes(nb);
    std::vector<std::vector<double>> curves(nb);
    for (size_t b = 0; b < nb; ++b) {
        CurveOf(SectionOf(bands[b]), trig_, curves[b]);
    }
    std::vector<double> sum = Sum(curves);
    // Largest gains first: their rounding matters most.
    std::vector<size_t> order(nb);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return std::fabs(bands[a].g) > std::fabs(bands[b].g); });
    std::vector<double> trial(k_);
    auto freqStep = [](int f) { return std::max(1, static_cast<int>(std::lround(f * 0.004))); };
    auto tryCode = [&](size_t b, const IirBandCode& c, double& bestCost, IirBandCode& best,
                       std::vector<double>& bestCurve) {
        if (c.freq < kIirMinFreq || c.freq > kIirMaxFreq || c.gain < in_.minGainCode || c.gain > in_.maxGainCode ||
            c.q < 0 || c.q >= kPeqQCodes) {
            return;
        }
        const std::vector<double>& curve = CodeCurve(c);
        // The candidate's cost in one pass, without writing the sum it
        // would give; beyond the boost bound it is no candidate.
        const double* sp = sum.data();
        const double* op = curves[b].data();
        const double* cp = curve.data();
        const double* dp = in_.desiredDb.data();
        const double* wp = in_.weight.data();
        double cost = 0.0;
        double over = 0.0;
        for (size_t i = 0; i < k_; ++i) {
            const double v = sp[i] - op[i] + cp[i];
            const double e = v - dp[i];
            cost += wp[i] * e * e;
            over = std::max(over, v - in_.maxBoost);
        }
        if (over > 1e-9) {
            return;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
            bestCurve = curve;
        }
    };
    for (size_t b : order) {
        const double f = std::exp2(bands[b].u);
        const int fBase = static_cast<int>(std::lround(f));
        const int step = freqStep(fBase);
        const double gCode = (bands[b].g + 15.0) * 2.0;
        const int qBase = PeqQCodeOf(std::exp2(bands[b].v));
        double bestCost = 1e300;
        IirBandCode best{std::clamp(fBase, kIirMinFreq, kIirMaxFreq),
                         std::clamp(static_cast<int>(std::lround(gCode)), in_.minGainCode, in_.maxGainCode), qBase};
        std::vector<double> bestCurve;
        for (int df = -1; df <= 1; ++df) {
            for (int gc : {static_cast<int>(std::floor(gCode)), static_cast<int>(std::ceil(gCode))}) {
                for (int dq = -1; dq <= 1; ++dq) {
                    tryCode(b, IirBandCode{fBase + df * step, gc, qBase + dq}, bestCost, best, bestCurve);
                }
            }
        }
        if (bestCurve.empty()) {
            // Nothing within the boost bound: the band stays flat.
            best.gain = 30;
            bestCurve = CodeCurve(best);
        }
        for (size_t i = 0; i < k_; ++i) {
            sum[i] += bestCurve[i] - curves[b][i];
        }
        curves[b] = bestCurve;
        codes[b] = best;
    }
    double cost = Cost(sum);
    // Discrete local search: single code moves, and joint gain moves of
    // neighbouring bands, until nothing improves.
    for (int sweep = 0; sweep < 30 && !Cancelled(in_); ++sweep) {
        bool improved = false;
        for (size_t b = 0; b < nb; ++b) {
            const IirBandCode c0 = codes[b];
            const int step = freqStep(c0.freq);
            double bestCost = cost;
            IirBandCode best = c0;
            std::vector<double> bestCurve;
            for (int d : {-2, -1, 1, 2}) {
                tryCode(b, IirBandCode{c0.freq + d * step, c0.gain, c0.q}, bestCost, best, bestCurve);
                tryCode(b, IirBandCode{c0.freq, c0.gain + d, c0.q}, bestCost, best, bestCurve);
                tryCode(b, IirBandCode{c0.freq, c0.gain, c0.q + d}, bestCost, best, bestCurve);
            }
            if (bestCost < cost - 1e-12) {
                for (size_t i = 0; i < k_; ++i) {
                    sum[i] += bestCurve[i] - curves[b][i];
                }
                curves[b] = bestCurve;
                codes[b] = best;
                cost = bestCost;
                improved = true;
            }
        }
        // Pairs that overlap (within an octave) move their gains together.
        for (size_t a = 0; a < nb; ++a) {
            for (size_t b = a + 1; b < nb; ++b) {
                if (std::fabs(std::log2(static_cast<double>(codes[a].freq) / codes[b].freq)) > 1.0) {
                    continue;
                }
                for (int da : {-1, 1}) {
                    for (int db : {-1, 1}) {
                        IirBandCode ca = codes[a], cb = codes[b];
                        ca.gain += da;
                        cb.gain += db;
                        if (ca.gain < in_.minGainCode || ca.gain > in_.maxGainCode || cb.gain < in_.minGainCode ||
                            cb.gain > in_.maxGainCode) {
                            continue;
                        }
                        const std::vector<double>& curveA = CodeCurve(ca);
                        const std::vector<double>& curveB = CodeCurve(cb);
                        double c = 0.0, over = 0.0;
                        for (size_t i = 0; i < k_; ++i) {
                            const double v = sum[i] - curves[a][i] - curves[b][i] + curveA[i] + curveB[i];
                            const double e = v - in_.desiredDb[i];
                            c += in_.weight[i] * e * e;
                            over = std::max(over, v - in_.maxBoost);
                        }
                        if (over > 1e-9) {
                            continue;
                        }
                        if (c < cost - 1e-12) {
                            for (size_t i = 0; i < k_; ++i) {
                                sum[i] += curveA[i] + curveB[i] - curves[a][i] - curves[b][i];
                            }
                            curves[a] = curveA;
                            curves[b] = curveB;
                            codes[a] = ca;
                            codes[b] = cb;
                            cost = c;
                            improved = true;
                        }
                    }
                }
            }
        }
        if (!improved) {
            break;
        }
    }
    // Pruning: drop the band whose loss is smallest while it costs less than
    // 0.02 dB RMS; flat bands always go.
    for (;;) {
        size_t drop = nb;
        double dropCost = 0.0;
        const double rms = Rms(cost);
        for (size_t b = 0; b < codes.size(); ++b) {
            for (size_t i = 0; i < k_; ++i) {
                trial[i] = sum[i] - curves[b][i];
            }
            if (!WithinBoost(trial)) {
                continue;
            }
            const double c = Cost(trial);
            const bool flat = codes[b].gain == 30;
            if ((flat || Rms(c) - rms < 0.02) && (drop == nb || c < dropCost)) {
                drop = b;
                dropCost = c;
            }
        }
        if (drop == nb) {
            break;
        }
        for (size_t i = 0; i < k_; ++i) {
            sum[i] -= curves[drop][i];
        }
        curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(drop));
        codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(drop));
        cost = dropCost;
    }
    costOut = cost;
    return codes;
}

IirDesignResult Designer::Run()
{
    IirDesignResult out;
    std::vector<Theta> bands;
    std::vector<double> curve;
    double bestCost = Cost(std::vector<double>(k_, 0.0));
    std::vector<IirBandCode> best;
    double continuousCost = bestCost;
    const int count = std::clamp(in_.count, 0, kMaxIirBands);
    for (int k = 0; k < count && !Cancelled(in_); ++k) {
        std::vector<std::vector<double>> curves;
        for (const Theta& t : bands) {
            CurveOf(SectionOf(t), trig_, curve);
            curves.push_back(curve);
        }
        Theta seed;
        if (!Seed(Sum(curves), seed)) {
            break;
        }
        bands.push_back(seed);
        // The new band alone, with room beyond the device's gain range so its
        // Q comes out right; then every band within the range.
        Refine(bands, {bands.size() - 1}, 12, -kSeedGainLimit, kSeedGainLimit);
        std::vector<size_t> all(bands.size());
        std::iota(all.begin(), all.end(), 0);
        Refine(bands, all, 8, gMin_, gMax_);
        curves.clear();
        for (const Theta& t : bands) {
            CurveOf(SectionOf(t), trig_, curve);
            curves.push_back(curve);
        }
        continuousCost = Cost(Sum(curves));
        double cost = 0.0;
        std::vector<IirBandCode> codes = Quantize(bands, cost);
        if (cost < bestCost) {
            bestCost = cost;
            best = codes;
        }
    }
    std::sort(best.begin(), best.end(), [](const IirBandCode& a, const IirBandCode& b) { return a.freq < b.freq; });
    // The bound on a grid four times denser than the design's.
    std::vector<double> dense;
    for (double f = 20.0; f <= 24000.0; f *= std::exp2(1.0 / 192.0)) {
        dense.push_back(f);
    }
    for (int guard = 0; guard < 200; ++guard) {
        const std::vector<double> s = IirCurveDb(best, dense);
        size_t worst = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] > s[worst]) {
                worst = i;
            }
        }
        out.overshootDb = s.empty() ? 0.0 : s[worst] - in_.maxBoost;
        if (s.empty() || out.overshootDb <= 0.05) {
            break;
        }
        // The band that lifts the worst point most gives up one step.
        const GridTrig at(std::vector<double>{dense[worst]});
        size_t culprit = 0;
        double lift = -1e300;
        for (size_t b = 0; b < best.size(); ++b) {
            const double v = DbPower(SectionPower(SectionOf(best[b]), at, 0));
            if (v > lift) {
                lift = v;
                culprit = b;
            }
        }
        if (best[culprit].gain > 30) {
            --best[culprit].gain;
        } else {
            best.erase(best.begin() + static_cast<std::ptrdiff_t>(culprit));
        }
    }
    out.ok = true;
    out.bands = best;
    out.cost = IirCost(in_, best);
    out.rmsDb = Rms(out.cost);
    out.continuousRmsDb = Rms(continuousCost);
    return out;
}

} // namespace

int MaxGainCodeFor(double maxDb)
{
    if (!std::isfinite(maxDb)) {
        return 60;
    }
    return std::clamp(static_cast<int>(std::floor((maxDb + 15.0) * 2.0 + 1e-9)), 0, 60);
}

int MinGainCodeFor(double minDb)
{
    if (!std::isfinite(minDb)) {
        return 0;
    }
    return std::clamp(static_cast<int>(std::ceil((minDb + 15.0) * 2.0 - 1e-9)), 0, 60);
}

std::vector<double> IirCurveDb(const std::vector<IirBandCode>& bands, const std::vector<double>& freqs)
{
    std::vector<double> out(freqs.size(), 0.0);
    const GridTrig trig(freqs);
    for (const IirBandCode& b : bands) {
        AddSectionDb(SectionOf(b), trig, out);
    }
    return out;
}

double IirCost(const IirDesignInput& in, const std::vector<IirBandCode>& bands)
{
    const std::vector<double> s = IirCurveDb(bands, in.freqs);
    double c = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double e = s[i] - in.desiredDb[i];
        c += in.weight[i] * e * e;
    }
    return c;
}

IirDesignResult DesignIir(const IirDesignInput& in)
{
    const size_t k = in.freqs.size();
    if (k == 0 || in.desiredDb.size() != k || in.weight.size() != k || !AllFinite(in.desiredDb) ||
        !AllFinite(in.weight) || !std::isfinite(in.maxBoost) || in.minGainCode > in.maxGainCode) {
        return {};
    }
    Designer d(in);
    return d.Run();
}

} // namespace olvo::aeq
