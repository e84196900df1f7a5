/*
 * Checks the two delay conversions. The display adds the coarse and fine parts and cuts the total
 * to three decimals, in milliseconds or metres, following the decimal-comma setting. A typed value
 * is limited first, inputs to 600.979 ms and outputs to 200.979 ms, and then split.
 */
#include "channel/DelayCode.h"

#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(DelayCodeTest, TheDisplayCutsTheSinglePrecisionTotal)
{
    struct Case {
        int coarse, fine;
        DelayUnit unit;
        const char* text;
    };
    // One fine step shows as 0.02 ms and ten coarse steps as 3.4 m. So 1 coarse plus 24 fine is
    // 1.4999997 ms, shown as 1.499 ms or 0.509 m.
    const Case cases[] = {
        {1, 24, DelayUnit::Milliseconds, "1.499"},   // 1.4999997 ms is cut, not rounded
        {1, 24, DelayUnit::Metres, "0.509"},
        {600, 47, DelayUnit::Milliseconds, "600.979"},
        {200, 47, DelayUnit::Metres, "68.332"},
        {10, 0, DelayUnit::Metres, "3.4"},
        {0, 1, DelayUnit::Milliseconds, "0.02"},
        {0, 0, DelayUnit::Milliseconds, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelayDisplayText(c.coarse, c.fine, c.unit), QString::fromLatin1(c.text))
            << c.coarse << " " << c.fine;
    }
    test::DecimalCommaScope comma(true);
    EXPECT_EQ(DelayDisplayText(1, 24, DelayUnit::Milliseconds), QStringLiteral("1,499"));
}

TEST(DelayCodeTest, ATypedDelayIsLimitedThenSplitIntoMillisecondsAndSamples)
{
    struct Case {
        double value;
        bool input;
        DelayUnit unit;
        int coarse, fine;
    };
    // 0.0104 ms gives 0 fine and 0.0105 ms gives 1, so the sample count is rounded to nearest; a
    // negative value ends at 0 and 0.
    const Case cases[] = {
        {12.5, true, DelayUnit::Milliseconds, 12, 24},
        {1.5, true, DelayUnit::Milliseconds, 1, 24},         // 24.00002 samples
        {1000, true, DelayUnit::Milliseconds, 600, 47},      // limited to 600.979 first
        {1000, false, DelayUnit::Milliseconds, 200, 47},     // limited to 200.979
        {200.979, false, DelayUnit::Milliseconds, 200, 47},
        {205, true, DelayUnit::Metres, 600, 47},             // 204.332 m = 600.976 ms
        {100, false, DelayUnit::Metres, 200, 47},            // 68.332 m
        {0.0104, true, DelayUnit::Milliseconds, 0, 0},       // just under half a sample
        {0.0105, true, DelayUnit::Milliseconds, 0, 1},
        {-5, true, DelayUnit::Milliseconds, 0, 0},
    };
    for (const Case& c : cases) {
        const DelayCode code = DelayFromTyped(c.value, c.input, c.unit);
        EXPECT_EQ(code.coarse, c.coarse) << c.value;
        EXPECT_EQ(code.fine, c.fine) << c.value;
    }
}

} // namespace
} // namespace olvo
