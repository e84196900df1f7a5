#include "aeq/ImpulseAnalysis.h"

#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace olvo::aeq {

namespace {

// Gain of the reference band-pass: flat 200 Hz..8 kHz with raised-cosine
// skirts of one octave on either side, zero phase.
double BandPassGain(double f)
{
    auto skirt = [](double x) { return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0)); };
    if (f <= 0.0) {
        return 0.0;
    }
    const double lo = skirt(std::log2(f / 100.0));
    const double hi = skirt(std::log2(16000.0 / f));
    return lo * hi;
}

} // namespace

std::vector<double> BandEnvelope(std::span<const double> circular, FftCache& ffts)
{
    const size_t n = circular.size();
    if (n < 2) {
        return std::vector<double>(circular.begin(), circular.end());
    }
    RealFft& fft = ffts.Get(n);
    std::vector<Complex> bins(fft.Bins());
    fft.Forward(circular, bins);
    std::vector<Complex> quad(bins.size());
    for (size_t k = 0; k < bins.size(); ++k) {
        const double f = static_cast<double>(k) * kRate / static_cast<double>(n);
        bins[k] *= BandPassGain(f);
        quad[k] = Complex(0.0, -1.0) * bins[k];  // Hilbert transform
    }
    std::vector<double> re(n), im(n);
    fft.Inverse(bins, re);
    fft.Inverse(quad, im);
    std::vector<double> env(n);
    for (size_t i = 0; i < n; ++i) {
        env[i] = std::hypot(re[i], im[i]);
    }
    return env;
}

Reference FindReference(std::span<const double> circular, size_t pre, FftCache& ffts)
{
    if (circular.size() < 4) {
        return {};
    }
    return ReferenceFromEnvelope(BandEnvelope(circular, ffts), pre);
}

Reference ReferenceFromEnvelope(std::span<const double> env, size_t pre)
{
    Reference r;
    const size_t n = env.size();
    if (n < 4) {
        return r;
    }
    // Scan in time order: the negative times (the last `pre` samples) first.
    auto at = [&](size_t k) { return env[(k + n - pre) % n]; };
    double peak = 0.0;
    for (double e : env) {
        peak = std::max(peak, e);
    }
    if (!(peak > 0.0)) {
        return r;
    }
    const double threshold = peak * 0.5;  // 6 dB
    size_t best = 0;
    for (size_t k = 0; k < n; ++k) {
        const double e = at(k);
        if (e < threshold) {
            continue;
        }
        const double prev = k > 0 ? at(k - 1) : 0.0;
        const double next = k + 1 < n ? at(k + 1) : 0.0;
        if (e >= prev && e >= next) {
            best = k;
            break;
        }
    }
    double offset = 0.0;
    if (best > 0 && best + 1 < n) {
        const double a = at(best - 1), b = at(best), c = at(best + 1);
        const double d = a - 2.0 * b + c;
        if (d < 0.0) {
            offset = std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
        }
    }
    const double pos = static_cast<double>(best) - static_cast<double>(pre) + offset;
    r.subSample = pos;
    r.sample = std::lround(pos);
    return r;
}

long DecayMeetsNoise(std::span<const double> power)
{
    const long n = static_cast<long>(power.size());
    constexpr long kMinInterval = 96, kMaxInterval = 2400;  // 2 .. 50 ms
    if (n < 8 * kMinInterval) {
        return n;
    }
    auto meanDb = [&](long a, long b) {
        a = std::clamp(a, 0L, n - 1);
        b = std::clamp(b, a + 1, n);
        double e = 0.0;
        for (long t = a; t < b; ++t) {
            e += power[static_cast<size_t>(t)];
        }
        return DbPower(e / static_cast<double>(b - a));
    };
    // Block levels of one interval length, at their centres.
    struct Block {
        double t, db;
    };
    auto blocks = [&](long interval) {
        std::vector<Block> out;
        for (long a = 0; a + interval <= n; a += interval) {
            out.push_back({a + 0.5 * static_cast<double>(interval), meanDb(a, a + interval)});
        }
        return out;
    };
    // Least-squares line through the blocks whose level lies in [lo, hi]
    // before `until`; false when too few or not decaying.
    auto fit = [](const std::vector<Block>& bs, double lo, double hi, double until, double& a, double& b) {
        double st = 0.0, stt = 0.0, sy = 0.0, sty = 0.0, count = 0.0;
        for (const Block& k : bs) {
            if (k.t <= until && k.db >= lo && k.db <= hi) {
                st += k.t;
                stt += k.t * k.t;
                sy += k.db;
                sty += k.t * k.db;
                count += 1.0;
            }
        }
        const double det = count * stt - st * st;
        if (count < 2.0 || !(det > 0.0)) {
            return false;
        }
        b = (count * sty - st * sy) / det;
        a = (sy - b * st) / count;
        return b < 0.0;
    };

    // The noise from the last tenth, a first line from the start down to
    // 10 dB above it, in 10 ms intervals.
    double noise = meanDb(n - n / 10, n);
    std::vector<Block> bs = blocks(480);
    double top = -1e300;
    for (const Block& k : bs) {
        top = std::max(top, k.db);
    }
    double a = 0.0, b = 0.0;
    if (!(top > noise + 10.0) || !fit(bs, noise + 10.0, top, static_cast<double>(n), a, b)) {
        return n;
    }
    double cross = std::clamp((noise - a) / b, 0.0, static_cast<double>(n));
    for (int iteration = 0; iteration < 5; ++iteration) {
        // Intervals giving about five levels for each 10 dB of decay.
        // (Clamped as doubles: a slope near zero gives lengths beyond a long.)
        const long interval = static_cast<long>(
            std::clamp(10.0 / (-b) / 5.0, static_cast<double>(kMinInterval), static_cast<double>(kMaxInterval)));
        bs = blocks(interval);
        // The noise from 5 dB of decay past the crossing on, at least the
        // last tenth of the IR.
        const long from = static_cast<long>(std::min(cross + 5.0 / (-b), static_cast<double>(n - n / 10)));
        noise = meanDb(from, n);
        // The late decay, from 5 to 25 dB above the noise.
        double a2 = 0.0, b2 = 0.0;
        if (!fit(bs, noise + 5.0, noise + 25.0, cross, a2, b2)) {
            break;
        }
        const double next = std::clamp((noise - a2) / b2, 0.0, static_cast<double>(n));
        a = a2;
        b = b2;
        const bool settled = std::fabs(next - cross) < static_cast<double>(interval);
        cross = next;
        if (settled) {
            break;
        }
    }
    return static_cast<long>(cross);
}

AutoWindow FindAutoWindow(std::span<const double> circular, size_t pre, long ref)
{
    AutoWindow w;
    const size_t n = circular.size();
    if (n < 16) {
        return w;
    }
    const long ln = static_cast<long>(n);
    const double firstTime = -static_cast<double>(pre) / kRate;
    const double lastTime = static_cast<double>(n - pre - 1) / kRate;
    const long tFirst = -static_cast<long>(pre);
    const long tLast = ln - static_cast<long>(pre) - 1;
    auto idx = [&](long t) { return static_cast<size_t>(((t % ln) + ln) % ln); };
    // The energy-time curve of the IR itself (a band-pass would smear
    // reflections and pre-ringing in time), smoothed over 0.1 ms; kept as
    // power and in dB.
    std::vector<double> power(n), broad(n);
    for (long t = 0; t < ln; ++t) {
        double sum = 0.0;
        for (long k = -2; k <= 2; ++k) {
            const double v = circular[idx(t + k)];
            sum += v * v;
        }
        power[static_cast<size_t>(t)] = sum / 5.0;
        broad[static_cast<size_t>(t)] = DbPower(sum / 5.0);
    }
    auto broadDb = [&](long t) { return broad[idx(t)]; };
    auto meanDb = [&](long from, long count) {
        double e = 0.0;
        for (long k = 0; k < count; ++k) {
            e += power[idx(from + k)];
        }
        return DbPower(e / static_cast<double>(count));
    };

    // Noise floor: the quietest tenth of the IR in 5 ms blocks.
    auto floorOf = [&](double peak) {
        std::vector<double> blocks;
        for (long t = tFirst; t + 240 <= tLast; t += 240) {
            blocks.push_back(meanDb(t, 240));
        }
        double floor = peak - 150.0;
        if (!blocks.empty()) {
            std::nth_element(blocks.begin(), blocks.begin() + static_cast<long>(blocks.size() / 10), blocks.end());
            floor = std::max(floor, blocks[blocks.size() / 10]);
        }
        return floor;
    };
    double broadPeak = broadDb(ref);
    for (long t = ref - 24; t <= ref + 24; ++t) {
        broadPeak = std::max(broadPeak, broadDb(t));
    }
    const double broadNoise = floorOf(broadPeak);

    // Pre-ringing: how long before the reference the IR stays above -60 dB
    // (or above its noise).
    const double preThreshold = std::max(broadPeak - 60.0, broadNoise + 10.0);
    long preLen = 0;
    for (long t = ref - 1; t > tFirst && ref - t < ln / 2 && broadDb(t) > preThreshold; --t) {
        preLen = ref - t;
    }
    const double preRing = static_cast<double>(preLen) / kRate;
    // The start: the base time before zero, earlier when the pre-ringing
    // asks for more, never after -2 ms.
    auto startFor = [&](double base) {
        const double s = std::min(-base, static_cast<double>(ref) / kRate - 3.0 * preRing);
        return std::clamp(s, std::min(-kMinCutSide, firstTime), -kMinCutSide);
    };
    const double refTime = static_cast<double>(ref) / kRate;

    // Decay to the noise: 2 ms blocks after the reference until the level
    // comes within 5 dB of the floor.
    double noiseCross = lastTime;
    for (long t = ref; t + 96 <= tLast; t += 96) {
        if (meanDb(t, 96) < broadNoise + 5.0) {
            noiseCross = static_cast<double>(t) / kRate;
            break;
        }
    }

    // Mode 0: where the room's decay meets the noise, held within 100 ms
    // and 500 ms: the low modes ring for hundreds of ms and the bass design
    // needs them, and the quiet gaps between the first reflections are no
    // noise floor.
    w.startA = startFor(0.02);
    {
        std::vector<double> squared;
        for (long t = std::max(ref, tFirst); t <= tLast; ++t) {
            const double v = circular[idx(t)];
            squared.push_back(v * v);
        }
        const double decay = static_cast<double>(DecayMeetsNoise(squared)) / kRate;
        w.stopA = refTime + std::clamp(decay, 0.1, 0.5);
        w.stopA = std::clamp(w.stopA, kMinCutSide, std::max(kMinCutSide, lastTime));
    }

    // Mode 1: the direct sound decays; the first reflection is the first
    // rise, at least 1 ms after the reference, 6 dB above everything of the
    // millisecond before it (and clear of the noise). The broadband curve
    // is sharp in time, where a band-pass would smear the rise earlier.
    const long oneMs = 48;
    double reflection = 0.0;
    const long searchEnd = std::min(tLast - 1, ref + static_cast<long>(0.05 * kRate));
    for (long t = ref + oneMs; t <= searchEnd; ++t) {
        double before = -1e300;
        for (long k = t - oneMs; k <= t - 10; ++k) {
            before = std::max(before, broadDb(k));
        }
        const double e = broadDb(t);
        if (e > before + 6.0 && e > broadNoise + 10.0) {
            // The reflection's own peak, within the next 0.3 ms.
            long peak = t;
            for (long k = t; k <= std::min(searchEnd, t + 14); ++k) {
                if (std::fabs(circular[idx(k)]) > std::fabs(circular[idx(peak)])) {
                    peak = k;
                }
            }
            reflection = static_cast<double>(peak - ref) / kRate;
            break;
        }
    }
    w.reflection = reflection;
    w.startB = startFor(kMinCutSide);
    if (reflection > 0.0) {
        w.stopB = refTime + std::max(reflection - 0.0003, 0.0005);
    } else {
        w.stopB = std::clamp(std::min(noiseCross, refTime + 0.05), kMinCutSide, std::max(kMinCutSide, lastTime));
    }
    w.stopB = std::min(w.stopB, std::max(kMinCutSide, lastTime));

    // Taper, each pair from its own stop: a quarter of each side at most,
    // less where the right side would keep its flat part shorter than one
    // cycle of the lowest frequency the pair serves (300 Hz for the
    // loudspeaker alone, 20 Hz in the room).
    auto taperFor = [&](double stop, double lowest) {
        const double right = stop - refTime;
        const double share = right > 0.0 ? 100.0 * (1.0 - (1.0 / lowest) / right) : 0.0;
        return static_cast<int32_t>(std::clamp(std::floor(share / 5.0) * 5.0, 5.0, 25.0));
    };
    w.taperA = taperFor(w.stopA, 20.0);
    w.taperB = taperFor(w.stopB, 300.0);
    return w;
}

bool TukeyWin(std::vector<double>& buffer, long nl, long nr, int32_t taperPercent)
{
    if (nl < 0 || nr < 0 || taperPercent < 0 || taperPercent > 100 ||
        buffer.size() != static_cast<size_t>(nl + nr + 2)) {
        return false;
    }
    constexpr double pi = 3.14159265358979;
    const double f = taperPercent * 0.01;
    buffer.front() = 0.0;
    if (f != 0.0) {
        const double a = f * static_cast<double>(nl);
        const double b = f * static_cast<double>(nr);
        const long ta = static_cast<long>(a);
        const long tb = static_cast<long>(b);
        for (long i = 1; i <= ta; ++i) {
            buffer[static_cast<size_t>(i)] = 0.5 * (1.0 + std::cos(static_cast<double>(i) * pi / a - pi));
        }
        for (long j = 0; j <= tb - 1; ++j) {
            buffer[static_cast<size_t>(nl + nr - j)] =
                0.5 * (1.0 + std::cos(static_cast<double>(j + 1) * pi / b - pi));
        }
    }
    buffer.back() = 0.0;
    return true;
}

std::optional<WindowSides> CutWindowSides(double start, double stop, int32_t refOffset)
{
    if (!std::isfinite(start) || !std::isfinite(stop)) {
        return std::nullopt;
    }
    const double l = std::nearbyint(static_cast<double>(refOffset) - start * kRate);
    const double r = std::nearbyint(stop * kRate - static_cast<double>(refOffset));
    if (l < 0.0 || r < 0.0 || l + r + 2.0 > static_cast<double>(kMaxSamples)) {
        return std::nullopt;
    }
    return WindowSides{static_cast<long>(l), static_cast<long>(r)};
}

WindowCurve CutWindowCurve(double start, double stop, int32_t refOffset, int32_t taperPercent)
{
    WindowCurve c;
    const auto sides = CutWindowSides(start, stop, refOffset);
    if (!sides || taperPercent < 0 || taperPercent > 100) {
        return c;
    }
    const size_t count = static_cast<size_t>(sides->nl + sides->nr + 2);
    c.time.resize(count);
    c.gain.assign(count, 1.0);
    for (size_t i = 0; i < count; ++i) {
        c.time[i] = start - 1.0 / kRate + static_cast<double>(i) / kRate;
    }
    TukeyWin(c.gain, sides->nl, sides->nr, taperPercent);
    return c;
}

std::optional<double> ParsePanelNumber(std::string_view text)
{
    std::string s;
    for (char ch : text) {
        s += ch == ',' ? '.' : ch;
    }
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = s.find_last_not_of(" \t");
    s = s.substr(first, last - first + 1);
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') {
        ++b;
    }
    double v = 0.0;
    const auto res = std::from_chars(b, e, v);
    if (res.ec != std::errc() || res.ptr != e || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

double RoundDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

namespace {

// A typed cut time (ms) brought within its side's limits: at least 2 ms
// from zero, and within 100 ms before zero or 500 ms after it when the IR's
// axis reaches that far, else within the axis's end. side is -1 for the
// start, +1 for the stop.
PanelValue TypedCut(std::string_view text, double axisEnd, int side, double reach)
{
    PanelValue out;
    auto v = ParsePanelNumber(text);
    if (!v) {
        out.messageKey = "StrWrongValue";
        out.titleKey = "StrIRCutWin";
        return out;
    }
    // In the stop's direction: larger is further from zero.
    double ms = side * RoundDecimals(*v, 3);
    const double end = side * axisEnd * 1000.0;
    ms = std::max(ms, 2.0);
    if (end > reach) {
        ms = std::min(ms, reach);
    } else if (ms > end) {
        ms = RoundDecimals(end, 3);
    }
    out.value = side * ms;
    return out;
}

} // namespace

PanelValue TypedCutStart(std::string_view text, double irTimeFirst) { return TypedCut(text, irTimeFirst, -1, 100.0); }

PanelValue TypedCutStop(std::string_view text, double irTimeLast) { return TypedCut(text, irTimeLast, 1, 500.0); }

PanelValue TypedTaper(std::string_view text)
{
    PanelValue out;
    auto v = ParsePanelNumber(text);
    // Only digits pass the taper box's key filter, so a whole number is all
    // it can hold; a fraction pasted in is no taper either.
    if (!v || *v != std::floor(*v)) {
        out.messageKey = "StrWrongValue";
        out.titleKey = "StrLabelIRWin_3";
        return out;
    }
    const double t = std::clamp(*v, 0.0, 100.0);
    out.value = std::floor(t / 5.0) * 5.0;
    return out;
}

ManualPair PairFromBoxes(std::string_view startMs, std::string_view stopMs)
{
    ManualPair out;
    const auto a = ParsePanelNumber(startMs);
    const auto b = ParsePanelNumber(stopMs);
    // An empty or broken box, or a window with no length, is no window.
    if (!a || !b || !(*a < *b)) {
        out.messageKey = "StrWrongValue";
        out.titleKey = "StrIRCutWin";
        return out;
    }
    out.pair = std::make_pair(*a * 0.001, *b * 0.001);
    return out;
}

std::pair<double, double> ClampDraggedWindow(double start, double stop)
{
    return {std::min(start, -kMinCutSide), std::max(stop, kMinCutSide)};
}

} // namespace olvo::aeq
