/*
 * Tests the crossover curves built from two all-pass sections. The low pass is the square of their
 * half sum and the high pass is minus the square of their half difference. The design and shown
 * magnitude curves are compared with the Reference.h evaluation, and the phase curve follows
 * whichever branch is louder.
 */
#include "dsp/XoverResponse.h"
#include "support/SectionCurves.h"

#include "Reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo {
namespace {

using test::cd;

class XoverPair : public ::testing::Test {
protected:
    // Both all passes at 3000 Hz, axis point 1024.
    FilterSection first = AllPassSection(1, 3000, 1.0);
    FilterSection second = AllPassSection(2, 3000, 1.0);
};

TEST_F(XoverPair, LevelsAtTheCornerZeroHzAndTwelveKilohertz)
{
    const Curve lpDisplay = test::XoverMagnitudeCurve(1, first, second);
    const Curve hpDisplay = test::XoverMagnitudeCurve(0, first, second);
    const Curve lpDesign = test::XoverDesignMagnitudeCurve(1, first, second);
    const Curve hpDesign = test::XoverDesignMagnitudeCurve(0, first, second);
    // At the corner each branch is at half amplitude: 20*log10(0.5) = -6.0206 dB.
    EXPECT_NEAR(lpDesign[1024], -6.0206, 1e-4);
    EXPECT_NEAR(hpDesign[1024], -6.0206, 1e-4);
    // The shown curve takes the factor 4 out exactly: it is the design level.
    EXPECT_NEAR(lpDisplay[1024], -6.0206, 1e-4);
    EXPECT_NEAR(hpDisplay[1024], -6.0206, 1e-4);

    EXPECT_NEAR(lpDesign[0], 0.0, 1e-6);
    EXPECT_NEAR(lpDisplay[0], 0.0, 1e-5);
    // At 0 Hz both all-passes are equal, so the high pass is zero and hits its floor: -2000 in the
    // design curve, and -4000 less 20*log10(4) in the shown one.
    EXPECT_EQ(hpDesign[0], -2000.0f);
    EXPECT_EQ(hpDisplay[0], static_cast<float>(-4000.0 - 20 * std::log10(4.0)));

    // Point 4096 is 12 kHz, where the high pass is about flat and the low pass lies near -84 dB.
    EXPECT_NEAR(hpDesign[4096], -0.0005, 2e-4);
    EXPECT_NEAR(hpDisplay[4096], -0.0005, 2e-4);
    EXPECT_NEAR(lpDesign[4096], -84.16, 0.01);
}

TEST_F(XoverPair, CornerValueHoldsForEverySecondQ)
{
    // The corner level stays at -6.0206 dB whatever the Q of the second section.
    for (double q : {1.66, 1.3, 1.0}) {
        const FilterSection s = AllPassSection(2, 3000, q);
        EXPECT_NEAR(test::XoverDesignMagnitudeCurve(1, first, s)[1024], -6.0206, 1e-4) << q;
        EXPECT_NEAR(test::XoverDesignMagnitudeCurve(0, first, s)[1024], -6.0206, 1e-4) << q;
    }
}

TEST_F(XoverPair, OnlyKindOneIsTheLowPass)
{
    const Curve hp = test::XoverMagnitudeCurve(0, first, second);
    // Any kind other than 1, even out of range, gives the high-pass curve.
    for (int kind : {2, -1, 7})
        EXPECT_EQ(test::XoverMagnitudeCurve(kind, first, second), hp) << kind;
    EXPECT_NE(test::XoverMagnitudeCurve(1, first, second), hp);
}

TEST_F(XoverPair, CurvesMatchTheSquaredSumAndDifferenceOfTheAllPasses)
{
    const FilterSection second166 = AllPassSection(2, 3000, 1.66);
    const Curve lp = test::XoverDesignMagnitudeCurve(1, first, second166);
    const Curve hp = test::XoverDesignMagnitudeCurve(0, first, second166);
    const Curve lpShown = test::XoverMagnitudeCurve(1, first, second166);
    const Curve ph = test::XoverPhaseCurve(first, second166);
    for (int i : {1, 100, 700, 1000, 1024, 1100, 2000, 5000, 7000}) {
        const double w = test::AxisOmega(i);
        const cd a1 = test::SectionAt(first, w), a2 = test::SectionAt(second166, w);
        // Reference branches: ((a1 + a2) / 2)^2 for the low pass and -((a1 - a2) / 2)^2 for the
        // high pass.
        const cd low = std::pow((a1 + a2) / 2.0, 2), high = -std::pow((a1 - a2) / 2.0, 2);
        EXPECT_NEAR(lp[i], test::Db(low), 1e-3) << i;
        EXPECT_NEAR(hp[i], test::Db(high), 1e-3) << i;
        EXPECT_NEAR(lpShown[i], test::Db(low), 1e-3) << i;
        const cd louder = std::abs(low) > std::abs(high) ? low : high;
        // The phase is checked only where one branch is clearly louder, since a near tie leaves
        // the choice open.
        if (std::fabs(std::abs(low) - std::abs(high)) > 1e-6) {
            EXPECT_NEAR(test::AngleDiff(ph[i], std::arg(louder)), 0.0, 1e-5) << i;
        }
    }
}

TEST_F(XoverPair, PhaseFollowsTheLouderBranch)
{
    const Curve ph = test::XoverPhaseCurve(first, second);
    EXPECT_EQ(ph[0], 0.0f);
    // At the corner both branches have the same level, and the tie goes to the high pass, whose
    // phase is pi/2.
    EXPECT_NEAR(ph[1024], kFilterHalfPi, 1e-6);   // tie at the corner: the high pass
}

} // namespace
} // namespace olvo
