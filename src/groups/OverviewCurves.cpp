#include "groups/OverviewCurves.h"

#include "dsp/ResponseCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace olvo {

OverviewSelection SelectionFromView(const OverviewViewState& view, int editorChannel)
{
    OverviewSelection s;
    const bool stored = std::any_of(view.begin(), view.begin() + kOverviewChannels, [](int16_t w) { return w != 0; });
    for (int c = 0; c < kOverviewChannels; ++c) {
        s.shown[static_cast<size_t>(c)] =
            stored ? view[static_cast<size_t>(ViewShownWord(c))] : static_cast<int16_t>(c == editorChannel ? 1 : 0);
    }
    for (int j = 0; j < kOverviewRows; ++j) {
        auto& row = s.inputAdd[static_cast<size_t>(j)];
        for (int k = 0; k < kOverviewInputs; ++k) {
            row[static_cast<size_t>(k)] = view[static_cast<size_t>(ViewInputAddWord(j, k))];
        }
        auto& outputs = s.outputAdd[static_cast<size_t>(j)];
        for (int k = 0; k < kOverviewRows; ++k) {
            outputs[static_cast<size_t>(k)] = view[static_cast<size_t>(ViewOutputAddWord(j, k))];
        }
    }
    return s;
}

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

// 10^(dB / 20) and 20 log10 of a linear sum; the log is -200 at or below 0.
inline double Linear(float db) { return std::exp(static_cast<double>(db) * (std::numbers::ln10 / 20.0)); }
inline float Decibels(double a) { return a > 0.0 ? static_cast<float>(20.0 * std::log10(a)) : -4000.0f; }

} // namespace

void ComputeOverviewCurves(const DeviceCurves& device, int inputs, int outputs, const OverviewSelection& s,
                           OverviewTraces& traces)
{
    const auto total = [&device](int channel) -> std::pair<const Curve&, const Curve&> {
        return {device.TotalMagnitude[static_cast<size_t>(channel)], device.TotalPhase[static_cast<size_t>(channel)]};
    };
    for (int c = 0; c < std::min(inputs, kOverviewInputs); ++c) {
        if (s.shown[static_cast<size_t>(c)] != 0) {
            traces.magnitude[static_cast<size_t>(c)] = total(c).first;
            traces.phase[static_cast<size_t>(c)] = total(c).second;
        }
    }
    for (int j = 0; j < std::min(outputs, kOverviewRows); ++j) {
        const int c = 4 + j;
        if (s.shown[static_cast<size_t>(c)] == 0) {
            continue;
        }
        // The channels folded into this row, as the buttons chose them.
        std::vector<int> cascaded;
        std::vector<int> summed;
        for (int k = 0; k < kOverviewInputs; ++k) {
            if (s.inputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)] == 1) {
                cascaded.push_back(k);
            }
        }
        for (int k = 0; k < kOverviewRows; ++k) {
            if (s.outputAdd[static_cast<size_t>(j)][static_cast<size_t>(k)] == 1) {
                summed.push_back(4 + k);
            }
        }
        const Curve& m0 = total(c).first;
        const Curve& p0 = total(c).second;
        size_t n = std::min(m0.size(), p0.size());
        for (int k : cascaded) {
            n = std::min({n, total(k).first.size(), total(k).second.size()});
        }
        for (int k : summed) {
            n = std::min({n, total(k).first.size(), total(k).second.size()});
        }
        Curve& mOut = traces.magnitude[static_cast<size_t>(c)];
        Curve& pOut = traces.phase[static_cast<size_t>(c)];
        mOut.resize(std::max(mOut.size(), n));
        pOut.resize(std::max(pOut.size(), n));
        for (size_t p = 0; p < n; ++p) {
            float m = m0[p];
            float f = p0[p];
            for (int k : cascaded) {
                m += total(k).first[p];
                f += total(k).second[p];
            }
            double a = Linear(m);
            for (int k : summed) {
                a += Linear(total(k).first[p]);
                f += total(k).second[p];
            }
            mOut[p] = Decibels(a);
            pOut[p] = f;
        }
        if (!cascaded.empty() || !summed.empty()) {
            PhaseFold fold;
            for (size_t p = 0; p < n; ++p) {
                pOut[p] = fold.Step(pOut[p], static_cast<int>(p));
            }
        }
    }
}

} // namespace olvo
