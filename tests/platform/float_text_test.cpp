/*
 * Checks the locale-free float text routines. FormatInvariantFloat writes at most 15 significant
 * digits in the general form, with "E" for the exponent. ParseInvariantFloat reads that text and
 * its common variants back, and returns an empty optional on anything else;
 * ParseInvariantFloatOrThrow raises EConvertError instead. FormatFloatDecimals rounds half away
 * from zero to a given number of decimals. The last test repeats some of these cases with a
 * decimal-comma process locale in force, and the output must still use the point.
 */
#include "platform/exceptions.h"
#include "platform/float_text.h"

#include "comma_locale.h"

#include <cstdio>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace varnex;

// The cases show where the exponent form begins: 1e15 and 1e-5 take "E", while 999999999999999 and
// 0.0001 stay plain. Trailing zeros and the sign of -0 are dropped, and 15 digits round 1/3 down
// to ...333 and 2/3 up to ...667.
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
    // Surrounding spaces and an explicit "+" on the number or its exponent are accepted, as is a
    // missing integer part.
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat(" 1E+20 "), 1e20);
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat("+3"), 3.0);
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat(".5"), 0.5);
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("INF")));
    // The largest double comes back as itself, not as infinity; beyond it is infinity.
    constexpr double maxDouble = std::numeric_limits<double>::max();
    // The 15-digit text rounds up past the true maximum, 1.7976931348623157E308, so parsing it
    // must still land on max rather than overflow.
    EXPECT_EQ(FormatInvariantFloat(maxDouble), "1.79769313486232E308");
    EXPECT_EQ(*ParseInvariantFloat(FormatInvariantFloat(maxDouble)), maxDouble);
    EXPECT_EQ(*ParseInvariantFloat(FormatInvariantFloat(-maxDouble)), -maxDouble);
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("1.79769313486233E308")));
    EXPECT_TRUE(std::isinf(*ParseInvariantFloat("1E309")));
    EXPECT_TRUE(std::isnan(*ParseInvariantFloat("NAN")));
    // Rejected: empty or blank text, a comma separator, trailing characters, doubled signs, an
    // exponent with no mantissa or no digits, and letters that are not a number.
    for (const char* bad : {"", "  ", "2,5", "1.5x", "--1", "+-1", "E5", "1e", "абв"})
        EXPECT_FALSE(ParseInvariantFloat(QString::fromUtf8(bad)).has_value()) << bad;
    // The throwing variant turns the empty result for a comma into EConvertError.
    EXPECT_THROW(ParseInvariantFloatOrThrow("2,5"), EConvertError);
}

// A negative count of decimals acts as zero (2.5 with -1 gives "3"). Large values keep every
// integer digit with no exponent, but only 15 significant ones, so 12345678901234567 shows as
// 12345678901234600.
TEST(FloatDecimals, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {6300, 1, "6300"},
        {0, 1, "0"},
        {-0.0, 2, "0"},
        {358.94, 1, "358.9"},
        {358.95, 1, "359"}, // 358.9499999... in binary; printf gives 358.9
        {359.96, 1, "360"},
        {0.96, 1, "1"},
        {9.995, 2, "10"},
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {0.05, 1, "0.1"},
        {0.04, 1, "0"},
        {-0.04, 1, "0"}, // no "-0"
        {-2.25, 1, "-2.3"},
        {0.004, 1, "0"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {2.5, -1, "3"},
        {1.5e-7, 6, "0"},
        {1.5e-7, 7, "0.0000002"},
        {123456.789, 3, "123456.789"},
        {0.1 + 0.2, 6, "0.3"},
        {1e20, 1, "100000000000000000000"},
        {12345678901234567.0, 1, "12345678901234600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatDecimals(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " with " << c.decimals;
    // Non-finite values are spelled out as NAN, INF and -INF instead of digits.
    EXPECT_EQ(FormatFloatDecimals(std::nan(""), 1), "NAN");
    EXPECT_EQ(FormatFloatDecimals(-HUGE_VAL, 1), "-INF");
}

TEST(InvariantFloat, IndependentOfTheProcessLocale)
{
    // TCommaLocale puts a decimal-comma locale in force for the process when one is installed;
    // Active() reports whether that worked.
    test::TCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    // The snprintf probe proves that the C library really writes "2,5", so the point in the later
    // results comes from the code and not from the locale.
    ASSERT_STREQ(probe, "2,5"); // the locale is really in force
    EXPECT_EQ(FormatInvariantFloat(2.5), "2.5");
    EXPECT_EQ(FormatInvariantFloat(-1.25e-9), "-1.25E-9");
    EXPECT_DOUBLE_EQ(*ParseInvariantFloat("2.5"), 2.5);
    // The rounding and the point are unchanged under the comma locale: 358.95 still gives 359, and
    // -1.25 gives -1.3.
    EXPECT_EQ(FormatFloatDecimals(358.95, 1), "359");
    EXPECT_EQ(FormatFloatDecimals(-1.25, 1), "-1.3");
}
