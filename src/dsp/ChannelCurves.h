#pragma once
// The curves of a device channel from its decoded parameters: one PEQ band,
// one crossover filter, the channel FIR, and the assembly of the channel's
// total and section curves that the response plot draws. Decoding them from
// the device's records is the session's (session/ChannelRecordCurves.h).

#include "dsp/FilterSection.h"
#include "dsp/ResponseCurves.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace olvo {

class DspToolObject;

// The decoded parameters of one PEQ band or crossover filter.
struct FilterParams {
    double Freq = 0.0;     // Hz
    double Gain = 0.0;     // dB
    double Q = 0.0;
    int16_t FilterType = 0;
    int16_t BandOff = 0;   // 1 = band switched off
    bool operator==(const FilterParams&) const = default;
};

// PEQ band types 0..16 (the type byte, whole).
enum PeqFilterType : int16_t {
    kPeqBell = 0,
    kPeqHighShelf1 = 1, kPeqHighShelf2 = 2, kPeqHighShelfQ = 3,
    kPeqLowShelf1 = 4, kPeqLowShelf2 = 5, kPeqLowShelfQ = 6,
    kPeqLowPass1 = 7, kPeqLowPass2 = 8, kPeqLowPassQ = 9,
    kPeqHighPass1 = 10, kPeqHighPass2 = 11, kPeqHighPassQ = 12,
    kPeqBandPass = 13, kPeqNotch = 14, kPeqAllPass1 = 15, kPeqAllPass2 = 16,
};
constexpr int kPeqTypeCount = 17;

// Second all-pass Q of the crossover slope codes 15..22.
constexpr std::array<double, 8> kNxfQTable = {1.66, 1.5, 1.39, 1.3, 1.23, 1.19, 1.15, 1.0};

// The section a PEQ band filters with; nothing for a band switched off or a
// type code above 16.
std::optional<FilterSection> PeqBandSection(const FilterParams& p);

// The sections a crossover filter (isLP 1 the low pass, else the high pass)
// filters with, by its slope code: one to four pass sections in a cascade,
// or for codes 15..22 a first-order and a second-order all pass combined as
// a pair (XoverResponse.h). No section for a code without a response.
struct XoverSections {
    std::vector<FilterSection> cascade;   // the pair's two all passes when allPassPair
    bool allPassPair = false;
};
XoverSections XoverFilterSections(int isLP, const FilterParams& p);

// Recomputes the magnitude (dB) and unwrapped phase of band 0..30 of an
// input (channel 0..3) or band 0..7 of an output (channel 4..11) in its slot.
// A switched-off band, and a type code above 16, give flat zero curves.
// Channel or band out of range: nothing changes. The slot keeps the band's
// section; its curves are computed when they are first read.
void ComputePeqBandCurve(ResponseCurves& curves, int device, int channel, int band, const FilterParams& p);

// Recomputes the crossover filter of output channel 4..11 (isLP 0 the high
// pass, 1 the low pass; FilterType its slope code) in its crossover slot.
// Slope codes without a response (0, 13, 14, above 22) give zero curves.
// Channel outside 4..11 or isLP other than 0/1: nothing changes.
void ComputeXoverCurve(ResponseCurves& curves, int device, int channel, int isLP, const FilterParams& p);
// The same for the FIR design of the output: the all-pass-pair magnitude is
// the design curve.
void ComputeXoverCurveFir(ResponseCurves& curves, int device, int channel, int isLP, const FilterParams& p);

// The channel's FIR response from its tap codes (up to 512) into its FIR
// curves. Returns false when the FFT fails or the slot or channel is out of
// range; the curves then keep what they held.
bool ComputeFirResponse(ResponseCurves& curves, int device, int channel,
                        std::span<const int32_t> codes, DspToolObject& fft);

// The device's function locks as a build sees them: lockedMask holds the
// groups that IsFunctionLocked reports (user and program masks together),
// adminAccess what HasAdminAccess reports.
struct FunctionLocks {
    uint16_t lockedMask = 0;
    bool adminAccess = false;
    // A group is hidden when locked, without administrator access, and the
    // "hide locked parameters" group 11 is locked as well.
    bool Hidden(int group) const;
};

// What a build reads of the channel's program: its gain, its mode (input EQ
// mode, output crossover mode) and the switch masks of its side, one bit per
// input (0..3) or output (0..7); a set EQ or FIR bit means bypassed. An
// input's EQ mask has a second bit per input at k + 4 for its second section.
struct ChannelBuildParams {
    double gainDb = 0.0;
    uint8_t mode = 0;
    uint8_t polarityMask = 0;
    uint8_t eqOnMask = 0;
    uint8_t firOnMask = 0;
};

// Assembles the channel's total curves (and for an input its section and FIR
// curves) from the block curves, then wraps every built phase and turns it
// into degrees. Device outside 0..32 or channel outside 0..11: nothing changes.
// Sections known by their bands' filters are computed as one complex product
// per point in double precision and stored once in single precision; bands
// written as data are added as they stand. The last few section curves are
// kept, so that a build after one band changed computes that band only.
void BuildPlotCurves(ResponseCurves& curves, int device, int channel,
                     const ChannelBuildParams& params, const FunctionLocks& locks);
// BuildPlotCurves of the given channels of a device (one bit per channel;
// all twelve unless given), spread over up to the given number of threads
// (the caller's and the program's standing helpers, dsp/WorkerPool.h); the
// curves are the same, to the bit, whatever the number. blocks(channel), when
// set, runs first on the channel's thread: it may recompute that channel's
// band and crossover curves (and nothing else). Device outside 0..32:
// nothing changes.
void BuildDeviceCurves(ResponseCurves& curves, int device,
                       std::span<const ChannelBuildParams, kCurveChannels> params,
                       const FunctionLocks& locks, int threads,
                       const std::function<void(int channel)>& blocks = {},
                       uint16_t channels = kAllCurveChannels);

} // namespace olvo
