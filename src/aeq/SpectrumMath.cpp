/*
 * Holds the spectrum arithmetic the engine shares: dB conversions with a common floor, frequency
 * and time axes, phase unwrapping and group delay, and interpolation. CircularSpectrum turns a
 * circular IR into magnitude, group-delay and phase curves. IrToSpectrum and SpectrumToIr convert
 * between a sampled IR and a magnitude/phase table, and SpectrumToIr derives a minimum phase when
 * every given phase is zero.
 */
#include "aeq/SpectrumMath.h"

#include "aeq/ImpulseAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace olvo::aeq {

bool AllFinite(std::span<const double> v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

double Db20(double amplitude)
{
    const double a = std::fabs(amplitude);
    // The amplitude threshold 1e-10, squared, is DbPower's 1e-20, so both functions reach the
    // floor at the same level.
    return a > 1e-10 ? 20.0 * std::log10(a) : kFloorDb;
}

double DbPower(double power) { return power > 1e-20 ? 10.0 * std::log10(power) : kFloorDb; }

double MagDb(const Complex& z)
{
    const double p = std::norm(z);
    // |z|^2 overflows long before |z| does.
    return p <= std::numeric_limits<double>::max() ? DbPower(p) : Db20(std::abs(z));
}

void LevelDb(std::span<const double> signal, std::vector<double>& out)
{
    out.resize(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        out[i] = std::isfinite(signal[i]) ? Db20(signal[i]) : kFloorDb;
    }
}

void TimeAxis(std::vector<double>& axis, double start, double rate)
{
    for (size_t i = 0; i < axis.size(); ++i) {
        axis[i] = start + static_cast<double>(i) / rate;
    }
}

const std::vector<double>& DesignAxis()
{
    // Built once on first use with 48 points per octave from 10 Hz; e.g. k = 48 gives 20 Hz and k
    // = 480 gives 10240 Hz.
    static const std::vector<double> axis = [] {
        std::vector<double> a(kDesignPoints);
        for (int k = 0; k < kDesignPoints; ++k) {
            a[static_cast<size_t>(k)] = 10.0 * std::exp2(k / 48.0);
        }
        return a;
    }();
    return axis;
}

void LogAxis(std::span<const double> lin, std::vector<double>& out)
{
    out.resize(lin.size());
    for (size_t i = 0; i < lin.size(); ++i) {
        double f = lin[i];
        if (!(f > 0.0)) {
            // A frequency that is not positive has no log, so it takes half the next frequency if
            // that is positive, otherwise 1 Hz (log 0). For example, 0 followed by 0.5 Hz is
            // placed at 0.25 Hz.
            f = lin.size() > i + 1 && lin[i + 1] > 0.0 ? lin[i + 1] / 2.0 : 1.0;
        }
        out[i] = std::log10(f);
    }
}

std::vector<double> UniformAxis(size_t n, double rate)
{
    std::vector<double> f(n / 2 + 1);
    for (size_t k = 0; k < f.size(); ++k) {
        f[k] = static_cast<double>(k) * rate / static_cast<double>(n);
    }
    return f;
}

void FrequencyAxes(std::vector<double>& lin, std::vector<double>& log)
{
    const size_t n = lin.size();
    // A vector of kDesignPoints gets the design axis; any other length gets a linear axis from 0
    // to kRate/2 inclusive.
    if (n == static_cast<size_t>(kDesignPoints)) {
        lin = DesignAxis();
    } else if (n == 1) {
        lin[0] = 0.0;
    } else {
        for (size_t i = 0; i < n; ++i) {
            lin[i] = static_cast<double>(i) * (kRate / 2.0) / static_cast<double>(n - 1);
        }
    }
    LogAxis(lin, log);
}

void Unwrap(std::span<const double> phase, std::vector<double>& out)
{
    out.resize(phase.size());
    double offset = 0.0;
    for (size_t i = 0; i < phase.size(); ++i) {
        if (i > 0) {
            const double d = phase[i] - phase[i - 1];
            // Each step is brought to the nearest value in -π..π. For example, 3.0 then -3.0
            // differ by -6.0, one turn is added, and the second value becomes about 3.28.
            offset -= 2.0 * kPi * std::round(d / (2.0 * kPi));
        }
        out[i] = phase[i] + offset;
    }
}

void PhaseAroundDelay(std::span<const Complex> response, std::span<const double> freqs, double delaySamples,
                      std::vector<double>& wrapped, std::vector<double>& unwrapped)
{
    const size_t n = std::min(response.size(), freqs.size());
    wrapped.resize(n);
    std::vector<double> shifted(n);
    for (size_t k = 0; k < n; ++k) {
        const double w = 2.0 * kPi * freqs[k] / kRate;
        wrapped[k] = std::norm(response[k]) > 0.0 ? std::arg(response[k]) : 0.0;
        // Adding ω·d removes the delay's linear phase before unwrapping, which keeps steps between
        // neighbours small so the half-turn rule is not fooled by a steep slope. The slope is
        // subtracted again afterwards; exactly zero bins have no angle and get 0.
        shifted[k] = std::remainder(wrapped[k] + w * delaySamples, 2.0 * kPi);
    }
    Unwrap(shifted, unwrapped);
    for (size_t k = 0; k < n; ++k) {
        unwrapped[k] -= 2.0 * kPi * freqs[k] / kRate * delaySamples;
    }
}

void GroupDelayMs(std::span<const double> freq, std::span<const double> unwrapped,
                  std::vector<double>& out)
{
    const size_t n = std::min(freq.size(), unwrapped.size());
    out.assign(n, 0.0);
    if (n < 2) {
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        // Uses central differences, one-sided at the two ends. -dφ/dω is in seconds and ×1000
        // gives ms; a zero step or a non-finite result gives 0.
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = i + 1 == n ? n - 1 : i + 1;
        const double dw = 2.0 * kPi * (freq[b] - freq[a]);
        const double g = dw != 0.0 ? -(unwrapped[b] - unwrapped[a]) / dw * 1000.0 : 0.0;
        out[i] = std::isfinite(g) ? g : 0.0;
    }
}

void CircularSpectrum(std::span<const double> circular, size_t pre, double delaySamples,
                      FftCache& ffts, std::vector<Complex>& bins, SpectrumCurves& out)
{
    const size_t n = circular.size();
    RealFft& fft = ffts.Get(n);
    const size_t nb = fft.Bins();
    bins.resize(nb);
    fft.Forward(circular, bins);
    std::vector<double> ramp(n);
    for (size_t i = 0; i < n; ++i) {
        ramp[i] = static_cast<double>(SignedIndex(i, n, pre)) * circular[i];
    }
    std::vector<Complex> rampBins(nb);
    fft.Forward(ramp, rampBins);

    out.magn.resize(nb);
    out.groupDly.resize(nb);
    double peak = 0.0;
    for (const Complex& z : bins) {
        peak = std::max(peak, std::norm(z));
    }
    // The power floor sits 120 dB below the peak bin and above zero, so nearly empty bins do not
    // blow up the division below.
    const double floor = std::max(peak * 1e-12, 1e-300);
    for (size_t k = 0; k < nb; ++k) {
        const Complex& z = bins[k];
        out.magn[k] = MagDb(z);
        // Group delay in samples is Re(R·conj(X))/|X|², where R is the transform of the IR
        // weighted by its signed time index. This equals Re(R/X) without dividing by a near-zero
        // X; /kRate·1000 turns it into ms.
        const double tau = (rampBins[k] * std::conj(z)).real() / std::max(std::norm(z), floor);
        out.groupDly[k] = std::isfinite(tau) ? tau / kRate * 1000.0 : 0.0;
    }
    PhaseAroundDelay(bins, UniformAxis(n), delaySamples, out.phase, out.phaseUnwr);
}

double InterpolateUniform(std::span<const double> curve, double binHz, double f)
{
    if (curve.empty()) {
        return 0.0;
    }
    // e.g. binHz = 10 and f = 15 give x = 1.5, halfway between curve[1] and curve[2]. x ≤ 0 or NaN
    // reads the first point, and anything past the end reads the last.
    const double x = f / binHz;
    if (!(x > 0.0)) {
        return curve.front();
    }
    const size_t i = static_cast<size_t>(x);
    if (i + 1 >= curve.size()) {
        return curve.back();
    }
    const double t = x - static_cast<double>(i);
    return curve[i] + t * (curve[i + 1] - curve[i]);
}

double InterpolateSorted(std::span<const double> x, std::span<const double> y, double xi)
{
    const size_t n = std::min(x.size(), y.size());
    if (n == 0) {
        return 0.0;
    }
    if (xi <= x[0]) {
        return y[0];
    }
    if (xi >= x[n - 1]) {
        return y[n - 1];
    }
    // After the end checks, x[0] < xi < x[n-1], so j lies in 1..n-1 and both neighbours exist.
    // Repeated x values give y[j-1].
    const auto it = std::upper_bound(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), xi);
    const size_t j = static_cast<size_t>(it - x.begin());
    const double span = x[j] - x[j - 1];
    const double t = span > 0.0 ? (xi - x[j - 1]) / span : 0.0;
    return y[j - 1] + t * (y[j] - y[j - 1]);
}

void MinimumPhase(std::span<const double> magnDb, FftCache& ffts, std::vector<double>& phase)
{
    const size_t nb = magnDb.size();
    phase.assign(nb, 0.0);
    if (nb < 2) {
        return;
    }
    // e.g. nb = 5 bins belong to a real transform of n = 8.
    const size_t n = 2 * (nb - 1);
    RealFft& fft = ffts.Get(n);
    // Real cepstrum of the log magnitude (natural log), folded onto the
    // causal side; its spectrum's imaginary part is the minimum phase.
    std::vector<Complex> logSpectrum(nb);
    for (size_t k = 0; k < nb; ++k) {
        // Converts dB to the natural log of the magnitude (×ln10/20), floored at -300 dB.
        logSpectrum[k] = std::max(magnDb[k], -300.0) * (std::log(10.0) / 20.0);
    }
    std::vector<double> cep(n);
    // The log magnitude is real and even, so its cepstrum is real too.
    fft.Inverse(logSpectrum, cep);
    std::vector<double> folded(n, 0.0);
    folded[0] = cep[0];
    // Folding keeps c[0] and c[n/2] once, doubles c[1..n/2-1] and zeroes the negative-time half.
    // The forward transform's real part is then the log magnitude again, and its imaginary part is
    // the minimum phase in radians.
    for (size_t i = 1; i < n / 2; ++i) {
        folded[i] = 2.0 * cep[i];
    }
    folded[n / 2] = cep[n / 2];
    fft.Forward(folded, logSpectrum);
    for (size_t k = 0; k < nb; ++k) {
        phase[k] = logSpectrum[k].imag();
    }
}

bool IrToSpectrum(std::span<const double> ir, double rate, std::vector<double>& freq,
                  std::vector<double>& magnDb, std::vector<double>& phaseDeg)
{
    // Invalid input returns false and leaves the outputs untouched.
    if (ir.empty() || ir.size() > kMaxSamples || !AllFinite(ir) || !(rate > 0.0)) {
        return false;
    }
    // e.g. 1000 samples stay 1000 (2³·5³), while 1001 samples are zero-padded to 1024.
    const size_t n = RealFft::FastSize(ir.size());
    FftCache ffts;
    // Reference found on the IR as given (no samples before it are assumed
    // to be negative times yet), then moved to sample 0.
    std::vector<double> circ(n, 0.0);
    std::copy(ir.begin(), ir.end(), circ.begin());
    const long ref = FindReference(circ, 0, ffts).sample;
    std::vector<double> rotated(n);
    for (size_t i = 0; i < n; ++i) {
        // A circular left shift by ref puts the reference at sample 0, and the samples before it
        // wrap to the end as negative times. For example, ref = 100 and n = 1000 give rotated[0] =
        // circ[100] and rotated[900] = circ[0].
        const long src = (static_cast<long>(i) + ref) % static_cast<long>(n);
        rotated[i] = circ[static_cast<size_t>(src < 0 ? src + static_cast<long>(n) : src)];
    }
    std::vector<Complex> bins(n / 2 + 1);
    ffts.Get(n).Forward(rotated, bins);
    freq = UniformAxis(n, rate);
    magnDb.resize(bins.size());
    phaseDeg.resize(bins.size());
    for (size_t k = 0; k < bins.size(); ++k) {
        magnDb[k] = MagDb(bins[k]);
        phaseDeg[k] = std::norm(bins[k]) > 0.0 ? std::arg(bins[k]) * 180.0 / kPi : 0.0;
    }
    // Samples near the limit of a double can still give bins beyond it.
    if (!AllFinite(magnDb) || !AllFinite(phaseDeg)) {
        freq.clear();
        magnDb.clear();
        phaseDeg.clear();
        return false;
    }
    return true;
}

std::vector<double> SpectrumToIr(std::span<const double> freq, std::span<const double> magnDb,
                                 std::span<const double> phaseDeg, FftCache& ffts)
{
    const size_t m = freq.size();
    // Returns an empty result for fewer than two rows, columns of different lengths, more than
    // kMaxSamples/2 + 1 rows, any non-finite value, or frequencies that do not strictly increase.
    if (m < 2 || m != magnDb.size() || m != phaseDeg.size() || m > kMaxSamples / 2 + 1 ||
        !AllFinite(freq) || !AllFinite(magnDb) || !AllFinite(phaseDeg)) {
        return {};
    }
    for (size_t i = 1; i < m; ++i) {
        if (!(freq[i] > freq[i - 1])) {
            return {};
        }
    }
    const double top = kRate / 2.0;
    const double step = top / static_cast<double>(m - 1);
    // uniform means the table already is the 0..kRate/2 bin grid of a transform of length 2(m -
    // 1), within 1e-6 of a step.
    bool uniform = std::fabs(freq[0]) < 1e-9;
    for (size_t i = 0; uniform && i < m; ++i) {
        uniform = std::fabs(freq[i] - static_cast<double>(i) * step) <= 1e-6 * step;
    }
    // When every phase is exactly zero, a minimum phase is derived from the magnitude below.
    const bool noPhase = std::all_of(phaseDeg.begin(), phaseDeg.end(), [](double p) { return p == 0.0; });

    size_t nb = m;
    std::vector<double> mag(magnDb.begin(), magnDb.end());
    std::vector<double> ph(m);
    for (size_t i = 0; i < m; ++i) {
        ph[i] = phaseDeg[i] * kPi / 180.0;
    }
    // A length with a large prime factor would make the transform slow:
    // such a table is resampled like a non-uniform one.
    if (uniform && RealFft::FastSize(2 * (m - 1)) != 2 * (m - 1)) {
        uniform = false;
    }
    if (!uniform) {
        // At least 2^15 points over 0..24 kHz, so an imported table keeps
        // its detail.
        nb = std::max(RealFft::FastSize(2 * (m - 1)), size_t{1} << 16) / 2 + 1;
        std::vector<double> unwr;
        // The phase is unwrapped before interpolating so a ±π wrap between rows is not blended
        // into a false value. InterpolateSorted holds the end values outside the table's range.
        Unwrap(ph, unwr);
        std::vector<double> f(freq.begin(), freq.end());
        std::vector<double> m2(nb), p2(nb);
        for (size_t k = 0; k < nb; ++k) {
            const double fk = static_cast<double>(k) * top / static_cast<double>(nb - 1);
            m2[k] = InterpolateSorted(f, mag, fk);
            p2[k] = InterpolateSorted(f, unwr, fk);
        }
        mag.swap(m2);
        ph.swap(p2);
    }
    if (noPhase) {
        MinimumPhase(mag, ffts, ph);
    }
    const size_t n = 2 * (nb - 1);
    std::vector<Complex> bins(nb);
    for (size_t k = 0; k < nb; ++k) {
        // Clamping to ±300 dB keeps 10^(dB/20) within 1e-15..1e15.
        bins[k] = std::polar(std::pow(10.0, std::clamp(mag[k], -300.0, 300.0) / 20.0), ph[k]);
    }
    std::vector<double> ir(n);
    ffts.Get(n).Inverse(bins, ir);
    if (!AllFinite(ir)) {
        return {};
    }
    return ir;
}

} // namespace olvo::aeq
