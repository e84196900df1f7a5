/*
 * Reads a measured response from a text file's bytes and turns it into the curves the import
 * window shows and a channel takes. Import rejects empty bytes and non-"txt" paths, then
 * DetectImportKind picks a path. An impulse response goes through ParseImpulseResponseText and
 * then ImpulseSpectrum, which runs the FFT object. A frequency table goes through
 * ParseFrequencyTable. Both paths give a RawResponse, which Reprocess passes through
 * ProcessRawResponse at the chosen smoothing width. SelectSmoothing reprocesses the stored raw
 * measurement without reading the file again.
 */
#include "dsp/ResponseImport.h"

#include "dsp/FirResponse.h"
#include "platform/Brelvor.h"
#include "platform/DspToolObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>

namespace olvo {

namespace {

constexpr double kDegreesPerRadian = 57.2957795130823;

} // namespace

std::string Upper(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

namespace {

std::string_view Trim(std::string_view s)
{
    // Only spaces and tabs are stripped; SplitImportLines has already removed CR and LF.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number with "." or "," as its decimal mark; the whole field must be one.
std::optional<double> ParseNumber(std::string_view field)
{
    std::string s(Trim(field));
    if (s.empty())
        return std::nullopt;
    // std::from_chars ignores the locale and takes only '.', so "1,5" is read as 1.5.
    std::replace(s.begin(), s.end(), ',', '.');
    // std::from_chars rejects a leading '+', so "+3" would fail without this erase.
    if (s.front() == '+')
        s.erase(0, 1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The field must be consumed whole and be finite: "12dB", "inf" and "nan" all give nothing.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::vector<std::string_view> Split(std::string_view line, char sep)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t p = line.find(sep, start);
        // Empty fields are kept: "a,,b" gives three fields, and a line without the separator gives
        // one field holding the whole line.
        out.push_back(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos)
            break;
        start = p + 1;
    }
    return out;
}

} // namespace

std::vector<std::string_view> SplitImportLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Returns as soon as the count passes the limit, with kMaxImportLines + 1 lines, so
            // callers that test size > kMaxImportLines reject the file without splitting the rest.
            if (lines.size() > kMaxImportLines)
                return lines;
            // CR LF counts as one break, not two lines.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // A last line without a break is kept; a trailing break adds no empty line.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

ImportKind DetectImportKind(std::string_view text)
{
    // Only the first line is examined; with no line break at all, npos makes it the whole text.
    const size_t end = text.find_first_of("\r\n");
    return Upper(text.substr(0, end)).find("FREQUENCY,VALUES") != std::string::npos ? ImportKind::ImpulseResponse
                                                                                   : ImportKind::FrequencyTable;
}

std::optional<ImpulseText> ParseImpulseResponseText(std::string_view text)
{
    const std::vector<std::string_view> lines = SplitImportLines(text);
    if (lines.size() > kMaxImportLines)
        return std::nullopt;
    // Empty lines may only follow the last sample.
    size_t last = lines.size();
    // Stops at 1 so the header line is never counted; only trailing blank lines are dropped. A
    // blank line between samples splits into a single field and fails below.
    while (last > 1 && Trim(lines[last - 1]).empty())
        --last;
    // Needs the header and at least two samples, because the step comes from the first two times.
    if (last < 3)
        return std::nullopt;
    const size_t count = last - 1;
    if (count > static_cast<size_t>(kMaxImpulseSamples))
        return std::nullopt;
    ImpulseText ir;
    ir.samples.reserve(count);
    double t1 = 0.0, t2 = 0.0;
    for (size_t i = 1; i < last; ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], ',');
        std::optional<double> t, v;
        if (fields.size() >= 2) {
            t = ParseNumber(fields[0]);
            v = ParseNumber(fields[1]);
        }
        if (!t || !v)
            return std::nullopt;
        // Only the first two times are read; later times are not checked against the step.
        if (i == 1)
            t1 = *t;
        if (i == 2)
            t2 = *t;
        ir.samples.push_back(*v);
    }
    const double step = t2 - t1;
    // Written as !(step > 0) so a NaN step fails too, as well as equal or falling times.
    if (!(step > 0.0))
        return std::nullopt;
    // Times are in ms, so a step of 0.125 ms gives 1000 / 0.125 = 8000 Hz.
    ir.rate = std::nearbyint(1000.0 / step);
    if (!(ir.rate >= kMinImportRate && ir.rate <= kMaxImportRate))
        return std::nullopt;
    return ir;
}

std::optional<RawResponse> ImpulseSpectrum(const ImpulseText& ir, DspToolObject& fft)
{
    if (ir.samples.size() < 2 || ir.samples.size() > static_cast<size_t>(kMaxImpulseSamples))
        return std::nullopt;
    const int32_t peak = FindPeakIndex(ir.samples);
    // The power of two above the upper bound.
    const int upper = static_cast<int>(ir.samples.size()) - 1;
    // The smallest power of two that holds every sample: 1000 samples give 1024, and 1024 samples
    // also give 1024.
    int length = 1;
    while (length <= upper)
        length *= 2;
    const double ownRate = fft.SampleRateHz();
    if (ir.rate != ownRate)
        fft.SetSampleRateHz(ir.rate);
    const int result = fft.ComputeFft(ir.samples, length, ir.rate);
    // The object's own rate is put back before the result is checked, so a failed FFT also leaves
    // it restored.
    fft.SetSampleRateHz(ownRate);
    if (result != 0)
        return std::nullopt;
    RawResponse raw;
    raw.frequency = fft.FftFrequencies();
    raw.magnitudeDb = fft.FftMagnitude();
    const std::vector<double>& wrapped = fft.FftPhase();
    std::vector<double> u(wrapped.size());
    fdUnwrapPhase(wrapped, u);
    // Adding frequency × -k cancels the linear phase of a delay of `peak` samples. For example,
    // peak 48 at 48000 Hz gives k = -0.002π, so 2π is added at 1000 Hz.
    const double k = -(peak / (ir.rate * 0.5)) * kFilterPi;
    for (size_t i = 0; i < u.size(); ++i)
        u[i] -= raw.frequency[i] * k;
    raw.phaseDeg.resize(u.size());
    fdWrapPhase(u, raw.phaseDeg);
    for (double& p : raw.phaseDeg)
        p *= kDegreesPerRadian;
    return raw;
}

std::optional<RawResponse> ParseFrequencyTable(std::string_view text)
{
    const std::vector<std::string_view> lines = SplitImportLines(text);
    if (lines.size() > kMaxImportLines || lines.size() < 3)
        return std::nullopt;
    RawResponse raw;
    // The starting values stand in for any field of the first data line that is not a number.
    double f = 0.1, m = 0.0, p = 0.0, q = 1.0;
    for (size_t i = 2; i < lines.size(); ++i) {
        // Blank lines are skipped here, unlike in the impulse path.
        if (Trim(lines[i]).empty())
            continue;
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        // value_or carries the field of the line above, so a line whose fields all fail repeats
        // the previous point.
        if (fields.size() > 0) f = ParseNumber(fields[0]).value_or(f);
        if (fields.size() > 1) m = ParseNumber(fields[1]).value_or(m);
        if (fields.size() > 2) p = ParseNumber(fields[2]).value_or(p);
        if (fields.size() > 3) q = ParseNumber(fields[3]).value_or(q);
        raw.frequency.push_back(f);
        raw.magnitudeDb.push_back(m);
        raw.phaseDeg.push_back(p);
        raw.fourth.push_back(q);
    }
    if (raw.frequency.empty())
        return std::nullopt;
    return raw;
}

namespace {

// Linear interpolation of (x, y) at xi; x ascending; ends held.
void Interpolate(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& out)
{
    size_t j = 0;
    // j is kept across iterations because the import frequencies rise, so the walk over x is a
    // single pass. The caller sorts x and makes sure it is not empty.
    for (int i = 0; i < kImportPoints; ++i) {
        const double f = ImportFrequency(i);
        if (f <= x.front()) {
            out[i] = y.front();
            continue;
        }
        if (f >= x.back()) {
            out[i] = y.back();
            continue;
        }
        while (j + 1 < x.size() && x[j + 1] < f)
            ++j;
        const double span = x[j + 1] - x[j];
        // Equal neighbouring frequencies give span 0; the earlier value is used instead of
        // dividing by zero.
        const double t = span > 0.0 ? (f - x[j]) / span : 0.0;
        out[i] = y[j] + t * (y[j + 1] - y[j]);
    }
}

} // namespace

ProcessedResponse ProcessRawResponse(const RawResponse& raw, double octaves)
{
    // Sort the measurement by frequency; a table need not be in order.
    std::vector<size_t> order(raw.frequency.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort keeps duplicate frequencies in file order, which decides which value
    // interpolation meets first.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return raw.frequency[a] < raw.frequency[b]; });
    std::vector<double> f, m, p;
    for (size_t i : order) {
        f.push_back(raw.frequency[i]);
        m.push_back(raw.magnitudeDb[i]);
        p.push_back(raw.phaseDeg[i] / kDegreesPerRadian);
    }
    std::vector<double> unwrapped(p.size());
    // The phase is unwrapped on the sorted measurement before interpolating, so no interpolated
    // point falls across a ±π jump.
    fdUnwrapPhase(p, unwrapped);

    std::vector<double> magDb(kImportPoints), phase(kImportPoints);
    // An empty measurement leaves both curves at zero.
    if (!f.empty()) {
        Interpolate(f, m, magDb);
        Interpolate(f, unwrapped, phase);
    }
    // Smoothing over fractional octaves: power average of the magnitude and
    // plain average of the unwrapped phase, with running sums.
    std::vector<double> power(kImportPoints);
    for (int i = 0; i < kImportPoints; ++i)
        power[i] = std::pow(10.0, magDb[i] / 10.0);
    // Prefix sums with a leading zero: the sum over points lo..hi is sum[hi+1] - sum[lo], so each
    // window costs O(1).
    std::vector<double> sumPower(kImportPoints + 1, 0.0), sumPhase(kImportPoints + 1, 0.0);
    for (int i = 0; i < kImportPoints; ++i) {
        sumPower[i + 1] = sumPower[i] + power[i];
        sumPhase[i + 1] = sumPhase[i] + phase[i];
    }
    std::vector<double> smoothMag(magDb), smoothPhase(phase);
    if (octaves > 0.0) {
        // The window runs from fi/half to fi·half, `octaves` octaves wide. For 0.33 octave, half ≈
        // 1.121, so at 1000 Hz it covers about 892..1121 Hz.
        const double half = std::pow(2.0, octaves * 0.5);
        // Point 0 (0 Hz) and the points outside 20 Hz..20 kHz keep their unsmoothed values.
        for (int i = 1; i < kImportPoints; ++i) {
            const double fi = ImportFrequency(i);
            if (fi < 20.0 || fi > 20000.0)
                continue;
            const int lo = std::max(1, static_cast<int>(std::floor(fi / half / kAxisStepHz)));
            const int hi = std::min(kImportPoints - 1, static_cast<int>(std::ceil(fi * half / kAxisStepHz)));
            const double n = hi - lo + 1;
            // The mean power is floored at 1e-20 (-200 dB), so log10 stays finite.
            smoothMag[i] = 10.0 * std::log10(std::max((sumPower[hi + 1] - sumPower[lo]) / n, 1e-20));
            smoothPhase[i] = (sumPhase[hi + 1] - sumPhase[lo]) / n;
        }
    }
    ProcessedResponse out;
    out.displayMagnitudeDb = smoothMag;
    out.displayPhaseDeg.resize(kImportPoints);
    // The display phase is wrapped and in degrees; the channel phase below stays unwrapped, in
    // radians.
    fdWrapPhase(smoothPhase, out.displayPhaseDeg);
    for (double& v : out.displayPhaseDeg)
        v *= kDegreesPerRadian;
    out.channelMagnitudeDb.resize(kCurvePoints);
    out.channelPhase.resize(kCurvePoints);
    // Channels take only the first kCurvePoints points, as floats.
    for (int i = 0; i < kCurvePoints; ++i) {
        out.channelMagnitudeDb[i] = static_cast<float>(smoothMag[i]);
        out.channelPhase[i] = static_cast<float>(smoothPhase[i]);
    }
    return out;
}

} // namespace olvo

namespace olvo {

ResponseImportResult ResponseImportState::Import(std::string_view bytes, const std::string& path,
                                                 const std::string& title, DspToolObject& fft)
{
    // Empty bytes are reported as Empty before any format check.
    if (bytes.empty())
        return ResponseImportResult::Empty;
    // Only the last three characters of the path are compared, in any case.
    if (path.size() < 3 || Upper(std::string_view(path).substr(path.size() - 3)) != "TXT" || bytes.size() < 2)
        return ResponseImportResult::WrongFormat;
    std::optional<RawResponse> raw;
    int filterIndex = 0;
    if (DetectImportKind(bytes) == ImportKind::ImpulseResponse) {
        const std::optional<ImpulseText> ir = ParseImpulseResponseText(bytes);
        if (ir)
            raw = ImpulseSpectrum(*ir, fft);
        filterIndex = 2;
    } else {
        raw = ParseFrequencyTable(bytes);
        filterIndex = 1;
    }
    if (!raw)
        return ResponseImportResult::WrongFormat;
    // Members change only after a successful parse, so a failed import keeps the previous
    // measurement and its processing.
    raw_ = std::move(*raw);
    present_ = true;
    filterIndex_ = filterIndex;
    name_ = title;
    Reprocess();
    return ResponseImportResult::Imported;
}

bool ResponseImportState::SelectSmoothing(int choice)
{
    // Choosing the current setting again returns false and recomputes nothing.
    if (choice == smoothing_ || choice < 0 || choice >= static_cast<int>(kSmoothingWidths.size()))
        return false;
    smoothing_ = choice;
    Reprocess();
    return true;
}

void ResponseImportState::Reprocess()
{
    if (present_)
        processed_ = ProcessRawResponse(raw_, kSmoothingWidths[static_cast<size_t>(smoothing_)]);
}

} // namespace olvo
