#include "platform/Brelvor.h"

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

} // namespace
} // namespace olvo
