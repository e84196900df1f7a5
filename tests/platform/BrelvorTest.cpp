#include "platform/Brelvor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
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

TEST(Brelvor, LinTodBAccuracyOverTheWholeRange)
{
    // Every binade from the floor to the largest finite amplitude, with
    // mantissas on both sides of the kernel's reduction point sqrt(2), and the
    // values below the floor, the zeros, negatives, NaN and infinity.
    std::vector<double> in;
    for (int e = -34; e <= 1023; ++e)
        for (double m : {1.0, std::nextafter(1.0, 2.0), 1.1, 1.3, std::numbers::sqrt2,
                         std::nextafter(std::numbers::sqrt2, 2.0), 1.5, 1.75, std::nextafter(2.0, 1.0)})
            in.push_back(std::ldexp(m, e));
    const double below[] = {0.0, -0.0, -1.0, -1e300, 1e-10, std::nextafter(1e-10, 0.0), 1e-200,
                            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::infinity()};
    const size_t firstBelow = in.size();
    in.insert(in.end(), std::begin(below), std::end(below));
    in.push_back(std::numeric_limits<double>::infinity());
    std::vector<double> out(in.size());
    LinTodB(in, out);
    for (size_t i = 0; i < firstBelow; ++i) {
        if (in[i] <= 1e-10)
            continue;
        const double want = 20.0 * std::log10(in[i]);
        ASSERT_NEAR(out[i], want, 1e-13 * std::max(1.0, std::fabs(want))) << in[i];
    }
    for (size_t i = firstBelow; i + 1 < in.size(); ++i)
        EXPECT_NEAR(out[i], -200.0, 1e-12) << in[i];
    EXPECT_EQ(out.back(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(out[0 + 34 * 9], 0.0);   // amplitude 1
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
