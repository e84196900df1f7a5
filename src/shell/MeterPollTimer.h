#pragma once
// The main loop's two ticks: the 100 ms meter-and-poll tick, which keeps the
// window lock while a wizard is linked and polls every present device through
// the session, and the 1000 ms device-lock tick. The ticks only poll; the
// windows do their part on the session's signals (tiles, meters and the
// change poll on StatusPollArrived, the editor on StatusPollDone, the usage
// lock on DeviceLockPollDue).

#include "common/Hook.h"
#include "shell/LevelMeters.h"
#include "shell/ProcessorContext.h"

#include <QMetaObject>
#include <QObject>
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
    // Its hooks, for the program's wiring check.
    void AuditHooks(HookAudit& audit) const
    {
        audit.Check("PollMeters::editorPage", editorPage);
        audit.Check("PollMeters::generatorDevice", generatorDevice);
    }
    explicit PollMeters(DeviceSession& session);
    ~PollMeters();
    PollMeters(const PollMeters&) = delete;
    PollMeters& operator=(const PollMeters&) = delete;

    void SetMeterSurface(MeterSurface* surface);
    // The meters draw everything again at the next poll (a window was rebuilt).
    void Invalidate() { meters_->Invalidate(); }
    // The editor's page of the device (0..11 a channel, 13 the level page).
    std::function<int(int slot)> editorPage = Unwired{"PollMeters::editorPage"};
    // The generator window's device (0 none).
    std::function<int()> generatorDevice = Unwired{"PollMeters::generatorDevice"};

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

class MeterPollTimer : public QObject {
    Q_OBJECT
public:
    // Requests go through the context's session.
    explicit MeterPollTimer(ProcessorContext& context);

    void MeterPollTick();
    void DevLockTick();

signals:
    // Every program window is to be disabled (true) while a wizard is
    // linked, and enabled again (false) once it is not.
    void WindowsLockChanged(bool locked);

private:
    void LockWindows(bool locked);

    ProcessorContext& context_;
};

} // namespace olvo
