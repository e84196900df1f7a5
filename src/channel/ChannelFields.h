#pragma once
// What the channel blocks keep in the program record, by what the blocks make
// of each field (the record's own field names follow the image layout), and
// the small channel arithmetic every block shares.

#include "common/ChannelLabels.h"
#include "device/ParameterRecord.h"

#include <cstdint>
#include <vector>

namespace olvo::channel {
// Side byte of a command: 0 input, 1 output.
constexpr int Side(int channel) { return IsInput(channel) ? 0 : 1; }
// Index within the side, and the element of a per-channel field.
constexpr int Index(int channel) { return IsInput(channel) ? channel : channel - 4; }

constexpr int kGainOffset = 420;       // gain code = fader step + 420
constexpr int kDynThresholdOffset = 50;  // threshold code = fader step + 50
constexpr int kDynAttackOffset = 9;      // bypass-byte time code = fader step + 9
constexpr int kBypassBit = 7;

// Compressor, per input and per output: threshold; the time shown on fader 4
// (0.1..1000 ms table); bypass bit and the time shown on fader 3 (codes
// 9..47 of the 1..15000 ms table); ratio; knee; make-up gain.
struct CompressorFields {
    const ParamField& threshold;
    const ParamField& time;
    const ParamField& bypassTime;
    const ParamField& ratio;
    const ParamField& knee;
    const ParamField& makeup;
};
constexpr CompressorFields kInputCompressor{param::InputCompThreshold, param::InputCompRatio,  param::InputCompAttack,
                                           param::InputCompRelease,   param::InputCompByte5, param::InputCompMakeup};
constexpr CompressorFields kOutputCompressor{param::OutputCompThreshold, param::OutputCompRatio,
                                            param::OutputCompAttack,    param::OutputCompRelease,
                                            param::OutputCompByte5,     param::OutputCompMakeup};
// A seventh input byte, compared and copied with the compressor, never sent.
constexpr ParamField kInputCompSpare = param::InputLoudnessAux;

// Noise gate: threshold code, attack code, bypass bit and release code.
constexpr ParamField kGateThreshold = param::InputGateThreshold;
constexpr ParamField kGateAttack = param::InputGateTimeA;
constexpr ParamField kGateBypassRelease = param::InputGateTimeB;

// Loudness filter: bypass bit and low-band boost, high-band boost, and the
// speed twice (the display reads the second).
constexpr ParamField kLoudnessBypassLow = param::InputLoudness1;
constexpr ParamField kLoudnessHigh = param::InputLoudness2;
constexpr ParamField kLoudnessSpeedA = param::InputLoudness3;
constexpr ParamField kLoudnessSpeedB = param::InputLoudness4;

// Peak limiter: threshold; release (fader 2, 1..1000 ms table); bypass bit
// and attack (fader 1, codes 9..34 of the 1..6000 ms table).
constexpr ParamField kLimThreshold = param::OutputLimThreshold;
constexpr ParamField kLimRelease = param::OutputLimAttack;
constexpr ParamField kLimBypassAttack = param::OutputLimRelease;
constexpr int kLimAttackCodeMax = 34;
// Hard limiter: limit code (position 60 - code) and attack choice 0..2.
constexpr ParamField kHardLimit = param::OutputHardLimit;
constexpr ParamField kHardLimitAttack = param::OutputHardLimitText;

struct ChannelFieldPair {
    const ParamField& input;
    const ParamField& output;
    constexpr const ParamField& Of(int channel) const { return IsInput(channel) ? input : output; }
};
constexpr ChannelFieldPair kMuteMask{param::InputMuteMask, param::OutputMuteMask};
constexpr ChannelFieldPair kPolarityMask{param::InputPolarityMask, param::OutputPolarityMask};
constexpr ChannelFieldPair kGainHigh{param::InputGainHigh, param::OutputGainHigh};
constexpr ChannelFieldPair kGainLow{param::InputGainLow, param::OutputGainLow};
constexpr ChannelFieldPair kDelayHigh{param::InputDelayHigh, param::OutputDelayHigh};
constexpr ChannelFieldPair kDelayLow{param::InputDelayLow, param::OutputDelayLow};
constexpr ChannelFieldPair kDelayFine{param::InputDelayFine, param::OutputDelayFine};

constexpr const CompressorFields& CompressorOf(int channel)
{
    return IsInput(channel) ? kInputCompressor : kOutputCompressor;
}

// The FIR fields of one side of the record: the on/off bits, the names, the
// tap counts, the latencies and the state mask (one option bit a channel);
// with the side's channel count and its side byte.
struct FirFields {
    const ParamField& onMask;
    const ParamField& names;
    const ParamField& tapsHigh;
    const ParamField& tapsLow;
    const ParamField& latencyHigh;
    const ParamField& latencyLow;
    const ParamField& stateMask;
    int count;
    uint8_t side;
};
constexpr FirFields kInputFir{param::InputFirOnMask,      param::InputFirNames,       param::InputFirTapsHigh,
                              param::InputFirTapsLow,     param::InputFirLatencyHigh, param::InputFirLatencyLow,
                              param::InputFirStateMask,   4,                          0};
constexpr FirFields kOutputFir{param::OutputFirOnMask,      param::OutputFirNames,       param::OutputFirTapsHigh,
                               param::OutputFirTapsLow,     param::OutputFirLatencyHigh, param::OutputFirLatencyLow,
                               param::OutputFirStateMask,   8,                           1};

constexpr const FirFields& FirFieldsOf(int channel) { return IsInput(channel) ? kInputFir : kOutputFir; }

// The image bytes of neighbouring fields first..last, in image order, as one
// memory write carries them.
inline std::vector<uint8_t> ImageSpanBytes(const ParameterRecord& r, const ParamField& first, const ParamField& last)
{
    std::vector<uint8_t> bytes;
    for (int f = ParamFieldId(first); f <= ParamFieldId(last); ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        for (int k = 0; k < field.ImageSize(); ++k) {
            bytes.push_back(r.Cell(field, k / field.cols, k % field.cols));
        }
    }
    return bytes;
}

} // namespace olvo::channel
