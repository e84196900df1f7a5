#pragma once
// Changes made on a device behind the program's back (its front panel, a
// program recalled on the device, another PC). When a status poll's change
// row says so, the device's records are read again and brought into the
// program: the device's values win and are not sent back; the editor, tiles,
// group and settings windows follow; a program recalled on the device
// re-applies the whole device; inputs the device dropped from a group the
// program keeps are put back; a linked wizard is told.
//
// Every poll reads into a copy of its own for the one device it serves; a
// poll that read nothing (only the FIR masks or the further change flag set)
// compares with the device's own records, so nothing of another device or an
// older read can reach the image.

#include "channel/WholeApply.h"
#include "common/Hook.h"
#include "device/DeviceSettings.h"
#include "device/ParameterRecord.h"

#include <cstdint>
#include <functional>

namespace olvo {

class ChannelCommands;
class DeviceSession;
class EqCommands;
class LatencyAlign;
class WholeApply;

// What one status poll reported for a device (status row 61, rows 62, 63).
struct DeviceChangeReport {
    int slot = 0;
    bool settingsChanged = false;   // row 61 bit value 2: records to read again
    bool furtherChange = false;     // row 61 bit value 4: only triggers the poll
    uint8_t inputFirMask = 0;       // bit i: the FIR of input i changed
    uint8_t outputFirMask = 0;      // bit o: the FIR of output 4 + o changed
};

// The wizard the link serves, as the shell knows it.
struct WizardTarget {
    bool linked = false;
    int device = 0;
    int channel = 0;
};

// Value of the wizard notification: bit 0 a bypass state changed, bit 1 an
// EQ or crossover mode changed.
constexpr int kWizardBypassChanged = 1;
constexpr int kWizardModeChanged = 2;

struct DeviceChangePollSetup {
    DeviceSession* session = nullptr;    // required
    ChannelCommands* channel = nullptr;  // required
    EqCommands* eq = nullptr;            // required
    WholeApply* apply = nullptr;         // required
    LatencyAlign* latency = nullptr;     // required
    // "GUI updating..........." on the main window while the poll runs.
    std::function<void(bool shown)> showUpdating = Unwired{"DeviceChangePollSetup::showUpdating"};
    std::function<WizardTarget()> wizard = Unwired{"DeviceChangePollSetup::wizard"};
    // Rewrites the hand-off file for the wizard's device and channel and
    // sends the notification with `value`.
    std::function<void(int device, int channel, int value)> notifyWizard = Unwired{"DeviceChangePollSetup::notifyWizard"};
};


class DeviceChangePoll {
public:
    // What the device changed is drawn again on the open editor (`page`).
    DeviceChangePoll(const DeviceChangePollSetup& setup, EditorPageRefresh& page);

    void PollDeviceChanges(const DeviceChangeReport& report);
    // A status poll of the slot has arrived: when it is fresh and its change
    // row says so, the changes are taken (the session's StatusPollArrived).
    void StatusPollArrived(int slot);

private:
    struct Received {
        DeviceSettings settings;
        ParameterRecord parameters;
    };

    bool ReadRecords(int slot, Received& received);
    void ReadChangedFirs(int slot, uint8_t mask, bool outputs);
    void DetectWizardChange(int slot, const ParameterRecord& polled);
    void ReconcileDeviceSettings(int slot, Received& received);
    void ReconcileDeviceParameters(int slot, ParameterRecord& polled);
    void SyncGroups(int slot);
    void Tail(int slot);
    // Writes the group bits byte (byte 91) to the device, whatever the send guard.
    void WriteGroupBits(int slot, uint8_t bits);

    DeviceSession& session_;
    ChannelCommands& channel_;
    EqCommands& eq_;
    WholeApply& apply_;
    LatencyAlign& latency_;
    DeviceChangePollSetup hooks_;
    EditorPageRefresh& page_;
    bool wizardChangePending_ = false;
    bool wizardBypassChanged_ = false;
    bool wizardModeChanged_ = false;
};

} // namespace olvo
