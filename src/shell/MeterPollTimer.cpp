#include "shell/MeterPollTimer.h"

namespace olvo {

namespace {

constexpr uint32_t kTileNameGrey = 0xE0E0E0;
constexpr uint32_t kGeneratorOnColour = 0x0080FF;
constexpr uint32_t kGeneratorOffColour = 0xC0C0C0;
constexpr int kChangeRow = 61;
constexpr int kInputFirRow = 62;
constexpr int kOutputFirRow = 63;
constexpr int kOutputFlagBytes = 1790;  // one flag byte per output in the program record
constexpr uint8_t kOutputChangedBit = 0x02;

} // namespace

MeterPollTimer::MeterPollTimer(ProcessorContext& context, DeviceRequester& requester, PollView& view)
    : context_(context), requester_(requester), view_(view)
{
}

void MeterPollTimer::MeterPollTick()
{
    ShellState& s = context_.shell;
    if (context_.links.PollHoldFlag || context_.links.ConnectBusyFlag) {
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
        if (context_.devices[slot].Present) {
            PollDevice(slot);
        }
    }
}

void MeterPollTimer::PollDevice(int slot)
{
    const ShellState& s = context_.shell;
    DeviceRecord& device = context_.devices[slot];
    view_.SetTileNameColour(slot, device.EditorOpen ? kEditorOpenColour : kTileNameGrey);

    StatusColumn& status = context_.shell.statusTable[static_cast<size_t>(slot)];
    // A refused request sends nothing and leaves an older reply, perhaps
    // another device's, in the buffer: the column then keeps its last status.
    const bool refused = context_.links.SuspendDeviceSend || context_.links.SuspendDeviceSendEq;
    if (device.Active && !refused) {
        context_.links.LastRequestStatus =
            static_cast<int16_t>(requester_.DeviceTransaction(slot, kCmdStatus, DeviceParams{}));
    }
    // Read the flag again: a failed request has just taken the device off line,
    // and its stale reply must not reach the table.
    if (!device.Active) {
        status = OfflineStatus();
    } else if (!refused) {
        const ReplyBuffer& reply = requester_.Reply();
        for (int row = 0; row < kStatusRows; ++row) {
            status[static_cast<size_t>(row)] = reply[static_cast<size_t>(kStatusReplyOffset + row)];
        }
    }
    view_.RefreshTileConnectState(slot);

    const uint8_t change = status[kChangeRow];
    if (change & 0x04) {
        view_.SetPresenceShape(slot, true);
    } else if (!s.identifyHeld) {
        view_.SetPresenceShape(slot, false);
    }
    if (view_.UsageLockActive(slot)) {
        view_.SetDeviceLockBits(slot, change & 0x30);
    }
    view_.RefreshDevLockWin(slot);
    // Change flags of a status not read in this tick were handled when it was.
    const bool fresh = !device.Active || !refused;
    if (fresh && (change & 0x06)) {
        view_.PollDeviceChanges(slot, (change & 0x02) ? 1 : 0, (change & 0x04) ? 1 : 0, status[kInputFirRow],
                                status[kOutputFirRow]);
    }
    for (int input = 0; input < context_.devices.GetInputCount(slot); ++input) {
        view_.PrintMeterInputGroup(slot, input);
    }
    auto& marks = context_.images.Work(slot).OutputMarkFlags;
    for (int o = 0; o < kMaxOutputs; ++o) {
        if (marks[static_cast<size_t>(o)] == 1) {
            context_.images.Parameters(slot)[kOutputFlagBytes + o] |= kOutputChangedBit;
            if (device.EditorOpen && view_.EditorPage(slot) == o + kFirstOutputChannel) {
                view_.RefreshEditorChannelLabel(slot, o + kFirstOutputChannel);
            }
            marks[static_cast<size_t>(o)] = 0;
        }
    }
    if (device.EditorOpen) {
        EditorPart(slot);
    }
}

void MeterPollTimer::EditorPart(int slot)
{
    const int page = view_.EditorPage(slot);
    if (page >= 0 && page < kFirstOutputChannel) {
        view_.PrintMeterInput(slot, page);
        view_.ResetEqMemory(slot, page);
    } else if (page >= kFirstOutputChannel && page < kMaxChannels) {
        view_.PrintMeterOutput(slot, page);
        view_.ResetEqMemory(slot, page);
    } else if (page == 13) {
        view_.PrintMeterLevels(slot);
    }
    context_.links.LastRequestStatus = static_cast<int16_t>(view_.CheckOutputSumPhase(slot));
    const bool generatorOn = context_.images.Settings(slot).At(SettingsFieldId::GeneratorOn) == 1;
    view_.SetGeneratorCaptionColour(slot, generatorOn ? kGeneratorOnColour : kGeneratorOffColour);
    if (view_.GeneratorWindowOpen(slot)) {
        view_.PrintMeterTSG(slot);
    }
    view_.SetEditorOnlineLabel(slot, context_.devices[slot].Active);
}

void MeterPollTimer::DevLockTick()
{
    if (context_.links.PollHoldFlag || context_.links.ConnectBusyFlag) {
        return;
    }
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const DeviceRecord& d = context_.devices[slot];
        if (d.Present && d.Active && (view_.DeviceLockBits(slot) & 0x10)) {
            view_.ReadDeviceLock(slot);
            view_.ShowDeviceLockStatus(slot);
        }
    }
}

} // namespace olvo
