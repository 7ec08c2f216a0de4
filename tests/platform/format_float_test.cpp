/*
 * Tests FormatFloat and ParseUserFloat. FormatFloat fills a picture of "0" and "#" digit places
 * that may sit inside surrounding text. A "0" place is always written, while a "#" place is
 * dropped when it would be a trailing zero. Values are rounded half away from zero on their
 * decimal value, and non-finite values print as NAN, INF or -INF. ParseUserFloat reads a number
 * typed by a user with a point or a comma, and gives an empty optional when the text is not a
 * finite number.
 */
#include "platform/format_float.h"

#include "comma_locale.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// One table row: the picture with its surrounding text, the value, and the exact expected text.
struct TFormatCase {
    const char* pattern;
    double value;
    const char* text;
};

// Both sides are compared as std::string so that gtest can print them readably when they differ.
void CheckFormats(const std::vector<TFormatCase>& cases)
{
    for (const TFormatCase& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), std::string(c.text))
            << c.pattern << " " << c.value;
}

} // namespace

TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheDecimalValue)
{
    // 2.675, 1.005, 0.285 and 1.115 lie just below the half-way point in binary;
    // 0.125 and 2.5 are exact halves, which printf would round to even.
    CheckFormats({
        {"0.##", 0.125, "0.13"},
        {"0.##", 2.675, "2.68"},
        {"0.##", 1.005, "1.01"},
        {"0.##", 0.285, "0.29"},
        {"0.##", 1.115, "1.12"},
        {"0.##", -2.675, "-2.68"},
        {"0.#", 0.25, "0.3"},
        {"0.#", 0.35, "0.4"},
        {"0.#", 6.45, "6.5"},
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 2.4999999, "2"},
        {"0.###", 0.0005, "0.001"},
        {"0.###", 0.1235, "0.124"},
        {"0.###", 0.00049, "0"},
        {"0.######", 1.0000005, "1.000001"},
        {"0.##", 9.995, "10"},
        {"0.#", 99.96, "100"},
        {"0.##", 0.995, "1"},
        {"0.##", 0.006, "0.01"},
        {"0.##", 0.004, "0"},
    });
}

// "0" places are written even when they hold zero: "0.00" on 1.5 gives "1.50" and "00.#" on 5
// gives "05". "#" places are not: "#.##" on 0.5 loses its integer digit, giving ".5", while "0.0#"
// on 1 keeps exactly one decimal, "1.0".
TEST(FormatFloat, DropsTrailingZerosAndKeepsTheRequiredDigits)
{
    CheckFormats({
        {"0.##", 0, "0"},
        {"0.##", 6, "6"},
        {"0.##", 0.4, "0.4"},
        {"0.##", 400.1, "400.1"},
        {"0.###", 1.0 / 3, "0.333"},
        {"0.######", 2.0 / 3, "0.666667"},
        {"0.######", 1e-7, "0"},
        {"0", 10500, "10500"},
        {"0", 1e20, "100000000000000000000"},
        {"0.##", 123456789.125, "123456789.13"},
        {"0.00", 1.5, "1.50"},
        {"0.0#", 1, "1.0"},
        {"00.#", 5, "05"},
        {"#.##", 0.5, ".5"},
        {"0.##", -0.001, "0"}, // rounds to zero: no minus sign
        {"0.##", -0.0, "0"},
        {"0.##", -1234.5, "-1234.5"},
        {"0.##", 1e-300, "0"},
    });
}

TEST(FormatFloat, KeepsTheTextAroundThePicture)
{
    // Text before and after the picture is copied as it stands, trailing spaces and backslash
    // included. A minus sign goes after any prefix ("I=-5"), and text with no digit places comes
    // back unchanged.
    CheckFormats({
        {"Uном=0.# В  ", 380, "Uном=380 В  "},
        {"Uном=0.# В  ", 6.35, "Uном=6.4 В  "},
        {"0.# \\ ", 6300.04, "6300 \\ "},
        {"0.# В", 399.96, "400 В"},
        {"0.## A", 12.345, "12.35 A"},
        {"I=0.#", -5, "I=-5"},
        {"no picture", 5, "no picture"},
        {"", 5, ""},
    });
}

// Non-finite values bypass the picture entirely and come out as NAN, INF or -INF.
TEST(FormatFloat, NonFiniteValuesAndForeignLocale)
{
    EXPECT_EQ(FormatFloat("0.##", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.##", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat("0.##", -std::numeric_limits<double>::infinity()), "-INF");

    varnex::test::TCommaLocale comma;
    if (!comma.Active()) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    // With a comma locale in force the result still carries a point, and the half-way rounding of
    // 2.675 to 2.68 is the same.
    EXPECT_EQ(FormatFloat("0.##", 2.675), "2.68");
    EXPECT_EQ(FormatFloat("0.###", 1234.5), "1234.5");
}

// Exactly one separator, either point or comma, is allowed, along with surrounding blanks and an
// exponent. Two separators, a mix of both, a space between digit groups, a trailing unit,
// non-finite words and overflow such as 1e999 are all refused.
TEST(ParseUserFloat, AcceptsPointOrComma)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0,4", 0.4},
        {"0.4", 0.4},
        {" 12 ", 12},
        {"-0,5", -0.5},
        {"1e3", 1000},
        {"6300", 6300},
        {",5", 0.5},
        {"1,2,3", {}},
        {"1.2,3", {}},
        {"1 234", {}},
        {"", {}},
        {"  ", {}},
        {"abc", {}},
        {"0,4 к", {}},
        {"NAN", {}},
        {"INF", {}},
        {"-INF", {}},
        {"1e999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = ParseUserFloat(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            // Exact equality is required, so "0,4" must yield the very same double as the literal
            // 0.4.
            EXPECT_EQ(*v, *c.value);
        }
    }
}
