/*
 * Checks FIR tap design. Coefficients become 24-bit two's-complement codes with 21 fraction bits
 * and names become 16-character fields. A channel FIR is designed from its high- and low-pass
 * codes, and crossover FIRs are designed by kind, length and window or kept from stored taps. Each
 * design returns codes, decoded taps, latency and a no-low-pass flag, or nothing when refused.
 */
#include "dsp/FirDesign.h"

#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace olvo {
namespace {

TEST(FirTapCode, EncodesHalfEvenAndClampsAtTheCodesRange)
{
    // One step of the code is 2^-21, so 1.0 is 2097152. Negatives wrap modulo 2^24, so -0.25
    // becomes 16777216 - 524288.
    const double lsb = 1.0 / 2097152.0;
    struct Case { double c; int32_t code; };
    const Case cases[] = {
        {0.25, 524288},       {-0.25, 16252928},   {-lsb, 16777215},     {1.5 * lsb, 2},
        {2.5 * lsb, 2},       {1.0, 2097152},      {0.0, 0},             {8388607 * lsb, 8388607},
        {-4.0, 8388608},      {4.0, 8388607},      {100.0, 8388607},     {-4.0 - lsb, 8388608},
        {-1e9, 8388608},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeFirTapCode(c.c), c.code) << c.c;
}

TEST(FirNameField, CutsAndPadsToSixteen)
{
    // Short names are padded with spaces and long ones cut, always to 16 characters.
    const auto f = FirNameField("Band Pass");
    EXPECT_EQ(std::string(f.begin(), f.end()), "Band Pass       ");
    const auto g = FirNameField("A name much longer than sixteen");
    EXPECT_EQ(std::string(g.begin(), g.end()), "A name much long");
}

class FirDesignFixture : public ::testing::Test {
protected:
    // Each test loads the default designer tables into a fresh designer; the fft object is a
    // separate tool.
    FirDesignFixture() { designer.LoadDesignerTables(DesignerTables::Default().Serialize()); }
    DspToolObject designer, fft;
};

TEST_F(FirDesignFixture, ChannelFirWithoutFiltersIsTheUnitImpulseWithTheDesignersDelay)
{
    // With no filters the taps are a unit impulse, code 2097152 at tap 0, and the design still
    // reports the designer's latency of 128.
    const auto d = DesignChannelFirTaps({.hpCode = 0, .hpFreq = 0, .lpCode = 0, .lpFreq = 0}, designer);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->latency, 128);
    EXPECT_TRUE(d->noLowPass);
    EXPECT_EQ(d->codes[0], 2097152);
    for (size_t i = 1; i < d->codes.size(); ++i)
        ASSERT_EQ(d->codes[i], 0);
    EXPECT_EQ(d->taps[0], 1.0);
}

TEST_F(FirDesignFixture, ChannelFirTapsAreTheDesignersQuantised)
{
    const auto d = DesignChannelFirTaps({.hpCode = 7, .hpFreq = 100, .lpCode = 19, .lpFreq = 3000}, designer);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->noLowPass);
    ASSERT_EQ(designer.FirCoefficients().size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(d->codes[i], EncodeFirTapCode(designer.FirCoefficients()[i]));
        // The taps are the decoded codes, so they carry the quantisation and not the designer's
        // raw coefficients.
        ASSERT_EQ(d->taps[i], DecodeFirTapCode(d->codes[i]));
    }
    // A refusal gives nothing at all, not an impulse.
    EXPECT_FALSE(DesignChannelFirTaps({.hpCode = 7, .hpFreq = 0, .lpCode = 0, .lpFreq = 0}, designer));
}

TEST_F(FirDesignFixture, XoverFirNamesLatencyAndRolloff)
{
    struct Case {
        XoverFirSettings s;
        const char* name;
        int length;
        int32_t latency;
        bool noLowPass;
    };
    // The latency is (length - 1)/2 rounded down: 511 and 299 give 255 and 149. The high pass
    // asked for 512 taps comes back at 511.
    const Case cases[] = {
        {{.kind = 0, .lowPassFreq = 2000, .highPassFreq = 100, .length = 512, .window = 1, .attenuationIndex = 59},
         "Low Pass", 512, 255, false},
        {{.kind = 1, .lowPassFreq = 2000, .highPassFreq = 1000, .length = 512, .window = 4, .attenuationIndex = 0},
         "High Pass", 511, 255, true},
        {{.kind = 2, .lowPassFreq = 2000, .highPassFreq = 100, .length = 300, .window = 5, .attenuationIndex = 54},
         "Band Pass", 300, 149, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = DesignXoverFirTaps(c.s, {}, designer, fft);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->name, c.name);
        EXPECT_EQ(d->length, c.length);
        EXPECT_EQ(d->latency, c.latency);
        EXPECT_EQ(d->noLowPass, c.noLowPass);
        // Taps past the design length must be zero codes.
        for (int i = d->length; i < kFirTaps; ++i)
            ASSERT_EQ(d->codes[static_cast<size_t>(i)], 0);
    }
}

TEST_F(FirDesignFixture, XoverFirKeepsStoredTapsOrRefuses)
{
    std::vector<int32_t> stored(kFirTaps);
    // Masking with kFirTapCodeMax keeps every stored value a valid code.
    for (int i = 0; i < kFirTaps; ++i)
        stored[static_cast<size_t>(i)] = (i * 7919) & kFirTapCodeMax;
    // Kind 4 keeps the stored taps up to the length, zeroes the rest and gives no name.
    const auto kept = DesignXoverFirTaps({.kind = 4, .length = 256}, stored, designer, fft);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->name.empty());
    for (int i = 0; i < kFirTaps; ++i)
        ASSERT_EQ(kept->codes[static_cast<size_t>(i)], i < 256 ? stored[static_cast<size_t>(i)] : 0);

    // Lengths 0 and 513, kind 3, and a low pass at 0 Hz are all refused.
    EXPECT_FALSE(DesignXoverFirTaps({.kind = 4, .length = 0}, stored, designer, fft));
    EXPECT_FALSE(DesignXoverFirTaps({.kind = 4, .length = 513}, stored, designer, fft));
    EXPECT_FALSE(DesignXoverFirTaps({.kind = 3, .lowPassFreq = 2000, .length = 256}, stored, designer, fft));
    EXPECT_FALSE(DesignXoverFirTaps({.kind = 0, .lowPassFreq = 0, .length = 256}, stored, designer, fft));
}

} // namespace
} // namespace olvo
