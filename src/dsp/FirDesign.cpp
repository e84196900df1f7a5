/*
 * Turns designer output into the device's 24-bit tap codes, and sums a channel FIR's own response
 * with its crossover curves. Channel designs come from DesignChannelFir and keep the latency it
 * returns. Output crossover designs either take stored codes or design low, high or band pass
 * taps, then take their latency from FindPeakIndex and a low-pass check from an FFT. In both
 * designs the taps are decoded from the codes, so the curves show the coded rounding.
 */
#include "dsp/FirDesign.h"

#include "dsp/ChannelCurves.h"
#include "platform/Brelvor.h"
#include "platform/DspToolObject.h"

#include <algorithm>
#include <cmath>

namespace olvo {

int32_t EncodeFirTapCode(double c)
{
    double q = std::nearbyint(c * kFirTapScale);   // ties to even
    q = std::clamp(q, -8388608.0, 8388607.0);
    const auto v = static_cast<int32_t>(q);
    // Negative codes become 24-bit two's complement: -1 gives 16777215, and the clamp floor
    // -8388608 gives 8388608.
    return v >= 0 ? v : v + 16777216;
}

std::optional<ChannelFirDesign> DesignChannelFirTaps(const ChannelFirSettings& s, DspToolObject& designer)
{
    // Slope codes 15..22 take their Q from kNxfQTable (code 17 gives 1.39), codes above 22 take
    // its last entry, and lower codes take 1.0. The designer sees codes capped at 15.
    auto param = [](int code) { return code >= 15 ? kNxfQTable[static_cast<size_t>(std::min(code, 22) - 15)] : 1.0; };
    const int r = designer.DesignChannelFir(kChannelFirTaps, std::min(s.hpCode, 15), s.hpFreq, param(s.hpCode),
                                            std::min(s.lpCode, 15), s.lpFreq, param(s.lpCode),
                                            s.shortLatency ? 1 : 0, kFilterRate);
    // A returned latency of 0 is taken as failure.
    if (r == 0)
        return std::nullopt;
    ChannelFirDesign d;
    d.latency = r;
    d.noLowPass = s.lpCode == 0;
    d.taps.assign(kChannelFirTaps, 0.0);
    // With neither filter, tap 0 holds the code of 1.0 instead of designed coefficients.
    if (s.hpCode == 0 && s.lpCode == 0) {
        d.codes[0] = EncodeFirTapCode(1.0);
    } else {
        const std::vector<double>& coefficients = designer.FirCoefficients();
        const size_t n = std::min<size_t>(coefficients.size(), kChannelFirTaps);
        for (size_t i = 0; i < n; ++i)
            d.codes[i] = EncodeFirTapCode(coefficients[i]);
    }
    for (size_t i = 0; i < d.codes.size(); ++i)
        d.taps[i] = DecodeFirTapCode(d.codes[i]);
    return d;
}

bool ChannelFirCurves(std::span<const double> taps, int32_t latency, const Curve& hpMagnitude,
                      const Curve& hpPhase, const Curve& lpMagnitude, const Curve& lpPhase, DspToolObject& fft,
                      FirCurves& out)
{
    FirCurves own;
    if (!ComputeTapsResponse(taps, latency, fft, own))
        return false;
    // Points past a shorter curve's end count as 0. Adding dB and phase multiplies the responses.
    // out is resized only after the taps' own response succeeded.
    auto at = [](const Curve& c, int i) { return i < static_cast<int>(c.size()) ? c[static_cast<size_t>(i)] : 0.0f; };
    out.magnitude.resize(kCurvePoints);
    out.phase.resize(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        out.phase[i] = own.phase[i] + at(hpPhase, i) + at(lpPhase, i);
        out.magnitude[i] = at(hpMagnitude, i) + own.magnitude[i] + at(lpMagnitude, i);
    }
    return true;
}

std::optional<XoverFirDesign> DesignXoverFirTaps(const XoverFirSettings& s, std::span<const int32_t> storedCodes,
                                                 DspToolObject& designer, DspToolObject& fft)
{
    XoverFirDesign d;
    std::vector<double> taps(kFirTaps, 0.0);
    if (s.kind == 4) {
        // Stored codes are masked and kept without redesign; no name is set.
        if (s.length < 1 || s.length > kFirTaps || storedCodes.size() < static_cast<size_t>(s.length))
            return std::nullopt;
        d.length = s.length;
        for (int i = 0; i < d.length; ++i)
            d.codes[i] = storedCodes[static_cast<size_t>(i)] & kFirTapCodeMax;
    } else {
        double f1 = 0.0, f2 = 0.0;
        switch (s.kind) {
        case 0: f1 = s.lowPassFreq; f2 = 20000.0; d.name = "Low Pass"; break;
        case 1: f1 = s.highPassFreq; f2 = 20000.0; d.name = "High Pass"; break;
        case 2: f1 = s.highPassFreq; f2 = s.lowPassFreq; d.name = "Band Pass"; break;
        default: return std::nullopt;   // no design of that kind
        }
        if (designer.DesignCrossover(s.length, s.kind, f1, f2, s.window, s.attenuationIndex + 21.0, false) != 0)
            return std::nullopt;
        const std::vector<double>& c = designer.FirCoefficients();
        if (c.empty() || c.size() > static_cast<size_t>(kFirTaps))
            return std::nullopt;
        d.length = static_cast<int>(c.size());
        for (int i = 0; i < d.length; ++i)
            d.codes[i] = EncodeFirTapCode(c[static_cast<size_t>(i)]);
    }
    // taps stays zero past length, so the FFT sees the design padded to kFirTaps.
    for (int i = 0; i < d.length; ++i)
        taps[static_cast<size_t>(i)] = DecodeFirTapCode(d.codes[i]);
    d.latency = FindPeakIndex(taps);
    if (fft.ComputeFft(taps, DspToolObject::kDefaultFftLength, kFilterRate) != 0)
        return std::nullopt;
    d.noLowPass = fft.CheckLowPassRolloff(fft.FftFrequencies(), fft.FftMagnitude()) == 0;
    return d;
}

std::array<uint8_t, 16> FirNameField(const std::string& name)
{
    std::array<uint8_t, 16> field;
    // Filled with spaces (32): "Low Pass" gives 8 bytes and 8 spaces, a longer name is cut at 16,
    // and no terminator is added.
    field.fill(32);
    for (size_t j = 0; j < field.size() && j < name.size(); ++j)
        field[j] = static_cast<uint8_t>(name[j]);
    return field;
}

} // namespace olvo
