/*
 * Checks the spectrum side of DspToolObject. ComputeFft turns samples into dB magnitudes, wrapped
 * phases and bin frequencies, and it refuses bad lengths and rates.
 */
#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace olvo {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(DspToolObject, DelayedImpulseSpectrum)
{
    DspToolObject fft;
    std::vector<double> samples(512, 0.0);
    // An impulse of 0.5 delayed by 3 samples has a flat magnitude of 20·log10(0.5) ≈ -6.0206 dB at
    // every bin k, and a phase of -2π·k·3/N.
    samples[3] = 0.5;
    ASSERT_EQ(fft.ComputeFft(samples, 16384, 48000), 0);
    // A 16384-point frame yields 16384/2 + 1 = 8193 bins, from 0 Hz up to Nyquist.
    ASSERT_EQ(fft.FftMagnitude().size(), 8193u);
    ASSERT_EQ(fft.FftPhase().size(), 8193u);
    ASSERT_EQ(fft.FftFrequencies().size(), 8193u);
    // The bin spacing is 48000/16384 Hz, so bin 4096 lands exactly on 12000 Hz and bin 8192 on
    // 24000 Hz.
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
    // A refused call also empties the previous spectrum, as the next check shows.
    for (int length : {0, 1, 63, -16})
        EXPECT_EQ(fft.ComputeFft(samples, length, 48000), -1) << length;
    EXPECT_TRUE(fft.FftMagnitude().empty());
    EXPECT_EQ(fft.ComputeFft(samples, 64, 0.0), -1);
    // Samples beyond the frame are ignored rather than written past it.
    const std::vector<double> longer(100, 1.0);
    ASSERT_EQ(fft.ComputeFft(longer, 64, 48000), 0);
    // Only the first 64 of the 100 ones are summed, so bin 0 reads 20·log10(64).
    EXPECT_NEAR(fft.FftMagnitude()[0], 20 * std::log10(64.0), 1e-4);
}

} // namespace
} // namespace olvo
