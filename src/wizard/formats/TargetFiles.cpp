/*
 * Reads and writes the wizard's plain-text target and post-target preset files. Each holds a TC or
 * EQ header, an optional kind line and rows of start, stop and slope, then, after a blank line, an
 * EQ section of frequency, Q and gain rows. ReadPresetFile splits the bytes into lines and checks
 * every row, refusing the whole file on any bad one and keeping the raw text fields.
 * ApplyTargetFile and ApplyPostEqFile then turn those fields into numbers, grid rows and PEQ
 * bands. The writers emit the same layout with CR LF line ends, and the folder helpers find preset
 * files by name.
 */
#include "wizard/formats/TargetFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace olvo::wizard {

namespace {

constexpr size_t kMaxSegmentRows = aeq::kMaxTargetSegments;
constexpr size_t kMaxPeqRows = aeq::kPeqBandCount;

enum class Section { Tc, Eq, Ignore };

// Lines end at CR LF or at a lone CR; a lone LF stays in its line.
std::vector<std::string_view> Lines(std::string_view bytes)
{
    // For example "TC\r\n1\rx" gives "TC", "1" and "x"; a final CR ends the last line without
    // adding an empty one, and empty input gives no lines.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t cr = bytes.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, cr - start));
        start = cr + 1;
        if (start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

std::string TrimSpaces(std::string_view s)
{
    // Only spaces are trimmed; tabs stay, and a line of spaces becomes empty.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

bool Separator(char c) { return c == ' ' || c == '\t'; }

// Field 1 up to the first separator, field 2 up to the next, field 3 every
// other character but separators. A missing separator leaves the later
// fields empty, so a short row is never taken for numbers.
PresetFileRow Fields(const std::string& line)
{
    // For "100 2000 3 5" the fields are "100", "2000" and "35". Two separators in a row leave
    // field 2 empty, so "100  2000" puts 2000 in field 3.
    PresetFileRow r;
    size_t i = 0;
    while (i < line.size() && !Separator(line[i])) {
        r.field1 += line[i++];
    }
    if (i >= line.size()) {
        return r;
    }
    ++i;
    while (i < line.size() && !Separator(line[i])) {
        r.field2 += line[i++];
    }
    for (; i < line.size(); ++i) {
        if (!Separator(line[i])) {
            r.field3 += line[i];
        }
    }
    return r;
}

// The user's number conversion: an optional sign, digits with one decimal
// separator (the given one), an optional exponent; nothing else.
std::optional<double> Number(const std::string& text, char separator)
{
    std::string s;
    size_t i = 0;
    // The text is rebuilt with '.' because from_chars reads only '.': with ',' as separator
    // "-1,5e2" becomes "-1.5e2", which is -150. A second separator, a trailing letter or an
    // exponent without digits makes the whole text invalid.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        s += text[i++];
    }
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            s += c;
        } else if (c == separator && !point) {
            point = true;
            s += '.';
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            s += text[i++];
        }
        bool expDigits = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            expDigits = true;
            s += text[i];
        }
        if (!expDigits) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // from_chars accepts no leading '+', so it is dropped.
    if (s.front() == '+') {
        s.erase(0, 1);
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// Bounds are inclusive, and a missing number counts as out of range.
bool Within(const std::optional<double>& v, double low, double high) { return v && *v >= low && *v <= high; }

double NumberOr0(const std::string& text, char separator) { return Number(text, separator).value_or(0.0); }

std::vector<aeq::PeqBand> TenBands(const std::vector<aeq::PeqBand>& bands)
{
    // The given bands, padded with default bands or cut to kPeqBandCount.
    std::vector<aeq::PeqBand> out = bands;
    out.resize(aeq::kPeqBandCount);
    return out;
}

// The PEQ rows of a file into a table and its bands; the bands beyond at
// 0 dB, every band on.
void ApplyPeq(const std::vector<PresetFileRow>& peq, aeq::GridRowTable& rows, std::vector<aeq::PeqBand>& bands,
              char separator)
{
    // The table is reset first, so grid rows of an earlier preset vanish; LastItem ends at the
    // file's last row, and bands past the file's rows keep their frequency, Q and type.
    rows = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
    for (size_t i = 0; i < bands.size(); ++i) {
        if (i < peq.size()) {
            const PresetFileRow& r = peq[i];
            aeq::PeqBand& b = bands[i];
            b.BandType = 0;
            b.BandFreq = NumberOr0(r.field1, separator);
            b.BandQ = NumberOr0(r.field2, separator);
            b.BandGain = NumberOr0(r.field3, separator);
            b.BandOn = true;
            // The grids' order: frequency, gain, Q.
            rows.Rows[i] = aeq::GridRow{r.field1, r.field3, r.field2, true, true, false};
            rows.LastItem = static_cast<int16_t>(i);
        } else {
            bands[i].BandGain = 0.0;
            bands[i].BandOn = true;
        }
    }
}

} // namespace

std::optional<PresetFileContent> ReadPresetFile(std::string_view bytes, PresetKind kind, char decimalSeparator)
{
    // Any separator other than ',' is taken as '.'.
    const char sep = decimalSeparator == ',' ? ',' : '.';
    PresetFileContent out;
    bool headerPending = true;
    Section section = Section::Tc;
    size_t segmentsAccepted = 0;
    for (std::string_view raw : Lines(bytes)) {
        // The first line must read TC or EQ in any letter case, or the file is refused; an input
        // with no lines returns empty content.
        if (headerPending) {
            std::string h = TrimSpaces(raw);
            std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::toupper(c); });
            if (h == "TC") {
                section = Section::Tc;
            } else if (h == "EQ") {
                section = Section::Eq;
            } else {
                return std::nullopt;
            }
            headerPending = false;
            continue;
        }
        std::string line = TrimSpaces(raw);
        // Both separators are accepted: every '.' or ',' is rewritten to the chosen one, so with
        // '.' the row "1,5 2 3" reads 1.5 first.
        for (char& c : line) {
            if (sep != '.' && c == '.') {
                c = ',';
            } else if (sep == '.' && c == ',') {
                c = '.';
            }
        }
        // Unlike the header, a later EQ marker must be upper case and alone on its line after
        // trimming.
        if (line == "EQ") {
            section = Section::Eq;
            continue;
        }
        // A blank line ends the current section, and rows are skipped until an EQ line; the
        // writers separate segments from bands this way.
        if (line.empty()) {
            section = Section::Ignore;
            continue;
        }
        // A lone 0, 1 or 2 before the first accepted segment is the target's kind line, taken even
        // inside an ignored section; after a segment it is read as an ordinary row.
        if (kind == PresetKind::Target && segmentsAccepted == 0 && (line == "0" || line == "1" || line == "2")) {
            out.kind = static_cast<int16_t>(line[0] - '0');
            continue;
        }
        if (section == Section::Ignore) {
            continue;
        }
        const PresetFileRow r = Fields(line);
        if (section == Section::Tc) {
            if (kind == PresetKind::Target) {
                const std::optional<double> start = Number(r.field1, sep);
                // A segment needs a start from -1 to 24000 Hz, a stop from that start up to 24000,
                // and any slope. *start is read only after Within has found it present.
                if (!Within(start, -1.0, 24000.0) || !Within(Number(r.field2, sep), *start, 24000.0) ||
                    !Number(r.field3, sep)) {
                    return std::nullopt;
                }
            } else {
                // Checked but never applied: the start and the rest of the
                // line as one number.
                const size_t first = line.find_first_of(" \t");
                std::string rest;
                if (first != std::string::npos) {
                    for (size_t i = first + 1; i < line.size(); ++i) {
                        if (!Separator(line[i])) {
                            rest += line[i];
                        }
                    }
                }
                if (!Within(Number(r.field1, sep), 0.0, 24000.0) || !Number(rest, sep)) {
                    return std::nullopt;
                }
            }
            ++segmentsAccepted;
            // Rows past kMaxSegmentRows are still checked, so a bad one refuses the file, but are
            // not kept; post-target segments are never kept.
            if (kind == PresetKind::Target && out.segments.size() < kMaxSegmentRows) {
                out.segments.push_back(r);
            }
        } else {
            // A band needs 20 to 20000 Hz, Q from 0.1 to 20 and a gain from -15 to 15 dB, bounds
            // included; rows past kMaxPeqRows are checked but dropped.
            if (!Within(Number(r.field1, sep), 20.0, 20000.0) || !Within(Number(r.field2, sep), 0.1, 20.0) ||
                !Within(Number(r.field3, sep), -15.0, 15.0)) {
                return std::nullopt;
            }
            if (out.peq.size() < kMaxPeqRows) {
                out.peq.push_back(r);
            }
        }
    }
    return out;
}

std::string GeneralNumber(double value, char decimalSeparator)
{
    char buffer[64];
    // %.15g keeps up to 15 significant digits, so 0.1 is written "0.1" and 1e20 "1e+20"; the test
    // turns -0.0 into 0, so "-0" is never written.
    std::snprintf(buffer, sizeof buffer, "%.15g", value == 0.0 ? 0.0 : value);
    std::string s(buffer);
    if (decimalSeparator == ',') {
        std::replace(s.begin(), s.end(), '.', ',');
    }
    return s;
}

namespace {

// One "frequency Q gain" line per band whose row is in use.
std::string PeqLines(const std::vector<aeq::PeqBand>& bands, const aeq::GridRowTable& peqRows, char separator)
{
    std::string out;
    for (size_t i = 0; i < peqRows.Rows.size() && i < bands.size() && i < kMaxPeqRows; ++i) {
        const aeq::GridRow& r = peqRows.Rows[i];
        // Only rows both added and enabled are written, in the file's order of frequency, Q, gain;
        // a disabled band is left out rather than written as off.
        if (r.RowAdded && r.RowEnabled) {
            const aeq::PeqBand& b = bands[i];
            out += GeneralNumber(b.BandFreq, separator) + " " + GeneralNumber(b.BandQ, separator) + " " +
                   GeneralNumber(b.BandGain, separator) + "\r\n";
        }
    }
    return out;
}

} // namespace

std::string WriteTargetFile(const aeq::Target& target, const aeq::GridRowTable& peqRows, int kindLine,
                            char decimalSeparator)
{
    const auto n = [decimalSeparator](double v) { return GeneralNumber(v, decimalSeparator); };
    // The layout is TC, the kind line, one row per segment, a blank line that the reader skips
    // past to EQ, the band rows and a final blank line.
    std::string out = "TC\r\n" + std::to_string(kindLine) + "\r\n";
    // Segment rows stop at the shortest of the three arrays and at kMaxSegmentRows, so each index
    // used exists in all three.
    const size_t count = std::min({target.SegmentStarts.size(), target.SegmentStops.size(),
                                   target.SegmentSlopes.size(), kMaxSegmentRows});
    for (size_t i = 0; i < count; ++i) {
        out += n(target.SegmentStarts[i]) + " " + n(target.SegmentStops[i]) + " " + n(target.SegmentSlopes[i]) + "\r\n";
    }
    out += "\r\nEQ\r\n" + PeqLines(target.Bands, peqRows, decimalSeparator) + "\r\n";
    return out;
}

std::string WritePostEqFile(const aeq::PostEq& postEq, const aeq::GridRowTable& peqRows, char decimalSeparator)
{
    return "EQ\r\n" + PeqLines(postEq.Bands, peqRows, decimalSeparator) + "\r\n";
}

AppliedTarget ApplyTargetFile(const PresetFileContent& content, const std::vector<aeq::PeqBand>& bands,
                              char decimalSeparator)
{
    AppliedTarget a;
    a.segRows = aeq::GridRowTable::Empty(aeq::kTargetSegMaxItem);
    // The placeholder row is marked added with empty text fields; -1 is also the lowest start the
    // reader accepts.
    if (content.segments.empty()) {
        // One empty row to fill in; the engine gets "no segment".
        a.starts = {-1.0};
        a.stops = {0.0};
        a.slopes = {0.0};
        a.segRows.Rows[0].RowAdded = true;
        a.segRows.LastItem = 0;
    } else {
        // Values are converted with the caller's separator; a field that does not parse, which the
        // reader would have refused, becomes 0.
        for (size_t i = 0; i < content.segments.size() && i < a.segRows.Rows.size(); ++i) {
            const PresetFileRow& r = content.segments[i];
            a.starts.push_back(NumberOr0(r.field1, decimalSeparator));
            a.stops.push_back(NumberOr0(r.field2, decimalSeparator));
            a.slopes.push_back(NumberOr0(r.field3, decimalSeparator));
            a.segRows.Rows[i] = aeq::GridRow{r.field1, r.field2, r.field3, true, true, false};
            a.segRows.LastItem = static_cast<int16_t>(i);
        }
    }
    a.bands = TenBands(bands);
    ApplyPeq(content.peq, a.peqRows, a.bands, decimalSeparator);
    return a;
}

AppliedPostEq ApplyPostEqFile(const PresetFileContent& content, const std::vector<aeq::PeqBand>& bands,
                              char decimalSeparator)
{
    AppliedPostEq a;
    // A post-target file has no segments, so only its bands are applied.
    a.bands = TenBands(bands);
    ApplyPeq(content.peq, a.peqRows, a.bands, decimalSeparator);
    return a;
}

QString PresetFolder(const QString& aeqFolder, PresetKind kind)
{
    return aeqFolder + (kind == PresetKind::Target ? QStringLiteral("/Target") : QStringLiteral("/Post Target"));
}

std::vector<std::string> ListPresetNames(const QString& aeqFolder, PresetKind kind)
{
    // The built-in names come first and need no file; file names follow sorted, without their
    // four-character extension.
    std::vector<std::string> names = kind == PresetKind::Target ? std::vector<std::string>{"FLAT", "AUTO"}
                                                                : std::vector<std::string>{"FLAT"};
    // Hidden and system entries and folders are not listed.
    const QStringList files =
        QDir(PresetFolder(aeqFolder, kind)).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        if (!f.startsWith(QLatin1Char('.'))) {
            names.push_back(f.left(f.size() - 4).toStdString());
        }
    }
    return names;
}

QString PresetPath(const QString& aeqFolder, PresetKind kind, const QString& name)
{
    const QString folder = PresetFolder(aeqFolder, kind);
    // The name is trimmed before matching, and when no file matches, the exact path is returned
    // even though no such file exists.
    const QString path = folder + QLatin1Char('/') + name.trimmed() + QStringLiteral(".txt");
    if (QFileInfo::exists(path)) {
        return path;
    }
    // A listed file whose extension is written in other letters.
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        if (f.left(f.size() - 4) == name.trimmed()) {
            return folder + QLatin1Char('/') + f;
        }
    }
    return path;
}

} // namespace olvo::wizard
