/*
 * Turns a click on the listen page's IIR or FIR enable button into the switches to send.
 * PlanEnableClick reads the served channel's mode byte and picks the clicked block's bit through
 * IirSwitch or FirSwitch. The new value is the inverse of the bit now in the image, and with
 * linking the other block is added at that same value. EnableSwitch::NewByte then gives the byte
 * with that bit written, for the image once the link has taken the request.
 */
#include "wizard/listen/ChannelEnable.h"

#include "link/WizardLinkFrames.h"
#include "wizard/state/ChannelCapabilities.h"

namespace olvo::wizard {

namespace {

// Channels below this count are inputs; from it on they are outputs, whose bit is the channel
// minus this count.
constexpr int kInputs = 4;

bool HasFir(int mode) { return mode == 2 || mode == 3; }

// The IIR switch of a channel in its mode; nothing for a mode outside the
// input's table.
std::optional<EnableSwitch> IirSwitch(int channel, int mode)
{
    if (channel < kInputs) {
        if (mode < 0 || mode > 3) {
            return std::nullopt;
        }
        // Modes 1 and 3 use the upper half of the input mask: channel 2 in mode 3 gives bit 6, in
        // mode 0 bit 2.
        const int bit = mode == 1 || mode == 3 ? channel + kInputs : channel;
        return EnableSwitch{param::InputEqOnMask, bit, 0, kLinkEqEnable, kEnableIir};
    }
    // Every output channel has an IIR switch whatever its mode.
    return EnableSwitch{param::OutputEqOnMask, channel - kInputs, 0, kLinkEqEnable, kEnableIir};
}

std::optional<EnableSwitch> FirSwitch(int channel, int mode)
{
    if (!HasFir(mode)) {
        return std::nullopt;
    }
    return channel < kInputs ? EnableSwitch{param::InputFirOnMask, channel, 0, kLinkFirEnable, kEnableFir}
                             : EnableSwitch{param::OutputFirOnMask, channel - kInputs, 0, kLinkFirEnable, kEnableFir};
}

int BitOf(const ParameterRecord& p, const EnableSwitch& s) { return (p.Elem(s.field, 0) >> s.bit) & 1; }

} // namespace

uint8_t EnableSwitch::NewByte(const ParameterRecord& p) const
{
    const uint8_t byte = p.Elem(field, 0);
    const auto mask = static_cast<uint8_t>(1u << bit);
    return value == 1 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

std::vector<EnableSwitch> PlanEnableClick(int channel, const ParameterRecord& p, int button, bool linked)
{
    const std::optional<int> mode = ChannelModeByte(p, channel);
    if (!mode || (button != kEnableIir && button != kEnableFir)) {
        return {};
    }
    std::optional<EnableSwitch> clicked = button == kEnableFir ? FirSwitch(channel, *mode) : IirSwitch(channel, *mode);
    if (!clicked) {
        return {};
    }
    // A toggle: a bit of 1 in the image gives value 0, and a bit of 0 gives 1.
    clicked->value = 1 - BitOf(p, *clicked);
    std::vector<EnableSwitch> out{*clicked};
    if (linked) {
        std::optional<EnableSwitch> other =
            button == kEnableFir ? IirSwitch(channel, *mode) : FirSwitch(channel, *mode);
        if (other) {
            // The linked block takes the clicked block's new value rather than flipping its own
            // bit, so both end up alike.
            other->value = clicked->value;
            out.push_back(*other);
        }
    }
    return out;
}

} // namespace olvo::wizard
