/*
 * Exercises the FIR design side of DspToolObject. DesignCrossover makes windowed low, high and
 * band pass filters. DesignChannelFir works only after LoadDesignerTables, and DesignerTables has
 * its own byte format. Each designed filter is judged by feeding its taps to a second object's
 * ComputeFft and reading levels off the dB spectrum, so design and analysis are tested together.
 */
#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace olvo {
namespace {

// Level in dB of the last spectrum at frequency f (nearest bin).
double LevelAt(const DspToolObject& fft, double f)
{
    const auto& freqs = fft.FftFrequencies();
    // Bins are freqs[1] - freqs[0] apart, about 2.93 Hz at 48 kHz over 16384 points, so 2000 Hz
    // rounds to bin 683. The spectrum needs at least two bins, and at() throws beyond the last
    // one.
    const size_t i = static_cast<size_t>(std::lround(f / (freqs[1] - freqs[0])));
    return fft.FftMagnitude().at(i);
}

double MaxLevel(const DspToolObject& fft, double from, double to)
{
    // A range that holds no bin returns this -1e9.
    double m = -1e9;
    for (size_t i = 0; i < fft.FftFrequencies().size(); ++i) {
        const double f = fft.FftFrequencies()[i];
        if (f >= from && f <= to)
            m = std::max(m, fft.FftMagnitude()[i]);
    }
    return m;
}

// One design and the targets it must meet. Going by the case names, kind 0, 1 and 2 are low, high
// and band pass, and window 1, 3, 5 and 6 are Kaiser, Hanning, Blackman and Blackman-Harris.
struct CrossoverCase {
    const char* name;
    int taps, kind;
    double f1, f2;
    int window;
    double attenuation;
    std::vector<double> passband;    // within 0.2 dB of 0 dB
    std::vector<double> cutoffs;     // -6 dB within 0.5 dB
    std::vector<std::pair<double, double>> stopbands;   // ranges at or below -(attenuation - 3)
    // This can differ from taps: the high pass asks for 512 taps and gets 511.
    size_t expectedTaps;
};

TEST(CrossoverDesigner, DesignsMeetTheirTargets)
{
    const std::vector<CrossoverCase> cases = {
        {"low pass Kaiser", 512, 0, 2000, 20000, 1, 80, {50, 500, 1500}, {2000}, {{3000, 24000}}, 512},
        {"high pass Kaiser", 512, 1, 1000, 20000, 1, 80, {2000, 8000, 20000}, {1000}, {{0, 400}}, 511},
        {"band pass Kaiser", 512, 2, 500, 5000, 1, 60, {1500, 3000}, {500, 5000}, {{0, 50}, {6000, 24000}}, 512},
        {"low pass Hanning", 256, 0, 4000, 20000, 3, 43, {100, 2000}, {4000}, {{6500, 24000}}, 256},
        {"low pass Blackman", 384, 0, 4000, 20000, 5, 75, {100, 2000}, {4000}, {{6000, 24000}}, 384},
        {"low pass Blackman-Harris", 512, 0, 4000, 20000, 6, 90, {100, 2000}, {4000}, {{6000, 24000}}, 512},
    };
    DspToolObject designer, fft;
    for (const CrossoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(designer.DesignCrossover(c.taps, c.kind, c.f1, c.f2, c.window, c.attenuation, false), 0);
        const std::vector<double> taps = designer.FirCoefficients();
        // The designer may change the length, as the high pass case shows.
        ASSERT_EQ(taps.size(), c.expectedTaps);
        // Linear phase: symmetric taps.
        for (size_t i = 0; i < taps.size() / 2; ++i)
            ASSERT_NEAR(taps[i], taps[taps.size() - 1 - i], 1e-12);
        // The taps are zero-padded into a 16384-point frame, so levels can be read off a fine
        // grid.
        ASSERT_EQ(fft.ComputeFft(taps, 16384, 48000), 0);
        for (double f : c.passband)
            EXPECT_NEAR(LevelAt(fft, f), 0.0, 0.2) << f;
        for (double f : c.cutoffs)
            EXPECT_NEAR(LevelAt(fft, f), -6.02, 0.5) << f;
        for (const auto& [from, to] : c.stopbands)
            EXPECT_LE(MaxLevel(fft, from, to), -(c.attenuation - 3.0)) << from << ".." << to;
    }
}

TEST(CrossoverDesigner, EveryWindowGivesAUsableLowPass)
{
    DspToolObject designer, fft;
    // Windows 0 to 10 are all accepted; 11 is refused further down.
    for (int window = 0; window <= 10; ++window) {
        SCOPED_TRACE(window);
        ASSERT_EQ(designer.DesignCrossover(512, 0, 4000, 20000, window, 80, false), 0);
        ASSERT_EQ(fft.ComputeFft(designer.FirCoefficients(), 16384, 48000), 0);
        EXPECT_NEAR(LevelAt(fft, 500), 0.0, 1.0);
        EXPECT_LE(MaxLevel(fft, 8000, 24000), -18.0);
        // CheckLowPassRolloff returns 1 for each of these low passes, and 0 for a high pass or
        // empty input, as a later test checks.
        EXPECT_EQ(fft.CheckLowPassRolloff(fft.FftFrequencies(), fft.FftMagnitude()), 1);
    }
}

TEST(CrossoverDesigner, RefusesBadSettingsAndKeepsItsLastDesign)
{
    DspToolObject designer;
    ASSERT_EQ(designer.DesignCrossover(256, 0, 1000, 20000, 1, 60, false), 0);
    // Copied here, so each refused call below can be checked to leave the coefficients unchanged.
    const std::vector<double> kept = designer.FirCoefficients();
    struct Case { int taps, kind; double f1, f2; int window; double att; bool minimumPhase; };
    const Case refused[] = {
        {256, 3, 1000, 2000, 1, 60, false},   // no design of that kind
        {256, 5, 1000, 2000, 1, 60, false},
        {256, 0, 0, 20000, 1, 60, false},     // no frequency
        {256, 0, 24000, 20000, 1, 60, false}, // at Nyquist
        {256, 2, 2000, 1000, 1, 60, false},   // band pass upside down
        {600, 0, 1000, 20000, 1, 60, false},  // too long
        {1, 0, 1000, 20000, 1, 60, false},
        {256, 0, 1000, 20000, 11, 60, false}, // unknown window
        {256, 0, 1000, 20000, 1, 130, false}, // attenuation beyond the list
        {256, 0, 1000, 20000, 1, 60, true},
    };
    for (const Case& c : refused) {
        // Any nonzero result counts as a refusal; only the success value 0 is fixed.
        EXPECT_NE(designer.DesignCrossover(c.taps, c.kind, c.f1, c.f2, c.window, c.att, c.minimumPhase), 0);
        EXPECT_EQ(designer.FirCoefficients(), kept);
    }
}

TEST(CrossoverDesigner, RolloffCheckTellsLowPassFromHighPass)
{
    DspToolObject designer, fft;
    ASSERT_EQ(designer.DesignCrossover(511, 1, 1000, 20000, 1, 80, false), 0);
    ASSERT_EQ(fft.ComputeFft(designer.FirCoefficients(), 16384, 48000), 0);
    // Given no bins at all, the check returns 0 rather than failing.
    EXPECT_EQ(fft.CheckLowPassRolloff(fft.FftFrequencies(), fft.FftMagnitude()), 0);
    EXPECT_EQ(fft.CheckLowPassRolloff({}, {}), 0);
}

TEST(ChannelFirDesigner, NeedsItsTablesAndSaneSettings)
{
    DspToolObject designer;
    // The result is 0 without tables. With tables, 256 taps give 128, and setting the eighth
    // argument to 1 gives 64.
    EXPECT_EQ(designer.DesignChannelFir(256, 7, 100, 1.0, 7, 2000, 1.0, 0, 48000), 0);   // no tables yet
    ASSERT_TRUE(designer.LoadDesignerTables(DesignerTables::Default().Serialize()));
    EXPECT_EQ(designer.DesignChannelFir(256, 7, 100, 1.0, 7, 2000, 1.0, 0, 48000), 128);
    EXPECT_EQ(designer.FirCoefficients().size(), 256u);
    EXPECT_EQ(designer.DesignChannelFir(256, 7, 100, 1.0, 7, 2000, 1.0, 1, 48000), 64);
    // Zero codes with zero frequencies still design. A filter code with no frequency, code 16, and
    // a length of 300 are each refused with 0.
    EXPECT_EQ(designer.DesignChannelFir(256, 0, 0, 1.0, 0, 0, 1.0, 0, 48000), 128);   // nothing to correct
    EXPECT_EQ(designer.DesignChannelFir(256, 7, 0, 1.0, 0, 0, 1.0, 0, 48000), 0);     // filter without frequency
    EXPECT_EQ(designer.DesignChannelFir(256, 16, 100, 1.0, 0, 0, 1.0, 0, 48000), 0);  // code beyond the tables
    EXPECT_EQ(designer.DesignChannelFir(300, 7, 100, 1.0, 0, 0, 1.0, 0, 48000), 0);
}

TEST(ChannelFirDesigner, ItsPhaseCancelsTheCrossoversPhase)
{
    // The all-pass-pair crossover at 1 kHz: the FIR must be nearly an all
    // pass (its phase is checked against the filter's in the upload tests).
    DspToolObject designer, fft;
    ASSERT_TRUE(designer.LoadDesignerTables(DesignerTables::Default().Serialize()));
    // The returned value is taken as the delay, here half of the 256 taps.
    const int delay = designer.DesignChannelFir(256, 15, 1000, 1.3, 0, 0, 1.0, 0, 48000);
    ASSERT_EQ(delay, 128);
    const std::vector<double> taps = designer.FirCoefficients();
    ASSERT_EQ(fft.ComputeFft(taps, 16384, 48000), 0);
    for (double f : {200.0, 1000.0, 5000.0, 15000.0})
        EXPECT_NEAR(LevelAt(fft, f), 0.0, 0.5) << f;
}

TEST(DesignerTables, RoundTripAndDamagedPayloads)
{
    const DesignerTables t = DesignerTables::Default();
    const std::vector<uint8_t> bytes = t.Serialize();
    DesignerTables back;
    ASSERT_TRUE(DesignerTables::Parse(bytes, back));
    EXPECT_EQ(back.Serialize(), bytes);

    // Each damage runs on its own copy of the good payload and parses into a fresh object, so one
    // change never leaks into the next.
    auto damaged = [&](auto change) {
        std::vector<uint8_t> b = bytes;
        change(b);
        DesignerTables out;
        return DesignerTables::Parse(b, out);
    };
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b.pop_back(); }));
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b.push_back(0); }));
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b[0] = 17; }));                  // code count
    // The offsets follow the layout the test assumes: two leading bytes, then 38 bytes per code.
    // Code 1's section count sits at +1 and its order at +2.
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b[2 + 38 * 1 + 1] = 5; }));      // section count of code 1
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b[2 + 38 * 1 + 2] = 3; }));      // order 3
    // Zeroing these two bytes near the end is what the test labels as no delay.
    EXPECT_FALSE(damaged([](std::vector<uint8_t>& b) { b[b.size() - 4] = 0; b[b.size() - 3] = 0; }));  // no delay
    EXPECT_FALSE(DesignerTables::Parse({}, back));

    DspToolObject designer;
    // A truncated payload makes LoadDesignerTables fail and leaves the object without tables.
    EXPECT_FALSE(designer.LoadDesignerTables(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)));
    EXPECT_FALSE(designer.HasDesignerTables());
}

} // namespace
} // namespace olvo
