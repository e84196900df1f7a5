/*
 * Reads FIR coefficients from raw file bytes. The kind comes from the name's last three
 * characters: ".txt" is parsed one value a line, ".csv" first has its layout guessed by
 * DetectFirTextLayout, and ".saf" goes through ReadSafFirFile with its codes decoded. Text parsing
 * splits on the layout's separators and reads each value as the number boxes do. It stops at the
 * first failing value and reports that value's reason. Text and ".saf" values share the strict ±4
 * limit.
 */
#include "fir/FirCoefficientFile.h"

#include "channel/ChannelFileFormats.h"
#include "common/NumericText.h"
#include "dsp/FirResponse.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace olvo {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The data without the line ends and blanks at its very end: a trailing line
// end is no separator of the file's layout.
qsizetype DataLength(const QByteArray& bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && (IsLineEnd(bytes[n - 1]) || bytes[n - 1] == ' ' || bytes[n - 1] == '\t')) {
        --n;
    }
    return n;
}

bool IsSeparator(char c, FirTextLayout layout)
{
    switch (layout) {
    case FirTextLayout::OnePerLine: return IsLineEnd(c);
    case FirTextLayout::SemicolonLine: return c == ';';
    case FirTextLayout::CommaLine: return c == ',';
    case FirTextLayout::CommaRows: return c == ',' || IsLineEnd(c);
    case FirTextLayout::SemicolonRows: return c == ';' || IsLineEnd(c);
    case FirTextLayout::None: break;
    }
    return false;
}

// A value as the number boxes read it. The plain forms (most of every file)
// are read directly; ParseDouble takes the rest, so both read alike.
std::optional<double> ReadValue(const std::string& text)
{
    // Trimmed text goes to from_chars first. Text with anything left over, a non-finite value or
    // only blanks is handed whole to ParseDouble. Example: "0.25" is read directly.
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first != std::string::npos) {
        double value = 0.0;
        const char* end = text.data() + last + 1;
        const auto [stop, error] = std::from_chars(text.data() + first, end, value);
        if (error == std::errc() && stop == end && std::isfinite(value)) {
            return value;
        }
    }
    return ParseDouble(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Appends one value; a result other than Ok ends the file.
FirFileResult TakeValue(const std::string& text, std::vector<double>& taps)
{
    // The cap is checked before the value is read, so a 513th value gives TooManyTaps even when it
    // is no number.
    if (taps.size() >= static_cast<size_t>(kFirFileMaxTaps)) {
        return FirFileResult::TooManyTaps;
    }
    const std::optional<double> value = ReadValue(text);
    if (!value) {
        return FirFileResult::WrongFormat;
    }
    // The negated test also rejects NaN.
    if (!(*value > -kFirCoefficientLimit && *value < kFirCoefficientLimit)) {
        return FirFileResult::ValueOutOfRange;
    }
    taps.push_back(*value);
    return FirFileResult::Ok;
}

FirFileTaps ParseText(const QByteArray& bytes, FirTextLayout layout)
{
    FirFileTaps out;
    if (layout == FirTextLayout::None) {
        return out;
    }
    out.taps.reserve(kFirFileMaxTaps);
    const qsizetype n = DataLength(bytes);
    std::string pending;
    // Set by each separator in a run; the pending value is taken only at the next non-separator,
    // so repeated separators act as one.
    bool separated = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (IsSeparator(c, layout)) {
            separated = true;
            continue;
        }
        if (separated) {
            // A separator at the very start leaves an empty value: no number.
            if (const FirFileResult r = TakeValue(pending, out.taps); r != FirFileResult::Ok) {
                out.result = r;
                return out;
            }
            pending.clear();
            separated = false;
        }
        // A "," that does not separate in this layout becomes a decimal point. Example: "0,5" in
        // SemicolonRows is read as 0.5.
        pending.push_back(c == ',' ? '.' : c);
    }
    if (!pending.empty()) {
        if (const FirFileResult r = TakeValue(pending, out.taps); r != FirFileResult::Ok) {
            out.result = r;
            return out;
        }
    }
    // One value is no filter.
    out.result = out.taps.size() < 2 ? FirFileResult::WrongFile : FirFileResult::Ok;
    return out;
}

FirFileTaps ParseSaf(const QByteArray& bytes)
{
    FirFileTaps out;
    SafReadError error = SafReadError::None;
    const std::optional<SafFirData> data = ReadSafFirFile(bytes, &error);
    if (!data) {
        // Read errors map to results: too many taps stays TooManyTaps, a bad marker is WrongFile,
        // and everything else is WrongFormat.
        out.result = error == SafReadError::TooManyTaps ? FirFileResult::TooManyTaps
                     : error == SafReadError::BadMarker ? FirFileResult::WrongFile
                                                        : FirFileResult::WrongFormat;
        return out;
    }
    // Fewer than two taps keeps the default result, WrongFile.
    if (data->taps.size() < 2) {
        return out;
    }
    out.taps.reserve(data->taps.size());
    for (const int32_t code : data->taps) {
        // The lowest code is -4.0 itself, outside the coefficients' range as
        // in every other file kind.
        const double value = DecodeFirTapCode(code);
        if (!(value > -kFirCoefficientLimit && value < kFirCoefficientLimit)) {
            out.taps.clear();
            out.result = FirFileResult::ValueOutOfRange;
            return out;
        }
        out.taps.push_back(value);
    }
    out.marker = data->marker;
    out.result = FirFileResult::Ok;
    return out;
}

} // namespace

FirFileKind FirFileKindOf(const QString& fileName)
{
    // Only the last three characters count, in any case, so "A.TXT" and "a.txt" are both Text; the
    // dot itself is not checked.
    const QString ending = fileName.right(3).toUpper();
    if (ending == QLatin1String("TXT")) {
        return FirFileKind::Text;
    }
    if (ending == QLatin1String("CSV")) {
        return FirFileKind::Csv;
    }
    if (ending == QLatin1String("SAF")) {
        return FirFileKind::Saf;
    }
    return FirFileKind::Unknown;
}

FirTextLayout DetectFirTextLayout(const QByteArray& bytes)
{
    const qsizetype n = DataLength(bytes);
    const char* b = bytes.constData();
    // True when `mark` is followed directly by CR or LF within the data.
    auto before = [&](char mark) {
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (b[i] == mark && IsLineEnd(b[i + 1])) {
                return true;
            }
        }
        return false;
    };
    auto any = [&](auto test) {
        for (qsizetype i = 0; i < n; ++i) {
            if (test(b[i])) {
                return true;
            }
        }
        return false;
    };
    // The row layouts are tested before OnePerLine because row files also hold line ends. Example:
    // "0.1,\n0.2," has ",\n" and is CommaRows.
    if (before(',')) {
        return FirTextLayout::CommaRows;
    }
    if (before(';')) {
        return FirTextLayout::SemicolonRows;
    }
    if (any(IsLineEnd)) {
        return FirTextLayout::OnePerLine;
    }
    if (any([](char c) { return c == ';'; })) {
        return FirTextLayout::SemicolonLine;
    }
    // A single line with "." and no ";" is taken as comma separated. "0.5" alone then parses to
    // one value and ends as WrongFile.
    if (any([](char c) { return c == '.'; })) {
        return FirTextLayout::CommaLine;
    }
    return FirTextLayout::None;
}

FirFileTaps ParseFirCoefficients(const QByteArray& bytes, FirFileKind kind)
{
    // Fewer than two bytes, or an unknown kind, give the default WrongFile.
    if (kind == FirFileKind::Unknown || bytes.size() < 2) {
        return {};
    }
    switch (kind) {
    case FirFileKind::Text: return ParseText(bytes, FirTextLayout::OnePerLine);
    case FirFileKind::Csv: return ParseText(bytes, DetectFirTextLayout(bytes));
    case FirFileKind::Saf: return ParseSaf(bytes);
    case FirFileKind::Unknown: break;
    }
    return {};
}

} // namespace olvo
