#pragma once
// The main loop's two ticks: the 100 ms meter-and-poll tick, which asks every
// active device for its status, keeps the device status table and drives the
// tiles, the editor's meters and the poll processing; and the 1000 ms
// device-lock tick. Tiles, meters and the poll processing listen to the
// session's StatusPollArrived; what no window implements yet goes through
// PollView.

#include "device/DeviceRequester.h"
#include "shell/LevelMeters.h"
#include "shell/ProcessorContext.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

namespace olvo {

constexpr int kMeterPollInterval = 100;
constexpr int kDevLockInterval = 1000;

// The level meters of the group windows, the editor and the generator
// window, drawn from each status poll the session signals
// (StatusPollArrived); the windows that carry them set the surface.
class PollMeters {
public:
    explicit PollMeters(DeviceSession& session);
    ~PollMeters();
    PollMeters(const PollMeters&) = delete;
    PollMeters& operator=(const PollMeters&) = delete;

    void SetMeterSurface(MeterSurface* surface);
    // The editor's page of the device (0..11 a channel, 13 the level page).
    std::function<int(int slot)> editorPage = [](int) { return 12; };
    // The generator window's device (0 none).
    std::function<int()> generatorDevice = [] { return 0; };

    // What one status poll of the device draws.
    void DrawStatus(int slot);
    void PrintMeterInputGroup(int slot, int input) { meters_->PrintMeterInputGroup(slot, input); }
    void PrintMeterInput(int slot, int page) { meters_->PrintMeterInput(slot, page); }
    void PrintMeterOutput(int slot, int page) { meters_->PrintMeterOutput(slot, page); }
    void PrintMeterLevels(int slot) { meters_->PrintMeterLevels(slot); }
    void PrintMeterTSG(int slot) { meters_->PrintMeterTSG(slot, generatorDevice()); }

private:
    DeviceSession& session_;
    MeterSurface noSurface_;
    std::unique_ptr<LevelMeters> meters_;
    QMetaObject::Connection connection_;
};

// What the ticks still need of windows that have not joined yet: the window
// lock while a wizard is linked, the editor's per-tick parts and the usage
// lock. Defaults do nothing. Tiles and meters follow the session's
// StatusPollArrived instead.
class PollView {
public:
    virtual ~PollView() = default;

    virtual void LockAllWindows(bool /*lock*/) {}
    virtual void RefreshEditorChannelLabel(int /*slot*/, int /*channel*/) {}
    // The EQ memory reset of the editor's A/B buttons for channel `page`.
    virtual void ResetEqMemory(int /*slot*/, int /*page*/) {}
    virtual int CheckOutputSumPhase(int /*slot*/) { return 0; }
    virtual void SetGeneratorCaptionColour(int /*slot*/, uint32_t /*colour*/) {}
    virtual void SetEditorOnlineLabel(int /*slot*/, bool /*online*/) {}
    virtual int EditorPage(int /*slot*/) const { return 12; }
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
