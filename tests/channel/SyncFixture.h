#pragma once
// The EQ fixture with the device-wide operations over it: the latency link,
// the whole-device and channel apply, the change poll (listening to the
// session's status polls) and the channel copy, with a recording latency
// panel and wizard.

#include "channel/ChannelCopy.h"
#include "channel/DeviceChangePoll.h"
#include "channel/EqFixture.h"
#include "channel/LatencyAlign.h"
#include "channel/WholeApply.h"

#include <array>
#include <string>
#include <vector>

namespace olvo::test {

class SyncFixture : public EqFixture {
protected:
    SyncFixture()
    {
        QObject::connect(&session, &DeviceSession::StatusPollArrived, &session,
                         [this](int slot) { poll.StatusPollArrived(slot); });
    }

    // The status the device reports on its next poll: change row 61 and the
    // FIR masks of rows 62 and 63.
    void ReportChange(uint8_t row61, uint8_t inputFirs = 0, uint8_t outputFirs = 0, int device = 0)
    {
        std::array<uint8_t, 64> status{};
        status[61] = row61;
        status[62] = inputFirs;
        status[63] = outputFirs;
        emulator.SetStatus(device, status);
    }

    // The device's settings memory holds the session's settings.
    void DeviceHoldsTheSettings(int device = 0, int slot = kSlot)
    {
        emulator.SetMemory(device, 0, session.Settings(slot).bytes);
    }

    void FrontPanelSettings(int offset, uint8_t value, int device = 0)
    {
        const uint8_t b[] = {value};
        emulator.SetMemory(device, static_cast<uint32_t>(offset), b);
    }

    // The frames of one command received since the last TakeFrames.
    static std::vector<Bytes> OfCommand(const std::vector<Bytes>& frames, uint8_t command)
    {
        std::vector<Bytes> out;
        for (const Bytes& f : frames) {
            if (f.size() > 3 && f[3] == command) {
                out.push_back(f);
            }
        }
        return out;
    }

    std::array<int, 33> latencySide{};
    std::vector<std::string> panel;  // "k text linked"
    std::vector<std::string> wizardNotes;
    ClearedCompares compareCleared;
    WizardTarget wizard;

    // The panel shows the side the test picks and records what it is told.
    struct RecordingPanel final : LatencyPanel {
        explicit RecordingPanel(SyncFixture& f) : f(f) {}
        int LatencySide(int slot) const override { return f.latencySide.at(static_cast<size_t>(slot)); }
        void ShowLatency(int, int k, const QString& text, int linked) override
        {
            f.panel.push_back(std::to_string(k) + " " + text.toStdString() + " " + std::to_string(linked));
        }
        SyncFixture& f;
    };
    RecordingPanel latencyPanel{*this};
    LatencyAlign latency{session, latencyPanel};
    // The editor's page as the test sees it: what it was asked to draw again.
    struct PageRefreshes final : EditorPageRefresh {
        void LayoutEditorPage(int slot) override { laidOut.push_back(slot); }
        void RefreshNameLabels(int slot) override { names.push_back(slot); }
        void RefreshEditorChannelLabel(int, int channel) override { channelLabels.push_back(channel); }
        std::vector<int> laidOut, names, channelLabels;
    };
    PageRefreshes page;
    WholeApply apply{WholeApplySetup{.session = &session,
                                     .channel = &commands,
                                     .eq = &eq,
                                     .latency = &latency},
                     compareCleared, page};
    DeviceChangePoll poll{DeviceChangePollSetup{
        .session = &session,
        .channel = &commands,
        .eq = &eq,
        .apply = &apply,
        .latency = &latency,
        .wizard = [this] { return wizard; },
        .notifyWizard =
            [this](int device, int channel, int value) {
                wizardNotes.push_back(std::to_string(device) + " " + std::to_string(channel) + " " +
                                      std::to_string(value));
            }},
                          page};
    ChannelCopy copy{ChannelCopySetup{.session = &session,
                                      .channel = &commands,
                                      .apply = &apply},
                     compareCleared};
};

} // namespace olvo::test
