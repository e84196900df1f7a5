#include "aeq/IirDesigner.h"

#include "aeq/DeviceBell.h"
#include "aeq/Levenberg.h"
#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace olvo::aeq {

namespace {

constexpr double kDbPerLn = 10.0 / 2.302585092994046;  // 10 / ln 10
constexpr double kHingeWeight = 10.0;
constexpr double kSeedGainLimit = 24.0;
// A boost and a cut side by side fight when what they do together is less
// than this share of the smaller one's gain: the headroom the boost spends
// buys little, and a user would not store it.
constexpr double kFightShare = 0.4;

// A band in continuous form: log2 f, gain dB, log2 Q.
struct Theta {
    double u = 10.0, g = 0.0, v = 0.0;
};

// A boost's Q is read as the broadest allowed whenever it is higher: the
// search moves freely and the band stays broad, and at a gain of 0 dB,
// where the Q changes, the bell is flat, so the model stays continuous.
double QOf(const Theta& t)
{
    static const double broadest = PeqCodeQ(BroadestBoostQCode());
    const double q = std::exp2(t.v);
    return t.g > 0.0 ? std::min(q, broadest) : q;
}

FilterSection SectionOf(const Theta& t) { return BellBand(std::exp2(t.u), QOf(t), t.g); }

FilterSection SectionOf(const IirBandCode& b) { return BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain)); }

// |H|^2 of a section as the quotient of two cosine polynomials,
// N(w) / D(w) = (n0 + n1 cos w + n2 cos 2w) / (d0 + d1 cos w + d2 cos 2w).
struct PowerPolynomials {
    double n0 = 1.0, n1 = 0.0, n2 = 0.0, d0 = 1.0, d1 = 0.0, d2 = 0.0;
    explicit PowerPolynomials(const FilterSection& s)
    {
        const double a1 = -s.NegA1, a2 = -s.NegA2;
        n0 = s.B0 * s.B0 + s.B1 * s.B1 + s.B2 * s.B2;
        n1 = 2.0 * (s.B0 * s.B1 + s.B1 * s.B2);
        n2 = 2.0 * s.B0 * s.B2;
        d0 = 1.0 + a1 * a1 + a2 * a2;
        d1 = 2.0 * (a1 + a1 * a2);
        d2 = 2.0 * a2;
    }
};

// Powers to dB in place: the logarithm by the exponent and a short series,
// without branches, so the loop vectorises.
void PowersToDb(double* o, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        o[i] = o[i] > 1e-20 ? o[i] : 1e-20;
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

// A band's curve in dB over the grid.
void CurveOf(const FilterSection& s, const GridTrig& g, std::vector<double>& out)
{
    const size_t n = g.size();
    out.assign(n, 0.0);
    if (s == FilterSection::Unity()) {
        return;
    }
    const PowerPolynomials p(s);
    const double* c1 = g.c1.data();
    const double* c2 = g.c2.data();
    double* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        o[i] = (p.n0 + p.n1 * c1[i] + p.n2 * c2[i]) / (p.d0 + p.d1 * c1[i] + p.d2 * c2[i]);
    }
    PowersToDb(o, n);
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

// Where a design may put its bands, and its bounds in continuous form.
struct Bounds {
    double uLo = 0.0, uHi = 0.0;  // log2 of the frequency range
    double vLo = 0.0, vHi = 0.0;  // log2 of the Q table's range
    int fLo = kIirMinFreq, fHi = kIirMaxFreq;
};

Bounds BoundsOf(const IirDesignInput& in)
{
    Bounds b;
    double lo = std::clamp(std::isfinite(in.minFreq) ? in.minFreq : 20.0, 20.0, 20000.0);
    double hi = std::clamp(std::isfinite(in.maxFreq) ? in.maxFreq : 20000.0, 20.0, 20000.0);
    if (hi < lo) {
        std::swap(lo, hi);
    }
    b.fLo = static_cast<int>(std::ceil(lo - 1e-9));
    b.fHi = std::max(b.fLo, static_cast<int>(std::floor(hi + 1e-9)));
    b.uLo = std::log2(static_cast<double>(b.fLo));
    b.uHi = std::log2(static_cast<double>(b.fHi));
    b.vLo = std::log2(PeqCodeQ(0));
    b.vHi = std::log2(PeqCodeQ(kPeqQCodes - 1));
    return b;
}

class Designer {
public:
    explicit Designer(const IirDesignInput& in)
        : in_(in), trig_(in.freqs), k_(in.freqs.size()), bounds_(BoundsOf(in))
    {
        std::vector<double> coarse;
        for (size_t i = 0; i < k_; i += 2) {
            coarse_.push_back(i);
            coarse.push_back(in.freqs[i]);
        }
        coarseTrig_ = GridTrig(coarse);
        weightSum_ = std::accumulate(in.weight.begin(), in.weight.end(), 0.0);
        meanWeight_ = k_ > 0 ? weightSum_ / static_cast<double>(k_) : 0.0;
        gMin_ = PeqCodeGainDb(in.minGainCode);
        gMax_ = PeqCodeGainDb(in.maxGainCode);
        bound_.assign(k_, in.maxBoost);
        if (in.ceilingDb.size() == k_) {
            for (size_t i = 0; i < k_; ++i) {
                bound_[i] = std::min(bound_[i], in.ceilingDb[i]);
            }
        }
    }

    IirDesignResult Run();

private:
    // ---- Costs ----
    // The continuous search's: the weighted squared error plus a squared
    // hinge where the sum passes Max Boost.
    double Cost(const std::vector<double>& sum) const
    {
        double c = 0.0;
        for (size_t i = 0; i < k_; ++i) {
            const double e = sum[i] - in_.desiredDb[i];
            c += in_.weight[i] * e * e;
            const double over = sum[i] - bound_[i];
            if (over > 0.0) {
                c += kHingeWeight * meanWeight_ * over * over;
            }
        }
        return c;
    }
    // The codes': the weighted squared error, infinite beyond Max Boost.
    double CodeCost(const std::vector<double>& sum) const
    {
        double c = 0.0;
        for (size_t i = 0; i < k_; ++i) {
            const double e = sum[i] - in_.desiredDb[i];
            c += in_.weight[i] * e * e;
            if (sum[i] > bound_[i] + 1e-9) {
                return kInfinite;
            }
        }
        return c;
    }
    double Rms(double cost) const { return weightSum_ > 0.0 ? std::sqrt(cost / weightSum_) : 0.0; }
    bool WithinBoost(const std::vector<double>& sum) const
    {
        for (size_t i = 0; i < k_; ++i) {
            if (sum[i] > bound_[i] + 1e-9) {
                return false;
            }
        }
        return true;
    }

    // ---- The continuous search ----
    std::vector<double> SumOf(const std::vector<Theta>& bands) const
    {
        std::vector<double> s(k_, 0.0), curve;
        for (const Theta& t : bands) {
            CurveOf(SectionOf(t), trig_, curve);
            for (size_t i = 0; i < k_; ++i) {
                s[i] += curve[i];
            }
        }
        return s;
    }
    Theta Bounded(Theta t, double gainLo, double gainHi) const
    {
        t.u = std::clamp(t.u, bounds_.uLo, bounds_.uHi);
        t.g = std::clamp(t.g, gainLo, gainHi);
        t.v = std::clamp(t.v, bounds_.vLo, bounds_.vHi);
        return t;
    }
    // LM over the bands listed in `free`; the others and `held` (a sum of
    // curves from outside the set) stay as they are.
    void Refine(std::vector<Theta>& bands, const std::vector<size_t>& free, const std::vector<double>& held,
                int iterations, double gainLo, double gainHi);
    // The residual's lobe of largest weighted area, as a band.
    bool Seed(const std::vector<double>& sum, Theta& seed) const;
    // The bands a change at log2 f moves: all of them while they are few
    // (up to kJointBands), else the kJointBands nearest within an octave
    // (always the nearest one), which keeps a design of many bands from
    // growing with the cube of their number. Indices into bands.
    static std::vector<size_t> Neighbours(const std::vector<Theta>& bands, double u, size_t count)
    {
        std::vector<size_t> order(std::min(count, bands.size()));
        std::iota(order.begin(), order.end(), 0);
        if (order.size() <= kJointBands) {
            return order;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return std::fabs(bands[a].u - u) < std::fabs(bands[b].u - u); });
        std::vector<size_t> near;
        for (size_t i : order) {
            if (near.size() == kJointBands || (!near.empty() && std::fabs(bands[i].u - u) > 1.0)) {
                break;
            }
            near.push_back(i);
        }
        return near;
    }

    // ---- Codes ----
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
    bool Valid(const IirBandCode& c) const
    {
        return c.freq >= bounds_.fLo && c.freq <= bounds_.fHi && c.gain >= in_.minGainCode &&
               c.gain <= in_.maxGainCode && c.q >= 0 && c.q < kPeqQCodes && !NarrowBoost(c.gain, c.q);
    }
    IirBandCode Nearest(const Theta& t) const
    {
        IirBandCode c{std::clamp(static_cast<int>(std::lround(std::exp2(t.u))), bounds_.fLo, bounds_.fHi),
                      std::clamp(static_cast<int>(std::lround((t.g + 15.0) * 2.0)), in_.minGainCode, in_.maxGainCode),
                      PeqQCodeOf(QOf(t))};
        c.q = NarrowBoost(c.gain, c.q) ? BroadestBoostQCode() : c.q;
        return c;
    }
    // Codes for continuous bands: band by band, the others re-fitted
    // between; then the discrete local search and the pruning.
    std::vector<IirBandCode> Quantize(std::vector<Theta> bands, double& cost);
    // Single and paired code moves until none lowers the cost.
    void LocalSearch(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost);
    // Drops the bands that buy less than 0.02 dB RMS.
    void Prune(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost);
    // Drops pairs of bands within half an octave that fight each other
    // (their joint effect within +-1 dB, or small beside their gains): a
    // boost fighting a cut spends headroom for little a user would store.
    // True when one went.
    bool PruneCancelling(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost);
    bool Cancelled() const { return in_.cancel && in_.cancel->load(std::memory_order_relaxed); }

    static constexpr double kInfinite = std::numeric_limits<double>::infinity();
    static constexpr size_t kJointBands = 12;

    const IirDesignInput& in_;
    std::unordered_map<uint64_t, std::vector<double>> curves_;
    GridTrig trig_;
    size_t k_;
    std::vector<size_t> coarse_;  // every other point, for the continuous search
    GridTrig coarseTrig_{std::vector<double>{}};
    Bounds bounds_;
    double weightSum_ = 0.0, meanWeight_ = 0.0;
    double gMin_ = -15.0, gMax_ = 15.0;
    std::vector<double> bound_;  // the largest sum allowed at each point
};

void Designer::Refine(std::vector<Theta>& bands, const std::vector<size_t>& free, const std::vector<double>& held,
                      int iterations, double gainLo, double gainHi)
{
    if (free.empty() || iterations <= 0 || Cancelled()) {
        return;
    }
    // The continuous search runs on every other point: what it fits is
    // smoothed over 1/6 octave at least, and the codes are chosen on all.
    const std::vector<size_t>& at = coarse_;
    const size_t m = at.size();
    const GridTrig& trig = coarseTrig_;
    // What stays: the outside sum and the bands not free, once.
    std::vector<double> fixed(m), curve;
    for (size_t i = 0; i < m; ++i) {
        fixed[i] = held[at[i]];
    }
    std::vector<bool> isFree(bands.size(), false);
    for (size_t b : free) {
        isFree[b] = true;
    }
    for (size_t b = 0; b < bands.size(); ++b) {
        if (!isFree[b]) {
            CurveOf(SectionOf(bands[b]), trig, curve);
            for (size_t i = 0; i < m; ++i) {
                fixed[i] += curve[i];
            }
        }
    }
    const int np = static_cast<int>(free.size()) * 3;
    LmProblem p;
    p.params = np;
    // One residual a point: the weighted error, plus the hinge of the boost
    // bound where the sum passes it (there the error has the same sign, so
    // the two only add up).
    p.residuals = static_cast<int>(m);
    for (size_t f = 0; f < free.size(); ++f) {
        p.lower.insert(p.lower.end(), {bounds_.uLo, gainLo, bounds_.vLo});
        p.upper.insert(p.upper.end(), {bounds_.uHi, gainHi, bounds_.vHi});
    }
    std::vector<double> deriv(m * 3), sum(m), root(m), desired(m), bound(m);
    for (size_t i = 0; i < m; ++i) {
        root[i] = std::sqrt(in_.weight[at[i]]);
        desired[i] = in_.desiredDb[at[i]];
        bound[i] = bound_[at[i]];
    }
    const double hinge = std::sqrt(kHingeWeight * meanWeight_);
    // The free bands' sum in dB is the logarithm of the product of their
    // powers: one logarithm and one quotient a point, whatever their number.
    // The last point's sum is kept: LM asks for the Jacobian where it has
    // just evaluated.
    std::vector<double> num(m), den(m), lastX;
    const LmResiduals residuals = [&](const double* x, double* r, double* jac) {
        if (lastX.size() != static_cast<size_t>(np) || !std::equal(lastX.begin(), lastX.end(), x)) {
            std::fill(num.begin(), num.end(), 1.0);
            std::fill(den.begin(), den.end(), 1.0);
            const double* c1 = trig.c1.data();
            const double* c2 = trig.c2.data();
            for (size_t f = 0; f < free.size(); ++f) {
                const FilterSection s = SectionOf(Theta{x[3 * f], x[3 * f + 1], x[3 * f + 2]});
                if (s == FilterSection::Unity()) {
                    continue;
                }
                const PowerPolynomials q(s);
                for (size_t i = 0; i < m; ++i) {
                    num[i] *= q.n0 + q.n1 * c1[i] + q.n2 * c2[i];
                    den[i] *= q.d0 + q.d1 * c1[i] + q.d2 * c2[i];
                }
            }
            for (size_t i = 0; i < m; ++i) {
                sum[i] = num[i] / den[i];
            }
            PowersToDb(sum.data(), m);
            for (size_t i = 0; i < m; ++i) {
                sum[i] += fixed[i];
            }
            lastX.assign(x, x + np);
        }
        for (size_t i = 0; i < m; ++i) {
            const double over = sum[i] - bound[i];
            r[i] = root[i] * (sum[i] - desired[i]) + (over > 0.0 ? hinge * over : 0.0);
        }
        if (!jac) {
            return;
        }
        for (size_t f = 0; f < free.size(); ++f) {
            const Theta t{x[3 * f], x[3 * f + 1], x[3 * f + 2]};
            Derivatives(t, trig, deriv.data());
            for (size_t i = 0; i < m; ++i) {
                const double scale = root[i] + (sum[i] > bound[i] ? hinge : 0.0);
                double* row = jac + i * static_cast<size_t>(np) + 3 * f;
                row[0] = scale * deriv[i * 3];
                row[1] = scale * deriv[i * 3 + 1];
                row[2] = scale * deriv[i * 3 + 2];
            }
        }
    };
    std::vector<double> x;
    for (size_t b : free) {
        const Theta t = Bounded(bands[b], gainLo, gainHi);
        x.insert(x.end(), {t.u, t.g, t.v});
    }
    Minimize(p, residuals, x, iterations, in_.cancel);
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
            if (in_.weight[j] > 0.0 && (in_.weight[peak] == 0.0 || std::fabs(e[j]) > std::fabs(e[peak]))) {
                peak = j;
            }
            ++j;
        }
        if (area > bestArea && std::fabs(e[peak]) > 0.05) {
            bestArea = area;
            bestPeak = peak;
        }
        i = std::max(j, i + 1);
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
    // A lobe in the fade outside the range is met by a band at the range's
    // edge: no band's centre leaves the range.
    seed = Bounded({std::log2(in_.freqs[bestPeak]), peakValue, std::log2(q)}, -kSeedGainLimit, kSeedGainLimit);
    return true;
}

std::vector<IirBandCode> Designer::Quantize(std::vector<Theta> bands, double& costOut)
{
    // The code curves stay valid through one quantisation (references to
    // them are held); between two the cache is bounded.
    if (curves_.size() > 6000) {
        curves_.clear();
    }
    const size_t nb = bands.size();
    std::vector<std::vector<double>> continuous(nb);
    std::vector<double> sum(k_, 0.0);
    for (size_t b = 0; b < nb; ++b) {
        CurveOf(SectionOf(bands[b]), trig_, continuous[b]);
        for (size_t i = 0; i < k_; ++i) {
            sum[i] += continuous[b][i];
        }
    }
    // The band whose plain rounding costs most goes first: the others then
    // re-fit around its codes.
    std::vector<double> trial(k_);
    std::vector<double> sensitivity(nb);
    for (size_t b = 0; b < nb; ++b) {
        const std::vector<double>& c = CodeCurve(Nearest(bands[b]));
        for (size_t i = 0; i < k_; ++i) {
            trial[i] = sum[i] - continuous[b][i] + c[i];
        }
        sensitivity[b] = Cost(trial);
    }
    std::vector<size_t> order(nb);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sensitivity[a] > sensitivity[b]; });

    std::vector<IirBandCode> codes(nb);
    std::vector<bool> done(nb, false);
    std::vector<double> held(k_, 0.0);
    for (size_t step = 0; step < nb; ++step) {
        const size_t b = order[step];
        // The others as they stand: codes so far, continuous bands still free.
        std::vector<double> others(held);
        for (size_t o = 0; o < nb; ++o) {
            if (!done[o] && o != b) {
                for (size_t i = 0; i < k_; ++i) {
                    others[i] += continuous[o][i];
                }
            }
        }
        // Its neighbourhood in code space: whole hertz within 2 %, the gain
        // codes either side, the Q code and its neighbours.
        const double f = std::exp2(bands[b].u);
        const double gCode = (std::clamp(bands[b].g, gMin_, gMax_) + 15.0) * 2.0;
        const int q0 = PeqQCodeOf(QOf(bands[b]));
        std::vector<int> freqs;
        for (double r : {-0.02, -0.01, -0.005, 0.0, 0.005, 0.01, 0.02}) {
            freqs.push_back(static_cast<int>(std::lround(f * (1.0 + r))));
        }
        for (int d : {-2, -1, 1, 2}) {
            freqs.push_back(static_cast<int>(std::lround(f)) + d);
        }
        std::sort(freqs.begin(), freqs.end());
        freqs.erase(std::unique(freqs.begin(), freqs.end()), freqs.end());
        double best = kInfinite, bestHinged = kInfinite;
        IirBandCode pick = Nearest(bands[b]), pickHinged = pick;
        for (int fc : freqs) {
            for (int gc : {static_cast<int>(std::floor(gCode)), static_cast<int>(std::ceil(gCode))}) {
                for (int qc : {q0 - 1, q0, q0 + 1}) {
                    const IirBandCode c{fc, gc, qc};
                    if (!Valid(c)) {
                        continue;
                    }
                    const std::vector<double>& curve = CodeCurve(c);
                    for (size_t i = 0; i < k_; ++i) {
                        trial[i] = others[i] + curve[i];
                    }
                    // Within the bound if any candidate is; the bands still
                    // free can yet make room, so the hinge decides otherwise.
                    const double hinged = Cost(trial);
                    if (hinged < bestHinged) {
                        bestHinged = hinged;
                        pickHinged = c;
                    }
                    if (WithinBoost(trial) && hinged < best) {
                        best = hinged;
                        pick = c;
                    }
                }
            }
        }
        codes[b] = best < kInfinite ? pick : pickHinged;
        done[b] = true;
        const std::vector<double>& chosen = CodeCurve(codes[b]);
        for (size_t i = 0; i < k_; ++i) {
            held[i] += chosen[i];
        }
        std::vector<size_t> free;
        for (size_t o = 0; o < nb; ++o) {
            if (!done[o]) {
                free.push_back(o);
            }
        }
        if (!free.empty()) {
            std::vector<Theta> rest;
            for (size_t o : free) {
                rest.push_back(bands[o]);
            }
            // The codes just chosen move the bands that overlap them.
            const std::vector<size_t> near = Neighbours(rest, std::log2(static_cast<double>(codes[b].freq)), rest.size());
            Refine(rest, near, held, 5, gMin_, gMax_);
            for (size_t r : near) {
                bands[free[r]] = rest[r];
                CurveOf(SectionOf(rest[r]), trig_, continuous[free[r]]);
            }
        }
    }
    sum = held;
    double cost = CodeCost(sum);
    if (cost == kInfinite) {
        // Still beyond the bound: the band lifting the worst point most
        // steps its gain down until the sum fits.
        for (int guard = 0; guard < 200 && cost == kInfinite; ++guard) {
            size_t worst = 0;
            for (size_t i = 1; i < k_; ++i) {
                worst = sum[i] - bound_[i] > sum[worst] - bound_[worst] ? i : worst;
            }
            size_t culprit = 0;
            for (size_t b = 1; b < nb; ++b) {
                culprit = CodeCurve(codes[b])[worst] > CodeCurve(codes[culprit])[worst] ? b : culprit;
            }
            IirBandCode lower = codes[culprit];
            lower.gain = std::max(lower.gain - 1, in_.minGainCode);
            if (lower == codes[culprit]) {
                break;
            }
            const std::vector<double>& before = CodeCurve(codes[culprit]);
            const std::vector<double>& after = CodeCurve(lower);
            for (size_t i = 0; i < k_; ++i) {
                sum[i] += after[i] - before[i];
            }
            codes[culprit] = lower;
            cost = CodeCost(sum);
        }
    }
    if (cost < kInfinite) {
        LocalSearch(codes, sum, cost);
        Prune(codes, sum, cost);
        while (PruneCancelling(codes, sum, cost) && !Cancelled()) {
            LocalSearch(codes, sum, cost);
            Prune(codes, sum, cost);
        }
    }
    costOut = cost;
    return codes;
}

void Designer::LocalSearch(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost)
{
    const size_t nb = codes.size();
    std::vector<const std::vector<double>*> curves(nb);
    for (size_t b = 0; b < nb; ++b) {
        curves[b] = &CodeCurve(codes[b]);
    }
    auto freqStep = [](int f) { return std::max(1, static_cast<int>(std::lround(f * 0.004))); };
    // The cost with some bands' curves swapped, in one pass and without
    // writing the sum it would give.
    auto costWith = [&](size_t a, const std::vector<double>& ca, size_t b, const std::vector<double>* cb) {
        const double* s = sum.data();
        const double* oa = curves[a]->data();
        const double* na = ca.data();
        const double* ob = cb ? curves[b]->data() : nullptr;
        const double* nbp = cb ? cb->data() : nullptr;
        const double* d = in_.desiredDb.data();
        const double* w = in_.weight.data();
        const double* top = bound_.data();
        double c = 0.0, over = -kInfinite;
        for (size_t i = 0; i < k_; ++i) {
            double v = s[i] - oa[i] + na[i];
            if (cb) {
                v += nbp[i] - ob[i];
            }
            const double e = v - d[i];
            c += w[i] * e * e;
            over = std::max(over, v - top[i]);
        }
        return over > 1e-9 ? kInfinite : c;
    };
    auto apply = [&](size_t b, const IirBandCode& c) {
        const std::vector<double>& nc = CodeCurve(c);
        for (size_t i = 0; i < k_; ++i) {
            sum[i] += nc[i] - (*curves[b])[i];
        }
        curves[b] = &nc;
        codes[b] = c;
    };
    // A band is looked at again only when it or a band it overlaps (within
    // an octave) has moved since: the others' best moves are still no gain.
    auto overlap = [&](size_t a, size_t b) {
        return std::fabs(std::log2(static_cast<double>(codes[a].freq) / codes[b].freq)) <= 1.0;
    };
    std::vector<bool> dirty(nb, true);
    auto moved = [&](size_t b) {
        for (size_t o = 0; o < nb; ++o) {
            if (o == b || overlap(o, b)) {
                dirty[o] = true;
            }
        }
    };
    for (int sweep = 0; sweep < 30 && !Cancelled(); ++sweep) {
        const std::vector<bool> look = dirty;
        if (std::none_of(look.begin(), look.end(), [](bool d) { return d; })) {
            break;
        }
        std::fill(dirty.begin(), dirty.end(), false);
        for (size_t b = 0; b < nb; ++b) {
            if (!look[b]) {
                continue;
            }
            const IirBandCode c0 = codes[b];
            const int step = freqStep(c0.freq);
            std::array<IirBandCode, 16> moves;
            size_t count = 0;
            for (int d : {-2, -1, 1, 2}) {
                moves[count++] = {c0.freq + d * step, c0.gain, c0.q};
                moves[count++] = {c0.freq, c0.gain + d, c0.q};
                moves[count++] = {c0.freq, c0.gain, c0.q + d};
            }
            // Gain and Q together: the bell's Q depends on its gain.
            for (int dg : {-1, 1}) {
                for (int dq : {-1, 1}) {
                    moves[count++] = {c0.freq, c0.gain + dg, c0.q + dq};
                }
            }
            double bestCost = cost;
            IirBandCode best = c0;
            for (const IirBandCode& m : moves) {
                if (!Valid(m)) {
                    continue;
                }
                const double c = costWith(b, CodeCurve(m), b, nullptr);
                if (c < bestCost) {
                    bestCost = c;
                    best = m;
                }
            }
            if (bestCost < cost - 1e-12) {
                apply(b, best);
                cost = bestCost;
                moved(b);
            }
        }
        // Overlapping pairs move together.
        for (size_t a = 0; a < nb; ++a) {
            for (size_t b = a + 1; b < nb; ++b) {
                if (!(look[a] || look[b]) || !overlap(a, b)) {
                    continue;
                }
                for (int kind = 0; kind < 2; ++kind) {
                    for (int da : {-1, 1}) {
                        for (int db : {-1, 1}) {
                            IirBandCode ca = codes[a], cb = codes[b];
                            if (kind == 0) {
                                ca.gain += da;
                                cb.gain += db;
                            } else {
                                ca.freq += da * freqStep(ca.freq);
                                cb.freq += db * freqStep(cb.freq);
                            }
                            if (!Valid(ca) || !Valid(cb)) {
                                continue;
                            }
                            const std::vector<double>& curveA = CodeCurve(ca);
                            const std::vector<double>& curveB = CodeCurve(cb);
                            const double c = costWith(a, curveA, b, &curveB);
                            if (c < cost - 1e-12) {
                                apply(a, ca);
                                apply(b, cb);
                                cost = c;
                                moved(a);
                                moved(b);
                            }
                        }
                    }
                }
            }
        }
    }
}

void Designer::Prune(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost)
{
    std::vector<double> trial(k_);
    for (;;) {
        size_t drop = codes.size();
        double dropCost = 0.0;
        const double rms = Rms(cost);
        for (size_t b = 0; b < codes.size(); ++b) {
            const std::vector<double>& curve = CodeCurve(codes[b]);
            for (size_t i = 0; i < k_; ++i) {
                trial[i] = sum[i] - curve[i];
            }
            const double c = CodeCost(trial);
            const bool flat = PeqCodeGainDb(codes[b].gain) == 0.0;
            if (c < kInfinite && (flat || Rms(c) - rms < 0.02) && (drop == codes.size() || c < dropCost)) {
                drop = b;
                dropCost = c;
            }
        }
        if (drop == codes.size()) {
            break;
        }
        const std::vector<double>& curve = CodeCurve(codes[drop]);
        for (size_t i = 0; i < k_; ++i) {
            sum[i] -= curve[i];
        }
        codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(drop));
        cost = dropCost;
    }
}

bool Designer::PruneCancelling(std::vector<IirBandCode>& codes, std::vector<double>& sum, double& cost)
{
    for (size_t a = 0; a < codes.size(); ++a) {
        for (size_t b = a + 1; b < codes.size(); ++b) {
            const int ga = codes[a].gain - 30, gb = codes[b].gain - 30;
            if (!(ga * gb < 0) || std::fabs(std::log2(static_cast<double>(codes[a].freq) / codes[b].freq)) > 0.5) {
                continue;
            }
            const std::vector<double>& ca = CodeCurve(codes[a]);
            const std::vector<double>& cb = CodeCurve(codes[b]);
            // What the pair does to the response against the headroom it
            // spends: within +-1 dB, or less than a share of the smaller gain.
            double joint = 0.0;
            for (size_t i = 0; i < k_; ++i) {
                joint = std::max(joint, std::fabs(ca[i] + cb[i]));
            }
            const double smaller = 0.5 * std::min(std::abs(ga), std::abs(gb));  // dB: codes are half dB
            if (!(joint <= 1.0 || joint < kFightShare * smaller)) {
                continue;
            }
            // The pair goes; one band drawing what it did together takes
            // its place where that fits better than none: at the joint
            // effect's extreme, its depth, the Q that fits best.
            std::vector<double> trial(sum);
            size_t extreme = 0;
            for (size_t i = 0; i < k_; ++i) {
                trial[i] -= ca[i] + cb[i];
                extreme = std::fabs(ca[i] + cb[i]) > std::fabs(ca[extreme] + cb[extreme]) ? i : extreme;
            }
            double c = CodeCost(trial);
            const double depth = ca[extreme] + cb[extreme];
            IirBandCode single{static_cast<int>(std::lround(in_.freqs[extreme])),
                               std::clamp(static_cast<int>(std::lround((depth + 15.0) * 2.0)), in_.minGainCode,
                                          in_.maxGainCode),
                               0};
            bool replace = false;
            std::vector<double> with(k_);
            for (int q = 0; q < kPeqQCodes && single.gain != 30; ++q) {
                const IirBandCode cand{single.freq, single.gain, q};
                if (!Valid(cand)) {
                    continue;
                }
                const std::vector<double>& curve = CodeCurve(cand);
                for (size_t i = 0; i < k_; ++i) {
                    with[i] = trial[i] + curve[i];
                }
                const double cc = CodeCost(with);
                if (cc < c) {
                    c = cc;
                    single.q = q;
                    replace = true;
                }
            }
            if (c == kInfinite) {
                continue;
            }
            codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(b));
            codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(a));
            if (replace) {
                const std::vector<double>& curve = CodeCurve(single);
                for (size_t i = 0; i < k_; ++i) {
                    trial[i] += curve[i];
                }
                codes.push_back(single);
            }
            sum = trial;
            cost = c;
            return true;
        }
    }
    return false;
}

IirDesignResult Designer::Run()
{
    IirDesignResult out;
    const int count = std::clamp(in_.count, 0, kMaxIirBands);
    const std::vector<double> zero(k_, 0.0);
    double bestCost = CodeCost(zero);
    std::vector<IirBandCode> best;
    double continuousCost = bestCost;

    const bool warm = !in_.warmStart.empty() && in_.warmStart.size() <= static_cast<size_t>(count) &&
                      std::all_of(in_.warmStart.begin(), in_.warmStart.end(), [&](const IirBandCode& c) { return Valid(c); });
    if (warm) {
        // An edit of the wanted curve: the previous design, re-fitted and
        // searched again, is where the new one lies.
        std::vector<IirBandCode> previous = in_.warmStart;
        std::vector<double> sum(k_, 0.0);
        std::vector<Theta> bands;
        for (const IirBandCode& c : previous) {
            const std::vector<double>& curve = CodeCurve(c);
            for (size_t i = 0; i < k_; ++i) {
                sum[i] += curve[i];
            }
            bands.push_back({std::log2(static_cast<double>(c.freq)), PeqCodeGainDb(c.gain), std::log2(PeqCodeQ(c.q))});
        }
        const double previousCost = CodeCost(sum);
        if (previousCost < bestCost) {
            bestCost = previousCost;
            best = previous;
        }
        std::vector<size_t> all(bands.size());
        std::iota(all.begin(), all.end(), 0);
        Refine(bands, all, zero, 10, gMin_, gMax_);
        continuousCost = Cost(SumOf(bands));
        // What the edit added may lie where no band is: the band that buys
        // least moves to the residual's largest lobe, while that helps (or
        // a band is added while the count allows).
        for (int move = 0; move < 3 && !bands.empty() && !Cancelled(); ++move) {
            std::vector<Theta> trial = bands;
            if (trial.size() >= static_cast<size_t>(count)) {
                const std::vector<double> sum = SumOf(trial);
                std::vector<double> curve, without(k_);
                size_t weakest = 0;
                double weakestCost = kInfinite;
                for (size_t b = 0; b < trial.size(); ++b) {
                    CurveOf(SectionOf(trial[b]), trig_, curve);
                    for (size_t i = 0; i < k_; ++i) {
                        without[i] = sum[i] - curve[i];
                    }
                    const double c = Cost(without);
                    if (c < weakestCost) {
                        weakestCost = c;
                        weakest = b;
                    }
                }
                trial.erase(trial.begin() + static_cast<std::ptrdiff_t>(weakest));
            }
            Theta seed;
            if (!Seed(SumOf(trial), seed)) {
                break;
            }
            trial.push_back(seed);
            Refine(trial, {trial.size() - 1}, zero, 8, -kSeedGainLimit, kSeedGainLimit);
            all.resize(trial.size());
            std::iota(all.begin(), all.end(), 0);
            Refine(trial, all, zero, 8, gMin_, gMax_);
            const double trialCost = Cost(SumOf(trial));
            if (!(trialCost < continuousCost)) {
                break;
            }
            bands = trial;
            continuousCost = trialCost;
        }
        double cost = 0.0;
        std::vector<IirBandCode> codes = Quantize(bands, cost);
        if (cost < bestCost) {
            bestCost = cost;
            best = codes;
        }
    } else {
        // Four chains of greedy seeds, each refined jointly after every
        // addition; the chains differ in how they perturb their seeds, so
        // they settle in different minima. At every count the best chain
        // is quantised, and the best codes of any count are kept, so more
        // bands never fit worse.
        constexpr int kChains = 4;
        std::vector<std::vector<Theta>> chains(kChains);
        std::vector<bool> growing(kChains, true);
        double lastQuantised = kInfinite;
        for (int k = 0; k < count && !Cancelled(); ++k) {
            int bestChain = -1;
            double bestChainCost = kInfinite;
            for (int c = 0; c < kChains; ++c) {
                if (!growing[static_cast<size_t>(c)]) {
                    continue;
                }
                std::vector<Theta>& chain = chains[static_cast<size_t>(c)];
                Theta seed;
                if (!Seed(SumOf(chain), seed)) {
                    growing[static_cast<size_t>(c)] = false;
                    continue;
                }
                if (c == 1) {
                    seed.v -= 0.5;
                } else if (c == 2) {
                    seed.v += 0.5;
                } else if (c == 3) {
                    seed.u += (k % 2 == 0 ? 1.0 : -1.0) / 24.0;
                    seed.g *= 0.75;
                }
                chain.push_back(Bounded(seed, -kSeedGainLimit, kSeedGainLimit));
                // The new band alone, with room beyond the device's gain
                // range so its Q comes out right; then every band within
                // the range.
                Refine(chain, {chain.size() - 1}, zero, 10, -kSeedGainLimit, kSeedGainLimit);
                Refine(chain, Neighbours(chain, chain.back().u, chain.size()), zero, 12, gMin_, gMax_);
                const double cost = Cost(SumOf(chain));
                if (cost < bestChainCost) {
                    bestChainCost = cost;
                    bestChain = c;
                }
            }
            if (bestChain < 0) {
                break;
            }
            // Beyond the first bands a count is quantised only once the
            // continuous fit has gained a tenth since the last one that was:
            // many bands would otherwise cost a quantisation each for very
            // little. The rule looks back only, so more bands never fit worse.
            if (k + 1 > static_cast<int>(kJointBands) && !(bestChainCost < 0.9 * lastQuantised)) {
                continue;
            }
            lastQuantised = bestChainCost;
            double cost = 0.0;
            std::vector<IirBandCode> codes = Quantize(chains[static_cast<size_t>(bestChain)], cost);
            if (cost < bestCost) {
                bestCost = cost;
                best = codes;
                continuousCost = bestChainCost;
            }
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
        !AllFinite(in.weight) || !std::isfinite(in.maxBoost) || in.minGainCode > in.maxGainCode ||
        (!in.ceilingDb.empty() && (in.ceilingDb.size() != k || !AllFinite(in.ceilingDb)))) {
        return {};
    }
    // Points more than an octave from any that is weighed only cost time:
    // the bands stay inside the range, and the final check of the bound is
    // made on a grid of its own.
    double lo = 0.0, hi = 0.0;
    for (size_t i = 0; i < k; ++i) {
        if (in.weight[i] > 0.0) {
            lo = lo > 0.0 ? std::min(lo, in.freqs[i]) : in.freqs[i];
            hi = std::max(hi, in.freqs[i]);
        }
    }
    const bool ceiling = in.ceilingDb.size() == k;
    IirDesignInput near;
    for (size_t i = 0; i < k; ++i) {
        if (in.freqs[i] >= lo / 2.0 && in.freqs[i] <= hi * 2.0) {
            near.freqs.push_back(in.freqs[i]);
            near.desiredDb.push_back(in.desiredDb[i]);
            near.weight.push_back(in.weight[i]);
            if (ceiling) {
                near.ceilingDb.push_back(in.ceilingDb[i]);
            }
        }
    }
    if (!(hi > 0.0) || near.freqs.size() == k) {
        Designer d(in);
        return d.Run();
    }
    near.maxBoost = in.maxBoost;
    near.count = in.count;
    near.minFreq = in.minFreq;
    near.maxFreq = in.maxFreq;
    near.minGainCode = in.minGainCode;
    near.maxGainCode = in.maxGainCode;
    near.warmStart = in.warmStart;
    near.cancel = in.cancel;
    Designer d(near);
    return d.Run();
}

} // namespace olvo::aeq
