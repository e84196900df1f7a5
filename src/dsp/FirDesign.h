#pragma once
// The output FIRs the program designs itself: the 256-tap phase-correcting
// FIR of an output in crossover mode 1, and the windowed crossover FIR of an
// output in mode 2 or 3. Designing, quantising to device codes and the FIR's
// curves; no device I/O here (see FirUpload.h).

#include "dsp/FilterSection.h"
#include "dsp/FirResponse.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olvo {

class DspToolObject;

constexpr int kChannelFirTaps = 256;

// A coefficient as its 24-bit device code 0..16777215: round-half-even of
// c * 2^21, two's complement. A coefficient beyond the code's range (-4 .. 4)
// takes the largest code of its sign instead of wrapping round.
int32_t EncodeFirTapCode(double c);

// Settings of one output for its phase-correcting FIR: the FIR slope codes
// (0 = no filter) and crossover frequencies of both sides, the all-pass Q of
// codes of 15 and above, and the short-latency choice.
struct ChannelFirSettings {
    int hpCode = 0;
    double hpFreq = 0.0;
    int lpCode = 0;
    double lpFreq = 0.0;
    bool shortLatency = false;
};

struct ChannelFirDesign {
    std::array<int32_t, kChannelFirTaps> codes{};   // taps 0..255 as device codes
    std::vector<double> taps;                        // the decoded codes, 256
    int32_t latency = 0;                             // samples at 48 kHz
    bool noLowPass = false;                          // the low-pass slope code is 0
};

// Designs the FIR; both slope codes 0 give the unit impulse with the
// designer's delay. Nothing when the designer refuses.
std::optional<ChannelFirDesign> DesignChannelFirTaps(const ChannelFirSettings& settings, DspToolObject& designer);

// The FIR's displayed curves: its own response with the delay of `latency`
// samples taken out of the phase, plus the high-pass and low-pass design
// curves (dB and radians; a side may pass empty curves for none). False when
// the FFT refuses; `out` is then unchanged.
bool ChannelFirCurves(std::span<const double> taps, int32_t latency, const Curve& hpMagnitude,
                      const Curve& hpPhase, const Curve& lpMagnitude, const Curve& lpPhase, DspToolObject& fft,
                      FirCurves& out);

// Settings of one output's FIR crossover as its record holds them.
struct XoverFirSettings {
    int kind = 0;            // 0 low pass, 1 high pass, 2 band pass, 4 keep the stored taps
    double lowPassFreq = 0.0;
    double highPassFreq = 0.0;
    int length = 0;          // taps
    int window = 0;          // window list index
    int attenuationIndex = 0;// dB = index + 21
};

struct XoverFirDesign {
    std::array<int32_t, kFirTaps> codes{};   // 512 device codes, zero past the design
    int length = 0;                          // taps designed (or kept)
    int32_t latency = 0;                     // the main peak's index
    bool noLowPass = false;                  // the response does not roll off at the top
    std::string name;                        // "Low Pass", "High Pass", "Band Pass"; empty: keep the old name
};

// Designs (kinds 0..2) or takes the stored codes (kind 4, `length` of them).
// Nothing when the designer refuses, the kind has no design, or kind 4 has a
// length outside 1..512.
std::optional<XoverFirDesign> DesignXoverFirTaps(const XoverFirSettings& settings,
                                                 std::span<const int32_t> storedCodes, DspToolObject& designer,
                                                 DspToolObject& fft);

// A FIR name as the 16 bytes of the device's name field: cut at 16
// characters, blank-padded.
std::array<uint8_t, 16> FirNameField(const std::string& name);

} // namespace olvo
