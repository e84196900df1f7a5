/*
 * Reapplies a whole recalled program from the image under a SuspendSend busy guard held for the
 * entire call. It marks the channels reloaded and clears the EQ compare memories and the nonzero
 * output edit marks. It then applies the device-wide state, and the shown channel's state when the
 * editor shows a channel page. ApplyDeviceState covers gains, mutes, routing and output sums over
 * the device's channel counts, then link flags, labels, the latency link and the page layout.
 * ApplyChannelState reapplies the shown channel's blocks and rebuilds curves for a channel marked
 * reloaded.
 */
#include "channel/WholeApply.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFields.h"
#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"
#include "device/BitPacking.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

namespace olvo {

using namespace channel;

WholeApply::WholeApply(const WholeApplySetup& setup, EqCompareMemories& compare, EditorPageRefresh& page)
    : session_(*setup.session), channel_(*setup.channel), eq_(*setup.eq), latency_(*setup.latency),
      compare_(compare), page_(page)
{
}

void WholeApply::ApplyRecalledProgram(int slot)
{
    const BusyGuard quiet = session_.Busy(BusyFlag::SuspendSend);
    session_.MarkChannelsReloaded(slot);
    for (int c = 0; c < kMaxChannels; ++c) {
        compare_.ClearEqCompare(slot, c);
    }
    for (int o = 0; o < kMaxOutputs; ++o) {
        // Only marks that are set are written, so clear marks cause no writes.
        if (session_.Work(slot).OutputMarkFlags[static_cast<size_t>(o)] != 0) {
            session_.SetWorkWord(slot, WorkWord::OutputMark, o, 0);
        }
    }
    ApplyDeviceState(slot);
    // Editor pages below 12 are channel pages, so other pages skip the per-channel pass.
    if (channel_.Shown().EditorPage(slot) < 12) {  // a channel page
        ApplyChannelState(slot);
    }
}

void WholeApply::ClampLimiter(int slot, int output)
{
    const uint8_t byte = session_.Parameters(slot).Elem(kLimBypassAttack, output);
    // The low seven bits hold the limiter code and the top bit is kept: a byte of 0x80 with a code
    // above kLimiterCodeMax becomes 0x80 | kLimiterCodeMax.
    if ((byte & 0x7F) > kLimiterCodeMax) {
        session_.SetParameterCell(slot, kLimBypassAttack, 0, output, static_cast<uint8_t>((byte & 0x80) | kLimiterCodeMax),
                                  WriteMode::ImageOnly);
    }
}

// The link flags of one side from the device's link mask; a side without a
// linked channel has its gain link off.
void WholeApply::TakeLinkFlags(int slot, bool outputs, bool onlyChanged)
{
    const ParamField& maskField = outputs ? param::OutputLinkMask : param::InputLinkMask;
    const ParamField& gainField = outputs ? param::OutputGainLinkMask : param::InputGainLinkMask;
    const uint8_t mask = session_.Parameters(slot)[maskField.record];
    const int first = outputs ? kFirstOutputChannel : 0;
    const int count = outputs ? kMaxOutputs : kMaxInputs;
    for (int k = 0; k < count; ++k) {
        const int16_t bit = static_cast<int16_t>(GetBit(k, mask));
        // With onlyChanged, a flag that already matches the mask is not written again; otherwise
        // every flag of the side is written.
        if (!onlyChanged || session_.Work(slot).ChannelLinkFlags[static_cast<size_t>(first + k)] != bit) {
            session_.SetWorkWord(slot, WorkWord::ChannelLink, first + k, bit);
        }
    }
    // The side's gain link is cleared only when no channel on that side is linked.
    if (mask == 0 && session_.Parameters(slot)[gainField.record] != 0) {
        session_.SetParameterCell(slot, gainField, 0, 0, 0, WriteMode::ImageOnly);
    }
}

void WholeApply::ApplyDeviceState(int slot)
{
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    for (int o = 0; o < kMaxOutputs; ++o) {
        ClampLimiter(slot, o);
    }
    for (int i = 0; i < inputs; ++i) {
        channel_.ApplyGain(slot, i);
        channel_.ApplyMute(slot, i);
    }
    for (int o = 0; o < outputs; ++o) {
        channel_.ApplyGain(slot, kFirstOutputChannel + o);
        channel_.ApplyMute(slot, kFirstOutputChannel + o);
    }
    for (int o = 0; o < outputs; ++o) {
        for (int i = 0; i < inputs; ++i) {
            // The routing index is 4 * output + input, so output 2 and input 3 give 11.
            channel_.ApplyRouting(slot, 4 * o + i);
        }
    }
    for (int o = 0; o < outputs; ++o) {
        for (int p = 0; p < outputs; ++p) {
            // Output sums use 8 * output + output, so sums 2 and 5 give 21.
            channel_.ApplyOutputSum(slot, 8 * o + p);
        }
    }
    // A full pass over the link flags; ApplyChannelState repeats it writing only flags that
    // changed.
    TakeLinkFlags(slot, false, false);
    TakeLinkFlags(slot, true, false);
    page_.RefreshNameLabels(slot);
    latency_.CheckLatencyLink(slot);
    page_.LayoutEditorPage(slot);
}

void WholeApply::ApplyChannelState(int slot)
{
    const int ch = channel_.Shown().EditorChannel(slot);
    if (!IsChannel(ch)) {
        return;
    }
    TakeLinkFlags(slot, false, true);
    TakeLinkFlags(slot, true, true);
    // The reload flag is read before any block is applied and cleared only after the curves are
    // rebuilt.
    const bool stale = session_.Work(slot).ChannelReloadFlags[static_cast<size_t>(ch)] != 0;
    const int k = Index(ch);
    if (IsInput(ch)) {
        channel_.ApplyNoiseGate(slot, ch);
        channel_.ApplyGain(slot, 12);
        channel_.FormatGainLabel(slot, ch);
        channel_.ApplyMute(slot, 12);
        channel_.ApplyPolarity(slot, ch);
        channel_.ApplyLoudnessFilter(slot, ch);
        // A nonzero compressor spare byte is zeroed in the image before the compressor is applied.
        if (session_.Parameters(slot).Elem(kInputCompSpare, k) != 0) {
            session_.SetParameterCell(slot, kInputCompSpare, 0, k, 0, WriteMode::ImageOnly);
        }
        channel_.ApplyCompressor(slot, ch);
        channel_.ApplyDelay(slot, ch);
        for (int band = 0; band < 31; ++band) {
            // Every band goes through ApplyPeqBand, so out-of-range frequencies are corrected
            // before they are sent.
            eq_.ApplyPeqBand(slot, ch, band);
        }
        const int mode = session_.Parameters(slot).Elem(param::InputEqMode, k);
        eq_.ApplyInputEqBypass(slot, ch, 0);
        // Odd modes (1 and 3) have a second EQ section with its own bypass.
        if (mode % 2 == 1) {
            eq_.ApplyInputEqBypass(slot, ch, 1);
        }
    } else {
        channel_.ApplyGain(slot, 12);
        channel_.ApplyMute(slot, 12);
        channel_.ApplyPolarity(slot, ch);
        channel_.ApplyCompressor(slot, ch);
        // The shown output's limiter byte is clamped again just before the limiter is applied.
        ClampLimiter(slot, k);
        channel_.ApplyLimiter(slot, ch);
        channel_.ApplyHardLimiter(slot, ch);
        channel_.ApplyDelay(slot, ch);
        for (int band = 0; band < 8; ++band) {
            eq_.ApplyPeqBand(slot, ch, band);
        }
        eq_.ApplyOutputEqBypass(slot, ch);
        eq_.ApplyOutputXoverMode(slot, ch, session_.Parameters(slot).Elem(param::OutputXoverMode, k));
    }
    if (stale) {
        // The bands were replaced wholesale: their curves are built again.
        session_.RecomputeChannelCurves(slot, ch);
        session_.ClearChannelReloaded(slot, ch);
    }
    latency_.CheckLatencyLink(slot);
}

} // namespace olvo
