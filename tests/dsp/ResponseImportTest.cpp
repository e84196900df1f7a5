/*
 * Tests the response import path. Impulse-response text is parsed into a rate and samples and
 * turned into a spectrum. A tab-separated frequency table is parsed field by field. Either raw
 * response is resampled onto the display and channel grids by ProcessRawResponse.
 * ResponseImportState ties these together, checking the file name and content and keeping the last
 * good import when a new one fails.
 */
#include "dsp/ResponseImport.h"

#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace olvo {
namespace {

// An impulse-response text: header, then time (ms) and sample lines.
std::string ImpulseFile(int samples, double stepMs, int peakAt, const char* eol = "\r\n",
                        const char* header = "Frequency,Values")
{
    // The header is the first line, and every sample line after it ends with the same line end.
    std::string s = std::string(header) + eol;
    char line[64];
    for (int i = 0; i < samples; ++i) {
        // The time is i * stepMs with seven decimals; only the sample at peakAt is 0.5, all others
        // are 0.
        std::snprintf(line, sizeof line, "%.7f,%s%s", i * stepMs, i == peakAt ? "0.5" : "0", eol);
        s += line;
    }
    return s;
}

TEST(ImpulseResponseText, ReadsRateAndSamples)
{
    struct Case { const char* name; std::string text; double rate; size_t count; };
    // The rate comes from the time step: 0.0208333 ms is 1/48000 s and 0.0226757 ms is 1/44100 s.
    const Case cases[] = {
        {"48 kHz, mixed-case header", ImpulseFile(1500, 0.0208333, 10), 48000, 1500},
        {"44.1 kHz", ImpulseFile(1024, 0.0226757, 0), 44100, 1024},
        {"LF line ends", ImpulseFile(100, 0.0208333, 3, "\n"), 48000, 100},
        {"CR line ends", ImpulseFile(100, 0.0208333, 3, "\r"), 48000, 100},
        {"empty lines after the last sample", ImpulseFile(100, 0.0208333, 3) + "\r\n\r\n", 48000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectImportKind(c.text), ImportKind::ImpulseResponse);
        const auto ir = ParseImpulseResponseText(c.text);
        ASSERT_TRUE(ir);
        EXPECT_EQ(ir->rate, c.rate);
        EXPECT_EQ(ir->samples.size(), c.count);
    }
}

TEST(ImpulseResponseText, DamagedFilesAreRefused)
{
    std::string gap = ImpulseFile(10, 0.0208333, 3);
    size_t third = 0;
    // After three CRLFs (header, samples 0 and 1), third points at the start of sample 2, so the
    // inserted line end leaves an empty line inside the data.
    for (int i = 0; i < 3; ++i)
        third = gap.find("\r\n", third) + 2;
    gap.insert(third, "\r\n");   // an empty line between samples
    std::string word = ImpulseFile(10, 0.0208333, 3);
    // The time fields hold no comma, so the last ",0" is the value of the final sample, which
    // becomes a non-number.
    word.replace(word.rfind(",0"), 2, ",x");
    const std::string cases[] = {
        gap,
        word,
        "FREQUENCY,VALUES\r\n0,1\r\n",                          // fewer than three lines
        "FREQUENCY,VALUES\r\n0,1\r\n0,0\r\n",                   // no time step
        "FREQUENCY,VALUES\r\n0,1\r\n0.000000001,0\r\n",         // absurd rate
        "FREQUENCY,VALUES\r\n0,1\r\n10,0\r\n",                  // 100 Hz: too slow
        "FREQUENCY,VALUES\r\n0\r\n0.02,0\r\n0.04,1\r\n",        // missing field
        ImpulseFile(kMaxImpulseSamples + 1, 0.0208333, 0, "\n"), // too long
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(ParseImpulseResponseText(text)) << text.substr(0, 60);
}

TEST(ImpulseResponseText, SpectrumHasThePeaksDelayTakenOutAndRestoresTheRate)
{
    DspToolObject fft;
    for (double step : {0.0208333, 0.0226757}) {
        const auto ir = ParseImpulseResponseText(ImpulseFile(1500, step, 40));
        ASSERT_TRUE(ir);
        const auto raw = ImpulseSpectrum(*ir, fft);
        ASSERT_TRUE(raw);
        // 1500 samples round up to a 2048-point FFT, giving 2048 / 2 + 1 = 1025 bins from 0 Hz to
        // half the rate.
        EXPECT_EQ(raw->frequency.size(), 1025u);   // 1500 samples: FFT of 2048
        EXPECT_NEAR(raw->frequency.back(), ir->rate / 2, 1e-9);
        for (size_t i = 0; i < raw->frequency.size(); ++i) {
            // A lone 0.5 impulse has a flat magnitude of 20*log10(0.5), about -6.02 dB, and once
            // its 40-sample delay is removed every phase is a whole number of turns.
            ASSERT_NEAR(raw->magnitudeDb[i], 20 * std::log10(0.5), 1e-6);
            ASSERT_NEAR(std::remainder(raw->phaseDeg[i], 360.0), 0.0, 1e-3);
        }
        // After a 44.1 kHz file the shared FFT object reads 48000 again.
        EXPECT_EQ(fft.SampleRateHz(), 48000.0);
    }
    // 1024 samples (upper bound 1023) need no more than 1024 points.
    const auto ir = ParseImpulseResponseText(ImpulseFile(1024, 0.0208333, 0));
    // A 1024-point FFT gives 1024 / 2 + 1 = 513 bins.
    EXPECT_EQ(ImpulseSpectrum(*ir, fft)->frequency.size(), 513u);
}

TEST(FrequencyTable, FieldsTakeTheLineAboveWhenNotNumbers)
{
    const std::string text =
        "Measurement\r\nFreq\tMag\tPhase\r\n"
        "x\ty\tz\r\n"                     // first data line: defaults
        "100\t-3,5\t45\t1\textra\r\n"     // decimal comma, fourth and fifth fields
        "200\tbad\t-90.5\r\n"             // magnitude from the line above
        "1000\r\n";                       // only a frequency
    EXPECT_EQ(DetectImportKind(text), ImportKind::FrequencyTable);
    // The two lines before the data give no points, so four data lines give four points.
    const auto raw = ParseFrequencyTable(text);
    ASSERT_TRUE(raw);
    // The non-numeric first data line takes 0.1 Hz, 0 dB and 0 degrees; a later bad or missing
    // field repeats the value from the line above.
    EXPECT_EQ(raw->frequency, (std::vector<double>{0.1, 100, 200, 1000}));
    EXPECT_EQ(raw->magnitudeDb, (std::vector<double>{0, -3.5, -3.5, -3.5}));
    EXPECT_EQ(raw->phaseDeg, (std::vector<double>{0, 45, -90.5, -90.5}));
    EXPECT_FALSE(ParseFrequencyTable("a\r\nb\r\n"));
    EXPECT_FALSE(ParseFrequencyTable(""));
}

TEST(ProcessRawResponse, InterpolatesHoldsEndsAndSmooths)
{
    // Three points: 0 dB and 0 degrees at 100 Hz, then -20 dB and 90 degrees at 1 and 10 kHz.
    RawResponse raw{{100, 1000, 10000}, {0, -20, -20}, {0, 90, 90}, {}};
    const ProcessedResponse flat = ProcessRawResponse(raw, 0.0);
    ASSERT_EQ(flat.displayMagnitudeDb.size(), size_t(kImportPoints));
    ASSERT_EQ(flat.channelMagnitudeDb.size(), size_t(kCurvePoints));
    EXPECT_DOUBLE_EQ(flat.displayMagnitudeDb[0], 0.0);                    // below the table: first value
    EXPECT_DOUBLE_EQ(flat.displayMagnitudeDb[kImportPoints - 1], -20.0);  // above: last value
    const int at550 = static_cast<int>(std::lround(550 / kAxisStepHz));
    // Interpolation is linear in hertz: between 100 Hz at 0 dB and 1000 Hz at -20 dB the level is
    // -20*(f-100)/900, which is -10*(f-100)/450 at the grid frequency nearest 550 Hz.
    EXPECT_NEAR(flat.displayMagnitudeDb[at550], -10.0 * (ImportFrequency(at550) - 100) / 450, 1e-9);
    EXPECT_NEAR(flat.displayPhaseDeg[kImportPoints - 1], 90.0, 1e-9);
    // The channel curve holds phase in radians, so 90 degrees reads as pi/2.
    EXPECT_NEAR(flat.channelPhase[kCurvePoints - 1], M_PI / 2, 1e-6);
    // Smoothing softens the corner at 1 kHz but leaves the flat stretch.
    const ProcessedResponse smooth = ProcessRawResponse(raw, 1.0);
    const int at1k = static_cast<int>(std::lround(1000 / kAxisStepHz));
    // The smoothed curve averages the corner with the 0 dB side below it, lifting 1 kHz by more
    // than 1 dB.
    EXPECT_GT(smooth.displayMagnitudeDb[at1k], flat.displayMagnitudeDb[at1k] + 1.0);
    const int at5k = static_cast<int>(std::lround(5000 / kAxisStepHz));
    EXPECT_NEAR(smooth.displayMagnitudeDb[at5k], -20.0, 1e-6);
}

TEST(ResponseImportState, AFailedImportKeepsTheLastGoodOne)
{
    DspToolObject fft;
    ResponseImportState state;
    // Two lines before the data, then two points at -6 dB.
    const std::string table = "a\r\nb\r\n100\t-6\t0\r\n1000\t-6\t0\r\n";
    ASSERT_EQ(state.Import(table, "/ir/room.txt", "room.txt", fft), ResponseImportResult::Imported);
    EXPECT_EQ(state.FilterIndex(), 1);
    EXPECT_EQ(state.Name(), "room.txt");
    const ProcessedResponse before = state.Processed();
    EXPECT_NEAR(before.displayMagnitudeDb[500], -6.0, 1e-9);

    // Good content is refused under a .csv name, and damaged content is refused even under a .TXT
    // name.
    EXPECT_EQ(state.Import(table, "/ir/room.csv", "room.csv", fft), ResponseImportResult::WrongFormat);
    EXPECT_EQ(state.Import("FREQUENCY,VALUES\r\n0,1\r\n", "/ir/bad.TXT", "bad.TXT", fft),
              ResponseImportResult::WrongFormat);
    EXPECT_EQ(state.Import("", "/ir/empty.txt", "empty.txt", fft), ResponseImportResult::Empty);
    EXPECT_EQ(state.Name(), "room.txt");
    EXPECT_EQ(state.FilterIndex(), 1);
    EXPECT_EQ(state.Processed().displayMagnitudeDb, before.displayMagnitudeDb);

    // The .Txt name is accepted, so the extension check ignores case.
    ASSERT_EQ(state.Import(ImpulseFile(100, 0.0208333, 0), "/ir/ir.Txt", "ir.Txt", fft),
              ResponseImportResult::Imported);
    // A table import sets filter index 1, an impulse import sets 2.
    EXPECT_EQ(state.FilterIndex(), 2);
    // SelectSmoothing returns false for the index already chosen, so the import leaves smoothing 2
    // selected.
    EXPECT_FALSE(state.SelectSmoothing(2));   // already chosen
    EXPECT_TRUE(state.SelectSmoothing(0));
}

} // namespace
} // namespace olvo
