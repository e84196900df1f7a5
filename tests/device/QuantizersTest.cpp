/*
 * Drives every value quantiser through a shared case table and checks that values midway between
 * steps round down and values past either end clamp. It also checks that decoding each code and
 * quantising again gives the same code, and that the step tables ascend and hold their known
 * values. Encoders and decoders are used in pairs, so a change to a step table shows up in both
 * directions.
 */
#include "device/Quantizers.h"
#include "device/StepTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace olvo {
namespace {

// An input value and the code it must quantise to.
struct Case {
    double value;
    int code;
};

// std::function lets lambdas that fix extra arguments sit beside plain quantiser functions.
struct QuantizerCases {
    std::string name;
    std::function<int(double)> quantize;
    std::vector<Case> cases;
};

// For every quantiser: an exact hit, the midway case (lower step), just past
// midway, and both ends including values outside the range.
const std::vector<QuantizerCases>& AllCases()
{
    // For Gain, 0 dB is (0 - (-18)) / 0.1 = step 180; 0.05 is midway and gives 180, while 0.06
    // gives 181. For DynThreshold, 150 steps over -10 to 20 are 0.2 wide, so -9.9 is midway and
    // gives 0.
    static const std::vector<QuantizerCases> all = {
        {"Gain", QuantizeGain,
         {{-18, 0}, {12, 300}, {0, 180}, {0.04, 180}, {0.05, 180}, {0.06, 181}, {-30, 0}, {40, 300}}},
        {"PeqGain", QuantizePeqGain,
         {{0, 30}, {0.25, 30}, {0.26, 31}, {-15, 0}, {15, 60}, {-20, 0}, {99, 60}}},
        {"GateThreshold", QuantizeGateThreshold,
         {{-67.5, 1}, {-67.4, 2}, {-100, 0}, {0, 6}, {-60, 3}}},
        {"GateTime", QuantizeGateTime,
         {{12, 9}, {12.5, 9}, {13, 10}, {5000, 28}, {0, 0}, {1000, 28}, {150, 19}, {151, 20}}},
        {"DynThreshold",
         [](double v) { return QuantizeDynThreshold(v, 150, -10.0); },
         {{-10, 0}, {20, 150}, {0, 50}, {-25, 0}, {-9.9, 0}, {-9.89, 1}, {30, 150}}},
        {"CompRatio", QuantizeCompRatio, {{1, 0}, {2.5, 0}, {2.6, 1}, {40, 30}, {32, 30}}},
        {"CompAttack", QuantizeCompAttack,
         {{10, 0}, {1, 0}, {125, 9}, {126, 10}, {20000, 38}, {15000, 38}}},
        {"CompRelease", QuantizeCompRelease, {{21, 22}, {21.5, 23}, {5000, 50}, {0, 0}, {0.19, 0}, {0.21, 1}}},
        {"MakeupGain", QuantizeMakeupGain, {{12, 120}, {13, 120}, {-1, 0}, {0.05, 0}, {0.06, 1}}},
        {"LoudnessLevel", QuantizeLoudnessLevel, {{10, 100}, {11, 100}, {-1, 0}, {5.25, 52}, {5.26, 53}}},
        {"LimAttack", QuantizeLimAttack, {{10, 0}, {3000, 25}, {5000, 25}, {1, 0}, {150, 9}, {151, 10}}},
        {"LimRelease", QuantizeLimRelease, {{1000, 28}, {5000, 28}, {0, 0}, {11, 9}, {11.5, 10}}},
        {"GeneratorLevel", QuantizeGeneratorLevel, {{-30, 0}, {10, 40}, {25, 40}, {-40, 0}, {-0.5, 29}, {-0.4, 30}}},
    };
    return all;
}

TEST(Quantizers, NearestStepMidwayLowerEndsClamped)
{
    for (const QuantizerCases& q : AllCases()) {
        for (const Case& c : q.cases) {
            // The failure message names the quantiser and the input value.
            EXPECT_EQ(q.quantize(c.value), c.code) << q.name << "(" << c.value << ")";
        }
    }
}

TEST(Quantizers, PeqQByGroup)
{
    struct QCase {
        double q;
        int group, code;
    } cases[] = {
        {1, 0, 16},     {0.7, 1, 12}, {10, 2, 6},   {0.27, 3, 0},  {1, 3, 21},
        {1000, 0, 100}, {1000, 1, 100}, {1000, 2, 100}, {1000, 3, 100},
        {0, 0, 0},      {1.28, 0, 20}, {0.125, 1, 0}, {0.1251, 1, 1}, {4.5, 2, 0},
        {0.7, 9, 12}, // an unknown group is the shelf/pass group
    };
    for (const QCase& c : cases) {
        // Group 3 reaches code 100 at Q 1000 like the others but gives 0 for 0.27; group 1 starts
        // at 0.125.
        EXPECT_EQ(QuantizePeqQ(c.q, c.group), c.code) << c.q << " group " << c.group;
    }
    // Filter type codes map to Q groups: 0 to group 0, 12 to group 1, 13 and 14 to group 2, 15 and
    // 16 to group 3.
    EXPECT_EQ(PeqQGroup(0), 0);
    EXPECT_EQ(PeqQGroup(13), 2);
    EXPECT_EQ(PeqQGroup(14), 2);
    EXPECT_EQ(PeqQGroup(15), 3);
    EXPECT_EQ(PeqQGroup(16), 3);
    EXPECT_EQ(PeqQGroup(12), 1);
    // The top code 100 decodes to a different Q in each group.
    EXPECT_DOUBLE_EQ(PeqQCodeToQ(100, 3), 96);
    EXPECT_DOUBLE_EQ(PeqQCodeToQ(100, 2), 104);
    EXPECT_DOUBLE_EQ(PeqQCodeToQ(100, 1), 5.1);
}

TEST(Quantizers, EveryCodeIsItsOwnNearestStep)
{
    // Decoding a code and quantising the value must give the code back.
    for (int c = 0; c <= 300; ++c) {
        ASSERT_EQ(QuantizeGain(GainCodeToDb(c)), c);
    }
    for (int c = 0; c <= 60; ++c) {
        // The PEQ gain decoder takes the byte with its 0x80 bit set.
        ASSERT_EQ(QuantizePeqGain(PeqGainByteToDb(c | 0x80)), c);
    }
    for (int c = 50; c <= 200; ++c) {
        // Threshold bytes 50 to 200 correspond to quantiser codes 0 to 150.
        ASSERT_EQ(QuantizeDynThreshold(DynThresholdByteToDbu(c), 150, -10.0) + 50, c);
    }
    for (int group = 0; group < 4; ++group) {
        for (int c = 0; c <= 100; ++c) {
            // The all-pass table repeats no value; the formula groups are exact.
            ASSERT_EQ(QuantizePeqQ(PeqQCodeToQ(c, group), group), c) << group;
        }
    }
    for (int c = 9; c <= 47; ++c) {
        // Attack table entries 9 to 47 correspond to quantiser codes 0 to 38.
        ASSERT_EQ(QuantizeCompAttack(kCompAttackTable[static_cast<size_t>(c)]) + 9, c);
    }
}

TEST(StepTables, LimiterVoltsTexts)
{
    struct VCase {
        int k;
        const char* text;
    } cases[] = {{0, "0.244"},   {1, "0.250"},   {2, "0.256"}, {50, "0.774"},
                 {100, "2.449"}, {149, "7.569"}, {150, "7.745"}, {151, ""}, {-1, ""}};
    for (const VCase& c : cases) {
        // Indexes outside 0 to 150 give an empty text.
        EXPECT_EQ(LimiterVoltsText(c.k), c.text) << c.k;
    }
    for (int k = 1; k < kLimiterVoltsCount; ++k) {
        // GE rather than GT, so neighbouring texts may be equal.
        ASSERT_GE(std::stod(LimiterVoltsText(k)), std::stod(LimiterVoltsText(k - 1))) << k;
    }
}

TEST(StepTables, TablesAscendAndAllPassFollowsBell)
{
    // Strict: a repeated value, or a NaN that fails every comparison, makes a table count as not
    // ascending.
    auto ascending = [](const auto& t) {
        for (size_t i = 1; i < t.size(); ++i) {
            if (!(t[i - 1] < t[i])) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(ascending(kGateThresholdTable));
    EXPECT_TRUE(ascending(kCompAttackTable));
    EXPECT_TRUE(ascending(kCompReleaseTable));
    EXPECT_TRUE(ascending(kLimAttackTable));
    EXPECT_TRUE(ascending(kLimReleaseTable));
    EXPECT_TRUE(ascending(kPeqBellQTable));
    EXPECT_TRUE(ascending(kPeqAllPassQTable));
    for (int i = 1; i < 29; ++i) {
        // Gate times come from a function, so codes 0 to 28 are checked one by one.
        ASSERT_LT(GateTimeValue(i - 1), GateTimeValue(i));
    }
    EXPECT_DOUBLE_EQ(kPeqBellQTable[21], 1.3);
    EXPECT_DOUBLE_EQ(kPeqBellQTable[62], 14);
    EXPECT_DOUBLE_EQ(kPeqAllPassQTable[5], 0.4);
    EXPECT_DOUBLE_EQ(kPeqAllPassQTable[100], 96);
    EXPECT_DOUBLE_EQ(GateTimeValue(28), 1000);
}

} // namespace
} // namespace olvo
