#pragma once
// Import of a measured response from a text file: an impulse response
// (a "FREQUENCY,VALUES" header, then time-in-ms and sample pairs) turned into
// a spectrum, or a frequency table (two header lines, then TAB-separated
// frequency, dB and degrees). The measurement is interpolated onto the
// program's frequency axis, smoothed by an octave fraction, and kept as the
// curves a channel's imported response takes. Every size read from a file is
// bounded; a failed import leaves the last good one as it was.

#include "dsp/FilterSection.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvo {

class DspToolObject;

constexpr int kImportPoints = 8194;          // 0..8193, i x 48000/16384 Hz
constexpr size_t kMaxImportLines = 1u << 20; // lines of a file we read at all
constexpr int kMaxImpulseSamples = 1 << 19;  // FFT length at most 2^20
constexpr double kMinImportRate = 1000.0;    // Hz, from the time step
constexpr double kMaxImportRate = 768000.0;

// A measurement as read: one entry per table line or FFT bin (Hz, dB, degrees).
struct RawResponse {
    std::vector<double> frequency;
    std::vector<double> magnitudeDb;
    std::vector<double> phaseDeg;
    std::vector<double> fourth;   // a table's fourth field, read and not used; empty for an IR
};

enum class ImportKind { ImpulseResponse, FrequencyTable };

// Line 0 compared in upper case holds "FREQUENCY,VALUES".
ImportKind DetectImportKind(std::string_view text);

// Lines split at CR LF, CR or LF.
std::vector<std::string_view> SplitImportLines(std::string_view text);

// Impulse response: the rate from the first two sample times, the samples
// of the non-empty lines 1..k (an empty line before the last sample, a
// missing or non-numeric field, fewer than three lines, a rate or length out
// of bounds: nothing). Numbers use "." as their decimal mark.
struct ImpulseText {
    double rate = 0.0;
    std::vector<double> samples;
};
std::optional<ImpulseText> ParseImpulseResponseText(std::string_view text);

// Its spectrum through the FFT object at the file's rate (put back to the
// object's own rate afterwards): magnitude, and the phase with the main
// peak's delay taken out, wrapped, in degrees.
std::optional<RawResponse> ImpulseSpectrum(const ImpulseText& ir, DspToolObject& fft);

// Frequency table: a field that is not a number takes the same field of the
// line above (first data line: 0.1 Hz, 0 dB, 0 degrees, 1). Both "." and ","
// are decimal marks whatever the user's locale, which is what swapping the
// one for the other to suit the locale comes to. Nothing when the file has no
// data line or too many lines.
std::optional<RawResponse> ParseFrequencyTable(std::string_view text);

// The processed measurement on the program's axis.
struct ProcessedResponse {
    std::vector<double> displayMagnitudeDb;   // 0..8193
    std::vector<double> displayPhaseDeg;      // 0..8193, wrapped to +-180
    Curve channelMagnitudeDb;                 // 0..8192
    Curve channelPhase;                       // 0..8192, radians, smoothed, not wrapped
};

// Interpolates (linear in frequency; ends held) and smooths by `octaves`
// (0 = none) between 20 Hz and 20 kHz.
ProcessedResponse ProcessRawResponse(const RawResponse& raw, double octaves);

// The frequency of import point i.
inline double ImportFrequency(int i) { return i * kAxisStepHz; }

std::string Upper(std::string_view s);

// Smoothing widths in octaves of the six choices "OFF", "1", "1/2", "1/3",
// "1/6", "1/12".
constexpr std::array<double, 6> kSmoothingWidths = {0.0, 1.0, 0.5, 0.33, 0.166, 0.083};

enum class ResponseImportResult { Imported, Empty, WrongFormat };

// The import window's measurement: the last good import and its processing
// at the chosen smoothing. A failed import changes none of it.
class ResponseImportState {
public:
    // `path` decides the format check (it must end in "txt", any case),
    // `title` becomes the import's name.
    ResponseImportResult Import(std::string_view bytes, const std::string& path, const std::string& title,
                                DspToolObject& fft);
    // False when the choice is already chosen (or out of range): nothing redone.
    bool SelectSmoothing(int choice);

    bool Present() const { return present_; }
    void ResetPresent() { present_ = false; }
    int Smoothing() const { return smoothing_; }
    int FilterIndex() const { return filterIndex_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const ProcessedResponse& Processed() const { return processed_; }

private:
    void Reprocess();
    RawResponse raw_;
    ProcessedResponse processed_;
    bool present_ = false;
    int smoothing_ = 2;
    int filterIndex_ = 0;
    std::string name_;
};

} // namespace olvo
