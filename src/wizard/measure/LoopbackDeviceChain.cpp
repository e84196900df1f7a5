/*
 * Builds the loopback chain for one line output from the device's parameter and work images, which
 * are only read. First the output's channel build is read. The EQ and FIR bypass commands a
 * measurement sent are then laid over it. Finally the gain, delay, PEQ biquads, crossover sections
 * and FIR taps are added, each as far as the output's mode and switch bits let them act.
 */
#include "wizard/measure/LoopbackDeviceChain.h"

#include "device/DeviceProtocol.h"
#include "dsp/ChannelCurves.h"
#include "dsp/FirResponse.h"
#include "session/ChannelRecordCurves.h"
#include "wizard/formats/WizardStartup.h"

#include <cmath>

namespace olvo::wizard {

namespace {

bool Bit(uint8_t byte, int n) { return ((byte >> n) & 1) != 0; }

uint8_t WithBit(uint8_t byte, int n, bool set)
{
    const auto mask = static_cast<uint8_t>(1u << n);
    return set ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// The fourth and fifth values are the section's NegA1 and NegA2 with their sign flipped.
LoopbackBiquad Biquad(const FilterSection& s) { return {s.B0, s.B1, s.B2, -s.NegA1, -s.NegA2}; }

} // namespace

LoopbackChain DeviceLoopbackChain(const ParameterRecord& record, const DeviceWorkRecord& work, int outputs,
                                  int lineOutput, std::span<const ProcessCommand> switched)
{
    LoopbackChain chain;
    const int o = lineOutput;
    // An output beyond the device's count, or beyond the wizard's output channels, yields gain 0
    // and an empty chain.
    if (o < 0 || o >= outputs || o >= kWizardChannels - kFirstWizardOutput) {
        chain.gain = 0.0;
        return chain;
    }
    const int channel = kFirstWizardOutput + o;
    ChannelBuildParams build = ReadChannelBuild(record, channel);
    // The EQ and FIR bypasses the measurement sent to this output.
    for (const ProcessCommand& c : switched) {
        // Only commands whose first parameter is 1 and whose second is this output count here; a
        // nonzero third parameter sets the bit. A later command for the same switch overrides an
        // earlier one.
        if (c.params[0] != 1 || c.params[1] != o)
            continue;
        if (c.command == kCmdEqBypass)
            build.eqOnMask = WithBit(build.eqOnMask, o, c.params[2] != 0);
        else if (c.command == kCmdFirBypass)
            build.firOnMask = WithBit(build.firOnMask, o, c.params[2] != 0);
    }

    const bool muted = Bit(record.Elem(param::OutputMuteMask, 0), o);
    const double polarity = Bit(build.polarityMask, o) ? -1.0 : 1.0;
    // dB becomes a linear factor, negated for inverted polarity: -6 dB inverted gives about
    // -0.501. Mute overrides both with 0.
    chain.gain = muted ? 0.0 : polarity * std::pow(10.0, build.gainDb / 20.0);
    const int wholeMs = record.Word(param::OutputDelayHigh, param::OutputDelayLow, 0, o);
    // Whole milliseconds come from a high/low word pair and are multiplied by the frames per
    // millisecond, then the fine count is added in frames. At R frames per second, 3 ms with fine
    // 10 gives 3·(R/1000) + 10; the integer division drops any fraction of R/1000.
    chain.delayFrames = wholeMs * (kLoopbackProcessingRate / 1000) + record.Elem(param::OutputDelayFine, o);

    const int mode = build.mode;
    // A set bit in eqOnMask leaves the PEQ out. Modes 3 and above use bands 0..3, the others use
    // 0..7, and a band for which PeqBandSection gives nothing adds nothing.
    if (!Bit(build.eqOnMask, o)) {
        const int last = mode >= 3 ? 3 : 7;
        for (int band = 0; band <= last; ++band) {
            if (const std::optional<FilterSection> s = PeqBandSection(ReadPeqBand(record, channel, band)))
                chain.sections.push_back(Biquad(*s));
        }
    }
    // Crossover filters act only in modes 0 and 3, high-pass first and then low-pass. An all-pass
    // pair is kept together as one entry flagged by isLP; any other cascade is appended section by
    // section.
    if (mode == 0 || mode == 3) {
        for (int isLP = 0; isLP <= 1; ++isLP) {
            const XoverSections x = XoverFilterSections(isLP, ReadXoverFilter(record, channel, isLP));
            if (x.allPassPair) {
                chain.pairs.push_back({Biquad(x.cascade[0]), Biquad(x.cascade[1]), isLP == 1});
            } else {
                for (const FilterSection& s : x.cascade)
                    chain.sections.push_back(Biquad(s));
            }
        }
    }
    // Mode 1 is a FIR crossover; modes 2 and 3 have a FIR that can be bypassed.
    if (mode == 1 || ((mode == 2 || mode == 3) && !Bit(build.firOnMask, o))) {
        // The taps are decoded from the work image's codes; when no FIR acts, the chain's FIR
        // stays empty.
        chain.fir.resize(kFirTapsPerChannel);
        for (int t = 0; t < kFirTapsPerChannel; ++t)
            chain.fir[static_cast<size_t>(t)] = DecodeFirTapCode(work.FirTap(t, channel));
    }
    return chain;
}

} // namespace olvo::wizard
