#include "aeq/FirDesigner.h"

#include "aeq/SpectrumMath.h"
#include "dsp/FirDesign.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <optional>

namespace olvo::aeq {

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

bool Cancelled(const FirDesignInput& in)
{
    return in.cancel && in.cancel->load(std::memory_order_relaxed);
}

// First column of the normal matrix: t[d] = sum_k a_k cos(w_k d), by the
// cosine recurrence, all frequencies side by side.
std::vector<double> ToeplitzColumn(const std::vector<double>& omega, const std::vector<double>& a, int n)
{
    const size_t m = omega.size();
    std::vector<double> c1(m), prev(m), cur(m, 1.0);
    for (size_t k = 0; k < m; ++k) {
        c1[k] = 2.0 * std::cos(omega[k]);
        prev[k] = std::cos(omega[k]);  // cos(-w)
    }
    std::vector<double> t(static_cast<size_t>(n), 0.0);
    for (int d = 0; d < n; ++d) {
        double sum = 0.0;
        for (size_t k = 0; k < m; ++k) {
            sum += a[k] * cur[k];
            const double next = c1[k] * cur[k] - prev[k];
            prev[k] = cur[k];
            cur[k] = next;
        }
        t[static_cast<size_t>(d)] = sum;
    }
    return t;
}

Matrix FromColumn(const std::vector<double>& t)
{
    const int n = static_cast<int>(t.size());
    Matrix r(n, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            r(i, j) = t[static_cast<size_t>(std::abs(i - j))];
        }
    }
    return r;
}

// rhs[n] = sum_k W_k Re{G_k e^{j w_k (n - delay)}} for n = first .. first + count - 1,
// each frequency's phasor turned one step a sample, all side by side.
std::vector<double> Projection(const FirDesignInput& in, const std::vector<double>& omega, double delay,
                               long first, long count)
{
    const size_t m = omega.size();
    std::vector<double> zr(m), zi(m), cr(m), ci(m);
    for (size_t k = 0; k < m; ++k) {
        const Complex z = in.weight[k] * in.desired[k] * std::polar(1.0, omega[k] * (static_cast<double>(first) - delay));
        zr[k] = z.real();
        zi[k] = z.imag();
        cr[k] = std::cos(omega[k]);
        ci[k] = std::sin(omega[k]);
    }
    std::vector<double> p(static_cast<size_t>(count), 0.0);
    for (long i = 0; i < count; ++i) {
        double sum = 0.0;
        for (size_t k = 0; k < m; ++k) {
            sum += zr[k];
            const double r = zr[k] * cr[k] - zi[k] * ci[k];
            zi[k] = zr[k] * ci[k] + zi[k] * cr[k];
            zr[k] = r;
        }
        p[static_cast<size_t>(i)] = sum;
    }
    return p;
}

double ErrorDb(double j, double energy)
{
    return 20.0 * std::log10(1.0 + std::sqrt(std::max(j, 0.0) / std::max(energy, 1e-300)));
}

} // namespace

struct FirFactorCache::Impl {
    int n = 0;
    std::vector<double> omega, diag;  // what the normal matrix is made of
    std::vector<double> column;
    std::optional<Eigen::LLT<Matrix>> scan;
    // The final factor before the boost updates, for one delay and penalty.
    bool symmetric = false;
    double delay = -1.0;
    double gamma = -1.0;
    std::optional<Eigen::LLT<Matrix>> final;
};

FirFactorCache::FirFactorCache() : impl(std::make_unique<Impl>()) {}
FirFactorCache::~FirFactorCache() = default;

double QuantizeTap(double c)
{
    const int32_t code = EncodeFirTapCode(c);
    const int32_t signedCode = code >= (1 << 23) ? code - (1 << 24) : code;
    return static_cast<double>(signedCode) / static_cast<double>(1 << 21);
}

std::vector<Complex> FirResponse(const std::vector<double>& taps, const std::vector<double>& freqs)
{
    // Goertzel's recurrence, all frequencies side by side so the loop over
    // them vectorises: one multiply a tap and frequency.
    const size_t m = freqs.size();
    const size_t n = taps.size();
    std::vector<double> c(m), s1(m, 0.0), s2(m, 0.0);
    for (size_t k = 0; k < m; ++k) {
        c[k] = 2.0 * std::cos(2.0 * kPi * freqs[k] / kRate);
    }
    for (size_t i = 0; i < n; ++i) {
        const double x = taps[i];
        for (size_t k = 0; k < m; ++k) {
            const double s0 = x + c[k] * s1[k] - s2[k];
            s2[k] = s1[k];
            s1[k] = s0;
        }
    }
    // y = s1 - e^{-jw} s2 = sum x[i] e^{jw(n-1-i)}; the response is
    // e^{-jw(n-1)} y.
    std::vector<Complex> out(m);
    for (size_t k = 0; k < m && n > 0; ++k) {
        const double w = 2.0 * kPi * freqs[k] / kRate;
        const Complex y(s1[k] - std::cos(w) * s2[k], std::sin(w) * s2[k]);
        out[k] = y * std::polar(1.0, -w * static_cast<double>(n - 1));
    }
    return out;
}

double FirErrorDb(const FirDesignInput& in, const std::vector<double>& taps, double delay)
{
    const std::vector<Complex> c = FirResponse(taps, in.freqs);
    double j = 0.0, energy = 0.0;
    for (size_t k = 0; k < in.freqs.size(); ++k) {
        const double w = 2.0 * kPi * in.freqs[k] / kRate;
        const Complex d = in.desired[k] * std::polar(1.0, -w * delay);
        j += in.weight[k] * std::norm(c[k] - d);
        energy += in.weight[k] * std::norm(in.desired[k]);
    }
    return ErrorDb(j, energy);
}

FirDesignResult DesignFir(const FirDesignInput& in)
{
    FirDesignResult out;
    const int n = in.taps;
    const size_t kCount = in.freqs.size();
    if (n < 2 || n > 8192 || kCount == 0 || in.weight.size() != kCount || in.desired.size() != kCount ||
        in.bound.size() != kCount) {
        return out;
    }
    std::vector<double> omega(kCount);
    double wMax = 0.0, energy = 0.0;
    for (size_t k = 0; k < kCount; ++k) {
        omega[k] = 2.0 * kPi * in.freqs[k] / kRate;
        wMax = std::max(wMax, in.weight[k]);
        energy += in.weight[k] * std::norm(in.desired[k]);
    }
    if (!(wMax > 0.0) || !std::isfinite(energy)) {
        return out;
    }
    std::vector<double> beta(kCount, 1e-6 * wMax);
    std::vector<double> diag(kCount);
    for (size_t k = 0; k < kCount; ++k) {
        diag[k] = in.weight[k] + beta[k];
    }
    FirFactorCache local;
    FirFactorCache::Impl& cache = *(in.cache ? in.cache : &local)->impl;
    if (cache.n != n || cache.omega != omega || cache.diag != diag) {
        cache = FirFactorCache::Impl{};
        cache.n = n;
        cache.omega = omega;
        cache.diag = diag;
        cache.column = ToeplitzColumn(omega, diag, n);
    }
    const std::vector<double>& column = cache.column;
    const int maxDelay = std::clamp(in.maxDelay, 0, n - 1);

    // The delay.
    double delay = 0.0;
    switch (in.mode) {
    case FirDelayMode::Fixed:
        delay = std::clamp(std::nearbyint(in.fixedDelay), 0.0, static_cast<double>(maxDelay));
        break;
    case FirDelayMode::MinimumPhase:
        delay = 0.0;
        break;
    case FirDelayMode::LinearPhase:
        delay = (n - 1) / 2.0;
        break;
    case FirDelayMode::Auto: {
        // J(tau) = E - |L^-1 r_tau|^2 with R = L L^T: one factorisation, then
        // the delays every 4 samples and every sample around the choice.
        if (!cache.scan) {
            cache.scan.emplace(FromColumn(column));
        }
        const Eigen::LLT<Matrix>& llt = *cache.scan;
        if (llt.info() != Eigen::Success) {
            return out;
        }
        const std::vector<double> p = Projection(in, omega, 0.0, -maxDelay, maxDelay + n);
        out.scanErrorDb.assign(static_cast<size_t>(maxDelay + 1), -1.0);
        auto scan = [&](const std::vector<int>& delays) {
            if (delays.empty()) {
                return;
            }
            Matrix rhs(n, static_cast<int>(delays.size()));
            for (size_t c = 0; c < delays.size(); ++c) {
                for (int i = 0; i < n; ++i) {
                    rhs(i, static_cast<int>(c)) = p[static_cast<size_t>(i - delays[c] + maxDelay)];
                }
            }
            llt.matrixL().solveInPlace(rhs);
            for (size_t c = 0; c < delays.size(); ++c) {
                const double j = energy - rhs.col(static_cast<int>(c)).squaredNorm();
                out.scanErrorDb[static_cast<size_t>(delays[c])] = ErrorDb(j, energy);
            }
        };
        std::vector<int> coarse;
        for (int d = 0; d <= maxDelay; d += 8) {
            coarse.push_back(d);
        }
        if (coarse.back() != maxDelay) {
            coarse.push_back(maxDelay);
        }
        scan(coarse);
        if (Cancelled(in)) {
            return out;
        }
        auto choose = [&]() {
            double best = 1e300;
            for (double e : out.scanErrorDb) {
                if (e >= 0.0) {
                    best = std::min(best, e);
                }
            }
            double tol = 0.0;
            if (in.minimizeLatency && in.minimizeError) {
                tol = 0.1;
            } else if (in.minimizeLatency) {
                tol = 0.25;
            }
            for (int d = 0; d <= maxDelay; ++d) {
                const double e = out.scanErrorDb[static_cast<size_t>(d)];
                if (e >= 0.0 && e <= best + tol + 1e-12) {
                    return d;
                }
            }
            return 0;
        };
        const int c0 = choose();
        std::vector<int> fine;
        for (int d = std::max(0, c0 - 8); d <= std::min(maxDelay, c0 + 8); ++d) {
            if (out.scanErrorDb[static_cast<size_t>(d)] < 0.0) {
                fine.push_back(d);
            }
        }
        scan(fine);
        delay = choose();
        break;
    }
    }
    if (Cancelled(in)) {
        return out;
    }

    // The final solve at the chosen delay, with the pre-ringing penalty (not
    // for linear phase, whose symmetry fixes its pre-ringing) and the boost
    // bound.
    const bool symmetric = in.mode == FirDelayMode::LinearPhase;
    const int m = symmetric ? (n + 1) / 2 : n;
    auto expand = [&](const Vector& h) {
        std::vector<double> c(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            c[static_cast<size_t>(i)] = symmetric ? h(std::min(i, n - 1 - i)) : h(i);
        }
        return c;
    };
    const std::vector<double> rhsFull = Projection(in, omega, delay, 0, n);
    Vector rhs(m);
    for (int i = 0; i < m; ++i) {
        const int i2 = n - 1 - i;
        rhs(i) = rhsFull[static_cast<size_t>(i)] + (symmetric && i2 != i ? rhsFull[static_cast<size_t>(i2)] : 0.0);
    }
    const double gamma = symmetric ? 0.0 : in.preRingWeight * column[0] / (48.0 * 48.0);
    const bool plain = !symmetric && gamma == 0.0;
    if (plain) {
        // Without the penalty the final matrix is the scan's.
        if (!cache.scan) {
            cache.scan.emplace(FromColumn(column));
        }
    } else if (!cache.final || cache.symmetric != symmetric || cache.delay != delay || cache.gamma != gamma) {
        const Matrix r = FromColumn(column);
        Matrix a(m, m);
        if (symmetric) {
            for (int i = 0; i < m; ++i) {
                const int i2 = n - 1 - i;
                for (int j = 0; j < m; ++j) {
                    const int j2 = n - 1 - j;
                    double v = r(i, j);
                    if (j2 != j) {
                        v += r(i, j2);
                    }
                    if (i2 != i) {
                        v += r(i2, j);
                        if (j2 != j) {
                            v += r(i2, j2);
                        }
                    }
                    a(i, j) = v;
                }
            }
        } else {
            a = r;
            const double edge = delay - 48.0;
            for (int i = 0; i < n; ++i) {
                if (i < edge) {
                    a(i, i) += gamma * (edge - i) * (edge - i);
                }
            }
        }
        cache.final.emplace(a);
        cache.symmetric = symmetric;
        cache.delay = delay;
        cache.gamma = gamma;
    }
    // A copy: the boost updates below change it.
    Eigen::LLT<Matrix> llt = plain ? *cache.scan : *cache.final;
    if (llt.info() != Eigen::Success) {
        return out;
    }
    Vector h = llt.solve(rhs);
    std::vector<double> taps = expand(h);

    // Where the filter passes its bound, more regularisation there: two rank
    // one updates of the factor per frequency.
    for (int iteration = 0; iteration < 8 && !Cancelled(in); ++iteration) {
        const std::vector<Complex> resp = FirResponse(taps, in.freqs);
        bool changed = false;
        for (size_t k = 0; k < kCount; ++k) {
            const double b = in.bound[k];
            if (!(b > 0.0)) {
                continue;
            }
            const double mag = std::abs(resp[k]);
            if (mag <= b * std::pow(10.0, 0.02 / 20.0)) {
                continue;
            }
            const double ratio = mag / b;
            const double add = std::max(beta[k], 1e-3 * wMax + in.weight[k]) * (ratio * ratio - 1.0) * 2.0;
            beta[k] += add;
            Vector u(m), v(m);
            for (int i = 0; i < m; ++i) {
                auto basis = [&](int idx) { return std::pair(std::cos(omega[k] * idx), std::sin(omega[k] * idx)); };
                auto [c, s] = basis(i);
                if (symmetric && n - 1 - i != i) {
                    auto [c2, s2] = basis(n - 1 - i);
                    c += c2;
                    s += s2;
                }
                u(i) = c;
                v(i) = s;
            }
            llt.rankUpdate(u, add);
            llt.rankUpdate(v, add);
            changed = true;
        }
        if (!changed) {
            break;
        }
        h = llt.solve(rhs);
        taps = expand(h);
    }
    if (!std::all_of(taps.begin(), taps.end(), [](double c) { return std::isfinite(c); })) {
        return out;
    }
    // A last guard: a filter still beyond its bound is scaled down whole.
    {
        const std::vector<Complex> resp = FirResponse(taps, in.freqs);
        double worst = 1.0;
        for (size_t k = 0; k < kCount; ++k) {
            if (in.bound[k] > 0.0) {
                worst = std::max(worst, std::abs(resp[k]) / in.bound[k]);
            }
        }
        const double limit = std::pow(10.0, 0.04 / 20.0);
        if (worst > limit) {
            for (double& c : taps) {
                c *= limit / worst;
            }
        }
    }
    // The device's taps must fit their code (-4 .. 4).
    double peak = 0.0;
    for (double c : taps) {
        peak = std::max(peak, std::fabs(c));
    }
    if (peak > 3.999) {
        for (double& c : taps) {
            c *= 3.999 / peak;
        }
    }
    if (in.quantize) {
        for (double& c : taps) {
            c = QuantizeTap(c);
        }
    }
    const std::vector<Complex> resp = FirResponse(taps, in.freqs);
    double over = -1e300;
    for (size_t k = 0; k < kCount; ++k) {
        if (in.bound[k] > 0.0) {
            over = std::max(over, Db20(std::abs(resp[k])) - Db20(in.bound[k]));
        }
    }
    out.overshootDb = over == -1e300 ? 0.0 : over;
    out.taps = std::move(taps);
    out.delay = delay;
    out.errorDb = FirErrorDb(in, out.taps, delay);
    out.ok = true;
    return out;
}

} // namespace olvo::aeq
