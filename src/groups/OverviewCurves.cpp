/*
 * Reads and writes a device's overview selection in its view record, and computes the overview's
 * twelve traces from the channels' total curves. SelectionFromView and StoreSelection map the same
 * word layout in both directions. ComputeOverviewCurves copies each shown input's totals. For each
 * shown output row it cascades the chosen inputs in dB and degrees, sums the chosen outputs as
 * linear magnitudes through SumRow and Exp2NonPositive, floors levels that would underflow, and
 * refolds the phase with PhaseFold when anything was added. Traces of channels not shown, and
 * points past the shortest curve used, keep what they had.
 */
#include "groups/OverviewCurves.h"

#include "dsp/CurveMath.h"
#include "dsp/ResponseCurves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace olvo {

OverviewSelection SelectionFromView(const OverviewViewState& view, int editorChannel)
{
    OverviewSelection s;
    // Only the first twelve words, the shown flags, decide whether a selection was stored. When
    // they are all zero only editorChannel is shown: editorChannel 5 gives shown[5] = 1 and the
    // rest 0, and a channel outside 0..11 shows nothing. The add flags are read from the record
    // either way.
    const bool stored = std::any_of(view.begin(), view.begin() + kOverviewChannels, [](int16_t w) { return w != 0; });
    for (int c = 0; c < kOverviewChannels; ++c) {
        s.shown[static_cast<size_t>(c)] =
            stored ? view[static_cast<size_t>(ViewShownWord(c))] : static_cast<int16_t>(c == editorChannel ? 1 : 0);
    }
    for (int j = 0; j < kOverviewRows; ++j) {
        auto& row = s.inputAdd[static_cast<size_t>(j)];
        for (int k = 0; k < kOverviewInputs; ++k) {
            // Input k's flags for rows 0..7 lie in the consecutive words 12 + 8k .. 19 + 8k, so
            // row 2 input 1 is word 22; the output flags follow the same pattern from word 44 up
            // to word 107.
            row[static_cast<size_t>(k)] = view[static_cast<size_t>(ViewInputAddWord(j, k))];
        }
        auto& outputs = s.outputAdd[static_cast<size_t>(j)];
        for (int k = 0; k < kOverviewRows; ++k) {
            outputs[static_cast<size_t>(k)] = view[static_cast<size_t>(ViewOutputAddWord(j, k))];
        }
    }
    return s;
}

// Writes back every word SelectionFromView reads, so a selection with no channel shown is stored
// as all-zero shown words and the next opening falls back to the editor's channel.
void StoreSelection(const OverviewSelection& s, OverviewViewState& view)
{
    for (int c = 0; c < kOverviewChannels; ++c) {
        view[static_cast<size_t>(ViewShownWord(c))] = s.shown[static_cast<size_t>(c)];
    }
    for (int j = 0; j < kOverviewRows; ++j) {
        for (int k = 0; k < kOverviewInputs; ++k) {
            view[static_cast<size_t>(ViewInputAddWord(j, k))] = s.inputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)];
        }
        for (int k = 0; k < kOverviewRows; ++k) {
            view[static_cast<size_t>(ViewOutputAddWord(j, k))] = s.outputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)];
        }
    }
}

float PhaseFold::Step(float x, int point)
{
    float y = x;
    // Point 0 (or below) takes x as it is. Every later point moves the folded value by the raw
    // step and then wraps it once. Example: x0 = 170, y0 = 170, x = 200 gives 200, which folds to
    // -160. A raw step of 400 from 170 gives 210, which stays outside the range.
    if (point > 0) {
        y = x - x0_ + y0_;
        if (y > 180.0f) {
            y -= 360.0f;
        } else if (y < -180.0f) {
            y += 360.0f;
        }
    }
    x0_ = x;
    y0_ = y;
    return y;
}

void OverviewTraces::Reset(size_t points)
{
    for (Curve& c : magnitude) {
        c.assign(points, 0.0f);
    }
    for (Curve& c : phase) {
        c.assign(points, 0.0f);
    }
}

namespace {

// Where every summand of a trace lies below kLinearFloorDb its linear sum
// underflows a double, and the logarithm's floor (-200) gives -4000 dB.
constexpr float kLinearFloorDb = -6000.0f;
constexpr float kFloorDb = -4000.0f;
constexpr double kDbToLog2 = 0.16609640474436813;  // log2(10) / 20

// 2^x for -1022 <= x <= 0 without library calls, so that the sums vectorise:
// x = n + f with n whole and |f| <= 1/2, 2^f from its series to the f^8 term
// (relative error under 1e-9, far below a float trace's resolution) and 2^n
// written into the exponent bits.
__attribute__((always_inline)) inline double Exp2NonPositive(double x)
{
    // The clamp keeps n at or above -1022, so the exponent field n + 1023 stays at least 1 and the
    // result a normal number; anything smaller returns about 2^-1022.
    x = x < -1022.0 ? -1022.0 : x;
    constexpr double kRound = 0x1.8p52;
    // Adding 1.5 * 2^52 leaves no bits below the units, so the sum is x rounded to a whole number,
    // n is that number, and the low bits of shifted hold n in two's complement.
    const double shifted = x + kRound;
    const double n = shifted - kRound;
    // f = (x - n) ln 2, so the series, which is that of e^f, gives 2^(x - n).
    const double f = (x - n) * std::numbers::ln2;
    const double p = 1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 +
                     f * (1.0 / 5040 + f * (1.0 / 40320))))))));
    // Adding 1023 and shifting by 52 drops the high bits of shifted and leaves n + 1023 in the
    // exponent field, a double worth 2^n. Example: x = -3.3 gives n = -3 and p = 2^-0.3 ≈ 0.812,
    // with exponent field 1020, so the result is ≈ 0.812 / 8 ≈ 0.1015.
    const uint64_t exponent = (std::bit_cast<uint64_t>(shifted) + 1023) << 52;
    return p * std::bit_cast<double>(exponent);
}

// One output row's linear sum with the outputs added to it, relative to its
// loudest summand (`top`, `sum`: n values of scratch); the level and phase in
// place. Each pass is one plain loop over the points, so that it vectorises.
__attribute__((target_clones("avx2", "default"))) void SumRow(float* level, float* phase, size_t n,
                                                               const float* const* levels,
                                                               const float* const* phases, size_t summands,
                                                               float* top, double* sum)
{
    std::copy(level, level + n, top);
    // top ends as the loudest level per point over the row and all summands, and the summands'
    // phases are added onto the row's phase in the same pass.
    for (size_t k = 0; k < summands; ++k) {
        const float* other = levels[k];
        const float* otherPhase = phases[k];
        for (size_t p = 0; p < n; ++p) {
            top[p] = std::max(top[p], other[p]);
            phase[p] += otherPhase[p];
        }
    }
    for (size_t p = 0; p < n; ++p) {
        // Each term is 10^((L - top) / 20), with kDbToLog2 turning dB into a power of two. No term
        // is above 1 and the loudest gives exactly 1, so sum lies between 1 and summands + 1 and
        // cannot underflow.
        sum[p] = Exp2NonPositive((level[p] - top[p]) * kDbToLog2);
    }
    for (size_t k = 0; k < summands; ++k) {
        const float* other = levels[k];
        for (size_t p = 0; p < n; ++p) {
            sum[p] += Exp2NonPositive((other[p] - top[p]) * kDbToLog2);
        }
    }
    for (size_t p = 0; p < n; ++p) {
        // Example: a row at -6 dB and one summand at 0 dB give top 0, sum 1 + 0.501 and about 3.5
        // dB; two equal levels give 6.02 dB above either.
        const double db = top[p] + 20.0 * detail::Log10SafeBranchless(sum[p]);
        // Points whose loudest summand lies below -6000 dB get the same -4000 dB floor as unsummed
        // rows.
        level[p] = top[p] < kLinearFloorDb ? kFloorDb : static_cast<float>(db);
    }
}

} // namespace

void ComputeOverviewCurves(const DeviceCurves& device, int inputs, int outputs, const OverviewSelection& s,
                           OverviewTraces& traces)
{
    const auto total = [&device](int channel) -> std::pair<const Curve&, const Curve&> {
        return {device.TotalMagnitude[static_cast<size_t>(channel)], device.TotalPhase[static_cast<size_t>(channel)]};
    };
    // Inputs are channels 0..3 and take their totals unchanged; with fewer inputs the higher input
    // traces keep what they had.
    for (int c = 0; c < std::min(inputs, kOverviewInputs); ++c) {
        if (s.shown[static_cast<size_t>(c)] != 0) {
            traces.magnitude[static_cast<size_t>(c)] = total(c).first;
            traces.phase[static_cast<size_t>(c)] = total(c).second;
        }
    }
    for (int j = 0; j < std::min(outputs, kOverviewRows); ++j) {
        // Outputs are channels 4..11, so row j's trace is channel 4 + j.
        const int c = 4 + j;
        if (s.shown[static_cast<size_t>(c)] == 0) {
            continue;
        }
        // The channels folded into this row, as the buttons chose them.
        std::vector<int> cascaded;
        std::vector<int> summed;
        for (int k = 0; k < kOverviewInputs; ++k) {
            // Only a flag equal to 1 adds a channel; other non-zero values are ignored.
            if (s.inputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)] == 1) {
                cascaded.push_back(k);
            }
        }
        for (int k = 0; k < kOverviewRows; ++k) {
            // Row j's own entry counts like any other and adds the row's total once more.
            if (s.outputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)] == 1) {
                summed.push_back(4 + k);
            }
        }
        const Curve& m0 = total(c).first;
        const Curve& p0 = total(c).second;
        // n is the shortest curve among the row and everything added to it, so no index runs past
        // any of them.
        size_t n = std::min(m0.size(), p0.size());
        for (int k : cascaded) {
            n = std::min({n, total(k).first.size(), total(k).second.size()});
        }
        for (int k : summed) {
            n = std::min({n, total(k).first.size(), total(k).second.size()});
        }
        Curve& mOut = traces.magnitude[static_cast<size_t>(c)];
        Curve& pOut = traces.phase[static_cast<size_t>(c)];
        // The trace grows to at least n but never shrinks: after Reset(512) with n = 400, points
        // 400..511 keep their zeros.
        mOut.resize(std::max(mOut.size(), n));
        pOut.resize(std::max(pOut.size(), n));
        // Cascaded channels add in dB and degrees.
        for (size_t p = 0; p < n; ++p) {
            // Example: an output at -3 dB with one cascaded input at -6 dB gives -9 dB; their
            // phases add likewise.
            float m = m0[p];
            float f = p0[p];
            for (int k : cascaded) {
                m += total(k).first[p];
                f += total(k).second[p];
            }
            mOut[p] = m;
            pOut[p] = f;
        }
        if (!summed.empty()) {
            // Summed outputs add as linear magnitudes, their phases add.
            std::vector<const float*> levels;
            std::vector<const float*> phases;
            for (int k : summed) {
                // Summed outputs contribute their own device totals, not their cascaded traces,
                // while the row's own level already includes its cascade.
                levels.push_back(total(k).first.data());
                phases.push_back(total(k).second.data());
            }
            std::vector<float> top(n);
            std::vector<double> sum(n);
            SumRow(mOut.data(), pOut.data(), n, levels.data(), phases.data(), levels.size(), top.data(), sum.data());
        } else {
            // 20 log10(10^(m / 20)) is m itself, until 10^(m / 20) underflows.
            for (size_t p = 0; p < n; ++p) {
                // Keeps unsummed rows on the same -4000 dB floor SumRow applies.
                if (mOut[p] < kLinearFloorDb) {
                    mOut[p] = kFloorDb;
                }
            }
        }
        // Only a row with something added is refolded; a plain output keeps the device's phase.
        // Each row starts a fresh PhaseFold, whose point 0 is taken as it is.
        if (!cascaded.empty() || !summed.empty()) {
            PhaseFold fold;
            for (size_t p = 0; p < n; ++p) {
                pOut[p] = fold.Step(pOut[p], static_cast<int>(p));
            }
        }
    }
}

} // namespace olvo
