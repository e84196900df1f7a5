/*
 * Writes a whole FIR into one channel as a chain of session writes, each checked: name, tap count,
 * the output's design fields, latency with the option bit, then the taps and the apply command. A
 * failed write returns its step and channel at once, and the writes before it stay done. WordBlock
 * builds each high/low byte span for a whole side from the current image and changes only channel
 * k. CopyChannelFirToLinked reads a channel's stored FIR back with StoredFir and runs
 * StoreChannelFir on each linked channel of the same side and mode.
 */
#include "channel/ChannelFirTransfer.h"

#include "channel/ChannelFields.h"
#include "device/DeviceRequester.h"
#include "device/ParameterRecord.h"
#include "dsp/FirDesign.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

constexpr int kInputs = 4;
constexpr int kOutputs = 8;
// Outputs are channels 4..11, and their fields are indexed by channel minus this value, so channel
// 6 uses index 2.
constexpr int kFirstOutput = 4;
constexpr int kXoverModeWithIir = 3;   // IIR + FIR + 4 PEQ: its FIR is always an imported one
constexpr int kImportedFirType = 4;

// High and Low split a 16-bit word big-endian: 1000 gives 0x03 and 0xE8.
uint8_t High(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
uint8_t Low(int value) { return static_cast<uint8_t>(value & 0xFF); }

// Strips only leading and trailing blanks, as the 16-character name field is blank-padded; an
// all-blank name gives an empty string.
std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // The last non-blank can't be npos here, because a first non-blank was found.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The taps and the name text the editor shows go into the work record in one
// change; the session then rebuilds the FIR response and tells every view.
void PutFirIntoWorkRecord(DeviceSession& session, int slot, int channel, const ChannelFir& fir,
                          const std::string& nameText)
{
    // Only the low 24 bits of each code are kept, so a negative code is stored as its 24-bit two's
    // complement: -1 becomes 0xFFFFFF.
    std::array<int32_t, kFirTapsPerChannel> codes{};
    for (size_t t = 0; t < codes.size(); ++t) {
        codes[t] = fir.codes[t] & 0xFFFFFF;
    }
    session.SetChannelFir(slot, channel, codes, nameText);
}

// High bytes of every channel of the side, then low bytes, with channel k's
// value replaced; the option byte after them, with channel k's bit, when
// `mask` is given.
std::vector<uint8_t> WordBlock(const ParameterRecord& r, const ParamField& high, const ParamField& low, int count,
                               int k, int value, const ParamField* mask, bool optionBit = false)
{
    // With count 8, k 2 and value 1000: eight high bytes with 0x03 at position 2, then eight low
    // bytes with 0xE8 at position 2, then the mask byte if given, 17 bytes in all, in the order
    // the span from the high field onward is sent.
    std::vector<uint8_t> bytes;
    for (int c = 0; c < count; ++c) {
        bytes.push_back(c == k ? High(value) : r.Elem(high, c));
    }
    for (int c = 0; c < count; ++c) {
        bytes.push_back(c == k ? Low(value) : r.Elem(low, c));
    }
    if (mask) {
        // Every other channel's option bit stays as the image holds it; only bit k is cleared and
        // then set again when optionBit asks for it.
        const auto others = static_cast<uint8_t>(r.Elem(*mask, 0) & ~(1u << k));
        bytes.push_back(static_cast<uint8_t>(optionBit ? others | (1u << k) : others));
    }
    return bytes;
}

// Each frequency is read from two cells, high first: cells 0x01 and 0xF4 give 500 Hz.
OutputFirDesign StoredDesign(const ParameterRecord& r, int o)
{
    OutputFirDesign d;
    d.type = r.Elem(param::OutputFirXoverKind, o);
    d.lowPassHz = r.Cell(param::OutputFirXoverFreqA, o, 0) * 256 + r.Cell(param::OutputFirXoverFreqA, o, 1);
    d.highPassHz = r.Cell(param::OutputFirXoverFreqB, o, 0) * 256 + r.Cell(param::OutputFirXoverFreqB, o, 1);
    d.attenuationIndex = r.Elem(param::OutputFirXoverParam1, o);
    d.windowIndex = r.Elem(param::OutputFirXoverParam2, o);
    return d;
}

// The five design writes of an output, each on its own.
bool SendDesign(DeviceSession& session, int slot, int o, const OutputFirDesign& design)
{
    // The mode is read from the image at send time: in crossover mode 3 type 4 is sent whatever
    // the design says.
    const int mode = session.Parameters(slot).Elem(param::OutputXoverMode, o);
    const uint8_t type = static_cast<uint8_t>(mode == kXoverModeWithIir ? kImportedFirType : design.type);
    const std::array<uint8_t, 2> lp{High(design.lowPassHz), Low(design.lowPassHz)};
    const std::array<uint8_t, 2> hp{High(design.highPassHz), Low(design.highPassHz)};
    // The && chain stops at the first write that isn't Ok, so the later design fields aren't sent;
    // the caller only learns that the design step failed.
    return session.SetParameterCell(slot, param::OutputFirXoverKind, 0, o, type) == RequestResult::Ok &&
           session.SetParameterField(slot, param::OutputFirXoverFreqA, o, 0, lp) == RequestResult::Ok &&
           session.SetParameterField(slot, param::OutputFirXoverFreqB, o, 0, hp) == RequestResult::Ok &&
           session.SetParameterCell(slot, param::OutputFirXoverParam1, 0, o,
                                    static_cast<uint8_t>(design.attenuationIndex)) == RequestResult::Ok &&
           session.SetParameterCell(slot, param::OutputFirXoverParam2, 0, o, static_cast<uint8_t>(design.windowIndex)) == RequestResult::Ok;
}

// The channel's FIR as the image holds it, for its linked partners.
ChannelFir StoredFir(const DeviceSession& session, int slot, int channel)
{
    // The name is the raw 16 cells, padding included. The taps come from the work record and the
    // counts and option bit from the image, so a partner gets exactly what this channel holds.
    const channel::FirFields& f = channel::FirFieldsOf(channel);
    const int k = IsInput(channel) ? channel : channel - kFirstOutput;
    const ParameterRecord& r = session.Parameters(slot);
    ChannelFir fir;
    for (int j = 0; j < 16; ++j) {
        fir.name.push_back(static_cast<char>(r.Cell(f.names, k, j)));
    }
    const DeviceWorkRecord& work = session.Work(slot);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        fir.codes[static_cast<size_t>(t)] = work.FirTap(t, channel);
    }
    fir.tapCount = r.Elem(f.tapsHigh, k) * 256 + r.Elem(f.tapsLow, k);
    fir.latency = r.Elem(f.latencyHigh, k) * 256 + r.Elem(f.latencyLow, k);
    fir.optionBit = ((r.Elem(f.stateMask, 0) >> k) & 1) != 0;
    if (IsOutput(channel)) {
        fir.design = StoredDesign(r, k);
    }
    return fir;
}

} // namespace

FirStoreResult StoreChannelFir(DeviceSession& session, int slot, int channel, const ChannelFir& fir,
                               const FirStoreProgress& progress)
{
    // Every failure carries the channel being stored, which lets a linked copy report the target
    // that failed.
    auto failed = [channel](FirStoreStep step) { return FirStoreResult{step, channel}; };
    // A channel outside 0..11 writes nothing and is reported as a name failure.
    if (!IsInput(channel) && !IsOutput(channel)) {
        return failed(FirStoreStep::Name);
    }
    const bool output = IsOutput(channel);
    const channel::FirFields& f = channel::FirFieldsOf(channel);
    const int k = output ? channel - kFirstOutput : channel;
    // Outputs have one step more, the design, so progress runs 0..6 for them and 0..5 for inputs.
    // It starts at 0 before any write.
    const int steps = output ? 6 : 5;
    int done = 0;
    auto advance = [&] {
        if (progress) {
            progress(++done, steps);
        }
    };
    if (progress) {
        progress(0, steps);
    }

    const std::array<uint8_t, 16> name = FirNameField(fir.name);
    if (session.SetParameterField(slot, f.names, k, 0, name) != RequestResult::Ok) {
        return failed(FirStoreStep::Name);
    }
    advance();
    // The tap count is clamped to 0..kFirTapsPerChannel, and the latency below to 16 bits, so each
    // fits its word.
    const int tapCount = std::clamp(fir.tapCount, 0, kFirTapsPerChannel);
    if (session.SetParameterSpan(slot, f.tapsHigh, f.tapsLow,
                                 WordBlock(session.Parameters(slot), f.tapsHigh, f.tapsLow, f.count, k, tapCount, nullptr)) != RequestResult::Ok) {
        return failed(FirStoreStep::TapCount);
    }
    advance();
    if (output) {
        // A FIR without a design sends the output's stored design again, with the mode 3 override
        // still applied.
        const OutputFirDesign design = fir.design ? *fir.design : StoredDesign(session.Parameters(slot), k);
        if (!SendDesign(session, slot, k, design)) {
            return failed(FirStoreStep::Design);
        }
        advance();
    }
    const int latency = std::clamp(fir.latency, 0, 0xFFFF);
    // This span runs from the latency high bytes through the state mask, so latency and option bit
    // go in one write; an unset option bit is sent cleared.
    if (session.SetParameterSpan(slot, f.latencyHigh, f.stateMask,
                                 WordBlock(session.Parameters(slot), f.latencyHigh, f.latencyLow, f.count, k, latency,
                                           &f.stateMask, fir.optionBit.value_or(false))) != RequestResult::Ok) {
        return failed(FirStoreStep::Latency);
    }
    advance();
    // The taps must be in the work record before WriteChannelFir, which takes no taps of its own.
    // The display name is the trimmed 16-character field as sent.
    PutFirIntoWorkRecord(session, slot, channel, fir, Trimmed(std::string(name.begin(), name.end())));
    if (session.WriteChannelFir(slot, channel) != RequestResult::Ok) {
        return failed(FirStoreStep::Coefficients);
    }
    advance();
    // The apply command goes last, after every field and the coefficients have been written.
    if (session.SendCommand(slot, kCmdApplyFilterData, DeviceParams{f.side, static_cast<uint8_t>(k)}) != RequestResult::Ok) {
        return failed(FirStoreStep::Apply);
    }
    advance();
    // An empty result has step None, which Ok() takes as success.
    return {};
}

FirStoreResult CopyChannelFirToLinked(DeviceSession& session, int slot, int channel, const FirStoreProgress& progress,
                                      const std::function<void(int)>& copied)
{
    // A non-channel, or a channel whose link flag isn't 1, copies nothing and reports success.
    if (!IsInput(channel) && !IsOutput(channel)) {
        return {};
    }
    const auto& links = session.Work(slot).ChannelLinkFlags;
    if (links.at(static_cast<size_t>(channel)) != 1) {
        return {};
    }
    const bool output = IsOutput(channel);
    const int first = output ? kFirstOutput : 0;
    const int last = output ? kFirstOutput + kOutputs : kInputs;
    // The mode is read from the image each time it is needed; inputs compare EQ mode and outputs
    // crossover mode.
    const auto mode = [&](int c) {
        const ParameterRecord& r = session.Parameters(slot);
        return output ? r.Elem(param::OutputXoverMode, c - kFirstOutput) : r.Elem(param::InputEqMode, c);
    };
    // The source FIR is read once, so every target gets the same values even as the image changes
    // during the loop.
    const ChannelFir fir = StoredFir(session, slot, channel);
    for (int target = first; target < last; ++target) {
        if (target == channel || links.at(static_cast<size_t>(target)) != 1 || mode(target) != mode(channel)) {
            continue;
        }
        // Each target's store restarts progress at 0 with its own step count.
        const FirStoreResult result = StoreChannelFir(session, slot, target, fir, progress);
        if (!result.Ok()) {
            // The first failure ends the copy; targets stored before it keep the new FIR.
            return result;
        }
        if (copied) {
            copied(target);
        }
    }
    return {};
}

} // namespace olvo
