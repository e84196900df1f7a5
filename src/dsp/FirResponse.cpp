#include "dsp/FirResponse.h"

#include "dsp/PhaseHelpers.h"
#include "platform/Brelvor.h"
#include "platform/DspToolObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace olvo {

double DecodeFirTapCode(int32_t code)
{
    const int32_t c = code & kFirTapCodeMax;
    if (c <= 8388607)
        return c / kFirTapScale;
    return -((16777216 - c) / kFirTapScale);
}

int32_t FindPeakIndex(std::span<const double> values)
{
    double max = 0.0, min = 0.0;
    int32_t maxIndex = 0, minIndex = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] > max) {
            max = values[i];
            maxIndex = static_cast<int32_t>(i);
        } else if (values[i] < min) {
            min = values[i];
            minIndex = static_cast<int32_t>(i);
        }
    }
    if (-(min * 0.5) <= max)
        return maxIndex;
    return std::min(maxIndex, minIndex);
}

bool ComputeFirResponse(std::span<const int32_t> codes, DspToolObject& fft, FirCurves& out)
{
    std::vector<double> taps(kFirTaps, 0.0);
    const size_t count = std::min(codes.size(), taps.size());
    for (size_t i = 0; i < count; ++i)
        taps[i] = DecodeFirTapCode(codes[i]);
    return ComputeTapsResponse(taps, FindPeakIndex(taps), fft, out);
}

bool ComputeTapsResponse(std::span<const double> taps, int32_t delay, DspToolObject& fft, FirCurves& out)
{
    if (fft.ComputeFft(taps, DspToolObject::kDefaultFftLength, kFilterRate) != 0)
        return false;
    const std::vector<double>& magnitude = fft.FftMagnitude();
    const std::vector<double>& wrapped = fft.FftPhase();
    if (magnitude.size() < kCurvePoints || wrapped.size() < kCurvePoints)
        return false;

    std::vector<double> unwrapped(kCurvePoints);
    fdUnwrapPhase(std::span(wrapped).first(kCurvePoints), unwrapped);
    const double k = -(delay / 24000.0) * kFilterPi;

    out.magnitude.resize(kCurvePoints);
    out.phase.resize(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        out.magnitude[i] = static_cast<float>(magnitude[i]);
        out.phase[i] = static_cast<float>(unwrapped[i] - AxisFrequency(i) * k);
    }
    return true;
}

void UnwrapPhaseInPlace(std::span<float> a)
{
    if (a.size() < 3)
        return;
    const size_t n = a.size() - 1;   // upper bound
    const size_t diffs = n - 1;      // dp(0..n-2)
    double cum = 0.0;
    // a(i) for i >= 1 takes the running correction of the differences before it;
    // the corrections are summed from the original values, read before a(i+1)
    // is changed.
    double previous = a[0];
    for (size_t i = 0; i < diffs; ++i) {
        const double next = a[i + 1];
        const double dp = next - previous;
        double dps = dp - FloorDouble((dp + kFilterPi) / kFilterTwoPi) * kFilterTwoPi;
        if (dps == -kFilterPi && dp > 0.0)
            dps = kFilterPi;
        double corr = dps - dp;
        if (std::fabs(dp) < kFilterPi)
            corr = 0.0;
        cum += corr;
        previous = next;
        a[i + 1] = static_cast<float>(a[i + 1] + cum);
    }
    a[n] = a[n - 1];
}

Curve GroupDelayMs(std::span<const double> phase)
{
    Curve r(phase.size(), 0.0f);
    if (phase.size() < 3)
        return r;
    // Unwrapped over every point: the last point is unwrapped like the rest,
    // so the last two bins get their own delay instead of a copied zero step.
    Curve a(phase.begin(), phase.end());
    UnwrapPhaseInPlace(a);
    const size_t n = a.size() - 1;
    const double dp = static_cast<double>(phase[n]) - static_cast<double>(a[n - 1]);
    a[n] = static_cast<float>(a[n - 1] + std::remainder(dp, kFilterTwoPi));
    const double k = 1000.0 / 18.407769454627676;
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const float step = a[i] - a[i + 1];
        r[i] = static_cast<float>(step * k);
    }
    // The last bin has no neighbour above it: it takes the step below it.
    r[n] = r[n - 1];
    return r;
}

} // namespace olvo
