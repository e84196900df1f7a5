/*
 * Builds the bench's known answers: analogue-prototype transfer functions of a loudspeaker and a
 * room are evaluated at every FFT bin up to half the rate, tapered at the band edge, given
 * conjugate symmetry and inverse-transformed into real, circular impulse responses. SystemIr then
 * adds a seeded diffuse tail and white noise, both relative to the IR's peak. Record passes a
 * played signal through a measurement chain: an optional polynomial nonlinearity run at three
 * times the rate, linear convolution with an IR, clock drift by linear interpolation, then noise,
 * DC and latency. Every random draw comes from an mt19937_64 seeded from the caller's seed, so a
 * seed always gives the same result.
 */
#include "aeq/synth/SynthBench.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>

namespace olvo::aeq::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bench simulates in double precision, so that what a test measures is
// the engine's own error.
std::vector<Complex> Transform(const std::vector<Complex>& in, bool inverse)
{
    // kissfft's inverse is unscaled; the loop below divides by N so that a forward then inverse
    // transform returns the input.
    kissfft<double> fft(in.size(), inverse);
    std::vector<Complex> out(in.size());
    fft.transform(in.data(), out.data());
    if (inverse) {
        for (Complex& v : out) {
            v /= static_cast<double>(in.size());
        }
    }
    return out;
}

// jω, the Laplace variable on the frequency axis; each prototype divides it by 2π fc, so x = j
// f/fc.
Complex S(double f) { return Complex(0.0, 2.0 * kPi * f); }

Complex HighPass2(double f, double fc, double q)
{
    const Complex x = S(f) / (2.0 * kPi * fc);
    // At f = fc, x = j: (-1)/(-1 + j/q + 1) = jq, a gain of q at the corner.
    return x * x / (x * x + x / q + 1.0);
}

Complex LowPass2(double f, double fc, double q)
{
    const Complex x = S(f) / (2.0 * kPi * fc);
    // At f = fc the gain is -jq; with q = √0.5 that is -3 dB.
    return 1.0 / (x * x + x / q + 1.0);
}

Complex Peaking(double f, double fc, double q, double db)
{
    // a is the square root of the linear gain: at f = fc the ratio is (ja/q)/(j/(aq)) = a², so db
    // = 6 gives a ≈ 1.413 and a full 6 dB at the centre.
    const double a = std::pow(10.0, db / 40.0);
    const Complex x = S(f) / (2.0 * kPi * fc);
    return (x * x + x * (a / q) + 1.0) / (x * x + x / (a * q) + 1.0);
}

// The band edge: nothing of the analogue responses above 22 kHz, so the
// sampled IR has no step at half the rate.
double EdgeTaper(double f)
{
    if (f <= 21000.0) {
        return 1.0;
    }
    if (f >= 23500.0) {
        return 0.0;
    }
    // Raised cosine from 1 at 21 kHz to 0 at 23.5 kHz; at 22.25 kHz it is 0.5.
    return 0.5 + 0.5 * std::cos(kPi * (f - 21000.0) / 2500.0);
}

std::vector<double> FromSpectrum(size_t n, auto&& response)
{
    std::vector<Complex> spectrum(n);
    for (size_t k = 0; k <= n / 2; ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(n);
        spectrum[k] = response(f) * EdgeTaper(f);
        // The DC and half-rate bins must be real for the spectrum to be Hermitian, so their
        // imaginary parts are dropped.
        if (k == n / 2 || k == 0) {
            spectrum[k] = spectrum[k].real();
        }
    }
    // The upper bins mirror the lower ones as conjugates, so the inverse is real up to rounding
    // and only the real part is kept; the result is circular with period n.
    for (size_t k = n / 2 + 1; k < n; ++k) {
        spectrum[k] = std::conj(spectrum[n - k]);
    }
    const std::vector<Complex> t = Transform(spectrum, true);
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = t[i].real();
    }
    return out;
}

} // namespace

Complex Speaker::Response(double f) const
{
    // Used only by order 3, whose extra first-order section is x/(x+1).
    const Complex x = S(f) / (2.0 * kPi * ventHz);
    // Order 2 or below is one second-order section at ventQ, order 3 adds a first-order high-pass,
    // and order 4 or above cascades a Q-0.541 section with the ventQ one.
    const Complex vent = highPassOrder <= 2   ? HighPass2(f, ventHz, ventQ)
                         : highPassOrder == 3 ? HighPass2(f, ventHz, ventQ) * x / (x + 1.0)
                                              : HighPass2(f, ventHz, 0.541) * HighPass2(f, ventHz, ventQ);
    // (x + 0.5)/(x + 1): 0.5 (-6 dB) well below baffleHz, 1 well above.
    const Complex baffle = (S(f) / (2.0 * kPi * baffleHz) + 0.5) / (S(f) / (2.0 * kPi * baffleHz) + 1.0);
    const Complex lp = LowPass2(f, crossoverHz, std::sqrt(0.5));
    const Complex hp = HighPass2(f, crossoverHz, std::sqrt(0.5));
    const Complex lead = std::polar(1.0, 2.0 * kPi * f * tweeterLead);
    // Each way is a squared Q-√0.5 section; the tweeter's is scaled by its level and rotated by
    // exp(j2πf·lead), so a positive lead is a time advance.
    const Complex sum = lp * lp + std::pow(10.0, tweeterLevelDb / 20.0) * hp * hp * lead;
    return std::pow(10.0, levelDb / 20.0) * vent * baffle * sum * Peaking(f, breakupHz, breakupQ, breakupDb) *
           LowPass2(f, rollOffHz, std::sqrt(0.5));
}

Speaker RandomSpeaker(uint64_t seed)
{
    // The fields draw from one engine in this order; reordering or adding a draw changes every
    // speaker of a given seed.
    std::mt19937_64 rng(seed);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Speaker s;
    s.ventHz = u(35.0, 80.0);
    s.ventQ = u(0.9, 1.6);
    s.baffleHz = u(250.0, 900.0);
    s.crossoverHz = u(1200.0, 3500.0);
    s.tweeterLead = u(-0.0002, 0.0003);
    s.tweeterLevelDb = u(-3.0, 3.0);
    s.breakupHz = u(3500.0, 9000.0);
    s.breakupQ = u(3.0, 9.0);
    s.breakupDb = u(2.0, 8.0);
    s.rollOffHz = u(15000.0, 22000.0);
    s.levelDb = u(-6.0, 6.0);
    return s;
}

Speaker RolledOffSpeaker(uint64_t seed)
{
    Speaker s = RandomSpeaker(seed);
    // A second engine, so these overrides leave RandomSpeaker's draws as they were.
    std::mt19937_64 rng(seed * 7 + 5);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // The order cycles 2, 3, 4 as the seed's remainder by 3 goes 0, 1, 2.
    s.highPassOrder = 2 + static_cast<int>(seed % 3);
    // Log-uniform between 60 and 160 Hz: a draw of 0.5 gives 60·√(8/3) ≈ 98 Hz.
    s.ventHz = 60.0 * std::pow(160.0 / 60.0, u(0.0, 1.0));
    s.ventQ = u(0.5, 1.2);
    return s;
}

Complex Room::ModeResponse(double f) const
{
    Complex h(1.0, 0.0);
    for (const Mode& m : modes) {
        const Complex x = S(f) / (2.0 * kPi * m.freq);
        // A band-pass of unity gain at the mode: at x = j it is (j/q)/(j/q) = 1, and it falls to 0
        // away from it.
        const Complex bp = (x / m.q) / (x * x + x / m.q + 1.0);
        // At a lone mode's centre h = 1 + (g - 1) = g, so 6 dB gives about 1.995; a negative
        // gainDb makes a dip.
        h += (std::pow(10.0, m.gainDb / 20.0) - 1.0) * bp;
    }
    return h;
}

Room QuasiAnechoicRoom(uint64_t seed)
{
    std::mt19937_64 rng(seed * 7919 + 13);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Room r;
    // Suspended, on the ground or as a floor monitor: the floor bounce is
    // the first reflection; the walls come much later.
    r.reflections.push_back({u(0.0015, 0.006), u(0.35, 0.7), u(4000.0, 12000.0)});
    r.reflections.push_back({u(0.012, 0.02), u(0.2, 0.4), 5000.0});
    return r;
}

Room ListeningRoom(uint64_t seed)
{
    std::mt19937_64 rng(seed * 104729 + 3);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Room r;
    // u(0, 3.99) truncates to 0..3, so 2 to 5 modes.
    const int modes = 2 + static_cast<int>(u(0.0, 3.99));
    for (int i = 0; i < modes; ++i) {
        const bool peak = u(0.0, 1.0) < 0.7;
        // About 70% of the modes are peaks of 3..12 dB, the rest dips of 4..14 dB.
        r.modes.push_back({u(30.0, 200.0), u(4.0, 14.0), peak ? u(3.0, 12.0) : -u(4.0, 14.0)});
    }
    // 3 to 7 reflections; tailStart keeps its default.
    const int refl = 3 + static_cast<int>(u(0.0, 4.99));
    for (int i = 0; i < refl; ++i) {
        r.reflections.push_back({u(0.002, 0.03), u(0.15, 0.5), u(2000.0, 10000.0)});
    }
    r.tailRt60 = u(0.25, 0.7);
    r.tailLevelDb = u(-45.0, -32.0);
    return r;
}

Room RingingRoom(uint64_t seed)
{
    std::mt19937_64 rng(seed * 15485863 + 11);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    Room r;
    const int modes = 3 + static_cast<int>(u(0.0, 3.99));
    for (int i = 0; i < modes; ++i) {
        const double freq = 30.0 * std::pow(200.0 / 30.0, u(0.0, 1.0));
        const bool peak = u(0.0, 1.0) < 0.75;
        r.modes.push_back({freq, u(3.0, 12.0), peak ? u(3.0, 12.0) : -u(3.0, 10.0)});
    }
    // The reflections are chained: the first at 1.5..4 ms, each next 1.5..8 ms later, their gains
    // shrinking by 0.85 per step.
    double t = u(0.0015, 0.004);
    const int refl = 4 + static_cast<int>(u(0.0, 4.99));
    for (int i = 0; i < refl; ++i) {
        r.reflections.push_back({t, u(0.2, 0.6) * std::pow(0.85, i), u(2000.0, 10000.0)});
        t += u(0.0015, 0.008);
    }
    // t has already been advanced past the last reflection, so the tail starts 2..10 ms after it.
    r.tailStart = t + u(0.002, 0.01);
    r.tailRt60 = u(0.3, 0.8);
    r.tailLevelDb = u(-40.0, -30.0);
    return r;
}

std::vector<double> SpeakerIr(const Speaker& s, double delay, size_t n)
{
    // The linear phase delays the IR by `delay` seconds, circularly within n samples.
    return FromSpectrum(n, [&](double f) { return s.Response(f) * std::polar(1.0, -2.0 * kPi * f * delay); });
}

std::vector<double> SystemIr(const System& s, size_t n, double noiseDb, uint64_t seed)
{
    std::vector<double> ir = FromSpectrum(n, [&](double f) {
        const Complex sp = s.speaker.Response(f);
        // Only the direct sound goes through the modes; each reflection is the speaker through a
        // first-order low-pass, delayed by delay plus its own delay.
        Complex h = sp * s.room.ModeResponse(f) * std::polar(1.0, -2.0 * kPi * f * s.delay);
        for (const Room::Reflection& r : s.room.reflections) {
            const Complex lp = 1.0 / (1.0 + S(f) / (2.0 * kPi * r.lowPassHz));
            h += r.gain * sp * lp * std::polar(1.0, -2.0 * kPi * f * (s.delay + r.delay));
        }
        return h;
    });
    // The tail and the noise are scaled to the peak of the noiseless IR.
    double peak = 0.0;
    for (double v : ir) {
        peak = std::max(peak, std::fabs(v));
    }
    // One engine feeds the tail and then the noise, so adding a tail changes the noise samples
    // too.
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    if (s.room.tailRt60 > 0.0) {
        const double level = peak * std::pow(10.0, s.room.tailLevelDb / 20.0);
        // The start sample is truncated; if it lies at or past n the tail loop does nothing.
        const size_t start = static_cast<size_t>((s.delay + s.room.tailStart) * kRate);
        for (size_t i = start; i < n; ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            // 6.9078 is ln 1000, so the envelope falls 60 dB over tailRt60: at t = RT60 it is
            // 0.001.
            ir[i] += level * gauss(rng) * std::exp(-6.9078 * t / s.room.tailRt60);
        }
    }
    if (noiseDb > -200.0) {
        const double level = peak * std::pow(10.0, noiseDb / 20.0);
        for (double& v : ir) {
            v += level * gauss(rng);
        }
    }
    return ir;
}

Table TableOf(const std::vector<double>& ir)
{
    const size_t n = ir.size();
    std::vector<Complex> in(ir.begin(), ir.end());
    const std::vector<Complex> spectrum = Transform(in, false);
    Table t;
    // n/2 + 1 bins of the unnormalised DFT, so a unit impulse reads 0 dB; magnitudes under 1e-10
    // floor at -200 dB, and phase is 0 only for an exact zero.
    for (size_t k = 0; k <= n / 2; ++k) {
        t.freq.push_back(static_cast<double>(k) * kRate / static_cast<double>(n));
        const double m = std::abs(spectrum[k]);
        t.magnDb.push_back(m > 1e-10 ? 20.0 * std::log10(m) : -200.0);
        t.phaseDeg.push_back(m > 0.0 ? std::arg(spectrum[k]) * 180.0 / kPi : 0.0);
    }
    return t;
}

void RunSection(const FilterSection& s, std::vector<double>& x)
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& v : x) {
        const double y = s.B0 * v + s.B1 * x1 + s.B2 * x2 + s.NegA1 * y1 + s.NegA2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b)
{
    // The smallest power of two, from 2 up, that is at least a.size() + b.size(), so the circular
    // product does not wrap: 1000 and 500 samples give 2048.
    size_t n = 2;
    while (n < a.size() + b.size()) {
        n <<= 1;
    }
    std::vector<Complex> fa(n), fb(n);
    std::copy(a.begin(), a.end(), fa.begin());
    std::copy(b.begin(), b.end(), fb.begin());
    fa = Transform(fa, false);
    fb = Transform(fb, false);
    for (size_t k = 0; k < n; ++k) {
        fa[k] *= fb[k];
    }
    fa = Transform(fa, true);
    // The output keeps only a's length; the convolution's tail past it is dropped.
    std::vector<double> out(a.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = fa[i].real();
    }
    return out;
}

std::vector<double> Record(const std::vector<double>& played, const std::vector<double>& ir, const Chain& c)
{
    double rms = 0.0;
    for (double v : played) {
        rms += v * v;
    }
    // The max with 1 keeps an empty input from dividing by zero.
    rms = std::sqrt(rms / static_cast<double>(std::max<size_t>(played.size(), 1)));
    std::vector<double> x = played;
    if (c.a2 != 0.0 || c.a3 != 0.0) {
        // The nonlinearity at three times the rate, then band-limited to
        // half the rate again, as an analogue chain before its converter:
        // the harmonics above 24 kHz must not fold back into the band.
        size_t n = 2;
        while (n < played.size()) {
            n <<= 1;
        }
        std::vector<Complex> spectrum(n, Complex(0.0, 0.0));
        std::copy(played.begin(), played.end(), spectrum.begin());
        spectrum = Transform(spectrum, false);
        // Zero-padding the spectrum to 3n upsamples by three; the factor 3 offsets the inverse
        // dividing by 3n instead of n.
        std::vector<Complex> up(3 * n, Complex(0.0, 0.0));
        for (size_t k = 0; k <= n / 2; ++k) {
            up[k] = spectrum[k] * 3.0;
            if (k > 0) {
                up[3 * n - k] = std::conj(up[k]);
            }
        }
        up = Transform(up, true);
        for (Complex& z : up) {
            const double v = z.real();
            // The cube spreads the band to three times its edge, which is exactly the upsampled
            // half rate, so nothing aliases at this stage.
            z = v + c.a2 * v * v + c.a3 * v * v * v;
        }
        up = Transform(up, false);
        std::vector<Complex> down(n, Complex(0.0, 0.0));
        // Only bins 0..n/2 return, dropping the harmonics above 24 kHz; dividing by 3 undoes the
        // upsampling's scale.
        for (size_t k = 0; k <= n / 2; ++k) {
            down[k] = up[k] / 3.0;
            if (k > 0 && k < n / 2) {
                down[n - k] = std::conj(down[k]);
            }
        }
        down[n / 2] = down[n / 2].real();
        down = Transform(down, true);
        x.resize(played.size());
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = down[i].real();
        }
    }
    std::vector<double> y = Convolve(x, ir);
    if (c.driftPpm != 0.0) {
        // Output sample i reads y at i·ratio: at 100 ppm, sample 10000 comes from 10001; samples
        // whose neighbour would fall past the end stay 0.
        const double ratio = 1.0 + c.driftPpm * 1e-6;
        std::vector<double> r(y.size(), 0.0);
        for (size_t i = 0; i < y.size(); ++i) {
            const double t = static_cast<double>(i) * ratio;
            const size_t j = static_cast<size_t>(t);
            if (j + 1 < y.size()) {
                r[i] = y[j] + (t - static_cast<double>(j)) * (y[j + 1] - y[j]);
            }
        }
        y.swap(r);
    }
    std::mt19937_64 rng(c.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // The noise is relative to the played signal's RMS, not to the recording's.
    const double noise = c.noiseDb > -200.0 ? rms * std::pow(10.0, c.noiseDb / 20.0) : 0.0;
    // The output is latency samples longer; its first latency samples hold only DC and noise.
    std::vector<double> out(y.size() + c.latency, 0.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double v = i >= c.latency ? y[i - c.latency] : 0.0;
        out[i] = v + c.dc + (noise > 0.0 ? noise * gauss(rng) : 0.0);
    }
    return out;
}

} // namespace olvo::aeq::synth
