#include "platform/Brelvor.h"
#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace olvo {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Brelvor, LinTodBWithFloor)
{
    const std::vector<double> in = {1.0, 10.0, 0.5, 0.0, -3.0, 1e-12, 2e-10};
    std::vector<double> out(in.size());
    LinTodB(in, out);
    const double expected[] = {0.0, 20.0, -6.020599913, -200.0, -200.0, -200.0, 20 * std::log10(2e-10)};
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-8) << i;
}

TEST(Brelvor, UnwrapRestoresALongRampInPlaceOrNot)
{
    std::vector<double> ramp(2000), wrapped(2000);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = 0.3 - 0.05 * static_cast<double>(i) * static_cast<double>(i) / 100.0;
        wrapped[i] = std::remainder(ramp[i], 2 * kPi);
    }
    std::vector<double> out(wrapped.size());
    fdUnwrapPhase(wrapped, out);
    // Steps stay below pi while the slope does; beyond, whole turns are all
    // that may differ and no step exceeds half a turn.
    for (size_t i = 0; i < out.size(); ++i) {
        const double turns = (out[i] - wrapped[i]) / (2 * kPi);
        ASSERT_NEAR(turns, std::round(turns), 1e-9) << i;
        if (i > 0) {
            ASSERT_LE(std::fabs(out[i] - out[i - 1]), kPi + 1e-12) << i;
        }
    }
    EXPECT_NEAR(out[100], ramp[100], 1e-9);
    fdUnwrapPhase(wrapped, wrapped);   // in place gives the same
    EXPECT_EQ(wrapped, out);
}

TEST(Brelvor, WrapBringsValuesIntoOneTurn)
{
    const std::vector<double> in = {0.0, kPi, -kPi, 3 * kPi / 2, -7.0, 100.0, 2 * kPi, -3.14159265358979};
    std::vector<double> out(in.size());
    fdWrapPhase(in, out);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_GE(out[i], -kPi) << i;
        EXPECT_LT(out[i], kPi) << i;
        const double turns = (in[i] - out[i]) / (2 * kPi);
        EXPECT_NEAR(turns, std::round(turns), 1e-12) << i;
    }
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[7], -3.14159265358979);   // already inside: untouched
    EXPECT_NEAR(out[3], -kPi / 2, 1e-12);
}

TEST(DspToolObject, DelayedImpulseSpectrum)
{
    DspToolObject fft;
    std::vector<double> samples(512, 0.0);
    samples[3] = 0.5;
    ASSERT_EQ(fft.ComputeFft(samples, 16384, 48000), 0);
    ASSERT_EQ(fft.FftMagnitude().size(), 8193u);
    ASSERT_EQ(fft.FftPhase().size(), 8193u);
    ASSERT_EQ(fft.FftFrequencies().size(), 8193u);
    EXPECT_EQ(fft.FftFrequencies()[4096], 12000.0);
    EXPECT_EQ(fft.FftFrequencies()[8192], 24000.0);
    for (int k : {0, 1, 1000, 4096, 8192}) {
        EXPECT_NEAR(fft.FftMagnitude()[k], -6.0206, 1e-4) << k;
        const double expected = -2 * kPi * k * 3 / 16384.0;
        EXPECT_NEAR(std::remainder(fft.FftPhase()[k] - expected, 2 * kPi), 0.0, 1e-5) << k;
        EXPECT_LE(std::fabs(fft.FftPhase()[k]), kPi);
    }
}

TEST(DspToolObject, RefusesBadLengthsAndClearsTheLastSpectrum)
{
    DspToolObject fft;
    const std::vector<double> samples = {1.0};
    ASSERT_EQ(fft.ComputeFft(samples, 64, 48000), 0);
    EXPECT_EQ(fft.FftMagnitude().size(), 33u);
    for (int length : {0, 1, 63, -16})
        EXPECT_EQ(fft.ComputeFft(samples, length, 48000), -1) << length;
    EXPECT_TRUE(fft.FftMagnitude().empty());
    EXPECT_EQ(fft.ComputeFft(samples, 64, 0.0), -1);
    // Samples beyond the frame are ignored rather than written past it.
    const std::vector<double> longer(100, 1.0);
    ASSERT_EQ(fft.ComputeFft(longer, 64, 48000), 0);
    EXPECT_NEAR(fft.FftMagnitude()[0], 20 * std::log10(64.0), 1e-4);
}

} // namespace
} // namespace olvo
