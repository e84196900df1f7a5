/*
 * Decides where and how strongly the correction acts, on dB curves sampled on the design axis,
 * which the code treats as 48 points per octave. FindAutoRanges smooths the measured curve with
 * SmoothOnAxis and takes a reference level with EnergyMeanDb. It then walks outwards from 1 kHz to
 * the -6 dB cutoffs and derives the magnitude and phase limits from them. EffectiveRange picks
 * either those limits or the user's own, and AmountCurve turns a range and its points into a 0..1
 * weight per frequency. SuggestPoints proposes points from dips, excess boost or excess delay,
 * with widths snapped by SnapWidth; none of the functions keep state between calls.
 */
#include "aeq/CorrectionRange.h"

#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

// Rises from 0 towards 1 as f grows: f = 228.8 gives exactly 0.5. A non-positive f gives 0, so
// such points carry no weight in PassbandLevelDb.
double ErbDensity(double f) { return f > 0.0 ? f / (f + 228.8) : 0.0; }

double EnergyMeanDb(std::span<const double> freqs, std::span<const double> db, double lo, double hi)
{
    double sum = 0.0;
    int count = 0;
    const size_t n = std::min(freqs.size(), db.size());
    for (size_t i = 0; i < n; ++i) {
        if (freqs[i] >= lo && freqs[i] <= hi) {
            // Averages power rather than dB: 0 dB and -20 dB average to 10 log10(0.505), about -3
            // dB, not -10 dB.
            sum += std::pow(10.0, db[i] / 10.0);
            ++count;
        }
    }
    // An empty range falls back to the whole curve; with both inputs empty, count stays 0 and the
    // result is 0 dB.
    if (count == 0) {
        for (size_t i = 0; i < n; ++i) {
            sum += std::pow(10.0, db[i] / 10.0);
        }
        count = static_cast<int>(n);
    }
    return count > 0 ? DbPower(sum / count) : 0.0;
}

double PassbandLevelDb(std::span<const double> freqs, std::span<const double> db, double lowCut, double highCut)
{
    // Example: lowCut 50 and highCut 25000 give 300..18000 Hz. Cuts of 500 and 400 leave lo above
    // hi, so the full default span is used instead.
    double lo = std::max(300.0, lowCut), hi = std::min(18000.0, highCut);
    if (!(lo < hi)) {
        lo = 300.0;
        hi = 18000.0;
    }
    double num = 0.0, den = 0.0;
    const size_t n = std::min(freqs.size(), db.size());
    for (size_t i = 0; i < n; ++i) {
        if (freqs[i] >= lo && freqs[i] <= hi) {
            num += ErbDensity(freqs[i]) * db[i];
            den += ErbDensity(freqs[i]);
        }
    }
    // Zero when no point lies in the span.
    return den > 0.0 ? num / den : 0.0;
}

std::vector<double> SmoothOnAxis(std::span<const double> db, double halfWidthOctaves)
{
    // Half-width in points at 48 per octave: 1/6 octave gives 8 points on either side, a 17-point
    // window.
    const long half = std::lround(halfWidthOctaves * 48.0);
    const long n = static_cast<long>(db.size());
    std::vector<double> power(db.size());
    for (size_t i = 0; i < db.size(); ++i) {
        power[i] = std::pow(10.0, db[i] / 10.0);
    }
    std::vector<double> out(db.size());
    for (long i = 0; i < n; ++i) {
        // Near the ends the window is cut to the curve and the divisor follows, so edge values
        // average fewer points.
        const long a = std::max(0L, i - half), b = std::min(n - 1, i + half);
        double s = 0.0;
        for (long j = a; j <= b; ++j) {
            s += power[static_cast<size_t>(j)];
        }
        out[static_cast<size_t>(i)] = DbPower(s / static_cast<double>(b - a + 1));
    }
    return out;
}

AutoRanges FindAutoRanges(const RangeInputs& in)
{
    AutoRanges r;
    const auto& f = in.freqs;
    const size_t n = std::min(f.size(), in.measuredDb.size());
    // Fewer than two points return AutoRanges' defaults.
    if (n < 2) {
        return r;
    }
    const std::vector<double> smooth = SmoothOnAxis(in.measuredDb.first(n), 1.0 / 6.0);
    const double ref = EnergyMeanDb(f, smooth, 200.0, 5000.0);
    size_t mid = 0;
    // mid is the first point at or above 1 kHz, or the last point; both cutoff searches start from
    // it.
    while (mid + 1 < n && f[mid] < 1000.0) {
        ++mid;
    }
    // A cutoff is where the level falls 6 dB below the reference and stays
    // there for half an octave: a single dip (a crossover notch, a room
    // mode) does not end the range.
    const double threshold = ref - 6.0;
    // Checks 24 points (half an octave) from `from` in the direction `step`; running off the axis
    // counts as staying below.
    auto staysBelow = [&](size_t from, int step) {
        for (int k = 0; k < 24; ++k) {
            const long i = static_cast<long>(from) + step * k;
            if (i < 0 || i >= static_cast<long>(n)) {
                break;
            }
            if (smooth[static_cast<size_t>(i)] >= threshold) {
                return false;
            }
        }
        return true;
    };
    size_t lo = mid;
    while (lo > 0 && !(smooth[lo - 1] < threshold && staysBelow(lo - 1, -1))) {
        --lo;
    }
    size_t hi = mid;
    while (hi + 1 < n && !(smooth[hi + 1] < threshold && staysBelow(hi + 1, 1))) {
        ++hi;
    }
    // Reaching an axis end means no cutoff was found on that side, and the range reports 20 Hz or
    // 20 kHz.
    const double lowCut = lo == 0 ? 20.0 : f[lo];
    const double highCut = hi + 1 == n ? 20000.0 : f[hi];
    // One cycle must fit in the window's right side.
    const double cycle = in.windowRight > 0.0 ? 1.0 / in.windowRight : 20.0;
    double magnMin = std::max({lowCut, cycle, 20.0});
    if (in.correctionType == 0) {
        // Taps below 16 count as 16 here, so the bound never divides by zero.
        magnMin = std::max(magnMin, 3.0 * kRate / std::max(in.taps, 16));
    }
    // A non-finite limit gives 18 kHz; any other is clamped to 1..20 kHz.
    const double top = std::isfinite(in.firFreqLimit) ? std::clamp(in.firFreqLimit, 1000.0, 20000.0) : 18000.0;
    double magnMax = std::min(highCut, top);
    // A span narrower than a ratio of 1.26 is widened. magnMin 5000 and magnMax 5500 give magnMax
    // = min(18000, 20000) = 18000; magnMin 10000 gives magnMax 18000 and magnMin lowered to 9000.
    if (magnMax <= magnMin * 1.26) {
        magnMax = std::min(top, magnMin * 4.0);
        magnMin = std::min(magnMin, magnMax / 2.0);
    }
    // Phase: from where the excess delay fits the latency budget.
    double phaseMin = std::max(magnMin, 3.0 * kRate / std::max(in.taps, 16));
    if (!in.excessGroupDelayMs.empty()) {
        size_t k = mid;
        // Half of the latency budget, with the budget floored at 0.1 ms. The walk moves down from
        // mid while the delay fits, and phaseMin rises to the lowest point reached.
        const double budget = 0.5 * std::max(in.latencyBudgetMs, 0.1);
        while (k > 0 && std::fabs(in.excessGroupDelayMs[k - 1]) <= budget) {
            --k;
        }
        phaseMin = std::max(phaseMin, f[k]);
    }
    double phaseMax = magnMax;
    // Only phaseMin moves, down to half of phaseMax; phaseMax stays equal to magnMax.
    if (phaseMax <= phaseMin * 1.26) {
        phaseMin = std::min(phaseMin, phaseMax / 2.0);
    }
    r.lowCut = lowCut;
    r.highCut = highCut;
    r.magnMin = magnMin;
    r.magnMax = magnMax;
    r.phaseMin = phaseMin;
    r.phaseMax = phaseMax;
    return r;
}

std::pair<double, double> EffectiveRange(const Correction& c, double autoMin, double autoMax)
{
    // A non-finite bound on either side resets both to 300..8000 Hz; both are then clamped to 10
    // Hz..24 kHz and swapped if reversed.
    double lo = c.AutoRange ? autoMin : c.MinFreq;
    double hi = c.AutoRange ? autoMax : c.MaxFreq;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 300.0;
        hi = 8000.0;
    }
    lo = std::clamp(lo, 10.0, 24000.0);
    hi = std::clamp(hi, 10.0, 24000.0);
    if (hi < lo) {
        std::swap(lo, hi);
    }
    return {lo, hi};
}

std::vector<double> AmountCurve(std::span<const double> freqs, double lo, double hi,
                                std::span<const CorrBand> points)
{
    std::vector<double> a(freqs.size(), 0.0);
    for (size_t i = 0; i < freqs.size(); ++i) {
        const double f = freqs[i];
        double x = 0.0;
        if (f < lo) {
            // x is the distance outside the range in thirds of an octave. f = lo / 2^(1/6) gives x
            // = 0.5 and v = 0.5; from 1/3 octave out, v is 0.
            x = std::log2(lo / f) * 3.0;
        } else if (f > hi) {
            x = std::log2(f / hi) * 3.0;
        }
        double v = x < 1.0 ? 0.5 * (1.0 + std::cos(kPi * x)) : 0.0;
        for (const CorrBand& p : points) {
            if (!(p.CorrFreq > 0.0) || !(p.CorrBw > 0.0) || !std::isfinite(p.CorrAmount) || !std::isfinite(p.CorrBw)) {
                continue;
            }
            // u is the distance from the point in units of its bandwidth. Amount 0.2 at u = 0.25
            // gives c² = 0.5 and v = 1 - 0.8 * 0.5 = 0.6. Overlapping points take the minimum
            // rather than multiplying.
            const double u = (std::log2(f) - std::log2(p.CorrFreq)) / p.CorrBw;
            if (std::fabs(u) <= 0.5) {
                const double c = std::cos(kPi * u);
                const double amount = std::clamp(p.CorrAmount, 0.0, 1.0);
                v = std::min(v, 1.0 - (1.0 - amount) * c * c);
            }
        }
        a[i] = std::clamp(v, 0.0, 1.0);
    }
    return a;
}

double SnapWidth(double octaves)
{
    // Nearest width in log ratio, with ties kept by the earlier, wider entry. 0.4 octave:
    // |log2(0.5/0.4)| = 0.32 and |log2(0.4/0.333)| = 0.26, so it gives 0.333.
    double best = kProposedWidths[0];
    for (double w : kProposedWidths) {
        if (std::fabs(std::log2(w / octaves)) < std::fabs(std::log2(best / octaves))) {
            best = w;
        }
    }
    return best;
}

namespace {

struct Candidate {
    CorrBand point;
    double score = 0.0;
};

// Width in octaves of the run around peak where value stays above half of it.
double HalfWidth(std::span<const double> v, size_t peak)
{
    // Counts the points above half the peak on both sides and converts them at 48 per octave, with
    // a floor of one point.
    const double half = v[peak] / 2.0;
    size_t a = peak, b = peak;
    while (a > 0 && v[a - 1] > half) {
        --a;
    }
    while (b + 1 < v.size() && v[b + 1] > half) {
        ++b;
    }
    return std::max(static_cast<double>(b - a + 1) / 48.0, 1.0 / 48.0);
}

} // namespace

std::vector<CorrBand> SuggestPoints(const SuggestInputs& in)
{
    const auto& f = in.freqs;
    const size_t n = std::min(f.size(), in.neededDb.size());
    std::vector<Candidate> cands;
    if (n > 4) {
        if (!in.phase) {
            // Narrow dips: boost needed well beyond its one-octave average.
            const std::vector<double> broad = SmoothOnAxis(in.neededDb.first(n), 0.5);
            std::vector<double> excess(n);
            for (size_t i = 0; i < n; ++i) {
                excess[i] = in.neededDb[i] - broad[i];
            }
            // Stays zero when the short-gated curve is missing, so the direct test below never
            // rejects a dip.
            std::vector<double> directExcess(n, 0.0);
            if (in.directNeedDb.size() >= n) {
                const std::vector<double> directBroad = SmoothOnAxis(in.directNeedDb.first(n), 0.5);
                for (size_t i = 0; i < n; ++i) {
                    directExcess[i] = in.directNeedDb[i] - directBroad[i];
                }
            }
            for (size_t i = 1; i + 1 < n; ++i) {
                if (f[i] < in.lo || f[i] > in.hi) {
                    continue;
                }
                // ">=" on the left and ">" on the right pick the last point of a flat top. A dip
                // that the short-gated response also shows by 3 dB or more is skipped.
                if (excess[i] > 6.0 && excess[i] >= excess[i - 1] && excess[i] > excess[i + 1] &&
                    directExcess[i] < 3.0) {
                    Candidate c;
                    c.point.CorrFreq = f[i];
                    c.point.CorrAmount = 0.2;
                    c.point.CorrBw = SnapWidth(2.0 * HalfWidth(excess, i));
                    // Weighting by ErbDensity ranks low-frequency dips below equal ones higher up.
                    c.score = excess[i] * ErbDensity(f[i]);
                    cands.push_back(c);
                }
            }
            // Boost beyond Max Boost: cut back in proportion.
            size_t i = 0;
            while (i < n) {
                if (f[i] < in.lo || f[i] > in.hi || !(in.neededDb[i] > in.maxBoost)) {
                    ++i;
                    continue;
                }
                size_t j = i, peak = i;
                // A run of consecutive points needing more than maxBoost, ending at hi; peak is
                // its highest point. Needing 25 dB with maxBoost 20 gives amount 0.8.
                while (j < n && in.neededDb[j] > in.maxBoost && f[j] <= in.hi) {
                    if (in.neededDb[j] > in.neededDb[peak]) {
                        peak = j;
                    }
                    ++j;
                }
                Candidate c;
                c.point.CorrFreq = f[peak];
                c.point.CorrAmount = std::clamp(in.maxBoost / in.neededDb[peak], 0.0, 1.0);
                c.point.CorrBw = SnapWidth(std::max(static_cast<double>(j - i) / 48.0, 0.166));
                c.score = (in.neededDb[peak] - in.maxBoost) * ErbDensity(f[peak]) * static_cast<double>(j - i);
                cands.push_back(c);
                // Whatever the values, the scan moves on.
                i = std::max(j, i + 1);
            }
        } else if (in.excessGroupDelayMs.size() >= n) {
            // Excess delay beyond what the latency can hold.
            const double budget = std::max(in.latencyBudgetMs, 0.1);
            size_t i = 0;
            while (i < n) {
                if (f[i] < in.lo || f[i] > in.hi || !(std::fabs(in.excessGroupDelayMs[i]) > budget)) {
                    ++i;
                    continue;
                }
                size_t j = i, peak = i;
                while (j < n && std::fabs(in.excessGroupDelayMs[j]) > budget && f[j] <= in.hi) {
                    if (std::fabs(in.excessGroupDelayMs[j]) > std::fabs(in.excessGroupDelayMs[peak])) {
                        peak = j;
                    }
                    ++j;
                }
                Candidate c;
                c.point.CorrFreq = f[peak];
                // Budget 5 ms against a 20 ms peak gives amount 0.25. The score takes no ERB
                // weight, only the peak delay times the run length.
                c.point.CorrAmount = std::clamp(budget / std::fabs(in.excessGroupDelayMs[peak]), 0.0, 1.0);
                c.point.CorrBw = SnapWidth(std::max(static_cast<double>(j - i) / 48.0, 0.166));
                c.score = std::fabs(in.excessGroupDelayMs[peak]) * static_cast<double>(j - i);
                cands.push_back(c);
                i = std::max(j, i + 1);
            }
        }
    }
    // The stable sort keeps equal scores in the order found, so dip candidates precede boost
    // candidates of the same score.
    std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<CorrBand> out;
    for (const Candidate& c : cands) {
        if (out.size() >= static_cast<size_t>(kCorrBandCount)) {
            break;
        }
        out.push_back(c.point);
    }
    if (out.empty()) {
        // The single fallback point keeps the result non-empty.
        out.push_back(CorrBand{1000.0, 1.0, 0.333});
    }
    return out;
}

} // namespace olvo::aeq
