/*
 * Works on one device slot's images in DeviceImages: flattening a channel's FIR in both the work
 * and parameter records, resetting the whole image to factory values, and the connect-time read
 * through memory_ followed by group synchronisation. views_ and groups_ may be null, and each step
 * that needs them is then skipped.
 */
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

// FIR names fill a 16-byte row of their name field.
constexpr int kFirNameLength = 16;
constexpr char kFlatName[] = "FLAT";

// Copies the first length bytes of the text's field encoding into the row, one cell per byte.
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

void WorkRecordOps::ResetChannelEq(int slot, int channel)
{
    DeviceWorkRecord& work = images_.Work(slot);
    ParameterRecord& record = images_.Parameters(slot);
    // A unit first tap and zeros after it give a pass-through filter; the tap count is then
    // written as high 0, low 1, i.e. one tap.
    work.FirTap(0, channel) = kUnitFirTap;
    for (int t = 1; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, channel) = 0;
    }
    if (IsInput(channel)) {
        const int c = channel;
        // Inputs keep their FIR on and state flags as bits of element 0 of a mask, one bit per
        // input channel.
        SetBit(c, 0, record.Elem(param::InputFirOnMask, 0));
        SetBit(c, 1, record.Elem(param::InputFirStateMask, 0));
        record.Elem(param::InputFirTapsHigh, c) = 0;
        record.Elem(param::InputFirTapsLow, c) = 1;
        SetRowText(record, param::InputFirNames, c, kFlatName, kFirNameLength);
        record.Elem(param::InputFirLatencyHigh, c) = 0;
        record.Elem(param::InputFirLatencyLow, c) = 0;
    } else {
        // Output fields are indexed from 0, so the channel number is shifted down by the first
        // output channel.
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
    // Keeps the work record's FIR name equal to the name bytes just written to the parameter
    // record.
    work.FirNames.at(static_cast<size_t>(channel)) = kFlatName;
}

void WorkRecordOps::ResetDeviceToFactory(int slot)
{
    DeviceWorkRecord& work = images_.Work(slot);
    // The preset names are set before the model check, so a slot with an unknown model still gets
    // them.
    for (int s = 0; s < kFactoryPresetSlots; ++s) {
        work.ProgramSlotNames[static_cast<size_t>(s)] = "FACTORY PRESET";
    }
    const DeviceTable& devices = devices_;
    if (InputCountForModel(devices[slot].ModelCode) == 0) {
        return;  // no such model: its images stay as they are
    }
    LoadFactorySettings(images_, devices, settings_, slot, kOwnRecord);
    LoadFactoryParameters(images_, devices, slot, kOwnRecord);
    // Runs after the factory parameters are loaded, so the flat-FIR fields it writes are the ones
    // left in the record; every channel up to kMaxChannels is flattened, not only the model's.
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
    // Settings are read first because the firmware text below is built from the settings image.
    memory_.ReadSettingsRecord(slot, kOwnRecord);
    memory_.ReadParameterRecord(slot, kOwnRecord);

    if (groups_) {
        NoteDeviceGroupBits(*groups_, images_, slot);
    }

    for (int s = 0; s < kFactoryPresetSlots; ++s) {
        memory_.ReadProgramSlotName(slot, s);
    }

    const DeviceTable& devices = devices_;
    // Inputs come first, then outputs from kFirstOutputChannel: with 2 inputs and 4 outputs, 0, 1,
    // then F..F+3.
    std::vector<int> channels;
    for (int c = 0; c < devices.GetInputCount(slot); ++c) {
        channels.push_back(c);
    }
    for (int o = 0; o < devices.GetOutputCount(slot); ++o) {
        channels.push_back(kFirstOutputChannel + o);
    }
    for (int c : channels) {
        // Stops at the first failed FIR read; the records read before it stay in the images.
        if (!memory_.ReadChannelFir(slot, c)) {
            return false;
        }
    }

    const DeviceSettings& settings = images_.Settings(slot);
    // Major 1 and minor 5 give "1.5"; the minor number is not padded, so minor 10 gives "1.10".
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
