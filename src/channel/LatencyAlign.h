#pragma once
// The latency link: the channels of one side of a device that the user has
// linked all leave the device as late as the latest of them. Each linked
// channel gets an added delay (command 6, kinds 3 and 4) of the largest
// filter latency among them minus its own, capped at 19 ms on the outputs and
// 40 ms on the inputs; the editor's latency panel shows every channel's
// resulting latency. Whoever changes a channel's latency calls Check().

#include "common/Hook.h"
#include <QString>

#include <functional>

namespace olvo {

class DeviceSession;

constexpr int kOutputLatencyCap = 912;   // samples, 19 ms
constexpr int kInputLatencyCap = 1920;   // samples, 40 ms

// The latency panel's text of a latency in 48 kHz samples: milliseconds,
// three decimals at most, five characters at most.
QString LatencyText(int samples);

struct LatencyAlignSetup {
    DeviceSession* session = nullptr;  // required
    // The side the editor's panel shows for the device: 0 inputs, other outputs.
    std::function<int(int slot)> side = Unwired{"LatencyAlignSetup::side"};
    // UCLatencyShow.SetLatency(k, text, linked) while the editor shows the device.
    std::function<void(int slot, int k, const QString& text, int linked)> showLatency =
        Unwired{"LatencyAlignSetup::showLatency"};
};

class LatencyAlign {
public:
    // Its hooks, for the program's wiring check.
    void AuditHooks(HookAudit& audit) const
    {
        audit.Check("LatencyAlignSetup::side", side_);
        audit.Check("LatencyAlignSetup::showLatency", showLatency_);
    }
    explicit LatencyAlign(const LatencyAlignSetup& setup);

    // Aligns the side the panel shows: stores and sends the added delays that
    // changed (unless sending is suspended) and shows every channel.
    void AlignLinkedLatency(int slot);
    void CheckLatencyLink(int slot) { AlignLinkedLatency(slot); }

    // The channel's filter latency in samples as the link counts it (k: the
    // index within the side).
    int ChannelLatency(int slot, bool outputs, int k) const;

private:
    DeviceSession& session_;
    std::function<int(int)> side_;
    std::function<void(int, int, const QString&, int)> showLatency_;
};

} // namespace olvo
