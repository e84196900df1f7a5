#pragma once
// The main loop's two ticks: the 100 ms meter-and-poll tick, which asks every
// active device for its status, keeps the device status table and drives the
// tiles, the editor's meters and the poll processing; and the 1000 ms
// device-lock tick. The windows they drive are reached through PollView.

#include "device/DeviceRequester.h"
#include "shell/ProcessorContext.h"

#include <QString>

namespace olvo {

constexpr int kMeterPollInterval = 100;
constexpr int kDevLockInterval = 1000;

// What the ticks need of the tiles, the editor, the group and generator
// windows, the poll processing and the usage lock. Defaults do nothing, so a
// window that has not joined yet is simply not drawn.
class PollView {
public:
    virtual ~PollView() = default;

    virtual void LockAllWindows(bool /*lock*/) {}
    // Setters are called on every tick; they write a property only when it differs.
    virtual void SetTileNameColour(int /*slot*/, uint32_t /*colour*/) {}
    virtual void RefreshTileConnectState(int /*slot*/) {}
    virtual void SetPresenceShape(int /*slot*/, bool /*lit*/) {}
    virtual void RefreshDevLockWin(int /*slot*/) {}
    virtual void PrintMeterInputGroup(int /*slot*/, int /*input*/) {}
    virtual void PrintMeterInput(int /*slot*/, int /*page*/) {}
    virtual void PrintMeterOutput(int /*slot*/, int /*page*/) {}
    virtual void PrintMeterLevels(int /*slot*/) {}
    virtual void PrintMeterTSG(int /*slot*/) {}
    virtual void RefreshEditorChannelLabel(int /*slot*/, int /*channel*/) {}
    // The EQ memory reset of the editor's A/B buttons for channel `page`.
    virtual void ResetEqMemory(int /*slot*/, int /*page*/) {}
    virtual int CheckOutputSumPhase(int /*slot*/) { return 0; }
    virtual void SetGeneratorCaptionColour(int /*slot*/, uint32_t /*colour*/) {}
    virtual void SetEditorOnlineLabel(int /*slot*/, bool /*online*/) {}
    virtual int EditorPage(int /*slot*/) const { return 12; }
    virtual bool GeneratorWindowOpen(int /*slot*/) const { return false; }
    virtual bool UsageLockActive(int /*slot*/) const { return false; }
    // Bits 4 and 5 of byte 0 of the device's lock record.
    virtual uint8_t DeviceLockBits(int /*slot*/) const { return 0; }
    virtual void SetDeviceLockBits(int /*slot*/, uint8_t /*bits*/) {}
    virtual void ReadDeviceLock(int /*slot*/) {}
    virtual void ShowDeviceLockStatus(int /*slot*/) {}
};

class MeterPollTimer {
public:
    // Requests go through the context's session, which uses `requester`.
    MeterPollTimer(ProcessorContext& context, DeviceRequester& requester, PollView& view);

    void MeterPollTick();
    void DevLockTick();

private:
    void PollDevice(int slot);
    void EditorPart(int slot);

    ProcessorContext& context_;
    PollView& view_;
};

} // namespace olvo
