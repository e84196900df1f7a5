#include "device/WorkRecordOps.h"

#include "device/BitPacking.h"
#include "device/DeviceTransaction.h"
#include "device/FactoryRecords.h"
#include "device/FieldLayout.h"
#include "device/GroupMembership.h"
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"
#include "common/ChannelLabels.h"

#include <vector>

namespace olvo {

namespace {

constexpr int kFirNameLength = 16;
constexpr int kChannelNameLength = 6;
constexpr char kFlatName[] = "FLAT";

std::string RowText(const ParameterRecord& record, const ParamField& field, int row, int length)
{
    std::string text;
    for (int j = 0; j < length; ++j) {
        text.push_back(static_cast<char>(record.Cell(field, row, j)));
    }
    return text;
}

void SetRowText(ParameterRecord& record, const ParamField& field, int row, const std::string& text, int length)
{
    const std::vector<uint8_t> bytes = TextToFieldBytes(std::string_view(text), length);
    for (int j = 0; j < length; ++j) {
        record.Cell(field, row, j) = bytes[static_cast<size_t>(j)];
    }
}


} // namespace

WorkRecordOps::WorkRecordOps(DeviceRequester& requester, DeviceTable& devices, LinkHub& hub, DeviceImages& images,
                             const ProgramSettings& settings, DeviceViews* views, GroupSyncState* groups)
    : link_(requester), devices_(devices), hub_(hub), images_(images), settings_(settings), views_(views),
      groups_(groups), memory_(requester, devices, hub, images, views)
{
}

WorkRecordOps::WorkRecordOps(DeviceLink& link, DeviceImages& images, const ProgramSettings& settings,
                             DeviceViews* views, GroupSyncState* groups)
    : WorkRecordOps(link, link.Devices(), link.Hub(), images, settings, views, groups)
{
}

void WorkRecordOps::Status(int result) { hub_.LastRequestStatus = static_cast<int16_t>(result); }

std::string WorkRecordOps::DefaultChannelName(int slot, int channel) const
{
    const ParameterRecord& record = images_.Parameters(slot);
    const bool input = IsInput(channel);
    return TrimBlanks(RowText(record, input ? param::InputFirNames : param::OutputFirNames,
                              input ? channel : channel - kFirstOutputChannel, kFirNameLength));
}

void WorkRecordOps::SetChannelName(int slot, int channel)
{
    const std::string name = DefaultChannelName(slot, channel);
    images_.Work(slot).FirNames.at(static_cast<size_t>(channel)) = name;
    if (views_) {
        views_->ShowChannelFirName(slot, channel, name);
    }
}

std::string WorkRecordOps::ReadChannelNameField(int slot, int channel) const
{
    if (!IsChannel(channel)) {
        return {};
    }
    const bool input = IsInput(channel);
    return TrimBlanks(RowText(images_.Parameters(slot), input ? param::InputNames : param::OutputNames,
                              input ? channel : channel - kFirstOutputChannel, kChannelNameLength));
}

void WorkRecordOps::WriteChannelNameField(int slot, const std::string& name, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    const bool input = IsInput(channel);
    SetRowText(images_.Parameters(slot), input ? param::InputNames : param::OutputNames,
               input ? channel : channel - kFirstOutputChannel, name, kChannelNameLength);
}

void WorkRecordOps::ResetChannelEq(int slot, int channel)
{
    DeviceWorkRecord& work = images_.Work(slot);
    ParameterRecord& record = images_.Parameters(slot);
    work.FirTap(0, channel) = kUnitFirTap;
    for (int t = 1; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, channel) = 0;
    }
    if (IsInput(channel)) {
        const int c = channel;
        SetBit(c, 0, record.Elem(param::InputFirOnMask, 0));
        SetBit(c, 1, record.Elem(param::InputFirStateMask, 0));
        record.Elem(param::InputFirTapsHigh, c) = 0;
        record.Elem(param::InputFirTapsLow, c) = 1;
        SetRowText(record, param::InputFirNames, c, kFlatName, kFirNameLength);
        record.Elem(param::InputFirLatencyHigh, c) = 0;
        record.Elem(param::InputFirLatencyLow, c) = 0;
    } else {
        const int o = channel - kFirstOutputChannel;
        record.Elem(param::OutputFirTapsHigh, o) = 0;
        record.Elem(param::OutputFirTapsLow, o) = 1;
        SetRowText(record, param::OutputFirNames, o, kFlatName, kFirNameLength);
        record.Elem(param::OutputFirLatencyHigh, o) = 0;
        record.Elem(param::OutputFirLatencyLow, o) = 0;
        SetBit(o, 1, record.Elem(param::OutputFirStateMask, 0));
    }
    if (views_) {
        views_->ClearFirResponseCurves(slot, channel);
    }
    work.FirNames.at(static_cast<size_t>(channel)) = kFlatName;
}

bool WorkRecordOps::ReadSlotChannelFir(int slot, int s, int channel)
{
    const uint32_t address = kProgramSlotStride * static_cast<uint32_t>(s + 1) + ChannelFirAddress(channel);
    std::vector<uint8_t> block(kFirBytes);
    if (!memory_.ReadDeviceBlock(slot, address, block)) {
        return false;
    }
    auto& taps = hub_.SlotFirTaps;
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        const size_t i = static_cast<size_t>(3 * t);
        taps.at(static_cast<size_t>(channel + kMaxChannels * t)) = (block[i] << 16) | (block[i + 1] << 8) | block[i + 2];
    }
    return true;
}

void WorkRecordOps::ResetDeviceToFactory(int slot)
{
    DeviceWorkRecord& work = images_.Work(slot);
    for (int s = 0; s < kFactoryPresetSlots; ++s) {
        work.ProgramSlotNames[static_cast<size_t>(s)] = "FACTORY PRESET";
    }
    const DeviceTable& devices = devices_;
    if (InputCountForModel(devices[slot].ModelCode) == 0) {
        return;  // no such model: its images stay as they are
    }
    LoadFactorySettings(images_, devices, settings_, slot, kOwnRecord);
    LoadFactoryParameters(images_, devices, slot, kOwnRecord);
    for (int c = 0; c < kMaxChannels; ++c) {
        ResetChannelEq(slot, c);
    }
    if (views_) {
        for (int c = 0; c < kMaxChannels; ++c) {
            views_->ClearResponseOverlay(slot, c);
        }
        views_->ClearOverviewRecord(slot);
    }
}

bool WorkRecordOps::SyncDeviceAfterConnect(int slot)
{
    memory_.ReadSettingsRecord(slot, kOwnRecord);
    memory_.ReadParameterRecord(slot, kOwnRecord);

    if (groups_) {
        NoteDeviceGroupBits(*groups_, images_, slot);
    }

    for (int s = 0; s < kFactoryPresetSlots; ++s) {
        memory_.ReadProgramSlotName(slot, s);
    }

    const DeviceTable& devices = devices_;
    std::vector<int> channels;
    for (int c = 0; c < devices.GetInputCount(slot); ++c) {
        channels.push_back(c);
    }
    for (int o = 0; o < devices.GetOutputCount(slot); ++o) {
        channels.push_back(kFirstOutputChannel + o);
    }
    for (int c : channels) {
        if (!memory_.ReadChannelFir(slot, c)) {
            return false;
        }
    }

    const DeviceSettings& settings = images_.Settings(slot);
    hub_.FirmwareVersionText[static_cast<size_t>(slot)] =
        std::to_string(settings.At(SettingsFieldId::FirmwareMajor)) + "." +
        std::to_string(settings.At(SettingsFieldId::FirmwareMinor));
    SyncDeviceGroups(slot);
    return true;
}

void WorkRecordOps::SyncDeviceGroups(int slot)
{
    if (groups_) {
        SyncGroupBits(*groups_, link_, devices_, hub_, images_, slot);
    }
}

} // namespace olvo
