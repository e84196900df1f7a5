/*
 * Checks two phase helpers: FloorDouble rounds toward minus infinity, even for negative halves and
 * values past the 32-bit range, and WrapPhaseDegrees folds a value by one turn of 360 degrees at
 * every index but the first.
 */
#include "dsp/PhaseHelpers.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(PhaseHelpers, FloorDouble)
{
    struct Case { double x, expected; };
    // The last two cases sit at and beyond the 32-bit integer limits, so flooring has to hold
    // outside int range.
    const Case cases[] = {{2.7, 2}, {-2.7, -3}, {-3.0, -3}, {0, 0}, {-0.5, -1}, {1e12, 1e12},
                          {-2147483648.0, -2147483648.0}, {-3e10 - 0.5, -3e10 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(FloorDouble(c.x), c.expected) << c.x;
}

TEST(PhaseHelpers, WrapPhaseDegreesFoldsOneTurnExceptAtTheFirstPoint)
{
    struct Case { double value, expected; };
    // Exactly ±180 stay as they are, and 600 loses one turn only (600 - 360 = 240), so the result
    // can still lie outside ±180.
    const Case cases[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180},
                          {600, 240}, {-600, -240}, {0, 0}};
    for (const Case& c : cases)
        for (int index : {1, 8192})
            EXPECT_EQ(WrapPhaseDegrees(c.value, index), c.expected) << c.value << " @" << index;
    // At index 0 the value passes untouched, whatever its size.
    EXPECT_EQ(WrapPhaseDegrees(600, 0), 600);
    EXPECT_EQ(WrapPhaseDegrees(190, 0), 190);
}

} // namespace
} // namespace olvo
