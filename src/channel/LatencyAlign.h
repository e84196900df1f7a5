#pragma once
// The latency link: the channels of one side of a device that the user has
// linked all leave the device as late as the latest of them. Each linked
// channel gets an added delay (command 6, kinds 3 and 4) of the largest
// filter latency among them minus its own, capped at 19 ms on the outputs and
// 40 ms on the inputs; the editor's latency panel shows every channel's
// resulting latency. Whoever changes a channel's latency calls Check().

#include <QString>

namespace olvo {

class DeviceSession;

constexpr int kOutputLatencyCap = 912;   // samples, 19 ms
constexpr int kInputLatencyCap = 1920;   // samples, 40 ms

// The latency panel's text of a latency in 48 kHz samples: milliseconds,
// three decimals at most, five characters at most.
QString LatencyText(int samples);

// Whoever changes a channel's latency asks for the device's latency link to
// be checked again.
class LatencyLink {
public:
    virtual ~LatencyLink() = default;
    virtual void CheckLatencyLink(int slot) = 0;
};

// The editor's latency panel, which picks the side that is aligned.
class LatencyPanel {
public:
    virtual ~LatencyPanel() = default;
    // The side the panel shows for the device: 0 inputs, other outputs.
    virtual int LatencySide(int slot) const = 0;
    // UCLatencyShow.SetLatency(k, text, linked) while the editor shows the device.
    virtual void ShowLatency(int slot, int k, const QString& text, int linked) = 0;
};

class LatencyAlign final : public LatencyLink {
public:
    LatencyAlign(DeviceSession& session, LatencyPanel& panel);

    // Aligns the side the panel shows: stores and sends the added delays that
    // changed (unless sending is suspended) and shows every channel.
    void AlignLinkedLatency(int slot);
    void CheckLatencyLink(int slot) override { AlignLinkedLatency(slot); }

    // The channel's filter latency in samples as the link counts it (k: the
    // index within the side).
    int ChannelLatency(int slot, bool outputs, int k) const;

private:
    DeviceSession& session_;
    LatencyPanel& panel_;
};

} // namespace olvo
