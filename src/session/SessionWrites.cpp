/*
 * Carries out the session's writes. Every parameter setter checks its indices first, so an
 * out_of_range throw leaves the image untouched. It then copies the record, changes the image,
 * sends the bytes when the mode is Send, and reports through FieldWritten against the copy, all
 * inside a ChangeBatch. Device commands are passed to Record and announced by CommandSent. Work
 * record words, FIR taps and names are set here, and DesignOutputFir runs the FIR designs and
 * reports what they changed.
 */
#include "session/DeviceSession.h"

#include "device/DeviceMemory.h"
#include "device/DeviceNames.h"
#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/WorkRecordOps.h"
#include "session/FirUpload.h"
#include "session/SessionCurves.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace olvo {

// The session's writes: fields of the images, device commands, the work
// record, and an output's FIR designed and stored.

RequestResult DeviceSession::SetParameterField(int slot, int field, int row, int first,
                                               std::span<const uint8_t> values, WriteMode mode)
{
    // at() throws for an unknown field id.
    const ParamField& f = kParameterFields.at(static_cast<size_t>(field));
    const int count = static_cast<int>(values.size());
    // A count of zero passes the checks, writes and sends nothing, and is still reported.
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
    // The image keeps the new bytes even when the send fails. The caller sees that failure only
    // through the result.
    if (mode == WriteMode::Send && count > 0) {
        result = Record(WriteParameterField(Requester(), images_, slot, f, row, first, count));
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
    // The span points at the by-value parameter, which lives through the call.
    return SetParameterField(slot, ParamFieldId(field), row, col, std::span<const uint8_t>(&value, 1), mode);
}

RequestResult DeviceSession::SetParameterRow(int slot, const ParamField& field, int row,
                                             std::span<const uint8_t> values, WriteMode mode)
{
    // Only a full row is accepted.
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
        // Both fields are checked before either byte changes.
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
        Record(WriteParameterField(Requester(), images_, slot, high, row, col, 1));
        // Both writes are recorded, but only the low byte's result is returned.
        result = Record(WriteParameterField(Requester(), images_, slot, low, row, col, 1));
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
    // The fields must have consecutive ids and each must be one byte. SetParameterSpan then checks
    // that their image offsets follow each other.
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
    // For example, with 16 columns, 48 bytes make 3 rows and 40 bytes are refused. With 0 columns,
    // rows is 0, and that check fails before the modulo would divide by zero.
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
        // One block write, starting at the first row's address in the current program.
        const uint32_t address = ProgramFieldAddress(kCurrentProgram, field.image, field.cols, firstRow, 0);
        result = Record(WriteDeviceField(Requester(), slot, address, values.data(), size));
    }
    for (int row = firstRow; row < firstRow + rows; ++row) {
        FieldWritten(slot, id, row, 0, field.cols, before);
    }
    return result;
}

// For example, if the first field sits at image offset 100 and takes 2 bytes, the next one must
// sit at 102.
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
            // Values fill each field row by row.
            record.Cell(field, k / field.cols, k % field.cols) = values[at++];
        }
    }
    RequestResult result = RequestResult::Ok;
    if (mode == WriteMode::Send && size > 0) {
        const uint32_t address = ProgramFieldAddress(kCurrentProgram, firstField.image, firstField.cols, 0, 0);
        result = Record(WriteDeviceField(Requester(), slot, address, values.data(), size));
    }
    for (int f = first; f <= last; ++f) {
        const ParamField& field = kParameterFields[static_cast<size_t>(f)];
        // Every row of every field in the span is reported at full width.
        for (int row = 0; row < field.rows; ++row) {
            FieldWritten(slot, f, row, 0, field.cols, before);
        }
    }
    return result;
}

// Sends the span's current image bytes unchanged, as one block through DeviceMemory. The same
// contiguity rule as SetParameterSpan applies.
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
    DeviceMemory memory(Requester(), devices_, hub_, images_);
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
    // A refused device is recorded as Failed without anything being sent.
    const RequestResult result =
        Refuses(slot) ? Record(RequestResult::Failed)
                      : Record(WriteParameterField(Requester(), images_, slot, field, row, first, count));
    emit CommandSent(slot, kCmdWriteMemory, CodeOf(result));
    return result;
}

// There is no batch or before copy here: settings listeners hear of the change directly through
// SettingsFieldChanged.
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
        result = Record(WriteSettingsField(Requester(), images_, slot, offset, count));
    }
    emit SettingsFieldChanged(slot, static_cast<int>(field), first, count);
    return result;
}

RequestResult DeviceSession::SetSettingsByte(int slot, SettingsFieldId field, int k, uint8_t value, WriteMode mode)
{
    return SetSettingsField(slot, field, k, std::span<const uint8_t>(&value, 1), mode);
}

void DeviceSession::ResetChannelEq(int slot, int channel)
{
    const ChangeBatch batch(*this);
    // Changes are found by comparing against this copy after the operations reset the channel.
    const ParameterRecord before = images_.Parameters(slot);
    Ops().ResetChannelEq(slot, channel);
    SignalParameterChanges(slot, before);
    // The flat FIR's response was cleared: the totals take it in.
    if (CurvesKept(slot, channel)) {
        curves_->BuildChannel(slot, channel);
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
    // The mark is taken into the label flags by the next status poll.
    images_.Work(slot).OutputMarkFlags.at(static_cast<size_t>(output)) = 1;
}

RequestResult DeviceSession::SendCommand(int slot, uint8_t command, const DeviceParams& params)
{
    const RequestResult result = Record(Requester().DeviceTransaction(slot, command, params));
    emit CommandSent(slot, command, CodeOf(result));
    return result;
}

std::optional<std::vector<uint8_t>> DeviceSession::ProbeCommand(int slot, uint8_t command)
{
    Device(slot);  // an invalid slot throws before anything is sent
    // The answer is 0 when refused and nothing was sent, a byte count when answered, and negative
    // on failure. Failure is reported as -1 in CommandSent.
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
    PayloadBuffer& buffer = Requester().Payload();
    if (payload.size() > buffer.size()) {
        throw std::out_of_range("long command payload");
    }
    // The payload goes into the requester's shared buffer, and the command itself carries empty
    // params.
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
        // The administrator flag has only index 0. For the other words, at() throws for an index
        // out of range, and in every case the throw comes before the signal.
        if (index != 0) {
            throw std::out_of_range("administrator flag");
        }
        work.AdminFlag = value;
        break;
    }
    emit WorkWordChanged(slot, static_cast<int>(word), index);
    // A changed administrator flag rebuilds every kept curve of the device.
    if (word == WorkWord::AdminFlag) {
        RecomputeDeviceCurves(slot);
    }
}

void DeviceSession::SetChannelFir(int slot, int channel, std::span<const int32_t> taps,
                                  std::optional<std::string_view> name)
{
    // Exactly kFirTapsPerChannel taps are accepted. The name is replaced only when one is given.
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
    // The recomputed response does nothing for a channel whose curves are not kept.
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

void DeviceSession::CopyChannelFir(int slot, int from, int to)
{
    const ChangeBatch batch(*this);
    DeviceWorkRecord& work = images_.Work(slot);
    work.FirNames.at(static_cast<size_t>(to)) = work.FirNames.at(static_cast<size_t>(from));
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, to) = work.FirTap(t, from);
    }
    // When both channels are kept, the source's curves are copied instead of run through the FFT
    // again. When only the target is kept, its response is computed from the copied taps.
    if (CurvesKept(slot, to)) {
        if (CurvesKept(slot, from)) {
            DeviceCurves& dc = curves_->Curves().Device(slot);
            dc.FirMagnitude.at(static_cast<size_t>(to)) = dc.FirMagnitude.at(static_cast<size_t>(from));
            dc.FirPhase.at(static_cast<size_t>(to)) = dc.FirPhase.at(static_cast<size_t>(from));
        } else {
            curves_->ComputeFirResponses(slot, static_cast<uint16_t>(1u << to));   // the taps it now has
        }
        curves_->BuildChannel(slot, to);
    }
    NoteChannel(slot, to, kChannelFir | kChannelEq);
}

FirUploadResult DeviceSession::DesignOutputFir(int slot, int channel, OutputFirKind kind, const FirDesigners& designers)
{
    // Without all three designers nothing is designed or changed.
    if (!designers.fft || !designers.channelDesigner || !designers.xoverDesigner) {
        return FirUploadResult::DesignFailed;
    }
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    DeviceMemory memory = Memory();
    // The channel's curves are recomputed below from what was stored.
    const FirUploadTools tools{images_, memory, *designers.fft, *designers.channelDesigner,
                               *designers.xoverDesigner};
    const FirUploadResult result =
        kind == OutputFirKind::Zul ? ComputeAndSendFir(tools, slot, channel) : DesignXoverFir(tools, slot, channel);
    // Only Sent and WriteFailed follow a successful design, so only these changed the image, the
    // taps and possibly the stored low-pass frequency. Block curves are recomputed too, because
    // the crossover fields may have been written back.
    if (result == FirUploadResult::Sent || result == FirUploadResult::WriteFailed) {
        SignalParameterChanges(slot, before);
        // The taps' own response, then the channel's totals over it.
        RecomputeFirResponse(slot, channel);
        RecomputeChannelCurves(slot, channel);
        NoteChannel(slot, channel, kChannelFir | kChannelEq);
    }
    return result;
}

} // namespace olvo
