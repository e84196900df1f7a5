/*
 * Builds baseline equaliser designs by plainer methods, together with measures for scoring
 * designs. B1 seeds bell bands greedily at the residual's largest weighted lobe and refines them
 * by Levenberg–Marquardt. B2 adds a converged SLSQP fit under the Max Boost ceiling. B4 runs that
 * fit from several jittered starts, then searches neighbouring device codes. All three trim the
 * grid with NearTheRange first and turn bands into codes with Round. B3 makes FIR taps by
 * regularised inversion on a dense FFT grid, B5 by solving weighted least-squares normal
 * equations, and ResidualRms and PreRingingDb score the results.
 */
#include "aeq/synth/Baselines.h"

#include "aeq/CorrectionRange.h"
#include "aeq/DeviceBell.h"
#include "aeq/Levenberg.h"
#include "aeq/RealFft.h"
#include "aeq/SpectrumMath.h"
#include "device/Quantizers.h"

#include <Eigen/Dense>
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

namespace olvo::aeq::synth {

namespace {

// SLSQP runs until the relative change of its cost is below 1e-9; this many
// evaluations stop only a search that never settles.
constexpr int kConvergedEvaluations = 5000;

// The broadest boost the rule allows: the Q of the table's code nearest 4.
double BroadBoostQ() { return PeqCodeQ(PeqQCodeOf(4.0)); }

// A bell band in the form the fitters move; the defaults give 2^10 = 1024 Hz, 0 dB and Q 2^0 = 1.
struct Band {
    double u = 10.0, g = 0.0, v = 0.0;  // log2 f, dB, log2 Q
    // Under the broad-boost rule a band with a positive gain is no narrower
    // than BroadBoostQ(): its Q is read as that whenever it is higher.
    bool broad = false;
    // Example: broad, g = +3 and v = 3 (Q 8) reads as min(8, BroadBoostQ()); a cut or a 0 dB band
    // keeps 2^v.
    double Q() const { return broad && g > 0.0 ? std::min(std::exp2(v), BroadBoostQ()) : std::exp2(v); }
};

// The dB curve of one band alone, from zeros; the fitters difference it to get derivatives.
std::vector<double> CurveOf(const Band& b, const GridTrig& trig)
{
    std::vector<double> out(trig.size(), 0.0);
    AddSectionDb(BellBand(std::exp2(b.u), b.Q(), b.g), trig, out);
    return out;
}

// Bell sections in cascade add in dB, so this is the whole response in dB.
std::vector<double> SumOf(const std::vector<Band>& bands, const GridTrig& trig)
{
    std::vector<double> s(trig.size(), 0.0);
    for (const Band& b : bands) {
        AddSectionDb(BellBand(std::exp2(b.u), b.Q(), b.g), trig, s);
    }
    return s;
}

// The largest weighted lobe of the residual, as a band.
bool GreedySeed(const IirDesignInput& in, const std::vector<double>& sum, double gainLimit, Band& seed)
{
    const size_t k = in.freqs.size();
    std::vector<double> e(k);
    for (size_t i = 0; i < k; ++i) {
        // e is what the bands so far still leave to correct.
        e[i] = in.desiredDb[i] - sum[i];
    }
    double bestArea = 0.0;
    size_t bestPeak = 0;
    // Splits e into runs of one sign (a zero counts with the negatives, as pos tests e > 0) and
    // scores each run by its weighted area.
    for (size_t i = 0; i < k;) {
        const bool pos = e[i] > 0.0;
        size_t j = i, peak = i;
        double area = 0.0;
        while (j < k && (e[j] > 0.0) == pos) {
            area += in.weight[j] * std::fabs(e[j]);
            if (std::fabs(e[j]) > std::fabs(e[peak])) {
                peak = j;
            }
            ++j;
        }
        // A run whose largest error is 0.05 dB or less is never chosen, so once the residual is
        // that small everywhere, false is returned and the greedy loops stop.
        if (area > bestArea && std::fabs(e[peak]) > 0.05) {
            bestArea = area;
            bestPeak = peak;
        }
        i = j;
    }
    if (bestArea <= 0.0) {
        return false;
    }
    size_t a = bestPeak, b = bestPeak;
    const double pv = e[bestPeak];
    // Widens from the peak while the residual keeps its sign and stays at least half the peak: the
    // lobe's half-height span.
    while (a > 0 && e[a - 1] * pv > 0.0 && std::fabs(e[a - 1]) >= std::fabs(pv) / 2.0) {
        --a;
    }
    while (b + 1 < k && e[b + 1] * pv > 0.0 && std::fabs(e[b + 1]) >= std::fabs(pv) / 2.0) {
        ++b;
    }
    // Span in octaves, at least 1/48 octave, so a lobe of a single point still gives a finite Q.
    const double bw = std::max(std::log2(in.freqs[b] / in.freqs[a]), 1.0 / 48.0);
    seed.u = std::log2(std::clamp(in.freqs[bestPeak], in.minFreq, in.maxFreq));
    seed.g = std::clamp(pv, -gainLimit, gainLimit);
    // Q from a width of N octaves is sqrt(2^N)/(2^N − 1): one octave gives 1.414, two give 0.667;
    // the clamp matches the fitters' Q bounds.
    seed.v = std::log2(std::clamp(std::sqrt(std::exp2(bw)) / (std::exp2(bw) - 1.0), 0.4, 128.0));
    return true;
}

// LM on the chosen parameters of the chosen bands (finite differences).
void Fit(const IirDesignInput& in, const GridTrig& trig, std::vector<Band>& bands, const std::vector<size_t>& which,
         bool gainsOnly, double gainLimit, int iterations)
{
    const size_t k = in.freqs.size();
    // One parameter per band when only gains move, otherwise three in the order u, g, v, which
    // unpack and the bounds below rely on.
    const int per = gainsOnly ? 1 : 3;
    LmProblem p;
    p.params = static_cast<int>(which.size()) * per;
    p.residuals = static_cast<int>(k);
    for (size_t w = 0; w < which.size(); ++w) {
        if (gainsOnly) {
            p.lower.push_back(-gainLimit);
            p.upper.push_back(gainLimit);
        } else {
            // Bounds in the same log form: centre within minFreq..maxFreq and Q within 0.4..128.
            p.lower.insert(p.lower.end(), {std::log2(in.minFreq), -gainLimit, std::log2(0.4)});
            p.upper.insert(p.upper.end(), {std::log2(in.maxFreq), gainLimit, std::log2(128.0)});
        }
    }
    auto unpack = [&](const double* x, std::vector<Band>& b) {
        for (size_t w = 0; w < which.size(); ++w) {
            Band& band = b[which[w]];
            if (gainsOnly) {
                band.g = x[w];
            } else {
                band.u = x[3 * w];
                band.g = x[3 * w + 1];
                band.v = x[3 * w + 2];
            }
        }
    };
    const LmResiduals residuals = [&](const double* x, double* r, double* jac) {
        std::vector<Band> b = bands;
        unpack(x, b);
        const std::vector<double> s = SumOf(b, trig);
        for (size_t i = 0; i < k; ++i) {
            // Scaling by sqrt(weight) makes LM's sum of squares the weighted squared error.
            r[i] = std::sqrt(in.weight[i]) * (s[i] - in.desiredDb[i]);
        }
        if (!jac) {
            return;
        }
        std::vector<double> xp(x, x + p.params);
        for (int j = 0; j < p.params; ++j) {
            const size_t band = which[static_cast<size_t>(j / per)];
            // Only band j/per changes when parameter j moves, so the difference of its own curve
            // equals the difference of the whole sum.
            const std::vector<double> before = CurveOf(b[band], trig);
            const double h = 1e-5;
            xp[static_cast<size_t>(j)] += h;
            std::vector<Band> bp = b;
            unpack(xp.data(), bp);
            const std::vector<double> after = CurveOf(bp[band], trig);
            // Puts the coordinate back before the next parameter is stepped.
            xp[static_cast<size_t>(j)] -= h;
            for (size_t i = 0; i < k; ++i) {
                // The Jacobian is row-major: residual i by parameter j.
                jac[i * static_cast<size_t>(p.params) + static_cast<size_t>(j)] =
                    std::sqrt(in.weight[i]) * (after[i] - before[i]) / h;
            }
        }
    };
    std::vector<double> x;
    for (size_t w : which) {
        const Band& b = bands[w];
        if (gainsOnly) {
            x.push_back(b.g);
        } else {
            x.insert(x.end(), {b.u, b.g, b.v});
        }
    }
    // Minimize updates x in place; unpack then writes it back to the chosen bands only, and the
    // others keep their values.
    Minimize(p, residuals, x, iterations);
    unpack(x.data(), bands);
}

std::vector<IirBandCode> Round(const std::vector<Band>& bands)
{
    std::vector<IirBandCode> out;
    for (const Band& b : bands) {
        IirBandCode c;
        // Rounded to whole hertz and held to 20..20000; the Q goes through Band::Q, so the
        // broad-boost cap applies before quantising.
        c.freq = std::clamp(static_cast<int>(std::lround(std::exp2(b.u))), 20, 20000);  // within the range already
        c.gain = QuantizePeqGain(b.g);
        c.q = PeqQCodeOf(b.Q());
        out.push_back(c);
    }
    return out;
}

// SLSQP over (log2 f, Q, gain) of every band, within the device's bounds,
// minimising the weighted squared error, with the bands' sum held at or
// below Max Boost at every point. Gradients by differences of one band's
// curve at a time.
class SlsqpFit {
public:
    // Keeps references to in and trig, which therefore have to outlive the object.
    SlsqpFit(const IirDesignInput& in, const GridTrig& trig, bool broad) : in_(in), trig_(trig), broad_(broad)
    {
        weightSum_ = std::accumulate(in.weight.begin(), in.weight.end(), 0.0);
    }

    double Run(std::vector<Band>& bands, int maxEval)
    {
        // Three variables per band; with no bands there is nothing to fit and the cost is 0.
        const unsigned n = static_cast<unsigned>(bands.size() * 3);
        if (n == 0) {
            return 0.0;
        }
        nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, n);
        std::vector<double> lo, hi, x;
        for (const Band& b : bands) {
            // Unlike Band, the optimiser's vector is (log2 f, Q, gain), with Q linear in 0.4..128
            // and gain within ±15 dB; each start is clamped into these bounds.
            lo.insert(lo.end(), {std::log2(in_.minFreq), 0.4, -15.0});
            hi.insert(hi.end(), {std::log2(in_.maxFreq), 128.0, 15.0});
            x.insert(x.end(), {std::clamp(b.u, lo[lo.size() - 3], hi[hi.size() - 3]),
                               std::clamp(std::exp2(b.v), 0.4, 128.0), std::clamp(b.g, -15.0, 15.0)});
        }
        nlopt_set_lower_bounds(opt, lo.data());
        nlopt_set_upper_bounds(opt, hi.data());
        nlopt_set_min_objective(opt, &SlsqpFit::Objective, this);
        const std::vector<double> tol(in_.freqs.size(), 1e-6);
        // One constraint per grid point, sum − maxBoost ≤ 0, each with tolerance 1e-6.
        nlopt_add_inequality_mconstraint(opt, static_cast<unsigned>(in_.freqs.size()), &SlsqpFit::Boost, this,
                                         tol.data());
        nlopt_set_ftol_rel(opt, 1e-9);
        nlopt_set_maxeval(opt, maxEval);
        double f = 0.0;
        nlopt_optimize(opt, x.data(), &f);
        nlopt_destroy(opt);
        for (size_t i = 0; i < bands.size(); ++i) {
            // Back to Band's aggregate order u, g, v, broad, with v = log2 Q.
            bands[i] = Band{x[3 * i], x[3 * i + 2], std::log2(x[3 * i + 1]), broad_};
        }
        return f;
    }

private:
    // The bands' curves and their derivatives at x, computed once per x.
    void At(const double* x, unsigned n)
    {
        // The objective and the constraints are called at the same x, so curves, sum and
        // derivatives are rebuilt only when x changes.
        if (x_.size() == n && std::equal(x_.begin(), x_.end(), x)) {
            return;
        }
        x_.assign(x, x + n);
        const size_t nb = n / 3, k = in_.freqs.size();
        sum_.assign(k, 0.0);
        curves_.assign(nb, {});
        deriv_.assign(n, {});
        for (size_t b = 0; b < nb; ++b) {
            curves_[b] = CurveOf(Band{x[3 * b], x[3 * b + 2], std::log2(x[3 * b + 1]), broad_}, trig_);
            for (size_t i = 0; i < k; ++i) {
                sum_[i] += curves_[b][i];
            }
        }
        for (unsigned j = 0; j < n; ++j) {
            const size_t b = j / 3;
            std::vector<double> xp(x + 3 * b, x + 3 * b + 3);
            // Forward step of 1e-6 relative to the coordinate, and never below 1e-6.
            const double h = 1e-6 * std::max(1.0, std::fabs(xp[j % 3]));
            xp[j % 3] += h;
            const std::vector<double> after = CurveOf(Band{xp[0], xp[2], std::log2(xp[1]), broad_}, trig_);
            deriv_[j].resize(k);
            for (size_t i = 0; i < k; ++i) {
                deriv_[j][i] = (after[i] - curves_[b][i]) / h;
            }
        }
    }

    // Cost and gradient are divided by the weight sum, so the value is a weighted mean squared
    // error in dB²; B2 takes its square root.
    static double Objective(unsigned n, const double* x, double* grad, void* data)
    {
        auto* self = static_cast<SlsqpFit*>(data);
        self->At(x, n);
        const IirDesignInput& in = self->in_;
        double f = 0.0;
        for (size_t i = 0; i < self->sum_.size(); ++i) {
            const double e = self->sum_[i] - in.desiredDb[i];
            f += in.weight[i] * e * e;
        }
        if (grad) {
            for (unsigned j = 0; j < n; ++j) {
                double g = 0.0;
                for (size_t i = 0; i < self->sum_.size(); ++i) {
                    g += 2.0 * in.weight[i] * (self->sum_[i] - in.desiredDb[i]) * self->deriv_[j][i];
                }
                grad[j] = g / self->weightSum_;
            }
        }
        return f / self->weightSum_;
    }

    // m is the number of grid points; row i of the gradient holds d sum_i / d x_j for every
    // variable j.
    static void Boost(unsigned m, double* result, unsigned n, const double* x, double* grad, void* data)
    {
        auto* self = static_cast<SlsqpFit*>(data);
        self->At(x, n);
        for (unsigned i = 0; i < m; ++i) {
            result[i] = self->sum_[i] - self->in_.maxBoost;
            if (grad) {
                for (unsigned j = 0; j < n; ++j) {
                    grad[i * n + j] = self->deriv_[j][i];
                }
            }
        }
    }

    const IirDesignInput& in_;
    const GridTrig& trig_;
    bool broad_ = false;
    // Replaced by the constructor with the sum of the weights.
    double weightSum_ = 1.0;
    std::vector<double> x_, sum_;
    std::vector<std::vector<double>> curves_, deriv_;
};

// Weighted squared error of codes against the problem; infinite where their
// sum passes Max Boost.
double CodeCost(const IirDesignInput& in, const std::vector<std::vector<double>>& curves)
{
    double c = 0.0;
    for (size_t i = 0; i < in.freqs.size(); ++i) {
        double s = 0.0;
        for (const auto& curve : curves) {
            s += curve[i];
        }
        // The 1e-9 slack lets a sum exactly at Max Boost pass.
        if (s > in.maxBoost + 1e-9) {
            return std::numeric_limits<double>::infinity();
        }
        const double e = s - in.desiredDb[i];
        c += in.weight[i] * e * e;
    }
    return c;
}

// The problem on the points within an octave of any that is weighed: the
// bands stay inside the range, so the points further off only cost time.
IirDesignInput NearTheRange(const IirDesignInput& in)
{
    // lo = 0 stands for unset until the first weighted point; lo and hi end as the lowest and
    // highest weighted frequencies.
    double lo = 0.0, hi = 0.0;
    for (size_t i = 0; i < in.freqs.size(); ++i) {
        if (in.weight[i] > 0.0) {
            lo = lo > 0.0 ? std::min(lo, in.freqs[i]) : in.freqs[i];
            hi = std::max(hi, in.freqs[i]);
        }
    }
    IirDesignInput near = in;
    near.freqs.clear();
    near.desiredDb.clear();
    near.weight.clear();
    for (size_t i = 0; i < in.freqs.size(); ++i) {
        // Example: weighted points spanning 40..8000 Hz keep the points from 20 to 16000 Hz; with
        // no weighted point, lo and hi stay 0 and only a point at 0 Hz could be kept.
        if (in.freqs[i] >= lo / 2.0 && in.freqs[i] <= hi * 2.0) {
            near.freqs.push_back(in.freqs[i]);
            near.desiredDb.push_back(in.desiredDb[i]);
            near.weight.push_back(in.weight[i]);
        }
    }
    return near;
}

void GreedyBands(const IirDesignInput& in, const GridTrig& trig, bool broad, std::vector<Band>& bands)
{
    // Up to in.count bands; each new seed is fitted alone for 20 LM iterations, with the earlier
    // bands held, and gains within ±15 dB.
    for (int k = 0; k < in.count; ++k) {
        Band seed;
        seed.broad = broad;
        if (!GreedySeed(in, SumOf(bands, trig), 15.0, seed)) {
            break;
        }
        bands.push_back(seed);
        Fit(in, trig, bands, {bands.size() - 1}, false, 15.0, 20);
    }
}

} // namespace

std::vector<IirBandCode> BaselineB1(const IirDesignInput& whole)
{
    const IirDesignInput in = NearTheRange(whole);
    const GridTrig trig(in.freqs);
    std::vector<Band> bands;
    for (int k = 0; k < in.count; ++k) {
        Band seed;
        // The greedy phase allows ±40 dB, so a seed can follow a deep lobe before the gains are
        // limited.
        if (!GreedySeed(in, SumOf(bands, trig), 40.0, seed)) {
            break;
        }
        bands.push_back(seed);
        Fit(in, trig, bands, {bands.size() - 1}, false, 40.0, 20);
    }
    for (Band& b : bands) {
        // Clamps each gain into the device's ±15 dB before the joint refit.
        b.g = std::clamp(b.g, -15.0, 15.0);
    }
    std::vector<size_t> all(bands.size());
    std::iota(all.begin(), all.end(), 0);
    // Refits the gains of all bands together for 30 iterations; centres and Qs stay as the greedy
    // phase left them.
    Fit(in, trig, bands, all, true, 15.0, 30);
    // Bands left under 0.5 dB are dropped before rounding.
    std::erase_if(bands, [](const Band& b) { return std::fabs(b.g) < 0.5; });
    return Round(bands);
}

std::vector<IirBandCode> BaselineB2(const IirDesignInput& whole, double* roundingLossDb, bool broadBoosts)
{
    const IirDesignInput in = NearTheRange(whole);
    const GridTrig trig(in.freqs);
    std::vector<Band> bands;
    GreedyBands(in, trig, broadBoosts, bands);
    if (bands.empty()) {
        return {};
    }
    // To convergence: the cap only stops a search that never settles.
    const double continuous = SlsqpFit(in, trig, broadBoosts).Run(bands, kConvergedEvaluations);
    // Quantises the converged bands; no search over codes follows here.
    const std::vector<IirBandCode> codes = Round(bands);
    if (roundingLossDb) {
        // Both terms are square roots of a cost over the weight sum: the codes' from IirCost, the
        // continuous one from SlsqpFit's normalised objective.
        const double weights = std::accumulate(in.weight.begin(), in.weight.end(), 0.0);
        *roundingLossDb = std::sqrt(IirCost(in, codes) / weights) - std::sqrt(std::max(continuous, 0.0));
    }
    return codes;
}

std::vector<IirBandCode> BaselineB4(const IirDesignInput& whole, uint64_t seed, bool broadBoosts)
{
    const IirDesignInput in = NearTheRange(whole);
    const GridTrig trig(in.freqs);
    std::vector<Band> greedy;
    GreedyBands(in, trig, broadBoosts, greedy);
    if (greedy.empty()) {
        return {};
    }
    // The continuous fit from several starts: the greedy bands, and the
    // same bands moved at random by up to a tenth of an octave, a third of
    // their Q and 3 dB.
    std::mt19937_64 rng(seed);
    // Draws uniformly from the seeded generator, so the same seed gives the same design.
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    SlsqpFit fit(in, trig, broadBoosts);
    std::vector<Band> best;
    double bestCost = std::numeric_limits<double>::infinity();
    // Start 0 keeps the greedy bands; starts 1..5 move each by up to ±0.1 octave, ±0.4 in log2 Q
    // (Q times 0.76..1.32) and ±3 dB, and the lowest cost wins.
    for (int start = 0; start < 6; ++start) {
        std::vector<Band> bands = greedy;
        if (start > 0) {
            for (Band& b : bands) {
                b.u += u(-0.1, 0.1);
                b.v += u(-0.4, 0.4);
                b.g += u(-3.0, 3.0);
            }
        }
        const double cost = fit.Run(bands, kConvergedEvaluations);
        if (cost < bestCost) {
            bestCost = cost;
            best = bands;
        }
    }
    // Then a search over neighbouring codes: each band's frequency, gain
    // and Q a step or two either way, and pairs of overlapping bands'
    // gains together, until no move lowers the error.
    std::vector<IirBandCode> codes = Round(best);
    std::map<std::tuple<int, int, int>, std::vector<double>> cache;
    auto curve = [&](const IirBandCode& c) -> const std::vector<double>& {
        // try_emplace adds an empty curve only when the code triple is new; std::map keeps the
        // returned references valid as further curves are added.
        auto [it, fresh] = cache.try_emplace({c.freq, c.gain, c.q});
        if (fresh) {
            it->second.assign(in.freqs.size(), 0.0);
            AddSectionDb(BellBand(c.freq, PeqCodeQ(c.q), PeqCodeGainDb(c.gain)), trig, it->second);
        }
        return it->second;
    };
    auto cost = [&](const std::vector<IirBandCode>& cs) {
        std::vector<std::vector<double>> curves;
        for (const IirBandCode& c : cs) {
            curves.push_back(curve(c));
        }
        return CodeCost(in, curves);
    };
    const int broadest = PeqQCodeOf(4.0);
    auto valid = [&](const IirBandCode& c) {
        // Codes within the device's ranges; under the broad-boost rule, a gain code above 30 may
        // not pair with a Q above that of the code nearest Q 4.
        return c.freq >= in.minFreq && c.freq <= in.maxFreq && c.gain >= 0 && c.gain <= 60 && c.q >= 0 && c.q <= 100 &&
               !(broadBoosts && c.gain > 30 && PeqCodeQ(c.q) > PeqCodeQ(broadest));
    };
    double current = cost(codes);
    // Repeats whole passes until one accepts no move; each accepted move lowers the cost, so the
    // search ends.
    for (bool improved = true; improved;) {
        improved = false;
        for (size_t b = 0; b < codes.size(); ++b) {
            // Half a percent of the current frequency and at least 1 Hz: at 1000 Hz the trials are
            // ±5 and ±10 Hz.
            const int step = std::max(1, static_cast<int>(std::lround(codes[b].freq * 0.005)));
            for (int d : {-2, -1, 1, 2}) {
                for (const IirBandCode& c : {IirBandCode{codes[b].freq + d * step, codes[b].gain, codes[b].q},
                                             IirBandCode{codes[b].freq, codes[b].gain + d, codes[b].q},
                                             IirBandCode{codes[b].freq, codes[b].gain, codes[b].q + d}}) {
                    if (!valid(c)) {
                        continue;
                    }
                    std::vector<IirBandCode> trial = codes;
                    trial[b] = c;
                    const double t = cost(trial);
                    // The first improving move is kept at once; the 1e-12 margin stops moves that
                    // only tie from being accepted.
                    if (t < current - 1e-12) {
                        codes = trial;
                        current = t;
                        improved = true;
                    }
                }
            }
        }
        for (size_t a = 0; a < codes.size(); ++a) {
            for (size_t b = a + 1; b < codes.size(); ++b) {
                // Only pairs within an octave of each other are tried together.
                if (std::fabs(std::log2(static_cast<double>(codes[a].freq) / codes[b].freq)) > 1.0) {
                    continue;
                }
                for (int da : {-1, 1}) {
                    for (int db : {-1, 1}) {
                        std::vector<IirBandCode> trial = codes;
                        trial[a].gain += da;
                        trial[b].gain += db;
                        if (!valid(trial[a]) || !valid(trial[b])) {
                            continue;
                        }
                        const double t = cost(trial);
                        if (t < current - 1e-12) {
                            codes = trial;
                            current = t;
                            improved = true;
                        }
                    }
                }
            }
        }
    }
    return codes;
}

std::vector<double> BaselineB3(const FirDesignInput& in, double delay)
{
    // The desired response with its delay on a dense uniform grid (the
    // design points interpolated), inverted, regularised, then cut to the
    // taps with half-Hann fades at both ends.
    const size_t nfft = 1 << 15;
    const size_t nb = nfft / 2 + 1;
    // The design points: the rising log axis that leads the list.
    size_t points = 1;
    // Counts the points for as long as the frequencies keep rising; the rest of the list is
    // ignored.
    while (points < in.freqs.size() && in.freqs[points] > in.freqs[points - 1]) {
        ++points;
    }
    std::vector<double> f(in.freqs.begin(), in.freqs.begin() + static_cast<std::ptrdiff_t>(points));
    std::vector<double> mag(points), ph(points), raw(points);
    for (size_t k = 0; k < points; ++k) {
        mag[k] = std::abs(in.desired[k]);
        raw[k] = std::arg(in.desired[k]);
    }
    // Unwrapped, so interpolation between points never crosses a ±π jump.
    Unwrap(raw, ph);
    std::vector<Complex> bins(nb);
    for (size_t b = 0; b < nb; ++b) {
        const double fb = static_cast<double>(b) * kRate / nfft;
        const double m = InterpolateSorted(f, mag, fb);
        const double p = InterpolateSorted(f, ph, fb);
        // Kirkeby: H* / (|H|^2 + beta) of the response this correction
        // inverts, which is 1 / desired; beta rises outside 20 Hz..20 kHz.
        const double beta = (fb < 20.0 || fb > 20000.0) ? 1e-2 : 1e-4;
        const double h = 1.0 / std::max(m, 1e-6);
        // With h = 1/m, reg = h²/(h² + beta): at m = 1 and beta = 1e-4, reg ≈ 0.9999; at m = 100,
        // h² = beta and reg = 0.5, so a 40 dB boost comes out at 50.
        const double reg = h * h / (h * h + beta);
        // The linear phase term delays the response by delay samples.
        bins[b] = std::polar(m * reg, p - 2.0 * kPi * fb / kRate * delay);
    }
    RealFft fft(nfft);
    std::vector<double> full(nfft);
    fft.Inverse(bins, full);
    const size_t n = static_cast<size_t>(in.taps);
    // Keeps the first in.taps samples of the 32768-point response.
    std::vector<double> taps(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    // The fades take a sixteenth of the taps at each end (16 of 256); their first weight is 0, so
    // the first and last taps become zero.
    const size_t fade = n / 16;
    for (size_t i = 0; i < fade; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fade);
        taps[i] *= w;
        taps[n - 1 - i] *= w;
    }
    return taps;
}

std::vector<double> BaselineB5(const FirDesignInput& in, double delay)
{
    // The normal equations of sum_k W_k |C_k(c) - D_k e^{-j w_k delay}|^2,
    // solved directly: R[i][j] = sum_k W_k cos(w_k (i - j)),
    // r[i] = sum_k W_k Re{D_k e^{j w_k (i - delay)}}.
    const int n = in.taps;
    // column[d] = sum_k W_k cos(w_k d) is the first column of the Toeplitz matrix R, and R(i, j)
    // reads it at d = |i − j|.
    std::vector<double> column(static_cast<size_t>(n), 0.0);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(n);
    for (size_t k = 0; k < in.freqs.size(); ++k) {
        const double w = 2.0 * kPi * in.freqs[k] / kRate;
        for (int i = 0; i < n; ++i) {
            column[static_cast<size_t>(i)] += in.weight[k] * std::cos(w * i);
            rhs(i) += in.weight[k] * (in.desired[k] * std::polar(1.0, w * (i - delay))).real();
        }
    }
    Eigen::MatrixXd r(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            r(i, j) = column[static_cast<size_t>(std::abs(i - j))];
        }
        // A load of 1e-9 times the diagonal keeps R positive definite when the grid does not pin
        // every tap.
        r(i, i) += 1e-9 * column[0];
    }
    const Eigen::VectorXd c = r.ldlt().solve(rhs);
    return std::vector<double>(c.data(), c.data() + n);
}

// Error in dB RMS over lo..hi, weighted by ErbDensity, with each point first averaged with up to
// four neighbours on each side (fewer at the ends); with no point in range it gives 0.
double ResidualRms(const std::vector<double>& freqs, const std::vector<double>& errorDb, double lo, double hi)
{
    const long n = static_cast<long>(std::min(freqs.size(), errorDb.size()));
    double num = 0.0, den = 0.0;
    for (long i = 0; i < n; ++i) {
        const double f = freqs[static_cast<size_t>(i)];
        if (f < lo || f > hi) {
            continue;
        }
        double s = 0.0;
        int c = 0;
        for (long j = std::max(0L, i - 4); j <= std::min(n - 1, i + 4); ++j) {
            s += errorDb[static_cast<size_t>(j)];
            ++c;
        }
        const double e = s / c;
        const double w = ErbDensity(f);
        num += w * e * e;
        den += w;
    }
    return den > 0.0 ? std::sqrt(num / den) : 0.0;
}

double PreRingingDb(const std::vector<double>& taps, double delay)
{
    // Delays under 48 taps give NaN, since there is no early stretch to measure.
    if (delay < 48.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    double peak = 0.0, early = 0.0;
    for (size_t i = 0; i < taps.size(); ++i) {
        peak = std::max(peak, taps[i] * taps[i]);
        // Energy of the taps ending more than 48 before the delay, against the power of the
        // largest tap.
        if (static_cast<double>(i) < delay - 48.0) {
            early += taps[i] * taps[i];
        }
    }
    // A silent filter has nothing to compare with: it never passes.
    return peak > 0.0 ? 10.0 * std::log10(early / peak) : std::numeric_limits<double>::infinity();
}

} // namespace olvo::aeq::synth
