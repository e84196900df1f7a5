// The two FIR designers of the analysis object and their tables.

#include "platform/DspToolObject.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace olvo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxCrossoverTaps = 512;
constexpr int kMaxChannelTaps = 256;
constexpr int kSlopeCodes = 16;
constexpr int kSpectrumPoints = 2048;   // frequency grid of the channel FIR design

// Power series of I0: each term is the previous one times (x/2k)^2, and the loop stops once a term
// no longer changes the sum at double precision, or after 59 terms.
double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double half = x * 0.5;
    for (int k = 1; k < 60; ++k) {
        term *= (half / k) * (half / k);
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

// Kaiser's beta from a stopband attenuation in dB: 60 dB gives 0.1102 * 51.3, about 5.65, and 21
// dB or less gives 0, which makes the Kaiser window rectangular.
double KaiserBeta(double attenuation)
{
    if (attenuation > 50.0)
        return 0.1102 * (attenuation - 8.7);
    if (attenuation > 21.0)
        return 0.5842 * std::pow(attenuation - 21.0, 0.4) + 0.07886 * (attenuation - 21.0);
    return 0.0;
}

// Normalised sinc, sin(pi x) / (pi x), taken as 1 at x = 0 where the quotient is undefined.
double Sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
}

// Generalised cosine window with alternating signs, evaluated at x in 0..1; the Hann, Hamming,
// Blackman and Nuttall families differ only in a0..a3.
double CosineSum(double x, double a0, double a1, double a2, double a3)
{
    return a0 - a1 * std::cos(2 * kPi * x) + a2 * std::cos(4 * kPi * x) - a3 * std::cos(6 * kPi * x);
}

// Window value of tap n of n taps; the cosine windows use (n + 1) / (N + 1)
// so that no end tap is zero.
double WindowValue(int window, int n, int taps, double attenuation)
{
    // E.g. 5 taps, tap 0: c = 1/6, so the Hann value is 0.5 - 0.5 cos(pi/3) = 0.25 rather than 0.
    const double c = (n + 1.0) / (taps + 1.0);
    // Tap position mapped onto -1..1 around the centre for the Kaiser and Lanczos windows; a
    // single tap sits at 0.
    const double r = taps > 1 ? 2.0 * n / (taps - 1.0) - 1.0 : 0.0;   // -1..1
    switch (window) {
    case 0: return 1.0;
    // Divided by I0(beta) so that the centre tap (r = 0) has weight 1.
    case 1: return BesselI0(KaiserBeta(attenuation) * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                   BesselI0(KaiserBeta(attenuation));
    // The Lanczos window falls to sinc(±1) = 0 at the two end taps.
    case 2: return Sinc(r);
    case 3: return CosineSum(c, 0.5, 0.5, 0.0, 0.0);
    case 4: return CosineSum(c, 0.54, 0.46, 0.0, 0.0);
    case 5: return CosineSum(c, 0.42, 0.5, 0.08, 0.0);
    case 6: return CosineSum(c, 0.35875, 0.48829, 0.14128, 0.01168);
    case 7: return CosineSum(c, 0.3635819, 0.4891775, 0.1365995, 0.0106411);
    case 8: return CosineSum(c, 0.355768, 0.487396, 0.144232, 0.012604);
    // Kaiser with a fixed beta taken from 64 dB, about 6.09, so the attenuation argument is
    // ignored here.
    case 9: return BesselI0(KaiserBeta(64.0) * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(KaiserBeta(64.0));
    case 10: return std::sin(kPi * c);
    default: return 0.0;
    }
}

// Windowed-sinc low pass, normalised to unity gain at 0 Hz.
std::vector<double> LowPass(int taps, double cutoff, double rate, int window, double attenuation)
{
    std::vector<double> h(static_cast<size_t>(taps));
    // Cutoff as a fraction of the sample rate: 1000 Hz at 48000 Hz gives about 0.0208; the ideal
    // low pass is then 2 fc sinc(2 fc (n - centre)).
    const double fc = cutoff / rate;
    // An odd length centres on a tap (9 taps: tap 4); an even length centres between two (4 taps:
    // 1.5).
    const double centre = (taps - 1) * 0.5;
    double sum = 0.0;
    for (int n = 0; n < taps; ++n) {
        h[n] = 2.0 * fc * Sinc(2.0 * fc * (n - centre)) * WindowValue(window, n, taps, attenuation);
        sum += h[n];
    }
    // Dividing by the sum sets the DC gain to exactly 1 whatever the window; the spectral
    // inversion and the band-pass difference below rely on that.
    if (sum != 0.0) {
        for (double& v : h)
            v /= sum;
    }
    return h;
}

using Complex = std::complex<double>;

// Response at z = e^{jw} of b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2.
Complex Biquad(double b0, double b1, double b2, double a1, double a2, Complex z1)
{
    // z1 stands for z^-1 = e^{-jw}, so z2 is z^-2.
    const Complex z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

// One pass section (bilinear transform, pre-warped at f) at z^-1 = z1.
Complex PassResponse(int order, bool lowPass, double f, double q, double rate, Complex z1)
{
    // Bilinear pre-warp: k = tan(pi f / rate), so the section's corner lands exactly on f; f =
    // rate / 4 gives k = 1.
    const double k = std::tan(kPi * f / rate);
    if (order == 1) {
        const double a1 = (k - 1.0) / (k + 1.0);
        return lowPass ? Biquad(k / (1 + k), k / (1 + k), 0, a1, 0, z1) : Biquad(1 / (1 + k), -1 / (1 + k), 0, a1, 0, z1);
    }
    // Second-order sections of 1 / (s^2 + s/Q + 1) after the bilinear transform, all coefficients
    // divided by the a0 term.
    const double norm = 1.0 / (1.0 + k / q + k * k);
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - k / q + k * k) * norm;
    if (lowPass)
        return Biquad(k * k * norm, 2 * k * k * norm, k * k * norm, a1, a2, z1);
    return Biquad(norm, -2 * norm, norm, a1, a2, z1);
}

Complex AllPassResponse(int order, double f, double q, double rate, Complex z1)
{
    const double k = std::tan(kPi * f / rate);
    if (order == 1) {
        const double c = (k - 1.0) / (k + 1.0);
        // First-order all pass (c + z^-1) / (1 + c z^-1): unit modulus, only its phase varies with
        // frequency.
        return Biquad(c, 1.0, 0.0, c, 0.0, z1);
    }
    const double norm = 1.0 / (1.0 + k / q + k * k);
    const double a1 = 2.0 * (k * k - 1.0) * norm;
    const double a2 = (1.0 - k / q + k * k) * norm;
    // The numerator is the denominator reversed, which gives unit modulus at every frequency.
    return Biquad(a2, a1, 1.0, a1, a2, z1);
}

// Complex response of one side of the crossover; 1 for code 0.
Complex SideResponse(const DesignerTables::Slope& s, bool lowPass, double f, double param, double rate, Complex z1)
{
    // Kind 1: the side's response is the product of its used sections, each a low or high pass at
    // the same frequency.
    if (s.kind == 1) {
        Complex h = 1.0;
        for (int i = 0; i < s.count; ++i)
            h *= PassResponse(s.order[i], lowPass, f, s.q[i], rate, z1);
        return h;
    }
    if (s.kind == 2) {
        // Kind 2: half the sum and half the difference of a first- and a second-order all pass
        // give complementary low and high halves, each squared here.
        const Complex a1 = AllPassResponse(1, f, 1.0, rate, z1);
        const Complex a2 = AllPassResponse(2, f, param, rate, z1);
        return lowPass ? ((a1 + a2) * 0.5) * ((a1 + a2) * 0.5) : -((a1 - a2) * 0.5) * ((a1 - a2) * 0.5);
    }
    // Kind 0 and any other kind: a response of 1, which adds no phase to correct.
    return 1.0;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first, the little-endian order of the table layout.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

DesignerTables DesignerTables::Default()
{
    DesignerTables t;
    // Codes 0, 13 and 14 keep kind 0 (no filter); the delays keep the struct's 128 and 64.
    t.slopes.resize(kSlopeCodes);
    // Fills one code's sections in the order given; count ends at the number of sections.
    auto pass = [&](int code, std::initializer_list<std::pair<int, double>> sections) {
        DesignerTables::Slope& s = t.slopes[static_cast<size_t>(code)];
        s.kind = 1;
        for (const auto& [order, q] : sections) {
            s.order[s.count] = static_cast<uint8_t>(order);
            s.q[s.count] = q;
            ++s.count;
        }
    };
    // The crossover slopes of the devices: Butterworth, Bessel and
    // Linkwitz-Riley cascades of 6 to 48 dB per octave.
    pass(1, {{1, 1.0}});
    pass(2, {{2, 0.707}});
    pass(3, {{1, 1.0}, {1, 1.0}});
    pass(4, {{2, 0.48}});
    pass(5, {{1, 1.0}, {2, 1.0}});
    pass(6, {{2, 0.54}, {2, 1.3}});
    pass(7, {{2, 0.707}, {2, 0.707}});
    pass(8, {{2, 0.54}, {2, 0.806}});
    pass(9, {{2, 0.518}, {2, 0.7}, {2, 1.932}});
    pass(10, {{2, 0.54}, {2, 0.707}, {2, 1.3}});
    pass(11, {{2, 0.51}, {2, 0.6}, {2, 0.9}, {2, 2.583}});
    pass(12, {{2, 0.54}, {2, 0.54}, {2, 1.3}, {2, 1.3}});
    // Code 15's Q values stay 0: the second-order Q comes from the designer's parameter argument
    // instead.
    t.slopes[15].kind = 2;
    t.slopes[15].count = 2;
    t.slopes[15].order[0] = 1;
    t.slopes[15].order[1] = 2;
    return t;
}

std::vector<uint8_t> DesignerTables::Serialize() const
{
    std::vector<uint8_t> out;
    // Same layout Parse reads: 2 + 4 * 9 = 38 bytes per code, so 16 codes make 2 + 608 + 4 = 614
    // bytes.
    PutU16(out, static_cast<uint16_t>(slopes.size()));
    for (const Slope& s : slopes) {
        out.push_back(s.kind);
        out.push_back(s.count);
        for (int i = 0; i < 4; ++i) {
            out.push_back(s.order[i]);
            uint64_t bits = 0;
            // The double's bit pattern, written lowest byte first.
            std::memcpy(&bits, &s.q[i], sizeof bits);
            for (int b = 0; b < 8; ++b)
                out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    }
    PutU16(out, normalDelay);
    PutU16(out, shortDelay);
    return out;
}

bool DesignerTables::Parse(std::span<const uint8_t> payload, DesignerTables& out)
{
    size_t pos = 0;
    // u16 checks nothing itself, so each call is preceded by need.
    auto need = [&](size_t n) { return pos + n <= payload.size(); };
    auto u16 = [&] {
        const uint16_t v = static_cast<uint16_t>(payload[pos] | (payload[pos + 1] << 8));
        pos += 2;
        return v;
    };
    if (!need(2))
        return false;
    const uint16_t count = u16();
    // Exactly 16 codes, matching the 0..15 range DesignChannelFir indexes.
    if (count != kSlopeCodes)
        return false;
    DesignerTables t;
    t.slopes.resize(count);
    for (Slope& s : t.slopes) {
        // All 38 bytes of a code are checked up front, so the unchecked reads below stay inside
        // the payload.
        if (!need(2 + 4 * 9))
            return false;
        s.kind = payload[pos++];
        s.count = payload[pos++];
        // A cascade needs at least one section; kinds 0 and 2 may have a count of 0.
        if (s.kind > 2 || s.count > 4 || (s.kind == 1 && s.count == 0))
            return false;
        for (int i = 0; i < 4; ++i) {
            s.order[i] = payload[pos++];
            uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= static_cast<uint64_t>(payload[pos++]) << (8 * b);
            std::memcpy(&s.q[i], &bits, sizeof bits);
            // Only the used sections of a cascade are checked; unused slots and kind 0 or 2
            // entries pass with any order and Q.
            if (i < s.count && s.kind == 1 && ((s.order[i] != 1 && s.order[i] != 2) || !(s.q[i] > 0.0) || !std::isfinite(s.q[i])))
                return false;
        }
    }
    if (!need(4))
        return false;
    t.normalDelay = u16();
    t.shortDelay = u16();
    // Trailing bytes are refused, and each delay must lie in 1..255 so that it fits below the
    // 256-tap ceiling.
    if (pos != payload.size() || t.normalDelay == 0 || t.shortDelay == 0 || t.normalDelay >= kMaxChannelTaps ||
        t.shortDelay >= kMaxChannelTaps)
        return false;
    // out is written only on success, so a refused payload leaves the caller's tables as they
    // were.
    out = std::move(t);
    return true;
}

bool DspToolObject::LoadDesignerTables(std::span<const uint8_t> payload)
{
    // Parsed into a temporary so that tables_ stays as it was when the payload is refused.
    DesignerTables t;
    if (!DesignerTables::Parse(payload, t))
        return false;
    tables_ = std::make_unique<DesignerTables>(std::move(t));
    return true;
}

int DspToolObject::DesignCrossover(int taps, int kind, double f1, double f2, int window, double attenuation,
                                   bool minimumPhase)
{
    const double rate = sampleRate_;
    const double nyquist = rate * 0.5;
    // All checks come before any design, so coefficients_ is untouched on refusal.
    if (minimumPhase || taps < 2 || taps > kMaxCrossoverTaps || window < 0 || window > 10 ||
        !(attenuation >= 21.0 && attenuation <= 120.0) || !(f1 > 0.0 && f1 < nyquist))
        return -1;
    std::vector<double> h;
    switch (kind) {
    case 0:
        h = LowPass(taps, f1, rate, window, attenuation);
        break;
    case 1: {
        // Spectral inversion needs a centre tap.
        const int n = taps % 2 == 0 ? taps - 1 : taps;
        if (n < 3)
            return -1;
        h = LowPass(n, f1, rate, window, attenuation);
        for (double& v : h)
            v = -v;
        // Negating a low pass with unit DC gain and adding 1 at the centre tap makes the taps sum
        // to 0: a high pass at the same cutoff.
        h[static_cast<size_t>(n / 2)] += 1.0;
        break;
    }
    case 2: {
        if (!(f2 > f1 && f2 < nyquist))
            return -1;
        // Both low passes have the same length and window, so their difference has DC gain 1 - 1 =
        // 0 and passes f1..f2.
        const std::vector<double> upper = LowPass(taps, f2, rate, window, attenuation);
        const std::vector<double> lower = LowPass(taps, f1, rate, window, attenuation);
        h.resize(upper.size());
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = upper[i] - lower[i];
        break;
    }
    default:
        return -1;
    }
    coefficients_ = std::move(h);
    return 0;
}

int DspToolObject::DesignChannelFir(int taps, int hpCode, double hpFreq, double hpParam, int lpCode, double lpFreq,
                                    double lpParam, int latencyFlag, double sampleRate)
{
    if (!tables_ || taps < 1 || taps > kMaxChannelTaps || !(sampleRate > 0.0) || hpCode < 0 ||
        hpCode >= kSlopeCodes || lpCode < 0 || lpCode >= kSlopeCodes)
        return 0;
    const double nyquist = sampleRate * 0.5;
    const DesignerTables::Slope& hp = tables_->slopes[static_cast<size_t>(hpCode)];
    const DesignerTables::Slope& lp = tables_->slopes[static_cast<size_t>(lpCode)];
    if ((hp.kind != 0 && !(hpFreq > 0.0 && hpFreq < nyquist)) || (lp.kind != 0 && !(lpFreq > 0.0 && lpFreq < nyquist)))
        return 0;
    if ((hp.kind == 2 && !(hpParam > 0.0)) || (lp.kind == 2 && !(lpParam > 0.0)))
        return 0;
    // The delay is clipped so its peak fits in the FIR: a normal delay of 128 with taps 100 gives
    // 99.
    const int delay = std::min<int>(latencyFlag != 0 ? tables_->shortDelay : tables_->normalDelay, taps - 1);

    // Frequency sampling: the inverse of the filters' phase with the delay's
    // linear phase, back to the time domain, then tapered outside the delay's
    // neighbourhood so that the truncation does not ring.
    const int half = kSpectrumPoints / 2;
    std::vector<Complex> spectrum(static_cast<size_t>(half + 1));
    for (int k = 0; k <= half; ++k) {
        // 1025 frequencies from 0 to pi; z1 = e^{-jw} is fed to the section responses.
        const double w = kPi * k / half;
        const Complex z1 = std::polar(1.0, -w);
        Complex h = SideResponse(hp, false, hpFreq, hpParam, sampleRate, z1) *
                    SideResponse(lp, true, lpFreq, lpParam, sampleRate, z1);
        // Where the response is almost zero its phase is meaningless and is taken as 0.
        const double phase = std::abs(h) > 1e-12 ? std::arg(h) : 0.0;
        // Unit magnitude: only the filters' phase is undone, and the delay's linear phase -w *
        // delay is added.
        spectrum[static_cast<size_t>(k)] = std::polar(1.0, -phase - w * delay);
    }
    // The Nyquist bin of a real signal is real.
    spectrum[static_cast<size_t>(half)] = std::real(spectrum[static_cast<size_t>(half)]);
    std::vector<double> h(static_cast<size_t>(taps));
    for (int n = 0; n < taps; ++n) {
        // Inverse real DFT of 2048 points: DC and Nyquist count once, the Nyquist term alternating
        // as (-1)^n, and bins 1..1023 twice as Re(X e^{jwn}).
        double sum = spectrum[0].real() + spectrum[static_cast<size_t>(half)].real() * ((n % 2) ? -1.0 : 1.0);
        for (int k = 1; k < half; ++k) {
            const double a = kPi * k * n / half;
            sum += 2.0 * (spectrum[static_cast<size_t>(k)].real() * std::cos(a) -
                          spectrum[static_cast<size_t>(k)].imag() * std::sin(a));
        }
        // Flat around the delay, cosine tapers over the outer half of each side.
        const double span = n <= delay ? delay + 1.0 : static_cast<double>(taps - delay);
        // E.g. 256 taps, delay 128: tap 0 has span 129 and t about 0.992, so its taper is about
        // 0.0006.
        const double t = std::fabs(n - delay) / span;
        const double taper = t <= 0.5 ? 1.0 : 0.5 + 0.5 * std::cos(kPi * (t - 0.5) / 0.5);
        // Division by 2048 is the inverse DFT's scale.
        h[static_cast<size_t>(n)] = sum / kSpectrumPoints * taper;
    }
    coefficients_ = std::move(h);
    return delay;
}

int DspToolObject::CheckLowPassRolloff(std::span<const double> frequencies, std::span<const double> magnitudesDb) const
{
    // Only the points both spans have are compared.
    const size_t n = std::min(frequencies.size(), magnitudesDb.size());
    if (n == 0)
        return 0;
    // peak is the highest level over all points, top the highest at 20 kHz or above.
    double peak = -1e300, top = -1e300;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        peak = std::max(peak, magnitudesDb[i]);
        if (frequencies[i] >= 20000.0) {
            top = std::max(top, magnitudesDb[i]);
            any = true;
        }
    }
    // E.g. peak 0 dB and top -25 dB give 1; no point at or above 20 kHz gives 0.
    return any && top <= peak - 20.0 ? 1 : 0;
}

} // namespace olvo
