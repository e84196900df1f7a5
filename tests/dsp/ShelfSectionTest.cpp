/*
 * Tests the shelf designs. ShelfSampleRate gives the rate a shelf is warped on from its kind, gain
 * and frequency, staying at 48 kHz for small gains and interpolating between nodes for larger
 * ones. ShelfSection builds the section, whose measured curves show the shelf levels, the
 * half-gain point and the mirror symmetry of boost and cut.
 */
#include "dsp/ShelfSection.h"
#include "support/SectionCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace olvo {
namespace {

TEST(ShelfSampleRate, FlatBandAroundZeroGain)
{
    // Every kind keeps 48 kHz for gains from -6 to +6 dB, ends included.
    for (int kind = 0; kind < 4; ++kind)
        for (double g : {-6.0, -3.0, 0.0, 5.5, 6.0})
            EXPECT_EQ(ShelfSampleRate(kind, g, 1000.0), 48000.0) << kind << " " << g;
}

TEST(ShelfSampleRate, NodesInterpolationAndExtension)
{
    struct Case { int kind; double g, f, expected, tolerance; };
    // Node gains such as 15, 12, 9 and -15 dB give exact rates; 6.5 dB and 10 dB at 5 kHz fall
    // between nodes, and 24 kHz is reached by extension.
    const Case cases[] = {
        {0, 15, 500, 117000, 1e-6}, {0, 15, 2000, 117000, 1e-6}, {0, 12, 1000, 98000, 1e-6},
        {0, 9, 1000, 76500, 1e-6}, {0, -15, 1000, 112000, 1e-6}, {2, 15, 1000, 20000, 1e-6},
        {3, -9, 1500, 41850, 1e-6}, {0, 6.5, 1000, 53427.08, 0.01}, {1, 10, 5000, 57567.38, 0.01},
        {0, 15, 24000, 153829.63, 0.01},
        // The polynomial at its inner frequency nodes: 7 kHz of kind 1 boost 12 dB.
        {1, 12, 7000, 60000, 1e-6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ShelfSampleRate(c.kind, c.g, c.f), c.expected, c.tolerance)
            << c.kind << " " << c.g << " " << c.f;
    // Joins the flat range continuously.
    EXPECT_NEAR(ShelfSampleRate(0, 6.000001, 1000), 48000.0, 0.1);
    EXPECT_NEAR(ShelfSampleRate(3, -6.000001, 1000), 48000.0, 0.1);
}

TEST(ShelfSection, GainZeroIsUnityAndUnknownTypesAreSilent)
{
    // Types 1 to 6 with zero gain give the unity section; any other type gives the zero section
    // even with gain.
    for (int type = 1; type <= 6; ++type)
        EXPECT_EQ(ShelfSection(type, 1000, 1.0, 0.0), FilterSection::Unity()) << type;
    for (int type : {0, 7, -1, 255})
        EXPECT_EQ(ShelfSection(type, 1000, 1.0, 6.0), FilterSection::Zero()) << type;
}

TEST(ShelfSection, ShelfEndsAndHalfGainPoint)
{
    struct Case { int type; double f, q, g; };
    const Case cases[] = {{3, 3000, 0.5, 9}, {3, 3000, 2.0, -12}, {6, 3000, 1.0, 6},
                          {1, 3000, 1.0, 5}, {2, 3000, 1.0, -6}, {4, 3000, 1.0, 4.5}, {5, 3000, 1.0, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Curve boost = test::MagnitudeCurve(ShelfSection(c.type, c.f, c.q, c.g));
        const Curve cut = test::MagnitudeCurve(ShelfSection(c.type, c.f, c.q, -c.g));
        // Types 1 to 3 are high shelves, reaching the gain at the top of the axis; 4 to 6 reach it
        // near 0 Hz.
        const bool high = c.type <= 3;
        EXPECT_NEAR(boost[1024], c.g / 2, 1e-3);      // 3000 Hz is point 1024
        EXPECT_NEAR(boost[1], high ? 0.0 : c.g, 0.05);
        EXPECT_NEAR(boost[kPointCount], high ? c.g : 0.0, 1e-3);
        // Sampling every 11th point, the cut curve is the boost curve negated in dB.
        for (int i = 1; i < kCurvePoints; i += 11)
            ASSERT_NEAR(boost[i], -cut[i], 1e-4) << i;
    }
}

TEST(ShelfSection, CorrectedRateMovesTheHalfGainPoint)
{
    // 15 dB first-order high shelf at 1 kHz warps on 117 kHz: half gain near
    // 1000 * 48000 / 117000 = 410 Hz.
    const Curve c = test::MagnitudeCurve(ShelfSection(1, 1000, 1.0, 15.0));
    // 1000 * 48000 / 117000 is about 410 Hz, turned into an axis index.
    const int at410 = static_cast<int>(std::lround(1000.0 * 48000.0 / 117000.0 / kAxisStepHz));
    EXPECT_NEAR(c[at410], 7.5, 0.05);
    EXPECT_GT(c[341], 7.6);   // 1 kHz lies well above the half-gain point
}

} // namespace
} // namespace olvo
