/*
 * Tests the numeric text helpers: key filtering for number boxes, number parsing and formatting,
 * bandwidth and Q conversion, and half-even rounding. The key filters take the text and the key as
 * in-out arguments. Each filter case checks three outputs: the returned flag, the key left behind
 * (0 means swallowed) and the text, which only Enter rewrites. Separator cases run inside a
 * DecimalCommaScope chosen per case, so one input is checked under both a point and a comma
 * locale.
 */
#include "common/NumericText.h"
#include "common/Services.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

using test::DecimalCommaScope;

// One table row for FilterNumericKey: the inputs, then the key, text and return value expected
// after the call; name becomes the gtest parameter name.
struct KeyCase {
    const char* name;
    QString text;
    int caret;
    int key;
    bool allowDecimal;
    bool strict;
    bool decimalComma;
    int expectedKey;
    QString expectedText;
    int expectedResult;
};

class FilterNumericKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FilterNumericKeyTest, FiltersKeyAndText)
{
    const KeyCase& c = GetParam();
    // The scope lives for the whole test body, so the filter sees the separator that decimalComma
    // selects.
    DecimalCommaScope scope(c.decimalComma);
    // Copies are needed because the filter writes back into text and key, while GetParam gives a
    // const case.
    QString text = c.text;
    int key = c.key;
    EXPECT_EQ(FilterNumericKey(text, c.caret, key, c.allowDecimal, c.strict), c.expectedResult);
    EXPECT_EQ(key, c.expectedKey);
    EXPECT_EQ(text, c.expectedText);
}

// Strict mode refuses letters, and takes a minus only at caret 0 of a text without one. Loose mode
// lets 'E' and a later minus through. '*' is swallowed in both modes. Only Enter returns 1, and on
// a ratio it leaves the larger side: "1:4" and "4:1" both become "4".
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterNumericKeyTest,
    ::testing::Values(
        KeyCase{"Digit", "1", 1, '7', false, true, false, '7', "1", 0},
        KeyCase{"Backspace", "12", 2, 8, false, true, false, 8, "12", 0},
        KeyCase{"PasteControlKey", "", 0, 22, false, true, false, 22, "", 0},
        KeyCase{"LetterStrict", "1", 1, 'a', true, true, false, 0, "1", 0},
        KeyCase{"LetterLoose", "1", 1, 'E', true, false, false, 'E', "1", 0},
        KeyCase{"MinusAtStart", "12", 0, '-', false, true, false, '-', "12", 0},
        KeyCase{"MinusAfterDigitStrict", "1", 1, '-', false, true, false, 0, "1", 0},
        KeyCase{"SecondMinusStrict", "-1", 0, '-', false, true, false, 0, "-1", 0},
        KeyCase{"MinusAnywhereLoose", "-1", 2, '-', false, false, false, '-', "-1", 0},
        KeyCase{"PointBecomesComma", "1", 1, '.', true, true, true, ',', "1", 0},
        KeyCase{"SecondCommaRefused", "1,5", 3, '.', true, true, true, 0, "1,5", 0},
        KeyCase{"CommaBecomesPoint", "1", 1, ',', true, true, false, '.', "1", 0},
        KeyCase{"SeparatorWithoutDecimals", "1", 1, ',', false, true, false, 0, "1", 0},
        KeyCase{"OtherKeySwallowed", "1", 1, '*', true, false, false, 0, "1", 0},
        KeyCase{"EnterLeadingRatio", "1:4", 3, 13, false, true, false, 13, "4", 1},
        KeyCase{"EnterTrailingRatio", "4:1", 3, 13, false, true, false, 13, "4", 1},
        KeyCase{"EnterPlain", "12", 2, 13, false, true, false, 13, "12", 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The wizard's filter, with the switches of its boxes: TextLatency (decimal,
// numbers), TextTaps (numbers), TextTargetLevel (decimal, numbers, minus),
// TextBoost (numbers).
TEST(FilterNumericKeyExTest, FiltersByTheBoxSwitchesInBothLocales)
{
    struct Box {
        bool decimal, numbers, minus;
    };
    // kFree has every switch off, which in the cases below lets letters and a minus anywhere
    // through while a blank is still refused.
    constexpr Box kLatency{true, true, false}, kTaps{false, true, false}, kTargetLevel{true, true, true},
        kBoost{false, true, false}, kFree{false, false, false};
    struct Case {
        const char* name;
        Box box;
        bool comma;
        const char* text;
        int caret;
        int key;
        int expectedKey;
        const char* expectedText;
        int expectedResult;
    } cases[] = {
        {"point into latency, comma locale", kLatency, true, "1", 1, '.', ',', "1", 0},
        {"comma into latency, point locale", kLatency, false, "1", 1, ',', '.', "1", 0},
        {"second separator", kLatency, true, "1,5", 3, '.', 0, "1,5", 0},
        {"second separator, point locale", kLatency, false, "1.5", 3, ',', 0, "1.5", 0},
        {"separator into taps", kTaps, true, "12", 2, ',', 0, "12", 0},
        {"minus at the start", kTargetLevel, false, "3", 0, '-', '-', "3", 0},
        {"second minus", kTargetLevel, false, "-3", 0, '-', 0, "-3", 0},
        {"minus after a digit", kTargetLevel, false, "3", 1, '-', 0, "3", 0},
        {"minus into boost", kBoost, false, "", 0, '-', 0, "", 0},
        {"minus anywhere in a free box", kFree, false, "-3", 2, '-', '-', "-3", 0},
        {"letter", kTaps, false, "1", 1, 'x', 0, "1", 0},
        {"letter in a free box", kFree, false, "1", 1, 'x', 'x', "1", 0},
        {"plus", kTargetLevel, false, "1", 1, '+', 0, "1", 0},
        {"blank", kFree, false, "1", 1, ' ', 0, "1", 0},
        {"backspace", kTaps, false, "12", 2, 8, 8, "12", 0},
        {"undo", kTaps, false, "12", 2, 26, 26, "12", 0},
        {"digit", kTaps, true, "1", 1, '9', '9', "1", 0},
        {"enter 1:4", kTaps, false, "1:4", 3, 13, 13, "4", 1},
        {"enter 8:1", kTaps, false, "8:1", 3, 13, 13, "8", 1},
        {"enter 1:2:1", kTaps, false, "1:2:1", 5, 13, 13, "2", 1},
        {"enter 12", kTaps, false, "12", 2, 13, 13, "12", 1},
    };
    // The scope is rebuilt for each case, so one case's locale never carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecimalCommaScope scope(c.comma);
        QString text = QString::fromLatin1(c.text);
        int key = c.key;
        // On Enter over a ratio the expected text is the largest colon-separated part, so "1:2:1"
        // gives "2"; a plain "12" is kept.
        EXPECT_EQ(FilterNumericKeyEx(text, c.caret, key, c.box.decimal, c.box.numbers, c.box.minus),
                  c.expectedResult);
        EXPECT_EQ(key, c.expectedKey);
        EXPECT_EQ(text, QString::fromLatin1(c.expectedText));
    }
}

TEST(ParseDoubleTest, ReadsMantissaAndExponent)
{
    struct Case {
        QString text;
        double expected;
    };
    // A dangling E reads as 0 ("2E" gives 0), and a comma is taken as the separator without any
    // locale scope.
    const Case cases[] = {
        {"1.5E-3", 0.0015}, {"2E+2", 200}, {"2E2", 200}, {"2e-1", 0.2},
        {"2E", 0},          {"12", 12},    {"1,5", 1.5}, {"-3E+1", -30},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = ParseDouble(c.text);
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(*value, c.expected) << c.text.toStdString();
    }
}

TEST(ParseDoubleTest, RefusesTextThatIsNoNumber)
{
    // The exponent's sign counts only right after the E; beyond a double's
    // range is no number either.
    for (const char* text : {"", "abc", "-", "E5", "1.2.3", "2E-+1", "2E1-", "2E+1+", "1E+400", "-1E999",
                             "0E+400", "1E+99999999999999999999"}) {
        // Even "0E+400", whose mantissa is zero, is expected to be refused.
        EXPECT_FALSE(ParseDouble(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(ReadNumberTest, AcceptsBothSeparatorsSpacesSignAndExponent)
{
    // In the comma locale ReadNumber still takes a point, trims blanks and rejects "inf", while
    // FormatNumber writes a comma.
    DecimalCommaScope scope(true);
    EXPECT_EQ(ReadNumber(" 12 "), 12.0);
    EXPECT_EQ(ReadNumber("-12.5"), -12.5);
    EXPECT_EQ(ReadNumber("-12,5"), -12.5);
    EXPECT_EQ(ReadNumber("1e3"), 1000.0);
    EXPECT_FALSE(ReadNumber("").has_value());
    EXPECT_FALSE(ReadNumber("-").has_value());
    EXPECT_FALSE(ReadNumber("inf").has_value());
    EXPECT_EQ(FormatNumber(1.5), "1,5");
}

TEST(BandwidthTest, QFromBandwidth)
{
    // The expectations are rounded to one decimal, and a bandwidth of 0 gives 128 rather than
    // failing.
    EXPECT_DOUBLE_EQ(QFromBandwidth(1), 1.4);
    EXPECT_DOUBLE_EQ(QFromBandwidth(2), 0.7);
    EXPECT_DOUBLE_EQ(QFromBandwidth(0.5), 2.9);
    EXPECT_DOUBLE_EQ(QFromBandwidth(0), 128);
}

TEST(BandwidthTest, BandwidthFromQ)
{
    // Below q = 10 the results carry two decimals (1.01, 2.54), and q of 0 gives 0.0001.
    EXPECT_DOUBLE_EQ(BandwidthFromQ(1.4), 1.01);
    EXPECT_DOUBLE_EQ(BandwidthFromQ(0.5), 2.54);
    EXPECT_DOUBLE_EQ(BandwidthFromQ(20), 0.072); // three decimals from q = 10
    EXPECT_DOUBLE_EQ(BandwidthFromQ(10), 0.144);
    EXPECT_DOUBLE_EQ(BandwidthFromQ(0), 0.0001);
}

TEST(RoundHalfEvenTest, HalvesGoToEvenNeighbour)
{
    // Only exact halves go to the even neighbour, negatives included (-2.5 gives -2); 2.6 rounds
    // normally.
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.6), 3);
}

} // namespace
} // namespace olvo
