/*
 * Designs FIR taps for an output channel from the settings in the device's parameter record,
 * stores the taps and derived fields in the local images, and writes the changed bytes to device
 * memory. ComputeAndSendFir builds taps from the channel's high-pass and low-pass slopes and
 * frequencies. DesignXoverFir builds them from crossover kind, frequencies, length, window and
 * attenuation, starting from the taps already stored. Both accept only output channels 4 to 11,
 * mapped to output index o = channel - 4. Both update the images before writing and show one error
 * message if any block write fails.
 */
#include "session/FirUpload.h"

#include "device/DeviceImages.h"
#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"
#include "session/ChannelRecordCurves.h"
#include "dsp/FirDesign.h"
#include "dsp/ResponseCurves.h"
#include "common/Services.h"
#include "platform/DspToolObject.h"

#include <vector>

namespace olvo {

namespace {

// Record offsets of the output FIR fields (o = output 0..7).
constexpr int kHpFreqHigh = param::OutputHpFreqHigh.record, kHpFreqLow = param::OutputHpFreqLow.record;
constexpr int kLpFreqHigh = param::OutputLpFreqHigh.record, kLpFreqLow = param::OutputLpFreqLow.record;
// Mode 1 keeps its slopes in the latency flag fields.
constexpr int kFirHpSlope = param::OutputLatency19Flag.record, kFirLpSlope = param::OutputLatency40Flag.record;
constexpr int kLatencyModeMask = param::OutputLowLatencyMask.record;
constexpr int kFirLengthHigh = param::OutputFirTapsHigh.record, kFirLengthLow = param::OutputFirTapsLow.record;
constexpr int kFirName = param::OutputFirNames.record;
constexpr int kFirLatencyHigh = param::OutputFirLatencyHigh.record, kFirLatencyLow = param::OutputFirLatencyLow.record;
constexpr int kFirNoLowPassMask = param::OutputFirStateMask.record;
constexpr int kXoverKind = param::OutputFirXoverKind.record;
// Low pass in the A pair, high pass in the B pair, as the designer takes them.
constexpr int kXoverLpHigh = param::OutputFirXoverFreqA.record, kXoverLpLow = param::OutputFirXoverFreqA.record + 8;
constexpr int kXoverHpHigh = param::OutputFirXoverFreqB.record, kXoverHpLow = param::OutputFirXoverFreqB.record + 8;
constexpr int kXoverAttenuation = param::OutputFirXoverParam1.record, kXoverWindow = param::OutputFirXoverParam2.record;
constexpr int kXoverMode = param::OutputXoverMode.record;

// Where a record byte of the program's tail lies in device memory: the
// record runs 6 bytes ahead of the image there.
constexpr uint32_t AddressOf(int recordOffset)
{
    // Every tail field gets the same shift: the record-to-image distance of OutputHpFreqHigh is
    // subtracted from the record offset before adding kProgramAddress.
    return kProgramAddress + static_cast<uint32_t>(recordOffset - (param::OutputHpFreqHigh.record - param::OutputHpFreqHigh.image));
}

// High byte first: high 78 and low 32 give 78*256+32 = 20000.
int Word(const ParameterRecord& r, int high, int low) { return r[high] * 256 + r[low]; }

void SetBit(uint8_t& byte, int bit, bool on)
{
    byte = static_cast<uint8_t>(on ? byte | (1u << bit) : byte & ~(1u << bit));
}

// Copies count consecutive record bytes starting at first; the caller must keep first+count within
// the record.
std::vector<uint8_t> RecordBytes(const ParameterRecord& r, int first, int count)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(r[first + i]);
    return out;
}

void ReportFailedUpload()
{
    ShowMessage(GetLanguageText(QStringLiteral("StrFIRnotupdated")), GetLanguageText(QStringLiteral("StrERROR")),
                MessageIcon::Exclamation);
}

// Writes the blocks in order and stops at the first that fails.
bool WriteAll(DeviceMemory& memory, int device, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks)
{
    for (const auto& [address, bytes] : blocks) {
        // Blocks written before a failing one stay written; nothing is rolled back.
        if (!memory.WriteDeviceBlock(device, address, bytes))
            return false;
    }
    return true;
}

// Outputs are channels 4 to 11 of devices 0 to kCurveDevices-1, e.g. channel 6 is output index 2.
bool ValidOutput(int device, int channel) { return device >= 0 && device < kCurveDevices && channel >= 4 && channel <= 11; }

} // namespace

namespace {

ChannelFirSettings ChannelSettings(const ParameterRecord& r, int o)
{
    ChannelFirSettings s;
    s.hpCode = r[kFirHpSlope + o];
    s.hpFreq = Word(r, kHpFreqHigh + o, kHpFreqLow + o);
    s.lpCode = r[kFirLpSlope + o];
    // The low-pass frequency given to the designer is capped at 20000, whatever the record holds.
    s.lpFreq = std::min(Word(r, kLpFreqHigh + o, kLpFreqLow + o), 20000);
    // Each output has one bit in the shared mask byte, e.g. output 2 reads bit 2.
    s.shortLatency = (r[kLatencyModeMask] >> o) & 1;
    return s;
}

} // namespace

FirUploadResult ComputeAndSendFir(const FirUploadTools& tools, int device, int channel)
{
    if (!ValidOutput(device, channel))
        return FirUploadResult::BadChannel;
    const int o = channel - 4;
    ParameterRecord& r = tools.images.Parameters(device);

    const std::optional<ChannelFirDesign> design = DesignChannelFirTaps(ChannelSettings(r, o), tools.channelDesigner);
    if (!design)
        return FirUploadResult::DesignFailed;

    // A stored value of 20000 or more is rewritten as 78,32, which Word reads back as 20000, so
    // the record matches the capped value the design used; this happens only after the design
    // succeeded.
    if (Word(r, kLpFreqHigh + o, kLpFreqLow + o) >= 20000) {
        r[kLpFreqHigh + o] = 78;
        r[kLpFreqLow + o] = 32;
    }
    DeviceWorkRecord& work = tools.images.Work(device);
    std::vector<uint8_t> tapBytes(3 * kChannelFirTaps);
    // Each tap code is kept whole in the work record but sent as its low 24 bits, high byte first,
    // e.g. 0x123456 becomes 0x12,0x34,0x56.
    for (int i = 0; i < kChannelFirTaps; ++i) {
        const auto code = static_cast<uint32_t>(design->codes[static_cast<size_t>(i)]);
        work.FirTap(i, channel) = static_cast<int32_t>(code);
        tapBytes[3 * i] = static_cast<uint8_t>(code >> 16);
        tapBytes[3 * i + 1] = static_cast<uint8_t>(code >> 8);
        tapBytes[3 * i + 2] = static_cast<uint8_t>(code);
    }

    r[kFirLatencyHigh + o] = static_cast<uint8_t>(design->latency >> 8);
    r[kFirLatencyLow + o] = static_cast<uint8_t>(design->latency);
    // Sets or clears output o's bit in the shared mask, leaving the other outputs' bits as they
    // are.
    SetBit(r[kFirNoLowPassMask], o, design->noLowPass);

    // Whole runs are rewritten rather than just output o's bytes, so the record's current values
    // for the other outputs go out too. The tap block goes last. Because r and work were already
    // updated, a failed write leaves the local images holding the new design.
    if (!WriteAll(tools.memory, device,
                  {{AddressOf(kFirLatencyHigh), RecordBytes(r, kFirLatencyHigh, 17)},
                   {AddressOf(kLatencyModeMask), RecordBytes(r, kLatencyModeMask, 1)},
                   {AddressOf(kLpFreqHigh), RecordBytes(r, kLpFreqHigh, 16)},
                   {ChannelFirAddress(channel), tapBytes}})) {
        ReportFailedUpload();
        return FirUploadResult::WriteFailed;
    }
    return FirUploadResult::Sent;
}

FirUploadResult DesignXoverFir(const FirUploadTools& tools, int device, int channel)
{
    if (!ValidOutput(device, channel))
        return FirUploadResult::BadChannel;
    const int o = channel - 4;
    ParameterRecord& r = tools.images.Parameters(device);
    DeviceWorkRecord& work = tools.images.Work(device);

    XoverFirSettings s;
    s.kind = r[kXoverKind + o];
    s.lowPassFreq = Word(r, kXoverLpHigh + o, kXoverLpLow + o);
    s.highPassFreq = Word(r, kXoverHpHigh + o, kXoverHpLow + o);
    s.length = Word(r, kFirLengthHigh + o, kFirLengthLow + o);
    s.window = r[kXoverWindow + o];
    s.attenuationIndex = r[kXoverAttenuation + o];
    // The designer receives the channel's current taps, read before they are overwritten below.
    std::vector<int32_t> stored(kFirTaps);
    for (int t = 0; t < kFirTaps; ++t)
        stored[static_cast<size_t>(t)] = work.FirTap(t, channel);

    const std::optional<XoverFirDesign> design = DesignXoverFirTaps(s, stored, tools.xoverDesigner, tools.fft);
    if (!design) {
        // A failed design with kind 4 returns DesignFailed without showing a message.
        if (s.kind != 4)
            ShowMessage(QStringLiteral("Wrong XOver paramaters"), QStringLiteral("OlvoProcessor"),
                        MessageIcon::Exclamation);
        return FirUploadResult::DesignFailed;
    }

    for (int t = 0; t < kFirTaps; ++t)
        work.FirTap(t, channel) = design->codes[static_cast<size_t>(t)];
    // An empty design name keeps the channel's existing FIR name, and that name is still written
    // into the record below.
    if (!design->name.empty())
        work.FirNames[static_cast<size_t>(channel)] = design->name;
    r[kFirLengthHigh + o] = static_cast<uint8_t>(design->length >> 8);
    r[kFirLengthLow + o] = static_cast<uint8_t>(design->length);
    r[kFirLatencyHigh + o] = static_cast<uint8_t>(design->latency >> 8);
    r[kFirLatencyLow + o] = static_cast<uint8_t>(design->latency);
    SetBit(r[kFirNoLowPassMask], o, design->noLowPass);
    const std::array<uint8_t, 16> name = FirNameField(work.FirNames[static_cast<size_t>(channel)]);
    // Names are interleaved across outputs: byte j of output o lies at kFirName + 8*j + o, e.g.
    // byte 1 of output 2 lies at kFirName + 10.
    for (int j = 0; j < 16; ++j)
        r[kFirName + 8 * j + o] = name[static_cast<size_t>(j)];


    // The name goes to the current program's name field, followed by the length run, this output's
    // crossover kind byte and the latency run. The taps go last through WriteChannelFir, which
    // runs only when all four blocks have succeeded.
    if (!WriteAll(tools.memory, device,
                  {{ProgramFieldAddress(kCurrentProgram, param::OutputFirNames.image, param::OutputFirNames.cols, o, 0),
                    std::vector<uint8_t>(name.begin(), name.end())},
                   {AddressOf(kFirLengthHigh), RecordBytes(r, kFirLengthHigh, 16)},
                   {AddressOf(kXoverKind) + static_cast<uint32_t>(o), RecordBytes(r, kXoverKind + o, 1)},
                   {AddressOf(kFirLatencyHigh), RecordBytes(r, kFirLatencyHigh, 17)}}) ||
        !tools.memory.WriteChannelFir(device, channel)) {
        ReportFailedUpload();
        return FirUploadResult::WriteFailed;
    }
    return FirUploadResult::Sent;
}

} // namespace olvo
