/*
 * Brings the editor's images in line with changes the device reports in its status poll.
 * StatusPollArrived looks at the change byte and hands a DeviceChangeReport to PollDeviceChanges.
 * That method reads settings and program into a local Received copy when records changed, then
 * takes one of three paths. If the editor is closed, images are replaced whole. If the program
 * number moved, the change is handled as a recall. Otherwise the device's values are reconciled
 * field by field under a SuspendSend guard. The wizard flags set by DetectWizardChange are shared
 * state that only Tail reports and clears.
 */
#include "channel/DeviceChangePoll.h"

#include "channel/ChannelCommands.h"
#include "channel/ChannelFields.h"
#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"
#include "channel/WholeApply.h"
#include "device/BitPacking.h"
#include "device/MemoryMap.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace olvo {

using namespace channel;

namespace {

constexpr int kChangeRow = 61;
constexpr int kInputFirRow = 62;
constexpr int kOutputFirRow = 63;
constexpr uint8_t kRecordsChanged = 0x02;
constexpr uint8_t kFurtherChange = 0x04;
constexpr uint8_t kOutputChangedBit = 0x02;


// Compares every column of one row of a field in two records and stops at the first cell that
// differs.
bool RowDiffers(const ParameterRecord& a, const ParameterRecord& b, const ParamField& f, int row)
{
    for (int j = 0; j < f.cols; ++j) {
        if (a.Cell(f, row, j) != b.Cell(f, row, j)) {
            return true;
        }
    }
    return false;
}

// Builds a string from the row's cells, one char per cell, then strips trailing spaces and NULs; a
// row of only spaces gives an empty string.
std::string TrimmedText(const ParameterRecord& r, const ParamField& f, int row)
{
    std::string text;
    for (int j = 0; j < f.cols; ++j) {
        text.push_back(static_cast<char>(r.Cell(f, row, j)));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.pop_back();
    }
    return text;
}

} // namespace

// All five pointers in the setup are dereferenced here, so none of them may be null.
DeviceChangePoll::DeviceChangePoll(const DeviceChangePollSetup& setup, EditorPageRefresh& page)
    : session_(*setup.session), channel_(*setup.channel), eq_(*setup.eq), apply_(*setup.apply),
      latency_(*setup.latency), hooks_(setup), page_(page)
{
}

// Both blocks are read in one transfer. On a failed End this returns false before anything is
// copied, so `received` keeps what it held.
bool DeviceChangePoll::ReadRecords(int slot, Received& received)
{
    std::vector<uint8_t> settings(kSettingsSize);
    std::vector<uint8_t> program(kParameterImageSize);
    // Read into this poll's copy: the images change only once it is reconciled.
    DeviceTransfer transfer = session_.BeginTransfer(slot);
    transfer.ReadBlock(kSettingsAddress, settings);
    transfer.ReadBlock(kProgramAddress, program);
    if (transfer.End() != RequestResult::Ok) {
        return false;
    }
    std::copy(settings.begin(), settings.end(), received.settings.bytes.begin());
    // The copy's forced byte is always cleared, whatever the device sent.
    received.settings[kSettingsForcedByte] = 0;
    UnpackParameterImage(program.data(), received.parameters);
    return true;
}

// Bit k of the mask selects channel k of the side, and only the first min(count, 8) channels are
// checked. For example, mask 0x05 with four inputs reads channels 0 and 2. The result of End is
// not checked.
void DeviceChangePoll::ReadChangedFirs(int slot, uint8_t mask, bool outputs)
{
    const int count = outputs ? session_.Devices().GetOutputCount(slot) : session_.Devices().GetInputCount(slot);
    // The session recomputes each FIR read and signals it when the reads end.
    DeviceTransfer transfer = session_.BeginTransfer(slot);
    for (int k = 0; k < std::min(count, 8); ++k) {
        if (GetBit(k, mask) == 0) {
            continue;
        }
        const int c = outputs ? kFirstOutputChannel + k : k;
        transfer.ReadChannelFir(c);
    }
    transfer.End();
}

void DeviceChangePoll::WriteGroupBits(int slot, uint8_t bits)
{
    // Holds SuspendSend off for this write, so the group bits still go out when called from inside
    // PollDeviceChanges' SuspendSend scope.
    const BusyGuard allowed = session_.Busy(BusyFlag::SuspendSend, false);
    session_.SetSettingsByte(slot, SettingsFieldId::GroupBits, 0, bits);
}

// Inputs that a group of the program lists and that still wait for their
// membership on the device get their group bit there.
void DeviceChangePoll::SyncGroups(int slot)
{
    const GroupMembership& groups = session_.Groups();
    for (int g = 0; g < kGroupCount; ++g) {
        if (!groups.GroupInUse(g)) {
            continue;
        }
        for (int i = 0; i < kMaxInputs; ++i) {
            // Group members are numbered four per slot; for example, slot 2, input 1 gives member
            // 9.
            const int m = slot * 4 + i;
            const bool pending = groups.Table().groups[static_cast<size_t>(g)].memberStates[static_cast<size_t>(m)] == -1;
            // Read again on each pass, so a bit just written for an earlier input is kept in the
            // next write.
            const uint8_t bits = session_.Settings(slot).At(SettingsFieldId::GroupBits);
            if (groups.IsMember(g, m) && session_.Device(slot).Active && pending && GetBit(i, bits) == 0) {
                session_.ClearGroupPending(g, m);
                uint8_t set = bits;
                SetBit(i, 1, set);
                WriteGroupBits(slot, set);
            }
        }
    }
    // Group members are refreshed only after every pending bit for this slot has been written.
    for (int g = 0; g < kGroupCount; ++g) {
        if (groups.GroupInUse(g)) {
            session_.RefreshGroupMembers(g, slot);
        }
    }
}

void DeviceChangePoll::StatusPollArrived(int slot)
{
    // Slots outside 1..kMaxDevices and stale status are ignored. A poll whose change byte has
    // neither bit set does nothing.
    if (slot < 1 || slot > kMaxDevices || !session_.StatusFresh(slot)) {
        return;
    }
    const StatusColumn& status = session_.Status(slot);
    const uint8_t change = status[kChangeRow];
    if ((change & (kRecordsChanged | kFurtherChange)) == 0) {
        return;
    }
    PollDeviceChanges(DeviceChangeReport{slot, (change & kRecordsChanged) != 0, (change & kFurtherChange) != 0,
                                         status[kInputFirRow], status[kOutputFirRow]});
}

void DeviceChangePoll::PollDeviceChanges(const DeviceChangeReport& report)
{
    const int slot = report.slot;
    if (slot < 1 || slot > kMaxDevices || !session_.Device(slot).Present) {
        return;
    }
    // Every return after this point turns the indicator off again, either directly or through
    // Tail.
    hooks_.showUpdating(true);
    // This poll's own copy for this device; without a new read it equals the
    // device's records, so nothing changes but the FIRs.
    Received received{session_.Settings(slot), session_.Parameters(slot)};
    if (report.settingsChanged && !ReadRecords(slot, received)) {
        // The device went off line during the read; the request routine told the user.
        hooks_.showUpdating(false);
        return;
    }
    {
        // The slot-name read gets its own scoped transfer, apart from the record read and the FIR
        // reads below.
        DeviceTransfer transfer = session_.BeginTransfer(slot);
        transfer.ReadProgramSlotName(ProgramNumber(received.settings));
    }

    // With the editor closed there is no field-by-field reconciliation: mutes are reconciled for
    // each present channel, then both images are replaced whole. Tail is not run, so no wizard is
    // told.
    if (!session_.Device(slot).EditorOpen) {
        const int inputs = session_.Devices().GetInputCount(slot);
        const int outputs = session_.Devices().GetOutputCount(slot);
        for (int i = 0; i < inputs; ++i) {
            channel_.ReconcileMute(slot, i, received.parameters);
        }
        for (int o = 0; o < outputs; ++o) {
            channel_.ReconcileMute(slot, kFirstOutputChannel + o, received.parameters);
        }
        session_.ReplaceImages(slot, kFromEdit, ImageSet{.settings = received.settings, .parameters = received.parameters});
        ReadChangedFirs(slot, report.inputFirMask, false);
        ReadChangedFirs(slot, report.outputFirMask, true);
        SyncGroups(slot);
        hooks_.showUpdating(false);
        return;
    }

    // A different program number counts as a recall: the images are replaced first, then FIRs are
    // read, then the recalled program is applied.
    if (ProgramNumber(session_.Settings(slot)) != ProgramNumber(received.settings)) {
        session_.ReplaceImages(slot, kFromRecall,
                               ImageSet{.settings = received.settings, .parameters = received.parameters});
        ReadChangedFirs(slot, report.inputFirMask, false);
        ReadChangedFirs(slot, report.outputFirMask, true);
        apply_.ApplyRecalledProgram(slot);
        SyncGroups(slot);
        Tail(slot);
        return;
    }

    ReadChangedFirs(slot, report.inputFirMask, false);
    // Compares the session's image, which still holds the old values, with the polled record, so
    // it must run before the reconciliation below replaces the image.
    DetectWizardChange(slot, received.parameters);
    // A new crossover mode may design and upload the output's FIR: sent.
    for (int o = 0; o < session_.Devices().GetOutputCount(slot); ++o) {
        const int polledMode = received.parameters.Elem(param::OutputXoverMode, o);
        // The comparison is against the session's image; this loop has to come before
        // ReconcileDeviceParameters overwrites it.
        if (session_.Parameters(slot).Elem(param::OutputXoverMode, o) != polledMode) {
            eq_.ReconcileOutputXoverMode(slot, kFirstOutputChannel + o, polledMode, received.parameters);
        }
    }
    ReadChangedFirs(slot, report.outputFirMask, true);
    {
        const BusyGuard quiet = session_.Busy(BusyFlag::SuspendSend);
        ReconcileDeviceSettings(slot, received);
        ReconcileDeviceParameters(slot, received.parameters);
        // This covers kMaxOutputs, not the device's output count. Only outputs whose label cell
        // carries kOutputChangedBit are marked, but every output's editor label is refreshed.
        for (int o = 0; o < kMaxOutputs; ++o) {
            if ((session_.Parameters(slot).Cell(param::OutputLabels, o, 0) & kOutputChangedBit) != 0) {
                session_.MarkOutputChanged(slot, o);
            }
            page_.RefreshEditorChannelLabel(slot, kFirstOutputChannel + o);
        }
    }
    SyncGroups(slot);
    Tail(slot);
}

void DeviceChangePoll::DetectWizardChange(int slot, const ParameterRecord& polled)
{
    // Acts only when the wizard is linked to this slot and names a valid channel. A mode change
    // returns before bypass is checked. Each lambda sets the two kind flags exclusively, so the
    // later detection before Tail wins.
    const WizardTarget wizard = hooks_.wizard();
    if (!wizard.linked || wizard.device != slot || !IsChannel(wizard.channel)) {
        return;
    }
    const ParameterRecord& now = session_.Parameters(slot);
    const int ch = wizard.channel;
    const int k = Index(ch);
    auto modeChanged = [this] {
        wizardChangePending_ = true;
        wizardBypassChanged_ = false;
        wizardModeChanged_ = true;
    };
    auto bypassChanged = [this] {
        wizardChangePending_ = true;
        wizardBypassChanged_ = true;
        wizardModeChanged_ = false;
    };
    auto bitDiffers = [&](const ParamField& mask, int bit) {
        return GetBit(bit, now[mask.record]) != GetBit(bit, polled[mask.record]);
    };
    if (IsInput(ch)) {
        const int mode = now.Elem(param::InputEqMode, k);
        if (mode != polled.Elem(param::InputEqMode, k)) {
            modeChanged();
            return;
        }
        // Odd input EQ modes use the upper half of the mask; for example, mode 1 on input 2 tests
        // bit 6. The FIR-on bit counts only in modes 2 and 3.
        bool differs = bitDiffers(param::InputEqOnMask, mode % 2 == 1 ? k + 4 : k);
        if (mode == 2 || mode == 3) {
            differs = differs || bitDiffers(param::InputFirOnMask, k);
        }
        if (differs) {
            bypassChanged();
        }
        return;
    }
    if (now.Elem(param::OutputXoverMode, k) != polled.Elem(param::OutputXoverMode, k)) {
        modeChanged();
    } else if (bitDiffers(param::OutputEqOnMask, k) || bitDiffers(param::OutputFirOnMask, k)) {
        bypassChanged();
    }
}

void DeviceChangePoll::ReconcileDeviceSettings(int slot, Received& received)
{
    const DeviceSettings& now = session_.Settings(slot);
    DeviceSettings& polled = received.settings;
    // The noise generator window is synced from the polled bytes before any settings field
    // changes.
    eq_.SyncNoiseGeneratorWindow(slot, polled.bytes.data());

    // Inputs the device dropped from a group that the program still lists
    // go back into it on the device, and the copy the image takes keeps the
    // bit the device now holds again.
    const GroupMembership& groups = session_.Groups();
    const uint8_t nowBits = now.At(SettingsFieldId::GroupBits);
    uint8_t bits = polled.At(SettingsFieldId::GroupBits);
    for (int i = 0; i < kMaxInputs; ++i) {
        // Only inputs the image has in a group but the device now lacks go on. For example, image
        // 0x03 and device 0x01 leaves input 1. That input gets its bit back if any group in use
        // lists it; the write carries every bit restored so far.
        if (GetBit(i, nowBits) == GetBit(i, bits) || GetBit(i, bits) != 0) {
            continue;
        }
        const int m = slot * 4 + i;
        for (int g = 0; g < kGroupCount; ++g) {
            if (groups.GroupInUse(g) && groups.IsMember(g, m)) {
                session_.ClearGroupPending(g, m);
                SetBit(i, 1, bits);
                WriteGroupBits(slot, bits);
                break;
            }
        }
    }
    // Stored back into the polled copy, so the field loop below writes the restored bits into the
    // image instead of the device's cleared ones.
    polled.At(SettingsFieldId::GroupBits) = bits;

    // Group gain changes are collected before the fields are overwritten, and the labels are
    // formatted once all fields are in.
    std::vector<int> gainsChanged;
    for (int i = 0; i < kMaxInputs; ++i) {
        if (now.At(SettingsFieldId::InputGroupGainHigh, i) != polled.At(SettingsFieldId::InputGroupGainHigh, i) ||
            now.At(SettingsFieldId::InputGroupGainLow, i) != polled.At(SettingsFieldId::InputGroupGainLow, i)) {
            gainsChanged.push_back(i);
        }
    }
    // The device's own values win in the image, byte for byte.
    for (const SettingsField& field : kSettingsFields) {
        const auto first = polled.bytes.begin() + field.offset;
        // Compares against the live image, which changes as fields are written, and writes only
        // differing fields, to the image only.
        if (!std::equal(first, first + field.width, session_.Settings(slot).bytes.begin() + field.offset)) {
            session_.SetSettingsField(slot, field.id, 0,
                                      std::span<const uint8_t>(polled.bytes.data() + field.offset,
                                                               static_cast<size_t>(field.width)),
                                      WriteMode::ImageOnly);
        }
    }
    for (int i : gainsChanged) {
        channel_.FormatGainLabel(slot, i);
    }
}

void DeviceChangePoll::ReconcileDeviceParameters(int slot, ParameterRecord& polled)
{
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    // A copy taken because the image is replaced partway through; the names and the program flag
    // are compared against it.
    const ParameterRecord before = session_.Parameters(slot);

    // Link flags of each side follow the device's link masks.
    for (const bool out : {false, true}) {
        const ParamField& maskField = out ? param::OutputLinkMask : param::InputLinkMask;
        const ParamField& gainField = out ? param::OutputGainLinkMask : param::InputGainLinkMask;
        // A side is skipped when neither its link mask nor its gain-link mask changed. Otherwise
        // each channel's ChannelLink word takes its mask bit, and an empty link mask also clears
        // the gain-link mask in the polled record.
        if (before[maskField.record] == polled[maskField.record] && before[gainField.record] == polled[gainField.record]) {
            continue;
        }
        const uint8_t mask = polled[maskField.record];
        const int first = out ? kFirstOutputChannel : 0;
        for (int k = 0; k < (out ? kMaxOutputs : kMaxInputs); ++k) {
            session_.SetWorkWord(slot, WorkWord::ChannelLink, first + k, static_cast<int16_t>(GetBit(k, mask)));
        }
        if (mask == 0) {
            polled[gainField.record] = 0;
        }
    }

    // The block reconcilers get the polled record while the image still holds the old values.
    channel_.ReconcileChannelBlocks(slot, polled);
    eq_.ReconcileEqBlocks(slot, polled);

    // Crossover modes that design a FIR: a changed design is taken by mode.
    static const ParamField* const kZulFields[] = {&param::OutputHpFreqHigh, &param::OutputHpFreqLow,
                                                   &param::OutputLpFreqHigh, &param::OutputLpFreqLow,
                                                   &param::OutputLatency19Flag, &param::OutputLatency40Flag};
    static const ParamField* const kFirDesignFields[] = {
        &param::OutputFirTapsHigh,   &param::OutputFirTapsLow,     &param::OutputFirLatencyHigh,
        &param::OutputFirLatencyLow, &param::OutputFirXoverKind,   &param::OutputFirXoverParam1,
        &param::OutputFirXoverParam2};
    for (int o = 0; o < outputs; ++o) {
        // Still the old image here, because the replacement happens after this loop. Mode 1
        // reconciles on any change in kZulFields or the low-latency bit. Modes 2 and 3 reconcile
        // on any change in the FIR design fields or either frequency row.
        const ParameterRecord& r = session_.Parameters(slot);
        auto differs = [&](std::span<const ParamField* const> fields) {
            return std::any_of(fields.begin(), fields.end(),
                               [&](const ParamField* f) { return r.Elem(*f, o) != polled.Elem(*f, o); });
        };
        const bool designDiffers = differs(kFirDesignFields) || RowDiffers(r, polled, param::OutputFirXoverFreqA, o) ||
                                   RowDiffers(r, polled, param::OutputFirXoverFreqB, o);
        const int mode = r.Elem(param::OutputXoverMode, o);
        const int c = kFirstOutputChannel + o;
        if (mode == 1 && (differs(kZulFields) || GetBit(o, r[param::OutputLowLatencyMask.record]) !=
                                                     GetBit(o, polled[param::OutputLowLatencyMask.record]))) {
            eq_.ReconcileOutputXoverMode(slot, c, 1, polled);
        } else if ((mode == 2 || mode == 3) && designDiffers) {
            eq_.ReconcileOutputXoverMode(slot, c, mode, polled);
        }
    }

    // Program flag byte: the stored program's slot flag follows it.
    const int program = session_.Settings(slot).At(SettingsFieldId::ChangeCounter);
    const bool flagChanged = before[param::ProgramFlag.record] != polled[param::ProgramFlag.record];

    bool namesChanged = false;
    session_.ReplaceImages(slot, kFromEdit, ImageSet{.parameters = polled});
    // The names the work record keeps beside the program's fields follow them.
    for (int c = 0; c < inputs + outputs && c < kMaxChannels; ++c) {
        // Walks inputs, then outputs; for example, with four inputs, c 5 maps to
        // kFirstOutputChannel + 1.
        const int ch = c < inputs ? c : kFirstOutputChannel + (c - inputs);
        const ParamField& names = IsInput(ch) ? param::InputNames : param::OutputNames;
        const ParamField& firNames = IsInput(ch) ? param::InputFirNames : param::OutputFirNames;
        if (RowDiffers(before, polled, names, Index(ch))) {
            session_.SetChannelName(slot, ch, TrimmedText(polled, names, Index(ch)));
            namesChanged = true;
        }
        if (RowDiffers(before, polled, firNames, Index(ch))) {
            session_.SetFirName(slot, ch, TrimmedText(polled, firNames, Index(ch)));
        }
    }
    // The work word is written only for a program below kProgramSlotCount.
    if (flagChanged && program < kProgramSlotCount) {
        session_.SetWorkWord(slot, WorkWord::ProgramFlag, program, polled[param::ProgramFlag.record]);
    }
    if (namesChanged) {
        page_.RefreshNameLabels(slot);
    }
}

void DeviceChangePoll::Tail(int slot)
{
    latency_.CheckLatencyLink(slot);
    const WizardTarget wizard = hooks_.wizard();
    if (wizard.linked && wizard.device == slot && wizardChangePending_) {
        // The value is the sum of the flags set by DetectWizardChange. The flags are cleared only
        // once the wizard has been told.
        const int value = (wizardBypassChanged_ ? kWizardBypassChanged : 0) + (wizardModeChanged_ ? kWizardModeChanged : 0);
        hooks_.notifyWizard(wizard.device, wizard.channel, value);
        wizardChangePending_ = false;
        wizardBypassChanged_ = false;
        wizardModeChanged_ = false;
    }
    hooks_.showUpdating(false);
}

} // namespace olvo
