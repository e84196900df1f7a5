#include "aeq/synth/Baselines.h"

#include "aeq/CorrectionRange.h"
#include "aeq/DeviceBell.h"
#include "aeq/Levenberg.h"
#include "aeq/RealFft.h"
#include "aeq/SpectrumMath.h"
#include "device/Quantizers.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace olvo::aeq::synth {

namespace {

struct Band {
    double u = 10.0, g = 0.0, v = 0.0;  // log2 f, dB, log2 Q
};

std::vector<double> CurveOf(const Band& b, const GridTrig& trig)
{
    std::vector<double> out(trig.size(), 0.0);
    AddSectionDb(BellBand(std::exp2(b.u), std::exp2(b.v), b.g), trig, out);
    return out;
}

std::vector<double> SumOf(const std::vector<Band>& bands, const GridTrig& trig)
{
    std::vector<double> s(trig.size(), 0.0);
    for (const Band& b : bands) {
        AddSectionDb(BellBand(std::exp2(b.u), std::exp2(b.v), b.g), trig, s);
    }
    return s;
}

// The largest weighted lobe of the residual, as a band.
bool GreedySeed(const IirDesignInput& in, const std::vector<double>& sum, double gainLimit, Band& seed)
{
    const size_t k = in.freqs.size();
    std::vector<double> e(k);
    for (size_t i = 0; i < k; ++i) {
        e[i] = in.desiredDb[i] - sum[i];
    }
    double bestArea = 0.0;
    size_t bestPeak = 0;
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
    while (a > 0 && e[a - 1] * pv > 0.0 && std::fabs(e[a - 1]) >= std::fabs(pv) / 2.0) {
        --a;
    }
    while (b + 1 < k && e[b + 1] * pv > 0.0 && std::fabs(e[b + 1]) >= std::fabs(pv) / 2.0) {
        ++b;
    }
    const double bw = std::max(std::log2(in.freqs[b] / in.freqs[a]), 1.0 / 48.0);
    seed.u = std::log2(std::clamp(in.freqs[bestPeak], 20.0, 20000.0));
    seed.g = std::clamp(pv, -gainLimit, gainLimit);
    seed.v = std::log2(std::clamp(std::sqrt(std::exp2(bw)) / (std::exp2(bw) - 1.0), 0.4, 128.0));
    return true;
}

// LM on the chosen parameters of the chosen bands (finite differences).
void Fit(const IirDesignInput& in, const GridTrig& trig, std::vector<Band>& bands, const std::vector<size_t>& which,
         bool gainsOnly, double gainLimit, int iterations)
{
    const size_t k = in.freqs.size();
    const int per = gainsOnly ? 1 : 3;
    LmProblem p;
    p.params = static_cast<int>(which.size()) * per;
    p.residuals = static_cast<int>(k);
    for (size_t w = 0; w < which.size(); ++w) {
        if (gainsOnly) {
            p.lower.push_back(-gainLimit);
            p.upper.push_back(gainLimit);
        } else {
            p.lower.insert(p.lower.end(), {std::log2(20.0), -gainLimit, std::log2(0.4)});
            p.upper.insert(p.upper.end(), {std::log2(20000.0), gainLimit, std::log2(128.0)});
        }
    }
    auto unpack = [&](const double* x, std::vector<Band>& b) {
        for (size_t w = 0; w < which.size(); ++w) {
            Band& band = b[which[w]];
            if (gainsOnly) {
                band.g = x[w];
            } else {
                band = Band{x[3 * w], x[3 * w + 1], x[3 * w + 2]};
            }
        }
    };
    p.evaluate = [&](const double* x, double* r, double* jac) {
        std::vector<Band> b = bands;
        unpack(x, b);
        const std::vector<double> s = SumOf(b, trig);
        for (size_t i = 0; i < k; ++i) {
            r[i] = std::sqrt(in.weight[i]) * (s[i] - in.desiredDb[i]);
        }
        if (!jac) {
            return;
        }
        std::vector<double> xp(x, x + p.params);
        for (int j = 0; j < p.params; ++j) {
            const size_t band = which[static_cast<size_t>(j / per)];
            const std::vector<double> before = CurveOf(b[band], trig);
            const double h = 1e-5;
            xp[static_cast<size_t>(j)] += h;
            std::vector<Band> bp = b;
            unpack(xp.data(), bp);
            const std::vector<double> after = CurveOf(bp[band], trig);
            xp[static_cast<size_t>(j)] -= h;
            for (size_t i = 0; i < k; ++i) {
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
    Minimize(p, x, iterations);
    unpack(x.data(), bands);
}

std::vector<IirBandCode> Round(const std::vector<Band>& bands)
{
    std::vector<IirBandCode> out;
    for (const Band& b : bands) {
        IirBandCode c;
        c.freq = std::clamp(static_cast<int>(std::lround(std::exp2(b.u))), 20, 20000);
        c.gain = QuantizePeqGain(b.g);
        c.q = PeqQCodeOf(std::exp2(b.v));
        out.push_back(c);
    }
    return out;
}

struct SlsqpData {
    const IirDesignInput* in;
    const GridTrig* trig;
    size_t bands;
    double weightSum;
};

double SlsqpObjective(unsigned n, const double* x, double* grad, void* data)
{
    const auto* d = static_cast<const SlsqpData*>(data);
    const IirDesignInput& in = *d->in;
    std::vector<Band> b(d->bands);
    for (size_t i = 0; i < d->bands; ++i) {
        b[i] = Band{x[3 * i], x[3 * i + 2], std::log2(x[3 * i + 1])};
    }
    std::vector<std::vector<double>> curves;
    std::vector<double> s(in.freqs.size(), 0.0);
    for (const Band& band : b) {
        curves.push_back(CurveOf(band, *d->trig));
        for (size_t i = 0; i < s.size(); ++i) {
            s[i] += curves.back()[i];
        }
    }
    double f = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double e = s[i] - in.desiredDb[i];
        f += in.weight[i] * e * e;
    }
    f /= d->weightSum;
    if (grad) {
        for (unsigned j = 0; j < n; ++j) {
            const size_t band = j / 3;
            std::vector<double> xp(x, x + n);
            const double h = 1e-6 * std::max(1.0, std::fabs(x[j]));
            xp[j] += h;
            const Band bp{xp[3 * band], xp[3 * band + 2], std::log2(xp[3 * band + 1])};
            const std::vector<double> after = CurveOf(bp, *d->trig);
            double g = 0.0;
            for (size_t i = 0; i < s.size(); ++i) {
                const double e = s[i] - in.desiredDb[i];
                g += 2.0 * in.weight[i] * e * (after[i] - curves[band][i]) / h;
            }
            grad[j] = g / d->weightSum;
        }
    }
    return f;
}

} // namespace

std::vector<IirBandCode> BaselineB1(const IirDesignInput& in)
{
    const GridTrig trig(in.freqs);
    std::vector<Band> bands;
    for (int k = 0; k < in.count; ++k) {
        Band seed;
        if (!GreedySeed(in, SumOf(bands, trig), 40.0, seed)) {
            break;
        }
        bands.push_back(seed);
        Fit(in, trig, bands, {bands.size() - 1}, false, 40.0, 20);
    }
    for (Band& b : bands) {
        b.g = std::clamp(b.g, -15.0, 15.0);
    }
    std::vector<size_t> all(bands.size());
    std::iota(all.begin(), all.end(), 0);
    Fit(in, trig, bands, all, true, 15.0, 30);
    std::erase_if(bands, [](const Band& b) { return std::fabs(b.g) < 0.5; });
    return Round(bands);
}

std::vector<IirBandCode> BaselineB2(const IirDesignInput& in)
{
    const GridTrig trig(in.freqs);
    std::vector<Band> bands;
    for (int k = 0; k < in.count; ++k) {
        Band seed;
        if (!GreedySeed(in, SumOf(bands, trig), 15.0, seed)) {
            break;
        }
        bands.push_back(seed);
        Fit(in, trig, bands, {bands.size() - 1}, false, 15.0, 20);
    }
    if (bands.empty()) {
        return {};
    }
    const unsigned n = static_cast<unsigned>(bands.size() * 3);
    nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, n);
    std::vector<double> lo, hi, x;
    for (const Band& b : bands) {
        lo.insert(lo.end(), {std::log2(20.0), 0.4, -15.0});
        hi.insert(hi.end(), {std::log2(20000.0), 128.0, 15.0});
        x.insert(x.end(), {b.u, std::exp2(b.v), b.g});
    }
    nlopt_set_lower_bounds(opt, lo.data());
    nlopt_set_upper_bounds(opt, hi.data());
    SlsqpData data{&in, &trig, bands.size(), std::accumulate(in.weight.begin(), in.weight.end(), 0.0)};
    nlopt_set_min_objective(opt, SlsqpObjective, &data);
    nlopt_set_ftol_rel(opt, 1e-8);
    nlopt_set_maxeval(opt, 400);
    double f = 0.0;
    nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
    for (size_t i = 0; i < bands.size(); ++i) {
        bands[i] = Band{x[3 * i], x[3 * i + 2], std::log2(x[3 * i + 1])};
    }
    return Round(bands);
}

std::vector<double> BaselineB3(const FirDesignInput& in, double delay)
{
    // The desired response with its delay on a dense uniform grid (the
    // design points interpolated), inverted, regularised, then cut to the
    // taps with half-Hann fades at both ends.
    const size_t nfft = 1 << 15;
    const size_t nb = nfft / 2 + 1;
    std::vector<double> f(in.freqs.begin(), in.freqs.begin() + kDesignPoints);
    std::vector<double> mag(kDesignPoints), ph(kDesignPoints);
    std::vector<double> raw(kDesignPoints);
    for (int k = 0; k < kDesignPoints; ++k) {
        mag[static_cast<size_t>(k)] = std::abs(in.desired[static_cast<size_t>(k)]);
        raw[static_cast<size_t>(k)] = std::arg(in.desired[static_cast<size_t>(k)]);
    }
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
        const double reg = h * h / (h * h + beta);
        bins[b] = std::polar(m * reg, p - 2.0 * kPi * fb / kRate * delay);
    }
    RealFft fft(nfft);
    std::vector<double> full(nfft);
    fft.Inverse(bins, full);
    const size_t n = static_cast<size_t>(in.taps);
    std::vector<double> taps(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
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
    FirDesignInput b = in;
    b.mode = FirDelayMode::Fixed;
    b.fixedDelay = delay;
    b.preRingWeight = 0.0;
    b.quantize = false;
    std::fill(b.bound.begin(), b.bound.end(), 0.0);
    b.cache = nullptr;
    b.cancel = nullptr;
    return DesignFir(b).taps;
}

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
    double peak = 0.0, early = 0.0;
    for (size_t i = 0; i < taps.size(); ++i) {
        peak = std::max(peak, taps[i] * taps[i]);
        if (static_cast<double>(i) < delay - 48.0) {
            early += taps[i] * taps[i];
        }
    }
    return early > 0.0 && peak > 0.0 ? 10.0 * std::log10(early / peak) : -300.0;
}

} // namespace olvo::aeq::synth
