/*
 * Checks chosen entries of the startup tables: model names, file filters, PEQ type names, channel
 * labels and colours, slope and smoothing factors, the factory input and output EQ tables, and the
 * factory routing of one model.
 */
#include "device/StartupTables.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(StartupTables, ModelsAndFilters)
{
    EXPECT_EQ(kModelTable[33], "Zul440E");
    // Model code 20 has no name, and codes 7 and 12 share one.
    EXPECT_EQ(kModelTable[20], "");
    EXPECT_EQ(kModelTable[7], "Zul260A");
    EXPECT_EQ(kModelTable[12], "Zul260A");
    EXPECT_EQ(kModelTable[4], "4Q8");
    EXPECT_EQ(kProgramFileFilters[2], "(*.O26)|*.o26");
    EXPECT_EQ(kProgramFileFilters[35], "(*.S36)|*.s36");
    EXPECT_EQ(kProgramFileFilters[36], "(*.S48)|*.s48");
    EXPECT_EQ(kProgramFileFilters[14], "(*.R48)|*.r48");
    // Index 20 holds a single space, not an empty string.
    EXPECT_EQ(kProgramFileFilters[20], " ");
    EXPECT_EQ(kPeqTypeShortNames[14], "Notch");
}

TEST(StartupTables, ChannelsAndFactors)
{
    EXPECT_EQ(kChannelLabels[4], "1");
    EXPECT_EQ(kChannelLabels[13], "G");
    EXPECT_EQ(kChannelColours[4].Value(), 12632064u);
    EXPECT_EQ(kChannelColours[0].Value(), 255u);
    // The factor table starts at kFirstFactorSlopeCode, so slope code 22 is at 22 minus that first
    // code.
    EXPECT_DOUBLE_EQ(kXoverSlopeFactors[22 - kFirstFactorSlopeCode], 1.0);
    EXPECT_DOUBLE_EQ(kSmoothingFractions[kDefaultSmoothingChoice], 0.5);
    EXPECT_EQ(kDefaultAddDeviceModel, 2);
}

TEST(StartupTables, FactoryEqTables)
{
    struct Case {
        int mode, band, freq, q;
    } cases[] = {{1, 29, 12125, 56}, {1, 0, 62, 21},  {1, 6, 4000, 21},  {1, 7, 27, 56},
                 {0, 0, 20, 56},     {0, 30, 20000, 56}, {2, 12, 8000, 56}, {2, 13, 1000, 56},
                 {3, 7, 125, 56},    {3, 12, 4000, 56}, {3, 30, 1000, 56}, {3, 3, 500, 21}};
    for (const Case& c : cases) {
        // The input EQ tables hold 31 bands per mode, flattened as mode * 31 + band, and each
        // frequency is split into a high and a low byte.
        const auto k = static_cast<size_t>(c.mode * 31 + c.band);
        EXPECT_EQ(kFactoryInputEqTables.freqHigh[k] * 256 + kFactoryInputEqTables.freqLow[k], c.freq)
            << c.mode << "/" << c.band;
        EXPECT_EQ(kFactoryInputEqTables.q[k], c.q) << c.mode << "/" << c.band;
    }
    const int outputFreqs[] = {31, 62, 125, 250, 500, 1000, 2000, 4000};
    for (int b = 0; b < 8; ++b) {
        // Output EQ has 8 bands, with frequencies split the same way.
        EXPECT_EQ(kFactoryOutputEqFreqHigh[b] * 256 + kFactoryOutputEqFreqLow[b], outputFreqs[b]);
    }
}

TEST(StartupTables, RoutingOfModel33IsTheDiagonal)
{
    // FactoryModelGroup maps a model code to an index into the routing tables.
    const RoutingTable& t = kFactoryRoutingTables[static_cast<size_t>(FactoryModelGroup(33))];
    for (int k = 0; k < 32; ++k) {
        // Positions 0, 5, 10 and 15 are the diagonal of a 4 by 4 grid laid out row by row; these
        // hold 158 and every other entry holds 30.
        EXPECT_EQ(t[static_cast<size_t>(k)], (k == 0 || k == 5 || k == 10 || k == 15) ? 158 : 30) << k;
    }
    // Models 5 and 31 have no routing table and give -1, so callers must check before indexing.
    EXPECT_EQ(FactoryModelGroup(5), -1);
    EXPECT_EQ(FactoryModelGroup(31), -1);
}

} // namespace
} // namespace olvo
