#pragma once
// The four binary files the editor saves and loads for a channel or a whole
// device: the EQ file, the FIR coefficient file (".saf"), the channel preset
// (".chn") and the program file. One writer and one reader per format, field
// by field, 16-bit numbers little-endian. Every reader checks the whole file
// (format number, counts, block indexes, lengths) before it hands anything
// back, so a caller either gets a complete, consistent file or nothing.

#include "device/DeviceImages.h"
#include "device/DeviceWorkRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace olvo {

// ---- EQ file ----
constexpr int16_t kEqFileFormat = 20;
constexpr int kEqFileMaxBands = 31;  // the most bands any channel has

// Type, frequency high, frequency low, Q code, gain code: as the record holds them.
using EqBandRecord = std::array<uint8_t, 5>;

struct EqFileData {
    int16_t firOrigin = 0;   // the imported-FIR flag of the device (0..255)
    uint8_t bypass = 0;      // 1 when the group was bypassed
    std::vector<EqBandRecord> bands;
    bool operator==(const EqFileData&) const = default;
};

QByteArray WriteEqFile(const EqFileData& data);
// Nothing unless the bytes are exactly one EQ file of at most 31 bands.
std::optional<EqFileData> ReadEqFile(const QByteArray& bytes);

// ---- FIR coefficient file (".saf") ----
constexpr int kSafMaxTaps = 512;

struct SafFirData {
    char marker = 'S';            // 'A' imported FIR, 'S' otherwise
    std::vector<int32_t> taps;    // 24-bit codes, 0..16777215
    bool operator==(const SafFirData&) const = default;
};

// Nothing when there are more than 512 taps.
std::optional<QByteArray> WriteSafFirFile(const SafFirData& data);
// Why a ".saf" file was refused: more taps than a channel holds, a block
// whose first character is no marker, or a file cut short or damaged.
enum class SafReadError { None, TooManyTaps, BadMarker, Damaged };
std::optional<SafFirData> ReadSafFirFile(const QByteArray& bytes, SafReadError* error = nullptr);

// ---- Channel preset (".chn") ----
constexpr int16_t kPresetFileFormat = 22;
constexpr int kPresetBlockSize = 6144;
constexpr int kPresetTapsStart = 4096;
using PresetBlock = std::array<uint8_t, kPresetBlockSize>;

struct ChannelPresetData {
    int16_t channel = 4;   // the output it was saved from, 4..11
    PresetBlock block{};   // raw (decoded)
};

// The raw block: the settings and program images as the device holds them,
// then the output's 512 taps, three bytes each, high byte first.
PresetBlock BuildPresetBlock(const DeviceSettings& settings, const ParameterRecord& record,
                             const std::array<int32_t, kFirTapsPerChannel>& taps);
std::array<int32_t, kFirTapsPerChannel> PresetBlockTaps(const PresetBlock& block);

QByteArray WriteChannelPresetFile(const ChannelPresetData& data);
// Nothing unless it is a preset file with a whole block and an output channel.
std::optional<ChannelPresetData> ReadChannelPresetFile(const QByteArray& bytes);

// ---- Program file ----
constexpr int16_t kProgramFileFormat = 19;
constexpr int kProgramReservedBlockSize = 28672;

struct ProgramFileData {
    int16_t model = 0;
    int16_t spareWord = 0;
    ImageBlock images{};       // settings 0..191, program image 192..2111, zeros after
    DeviceWorkRecord work;
};

// The images part of a program file or a backup from a settings record and a
// program record.
ImageBlock BuildImageBlock(const DeviceSettings& settings, const ParameterRecord& record);
// The settings as a program or preset file carries them: the device's
// administrator and user passwords stay behind (zeros).
DeviceSettings SettingsForFile(const DeviceSettings& settings);

QByteArray WriteProgramFile(const ProgramFileData& data);
// Only the header: format number and model, when the file has them.
std::optional<std::pair<int16_t, int16_t>> ReadProgramFileHeader(const QByteArray& bytes);
// Nothing unless the whole file is there, blocks of their sizes, every tap a
// 24-bit code.
std::optional<ProgramFileData> ReadProgramFile(const QByteArray& bytes);

} // namespace olvo
