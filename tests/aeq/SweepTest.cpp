#include "aeq/SweepDeconvolution.h"

#include "aeq/SpectrumMath.h"
#include "aeq/synth/SynthBench.h"
#include "platform/SweepSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace olvo::aeq {
namespace {

constexpr double kTwoPi = 2.0 * kPi;

std::vector<Complex> Spectrum(const std::vector<double>& x, size_t n)
{
    RealFft fft(n);
    std::vector<Complex> out(fft.Bins());
    fft.Forward(x, out);
    return out;
}

size_t PowerOfTwoAtLeast(size_t n)
{
    size_t m = 2;
    while (m < n) {
        m <<= 1;
    }
    return m;
}

// The sweep the wizard plays (the shipped test signal), as the card plays it
// and records on for 1.5 s after it, and as the wizard hands it to the
// deconvolution: the sweep alone.
struct Shipped {
    std::vector<double> excitation;
    Sweep played;
    double L = 0.0;
    double amplitude = 0.0;
};

Shipped ShippedSweep()
{
    const SweepDesign design;
    const SweepSignal s = olvo::MakeSweep(design);
    Shipped out;
    out.played.signal.assign(s.sweep.begin(), s.sweep.end());
    out.played.rate = kRate;
    out.played.sweepLength = s.sweep.size();
    out.excitation = out.played.signal;
    out.excitation.resize(out.excitation.size() + 72000, 0.0);
    out.L = s.rateConstant;
    out.amplitude = design.amplitude;
    return out;
}

// The test's own reading of a deconvolved response: `pre` samples before
// time t0 (s; negative for the harmonics, which sit at the end of the
// circular result) to `post` after it.
std::vector<double> ExtractIr(const Deconvolved& d, double t0, size_t pre, size_t post)
{
    std::vector<double> out(pre + post, 0.0);
    const long n = static_cast<long>(d.ir.size());
    const long start = std::lround(t0 * d.rate) - static_cast<long>(pre);
    for (size_t i = 0; i < out.size() && n > 0; ++i) {
        const long k = ((start + static_cast<long>(i)) % n + n) % n;
        out[i] = d.ir[static_cast<size_t>(k)];
    }
    return out;
}

// The k-th harmonic's response of a sweep of rate constant L falls at -L ln k.
double HarmonicTime(double L, int k) { return -L * std::log(static_cast<double>(k)); }

// Impulse-to-noise ratio, dB: the response's peak against the mean power
// between one second after time 0 and the 5th harmonic less a margin.
double ImpulseToNoiseDb(const Deconvolved& d, double L)
{
    const size_t n = d.ir.size();
    double peak = 0.0;
    for (size_t i = 0; i < n / 8; ++i) {
        peak = std::max(peak, d.ir[i] * d.ir[i]);
    }
    const long a = std::lround(1.0 * d.rate);
    const long b = static_cast<long>(n) - std::lround((L * std::log(6.0) + 0.2) * d.rate);
    double sum = 0.0;
    long count = 0;
    for (long i = a; i < b; ++i) {
        sum += d.ir[static_cast<size_t>(i)] * d.ir[static_cast<size_t>(i)];
        ++count;
    }
    if (count == 0 || sum <= 0.0) {
        return 0.0;
    }
    return DbPower(peak) - DbPower(sum / static_cast<double>(count));
}

// Baseline B0: the classic exponential sweep of the same band and length,
// phase starting at zero, and its deconvolution by the analytic inverse
// (reversed, falling 6 dB per octave), a linear convolution.
struct PlainSweep {
    std::vector<double> excitation;  // the sweep, then 1.5 s of silence
    size_t length = 0;
    double L = 0.0;
};

PlainSweep MakePlainSweep(double amplitude)
{
    constexpr double f1 = 10.0, f2 = 24000.0;
    constexpr size_t kLength = size_t{1} << 18;
    PlainSweep s;
    s.length = kLength;
    const double T = static_cast<double>(kLength) / kRate;
    s.L = T / std::log(f2 / f1);
    s.excitation.assign(kLength + 72000, 0.0);
    const double fade = s.L * std::log(std::exp2(1.0 / 20.0));
    for (size_t i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double g = amplitude;
        if (t < fade) {
            g *= 0.5 - 0.5 * std::cos(kPi * t / fade);
        } else if (T - t < fade) {
            g *= 0.5 - 0.5 * std::cos(kPi * (T - t) / fade);
        }
        s.excitation[i] = g * std::sin(kTwoPi * f1 * s.L * (std::exp(t / s.L) - 1.0));
    }
    return s;
}

Deconvolved DeconvolveByInverse(const std::vector<double>& recorded, const PlainSweep& s)
{
    const size_t n = s.length;
    std::vector<double> inv(n);
    for (size_t i = 0; i < n; ++i) {
        inv[n - 1 - i] = s.excitation[i] * std::exp(-static_cast<double>(i) / kRate / s.L);
    }
    // Normalised on the mid band, where sweep and inverse together are flat.
    const size_t nfft = PowerOfTwoAtLeast(2 * n);
    const std::vector<Complex> a = Spectrum(std::vector<double>(s.excitation.begin(), s.excitation.begin() + n), nfft);
    const std::vector<Complex> b = Spectrum(inv, nfft);
    double sum = 0.0;
    int count = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(nfft);
        if (f >= 500.0 && f <= 2000.0) {
            sum += std::abs(a[k] * b[k]);
            ++count;
        }
    }
    for (double& v : inv) {
        v *= count / sum;
    }
    const size_t m = PowerOfTwoAtLeast(recorded.size() + n);
    std::vector<Complex> x = Spectrum(recorded, m);
    const std::vector<Complex> y = Spectrum(inv, m);
    for (size_t k = 0; k < x.size(); ++k) {
        x[k] *= y[k];
    }
    RealFft fft(m);
    std::vector<double> lin(m);
    fft.Inverse(x, lin);
    // Time 0 of the linear response is at the inverse's last sample.
    Deconvolved d;
    d.rate = kRate;
    d.ir.resize(m);
    for (size_t i = 0; i < m; ++i) {
        d.ir[i] = lin[(i + n - 1) % m];
    }
    return d;
}

// G1: the IR recovered through a nonlinear, noisy chain with latency and a
// DC offset: its magnitude and phase, the harmonics' levels, the leakage of
// the harmonics into the linear window, and the impulse-to-noise ratio
// against the plain sweep (B0) of the same length.
TEST(Sweep, RecoversTheIrThroughANonlinearNoisyChain)
{
    const Shipped sweep = ShippedSweep();
    // A system with content over the whole band, so that every frequency's
    // error is measured against a real level.
    synth::Speaker sp = synth::RandomSpeaker(17);
    sp.ventHz = 12.0;
    sp.ventQ = 0.7;
    sp.baffleHz = 150.0;
    sp.rollOffHz = 22000.0;
    constexpr size_t kLength = 16384;
    const std::vector<double> truth = synth::SpeakerIr(sp, 0.002, kLength);
    synth::Chain chain;
    chain.a2 = 0.02;
    chain.a3 = 0.01;
    chain.noiseDb = -60.0;
    chain.dc = 0.001;
    chain.latency = 1234;
    const std::vector<double> rec = synth::Record(sweep.excitation, truth, chain);
    const Deconvolved d = Deconvolve(rec, sweep.played);
    ASSERT_FALSE(d.ir.empty());

    // The linear response around the chain's latency (the sweep's band
    // edges ring on both sides of it), against the truth at the same place.
    const double t0 = chain.latency / 48000.0;
    const size_t before = 4096;
    const std::vector<double> lin = ExtractIr(d, t0, before, 2 * kLength - before);
    std::vector<double> placed(2 * kLength, 0.0);
    std::copy(truth.begin(), truth.end(), placed.begin() + before);
    const std::vector<Complex> got = Spectrum(lin, 2 * kLength);
    const std::vector<Complex> want = Spectrum(placed, 2 * kLength);
    // Odd powers feed the fundamental: x^3 adds 3/4 a3 A^2 of it at the
    // sweep's amplitude A.
    const double A = sweep.amplitude;
    const double gain = 1.0 + 0.75 * chain.a3 * A * A;
    double worstDb = 0.0, worstDeg = 0.0;
    for (size_t k = 0; k < got.size(); ++k) {
        const double f = k * 48000.0 / (2 * kLength);
        if (f < 20.0 || f > 20000.0) {
            continue;
        }
        const Complex ratio = got[k] / (want[k] * gain);
        worstDb = std::max(worstDb, std::fabs(20.0 * std::log10(std::abs(ratio))));
        worstDeg = std::max(worstDeg, std::fabs(std::arg(ratio)) * 180.0 / kPi);
    }
    const double inr = ImpulseToNoiseDb(d, sweep.L);

    // Harmonics: with a flat system, the k-th harmonic's IR is an impulse
    // at -L ln k, of level a2 A / 2 for the 2nd and a3 A^2 / 4 for the 3rd.
    const std::vector<double> delta = [] {
        std::vector<double> v(64, 0.0);
        v[0] = 1.0;
        return v;
    }();
    synth::Chain quiet = chain;
    quiet.noiseDb = -300.0;
    quiet.dc = 0.0;
    const Deconvolved dh = Deconvolve(synth::Record(sweep.excitation, delta, quiet), sweep.played);
    auto harmonicDb = [&](int k) {
        const std::vector<double> h = ExtractIr(dh, t0 + HarmonicTime(sweep.L, k), 256, 2048);
        const std::vector<Complex> s = Spectrum(h, 2304);
        std::vector<double> db;
        for (size_t b = 0; b < s.size(); ++b) {
            const double f = b * 48000.0 / 2304;
            if (f >= 100.0 && f <= 4000.0) {
                db.push_back(20.0 * std::log10(std::abs(s[b])));
            }
        }
        std::sort(db.begin(), db.end());
        return db[db.size() / 2];
    };
    const double h2 = harmonicDb(2) - 20.0 * std::log10(chain.a2 * A / 2.0);
    const double h3 = harmonicDb(3) - 20.0 * std::log10(chain.a3 * A * A / 4.0);
    // Leakage: what the harmonics add to the linear window, against the
    // same chain without them (the fundamental's share of x^3 taken out).
    synth::Chain linear = quiet;
    linear.a2 = linear.a3 = 0.0;
    const Deconvolved dl = Deconvolve(synth::Record(sweep.excitation, delta, linear), sweep.played);
    const std::vector<double> withH = ExtractIr(dh, t0, 2400, 24000);
    const std::vector<double> without = ExtractIr(dl, t0, 2400, 24000);
    double leak = 0.0;
    for (size_t i = 0; i < withH.size(); ++i) {
        const double v = withH[i] - gain * without[i];
        leak += v * v;
    }
    const double leakDb = 10.0 * std::log10(std::max(leak, 1e-300));
    const double perSampleDb = leakDb - 10.0 * std::log10(static_cast<double>(withH.size()));

    // B0: a plain sweep of the same length by its analytic inverse.
    const PlainSweep b0Sweep = MakePlainSweep(A);
    const Deconvolved b0 = DeconvolveByInverse(synth::Record(b0Sweep.excitation, truth, chain), b0Sweep);
    const double b0Inr = ImpulseToNoiseDb(b0, b0Sweep.L);

    std::printf("G1: magnitude error %.4f dB, phase error %.3f deg (20 Hz-20 kHz); INR %.1f dB (B0 %.1f dB);\n"
                "    H2 %+.3f dB, H3 %+.3f dB off their levels; harmonic leakage into the 0.55 s linear window\n"
                "    %.1f dB a sample re the impulse (%.1f dB summed over the window)\n",
                worstDb, worstDeg, inr, b0Inr, h2, h3, perSampleDb, leakDb);
    EXPECT_LE(worstDb, 0.05);
    EXPECT_LE(worstDeg, 1.0);
    EXPECT_GE(inr, 90.0);
    EXPECT_GT(inr, b0Inr);
    EXPECT_LE(std::fabs(h2), 0.5);
    EXPECT_LE(std::fabs(h3), 0.5);
    EXPECT_LE(perSampleDb, -100.0);
}

// The window a design reads starts a little before the arrival: whatever the
// regularisation's band edges ring earlier than that is lost. A room's notches
// turn that loss into a large error at their bottoms, so the top edge, beyond
// which the sweep has no energy, must ring for well under a millisecond.
TEST(Sweep, TheTopOfTheBandHoldsInARoomsNotchesFromAMillisecondBeforeTheArrival)
{
    const Shipped sweep = ShippedSweep();
    constexpr size_t kLength = 19200;  // 0.4 s
    constexpr double kDelay = 0.0005;  // s of the arrival after time zero
    constexpr size_t kBefore = 24;     // with the delay, 1 ms before the arrival
    struct Case {
        const char* name;
        double rollOffHz;
        bool room;
    } cases[] = {
        {"loudspeaker to 22 kHz", 22000.0, false},
        {"loudspeaker to 18 kHz in a room", 18000.0, true},
        {"loudspeaker to 22 kHz in a room", 22000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth::System s;
        s.speaker = synth::RandomSpeaker(17);
        s.speaker.rollOffHz = c.rollOffHz;
        if (c.room) {
            s.room = synth::RingingRoom(2);
        }
        s.delay = kDelay;
        const std::vector<double> truth = synth::SystemIr(s, kLength);
        synth::Chain chain;
        chain.noiseDb = -300.0;
        chain.latency = 2400;
        const Deconvolved d = Deconvolve(synth::Record(sweep.excitation, truth, chain), sweep.played);
        ASSERT_FALSE(d.ir.empty());
        const std::vector<double> kept = ExtractIr(d, chain.latency / 48000.0, kBefore, kLength);
        std::vector<double> placed(kLength + kBefore, 0.0);
        std::copy(truth.begin(), truth.end(), placed.begin() + static_cast<std::ptrdiff_t>(kBefore));
        const size_t n = size_t{1} << 16;
        const std::vector<Complex> got = Spectrum(kept, n);
        const std::vector<Complex> want = Spectrum(placed, n);
        double peak = 0.0;
        for (const Complex& v : want) {
            peak = std::max(peak, std::abs(v));
        }
        double worstDb = 0.0, worstDeg = 0.0;
        for (size_t k = 0; k < got.size(); ++k) {
            const double f = static_cast<double>(k) * 48000.0 / static_cast<double>(n);
            if (f < 16000.0 || f > 20000.0 || std::abs(want[k]) < 0.01 * peak) {
                continue;  // within 40 dB of the peak, as a user reads it
            }
            const Complex ratio = got[k] / want[k];
            worstDb = std::max(worstDb, std::fabs(20.0 * std::log10(std::abs(ratio))));
            worstDeg = std::max(worstDeg, std::fabs(std::arg(ratio)) * 180.0 / kPi);
        }
        std::printf("%s: 16-20 kHz within %.4f dB, %.3f deg\n", c.name, worstDb, worstDeg);
        EXPECT_LE(worstDb, 0.05);
        EXPECT_LE(worstDeg, 1.0);
    }
}

} // namespace
} // namespace olvo::aeq
