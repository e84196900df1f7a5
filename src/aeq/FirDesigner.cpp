#include "aeq/FirDesigner.h"

#include "aeq/SpectrumMath.h"
#include "dsp/FirDesign.h"

#include <Eigen/Dense>
#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <optional>

namespace olvo::aeq {

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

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

// The Cholesky factor of the symmetric Toeplitz matrix with first column t,
// in O(n^2) by the Schur algorithm: the matrix has displacement rank two,
// and each step turns its two generators by a hyperbolic rotation. Empty
// when the matrix is not positive definite.
std::optional<Matrix> ToeplitzCholesky(const std::vector<double>& t)
{
    const Eigen::Index n = static_cast<Eigen::Index>(t.size());
    if (n == 0 || !(t[0] > 0.0)) {
        return std::nullopt;
    }
    Matrix l = Matrix::Zero(n, n);
    const double root = std::sqrt(t[0]);
    Vector a(n), b(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        a(i) = t[static_cast<size_t>(i)] / root;
        b(i) = i == 0 ? 0.0 : a(i);
    }
    for (Eigen::Index k = 0; k < n; ++k) {
        l.col(k).tail(n - k) = a.tail(n - k);
        if (k + 1 == n) {
            break;
        }
        // The first generator moves one step down, then the rotation that
        // clears the second's next entry.
        for (Eigen::Index i = n - 1; i > k; --i) {
            a(i) = a(i - 1);
        }
        const double rho = b(k + 1) / a(k + 1);
        if (!(std::fabs(rho) < 1.0)) {
            return std::nullopt;
        }
        // The rotation in its mixed form, the stable one.
        const double c = std::sqrt((1.0 - rho) * (1.0 + rho));
        for (Eigen::Index i = k + 1; i < n; ++i) {
            a(i) = (a(i) - rho * b(i)) / c;
            b(i) = c * b(i) - rho * a(i);
        }
    }
    return l;
}

// L L^T + x x^T in place of L L^T (x is used up): the boost bound raises
// the regularisation at one frequency at a time.
void RankOneUpdate(Matrix& l, Vector x)
{
    const Eigen::Index n = l.rows();
    for (Eigen::Index k = 0; k < n; ++k) {
        const double lkk = l(k, k);
        const double r = std::hypot(lkk, x(k));
        const double c = r / lkk, s = x(k) / lkk;
        l(k, k) = r;
        if (k + 1 < n) {
            auto col = l.col(k).tail(n - k - 1);
            auto rest = x.tail(n - k - 1);
            col = (col + s * rest) / c;
            rest = c * rest - s * col;
        }
    }
}

// Where the points end in a uniform run from 0 Hz to half the rate (the
// bins of an FFT), the index of its 0 Hz; else the number of points.
size_t UniformTail(const std::vector<double>& freqs)
{
    const auto zero = std::find(freqs.begin(), freqs.end(), 0.0);
    const size_t first = static_cast<size_t>(zero - freqs.begin());
    const size_t tail = freqs.size() - first;
    if (tail < 3) {
        return freqs.size();
    }
    const double n = 2.0 * static_cast<double>(tail - 1);
    for (size_t i = 0; i < tail; ++i) {
        if (std::fabs(freqs[first + i] - static_cast<double>(i) * kRate / n) >= 1e-9) {
            return freqs.size();
        }
    }
    return first;
}

// The design points as the designer evaluates them: the leading ones one
// by one, a uniform tail on the bins of an FFT (0 Hz .. half the rate).
class DesignGrid {
public:
    explicit DesignGrid(const std::vector<double>& freqs) : omega_(freqs.size())
    {
        for (size_t k = 0; k < freqs.size(); ++k) {
            omega_[k] = 2.0 * kPi * freqs[k] / kRate;
        }
        direct_ = UniformTail(freqs);
        if (direct_ < freqs.size()) {
            const size_t n = 2 * (freqs.size() - direct_ - 1);
            forward_.emplace(n, false);
            inverse_.emplace(n, true);
            buffer_.resize(n);
            spectrum_.resize(n);
        }
    }

    const std::vector<double>& Omega() const { return omega_; }

    // C_k of the taps at every point.
    std::vector<Complex> Response(const std::vector<double>& taps)
    {
        std::vector<Complex> out = Direct(taps, direct_);
        if (forward_) {
            const size_t n = buffer_.size();
            std::fill(buffer_.begin(), buffer_.end(), Complex(0.0, 0.0));
            for (size_t i = 0; i < taps.size(); ++i) {
                buffer_[i % n] += taps[i];
            }
            forward_->transform(buffer_.data(), spectrum_.data());
            out.insert(out.end(), spectrum_.begin(), spectrum_.begin() + static_cast<std::ptrdiff_t>(n / 2 + 1));
        }
        return out;
    }

    // p[i] = sum_k Re{z_k e^{j w_k (i + first - delay)}}, i = 0 .. count - 1.
    std::vector<double> Projection(const std::vector<Complex>& z, double delay, long first, long count)
    {
        std::vector<double> p(static_cast<size_t>(count), 0.0);
        const size_t m = direct_;
        if (m > 0) {
            // Each frequency's phasor turned one step a sample, all side by
            // side.
            std::vector<double> zr(m), zi(m), cr(m), ci(m);
            for (size_t k = 0; k < m; ++k) {
                const Complex v = z[k] * std::polar(1.0, omega_[k] * (static_cast<double>(first) - delay));
                zr[k] = v.real();
                zi[k] = v.imag();
                cr[k] = std::cos(omega_[k]);
                ci[k] = std::sin(omega_[k]);
            }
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
        }
        if (inverse_) {
            const size_t n = buffer_.size();
            std::fill(spectrum_.begin(), spectrum_.end(), Complex(0.0, 0.0));
            for (size_t k = 0; k <= n / 2; ++k) {
                spectrum_[k] = z[m + k] * std::polar(1.0, omega_[m + k] * (static_cast<double>(first) - delay));
            }
            inverse_->transform(spectrum_.data(), buffer_.data());
            for (long i = 0; i < count; ++i) {
                p[static_cast<size_t>(i)] += buffer_[static_cast<size_t>(i) % n].real();
            }
        }
        return p;
    }

private:
    // Goertzel's recurrence over the first `count` points.
    std::vector<Complex> Direct(const std::vector<double>& taps, size_t count) const
    {
        std::vector<double> c(count), s1(count, 0.0), s2(count, 0.0);
        for (size_t k = 0; k < count; ++k) {
            c[k] = 2.0 * std::cos(omega_[k]);
        }
        for (double x : taps) {
            for (size_t k = 0; k < count; ++k) {
                const double s0 = x + c[k] * s1[k] - s2[k];
                s2[k] = s1[k];
                s1[k] = s0;
            }
        }
        std::vector<Complex> out(count);
        const double last = static_cast<double>(taps.size()) - 1.0;
        for (size_t k = 0; k < count && !taps.empty(); ++k) {
            const Complex y(s1[k] - std::cos(omega_[k]) * s2[k], std::sin(omega_[k]) * s2[k]);
            out[k] = y * std::polar(1.0, -omega_[k] * last);
        }
        return out;
    }

    std::vector<double> omega_;
    size_t direct_ = 0;
    std::optional<kissfft<double>> forward_, inverse_;
    std::vector<Complex> buffer_, spectrum_;
};

double ErrorDb(double j, double energy)
{
    return 20.0 * std::log10(1.0 + std::sqrt(std::max(j, 0.0) / std::max(energy, 1e-300)));
}

} // namespace

struct FirFactorCache::Impl {
    int n = 0;
    std::vector<double> omega, diag;  // what the normal matrix is made of
    std::vector<double> column;
    // The Cholesky factor of the Toeplitz normal matrix: its leading block
    // is the factor of the problem with the first taps held at zero.
    std::optional<Matrix> factor;
    // Linear phase: the factor of the symmetric problem.
    std::optional<Matrix> symmetric;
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

namespace {

// The scored residual of taps: the dB error of the correction against the
// desired magnitude, smoothed over 1/6 octave, its RMS weighed by the
// score weights.
double ScoredResidualDb(const FirDesignInput& in, const std::vector<double>& taps)
{
    const size_t p = std::min(in.scoreWeight.size(), in.freqs.size());
    // The response where the weights and the smoothing reach, only.
    size_t from = p, to = 0;
    for (size_t k = 0; k < p; ++k) {
        if (in.scoreWeight[k] > 0.0) {
            from = std::min(from, k);
            to = k + 1;
        }
    }
    if (from >= to) {
        return 0.0;
    }
    from = from >= 4 ? from - 4 : 0;
    to = std::min(p, to + 4);
    const std::vector<double> freqs(in.freqs.begin() + static_cast<std::ptrdiff_t>(from),
                                    in.freqs.begin() + static_cast<std::ptrdiff_t>(to));
    const std::vector<Complex> c = FirResponse(taps, freqs);
    std::vector<double> e(p, 0.0);
    for (size_t k = from; k < to; ++k) {
        e[k] = MagDb(c[k - from]) - MagDb(in.desired[k]);
    }
    double num = 0.0, den = 0.0;
    for (size_t k = from; k < to; ++k) {
        if (!(in.scoreWeight[k] > 0.0)) {
            continue;
        }
        const size_t a = std::max(k >= 4 ? k - 4 : 0, from), b = std::min(to - 1, k + 4);
        double sum = 0.0;
        for (size_t j = a; j <= b; ++j) {
            sum += e[j];
        }
        const double s = sum / static_cast<double>(b - a + 1);
        num += in.scoreWeight[k] * s * s;
        den += in.scoreWeight[k];
    }
    return den > 0.0 ? std::sqrt(num / den) : 0.0;
}

double LeastSquaresErrorDb(const FirDesignInput& in, const std::vector<double>& taps, double delay)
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

} // namespace

double FirErrorDb(const FirDesignInput& in, const std::vector<double>& taps, double delay)
{
    return in.scoreWeight.empty() ? LeastSquaresErrorDb(in, taps, delay) : ScoredResidualDb(in, taps);
}

namespace {

// Where the leading points lie closer together than the bins of the uniform
// tail (the low frequencies of a log axis), a filter of a few hundred taps
// cannot tell them from the nearest bin: their weights and desired values
// join that bin's, and every solve is cheaper by as many points.
FirDesignInput MergedOntoBins(const FirDesignInput& in)
{
    const size_t first = UniformTail(in.freqs);
    const size_t tail = in.freqs.size() - first;
    if (tail < 3 || first < 2) {
        return in;
    }
    const double binHz = in.freqs.back() / static_cast<double>(tail - 1);
    FirDesignInput out = in;
    out.freqs.clear();
    out.weight.clear();
    out.desired.clear();
    out.bound.clear();
    std::vector<double> weight(in.weight.begin() + static_cast<std::ptrdiff_t>(first), in.weight.end());
    std::vector<Complex> sum(tail);
    std::vector<double> bound(in.bound.begin() + static_cast<std::ptrdiff_t>(first), in.bound.end());
    for (size_t j = 0; j < tail; ++j) {
        sum[j] = weight[j] * in.desired[first + j];
    }
    for (size_t k = 0; k < first; ++k) {
        const bool dense = k + 1 < first && in.freqs[k + 1] - in.freqs[k] < binHz;
        const double f = in.freqs[k];
        const size_t j = static_cast<size_t>(std::lround(f / binHz));
        if (!dense || j >= tail) {
            out.freqs.push_back(f);
            out.weight.push_back(in.weight[k]);
            out.desired.push_back(in.desired[k]);
            out.bound.push_back(in.bound[k]);
            continue;
        }
        weight[j] += in.weight[k];
        sum[j] += in.weight[k] * in.desired[k];
        if (in.bound[k] > 0.0) {
            bound[j] = bound[j] > 0.0 ? std::min(bound[j], in.bound[k]) : in.bound[k];
        }
    }
    for (size_t j = 0; j < tail; ++j) {
        out.freqs.push_back(in.freqs[first + j]);
        out.weight.push_back(weight[j]);
        out.desired.push_back(weight[j] > 0.0 ? sum[j] / weight[j] : in.desired[first + j]);
        out.bound.push_back(bound[j]);
    }
    out.scoreWeight.clear();
    return out;
}

} // namespace

FirDesignResult DesignFir(const FirDesignInput& request)
{
    if (request.freqs.size() != request.weight.size() || request.freqs.size() != request.desired.size() ||
        request.freqs.size() != request.bound.size() || request.scoreWeight.size() > request.freqs.size()) {
        return {};
    }
    // The problem as solved; the scores are the request's.
    const FirDesignInput in = MergedOntoBins(request);
    const auto score = [&](const std::vector<double>& taps, double delay) { return FirErrorDb(request, taps, delay); };
    FirDesignResult out;
    const int n = in.taps;
    const size_t kCount = in.freqs.size();
    if (n < 2 || n > 8192 || kCount == 0) {
        return out;
    }
    std::vector<double> omega(kCount);
    double wMax = 0.0, energy = 0.0;
    for (size_t k = 0; k < kCount; ++k) {
        omega[k] = 2.0 * kPi * in.freqs[k] / kRate;
        wMax = std::max(wMax, in.weight[k]);
        energy += in.weight[k] * std::norm(in.desired[k]);
    }
    if (!(wMax > 0.0) || !std::isfinite(energy) || !AllFinite(request.scoreWeight)) {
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
    const bool symmetric = in.mode == FirDelayMode::LinearPhase;
    const bool holdPre = in.holdPreRinging && !symmetric;
    auto cancelled = [&] { return in.cancel && in.cancel->load(std::memory_order_relaxed); };

    if (symmetric) {
        if (!cache.symmetric) {
            // Taps c_i = c_{n-1-i}: the unknowns are the first half.
            const int m = (n + 1) / 2;
            Matrix a(m, m);
            for (int i = 0; i < m; ++i) {
                const int i2 = n - 1 - i;
                for (int j = 0; j < m; ++j) {
                    const int j2 = n - 1 - j;
                    auto r = [&](int x, int y) { return column[static_cast<size_t>(std::abs(x - y))]; };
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
            const Eigen::LLT<Matrix> llt(a);
            if (llt.info() != Eigen::Success) {
                return out;
            }
            cache.symmetric = Matrix(llt.matrixL());
        }
    } else if (!cache.factor) {
        cache.factor = ToeplitzCholesky(column);
        if (!cache.factor) {
            // Too close to singular for the fast factorisation: the plain one.
            const Eigen::LLT<Matrix> llt(FromColumn(column));
            if (llt.info() != Eigen::Success) {
                return out;
            }
            cache.factor = Matrix(llt.matrixL());
        }
    }

    // One solve at a delay, for desired values g: the taps before the held
    // ones are zero, the others from the leading block of the factor (the
    // matrix is Toeplitz, so the problem of the later taps is the problem
    // of as many first taps).
    struct Solution {
        std::vector<double> taps;
        int first = 0;  // taps before this are held at zero
    };
    auto heldBefore = [&](double delay) { return holdPre ? std::max(0, static_cast<int>(std::lround(delay)) - 48) : 0; };
    DesignGrid grid(in.freqs);
    using FactorRef = Eigen::Ref<const Matrix>;
    auto solve = [&](const std::vector<Complex>& g, double delay, FactorRef l) {
        Solution sol;
        std::vector<Complex> z(kCount);
        for (size_t k = 0; k < kCount; ++k) {
            z[k] = in.weight[k] * g[k];
        }
        sol.taps.assign(static_cast<size_t>(n), 0.0);
        if (symmetric) {
            const int m = (n + 1) / 2;
            const std::vector<double> full = grid.Projection(z, delay, 0, n);
            Vector rhs(m);
            for (int i = 0; i < m; ++i) {
                const int i2 = n - 1 - i;
                rhs(i) = full[static_cast<size_t>(i)] + (i2 != i ? full[static_cast<size_t>(i2)] : 0.0);
            }
            l.triangularView<Eigen::Lower>().solveInPlace(rhs);
            l.transpose().triangularView<Eigen::Upper>().solveInPlace(rhs);
            for (int i = 0; i < n; ++i) {
                sol.taps[static_cast<size_t>(i)] = rhs(std::min(i, n - 1 - i));
            }
            return sol;
        }
        sol.first = heldBefore(delay);
        const int m = static_cast<int>(l.rows());
        const std::vector<double> p = grid.Projection(z, delay, sol.first, m);
        Vector rhs = Eigen::Map<const Vector>(p.data(), m);
        l.triangularView<Eigen::Lower>().solveInPlace(rhs);
        l.transpose().triangularView<Eigen::Upper>().solveInPlace(rhs);
        for (int i = 0; i < m; ++i) {
            sol.taps[static_cast<size_t>(sol.first + i)] = rhs(i);
        }
        return sol;
    };
    auto factorAt = [&](double delay) -> FactorRef {
        if (symmetric) {
            return *cache.symmetric;
        }
        const int m = n - heldBefore(delay);
        return cache.factor->topLeftCorner(m, m);
    };
    // The design at a delay: solved, and when only magnitudes count solved
    // again with the desired phase set to the filter's own, so that the
    // filter's phase is free to fit the magnitudes (and to hold no energy
    // before the delay).
    auto design = [&](double delay, int relaxations, std::vector<Complex>& g, FactorRef l) {
        g = in.desired;
        Solution sol = solve(g, delay, l);
        if (!in.magnitudeOnly || symmetric) {
            return sol;
        }
        for (int r = 0; r < relaxations && !cancelled(); ++r) {
            const std::vector<Complex> resp = grid.Response(sol.taps);
            for (size_t k = 0; k < kCount; ++k) {
                const double mag = std::abs(resp[k]);
                if (mag > 1e-12) {
                    g[k] = std::abs(in.desired[k]) * (resp[k] / mag) * std::polar(1.0, omega[k] * delay);
                }
            }
            sol = solve(g, delay, l);
        }
        return sol;
    };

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
        // Each candidate designed (with fewer phase iterations than the
        // final design) and compared on the residual it leaves: the short
        // delays finely, where a held pre-response leaves the most taps.
        std::vector<int> candidates;
        for (int d : {0, 12, 24, 36, 48, 72, 96, 144, 240, 336}) {
            if (d < maxDelay) {
                candidates.push_back(d);
            }
        }
        candidates.push_back(maxDelay);
        out.scanErrorDb.assign(static_cast<size_t>(maxDelay + 1), -1.0);
        std::vector<Complex> g;
        for (int d : candidates) {
            if (cancelled()) {
                return out;
            }
            const Solution sol = design(d, 2, g, factorAt(d));
            out.scanErrorDb[static_cast<size_t>(d)] = score(sol.taps, d);
        }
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
                delay = d;
                break;
            }
        }
        break;
    }
    }
    if (cancelled()) {
        return out;
    }

    // The final design at the chosen delay, then the boost bound: where the
    // filter passes it, more regularisation there (two rank-one updates of
    // the factor per frequency) and solved again.
    std::vector<Complex> g;
    const Solution sol = design(delay, 8, g, factorAt(delay));
    std::vector<double> taps = sol.taps;
    std::optional<Matrix> updated;  // the factor, copied once the bound needs it
    for (int iteration = 0; iteration < 8 && !cancelled(); ++iteration) {
        const std::vector<Complex> resp = grid.Response(taps);
        bool changed = false;
        if (!updated) {
            const bool within = std::all_of(resp.begin(), resp.end(), [&, k = size_t{0}](const Complex& c) mutable {
                const double b = in.bound[k++];
                return !(b > 0.0) || std::abs(c) <= b * std::pow(10.0, 0.02 / 20.0);
            });
            if (within) {
                break;
            }
            updated = Matrix(factorAt(delay));
        }
        Matrix& l = *updated;
        const Eigen::Index m = l.rows();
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
            for (Eigen::Index i = 0; i < m; ++i) {
                auto basis = [&](Eigen::Index idx) {
                    return std::pair(std::cos(omega[k] * static_cast<double>(idx)),
                                     std::sin(omega[k] * static_cast<double>(idx)));
                };
                auto [c, s] = basis(symmetric ? i : sol.first + i);
                if (symmetric && n - 1 - i != i) {
                    auto [c2, s2] = basis(n - 1 - i);
                    c += c2;
                    s += s2;
                }
                u(i) = c;
                v(i) = s;
            }
            RankOneUpdate(l, std::sqrt(add) * u);
            RankOneUpdate(l, std::sqrt(add) * v);
            changed = true;
        }
        if (!changed) {
            break;
        }
        taps = solve(g, delay, l).taps;
    }
    if (!std::all_of(taps.begin(), taps.end(), [](double c) { return std::isfinite(c); })) {
        return out;
    }
    // A last guard: a filter still beyond its bound is scaled down whole.
    {
        const std::vector<Complex> resp = grid.Response(taps);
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
    const std::vector<Complex> resp = grid.Response(taps);
    double over = -1e300;
    for (size_t k = 0; k < kCount; ++k) {
        if (in.bound[k] > 0.0) {
            over = std::max(over, Db20(std::abs(resp[k])) - Db20(in.bound[k]));
        }
    }
    out.overshootDb = over == -1e300 ? 0.0 : over;
    out.taps = std::move(taps);
    out.delay = delay;
    out.errorDb = score(out.taps, delay);
    out.ok = true;
    return out;
}

} // namespace olvo::aeq
