#include "session/DeviceSession.h"

#include "device/DeviceLookup.h"
#include "device/DeviceMemory.h"
#include "device/DeviceNames.h"
#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "device/WorkRecordOps.h"
#include "platform/DspToolObject.h"
#include "session/ChannelRecordCurves.h"
#include "session/FirUpload.h"
#include "common/ChannelLabels.h"

#include <algorithm>
#include <utility>
#include <bit>
#include <stdexcept>
#include <vector>

namespace olvo {

namespace {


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
    bool SendSuspended() const override { return session_.requester_->SendSuspended(); }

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
        if (channel < 0 || channel >= kCurveChannels || !curves.IsChannelSized(slot, channel)) {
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
      link_(std::make_unique<DeviceLink>(devices_, hub_)),
      requester_(setup.requester ? setup.requester : link_.get()), curves_(std::make_unique<ResponseCurves>())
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

const ReplyBuffer& DeviceSession::LastReply() const { return requester_->Reply(); }

bool DeviceSession::Refuses(int slot) const { return requester_->Refuses(slot); }

ImageBlock DeviceSession::PackImageBlock(int slot) { return images_.PackImageBlock(slot, kOwnRecord); }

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
    const ChangeBatch batch(*this);
    ParameterRecord& record = images_.Parameters(slot);
    const ParameterRecord before = record;
    for (int j = 0; j < count; ++j) {
        record.Cell(f, row, first + j) = values[static_cast<size_t>(j)];
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send && count > 0) {
        result = Record(WriteParameterField(*forwarder_, images_, slot, f, row, first, count));
    }
    FieldWritten(slot, field, row, first, count, before);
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

RequestResult DeviceSession::SetParameterWord(int slot, const ParamField& high, const ParamField& low, int row, int col,
                                              int value, WriteMode mode)
{
    const ParamField* fields[] = {&high, &low};
    for (const ParamField* f : fields) {
        if (row < 0 || row >= f->rows || col < 0 || col >= f->cols) {
            throw std::out_of_range("parameter word element");
        }
    }
    // Both bytes are in the image before the first listener hears of either.
    const ChangeBatch batch(*this);
    ParameterRecord& record = images_.Parameters(slot);
    const ParameterRecord before = record;
    record.SetWord(high, low, row, col, value);
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send) {
        Record(WriteParameterField(*forwarder_, images_, slot, high, row, col, 1));
        result = Record(WriteParameterField(*forwarder_, images_, slot, low, row, col, 1));
    }
    FieldWritten(slot, ParamFieldId(high), row, col, 1, before);
    FieldWritten(slot, ParamFieldId(low), row, col, 1, before);
    return result;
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

RequestResult DeviceSession::SetParameterRows(int slot, const ParamField& field, int firstRow,
                                              std::span<const uint8_t> values, WriteMode mode)
{
    const int id = ParamFieldId(field);
    const int size = static_cast<int>(values.size());
    const int rows = field.cols > 0 ? size / field.cols : 0;
    if (id < 0 || rows < 1 || size % field.cols != 0 || firstRow < 0 || firstRow + rows > field.rows) {
        throw std::out_of_range("parameter rows");
    }
    const ChangeBatch batch(*this);
    ParameterRecord& record = images_.Parameters(slot);
    const ParameterRecord before = record;
    for (int k = 0; k < size; ++k) {
        record.Cell(field, firstRow + k / field.cols, k % field.cols) = values[static_cast<size_t>(k)];
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send) {
        const uint32_t address = ProgramFieldAddress(kCurrentProgram, field.image, field.cols, firstRow, 0);
        result = Record(WriteDeviceField(*forwarder_, slot, address, values.data(), size));
    }
    for (int row = firstRow; row < firstRow + rows; ++row) {
        FieldWritten(slot, id, row, 0, field.cols, before);
    }
    return result;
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
    const ChangeBatch batch(*this);
    ParameterRecord& record = images_.Parameters(slot);
    const ParameterRecord before = record;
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
            FieldWritten(slot, f, row, 0, field.cols, before);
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

RequestResult DeviceSession::SendParameterCells(int slot, const ParamField& field, int row, int first, int count)
{
    if (row < 0 || row >= field.rows || first < 0 || count < 1 || first + count > field.cols) {
        throw std::out_of_range("parameter cells");
    }
    const RequestResult result =
        Refuses(slot) ? Record(RequestResult::Failed)
                      : Record(WriteParameterField(*forwarder_, images_, slot, field, row, first, count));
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

void DeviceSession::ReplaceImages(int slot, ImageSource source, ImageSet images)
{
    images_.Settings(slot);  // an invalid slot throws before anything changes
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    int kinds = 0;
    if (images.settings) {
        images_.Settings(slot) = *images.settings;
        kinds |= kImageSettings;
    }
    if (images.parameters) {
        images_.Parameters(slot) = *images.parameters;
        kinds |= kImageParameters;
    }
    if (images.work) {
        images_.Work(slot) = std::move(*images.work);
        kinds |= kImageWork;
    }
    emit ImageReplaced(slot, kinds, source);
    NoteImageChanges(slot, before, workBefore);
}

bool DeviceSession::ReadDeviceImages(int slot)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    const bool ok = Ops().SyncDeviceAfterConnect(slot);
    emit ImageReplaced(slot, kImageAll, kFromConnect);
    NoteImageChanges(slot, before, workBefore);
    return ok;
}

void DeviceSession::ResetDeviceToFactory(int slot)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    Ops().ResetDeviceToFactory(slot);
    emit ImageReplaced(slot, kImageAll, kFromFactory);
    NoteImageChanges(slot, before, workBefore);
}

bool DeviceSession::LoadImageBlock(int slot, const uint8_t* data, size_t size)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    if (!images_.UnpackImageBlock(data, size, slot, kOwnRecord)) {
        return false;
    }
    emit ImageReplaced(slot, kImageSettings | kImageParameters, kFromFile);
    NoteImageChanges(slot, before, images_.Work(slot));
    return true;
}

void DeviceSession::ReplaceDevices(std::span<const StoredDevice> stored, GroupBitsOnLoad groupBits)
{
    if (stored.size() != static_cast<size_t>(kMaxDevices)) {
        throw std::invalid_argument("stored devices");
    }
    const ChangeBatch batch(*this);
    std::array<bool, kDeviceSlots> wasActive{};
    std::vector<std::pair<ParameterRecord, DeviceWorkRecord>> before(kDeviceSlots);
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const StoredDevice& d = stored[static_cast<size_t>(slot - 1)];
        wasActive[static_cast<size_t>(slot)] = devices_[slot].Active;
        devices_[slot] = d.record;
        if (d.record.Present) {
            before[static_cast<size_t>(slot)] = {images_.Parameters(slot), images_.Work(slot)};
            images_.UnpackImageBlock(d.image, slot, kOwnRecord);
            images_.Work(slot) = d.work;
            images_.Settings(slot).At(SettingsFieldId::AdminSessionByte) = 0;
            images_.Work(slot).AdminFlag = 0;
            DeviceCurves& curves = curves_->Device(slot);
            // A curve of another length than the plot's counts as none, and so
            // does one of zeros only, which older files hold for every channel.
            const auto take = [](std::vector<float>& to, const std::vector<float>& from) {
                if (CarriesData(from)) {
                    to = from;
                } else {
                    std::vector<float>().swap(to);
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
            const auto& [params, work] = before[static_cast<size_t>(slot)];
            NoteImageChanges(slot, params, work);
        }
    }
}

void DeviceSession::ClearDevice(int slot)
{
    devices_.ClearDeviceRecord(slot);
    curves_->ClearImported(slot);
    emit DeviceRecordChanged(slot);
}

void DeviceSession::SetDeviceRecord(int slot, const DeviceRecord& record)
{
    devices_[slot] = record;
    emit DeviceRecordChanged(slot);
}


void DeviceSession::ForgetFirmwareVersion(int slot)
{
    hub_.FirmwareVersionText.at(static_cast<size_t>(slot)).assign(1, '?');
    emit DeviceRecordChanged(slot);
}

void DeviceSession::ResetChannelEq(int slot, int channel)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    Ops().ResetChannelEq(slot, channel);
    SignalParameterChanges(slot, before);
    // The flat FIR's response was cleared: the totals take it in.
    if (CurvesKept(slot, channel)) {
        BuildChannel(slot, channel);
    }
    NoteChannel(slot, channel, kChannelFir | kChannelEq);
}

RequestResult DeviceSession::WriteChannelFir(int slot, int channel)
{
    const RequestResult result = Record(TransferResult(Memory().WriteChannelFir(slot, channel)));
    emit CommandSent(slot, kCmdWriteMemory, CodeOf(result));
    return result;
}

RequestResult DeviceSession::WriteParameterRecord(int slot)
{
    const RequestResult result = Record(TransferResult(Memory().WriteParameterRecord(slot, kOwnRecord)));
    emit CommandSent(slot, kCmdWriteMemory, CodeOf(result));
    return result;
}

void DeviceSession::RefreshChannelLinkFlags(int slot) { olvo::RefreshChannelLinkFlags(images_, devices_, slot); }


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

std::optional<std::vector<uint8_t>> DeviceSession::ProbeCommand(int slot, uint8_t command)
{
    Device(slot);  // an invalid slot throws before anything is sent
    const int answered = requester_->ProbeTransaction(slot, command, DeviceParams{});
    if (answered == 0) {
        return std::nullopt;  // refused now: nothing was sent
    }
    emit CommandSent(slot, command, answered > 0 ? 0 : -1);
    if (answered < 0) {
        return std::nullopt;
    }
    const ReplyBuffer& reply = requester_->Reply();
    return std::vector<uint8_t>(reply.begin(), reply.begin() + answered);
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
    const auto at = static_cast<size_t>(index);
    switch (word) {
    case WorkWord::OutputMark: work.OutputMarkFlags.at(at) = value; break;
    case WorkWord::ChannelLink: work.ChannelLinkFlags.at(at) = value; break;
    case WorkWord::DelayUnit: work.DelayUnitWord = value; break;
    case WorkWord::InputEqOpen: work.InputEqWords.at(at) = value; break;
    case WorkWord::CursorMode: work.ChannelCursorWords.at(at) = value; break;
    case WorkWord::ProgramFlag: work.ProgramSlotFlags.at(at) = value; break;
    case WorkWord::AdminFlag:
        if (index != 0) {
            throw std::out_of_range("administrator flag");
        }
        work.AdminFlag = value;
        break;
    }
    emit WorkWordChanged(slot, static_cast<int>(word), index);
    if (word == WorkWord::AdminFlag) {
        RecomputeDeviceCurves(slot);
    }
}

void DeviceSession::SetChannelFir(int slot, int channel, std::span<const int32_t> taps,
                                  std::optional<std::string_view> name)
{
    if (channel < 0 || channel >= kMaxChannels || taps.size() != static_cast<size_t>(kFirTapsPerChannel)) {
        throw std::out_of_range("channel FIR");
    }
    DeviceWorkRecord& work = images_.Work(slot);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, channel) = taps[static_cast<size_t>(t)];
    }
    if (name) {
        work.FirNames.at(static_cast<size_t>(channel)) = std::string(*name);
    }
    const ChangeBatch batch(*this);
    RecomputeFirResponse(slot, channel);
    NoteChannel(slot, channel, kChannelFir | kChannelEq);
}

void DeviceSession::SetFirName(int slot, int channel, std::string_view name)
{
    const ChangeBatch batch(*this);
    images_.Work(slot).FirNames.at(static_cast<size_t>(channel)) = std::string(name);
    NoteChannel(slot, channel, kChannelFir | kChannelEq);
}

void DeviceSession::SetChannelName(int slot, int channel, std::string_view name)
{
    images_.Work(slot).ChannelNames.at(static_cast<size_t>(channel)) = std::string(name);
    emit ChannelNameChanged(slot, channel);
}

int DeviceSession::FindSerialDevice(int slot)
{
    const bool bus = devices_[slot].Link == LinkType::Rs485;
    SerialLookupPort port(bus ? hub_.Rs485() : hub_.Usb());
    const LookupSetup setup{*requester_, devices_, port, hub_.LastRequestStatus};
    return bus ? FindRs485Device(setup, slot) : FindUsbDevice(setup, slot);
}

void DeviceSession::ReleaseLink(int slot) { ReleaseDeviceLink(devices_, hub_, slot); }

int DeviceSession::OpenLanLink(int slotCount) { return hub_.Lan().Initialize(slotCount); }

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
    const DeviceSettings before = images_.Settings(slot);
    Ops().SyncDeviceGroups(slot);
    SignalSettingsChanges(slot, before);
}

void DeviceSession::ClearGroupPending(int group, int member) { groups_->ClearPending(group, member); }

void DeviceSession::RefreshGroupMembers(int group, int slot) { groups_->RefreshListFrmGroup(group, slot); }

void DeviceSession::SetGroupMembershipEstablished(int member, bool established)
{
    groups_->SetMembershipEstablished(member, established);
}

void DeviceSession::BuildChannel(int slot, int channel)
{
    BuildPlotCurves(*curves_, slot, channel, images_.Parameters(slot), Locks(slot));
    emit ChannelCurvesChanged(slot, channel);
}

void DeviceSession::RecomputeChannelCurves(int slot, int channel)
{
    if (channel < 0 || channel >= kMaxChannels || !CurvesKept(slot, channel)) {
        return;
    }
    BuildChannels(slot, static_cast<uint16_t>(1u << channel));
    emit ChannelCurvesChanged(slot, channel);
}

void DeviceSession::RecomputeDeviceCurves(int slot)
{
    const uint16_t kept = curves_->SizedChannels(slot);
    BuildChannels(slot, kept);
    for (int c = 0; c < kMaxChannels; ++c) {
        if ((kept >> c) & 1u) {
            emit ChannelCurvesChanged(slot, c);
        }
    }
}

void DeviceSession::BuildChannels(int slot, uint16_t channels) const
{
    if (channels == 0) {
        return;
    }
    // One channel: the build with the cache of recent builds, which a whole
    // device does without; the curves are the same.
    if (std::has_single_bit(channels)) {
        const int channel = std::countr_zero(channels);
        const ParameterRecord& record = images_.Parameters(slot);
        for (int b = 0; b < (IsInput(channel) ? 31 : 8); ++b) {
            ComputePeqBandCurve(*curves_, slot, record, channel, b);
        }
        if (!IsInput(channel)) {
            ComputeXoverCurve(*curves_, slot, record, channel, 0);
            ComputeXoverCurve(*curves_, slot, record, channel, 1);
        }
        BuildPlotCurves(*curves_, slot, channel, record, Locks(slot));
        return;
    }
    olvo::RecomputeDeviceCurves(*curves_, slot, images_.Parameters(slot), Locks(slot), DeviceCurveThreads(), channels);
}

void DeviceSession::ComputeFirResponses(int slot, uint16_t channels) const
{
    if (!fft_) {
        return;
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        if ((channels >> c) & 1u) {
            ComputeFirResponse(*curves_, slot, c, images_.Work(slot), *fft_);
        }
    }
}

bool DeviceSession::RecomputeFirResponse(int slot, int channel)
{
    if (channel < 0 || channel >= kMaxChannels || !CurvesKept(slot, channel) || !fft_ ||
        !ComputeFirResponse(*curves_, slot, channel, images_.Work(slot), *fft_)) {
        return false;
    }
    BuildChannel(slot, channel);
    return true;
}

CurveHold DeviceSession::HoldChannelCurves(int slot, int channel) const
{
    if (channel < 0 || channel >= kCurveChannels) {
        throw std::out_of_range("curve channel");
    }
    return CurveHold(*this, slot, static_cast<uint16_t>(1u << channel));
}

CurveHold DeviceSession::HoldDeviceCurves(int slot) const { return CurveHold(*this, slot, kAllCurveChannels); }

void DeviceSession::AcquireCurves(int slot, uint16_t channels) const
{
    auto& holds = curveHolds_.at(static_cast<size_t>(slot));
    uint16_t fresh = 0;
    for (int c = 0; c < kCurveChannels; ++c) {
        if (((channels >> c) & 1u) && holds[static_cast<size_t>(c)]++ == 0 && !curves_->IsChannelSized(slot, c)) {
            fresh = static_cast<uint16_t>(fresh | (1u << c));
        }
    }
    for (int c = 0; c < kCurveChannels; ++c) {
        if ((fresh >> c) & 1u) {
            curves_->SizeChannelCurves(slot, c, true);
        }
    }
    ComputeFirResponses(slot, fresh);
    BuildChannels(slot, fresh);
}

void DeviceSession::ReleaseCurves(int slot, uint16_t channels) const
{
    auto& holds = curveHolds_.at(static_cast<size_t>(slot));
    for (int c = 0; c < kCurveChannels; ++c) {
        if (((channels >> c) & 1u) && holds[static_cast<size_t>(c)] > 0 && --holds[static_cast<size_t>(c)] == 0) {
            curves_->SizeChannelCurves(slot, c, false);
        }
    }
}

CurveHold::CurveHold(const DeviceSession& session, int slot, uint16_t channels)
    : session_(&session), slot_(slot), channels_(channels)
{
    if (slot < 0 || slot >= kCurveDevices) {
        throw std::out_of_range("curve slot");
    }
    session.AcquireCurves(slot, channels);
}

CurveHold::CurveHold(CurveHold&& other) noexcept
    : session_(other.session_), slot_(other.slot_), channels_(other.channels_)
{
    other.session_.clear();
    other.channels_ = 0;
}

CurveHold& CurveHold::operator=(CurveHold&& other) noexcept
{
    if (this != &other) {
        Release();
        session_ = other.session_;
        slot_ = other.slot_;
        channels_ = other.channels_;
        other.session_.clear();
        other.channels_ = 0;
    }
    return *this;
}

void CurveHold::Release()
{
    if (session_ && channels_ != 0) {
        session_->ReleaseCurves(slot_, channels_);
    }
    session_.clear();
    channels_ = 0;
}

void DeviceSession::OnParameterFieldChanged(int slot, int field, int row, int first, int count)
{
    // Curves are kept only for the channels a window shows; an edit of any
    // other draws nothing.
    if (field < kFirstInputField || field >= kFirstProgramField ||
        (field >= kFirstRoutingField && field < kFirstOutputField) || !curves_->IsSized(slot)) {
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
    // Noted, and computed once when the user's action ends: a frequency is
    // two bytes, a band edit several fields, and each would rebuild the channel.
    PendingCurves& pending = pendingCurves_[static_cast<size_t>(slot)];
    for (int channel : channels) {
        if (!CurvesKept(slot, channel)) {
            continue;
        }
        const auto c = static_cast<size_t>(channel);
        if (IsPeqField(field)) {
            for (int b = first; b < first + count; ++b) {
                pending.bands[c] |= 1u << b;
            }
        } else if (IsXoverField(field)) {
            pending.xovers = static_cast<uint16_t>(pending.xovers | (1u << channel));
        }
        pending.builds = static_cast<uint16_t>(pending.builds | (1u << channel));
    }
    if (batchDepth_ == 0) {
        FlushPendingCurves(slot);
    }
}

void DeviceSession::FlushPendingCurves(int slot)
{
    const PendingCurves pending = std::exchange(pendingCurves_[static_cast<size_t>(slot)], PendingCurves{});
    if (pending.builds == 0) {
        return;
    }
    const ParameterRecord& record = images_.Parameters(slot);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        if (((pending.builds >> channel) & 1u) == 0 || !CurvesKept(slot, channel)) {
            continue;
        }
        const uint32_t bands = pending.bands[static_cast<size_t>(channel)];
        for (int b = 0; b < 32; ++b) {
            if ((bands >> b) & 1u) {
                ComputePeqBandCurve(*curves_, slot, record, channel, b);
            }
        }
        if ((pending.xovers >> channel) & 1u) {
            ComputeXoverCurve(*curves_, slot, record, channel, 0);
            ComputeXoverCurve(*curves_, slot, record, channel, 1);
        }
        BuildChannel(slot, channel);
    }
}

void DeviceSession::OnImageReplaced(int slot, int kinds)
{
    // Only the channels a window shows are rebuilt, all of them at once: every
    // view of the device has fresh curves.
    if (!curves_->IsSized(slot) || (kinds & kImageAll) == 0) {
        return;
    }
    if ((kinds & kImageWork) != 0) {
        ComputeFirResponses(slot, curves_->SizedChannels(slot));
    }
    RecomputeDeviceCurves(slot);
}

void DeviceSession::CopyChannelFir(int slot, int from, int to)
{
    const ChangeBatch batch(*this);
    DeviceWorkRecord& work = images_.Work(slot);
    work.FirNames.at(static_cast<size_t>(to)) = work.FirNames.at(static_cast<size_t>(from));
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, to) = work.FirTap(t, from);
    }
    if (CurvesKept(slot, to)) {
        if (CurvesKept(slot, from)) {
            DeviceCurves& dc = curves_->Device(slot);
            dc.FirMagnitude.at(static_cast<size_t>(to)) = dc.FirMagnitude.at(static_cast<size_t>(from));
            dc.FirPhase.at(static_cast<size_t>(to)) = dc.FirPhase.at(static_cast<size_t>(from));
        } else {
            ComputeFirResponses(slot, static_cast<uint16_t>(1u << to));   // the taps it now has
        }
        BuildChannel(slot, to);
    }
    NoteChannel(slot, to, kChannelFir | kChannelEq);
}

void DeviceSession::SetImportedResponse(int slot, int channel, std::vector<float> magnitude, std::vector<float> phase)
{
    DeviceCurves& dc = curves_->Device(slot);
    dc.ExtIrMagnitude.at(static_cast<size_t>(channel)) = std::move(magnitude);
    dc.ExtIrPhase.at(static_cast<size_t>(channel)) = std::move(phase);
    RecomputeChannelCurves(slot, channel);
    emit ImportedResponseChanged(slot, channel);
}

void DeviceSession::SetImportedResponseShown(int slot, int channel, bool shown)
{
    curves_->Device(slot).ExtIrOn.at(static_cast<size_t>(channel)) = static_cast<int16_t>(shown ? 1 : 0);
    RecomputeChannelCurves(slot, channel);
    emit ImportedResponseChanged(slot, channel);
}

void DeviceSession::SignalParameterChanges(int slot, const ParameterRecord& before)
{
    const ParameterRecord& now = images_.Parameters(slot);
    for (size_t id = 0; id < kParameterFields.size(); ++id) {
        const ParamField& f = kParameterFields[id];
        for (int row = 0; row < f.rows; ++row) {
            int first = -1;
            for (int col = 0; col <= f.cols; ++col) {
                const bool differs = col < f.cols && now.Cell(f, row, col) != before.Cell(f, row, col);
                if (differs && first < 0) {
                    first = col;
                } else if (!differs && first >= 0) {
                    FieldWritten(slot, static_cast<int>(id), row, first, col - first, before);
                    first = -1;
                }
            }
        }
    }
}

void DeviceSession::SignalSettingsChanges(int slot, const DeviceSettings& before)
{
    const DeviceSettings& now = images_.Settings(slot);
    for (const SettingsField& f : kSettingsFields) {
        int first = -1;
        for (int k = 0; k <= f.width; ++k) {
            const bool differs = k < f.width && now[f.offset + k] != before[f.offset + k];
            if (differs && first < 0) {
                first = k;
            } else if (!differs && first >= 0) {
                emit SettingsFieldChanged(slot, static_cast<int>(f.id), first, k - first);
                first = -1;
            }
        }
    }
}

FirUploadResult DeviceSession::DesignOutputFir(int slot, int channel, OutputFirKind kind, const FirDesigners& designers)
{
    if (!designers.fft || !designers.channelDesigner || !designers.xoverDesigner) {
        return FirUploadResult::DesignFailed;
    }
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    DeviceMemory memory = Memory();
    // The channel's curves are recomputed below from what was stored.
    const FirUploadTools tools{images_, memory, nullptr, *designers.fft, *designers.channelDesigner,
                               *designers.xoverDesigner};
    const FirUploadResult result =
        kind == OutputFirKind::Zul ? ComputeAndSendFir(tools, slot, channel) : DesignXoverFir(tools, slot, channel);
    if (result == FirUploadResult::Sent || result == FirUploadResult::WriteFailed) {
        SignalParameterChanges(slot, before);
        // The taps' own response, then the channel's totals over it.
        RecomputeFirResponse(slot, channel);
        RecomputeChannelCurves(slot, channel);
        NoteChannel(slot, channel, kChannelFir | kChannelEq);
    }
    return result;
}

bool DeviceSession::ComputeOutputFirCurves(int slot, int channel, const FirDesigners& designers)
{
    if (!designers.fft || !designers.channelDesigner || !designers.xoverDesigner || channel < 0 ||
        channel >= kMaxChannels || !CurvesKept(slot, channel)) {
        return false;
    }
    DeviceMemory memory = Memory();
    const FirUploadTools tools{images_, memory, curves_.get(), *designers.fft, *designers.channelDesigner,
                               *designers.xoverDesigner};
    if (!olvo::ComputeOutputFirCurves(tools, slot, channel)) {
        return false;
    }
    emit ChannelCurvesChanged(slot, channel);
    return true;
}

PassThroughAnswer DeviceSession::PassThrough(int slot, uint8_t command, const DeviceParams& params,
                                             std::span<const uint8_t> payload)
{
    PassThroughAnswer answer;
    if (requester_->Refuses(slot)) {
        return answer;
    }
    PayloadBuffer& buffer = forwarder_->Payload();
    if (payload.size() > buffer.size()) {
        throw std::out_of_range("pass-through payload");
    }
    std::copy(payload.begin(), payload.end(), buffer.begin());
    const ChangeBatch batch(*this);
    // A memory write changes the image as it changes the device; the
    // listeners hear of it after the request, as of a field write.
    const bool mirrored = command == kCmdWriteMemory;
    std::optional<ParameterRecord> programBefore;
    std::optional<DeviceSettings> settingsBefore;
    uint16_t firs = 0;
    if (mirrored) {
        programBefore = images_.Parameters(slot);
        settingsBefore = images_.Settings(slot);
        const uint32_t address = static_cast<uint32_t>(params[0] << 16 | params[1] << 8 | params[2]);
        const size_t length = std::min<size_t>(static_cast<size_t>(params[3] << 8 | params[4]), payload.size());
        firs = MirrorMemoryWrite(slot, address, payload.first(length));
    }
    answer.sent = true;
    answer.result = Record(forwarder_->DeviceTransaction(slot, command, params));
    const int length = std::min(ReplyLength(command, params), kReplyBufferSize);
    if (answer.result == RequestResult::Ok && devices_[slot].Active && length > 0) {
        const ReplyBuffer& reply = requester_->Reply();
        answer.reply.assign(reply.begin(), reply.begin() + length);
    }
    if (mirrored) {
        SignalSettingsChanges(slot, *settingsBefore);
        SignalParameterChanges(slot, *programBefore);
        for (int c = 0; c < kMaxChannels; ++c) {
            if ((firs >> c) & 1u) {
                RecomputeFirResponse(slot, c);
                NoteChannel(slot, c, kChannelFir | kChannelEq);
            }
        }
    }
    emit CommandSent(slot, command, CodeOf(answer.result));
    return answer;
}

uint16_t DeviceSession::MirrorMemoryWrite(int slot, uint32_t address, std::span<const uint8_t> bytes)
{
    uint16_t firs = 0;
    ParameterImage program{};
    PackParameterImage(images_.Parameters(slot), program.data());
    bool programTouched = false;
    DeviceWorkRecord& work = images_.Work(slot);
    for (size_t k = 0; k < bytes.size(); ++k) {
        const uint32_t at = address + static_cast<uint32_t>(k);
        if (at < kSettingsAddress + kSettingsSize) {
            if (at != static_cast<uint32_t>(kSettingsForcedByte)) {
                images_.Settings(slot)[static_cast<int>(at)] = bytes[k];
            }
        } else if (at >= kProgramAddress && at < kProgramAddress + kParameterImageSize) {
            program[at - kProgramAddress] = bytes[k];
            programTouched = true;
        } else if (at >= kFirAddress && at < ChannelFirAddress(kMaxChannels)) {
            const uint32_t offset = at - kFirAddress;
            const int channel = static_cast<int>(offset / kFirBytes);
            const int tap = static_cast<int>(offset % kFirBytes / 3);
            const int shift = 8 * (2 - static_cast<int>(offset % 3));
            const auto code = static_cast<uint32_t>(work.FirTap(tap, channel));
            work.FirTap(tap, channel) =
                static_cast<int32_t>((code & ~(0xFFu << shift) & 0xFFFFFFu) | (uint32_t{bytes[k]} << shift));
            firs = static_cast<uint16_t>(firs | (1u << channel));
        }
        // Stored programs and the rest of the memory have no image here.
    }
    if (programTouched) {
        UnpackParameterImage(program.data(), images_.Parameters(slot));
    }
    return firs;
}

ChangeBatch::ChangeBatch(DeviceSession& session) : session_(&session) { ++session.batchDepth_; }

ChangeBatch::~ChangeBatch()
{
    if (session_) {
        session_->EndBatch();
    }
}

void DeviceSession::EndBatch()
{
    if (--batchDepth_ > 0) {
        return;
    }
    // Taken out first: a listener may write again, and that write is a batch
    // of its own.
    ++batchDepth_;
    // The curves first: the windows that hear of the change draw them.
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        FlushPendingCurves(slot);
    }
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        ChannelChanges& pending = pending_[static_cast<size_t>(slot)];
        if (!pending.device && pending.channels == std::array<uint8_t, kMaxChannels>{}) {
            continue;
        }
        ChannelChanges& signalled = signalled_[static_cast<size_t>(slot)];
        const uint32_t serial = signalled.serial + 1;
        signalled = pending;
        signalled.serial = serial;
        pending = ChannelChanges{};
        if (signalled.device) {
            emit DeviceFieldsChanged(slot);
        }
        for (int c = 0; c < kMaxChannels; ++c) {
            const uint8_t change = signalled.channels[static_cast<size_t>(c)];
            if ((change & kChannelBlock) != 0) {
                emit ChannelBlockChanged(slot, c);
            }
            if ((change & kChannelEq) != 0) {
                emit ChannelEqChanged(slot, c);
            }
            if ((change & kChannelFir) != 0) {
                emit ChannelFirChanged(slot, c);
            }
        }
    }
    --batchDepth_;
}

void DeviceSession::NoteChannel(int slot, int channel, uint8_t change)
{
    uint8_t& pending = pending_.at(static_cast<size_t>(slot)).channels.at(static_cast<size_t>(channel));
    pending = static_cast<uint8_t>(pending | change);
}

void DeviceSession::FieldWritten(int slot, int field, int row, int first, int count, const ParameterRecord& before)
{
    NoteFieldChange(field, row, first, count, before, images_.Parameters(slot), pending_.at(static_cast<size_t>(slot)));
    emit ParameterFieldChanged(slot, field, row, first, count);
}

void DeviceSession::NoteImageChanges(int slot, const ParameterRecord& before, const DeviceWorkRecord& workBefore)
{
    NoteRecordChanges(before, images_.Parameters(slot), pending_.at(static_cast<size_t>(slot)));
    const DeviceWorkRecord& work = images_.Work(slot);
    for (int c = 0; c < kMaxChannels; ++c) {
        bool differs = work.FirNames[static_cast<size_t>(c)] != workBefore.FirNames[static_cast<size_t>(c)];
        for (int t = 0; t < kFirTapsPerChannel && !differs; ++t) {
            differs = work.FirTap(t, c) != workBefore.FirTap(t, c);
        }
        if (differs) {
            NoteChannel(slot, c, kChannelFir | kChannelEq);
        }
    }
}

DeviceTransfer DeviceSession::BeginTransfer(int slot, ImageSource source)
{
    images_.Settings(slot);  // an invalid slot throws before anything starts
    return DeviceTransfer(*this, slot, source);
}

} // namespace olvo
