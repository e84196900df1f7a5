/*
 * Builds dB curves over a caller's frequency grid and sums them into a target. TargetCurveDb picks
 * a base: either the automatic fit from AutoTargetDb against a measured curve, or a flat line at
 * the reference level. While the target is on, it adds the clamped level, the slope segments from
 * SegmentCurveDb and the bell bands from PeqCurveDb. Each helper returns one value per entry of
 * freqs, so the sums line up index by index. Non-finite or out-of-range settings are skipped or
 * clamped rather than failing.
 */
#include "aeq/TargetCurve.h"

#include "aeq/DeviceBell.h"
#include "aeq/Levenberg.h"
#include "aeq/SpectrumMath.h"

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

std::vector<double> PeqCurveDb(std::span<const PeqBand> bands, std::span<const double> freqs)
{
    std::vector<double> out(freqs.size(), 0.0);
    // GridTrig is built once from the grid and shared by every band's AddSectionDb, which adds
    // that bell's dB onto out.
    const GridTrig trig(freqs);
    for (const PeqBand& b : bands) {
        // Skipped bands are those that are off, have non-finite fields, have a centre at or below
        // 0 Hz or at or above Nyquist (24 kHz), or have Q not above zero; the gain of the rest is
        // clamped to ±60 dB.
        if (!b.BandOn || !std::isfinite(b.BandFreq) || !std::isfinite(b.BandGain) || !std::isfinite(b.BandQ) ||
            b.BandFreq <= 0.0 || b.BandFreq >= kRate / 2.0 || b.BandQ <= 0.0) {
            continue;
        }
        AddSectionDb(BellBand(b.BandFreq, b.BandQ, std::clamp(b.BandGain, -60.0, 60.0)), trig, out);
    }
    return out;
}

std::vector<double> SegmentCurveDb(const Target& target, std::span<const double> freqs)
{
    std::vector<double> out(freqs.size(), 0.0);
    // Parallel arrays of unequal length are cut to the shortest, so surplus entries are ignored.
    const size_t n = std::min({target.SegmentStarts.size(), target.SegmentStops.size(),
                               target.SegmentSlopes.size()});
    for (size_t s = 0; s < n; ++s) {
        const double a = target.SegmentStarts[s];
        const double b = target.SegmentStops[s];
        const double slope = target.SegmentSlopes[s];
        // The negated comparisons also reject NaN starts and stops, so a start of -1 or NaN adds
        // nothing.
        if (!(a > 0.0) || !(b > a) || !std::isfinite(b) || !std::isfinite(slope)) {
            continue;
        }
        for (size_t i = 0; i < freqs.size(); ++i) {
            // The segment is flat below its start and above its stop: with start 100, stop 1000
            // and slope -1 it adds 0 dB at 50 Hz, -2 dB at 400 Hz and about -3.32 dB at 5 kHz.
            out[i] += slope * std::log2(std::clamp(freqs[i], a, b) / a);
        }
    }
    return out;
}

std::vector<double> AutoTargetDb(std::span<const double> freqs, std::span<const double> measuredDb)
{
    const size_t n = std::min(freqs.size(), measuredDb.size());
    std::vector<size_t> used;
    for (size_t i = 0; i < n; ++i) {
        if (freqs[i] >= 20.0 && freqs[i] <= 20000.0) {
            used.push_back(i);
        }
    }
    std::vector<double> out(freqs.size(), 0.0);
    // With fewer than eight points inside 20 Hz..20 kHz the fit is skipped and the curve is all
    // zeros.
    if (used.size() < 8) {
        return out;
    }
    double mean = 0.0;
    for (size_t i : used) {
        mean += measuredDb[i];
    }
    mean /= static_cast<double>(used.size());
    // x = level, tilt (dB/oct), log2 of the high-pass and low-pass corners.
    auto model = [](const double* x, double f, int orderLow, int orderHigh) {
        // Each skirt subtracts 10 log10(1 + ratio^(2·order)); at a corner that is about 3.01 dB,
        // and one octave below a second-order low corner it is about 12.3 dB.
        const double fl = std::exp2(x[2]), fh = std::exp2(x[3]);
        return x[0] + x[1] * std::log2(f / 1000.0) - 10.0 * std::log10(1.0 + std::pow(fl / f, 2.0 * orderLow)) -
               10.0 * std::log10(1.0 + std::pow(f / fh, 2.0 * orderHigh));
    };
    // A negative cost marks no fit yet, so the first order pair is always kept; later pairs
    // replace it only with a strictly lower cost.
    double bestCost = -1.0;
    std::vector<double> best;
    int bestLow = 2, bestHigh = 2;
    for (int orderLow : {2, 4}) {
        for (int orderHigh : {1, 2}) {
            LmProblem p;
            p.params = 4;
            p.residuals = static_cast<int>(used.size());
            // The bounds, in log2 units for the corners, keep the tilt within ±6 dB/oct, the low
            // corner within 5 Hz..2 kHz and the high corner within 2 kHz..40 kHz.
            p.lower = {-300.0, -6.0, std::log2(5.0), std::log2(2000.0)};
            p.upper = {300.0, 6.0, std::log2(2000.0), std::log2(40000.0)};
            const LmResiduals residuals = [&](const double* x, double* r, double* jac) {
                for (size_t k = 0; k < used.size(); ++k) {
                    const double f = freqs[used[k]];
                    const double v = model(x, f, orderLow, orderHigh);
                    r[k] = v - measuredDb[used[k]];
                    if (jac) {
                        double xp[4] = {x[0], x[1], x[2], x[3]};
                        for (int j = 0; j < 4; ++j) {
                            // The Jacobian uses forward differences with a step of 1e-6 scaled by
                            // the parameter's size (at least 1), and xp is restored after each
                            // column.
                            const double h = 1e-6 * std::max(1.0, std::fabs(x[j]));
                            xp[j] = x[j] + h;
                            jac[k * 4 + static_cast<size_t>(j)] = (model(xp, f, orderLow, orderHigh) - v) / h;
                            xp[j] = x[j];
                        }
                    }
                }
            };
            // Each order pair starts from the in-band mean level, no tilt and corners at 60 Hz and
            // 18 kHz; x after Minimize is what gets stored as the best.
            std::vector<double> x = {mean, 0.0, std::log2(60.0), std::log2(18000.0)};
            const LmResult res = Minimize(p, residuals, x, 60);
            if (bestCost < 0.0 || res.cost < bestCost) {
                bestCost = res.cost;
                best = x;
                bestLow = orderLow;
                bestHigh = orderHigh;
            }
        }
    }
    for (size_t i = 0; i < freqs.size(); ++i) {
        // The fitted model is evaluated on the whole grid, including out-of-band points;
        // frequencies are floored at 1 Hz so that a 0 Hz point stays finite.
        out[i] = model(best.data(), std::max(freqs[i], 1.0), bestLow, bestHigh);
    }
    return out;
}

std::vector<double> TargetCurveDb(const Target& target, std::span<const double> freqs,
                                  double referenceDb, std::span<const double> measuredDb)
{
    std::vector<double> out;
    // Kind 1 selects the automatic base only while the target is on; otherwise the base is flat at
    // referenceDb.
    if (target.TargetKind == 1 && target.TargetOn) {
        out = AutoTargetDb(freqs, measuredDb);
    } else {
        out.assign(freqs.size(), referenceDb);
    }
    if (target.TargetOn) {
        const std::vector<double> seg = SegmentCurveDb(target, freqs);
        const std::vector<double> peq = PeqCurveDb(target.Bands, freqs);
        // A non-finite level counts as 0 dB; any other level is clamped to ±50 dB.
        const double level = std::isfinite(target.TargetLevel) ? std::clamp(target.TargetLevel, -50.0, 50.0) : 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += level + seg[i] + peq[i];
        }
    }
    return out;
}

} // namespace olvo::aeq
