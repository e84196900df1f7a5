#pragma once
// The main loop's two ticks: the 100 ms meter-and-poll tick, which keeps the
// window lock while a wizard is linked and polls every present device through
// the session, and the 1000 ms device-lock tick. The ticks only poll; the
// windows do their part on the session's signals (tiles, meters and the
// change poll on StatusPollArrived, the editor on StatusPollDone, the usage
// lock on DeviceLockPollDue).

#include "shell/LevelMeters.h"
#include "shell/ProcessorContext.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

namespace olvo {

constexpr int kMeterPollInterval = 100;
constexpr int kDevLockInterval = 1000;

// The generator window, whose device's generator meter each poll draws.
class MeteredGenerator {
public:
    virtual ~MeteredGenerator() = default;
    // 0 while the window shows no device.
    virtual int GeneratorDevice() const = 0;
};

// The level meters of the group windows, the editor and the generator
// window, drawn from each status poll the session signals
// (StatusPollArrived); the windows that carry them set the surface. The
// editor's meters follow its page in the session's view state.
class PollMeters {
public:
    PollMeters(DeviceSession& session, const ViewState& view, const MeteredGenerator& generator);
    ~PollMeters();
    PollMeters(const PollMeters&) = delete;
    PollMeters& operator=(const PollMeters&) = delete;

    void SetMeterSurface(MeterSurface* surface);
    // The meters draw everything again at the next poll (a window was rebuilt).
    void Invalidate() { meters_->Invalidate(); }
    // What one status poll of the device draws.
    void DrawStatus(int slot);
    void PrintMeterInputGroup(int slot, int input) { meters_->PrintMeterInputGroup(slot, input); }
    void PrintMeterInput(int slot, int page) { meters_->PrintMeterInput(slot, page); }
    void PrintMeterOutput(int slot, int page) { meters_->PrintMeterOutput(slot, page); }
    void PrintMeterLevels(int slot) { meters_->PrintMeterLevels(slot); }
    void PrintMeterTSG(int slot) { meters_->PrintMeterTSG(slot, generator_.GeneratorDevice()); }

private:
    DeviceSession& session_;
    const ViewState& view_;
    const MeteredGenerator& generator_;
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
