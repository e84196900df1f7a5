/*
 * Reads and writes the wizard's impulse-response files as byte strings, with no file access of its
 * own. A local Reader takes little-endian integers and finite doubles and fails instead of reading
 * past the end, while Put writes the same fields back. NameCodes and NameText convert names
 * between UTF-8 and the stored 16-bit codes. ReadIrImport picks a parser by the path's extension
 * and takes the name from the file title; for ".air" files it goes through DecodeIrFile so an
 * oversized file can be reported. ExportIrFile decodes the current IR's state file and encodes it
 * again under a new name.
 */
#include "dsp/IrFiles.h"

#include "dsp/ResponseImport.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace olvo {

namespace {

// Little-endian fields of a byte string; every read checks what is left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // Take advances pos_ only after checking the length, so pos_ never passes the size and this
    // subtraction cannot wrap.
    size_t Left() const { return bytes_.size() - pos_; }

    bool I16(int16_t& v)
    {
        uint64_t u = 0;
        if (!Take(2, u))
            return false;
        // Going through uint16_t makes the two bytes a two's-complement value, so the bytes FF FF
        // read as -1.
        v = static_cast<int16_t>(static_cast<uint16_t>(u));
        return true;
    }
    bool I32(int32_t& v)
    {
        uint64_t u = 0;
        if (!Take(4, u))
            return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(u));
        return true;
    }
    // `count` finite doubles.
    bool Doubles(size_t count, std::vector<double>& out)
    {
        // Dividing avoids the overflow of count * 8, and checking the whole array first means each
        // Take in the loop succeeds. On a non-finite value, out is left resized and partly filled.
        if (count > Left() / 8)
            return false;
        out.resize(count);
        for (double& d : out) {
            uint64_t u = 0;
            Take(8, u);
            d = std::bit_cast<double>(u);
            // A NaN or infinity anywhere rejects the whole read.
            if (!std::isfinite(d))
                return false;
        }
        return true;
    }

private:
    bool Take(size_t n, uint64_t& v)
    {
        if (Left() < n)
            return false;
        v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += n;
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// The mirror of Take: the low n bytes of v, least significant first.
void Put(std::string& out, uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// UTF-8 to character codes; what lies beyond the Latin-1 range, or is no
// UTF-8, becomes '?'.
std::u16string NameCodes(std::string_view name)
{
    std::u16string codes;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            codes.push_back(c);
            ++i;
            continue;
        }
        // The lead byte sets the sequence length: 0xC0 and up two bytes, 0xE0 three, 0xF0 four. A
        // stray continuation byte (0x80..0xBF) gets length 1 and fails the ok test.
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = length > 1 && i + length <= name.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const unsigned char d = static_cast<unsigned char>(name[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and is kept, while E2 82 AC gives 0x20AC,
        // which is above 0xFF and so becomes '?'. A bad sequence advances only one byte, so the
        // next byte is examined again.
        codes.push_back(ok && cp <= 0xFF ? static_cast<char16_t>(cp) : u'?');
        i += ok ? length : 1;
    }
    return codes;
}

// The inverse of NameCodes: a code of 0x80..0xFF becomes two UTF-8 bytes (0xE9 gives C3 A9), and a
// code above 0xFF becomes '?'.
std::string NameText(std::u16string_view codes)
{
    std::string text;
    for (char16_t c : codes) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else if (c <= 0xFF) {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            text.push_back('?');
        }
    }
    return text;
}

} // namespace

IrFileKind IrFileKindOfPath(std::string_view path)
{
    // A path shorter than three characters has no tail to compare; the tail is compared after
    // Upper, so "x.Air" gives Spectrum.
    if (path.size() < 3)
        return IrFileKind::Unknown;
    const std::string tail = Upper(path.substr(path.size() - 3));
    if (tail == "TXT")
        return IrFileKind::TextTable;
    if (tail == "IRW")
        return IrFileKind::TimeSamples;
    if (tail == "AIR")
        return IrFileKind::Spectrum;
    return IrFileKind::Unknown;
}

std::optional<IrSpectrum> ParseIrTextTable(std::string_view bytes)
{
    // Input that DetectImportKind takes for an impulse response is refused here, as is input of
    // fewer than two bytes.
    if (bytes.size() < 2 || DetectImportKind(bytes) == ImportKind::ImpulseResponse)
        return std::nullopt;
    std::optional<RawResponse> raw = ParseFrequencyTable(bytes);
    if (!raw)
        return std::nullopt;
    IrSpectrum ir;
    ir.frequency = std::move(raw->frequency);
    ir.magnitude = std::move(raw->magnitudeDb);
    ir.phase = std::move(raw->phaseDeg);
    return ir;
}

std::optional<std::vector<double>> ParseIrwFile(std::string_view bytes)
{
    // Ten bytes is the smallest valid file: the four-byte bound plus one double for N = 0.
    if (bytes.size() < 10)
        return std::nullopt;
    Reader r(bytes);
    int32_t n = 0;
    std::vector<double> samples;
    // The short-circuit order range-checks n before it becomes a size_t. Bytes after the N + 1
    // samples are ignored.
    if (!r.I32(n) || n < 0 || n > kMaxIrwUpperBound || !r.Doubles(static_cast<size_t>(n) + 1, samples))
        return std::nullopt;
    return samples;
}

IrFileDecoded DecodeIrFile(std::string_view bytes)
{
    Reader r(bytes);
    // The status starts as Broken, and each early return below keeps it unless it sets another.
    IrFileDecoded read;
    int16_t format = 0;
    if (!r.I16(format))
        return read;
    // Only a readable format field other than 2 counts as WrongFormat; a file under two bytes
    // stays Broken.
    if (format != kIrFileFormat) {
        read.status = IrFileStatus::WrongFormat;
        return read;
    }
    int32_t n = 0;
    if (!r.I32(n) || n < 0)
        return read;
    if (n >= kMaxIrFilePoints) {
        // Too long only when its arrays are all there: else just a damaged file.
        if (r.Left() / 24 > static_cast<size_t>(n))
            read.status = IrFileStatus::TooManyPoints;
        return read;
    }
    IrSpectrum& ir = read.spectrum;
    const size_t points = static_cast<size_t>(n) + 1;
    // Any short or non-finite array leaves the file Broken, possibly with earlier arrays already
    // filled.
    if (!r.Doubles(points, ir.frequency) || !r.Doubles(points, ir.magnitude) || !r.Doubles(points, ir.phase))
        return read;
    int16_t length = 0;
    // The name must take exactly the rest of the file: a count of 3 needs exactly 6 bytes left,
    // and extra or missing bytes make the file Broken.
    if (!r.I16(length) || length < 0 || r.Left() != static_cast<size_t>(length) * 2)
        return read;
    read.nameCodes.resize(static_cast<size_t>(length));
    for (char16_t& c : read.nameCodes) {
        int16_t v = 0;
        // The length was checked exactly, so every read here succeeds. A code of -1 is kept as
        // 0xFFFF in nameCodes, and NameText shows it as '?'.
        r.I16(v);
        c = static_cast<char16_t>(v);
    }
    ir.name = NameText(read.nameCodes);
    read.status = IrFileStatus::Ok;
    return read;
}

std::optional<IrSpectrum> ParseIrFile(std::string_view bytes)
{
    // Every status except Ok, including WrongFormat and TooManyPoints, becomes nothing.
    IrFileDecoded read = DecodeIrFile(bytes);
    if (read.status != IrFileStatus::Ok)
        return std::nullopt;
    return std::move(read.spectrum);
}

std::optional<std::string> EncodeIrFile(const IrSpectrum& ir) { return EncodeIrFile(ir, NameCodes(ir.name)); }

std::optional<std::string> EncodeIrFile(const IrSpectrum& ir, std::u16string_view nameCodes)
{
    const size_t points = ir.frequency.size();
    // The largest file written (2^20 points, bound 2^20 - 1) still passes DecodeIrFile's check of
    // n >= kMaxIrFilePoints.
    if (points == 0 || points > static_cast<size_t>(kMaxIrFilePoints) || ir.magnitude.size() != points ||
        ir.phase.size() != points)
        return std::nullopt;
    // Cutting at 32767 keeps the count within the signed 16-bit field the reader accepts.
    const std::u16string_view codes = nameCodes.substr(0, 32767);
    std::string out;
    // 6 header bytes, 24 per point over the three arrays, 2 for the count and 2 per code.
    out.reserve(6 + points * 24 + 2 + codes.size() * 2);
    Put(out, static_cast<uint16_t>(kIrFileFormat), 2);
    Put(out, static_cast<uint32_t>(points - 1), 4);
    // The arrays are written whole, one after another, in the order DecodeIrFile reads them.
    for (const std::vector<double>* array : {&ir.frequency, &ir.magnitude, &ir.phase}) {
        for (double d : *array)
            Put(out, std::bit_cast<uint64_t>(d), 8);
    }
    Put(out, codes.size(), 2);
    for (char16_t c : codes)
        Put(out, c, 2);
    return out;
}

std::optional<std::string> IrNameFromFileTitle(std::string_view title)
{
    // "Room.air" gives "Room", and a title of exactly four characters would give an empty name, so
    // it is refused.
    if (title.size() <= 4)
        return std::nullopt;
    return std::string(title.substr(0, title.size() - 4));
}

std::optional<IrImport> ReadIrImport(std::string_view path, std::string_view fileTitle, std::string_view bytes,
                                     bool* tooManyPoints)
{
    // Cleared first, so a true value from an earlier call never carries over.
    if (tooManyPoints != nullptr)
        *tooManyPoints = false;
    std::optional<std::string> name = IrNameFromFileTitle(fileTitle);
    // The title and the byte cap are checked before the kind is known, so an oversized file is
    // never parsed.
    if (!name || bytes.size() > kMaxIrImportBytes)
        return std::nullopt;
    IrImport import;
    import.kind = IrFileKindOfPath(path);
    import.name = std::move(*name);
    std::optional<IrSpectrum> spectrum;
    switch (import.kind) {
    case IrFileKind::TextTable:
        import.filterIndex = 1;
        spectrum = ParseIrTextTable(bytes);
        break;
    // Time samples return at once: the spectrum stays empty and the name is not copied into it.
    case IrFileKind::TimeSamples: {
        import.filterIndex = 2;
        std::optional<std::vector<double>> samples = ParseIrwFile(bytes);
        if (!samples)
            return std::nullopt;
        import.samples = std::move(*samples);
        return import;
    }
    case IrFileKind::Spectrum: {
        import.filterIndex = 3;
        IrFileDecoded read = DecodeIrFile(bytes);
        if (read.status == IrFileStatus::TooManyPoints && tooManyPoints != nullptr)
            *tooManyPoints = true;
        if (read.status == IrFileStatus::Ok)
            spectrum = std::move(read.spectrum);
        break;
    }
    case IrFileKind::Unknown:
        return std::nullopt;
    }
    if (!spectrum)
        return std::nullopt;
    // The point cap applies to any spectrum, including a text table's, which has no check of its
    // own in DecodeIrFile.
    if (spectrum->frequency.size() > static_cast<size_t>(kMaxIrFilePoints)) {
        if (tooManyPoints != nullptr)
            *tooManyPoints = true;
        return std::nullopt;
    }
    import.spectrum = std::move(*spectrum);
    import.spectrum.name = import.name;
    // Any name stored inside an IR file has been replaced by the file title's name just above.
    return import;
}

std::optional<std::string> ExportIrFile(std::string_view currentIrBytes, std::string_view fileTitle)
{
    std::optional<std::string> name = IrNameFromFileTitle(fileTitle);
    // The stored name codes are dropped, and the new title goes through NameCodes, so characters
    // beyond Latin-1 become '?'.
    std::optional<IrSpectrum> ir = ParseIrFile(currentIrBytes);
    if (!name || !ir)
        return std::nullopt;
    ir->name = std::move(*name);
    return EncodeIrFile(*ir);
}

} // namespace olvo
