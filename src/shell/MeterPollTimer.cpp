/*
 * Runs the main loop's two ticks and the meter drawing that follows each status poll. Both ticks
 * return at once while the session's links hold polls or a connect is busy. MeterPollTick keeps
 * the window lock equal to the wizard link and drops a link that no client still holds. It then
 * asks the session to poll each present device, and PollMeters draws when StatusPollArrived comes
 * back.
 */
#include "shell/MeterPollTimer.h"

namespace olvo {

MeterPollTimer::MeterPollTimer(ProcessorContext& context) : context_(context) {}

void MeterPollTimer::LockWindows(bool locked)
{
    context_.shell.windowsLocked = locked;
    emit WindowsLockChanged(locked);
}

void MeterPollTimer::MeterPollTick()
{
    ShellState& s = context_.shell;
    if (context_.session.Links().PollHoldFlag || context_.session.Links().ConnectBusyFlag) {
        return;
    }
    // The lock follows the link, so a link made or lost between ticks is applied here with one
    // signal.
    if (s.wizardLinked != s.windowsLocked) {
        LockWindows(s.wizardLinked);
    }
    if (s.wizardLinked) {
        bool anyClient = false;
        // Clients are counted from index 1; entry 0 is never read.
        for (int client = 1; client < kWizardClients; ++client) {
            anyClient = anyClient || s.wizardClientLinked[static_cast<size_t>(client)] == 1;
        }
        if (!anyClient) {  // the client went away without its disconnect event
            s.wizardLinked = false;
            if (s.windowsLocked) {
                LockWindows(false);
            }
        }
    }
    // Device slots run from 1 through kMaxDevices inclusive.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (context_.session.Device(slot).Present) {
            context_.session.PollStatus(slot);
        }
    }
}

PollMeters::PollMeters(DeviceSession& session, const ViewState& view, const MeteredGenerator& generator)
    : session_(session), view_(view), generator_(generator), meters_(std::make_unique<LevelMeters>(session, noSurface_))
{
    // The destructor drops this connection, so no later poll reaches a destroyed PollMeters.
    connection_ = QObject::connect(&session, &DeviceSession::StatusPollArrived, &session,
                                   [this](int slot) { DrawStatus(slot); });
}

PollMeters::~PollMeters() { QObject::disconnect(connection_); }

void PollMeters::SetMeterSurface(MeterSurface* surface)
{
    // A null surface draws to noSurface_; building new meters discards what the old ones had
    // drawn.
    meters_ = std::make_unique<LevelMeters>(session_, surface ? *surface : noSurface_);
}

void PollMeters::DrawStatus(int slot)
{
    const DeviceRecord& device = session_.Device(slot);
    if (!device.Present) {
        return;
    }
    for (int input = 0; input < session_.Devices().GetInputCount(slot); ++input) {
        PrintMeterInputGroup(slot, input);
    }
    if (generator_.GeneratorDevice() == slot) {
        PrintMeterTSG(slot);
    }
    if (!device.EditorOpen) {
        return;
    }
    // 0..11 a channel, 13 the level page.
    const int page = view_.EditorPage(slot);
    // Pages below kFirstOutputChannel are inputs, and pages from there up to kMaxChannels are
    // outputs.
    if (page >= 0 && page < kFirstOutputChannel) {
        PrintMeterInput(slot, page);
    } else if (page >= kFirstOutputChannel && page < kMaxChannels) {
        PrintMeterOutput(slot, page);
    } else if (page == 13) {
        PrintMeterLevels(slot);
    }
}

void MeterPollTimer::DevLockTick()
{
    if (context_.session.Links().PollHoldFlag || context_.session.Links().ConnectBusyFlag) {
        return;
    }
    context_.session.PollDeviceLocks();
}

} // namespace olvo
