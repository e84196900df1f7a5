/*
 * Checks reading, writing and importing measured responses. It covers the binary IR spectrum file
 * with its point limit, the time-sample file, tab-separated text tables and the import that picks
 * a format by the file's extension. Test files are assembled byte by byte with a small
 * little-endian writer. Round trips, truncations, NaNs and oversized counts show which inputs are
 * kept and which are refused.
 */
#include "dsp/IrFiles.h"
#include "dsp/ResponseImport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace olvo {
namespace {

// Little-endian fields, for hand-made files.
struct Bytes {
    std::string s;
    // Each field is written low byte first, n bytes wide; the doubles go in as their raw bit
    // pattern.
    Bytes& I16(int16_t v) { return Put(static_cast<uint16_t>(v), 2); }
    Bytes& I32(int32_t v) { return Put(static_cast<uint32_t>(v), 4); }
    Bytes& F64(double v) { return Put(std::bit_cast<uint64_t>(v), 8); }
    Bytes& Put(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

// An IR file of two points with the name "Ab".
Bytes TwoPointIrFile(int16_t format = 2)
{
    Bytes b;
    // The layout is a 16-bit format, a 32-bit count that is the number of points minus one, then
    // frequency, magnitude and phase arrays of doubles. A 16-bit name length and 16-bit characters
    // follow.
    b.I16(format).I32(1).F64(100).F64(200).F64(-3).F64(-6).F64(45).F64(90).I16(2).I16('A').I16('b');
    return b;
}

TEST(IrFile, ReadsAHandMadeFileAndWritesTheSameBytes)
{
    const Bytes file = TwoPointIrFile();
    const auto ir = ParseIrFile(file.s);
    ASSERT_TRUE(ir);
    EXPECT_EQ(ir->frequency, (std::vector<double>{100, 200}));
    EXPECT_EQ(ir->magnitude, (std::vector<double>{-3, -6}));
    EXPECT_EQ(ir->phase, (std::vector<double>{45, 90}));
    EXPECT_EQ(ir->name, "Ab");
    // Encoding the parsed spectrum must give back the very same bytes.
    EXPECT_EQ(EncodeIrFile(*ir), file.s);
}

TEST(IrFile, TheDefaultIrHasItsDocumentedLength)
{
    IrSpectrum ir;
    for (int i = 0; i <= 6000; ++i)
        ir.frequency.push_back(4.0 * i);
    ir.magnitude.assign(6001, 0.0);
    ir.phase.assign(6001, 0.0);
    ir.name = "Default";
    const auto bytes = EncodeIrFile(ir);
    ASSERT_TRUE(bytes);
    // 2 + 4 header bytes, three arrays of 6001 doubles, a 2-byte name length and 7 two-byte
    // characters for "Default".
    EXPECT_EQ(bytes->size(), 2u + 4 + 3 * 6001 * 8 + 2 + 7 * 2);
}

TEST(IrFile, NamesKeepTheirLatinCharactersOnly)
{
    IrSpectrum ir{{1}, {2}, {3}, "Sala \xC3\xA9 \xE2\x82\xAC"};   // "Sala é €"
    const auto back = ParseIrFile(*EncodeIrFile(ir));
    ASSERT_TRUE(back);
    // é survives the 16-bit name field and comes back as UTF-8, while € does not and becomes "?".
    EXPECT_EQ(back->name, "Sala \xC3\xA9 ?");
    EXPECT_FALSE(EncodeIrFile(IrSpectrum{{1, 2}, {2}, {3}, "x"}));   // arrays of different lengths
    EXPECT_FALSE(EncodeIrFile(IrSpectrum{}));
}

TEST(IrFile, DamagedFilesAreRefused)
{
    struct Case { const char* name; std::string bytes; };
    const std::string good = TwoPointIrFile().s;
    Bytes nan;
    nan.I16(2).I32(0).F64(100).F64(std::numeric_limits<double>::quiet_NaN()).F64(0).I16(0);
    Bytes huge;
    huge.I16(2).I32(kMaxIrFilePoints).F64(1);
    Bytes negative;
    // A stored count of -1 is refused rather than read as an empty spectrum.
    negative.I16(2).I32(-1).I16(0);
    const Case cases[] = {
        {"format 1", TwoPointIrFile(1).s},
        {"empty", ""},
        {"arrays cut short", good.substr(0, 30)},
        {"name cut short", good.substr(0, good.size() - 1)},
        {"bytes after the name", good + "x"},
        {"a magnitude that is no number", nan.s},
        {"a count beyond the cap", huge.s},
        {"a negative count", negative.s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseIrFile(c.bytes));
    }
}

// An IR file of `points` points (all values 0, no name), cut to `keep` bytes
// when given.
std::string IrFileOfPoints(size_t points, size_t keep = std::string::npos)
{
    Bytes b;
    b.I16(2).I32(static_cast<int32_t>(points - 1));
    // Each point takes 24 bytes, three doubles, all zero; a 0 name length follows, and keep cuts
    // the file.
    b.s.append(points * 24, '\0');
    b.I16(0);
    return b.s.substr(0, keep);
}

// One limit for an IR's length, 2^20 points, at the read, the write and the
// import; a file that claims more without holding it is only damaged.
TEST(IrFile, OneLimitOfTwoToTheTwentyPointsForEveryReadAndWrite)
{
    // The cut file holds the header and exactly limit points but not the extra point or the name.
    // It is therefore Broken, not TooManyPoints.
    const size_t limit = size_t{1} << 20;
    struct Case {
        const char* name;
        size_t points;
        size_t keep;
        IrFileStatus status;
    } cases[] = {
        {"the limit", limit, std::string::npos, IrFileStatus::Ok},
        {"one point more", limit + 1, std::string::npos, IrFileStatus::TooManyPoints},
        {"one point more, cut short", limit + 1, 6 + limit * 24, IrFileStatus::Broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = IrFileOfPoints(c.points, c.keep);
        const IrFileDecoded read = DecodeIrFile(file);
        EXPECT_EQ(read.status, c.status);
        if (c.status == IrFileStatus::Ok) {
            EXPECT_EQ(read.spectrum.frequency.size(), c.points);
        }

        bool tooMany = false;
        // The flag gives the import's reason for a refusal; it must be set only for a count beyond
        // the limit.
        const auto import = ReadIrImport("/IR/Big.air", "Big.air", file, &tooMany);
        EXPECT_EQ(import.has_value(), c.status == IrFileStatus::Ok);
        EXPECT_EQ(tooMany, c.status == IrFileStatus::TooManyPoints) << "the import's reason";

        const std::vector<double> zeros(c.points, 0.0);
        const auto written = EncodeIrFile(IrSpectrum{zeros, zeros, zeros, ""});
        // Writing is refused beyond the limit. Within it, the written bytes equal the hand-made
        // file.
        EXPECT_EQ(written.has_value(), c.points <= limit);
        if (written) {
            EXPECT_EQ(*written, file);
        }
    }
}

// Writes a 32-bit count N and then `present` doubles, 1.0 first. A file holds N + 1 samples, as
// the 1023 → 1024 rows show.
Bytes IrwFile(int32_t n, int32_t present)
{
    Bytes b;
    b.I32(n);
    for (int32_t i = 0; i < present; ++i)
        b.F64(i == 0 ? 1.0 : 0.0);
    return b;
}

TEST(IrwFile, CountsAreBoundedByTheCapAndTheBytes)
{
    struct Case { const char* name; std::string bytes; int samples; };
    Bytes nan = IrwFile(1, 1);
    nan.F64(std::nan(""));
    // Samples beyond N + 1 are ignored, not refused. Counts past 32767, negative counts, files
    // short of their count or under 10 bytes, and NaN samples are refused.
    const Case cases[] = {
        {"N = 1023", IrwFile(1023, 1024).s, 1024},
        {"N = 32767, the largest", IrwFile(32767, 32768).s, 32768},
        {"bytes after the samples", IrwFile(1, 3).s, 2},
        {"N = 40000", IrwFile(40000, 40001).s, -1},
        {"shorter than its count", IrwFile(1023, 1000).s, -1},
        {"shorter than 10 bytes", IrwFile(0, 0).s + "abc", -1},
        {"a negative count", IrwFile(-1, 2).s, -1},
        {"a sample that is no number", nan.s, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = ParseIrwFile(c.bytes);
        if (c.samples < 0) {
            EXPECT_FALSE(samples);
        } else {
            ASSERT_TRUE(samples);
            EXPECT_EQ(samples->size(), static_cast<size_t>(c.samples));
            EXPECT_EQ(samples->front(), 1.0);
        }
    }
}

TEST(IrTextTable, DecimalMarksFieldsAndDefaults)
{
    // Two header lines are skipped. Either decimal mark is taken in each field, so 40,5 and 40.5
    // both read 40.5. A bad magnitude ("x") repeats the row above.
    const std::string dots = "Smaart\r\nFreq\tMag\tPhase\tCoh\r\n20\t-3.5\t\t0.9\r\n"
                             "40,5\t-1.25\t12.5\r\n80\tx\t\tq\r\n";
    const std::string commas = "Smaart\r\nFreq\tMag\tPhase\tCoh\r\n20\t-3,5\t\t0,9\r\n"
                               "40.5\t-1,25\t12,5\r\n80\tx\t\tq\r\n";
    for (const std::string& text : {dots, commas}) {
        const auto ir = ParseIrTextTable(text);
        ASSERT_TRUE(ir);
        EXPECT_EQ(ir->frequency, (std::vector<double>{20, 40.5, 80}));
        EXPECT_EQ(ir->magnitude, (std::vector<double>{-3.5, -1.25, -1.25}));
        // An empty first phase is 0; an empty later one repeats the row above.
        EXPECT_EQ(ir->phase, (std::vector<double>{0, 12.5, 12.5}));
        const auto raw = ParseFrequencyTable(text);
        ASSERT_TRUE(raw);
        // The fourth column repeats its last value when empty or unreadable and defaults to 1.0
        // when no row gives one.
        EXPECT_EQ(raw->fourth, (std::vector<double>{0.9, 0.9, 0.9}));
    }
    EXPECT_EQ(ParseFrequencyTable("a\r\nb\r\nx\r\n")->fourth, std::vector<double>{1.0});
}

TEST(IrTextTable, FilesThatAreNotTablesAreRefused)
{
    std::string tooLong = "a\r\nb\r\n";
    // One line more than kMaxImportLines makes the table too long.
    for (size_t i = 0; i <= kMaxImportLines; ++i)
        tooLong += "1\t2\t3\n";
    const std::string cases[] = {
        "FREQUENCY,VALUES\r\n0,1\r\n0.02,0\r\n",
        "frequency,values x\r\nb\r\n1\t2\t3\r\n",
        "a\r\nb\r\n",        // no data line
        "a",                 // shorter than two bytes
        tooLong,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(ParseIrTextTable(text));
    }
}

TEST(IrImport, TheExtensionPicksTheFormatAndTheTitleTheName)
{
    const std::string table = "a\r\nb\r\n100\t-1\t10\r\n";
    struct Case {
        const char* name;
        std::string path, title, bytes;
        IrFileKind kind;
        int filterIndex;
        const char* irName;
    };
    const Case cases[] = {
        {"table", "/IR/Room.txt", "Room.txt", table, IrFileKind::TextTable, 1, "Room"},
        {"table in capitals", "/IR/ROOM.TXT", "ROOM.TXT", table, IrFileKind::TextTable, 1, "ROOM"},
        {"time samples", "/IR/m1.irw", "m1.irw", IrwFile(1023, 1024).s, IrFileKind::TimeSamples, 2, "m1"},
        {"IR file: the title, not the stored name", "/IR/Hall.air", "Hall.air", TwoPointIrFile().s,
         IrFileKind::Spectrum, 3, "Hall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension is matched in any case and picks the format and filter index; the name is
        // the title without its extension.
        const auto import = ReadIrImport(c.path, c.title, c.bytes);
        ASSERT_TRUE(import);
        EXPECT_EQ(import->kind, c.kind);
        EXPECT_EQ(import->filterIndex, c.filterIndex);
        EXPECT_EQ(import->name, c.irName);
        if (c.kind == IrFileKind::TimeSamples) {
            EXPECT_EQ(import->samples.size(), 1024u);
        } else {
            EXPECT_EQ(import->spectrum.name, c.irName);
            EXPECT_FALSE(import->spectrum.frequency.empty());
        }
    }
    struct Refused { const char* name; std::string path, title, bytes; };
    const Refused refused[] = {
        {"another extension", "/IR/x.wav", "x.wav", table},
        {"a title of four characters", "/IR/.txt", ".txt", table},
        {"format 1", "/IR/Hall.air", "Hall.air", TwoPointIrFile(1).s},
        {"an impulse-response text", "/IR/a.txt", "a.txt", "FREQUENCY,VALUES\r\n0,1\r\n0.02,0\r\n"},
        {"too many samples", "/IR/m.irw", "m.irw", IrwFile(40000, 40001).s},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(ReadIrImport(r.path, r.title, r.bytes));
    }
}

TEST(IrExport, WritesTheCurrentIrUnderTheChosenTitle)
{
    IrSpectrum current{{0, 4, 8}, {0, -1, -2}, {0, 10, 20}, "tmpIRMis"};
    const std::string state = *EncodeIrFile(current);
    // The export rewrites the stored name to the title without its extension. A truncated state or
    // an extension other than ".air" is refused.
    const auto exported = ExportIrFile(state, "Stage left.air");
    ASSERT_TRUE(exported);
    const auto back = ReadIrImport("/IR/Stage left.air", "Stage left.air", *exported);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->spectrum.frequency, current.frequency);
    EXPECT_EQ(back->spectrum.magnitude, current.magnitude);
    EXPECT_EQ(back->spectrum.phase, current.phase);
    EXPECT_EQ(ParseIrFile(*exported)->name, "Stage left");
    EXPECT_FALSE(ExportIrFile(state.substr(0, state.size() - 2), "Stage left.air"));   // a damaged state file
    EXPECT_FALSE(ExportIrFile(state, "x.ai"));
}

} // namespace
} // namespace olvo
