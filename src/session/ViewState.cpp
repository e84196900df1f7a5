/*
 * Keeps what the windows show of each device, indexed by slot. The editor page, the channel and
 * the band selection live in arrays here. The cursor mode and the open PEQ editor are words of the
 * session's work record: they are read from it, written through SetWorkWord and then signalled.
 * The constructor sets the defaults and follows DeviceRecordChanged, so a device that disappears
 * no longer keeps an editor channel.
 */
#include "session/ViewState.h"

#include "session/DeviceSession.h"

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

bool ValidTrace(int slot, int trace, int input)
{
    return slot >= 0 && slot < kDeviceSlots && trace >= 0 && trace < kPlotTraces && input >= 0 && input < kMaxInputs;
}

} // namespace

ViewState::ViewState(DeviceSession& session, QObject* parent) : QObject(parent), session_(session)
{
    // Each device starts on the routing page and with no channel. At() throws for a slot outside
    // the 33 entries.
    pages_.fill(kRoutingPageIndex);
    channels_.fill(kNoEditorChannel);
    ResetTraces();
    // A device that leaves its slot takes the editor's channel with it.
    connect(&session_, &DeviceSession::DeviceRecordChanged, this, [this](int slot) {
        // SetEditorChannel emits EditorChannelChanged, so the windows learn the channel is gone.
        // An absent device that already has no channel gets no signal.
        if (!session_.Device(slot).Present && channels_.at(At(slot)) != kNoEditorChannel) {
            SetEditorChannel(slot, kNoEditorChannel);
        }
    });
}

void ViewState::SetEditorPage(int slot, int page)
{
    pages_.at(At(slot)) = static_cast<int16_t>(page);
    emit EditorPageChanged(slot, page);
    // Pages below kMaxChannels are channel pages, so the channel follows them. The routing and
    // levels pages leave the last channel in place.
    if (page >= 0 && page < kMaxChannels) {
        SetEditorChannel(slot, page);
    }
}

void ViewState::SetEditorChannel(int slot, int channel)
{
    int16_t& shown = channels_.at(At(slot));
    // Setting the same channel again emits nothing.
    if (shown == channel) {
        return;
    }
    shown = static_cast<int16_t>(channel);
    emit EditorChannelChanged(slot, channel);
}

int ViewState::CursorMode(int slot, int channel) const
{
    return session_.Work(slot).ChannelCursorWords.at(At(channel));
}

void ViewState::SetCursorMode(int slot, int channel, int mode)
{
    session_.SetWorkWord(slot, WorkWord::CursorMode, channel, static_cast<int16_t>(mode));
    emit CursorModeChanged(slot, channel);
}

bool ViewState::InputEqOpen(int slot, int input) const { return session_.Work(slot).InputEqWords.at(At(input)) != 0; }

void ViewState::SetInputEqOpen(int slot, int input, bool open)
{
    session_.SetWorkWord(slot, WorkWord::InputEqOpen, input, static_cast<int16_t>(open ? 1 : 0));
    emit InputEqOpenChanged(slot, input);
}

bool ViewState::BandSelected(int slot, int channel, int band) const
{
    if (slot < 0 || slot >= kDeviceSlots || channel < 0 || channel >= kMaxChannels || band < 0 || band >= 31) {
        return false;
    }
    // Each channel holds one 32-bit mask, with bit `band` set while that band is held.
    return ((selectedBands_[At(slot)][At(channel)] >> band) & 1U) != 0;
}

void ViewState::SelectBand(int slot, int channel, int cursor, bool selected)
{
    // Output channels (channel >= kMaxInputs) number their cursors from 31. For example, cursor 33
    // is band 2, which must be below 8. Input channels use the cursor as the band, below 31.
    const int band = channel >= kMaxInputs ? cursor - 31 : cursor;
    if (slot < 0 || slot >= kDeviceSlots || channel < 0 || channel >= kMaxChannels || band < 0 ||
        band >= (channel >= kMaxInputs ? 8 : 31) || BandSelected(slot, channel, band) == selected) {
        return;
    }
    // The state already differs from `selected` at this point, so flipping the bit sets it exactly
    // as asked.
    selectedBands_[At(slot)][At(channel)] ^= 1U << band;
    emit BandSelectionChanged(slot, channel, band);
}

int16_t ViewState::Trace(int slot, int trace, int input) const
{
    // Out-of-range indices read as 0, that is, off.
    return ValidTrace(slot, trace, input) ? traces_[At(slot)][At(trace)][At(input)] : 0;
}

void ViewState::SetTrace(int slot, int trace, int input, int16_t on)
{
    if (!ValidTrace(slot, trace, input)) {
        return;
    }
    traces_[At(slot)][At(trace)][At(input)] = on;
    // The signal names only the device and the input, not the trace that changed.
    emit TracesChanged(slot, input);
}

void ViewState::ResetTraces()
{
    for (auto& device : traces_) {
        for (int t = 0; t < kPlotTraces; ++t) {
            // Only the SUM trace starts on. No signal is emitted, so windows already showing
            // traces must be told separately.
            device[At(t)].fill(t == kSumTrace ? 1 : 0);
        }
    }
}

} // namespace olvo
