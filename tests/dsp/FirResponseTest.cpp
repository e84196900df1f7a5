#include "dsp/FirResponse.h"

#include "platform/DspToolObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace olvo {
namespace {

TEST(FirTapCode, DecodesTwentyFourBitTwosComplement)
{
    struct Case { int32_t code; double value; };
    const Case cases[] = {{0, 0.0}, {2097152, 1.0}, {1048576, 0.5}, {8388607, 8388607.0 / 2097152.0},
                          {8388608, -4.0}, {16777215, -1.0 / 2097152.0}, {14680064, -1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DecodeFirTapCode(c.code), c.value) << c.code;
    EXPECT_NEAR(DecodeFirTapCode(8388607), 3.9999995, 1e-7);
}

TEST(FindPeakIndex, PositivePeakUnlessTheNegativeOneIsMoreThanTwiceAsLarge)
{
    struct Case { std::vector<double> values; int32_t expected; };
    const Case cases[] = {
        {{0, -0.9, 0, 0.4, 0}, 1},          // negative peak dominates and comes first
        {{0, -0.7, 0, 0.4, 0}, 3},          // 0.35 <= 0.4: positive peak
        {{0, 0.4, 0, -0.9, 0}, 1},          // dominant negative later: the earlier index
        {{0, 0, 0}, 0},
        {{}, 0},
        {{0.1, 0.5, 0.2, 0.5}, 1},          // equal maxima: the first
        {{-1, -2, -1}, 0},                  // no positive value: min(0, 1)
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPeakIndex(c.values), c.expected);
}

class FirResponseFixture : public ::testing::Test {
protected:
    DspToolObject fft;
    std::vector<int32_t> codes = std::vector<int32_t>(kFirTaps, 0);
    FirCurves curves;
};

TEST_F(FirResponseFixture, UnitImpulseIsFlatWithZeroPhase)
{
    codes[0] = 2097152;
    ASSERT_TRUE(ComputeFirResponse(codes, fft, curves));
    ASSERT_EQ(curves.magnitude.size(), size_t(kCurvePoints));
    ASSERT_EQ(curves.phase.size(), size_t(kCurvePoints));
    for (int i = 0; i < kCurvePoints; ++i) {
        ASSERT_NEAR(curves.magnitude[i], 0.0, 1e-4) << i;
        ASSERT_NEAR(curves.phase[i], 0.0, 1e-4) << i;
    }
}

TEST_F(FirResponseFixture, DelayOfTheMainPeakIsTakenOut)
{
    // A half-amplitude impulse at tap 37: level -6 dB, and the peak's linear
    // phase is taken out completely.
    codes[37] = 1048576;
    ASSERT_TRUE(ComputeFirResponse(codes, fft, curves));
    for (int i = 0; i < kCurvePoints; i += 5) {
        ASSERT_NEAR(curves.magnitude[i], -6.0206, 1e-3) << i;
        ASSERT_NEAR(curves.phase[i], 0.0, 2e-3) << i;
    }

    // A dominant negative peak at tap 5 with a later echo: the delay of tap 5
    // is removed, the sign and the echo stay.
    codes[37] = 0;
    codes[5] = 16777216 - 2097152;   // -1.0
    codes[9] = 209715;               // +0.1
    ASSERT_TRUE(ComputeFirResponse(codes, fft, curves));
    const double w = 2 * std::numbers::pi * 1000 / 48000;   // around 1 kHz
    const int i = static_cast<int>(1000 / kAxisStepHz);
    const std::complex<double> h = -1.0 + 0.1 * std::polar(1.0, -4 * w);
    EXPECT_NEAR(curves.magnitude[i], 20 * std::log10(std::abs(h)), 0.01);
    const double wi = 2 * std::numbers::pi * AxisFrequency(i) / 48000;
    const std::complex<double> hi = -1.0 + 0.1 * std::polar(1.0, -4 * wi);
    EXPECT_NEAR(std::remainder(curves.phase[i] - std::arg(hi), 2 * std::numbers::pi), 0.0, 1e-3);
}

TEST(UnwrapPhaseInPlace, TakesWholeTurnsOffJumpsBeyondPi)
{
    std::vector<float> a = {0.0f, 0.0f, 4.0f, 4.5f, 5.0f, 9.0f};
    UnwrapPhaseInPlace(a);
    const float t = static_cast<float>(kFilterTwoPi);
    EXPECT_EQ(a[0], 0.0f);
    EXPECT_EQ(a[1], 0.0f);
    EXPECT_NEAR(a[2], 4.0f - t, 1e-6);
    EXPECT_NEAR(a[3], 4.5f - t, 1e-6);
    EXPECT_NEAR(a[4], 5.0f - t, 1e-6);
    EXPECT_EQ(a[5], a[4]);   // last element copied, not unwrapped

    // Steps of about half a turn stay as they are.
    std::vector<float> b = {0.0f, 3.1f, 0.0f, -3.1f, 0.0f};
    const std::vector<float> before = b;
    UnwrapPhaseInPlace(b);
    for (size_t i = 0; i + 1 < b.size(); ++i)
        EXPECT_EQ(b[i], before[i]);

    std::vector<float> tiny = {1.0f, 9.0f};
    UnwrapPhaseInPlace(tiny);
    EXPECT_EQ(tiny[1], 9.0f);
}

TEST(GroupDelayMs, PureDelayReadsItsDelayWrappedOrNot)
{
    std::vector<double> linear(kCurvePoints), wrapped(kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        linear[i] = -2 * std::numbers::pi * AxisFrequency(i) * 128 / 48000;
        wrapped[i] = std::remainder(linear[i], 2 * std::numbers::pi);
    }
    for (const auto* phase : {&linear, &wrapped}) {
        const Curve r = GroupDelayMs(*phase);
        ASSERT_EQ(r.size(), size_t(kCurvePoints));
        // Every bin, the last two included, reads the delay.
        for (int i = 0; i <= kPointCount; ++i)
            ASSERT_NEAR(r[i], 128.0 / 48.0, 2e-3) << i;
    }
    EXPECT_EQ(GroupDelayMs(std::vector<double>{1.0, 2.0}), Curve(2, 0.0f));
}

} // namespace
} // namespace olvo
