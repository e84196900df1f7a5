#pragma once
// Bringing the editor and the device back in step with a device's records
// after something replaced them wholesale (editor start-up, a recall, a
// restore, a channel copy, a preset or program load, a program change found
// by the poll). Both routines run the blocks' apply commands, which show and
// send; a caller that only wants the window refreshed holds
// session.Busy(BusyFlag::SuspendSend) around the call, so nothing reaches
// the device.

#include "channel/EqCompareMemories.h"
#include "common/Hook.h"
#include <functional>

namespace olvo {

class ChannelCommands;
class DeviceSession;
class EqCommands;
class LatencyAlign;

// Bits 0..6 of a peak limiter's attack byte hold a code of at most 34.
constexpr int kLimiterCodeMax = 34;

struct WholeApplySetup {
    DeviceSession* session = nullptr;  // required
    ChannelCommands* channel = nullptr;  // required
    EqCommands* eq = nullptr;            // required
    LatencyAlign* latency = nullptr;     // required
};

// The open editor's page, drawn again after a change that came from the
// device or from a whole-device write.
class EditorPageRefresh {
public:
    virtual ~EditorPageRefresh() = default;
    // The editor lays its page out again (locks, GUI lock, hidden outputs).
    virtual void LayoutEditorPage(int slot) = 0;
    // The editor's channel labels and names on the blocks and routing page.
    virtual void RefreshNameLabels(int slot) = 0;
    // The preset name the editor shows for one output channel.
    virtual void RefreshEditorChannelLabel(int slot, int channel) = 0;
};

class WholeApply {
public:
    // A channel's EQ replaced wholesale starts its A/B memories over (`compare`).
    WholeApply(const WholeApplySetup& setup, EqCompareMemories& compare, EditorPageRefresh& page);

    // The device-wide part: limiter codes clamped, gains and mutes of every
    // channel, the routing and output-sum matrices (drawn once), link flags
    // and gain links, names, latency alignment, page layout.
    void ApplyDeviceState(int slot);
    // Every block of the editor's channel, in strip order; band curves that
    // are stale are computed again.
    void ApplyChannelState(int slot);
    // After a program recall (from the tool bar, the store window or one
    // made on the device): every channel's curves and A/B memories start
    // over, the outputs' changed marks are dropped, and the editor shows the
    // device and its channel again; nothing is sent.
    void ApplyRecalledProgram(int slot);

private:
    void ClampLimiter(int slot, int output);
    void TakeLinkFlags(int slot, bool outputs, bool onlyChanged);

    DeviceSession& session_;
    ChannelCommands& channel_;
    EqCommands& eq_;
    LatencyAlign& latency_;
    EqCompareMemories& compare_;
    EditorPageRefresh& page_;
};

} // namespace olvo
