#include "platform/exceptions.h"
#include "platform/float_text.h"

#include "comma_locale.h"

#include <cstdio>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace varnex;

TEST(InvariantFloat, FormatsInTheGeneralForm)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},
        {0.1, "0.1"},
        {100, "100"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "1E20"},
        {1e15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {1e-7, "1E-7"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-12345.678, "-12345.678"},
        {123456789012345678.0, "1.23456789012346E17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatInvariantFloat(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(InvariantFloat, ParsesWhatItWritesAndCommonVariants)
{
    // 15 significant digits: equal to the last digit written.
    for (double v : {2.5, 0.1, 100.0, 1.0 / 3, 1e20, 1e-7, -12345.678, 6.02214076e23, 1e-300})
        EXPECT_NEAR(*ParseInvariantFloat(FormatInvariantFloat(v)), v, std::fabs(v) * 1e-15);
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat(" 1E+20 "), 1e20);
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat("+3"), 3.0);
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat(".5"), 0.5);
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("INF")));
    // The largest double comes back as itself, not as infinity; beyond it is infinity.
    constexpr double maxDouble = std::numeric_limits<double>::max();
    EXPECT_EQ(FormatInvariantFloat(maxDouble), "1.79769313486232E308");
    EXPECT_EQ(*ParseInvariantFloat(FormatInvariantFloat(maxDouble)), maxDouble);
    EXPECT_EQ(*ParseInvariantFloat(FormatInvariantFloat(-maxDouble)), -maxDouble);
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("1.79769313486233E308")));
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("1E309")));
    EXPECT_TRUE(std::isnan(*ParseInvariantFloat("NAN")));
    for (const char* bad : {"", "  ", "2,5", "1.5x", "--1", "+-1", "E5", "1e", "абв"})
        EXPECT_FALSE(ParseInvariantFloat(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_THROW(ParseInvariantFloatOrThrow("2,5"), EConvertError);
}

TEST(InvariantFloat, IndependentOfTheProcessLocale)
{
    test::TCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5"); // the locale is really in force
    EXPECT_EQ(FormatInvariantFloat(2.5), "2.5");
    EXPECT_EQ(FormatInvariantFloat(-1.25e-9), "-1.25E-9");
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat("2.5"), 2.5);
}
