#pragma once
// What both FIR windows show of a FIR: its taps as the device will hold them,
// its main peak (the latency), and its magnitude, four phase curves and group
// delay on the 8193 points of the response axis (0 .. 24000 Hz).

#include "device/DeviceWorkRecord.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace olvo {

class DspToolObject;

// A FIR as a channel holds it: 24-bit codes, zero past `count`.
struct FirTapSet {
    std::array<int32_t, kFirTapsPerChannel> codes{};
    int count = 0;

    // The coefficients the codes stand for, `count` of them.
    std::vector<double> Coefficients() const;
};

// Coefficients rounded to the device's codes (the first 512 at most); a
// coefficient beyond the code's range takes the code of its sign's limit.
FirTapSet QuantiseFirTaps(std::span<const double> coefficients);
// The channel's 512 codes as they stand.
FirTapSet FirTapSetOf(std::span<const int32_t> codes);

// The four phase curves in degrees: unwrapped and folded into one turn, each
// as it is and with the linear phase of a delay of `latency` samples taken out.
struct FirPhaseCurves {
    std::vector<double> wrapped;
    std::vector<double> unwrapped;
    std::vector<double> wrappedNoLatency;
    std::vector<double> unwrappedNoLatency;
};
void BuildPhaseCurves(std::span<const double> phaseRad, double latency, FirPhaseCurves& out);

struct FirResponse {
    int32_t peakIndex = 0;
    std::vector<double> magnitudeDb;    // 0..N
    std::vector<double> phaseRad;       // 0..N, as the spectrum gives it
    std::vector<double> groupDelayMs;   // 0..N
    FirPhaseCurves phase;
};

// The response of the taps through the FFT object (16384 points at 48 kHz).
// False, with `out` unchanged, when the FFT refuses or there is no tap.
bool AnalyseFir(std::span<const double> taps, DspToolObject& fft, FirResponse& out);

} // namespace olvo
