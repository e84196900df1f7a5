#include "session/DeviceSession.h"

#include "device/DeviceLookup.h"
#include "device/DeviceMemory.h"
#include "device/DeviceNames.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "device/WorkRecordOps.h"
#include "session/ChannelRecordCurves.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace olvo {

namespace {

bool IsInput(int channel) { return channel >= 0 && channel < kFirstOutputChannel; }

// Bit 1 of an output's flag byte (the first of its label row): changed since
// its preset was loaded.
constexpr uint8_t kOutputChangedBit = 0x02;

// The table indices of the fields a build of a channel reads beyond its PEQ
// bands and crossover filters, and of the fields that shape those filters.
const int kFirstInputField = ParamFieldId(param::InputMuteMask);
const int kFirstRoutingField = ParamFieldId(param::RoutingMatrix);
const int kFirstOutputField = ParamFieldId(param::OutputNames);
const int kFirstProgramField = ParamFieldId(param::ProgramOptionByte);

bool IsPeqField(int field)
{
    for (const ParamField& f : {param::InputPeqType, param::InputPeqFreqHigh, param::InputPeqFreqLow, param::InputPeqQ,
                                param::InputPeqGain, param::OutputPeqType, param::OutputPeqFreqHigh,
                                param::OutputPeqFreqLow, param::OutputPeqQ, param::OutputPeqGain}) {
        if (ParamFieldId(f) == field) {
            return true;
        }
    }
    return false;
}

bool IsXoverField(int field)
{
    for (const ParamField& f : {param::OutputXoverMode, param::OutputHpSlope, param::OutputHpFreqHigh,
                                param::OutputHpFreqLow, param::OutputLpSlope, param::OutputLpFreqHigh,
                                param::OutputLpFreqLow, param::OutputHpShape, param::OutputLpShape,
                                param::OutputLatency19Flag, param::OutputLatency40Flag}) {
        if (ParamFieldId(f) == field) {
            return true;
        }
    }
    return false;
}

} // namespace

// The request interface of the landed operations: every request goes to the
// session's current requester, and a failed one is signalled.
class DeviceSession::Forwarder final : public DeviceRequester {
public:
    explicit Forwarder(DeviceSession& session) : session_(session) {}
    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override
    {
        const int result = session_.requester_->DeviceTransaction(slot, command, params);
        if (result == -1) {
            emit session_.RequestFailed(slot, command, result);
        }
        return result;
    }
    PayloadBuffer& Payload() override { return session_.requester_->Payload(); }
    const ReplyBuffer& Reply() const override { return session_.requester_->Reply(); }
    bool Refuses(int slot) const override { return session_.requester_->Refuses(slot); }

private:
    DeviceSession& session_;
};

// What the work record operations change outside the records: the session's
// curves, and the windows through the session's image signals.
class DeviceSession::Views final : public DeviceViews {
public:
    explicit Views(DeviceSession& session) : session_(session) {}
    void UpdateChannelFirResponse(int slot, int channel) override { session_.RecomputeFirResponse(slot, channel); }
    void ClearFirResponseCurves(int slot, int channel) override
    {
        ResponseCurves& curves = *session_.curves_;
        if (!curves.IsSized(slot) || channel < 0 || channel >= kCurveChannels) {
            return;
        }
        DeviceCurves& dc = curves.Device(slot);
        dc.FirMagnitude[static_cast<size_t>(channel)].assign(kCurvePoints, 0.0f);
        dc.FirPhase[static_cast<size_t>(channel)].assign(kCurvePoints, 0.0f);
    }

private:
    DeviceSession& session_;
};

DeviceSession::DeviceSession(const DeviceSessionSetup& setup, QObject* parent)
    : QObject(parent), settings_(*setup.settings), passwords_(setup.passwords), hub_(LinkSettingsFrom(*setup.settings)),
      requester_(setup.requester ? setup.requester : &link_), curves_(std::make_unique<ResponseCurves>())
{
    GroupTable* table = setup.groups;
    if (!table) {
        ownGroups_ = std::make_unique<GroupTable>();
        table = ownGroups_.get();
    }
    groups_ = std::make_unique<GroupMembership>(*table);
    groups_->membersChanged = [this](int group, int slot) { emit GroupMembersChanged(group, slot); };
    views_ = std::make_unique<Views>(*this);
    forwarder_ = std::make_unique<Forwarder>(*this);
    ops_ = std::make_unique<WorkRecordOps>(*forwarder_, devices_, hub_, images_, settings_, views_.get(), groups_.get());
    connect(this, &DeviceSession::ParameterFieldChanged, this, &DeviceSession::OnParameterFieldChanged);
    connect(this, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int) { OnImageReplaced(slot, kinds); });
}

DeviceSession::~DeviceSession() = default;

DeviceRequester& DeviceSession::Requester() { return *forwarder_; }

DeviceMemory DeviceSession::Memory() { return DeviceMemory(*forwarder_, devices_, hub_, images_); }

WorkRecordOps& DeviceSession::Ops() { return *ops_; }

RequestResult DeviceSession::Record(RequestResult result)
{
    // The link's status word keeps the routine's own convention.
    hub_.LastRequestStatus = static_cast<int16_t>(CodeOf(result));
    lastResult_ = result;
    return result;
}

uint8_t DeviceSession::ParameterCell(int slot, int field, int row, int col) const
{
    return images_.Parameters(slot).Cell(kParameterFields.at(static_cast<size_t>(field)), row, col);
}

uint8_t DeviceSession::SettingsByte(int slot, SettingsFieldId field, int k) const
{
    return images_.Settings(slot).At(field, k);
}

FunctionLocks DeviceSession::Locks(int slot) const
{
    FunctionLocks locks;
    for (int n = 0; n < 16; ++n) {
        if (IsFunctionLocked(images_, slot, n) == 1) {
            locks.lockedMask = static_cast<uint16_t>(locks.lockedMask | (1u << n));
        }
    }
    static const EnteredPasswords kNone{};
    locks.adminAccess = HasAdminAccess(images_, passwords_ ? *passwords_ : kNone, slot) == 1;
    return locks;
}

RequestResult DeviceSession::SetParameterField(int slot, int field, int row, int first,
                                               std::span<const uint8_t> values, WriteMode mode)
{
    const ParamField& f = kParameterFields.at(static_cast<size_t>(field));
    const int count = static_cast<int>(values.size());
    if (row < 0 || row >= f.rows || first < 0 || first + count > f.cols) {
        throw std::out_of_range("parameter field element");
    }
    ParameterRecord& record = images_.Parameters(slot);
    for (int j = 0; j < count; ++j) {
        record.Cell(f, row, first + j) = values[static_cast<size_t>(j)];
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send && count > 0) {
        result = Record(WriteParameterField(*forwarder_, images_, slot, f, row, first, count));
    }
    emit ParameterFieldChanged(slot, field, row, first, count);
    return result;
}

RequestResult DeviceSession::SetParameterField(int slot, const ParamField& field, int row, int first,
                                               std::span<const uint8_t> values, WriteMode mode)
{
    return SetParameterField(slot, ParamFieldId(field), row, first, values, mode);
}

RequestResult DeviceSession::SetParameterCell(int slot, const ParamField& field, int row, int col, uint8_t value,
                                              WriteMode mode)
{
    return SetParameterField(slot, ParamFieldId(field), row, col, std::span<const uint8_t>(&value, 1), mode);
}

RequestResult DeviceSession::SetParameterRow(int slot, const ParamField& field, int row,
                                             std::span<const uint8_t> values, WriteMode mode)
{
    if (static_cast<int>(values.size()) != field.cols) {
        throw std::out_of_range("parameter row length");
    }
    return SetParameterField(slot, ParamFieldId(field), row, 0, values, mode);
}

RequestResult DeviceSession::SetParameterBytes(int slot, const ParamField& first, std::span<const uint8_t> values,
                                               WriteMode mode)
{
    const int firstId = ParamFieldId(first);
    const int count = static_cast<int>(values.size());
    if (firstId < 0 || count < 1 || firstId + count > static_cast<int>(kParameterFields.size())) {
        throw std::out_of_range("parameter bytes");
    }
    for (int k = 0; k < count; ++k) {
        const ParamField& f = kParameterFields[static_cast<size_t>(firstId + k)];
        if (f.rows != 1 || f.cols != 1) {
            throw std::out_of_range("parameter bytes");
        }
    }
    return SetParameterSpan(slot, first, kParameterFields[static_cast<size_t>(firstId + count - 1)], values, mode);
}

RequestResult DeviceSession::SetParameterSpan(int slot, const ParamField& firstField, const ParamField& lastField,
                                              std::span<const uint8_t> values, WriteMode mode)
{
    const int first = ParamFieldId(firstField);
    const int last = ParamFieldId(lastField);
    if (first < 0 || last < first) {
        throw std::out_of_range("parameter span fields");
    }
    // One memory write: the fields must follow each other in the image.
    int size = 0;
    for (int f = first; f <= last; ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        if (field.image != firstField.image + size) {
            throw std::out_of_range("parameter span not contiguous");
        }
        size += field.ImageSize();
    }
    if (static_cast<int>(values.size()) != size) {
        throw std::out_of_range("parameter span length");
    }
    ParameterRecord& record = images_.Parameters(slot);
    size_t at = 0;
    for (int f = first; f <= last; ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        for (int k = 0; k < field.ImageSize(); ++k) {
            record.Cell(field, k / field.cols, k % field.cols) = values[at++];
        }
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send && size > 0) {
        const uint32_t address = ProgramFieldAddress(kCurrentProgram, firstField.image, firstField.cols, 0, 0);
        result = Record(WriteDeviceField(*forwarder_, slot, address, values.data(), size));
    }
    for (int f = first; f <= last; ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        for (int row = 0; row < field.rows; ++row) {
            emit ParameterFieldChanged(slot, f, row, 0, field.cols);
        }
    }
    return result;
}

RequestResult DeviceSession::SendParameterSpan(int slot, const ParamField& firstField, const ParamField& lastField)
{
    const int first = ParamFieldId(firstField);
    const int last = ParamFieldId(lastField);
    if (first < 0 || last < first) {
        throw std::out_of_range("parameter span fields");
    }
    std::vector<uint8_t> bytes;
    const ParameterRecord& record = images_.Parameters(slot);
    for (int f = first; f <= last; ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        if (field.image != firstField.image + static_cast<int>(bytes.size())) {
            throw std::out_of_range("parameter span not contiguous");
        }
        for (int k = 0; k < field.ImageSize(); ++k) {
            bytes.push_back(record.Cell(field, k / field.cols, k % field.cols));
        }
    }
    DeviceMemory memory(*forwarder_, devices_, hub_, images_);
    const uint32_t address = ProgramFieldAddress(kCurrentProgram, firstField.image, firstField.cols, 0, 0);
    const RequestResult result = Record(TransferResult(memory.WriteDeviceBlock(slot, address, bytes)));
    emit CommandSent(slot, kCmdWriteMemory, CodeOf(result));
    return result;
}

RequestResult DeviceSession::SetSettingsField(int slot, SettingsFieldId field, int first,
                                              std::span<const uint8_t> values, WriteMode mode)
{
    const int count = static_cast<int>(values.size());
    if (first < 0 || first + count > SettingsWidth(field)) {
        throw std::out_of_range("settings field element");
    }
    DeviceSettings& settings = images_.Settings(slot);
    const int offset = SettingsOffset(field) + first;
    for (int j = 0; j < count; ++j) {
        settings[offset + j] = values[static_cast<size_t>(j)];
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send && count > 0) {
        result = Record(WriteSettingsField(*forwarder_, images_, slot, offset, count));
    }
    emit SettingsFieldChanged(slot, static_cast<int>(field), first, count);
    return result;
}

RequestResult DeviceSession::SetSettingsByte(int slot, SettingsFieldId field, int k, uint8_t value, WriteMode mode)
{
    return SetSettingsField(slot, field, k, std::span<const uint8_t>(&value, 1), mode);
}

void DeviceSession::ReplaceImages(int slot, int kinds, ImageSource source,
                                  const std::function<void(DeviceImages&)>& edit)
{
    images_.Settings(slot);  // an invalid slot throws before anything changes
    edit(images_);
    emit ImageReplaced(slot, kinds, source);
}

bool DeviceSession::ReadDeviceImages(int slot)
{
    const bool ok = Ops().SyncDeviceAfterConnect(slot);
    emit ImageReplaced(slot, kImageAll, kFromConnect);
    return ok;
}

void DeviceSession::ResetDeviceToFactory(int slot)
{
    Ops().ResetDeviceToFactory(slot);
    emit ImageReplaced(slot, kImageAll, kFromFactory);
}

bool DeviceSession::LoadImageBlock(int slot, const uint8_t* data, size_t size)
{
    if (!images_.UnpackImageBlock(data, size, slot, kOwnRecord)) {
        return false;
    }
    emit ImageReplaced(slot, kImageSettings | kImageParameters, kFromFile);
    return true;
}

void DeviceSession::ReplaceDevices(std::span<const StoredDevice> stored, GroupBitsOnLoad groupBits)
{
    if (stored.size() != static_cast<size_t>(kMaxDevices)) {
        throw std::invalid_argument("stored devices");
    }
    std::array<bool, kDeviceSlots> wasActive{};
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const StoredDevice& d = stored[static_cast<size_t>(slot - 1)];
        wasActive[static_cast<size_t>(slot)] = devices_[slot].Active;
        devices_[slot] = d.record;
        if (d.record.Present) {
            FitDeviceCurves(slot);
            images_.UnpackImageBlock(d.image, slot, kOwnRecord);
            images_.Work(slot) = d.work;
            images_.Settings(slot).At(SettingsFieldId::AdminSessionByte) = 0;
            images_.Work(slot).AdminFlag = 0;
            DeviceCurves& curves = curves_->Device(slot);
            const auto take = [](std::vector<float>& to, const std::vector<float>& from) {
                if (from.size() == to.size()) {
                    to = from;
                }
            };
            for (size_t c = 0; c < static_cast<size_t>(kCurveChannels); ++c) {
                curves.ExtIrOn[c] = d.responseShown[c];
                take(curves.ExtIrMagnitude[c], d.responseMagnitude[c]);
                take(curves.ExtIrPhase[c], d.responsePhase[c]);
            }
        }
        if (groupBits == GroupBitsOnLoad::Clear) {
            images_.Settings(slot).At(SettingsFieldId::GroupBits) = 0;
        }
    }
    // Every image is complete before the first listener hears of one.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (devices_[slot].Active != wasActive[static_cast<size_t>(slot)]) {
            emit ConnectionChanged(slot, devices_[slot].Active);
        }
        if (devices_[slot].Present) {
            emit ImageReplaced(slot, kImageAll, kFromFile);
        }
    }
}

void DeviceSession::ClearDevice(int slot)
{
    devices_.ClearDeviceRecord(slot);
    FitDeviceCurves(slot);
}

void DeviceSession::FitDeviceCurves(int slot) { curves_->SizeDeviceCurves(slot, devices_[slot].Present); }

void DeviceSession::ResetChannelEq(int slot, int channel)
{
    Ops().ResetChannelEq(slot, channel);
    emit ImageReplaced(slot, kImageParameters | kImageWork, kFromEdit);
}

RequestResult DeviceSession::WriteChannelFir(int slot, int channel)
{
    DeviceMemory memory(*forwarder_, devices_, hub_, images_);
    const RequestResult result = Record(TransferResult(memory.WriteChannelFir(slot, channel)));
    emit CommandSent(slot, kCmdWriteMemory, CodeOf(result));
    return result;
}

void DeviceSession::RefreshChannelLinkFlags(int slot) { olvo::RefreshChannelLinkFlags(images_, devices_, slot); }

void DeviceSession::SetDefaultChannelName(int slot, int channel) { Ops().SetChannelName(slot, channel); }

void DeviceSession::MarkOutputChanged(int slot, int output)
{
    images_.Work(slot).OutputMarkFlags.at(static_cast<size_t>(output)) = 1;
}

RequestResult DeviceSession::SendCommand(int slot, uint8_t command, const DeviceParams& params)
{
    const RequestResult result = Record(forwarder_->DeviceTransaction(slot, command, params));
    emit CommandSent(slot, command, CodeOf(result));
    return result;
}

RequestResult DeviceSession::SendLongCommand(int slot, uint8_t command, std::span<const uint8_t> payload)
{
    PayloadBuffer& buffer = forwarder_->Payload();
    if (payload.size() > buffer.size()) {
        throw std::out_of_range("long command payload");
    }
    std::copy(payload.begin(), payload.end(), buffer.begin());
    return SendCommand(slot, command, DeviceParams{});
}

void DeviceSession::SetWorkWord(int slot, WorkWord word, int index, int16_t value)
{
    DeviceWorkRecord& work = images_.Work(slot);
    switch (word) {
    case WorkWord::OutputMark: work.OutputMarkFlags.at(static_cast<size_t>(index)) = value; break;
    case WorkWord::ChannelLink: work.ChannelLinkFlags.at(static_cast<size_t>(index)) = value; break;
    case WorkWord::DelayUnit: work.DelayUnitWord = value; break;
    }
    emit WorkWordChanged(slot, static_cast<int>(word), index);
}

int DeviceSession::FindSerialDevice(int slot)
{
    const bool bus = devices_[slot].Link == LinkType::Rs485;
    SerialLookupPort port(bus ? hub_.Rs485() : hub_.Usb());
    const LookupSetup setup{*requester_, devices_, port, hub_.LastRequestStatus};
    return bus ? FindRs485Device(setup, slot) : FindUsbDevice(setup, slot);
}

void DeviceSession::SetConnected(int slot, bool active)
{
    DeviceRecord& device = devices_[slot];
    if (device.Active == active) {
        return;
    }
    device.Active = active;
    emit ConnectionChanged(slot, active);
}

void DeviceSession::Disconnect(int slot)
{
    groups_->LeaveDeviceGroups(slot, [this](int s, int input) { RemoveGroupBit(s, input); });
    Record(forwarder_->DeviceTransaction(slot, kCmdLinkHandshake, DeviceParams{}));
    devices_[slot].Active = false;
    ReleaseDeviceLink(devices_, hub_, slot);
    emit ConnectionChanged(slot, false);
}

void DeviceSession::CloseLinks()
{
    for (SerialLink* serial : {&hub_.Usb(), &hub_.Rs485()}) {
        if (serial->IsConnected()) {
            serial->Disconnect();
        }
    }
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (hub_.Lan().IsConnected(slot)) {
            hub_.Lan().Close(slot);
        }
    }
}

StatusColumn OfflineStatus()
{
    StatusColumn s{};
    for (int row = 36; row <= 55; ++row) {
        s[static_cast<size_t>(row)] = 120;
    }
    return s;
}

RequestResult DeviceSession::PollStatus(int slot)
{
    RequestResult result = RequestResult::Ok;
    statusFresh_.at(static_cast<size_t>(slot)) = !(devices_[slot].Active && requester_->Refuses(slot));
    if (statusFresh_[static_cast<size_t>(slot)]) {
        if (devices_[slot].Active) {
            result = Record(forwarder_->DeviceTransaction(slot, kCmdStatus, DeviceParams{}));
        }
        // Read the flag again: a failed request has just taken the device off
        // line, and its stale reply must not reach the table.
        StatusColumn& status = status_.at(static_cast<size_t>(slot));
        if (!devices_[slot].Active) {
            status = OfflineStatus();
        } else {
            const ReplyBuffer& reply = requester_->Reply();
            for (int row = 0; row < kStatusRows; ++row) {
                status[static_cast<size_t>(row)] = reply[static_cast<size_t>(kStatusReplyOffset + row)];
            }
        }
    }
    emit StatusPollArrived(slot);
    TakeOutputMarks(slot);
    emit StatusPollDone(slot);
    return result;
}

void DeviceSession::TakeOutputMarks(int slot)
{
    for (int o = 0; o < kMaxOutputs; ++o) {
        if (images_.Work(slot).OutputMarkFlags[static_cast<size_t>(o)] != 1) {
            continue;
        }
        const uint8_t flags = images_.Parameters(slot).Cell(param::OutputLabels, o, 0);
        SetParameterCell(slot, param::OutputLabels, o, 0, static_cast<uint8_t>(flags | kOutputChangedBit),
                         WriteMode::ImageOnly);
        SetWorkWord(slot, WorkWord::OutputMark, o, 0);
    }
}

void DeviceSession::PollDeviceLocks()
{
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (devices_[slot].Present && devices_[slot].Active) {
            emit DeviceLockPollDue(slot);
        }
    }
}

RequestResult DeviceSession::RemoveGroupBit(int slot, int input)
{
    const uint8_t bits = images_.Settings(slot).At(SettingsFieldId::GroupBits);
    return SetSettingsByte(slot, SettingsFieldId::GroupBits, 0, static_cast<uint8_t>(bits & ~(1u << input)));
}

void DeviceSession::LeaveAllGroups()
{
    groups_->LeaveAllGroups([this](int slot, int input) { RemoveGroupBit(slot, input); });
}

void DeviceSession::SyncDeviceGroups(int slot)
{
    Ops().SyncDeviceGroups(slot);
    emit ImageReplaced(slot, kImageSettings, kFromEdit);
}

void DeviceSession::BuildChannel(int slot, int channel)
{
    BuildPlotCurves(*curves_, slot, channel, images_.Parameters(slot), Locks(slot));
    emit ChannelCurvesChanged(slot, channel);
}

void DeviceSession::RecomputeChannelCurves(int slot, int channel)
{
    if (channel < 0 || channel >= kMaxChannels) {
        return;
    }
    const ParameterRecord& record = images_.Parameters(slot);
    const int bands = IsInput(channel) ? 31 : 8;
    for (int b = 0; b < bands; ++b) {
        ComputePeqBandCurve(*curves_, slot, record, channel, b);
    }
    if (!IsInput(channel)) {
        ComputeXoverCurve(*curves_, slot, record, channel, 0);
        ComputeXoverCurve(*curves_, slot, record, channel, 1);
    }
    BuildChannel(slot, channel);
}

void DeviceSession::RecomputeDeviceCurves(int slot)
{
    if (!curves_->IsSized(slot)) {
        return;
    }
    olvo::RecomputeDeviceCurves(*curves_, slot, images_.Parameters(slot), Locks(slot), DeviceCurveThreads());
    for (int c = 0; c < kMaxChannels; ++c) {
        emit ChannelCurvesChanged(slot, c);
    }
}

bool DeviceSession::RecomputeFirResponse(int slot, int channel)
{
    if (!fft_ || !ComputeFirResponse(*curves_, slot, channel, images_.Work(slot), *fft_)) {
        return false;
    }
    BuildChannel(slot, channel);
    return true;
}

void DeviceSession::OnParameterFieldChanged(int slot, int field, int row, int first, int count)
{
    // Curves are kept only for devices in use; a free slot's edit draws nothing.
    if (!curves_->IsSized(slot) || field < kFirstInputField || field >= kFirstProgramField ||
        (field >= kFirstRoutingField && field < kFirstOutputField)) {
        return;
    }
    const bool input = field < kFirstRoutingField;
    const ParamField& f = kParameterFields[static_cast<size_t>(field)];
    const int sideCount = input ? kMaxInputs : kMaxOutputs;
    const int base = input ? 0 : kFirstOutputChannel;
    // A field with a row per channel names its channel by the row, a field
    // with an element per channel by the elements; a mask concerns them all.
    std::vector<int> channels;
    if (f.rows == sideCount) {
        channels.push_back(base + row);
    } else if (f.cols == sideCount) {
        for (int k = first; k < first + count; ++k) {
            channels.push_back(base + k);
        }
    } else {
        for (int k = 0; k < sideCount; ++k) {
            channels.push_back(base + k);
        }
    }
    const ParameterRecord& record = images_.Parameters(slot);
    for (int channel : channels) {
        if (IsPeqField(field)) {
            for (int b = first; b < first + count; ++b) {
                ComputePeqBandCurve(*curves_, slot, record, channel, b);
            }
        } else if (IsXoverField(field)) {
            ComputeXoverCurve(*curves_, slot, record, channel, 0);
            ComputeXoverCurve(*curves_, slot, record, channel, 1);
        }
        BuildChannel(slot, channel);
    }
}

void DeviceSession::OnImageReplaced(int slot, int kinds)
{
    // Curves are kept only for devices in use. A whole device costs a few
    // milliseconds: every view of it has fresh curves at once.
    if (!curves_->IsSized(slot) || (kinds & kImageAll) == 0) {
        return;
    }
    if ((kinds & kImageWork) != 0 && fft_) {
        for (int c = 0; c < kMaxChannels; ++c) {
            ComputeFirResponse(*curves_, slot, c, images_.Work(slot), *fft_);
        }
    }
    RecomputeDeviceCurves(slot);
}

void DeviceSession::CopyFirName(int slot, int from, int to)
{
    DeviceWorkRecord& work = images_.Work(slot);
    work.FirNames.at(static_cast<size_t>(to)) = work.FirNames.at(static_cast<size_t>(from));
}

void DeviceSession::CopyChannelFir(int slot, int from, int to)
{
    CopyFirName(slot, from, to);
    DeviceWorkRecord& work = images_.Work(slot);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, to) = work.FirTap(t, from);
    }
    if (curves_->IsSized(slot)) {
        DeviceCurves& dc = curves_->Device(slot);
        dc.FirMagnitude.at(static_cast<size_t>(to)) = dc.FirMagnitude.at(static_cast<size_t>(from));
        dc.FirPhase.at(static_cast<size_t>(to)) = dc.FirPhase.at(static_cast<size_t>(from));
        emit ChannelCurvesChanged(slot, to);
    }
}

} // namespace olvo
