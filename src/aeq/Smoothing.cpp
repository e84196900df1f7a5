/*
 * Turns the user's smoothing segments into a width in octaves per frequency and applies triangular
 * fractional-octave averages to spectra. WidthsAt blends segment widths on a log table, and
 * BinWidths reads that table at every bin. SmoothReal averages real values by running sums;
 * SmoothMagnitudeDb applies it to power and SmoothComplex to real and imaginary parts with a delay
 * removed. PowerAverages keeps the same sums to read an average at any frequency, and
 * GatedResponse computes a frequency-dependent gated transform straight from the IR samples.
 */
#include "aeq/Smoothing.h"

#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

namespace {

// Width of the last segment covering f, 0 where none does. A segment that
// starts at or below 0 Hz covers everything below its stop.
double SegmentWidth(const Smoothing& s, double f)
{
    // Only as many segments as all three vectors hold are read. A later covering segment
    // overwrites an earlier one, widths are capped at 4 octaves, and a covering segment whose
    // width is non-finite or not positive resets the result to 0.
    const size_t n = std::min({s.Starts.size(), s.Stops.size(), s.Widths.size()});
    double w = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double width = s.Widths[i];
        if (std::isfinite(width) && width > 0.0 && f >= s.Starts[i] && f <= s.Stops[i]) {
            w = std::min(width, 4.0);
        } else if (f >= s.Starts[i] && f <= s.Stops[i]) {
            w = 0.0;
        }
    }
    return w;
}

} // namespace

std::vector<double> WidthsAt(const Smoothing& segments, std::span<const double> freqs)
{
    std::vector<double> widths(freqs.size(), 0.0);
    // The blended width on a 1/96-octave table from 1 Hz, then read per
    // frequency.
    constexpr double kStep = 1.0 / 96.0;
    constexpr int kTable = 96 * 15 + 1;  // 1 Hz .. 32 kHz
    std::vector<double> table(kTable);
    for (int t = 0; t < kTable; ++t) {
        const double x = t * kStep;
        double sum = 0.0;
        constexpr int kTaps = 9;  // samples across +-1/12 octave
        for (int k = 0; k < kTaps; ++k) {
            // Entry t stands for 2^(t/96) Hz, e.g. t = 960 is 1024 Hz. dx runs from -1/12 to +1/12
            // octave in steps of 1/48, so a jump between segments becomes a ramp about 1/6 octave
            // wide.
            const double dx = (k - (kTaps - 1) / 2) * (1.0 / 12.0) / ((kTaps - 1) / 2);
            sum += SegmentWidth(segments, std::exp2(x + dx));
        }
        table[static_cast<size_t>(t)] = sum / kTaps;
    }
    for (size_t k = 0; k < freqs.size(); ++k) {
        if (!(freqs[k] > 0.0)) {
            continue;
        }
        // For example, 1000 Hz gives x = 96·log2(1000) ≈ 956.7, so i = 956 and t ≈ 0.7.
        // Frequencies below 1 Hz read entry 0, and those above 32768 Hz read the last entry; zero,
        // negative and NaN frequencies keep width 0.
        const double x = std::log2(freqs[k]) / kStep;
        const double xi = std::clamp(x, 0.0, static_cast<double>(kTable - 1));
        // Capping i at kTable - 2 keeps i + 1 in range when xi is the last entry; t is then 1.
        const size_t i = std::min(static_cast<size_t>(xi), static_cast<size_t>(kTable - 2));
        const double t = xi - static_cast<double>(i);
        widths[k] = table[i] + t * (table[i + 1] - table[i]);
    }
    return widths;
}

std::vector<double> BinWidths(const Smoothing& segments, size_t bins, double binHz)
{
    std::vector<double> freqs(bins);
    for (size_t k = 0; k < bins; ++k) {
        freqs[k] = static_cast<double>(k) * binHz;
    }
    return WidthsAt(segments, freqs);
}

std::vector<double> SmoothReal(std::span<const double> values, std::span<const double> widths,
                               double /*binHz*/)
{
    const size_t n = values.size();
    std::vector<double> out(values.begin(), values.end());
    if (n < 2) {
        return out;
    }
    // Running sums of v and j v (extended precision: the local sums can be
    // far smaller than the totals).
    std::vector<long double> s0(n + 1, 0.0L), s1(n + 1, 0.0L);
    for (size_t j = 0; j < n; ++j) {
        s0[j + 1] = s0[j] + values[j];
        s1[j + 1] = s1[j] + static_cast<long double>(j) * values[j];
    }
    auto sum0 = [&](long a, long b) { return s0[static_cast<size_t>(b + 1)] - s0[static_cast<size_t>(a)]; };
    auto sum1 = [&](long a, long b) { return s1[static_cast<size_t>(b + 1)] - s1[static_cast<size_t>(a)]; };
    const long last = static_cast<long>(n) - 1;
    // Bin 0 is never smoothed. The window bounds are taken in bin units from c, which works
    // because bin c lies at c·binHz, so binHz itself is not needed.
    for (size_t c = 1; c < n; ++c) {
        const double w = c < widths.size() ? widths[c] : 0.0;
        if (!(w > 0.0)) {
            continue;
        }
        const double fc = static_cast<double>(c);
        // e.g. c = 100, w = 1: lo ≈ 70.71 and hi ≈ 141.42, so bins 71..99 and 101..141 join the
        // centre, whose weight is 1.
        const double lo = std::max(fc * std::exp2(-w / 2.0), 0.0);
        const double hi = fc * std::exp2(w / 2.0);
        long double num = values[c];
        long double den = 1.0L;
        // Left side: weights (j - lo) / (c - lo) for lo < j < c.
        const long a = std::max<long>(static_cast<long>(std::floor(lo)) + 1, 0);
        const long b = static_cast<long>(c) - 1;
        // Closed forms from the running sums: Σ(j - lo)·v_j = sum1 - lo·sum0, and Σj over a..b =
        // (a + b)/2·cnt. Bins at or below lo are left out because their weight would be zero or
        // negative.
        if (a <= b && fc - lo > 0.0) {
            const long double span = fc - lo;
            num += (sum1(a, b) - lo * sum0(a, b)) / span;
            const long double cnt = b - a + 1;
            den += ((static_cast<long double>(a + b) / 2.0L) * cnt - lo * cnt) / span;
        }
        // Right side: weights (hi - j) / (hi - c) for c < j < hi.
        const long a2 = static_cast<long>(c) + 1;
        // Bins at or above hi are left out, and the window is cut at the last bin. Dividing by den
        // keeps the result a weighted mean however much is cut.
        const long b2 = std::min<long>(static_cast<long>(std::ceil(hi)) - 1, last);
        if (a2 <= b2 && hi - fc > 0.0) {
            const long double span = hi - fc;
            num += (hi * sum0(a2, b2) - sum1(a2, b2)) / span;
            const long double cnt = b2 - a2 + 1;
            den += (hi * cnt - (static_cast<long double>(a2 + b2) / 2.0L) * cnt) / span;
        }
        // A width too small to reach a neighbour leaves the value unchanged: c = 10 with w = 0.1
        // gives lo ≈ 9.66 and hi ≈ 10.35, so both sides are empty.
        out[c] = static_cast<double>(num / den);
    }
    return out;
}

PowerAverages::PowerAverages(std::span<const double> power, double binHz)
    : power_(power), s0_(power.size() + 1, 0.0L), s1_(power.size() + 1, 0.0L), binHz_(binHz)
{
    for (size_t j = 0; j < power_.size(); ++j) {
        s0_[j + 1] = s0_[j] + power_[j];
        s1_[j + 1] = s1_[j] + static_cast<long double>(j) * power_[j];
    }
}

double PowerAverages::Db(double freq, double width) const
{
    const long n = static_cast<long>(power_.size());
    if (n == 0 || !(binHz_ > 0.0)) {
        return DbPower(0.0);
    }
    const double c = std::clamp(freq / binHz_, 0.0, static_cast<double>(n - 1));
    auto sum0 = [&](long a, long b) { return s0_[static_cast<size_t>(b + 1)] - s0_[static_cast<size_t>(a)]; };
    auto sum1 = [&](long a, long b) { return s1_[static_cast<size_t>(b + 1)] - s1_[static_cast<size_t>(a)]; };
    long double num = 0.0L, den = 0.0L;
    if (width > 0.0 && c > 0.0) {
        const double lo = c * std::exp2(-width / 2.0);
        const double hi = c * std::exp2(width / 2.0);
        // Left side, the centre included: weights (j - lo) / (c - lo).
        const long a = std::max<long>(static_cast<long>(std::floor(lo)) + 1, 0);
        // Unlike SmoothReal, the centre can fall between bins. The left side therefore runs up to
        // floor(c) and the right side starts just after it, so every weight is still at most 1.
        const long b = static_cast<long>(std::floor(c));
        if (a <= b) {
            const long double span = c - lo;
            const long double cnt = b - a + 1;
            num += (sum1(a, b) - lo * sum0(a, b)) / span;
            den += ((static_cast<long double>(a + b) / 2.0L) * cnt - lo * cnt) / span;
        }
        // Right side: weights (hi - j) / (hi - c).
        const long a2 = b + 1;
        const long b2 = std::min<long>(static_cast<long>(std::ceil(hi)) - 1, n - 1);
        if (a2 <= b2) {
            const long double span = hi - c;
            const long double cnt = b2 - a2 + 1;
            num += (hi * sum0(a2, b2) - sum1(a2, b2)) / span;
            den += (hi * cnt - (static_cast<long double>(a2 + b2) / 2.0L) * cnt) / span;
        }
    }
    // Differences of running sums can round slightly below zero, hence the clamp before the log.
    if (den > 0.0L) {
        return DbPower(std::max(static_cast<double>(num / den), 0.0));
    }
    // This is the fallback for width 0, for c = 0, and for a window that holds no bin (e.g. c =
    // 10.5 with lo = 10.2 and hi = 10.8). It interpolates linearly between bin floor(c) and the
    // next one.
    const long i = std::min(static_cast<long>(c), n - 1);
    const long j = std::min(i + 1, n - 1);
    const double t = c - static_cast<double>(i);
    return DbPower(std::max((1.0 - t) * power_[static_cast<size_t>(i)] + t * power_[static_cast<size_t>(j)], 0.0));
}

std::vector<double> SmoothMagnitudeDb(std::span<const Complex> bins, std::span<const double> widths,
                                      double binHz)
{
    std::vector<double> power(bins.size());
    for (size_t k = 0; k < bins.size(); ++k) {
        power[k] = std::norm(bins[k]);
    }
    const std::vector<double> smoothed = SmoothReal(power, widths, binHz);
    std::vector<double> db(bins.size());
    for (size_t k = 0; k < bins.size(); ++k) {
        db[k] = DbPower(std::max(smoothed[k], 0.0));
    }
    return db;
}

std::vector<Complex> SmoothComplex(std::span<const Complex> bins, std::span<const double> widths,
                                   double binHz, double delaySamples, size_t fftLength)
{
    const size_t n = bins.size();
    std::vector<double> re(n), im(n);
    for (size_t k = 0; k < n; ++k) {
        const double w = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(fftLength);
        // Multiplying by e^{iωd} cancels the linear phase of a d-sample delay. Without it,
        // neighbouring bins turn by 2πd/fftLength radians: with d = 480 and fftLength = 48000 that
        // is about 0.063 rad per bin. A 1-octave window around bin 1000 (about bins 707..1414)
        // would then span about seven turns and average towards zero.
        const Complex z = bins[k] * std::polar(1.0, w * delaySamples);
        re[k] = z.real();
        im[k] = z.imag();
    }
    const std::vector<double> sr = SmoothReal(re, widths, binHz);
    const std::vector<double> si = SmoothReal(im, widths, binHz);
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k) {
        const double w = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(fftLength);
        out[k] = Complex(sr[k], si[k]) * std::polar(1.0, -w * delaySamples);
    }
    return out;
}

std::vector<Complex> GatedResponse(std::span<const double> circular, size_t pre, long ref,
                                   std::span<const double> freqs, double cycles, double left, double right)
{
    std::vector<Complex> out(freqs.size(), Complex(0.0, 0.0));
    const long n = static_cast<long>(circular.size());
    if (n == 0) {
        return out;
    }
    // first is the earliest signed time. The last pre samples of the buffer hold times first..-1,
    // and the rest hold times 0..last.
    const long first = -static_cast<long>(std::min(pre, circular.size()));
    const long last = n - 1 + first;
    // The samples any gate can reach, in time order.
    const long reachLeft = std::max(1L, std::lround(left * kRate));
    const long reachRight = std::max(2L, std::lround(right * kRate));
    std::vector<double> span(static_cast<size_t>(reachLeft + reachRight + 1), 0.0);
    for (long i = -reachLeft; i <= reachRight; ++i) {
        const long t = ref + i;
        // Times outside the IR's axis stay 0 instead of wrapping around; the double modulo maps
        // negative times onto the buffer's end.
        if (t >= first && t <= last) {
            span[static_cast<size_t>(i + reachLeft)] = circular[static_cast<size_t>((t % n + n) % n)];
        }
    }
    auto sample = [&](long i) { return span[static_cast<size_t>(i + reachLeft)]; };
    for (size_t k = 0; k < freqs.size(); ++k) {
        const double f = freqs[k];
        // e.g. f = 1000 Hz, cycles = 10, right = 0.5 s and left = 0.01 s at 48 kHz give length =
        // 0.01 s, r = 480, l = round(0.005·48000) = 240 and hold = 240. The floors l ≥ 1 and r ≥ 2
        // keep both tapers non-empty.
        const double length = f > 0.0 ? std::min(cycles / f, right) : right;
        const long r = std::clamp(std::lround(length * kRate), 2L, reachRight);
        const long l = std::clamp(std::lround(std::min(left, 0.5 * length) * kRate), 1L, reachLeft);
        // Rising over the l samples before the reference, flat over the
        // first half after it, falling over the second: half Hann sides,
        // their cosines turned by a phasor as the signal's is.
        const long hold = r / 2;
        const double w = 2.0 * kPi * f / kRate;
        const Complex step = std::polar(1.0, -w);
        // rot equals e^{-iω·i} at sample i counted from ref, starting at i = -l. The sum is thus a
        // DFT with time measured from the reference, which takes its delay out.
        Complex rot = std::polar(1.0, w * static_cast<double>(l));
        Complex sum(0.0, 0.0);
        auto taper = [&](long from, long to, double sign) {
            const double m = static_cast<double>(to - from);
            // c turns by π/m per sample, so the weight 0.5 ∓ 0.5·cos rises from 0 towards 1 on the
            // left and falls from 1 towards 0 on the right. The end sample of each side is not
            // summed.
            const Complex turn = std::polar(1.0, kPi / m);
            Complex c(1.0, 0.0);
            for (long i = from; i < to; ++i) {
                sum += (0.5 + sign * 0.5 * c.real()) * sample(i) * rot;
                rot *= step;
                c *= turn;
            }
        };
        taper(-l, 0, -1.0);
        for (long i = 0; i < hold; ++i) {
            sum += sample(i) * rot;
            rot *= step;
        }
        taper(hold, r, 1.0);
        out[k] = sum;
    }
    return out;
}

} // namespace olvo::aeq
