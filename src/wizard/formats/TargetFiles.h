#pragma once
// Target and post-EQ preset files: one reader and the writers, as plain
// code over the file's bytes with the decimal separator as a parameter,
// what a file read applies to the work state's tables and objects, and the
// presets' names and paths.
//
// A target file: "TC", a kind line, one "start stop slope" row per segment,
// an empty line, "EQ", one "frequency Q gain" row per band in use, an empty
// line; a post-EQ file: "EQ", the band rows, an empty line. Lines end in
// CR LF; a reader also ends a line at a lone CR. A file read is applied only
// once it was read whole: a refused file changes nothing.

#include "aeq/AeqParamObjects.h"
#include "aeq/GridRowTable.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvo::wizard {

enum class PresetKind { Target, PostEq };

// One accepted row: its three field texts as read (the decimal separator
// already the user's).
struct PresetFileRow {
    std::string field1, field2, field3;
};

// What a file held, rows beyond the tables already dropped.
struct PresetFileContent {
    // The kind the file gave (a kind line before the first segment row);
    // nothing: the kind the reader started from stands.
    std::optional<int16_t> kind;
    std::vector<PresetFileRow> segments;  // at most 40: start, stop, slope
    std::vector<PresetFileRow> peq;       // at most 10: frequency, Q, gain
};

// Reads a whole file; nothing when it is refused (a first line that is not
// "TC" or "EQ", a row with a field that is no number or out of range).
// `decimalSeparator`: the user's, '.' or ','.
std::optional<PresetFileContent> ReadPresetFile(std::string_view bytes, PresetKind kind, char decimalSeparator);

// The writers: numbers in the general form (up to 15 significant digits,
// the given separator). A target writes its segment arrays and the bands of
// the rows in use of its PEQ table; the post EQ its bands likewise.
std::string WriteTargetFile(const aeq::Target& target, const aeq::GridRowTable& peqRows, int kindLine,
                            char decimalSeparator);
std::string WritePostEqFile(const aeq::PostEq& postEq, const aeq::GridRowTable& peqRows, char decimalSeparator);

// A number as the writers and the grids write it.
std::string GeneralNumber(double value, char decimalSeparator);

// What a target file applies: the segment rows and arrays, the PEQ rows and
// bands (the bands of the rows beyond the file's at 0 dB, every band on).
struct AppliedTarget {
    aeq::GridRowTable segRows;
    aeq::GridRowTable peqRows;
    std::vector<double> starts, stops, slopes;
    std::vector<aeq::PeqBand> bands;  // ten
};
AppliedTarget ApplyTargetFile(const PresetFileContent& content, const std::vector<aeq::PeqBand>& bands,
                              char decimalSeparator);
// The post EQ's PEQ rows and bands from a post-EQ file.
struct AppliedPostEq {
    aeq::GridRowTable peqRows;
    std::vector<aeq::PeqBand> bands;
};
AppliedPostEq ApplyPostEqFile(const PresetFileContent& content, const std::vector<aeq::PeqBand>& bands,
                              char decimalSeparator);

// ---- presets on disk ----

// The folders below the auto-EQ folder: "Target" and "Post Target".
QString PresetFolder(const QString& aeqFolder, PresetKind kind);
// The list of a kind: the built-in entries ("FLAT", "AUTO" for targets;
// "FLAT" for post EQs), then the visible "*.txt" files without extension.
std::vector<std::string> ListPresetNames(const QString& aeqFolder, PresetKind kind);
// The file of a preset name (already allowed): "<name>.txt", or the listed
// file of that name whose extension has other letters.
QString PresetPath(const QString& aeqFolder, PresetKind kind, const QString& name);

} // namespace olvo::wizard
