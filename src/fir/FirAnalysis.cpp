/*
 * Converts between FIR coefficients and the device's tap codes, and computes a FIR's response.
 * AnalyseFir runs the taps through the FFT object and keeps the first kCurvePoints of magnitude
 * and phase. It then derives the group delay and the peak index, and BuildPhaseCurves turns the
 * phase into four curves in degrees. Two of those curves have the linear phase of the peak's delay
 * removed. Each conversion caps the tap count at kFirTapsPerChannel.
 */
#include "fir/FirAnalysis.h"

#include "dsp/FilterSection.h"
#include "dsp/FirDesign.h"
#include "dsp/FirResponse.h"
#include "platform/Brelvor.h"
#include "platform/DspToolObject.h"

#include <algorithm>

namespace olvo {

namespace {

// Degrees per radian, 180/pi.
constexpr double kDegreesPerRadian = 57.2957795130823;

} // namespace

std::vector<double> FirTapSet::Coefficients() const
{
    // Clamping means a negative or oversized count never reads past `codes`.
    std::vector<double> taps(static_cast<size_t>(std::clamp(count, 0, kFirTapsPerChannel)));
    for (size_t i = 0; i < taps.size(); ++i) {
        taps[i] = DecodeFirTapCode(codes[i]);
    }
    return taps;
}

FirTapSet QuantiseFirTaps(std::span<const double> coefficients)
{
    FirTapSet set;
    // Coefficients beyond the channel's capacity are dropped without notice.
    set.count = static_cast<int>(std::min<size_t>(coefficients.size(), kFirTapsPerChannel));
    for (int i = 0; i < set.count; ++i) {
        set.codes[static_cast<size_t>(i)] = EncodeFirTapCode(coefficients[static_cast<size_t>(i)]);
    }
    return set;
}

FirTapSet FirTapSetOf(std::span<const int32_t> codes)
{
    FirTapSet set;
    set.count = static_cast<int>(std::min<size_t>(codes.size(), kFirTapsPerChannel));
    for (int i = 0; i < set.count; ++i) {
        // Only the bits inside kFirTapCodeMax are kept from each code.
        set.codes[static_cast<size_t>(i)] = codes[static_cast<size_t>(i)] & kFirTapCodeMax;
    }
    return set;
}

void BuildPhaseCurves(std::span<const double> phaseRad, double latency, FirPhaseCurves& out)
{
    // A phase shorter than kCurvePoints gives shorter curves.
    const size_t n = std::min<size_t>(phaseRad.size(), kCurvePoints);
    std::vector<double> unwrapped(n), folded(n);
    // The curve as it is, folded into one turn, both in degrees.
    const auto keep = [&](std::vector<double>& wrapped, std::vector<double>& continuous) {
        fdWrapPhase(unwrapped, folded);
        wrapped.resize(n);
        continuous.resize(n);
        for (size_t i = 0; i < n; ++i) {
            wrapped[i] = folded[i] * kDegreesPerRadian;
            continuous[i] = unwrapped[i] * kDegreesPerRadian;
        }
    };
    fdUnwrapPhase(phaseRad.first(n), unwrapped);
    keep(out.wrapped, out.unwrapped);
    // A delay of L samples at 48 kHz turns the phase by -pi f L / 24000.
    const double k = -(latency / 24000.0) * kFilterPi;
    for (size_t i = 0; i < n; ++i) {
        unwrapped[i] -= AxisFrequency(static_cast<int>(i)) * k;
    }
    keep(out.wrappedNoLatency, out.unwrappedNoLatency);
}

bool AnalyseFir(std::span<const double> taps, DspToolObject& fft, FirResponse& out)
{
    // Both early returns leave `out` untouched.
    if (taps.empty() || fft.ComputeFft(taps, DspToolObject::kDefaultFftLength, kFilterRate) != 0) {
        return false;
    }
    const std::vector<double>& magnitude = fft.FftMagnitude();
    const std::vector<double>& phase = fft.FftPhase();
    if (magnitude.size() < static_cast<size_t>(kCurvePoints) || phase.size() < static_cast<size_t>(kCurvePoints)) {
        return false;
    }
    out.peakIndex = FindPeakIndex(taps);
    out.magnitudeDb.assign(magnitude.begin(), magnitude.begin() + kCurvePoints);
    out.phaseRad.assign(phase.begin(), phase.begin() + kCurvePoints);
    const Curve delay = GroupDelayMs(out.phaseRad);
    out.groupDelayMs.assign(delay.begin(), delay.end());
    // The peak index serves as the latency in samples.
    BuildPhaseCurves(out.phaseRad, out.peakIndex, out.phase);
    return true;
}

} // namespace olvo
