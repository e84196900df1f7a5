#include "shell/MeterPollTimer.h"

namespace olvo {

namespace {

constexpr uint32_t kGeneratorOnColour = 0x0080FF;
constexpr uint32_t kGeneratorOffColour = 0xC0C0C0;
constexpr int kChangeRow = 61;
// One flag byte per output in the program record: the first of its label row.
const int kOutputLabelsField = ParamFieldId(param::OutputLabels);
constexpr uint8_t kOutputChangedBit = 0x02;

} // namespace

MeterPollTimer::MeterPollTimer(ProcessorContext& context, DeviceRequester& requester, PollView& view)
    : context_(context), view_(view)
{
    context_.session.UseRequester(requester);
}

void MeterPollTimer::MeterPollTick()
{
    ShellState& s = context_.shell;
    if (context_.session.Links().PollHoldFlag || context_.session.Links().ConnectBusyFlag) {
        return;
    }
    if (s.wizardLinked && !s.windowsLocked) {
        view_.LockAllWindows(true);
        s.windowsLocked = true;
    } else if (!s.wizardLinked && s.windowsLocked) {
        view_.LockAllWindows(false);
        s.windowsLocked = false;
    }
    if (s.wizardLinked) {
        bool anyClient = false;
        for (int client = 1; client < kWizardClients; ++client) {
            anyClient = anyClient || s.wizardClientLinked[static_cast<size_t>(client)] == 1;
        }
        if (!anyClient) {  // the client went away without its disconnect event
            s.wizardLinked = false;
            if (s.windowsLocked) {
                view_.LockAllWindows(false);
                s.windowsLocked = false;
            }
        }
    }
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (context_.session.Device(slot).Present) {
            PollDevice(slot);
        }
    }
}

void MeterPollTimer::PollDevice(int slot)
{
    const DeviceRecord& device = context_.session.Device(slot);
    // Tiles, meters and the poll processing (the change flags of a fresh
    // status) follow the session's StatusPollArrived.
    context_.session.PollStatus(slot);
    const uint8_t change = context_.session.Status(slot)[kChangeRow];
    if (view_.UsageLockActive(slot)) {
        view_.SetDeviceLockBits(slot, change & 0x30);
    }
    const auto& marks = context_.session.Work(slot).OutputMarkFlags;
    for (int o = 0; o < kMaxOutputs; ++o) {
        if (marks[static_cast<size_t>(o)] == 1) {
            const uint8_t flags = context_.session.ParameterCell(slot, kOutputLabelsField, o, 0);
            context_.session.SetParameterCell(slot, param::OutputLabels, o, 0,
                                              static_cast<uint8_t>(flags | kOutputChangedBit), WriteMode::ImageOnly);
            if (device.EditorOpen && view_.EditorPage(slot) == o + kFirstOutputChannel) {
                view_.RefreshEditorChannelLabel(slot, o + kFirstOutputChannel);
            }
            context_.session.SetWorkWord(slot, WorkWord::OutputMark, o, 0);
        }
    }
    if (device.EditorOpen) {
        EditorPart(slot);
    }
}

void MeterPollTimer::EditorPart(int slot)
{
    const int page = view_.EditorPage(slot);
    if (page >= 0 && page < kMaxChannels) {
        view_.ResetEqMemory(slot, page);
    }
    context_.session.RecordRequestStatus(view_.CheckOutputSumPhase(slot));
    const bool generatorOn = context_.session.Settings(slot).At(SettingsFieldId::GeneratorOn) == 1;
    view_.SetGeneratorCaptionColour(slot, generatorOn ? kGeneratorOnColour : kGeneratorOffColour);
    view_.SetEditorOnlineLabel(slot, context_.session.Device(slot).Active);
}

PollMeters::PollMeters(DeviceSession& session)
    : session_(session), meters_(std::make_unique<LevelMeters>(session, noSurface_))
{
    connection_ = QObject::connect(&session, &DeviceSession::StatusPollArrived, &session,
                                   [this](int slot) { DrawStatus(slot); });
}

PollMeters::~PollMeters() { QObject::disconnect(connection_); }

void PollMeters::SetMeterSurface(MeterSurface* surface)
{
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
    if (!device.EditorOpen) {
        return;
    }
    const int page = editorPage(slot);
    if (page >= 0 && page < kFirstOutputChannel) {
        PrintMeterInput(slot, page);
    } else if (page >= kFirstOutputChannel && page < kMaxChannels) {
        PrintMeterOutput(slot, page);
    } else if (page == 13) {
        PrintMeterLevels(slot);
    }
    if (generatorDevice() == slot) {
        PrintMeterTSG(slot);
    }
}

void MeterPollTimer::DevLockTick()
{
    if (context_.session.Links().PollHoldFlag || context_.session.Links().ConnectBusyFlag) {
        return;
    }
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const DeviceRecord& d = context_.session.Device(slot);
        if (d.Present && d.Active && (view_.DeviceLockBits(slot) & 0x10)) {
            view_.ReadDeviceLock(slot);
            view_.ShowDeviceLockStatus(slot);
        }
    }
}

} // namespace olvo
