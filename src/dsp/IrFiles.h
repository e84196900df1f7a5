#pragma once
// The wizard's impulse-response files. Import takes a frequency table (".txt":
// two header lines, then TAB-separated Hz, magnitude, phase and a fourth
// field), a time-domain IR (".irw": a 32-bit upper bound N, then N + 1
// doubles at 48 kHz) or an IR file (".air"); export writes an IR file. The IR
// file, also the current IR's state file, holds a spectrum: 16-bit format 2,
// 32-bit upper bound N, N + 1 doubles each of frequency, magnitude and phase,
// then the name as a 16-bit count and one 16-bit character code per
// character. All little-endian. Every file is outside input: counts are
// bounded by a cap and by the bytes present, values must be numbers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvo {

constexpr int16_t kIrFileFormat = 2;
// The import's sample counter is 16-bit: a larger ".irw" is a bad file.
constexpr int32_t kMaxIrwUpperBound = 32767;
// The most points an impulse response may hold: the one limit of every file
// that stores one (IR files, the current IR's state file, the IR block of an
// AEQ item) and of every import. A longer one is refused at the read, and
// no writer makes a file of it.
constexpr int32_t kMaxIrFilePoints = 1 << 20;
// An import file larger than this is not read at all.
constexpr size_t kMaxIrImportBytes = size_t{64} << 20;

struct IrSpectrum {
    std::vector<double> frequency;
    std::vector<double> magnitude;
    std::vector<double> phase;
    std::string name;   // UTF-8; stored as one code of the Latin-1 range per character
};

enum class IrFileKind { Unknown, TextTable, TimeSamples, Spectrum };

// By the last three characters of the path in upper case: "TXT", "IRW", "AIR".
IrFileKind IrFileKindOfPath(std::string_view path);

// The import's parsers; nothing for a refused file.
std::optional<IrSpectrum> ParseIrTextTable(std::string_view bytes);
std::optional<std::vector<double>> ParseIrwFile(std::string_view bytes);
std::optional<IrSpectrum> ParseIrFile(std::string_view bytes);

// An IR file read whole: a file of another format is told apart from a
// damaged one. The name comes as the codes stored (every code kept); the
// spectrum's own name is their reading in the Latin-1 range.
enum class IrFileStatus { Ok, WrongFormat, Broken, TooManyPoints };
struct IrFileDecoded {
    IrFileStatus status = IrFileStatus::Broken;
    IrSpectrum spectrum;
    std::u16string nameCodes;
};
IrFileDecoded DecodeIrFile(std::string_view bytes);

// An IR file of `ir` (format 2); nothing when the three arrays differ in
// length, are empty or too long. The name is stored as `nameCodes` (at most
// 32767 of them) where given, else as the Latin-1 codes of `ir.name`.
std::optional<std::string> EncodeIrFile(const IrSpectrum& ir);
std::optional<std::string> EncodeIrFile(const IrSpectrum& ir, std::u16string_view nameCodes);

// A file title less its last four characters (the dot and a three-letter
// extension); nothing for a title of four characters or fewer.
std::optional<std::string> IrNameFromFileTitle(std::string_view title);

// One import: the kind, the filter index the file dialog keeps (1 table,
// 2 time samples, 3 IR file), the IR's name (the file title's, never the one
// stored in the file), and a spectrum (table, IR file) or time samples at
// 48 kHz (".irw", for the engine to turn into a spectrum).
struct IrImport {
    IrFileKind kind = IrFileKind::Unknown;
    int filterIndex = 0;
    std::string name;
    IrSpectrum spectrum;
    std::vector<double> samples;
};

// Nothing when the file is refused: an unknown extension, a table whose first
// line holds "FREQUENCY,VALUES", a short, damaged or oversized file, a
// spectrum of more than kMaxIrFilePoints points (then `tooManyPoints` is
// set), or a title too short to give a name.
std::optional<IrImport> ReadIrImport(std::string_view path, std::string_view fileTitle, std::string_view bytes,
                                     bool* tooManyPoints = nullptr);

// The export: the current IR's state file renamed to the chosen title, as an
// IR file; nothing when the state file is damaged or the title too short.
std::optional<std::string> ExportIrFile(std::string_view currentIrBytes, std::string_view fileTitle);

} // namespace olvo
