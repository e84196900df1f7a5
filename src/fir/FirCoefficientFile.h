#pragma once
// FIR coefficient files as both FIR windows read them: ".txt" (one value a
// line), ".csv" (five layouts, told apart by their separators) and the
// program's own ".saf". Bytes in, taps or the reason of the refusal out; the
// open dialog, the name check and the messages are FirImport's.

#include <QByteArray>
#include <QString>

#include <vector>

namespace olvo {

constexpr int kFirFileMaxTaps = 512;
// Every value must lie strictly inside this: the device's taps hold -4 .. 4.
constexpr double kFirCoefficientLimit = 4.0;

// Told by the last three characters of the file name, in any case.
enum class FirFileKind { Unknown, Text, Csv, Saf };
FirFileKind FirFileKindOf(const QString& fileName);

// The layouts of a text file. A ".txt" file is always read one value a line.
enum class FirTextLayout {
    None,            // no separator found: not a coefficient file
    OnePerLine,      // CR and LF separate
    SemicolonLine,   // one line, ";" separated
    CommaLine,       // one line, "," separated (decimals then need ".")
    CommaRows,       // rows whose values each end in ","
    SemicolonRows,   // rows whose values each end in ";"
};

// Decided on the whole file, line ends at its very end left aside; the first
// of these that the file holds decides: a "," right before a line end, a ";"
// right before a line end, any line end, any ";", any ".".
FirTextLayout DetectFirTextLayout(const QByteArray& bytes);

enum class FirFileResult {
    Ok,
    WrongFile,         // not a coefficient file: kind, size, layout, marker, fewer than two taps
    ValueOutOfRange,   // a value at or beyond +-4
    TooManyTaps,       // more than 512
    WrongFormat,       // a value that is no number, a damaged ".saf"
};

struct FirFileTaps {
    FirFileResult result = FirFileResult::WrongFile;
    std::vector<double> taps;   // complete only when result is Ok
    char marker = 0;            // ".saf": 'A' imported, 'S' otherwise
};

// Values are separated as the layout says; repeated separators act as one;
// the last value counts whether or not a separator follows it. Either
// decimal mark is read, except "," in the layouts it separates.
FirFileTaps ParseFirCoefficients(const QByteArray& bytes, FirFileKind kind);

} // namespace olvo
