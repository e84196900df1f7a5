/*
 * Converts the EQ, FIR-coefficient, channel-preset and program files to and from bytes with
 * RecordWriter and RecordReader. It also builds the image and preset blocks that these files
 * carry. Each writer emits header words and then its payload. Large blocks go through
 * BlockCodecObject, framed by two 16-bit last-index words whose order depends on the format
 * (WritePacked/ReadPacked). Every full reader returns nullopt on any mismatch and accepts a file
 * only when it consumes it to the last byte. PutTap and GetTap give the FIR file and the preset
 * block one shared three-byte tap layout.
 */
#include "channel/ChannelFileFormats.h"

#include "device/RecordStream.h"
#include "platform/BlockCodecObject.h"


#include <cstring>

namespace olvo {

namespace {

// Copies the writer's byte vector into a new QByteArray of the same length.
QByteArray ToQt(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Views the array's storage as unsigned bytes; the pointer is only usable while the array lives
// unchanged.
const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

// Copies a fixed-size block, such as the preset or image block, into a QByteArray of exactly N
// bytes so it can be packed.
template <size_t N>
QByteArray Block(const std::array<uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(N));
}

// Two 16-bit last indexes and an encoded block, as every packed block of the
// files is stored: `encodedFirst` says which index comes first.
void WritePacked(RecordWriter& out, const QByteArray& raw, bool encodedFirst)
{
    const QByteArray encoded = BlockCodecObject::Encode(raw);
    // A last index is the size minus one: a 512-tap FIR block of 1537 bytes is written as 1536, a
    // preset block of 6144 as 6143.
    const auto rawLast = static_cast<int16_t>(raw.size() - 1);
    const auto encodedLast = static_cast<int16_t>(encoded.size() - 1);
    // With encodedFirst false, as for the FIR file, the raw index comes first; ReadSafFirFile
    // peeks at that first word to learn the tap count.
    out.I16(encodedFirst ? encodedLast : rawLast);
    out.I16(encodedFirst ? rawLast : encodedLast);
    out.Bytes(Bytes(encoded), static_cast<size_t>(encoded.size()));
}

// The decoded block when both indexes give exactly `size` bytes (the codec
// keeps the length) and the file holds them.
std::optional<QByteArray> ReadPacked(RecordReader& in, int size, bool encodedFirst)
{
    int16_t first = 0, second = 0;
    if (!in.I16(first) || !in.I16(second)) {
        return std::nullopt;
    }
    const int encodedLast = encodedFirst ? first : second;
    const int rawLast = encodedFirst ? second : first;
    // Both words must equal size - 1, so a preset block needs 6143 twice; any other pair rejects
    // the block before any data is read.
    if (encodedLast != size - 1 || rawLast != size - 1) {
        return std::nullopt;
    }
    QByteArray encoded(size, '\0');
    // Fails when the file holds fewer than `size` bytes after the two index words.
    if (!in.Bytes(reinterpret_cast<uint8_t*>(encoded.data()), static_cast<size_t>(size))) {
        return std::nullopt;
    }
    return BlockCodecObject::Decode(encoded);
}

// Stores the low 24 bits of the code high byte first, e.g. 0x012345 as 01 23 45; higher bits are
// dropped.
void PutTap(uint8_t* at, int32_t code)
{
    at[0] = static_cast<uint8_t>((code >> 16) & 0xFF);
    at[1] = static_cast<uint8_t>((code >> 8) & 0xFF);
    at[2] = static_cast<uint8_t>(code & 0xFF);
}

// Inverse of PutTap, always in 0..16777215: bytes 01 23 45 give 65536 + 8960 + 69 = 74565.
int32_t GetTap(const uint8_t* at) { return 65536 * at[0] + 256 * at[1] + at[2]; }

} // namespace

// ---- EQ file ----

QByteArray WriteEqFile(const EqFileData& data)
{
    RecordWriter out;
    // Layout: format word, FIR-origin word, bypass byte, band count word, then five bytes per
    // band; 31 bands make 7 + 155 = 162 bytes.
    out.I16(kEqFileFormat);
    out.I16(data.firOrigin);
    out.U8(data.bypass);
    out.I16(static_cast<int16_t>(data.bands.size()));
    for (const EqBandRecord& band : data.bands) {
        out.Bytes(band.data(), band.size());
    }
    return ToQt(out.Data());
}

std::optional<EqFileData> ReadEqFile(const QByteArray& bytes)
{
    RecordReader in(Bytes(bytes), static_cast<size_t>(bytes.size()));
    int16_t format = 0, count = 0;
    EqFileData data;
    // The remaining length must match the count exactly, so 7 bands need exactly 35 bytes left;
    // trailing or missing bytes both reject the file. A negative count is refused before it is
    // cast.
    if (!in.I16(format) || format != kEqFileFormat || !in.I16(data.firOrigin) || !in.U8(data.bypass) ||
        !in.I16(count) || count < 0 || count > kEqFileMaxBands ||
        in.Remaining() != static_cast<size_t>(count) * sizeof(EqBandRecord)) {
        return std::nullopt;
    }
    data.bands.resize(static_cast<size_t>(count));
    for (EqBandRecord& band : data.bands) {
        // These reads cannot run short because the remaining length was checked above.
        in.Bytes(band.data(), band.size());
    }
    return data;
}

// ---- FIR coefficient file ----

std::optional<QByteArray> WriteSafFirFile(const SafFirData& data)
{
    // Refused before anything is allocated; the reader applies the same limit.
    if (data.taps.size() > static_cast<size_t>(kSafMaxTaps)) {
        return std::nullopt;
    }
    // One marker byte, then three bytes per tap: 512 taps give 1537 bytes, and no taps give a
    // 1-byte block.
    QByteArray raw(static_cast<qsizetype>(1 + 3 * data.taps.size()), '\0');
    raw[0] = data.marker;
    auto* p = reinterpret_cast<uint8_t*>(raw.data());
    for (size_t t = 0; t < data.taps.size(); ++t) {
        PutTap(p + 1 + 3 * t, data.taps[t]);
    }
    RecordWriter out;
    WritePacked(out, raw, false);
    return ToQt(out.Data());
}

std::optional<SafFirData> ReadSafFirFile(const QByteArray& bytes, SafReadError* error)
{
    SafReadError dummy = SafReadError::None;
    SafReadError& why = error ? *error : dummy;
    // Starts as Damaged so every early return without its own reason reports a damaged file;
    // `dummy` lets callers pass no error pointer.
    why = SafReadError::Damaged;
    // A separate reader peeks at the raw index only, because ReadPacked must read the file again
    // from its start.
    RecordReader peek(Bytes(bytes), static_cast<size_t>(bytes.size()));
    int16_t rawLast = 0;
    // The raw index is 3 × taps (one marker byte plus three per tap), so it must be a non-negative
    // multiple of 3; for example, 1536 means 512 taps.
    if (!peek.I16(rawLast) || rawLast < 0 || rawLast % 3 != 0) {
        return std::nullopt;
    }
    // 513 taps give a raw index of 1539, and 1539 / 3 = 513 > 512, so the file is refused as too
    // many taps rather than as damaged.
    if (rawLast / 3 > kSafMaxTaps) {
        why = SafReadError::TooManyTaps;
        return std::nullopt;
    }
    RecordReader in(Bytes(bytes), static_cast<size_t>(bytes.size()));
    const std::optional<QByteArray> raw = ReadPacked(in, rawLast + 1, false);
    // Bytes after the packed block also count as damage.
    if (!raw || in.Remaining() != 0) {
        return std::nullopt;
    }
    // The decoded block has at least its marker byte, since rawLast + 1 ≥ 1.
    if ((*raw)[0] != 'A' && (*raw)[0] != 'S') {
        why = SafReadError::BadMarker;
        return std::nullopt;
    }
    SafFirData data;
    data.marker = (*raw)[0];
    const int n = rawLast / 3;
    data.taps.resize(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        data.taps[static_cast<size_t>(t)] = GetTap(Bytes(*raw) + 1 + 3 * t);
    }
    why = SafReadError::None;
    return data;
}

// ---- Channel preset ----

PresetBlock BuildPresetBlock(const DeviceSettings& settings, const ParameterRecord& record,
                             const std::array<int32_t, kFirTapsPerChannel>& taps)
{
    // Zero-initialised, so any bytes that neither the images nor the taps cover stay zero.
    PresetBlock block{};
    const ImageBlock images = BuildImageBlock(settings, record);
    std::memcpy(block.data(), images.data(), images.size());
    // With 512 taps the codes fill bytes 4096..5631 of the block.
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        PutTap(block.data() + kPresetTapsStart + 3 * t, taps[static_cast<size_t>(t)]);
    }
    return block;
}

std::array<int32_t, kFirTapsPerChannel> PresetBlockTaps(const PresetBlock& block)
{
    // Reads the same offsets that BuildPresetBlock writes.
    std::array<int32_t, kFirTapsPerChannel> taps{};
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        taps[static_cast<size_t>(t)] = GetTap(block.data() + kPresetTapsStart + 3 * t);
    }
    return taps;
}

QByteArray WriteChannelPresetFile(const ChannelPresetData& data)
{
    RecordWriter out;
    // Layout: format word, channel word, then the packed block with its encoded index first.
    out.I16(kPresetFileFormat);
    out.I16(data.channel);
    WritePacked(out, Block(data.block), true);
    return ToQt(out.Data());
}

std::optional<ChannelPresetData> ReadChannelPresetFile(const QByteArray& bytes)
{
    RecordReader in(Bytes(bytes), static_cast<size_t>(bytes.size()));
    int16_t format = 0;
    ChannelPresetData data;
    // The channel is checked before the block is decoded, so a preset from an input channel is
    // refused cheaply.
    if (!in.I16(format) || format != kPresetFileFormat || !in.I16(data.channel) || data.channel < 4 ||
        data.channel > 11) {
        return std::nullopt;
    }
    const std::optional<QByteArray> raw = ReadPacked(in, kPresetBlockSize, true);
    if (!raw || in.Remaining() != 0) {
        return std::nullopt;
    }
    // Copies exactly the 6144 bytes of the block.
    std::memcpy(data.block.data(), raw->constData(), data.block.size());
    return data;
}

// ---- Program file ----

ImageBlock BuildImageBlock(const DeviceSettings& settings, const ParameterRecord& record)
{
    ImageBlock block{};
    // Settings go to the start and the packed parameter image goes to its own offset; everything
    // else stays zero.
    std::memcpy(block.data(), settings.bytes.data(), kSettingsSize);
    PackParameterImage(record, block.data() + kImageBlockParameterStart);
    return block;
}

DeviceSettings SettingsForFile(const DeviceSettings& settings)
{
    DeviceSettings out = settings;
    // Clears every byte of both password fields in the copy; the caller's settings are not
    // changed.
    for (const SettingsFieldId secret : {SettingsFieldId::AdminPassword, SettingsFieldId::UserPassword}) {
        for (int k = 0; k < SettingsWidth(secret); ++k) {
            out.At(secret, k) = 0;
        }
    }
    return out;
}

QByteArray WriteProgramFile(const ProgramFileData& data)
{
    RecordWriter out;
    // Layout: format, model and spare words, the packed image block, the work record, then a
    // packed block of 28672 zeros.
    out.I16(kProgramFileFormat);
    out.I16(data.model);
    out.I16(data.spareWord);
    WritePacked(out, Block(data.images), true);
    WriteWorkRecord(data.work, out);
    WritePacked(out, QByteArray(kProgramReservedBlockSize, '\0'), true);
    return ToQt(out.Data());
}

std::optional<std::pair<int16_t, int16_t>> ReadProgramFileHeader(const QByteArray& bytes)
{
    // No check of format or model here; the caller compares both before calling ReadProgramFile.
    RecordReader in(Bytes(bytes), static_cast<size_t>(bytes.size()));
    int16_t format = 0, model = 0;
    if (!in.I16(format) || !in.I16(model)) {
        return std::nullopt;
    }
    return std::make_pair(format, model);
}

std::optional<ProgramFileData> ReadProgramFile(const QByteArray& bytes)
{
    RecordReader in(Bytes(bytes), static_cast<size_t>(bytes.size()));
    int16_t format = 0;
    ProgramFileData data;
    if (!in.I16(format) || format != kProgramFileFormat || !in.I16(data.model) || !in.I16(data.spareWord)) {
        return std::nullopt;
    }
    // The image block must decode to exactly kImageBlockSize bytes.
    const std::optional<QByteArray> images = ReadPacked(in, kImageBlockSize, true);
    if (!images) {
        return std::nullopt;
    }
    std::memcpy(data.images.data(), images->constData(), data.images.size());
    std::optional<DeviceWorkRecord> work = ReadWorkRecord(in);
    // The reserved block's contents are discarded, but its indexes must still match and the file
    // must end right after it.
    if (!work || !ReadPacked(in, kProgramReservedBlockSize, true) || in.Remaining() != 0) {
        return std::nullopt;
    }
    // The taps go to the device as 24-bit codes: anything wider is no tap.
    for (const int32_t tap : work->FirTaps) {
        if (tap < 0 || tap > 0xFFFFFF) {
            return std::nullopt;
        }
    }
    data.work = std::move(*work);
    return data;
}

} // namespace olvo
