/*
 * Table tests for the text helpers behind the numeric edit: normalising typed text, checking and
 * parsing number text, general and pattern formatting, thousand separators, and the small routines
 * for blanks and characters. Each row is checked on its own, and the failure message names its
 * input.
 */
#include "controls/number_text.h"

#include <gtest/gtest.h>

using namespace varnex;

namespace {

// One string-to-string case: the text given and the text expected.
struct TextCase {
    const char* input;
    const char* expected;
};

// Lets gtest print a TextCase as its quoted input in failure messages.
std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << '"' << c.input << '"'; }

} // namespace

// Blanks are trimmed and the inner space used as a thousand separator is dropped, so " 1 234,5 "
// gives "1234.5". An empty or blank text becomes "0", and a lone "-" becomes "-0". A text that is
// no number, such as "abc", passes through unchanged, so validity is left to IsNumberText.
TEST(NumberText, NormalizeTakesTypedTextToNumberText)
{
    const TextCase cases[] = {
        {" 1 234,5 ", "1234.5"},
        {"1.5", "1.5"},
        {"", "0"},
        {"   ", "0"},
        {"-", "-0"},
        {" -12 ", "-12"},
        {"1,5", "1.5"},
        {"abc", "abc"},
        {"1e5", "1e5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeNumberText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c;
}

// The TNumberFormat holds the decimal separator first and the thousand separator second. A typed
// "." becomes the format's ",", and the format's own thousand separator is removed.
TEST(NumberText, NormalizeRespectsOtherSeparators)
{
    const TNumberFormat comma{QLatin1Char(','), QLatin1Char(' ')};
    EXPECT_EQ(NormalizeNumberText("1.5", comma), "1,5");
    EXPECT_EQ(NormalizeNumberText("1 000,5", comma), "1000,5");
    // "." as the thousand separator stays a thousand separator and is removed.
    const TNumberFormat german{QLatin1Char(','), QLatin1Char('.')};
    EXPECT_EQ(NormalizeNumberText("1.234,5", german), "1234,5");
    // Equal separators are never removed.
    const TNumberFormat same{QLatin1Char('.'), QLatin1Char('.')};
    EXPECT_EQ(NormalizeNumberText("1.5", same), "1.5");
}

// NumberTextToFloat and IsNumberText must agree on every row. They accept a sign, a missing
// integer or fraction digit, and an exponent in either case. They reject a bare exponent, inner
// blanks, a second point or sign, a comma, INF, hex, and 1e999, which overflows double. The value
// is compared only when parsing succeeded.
TEST(NumberText, NumberTextIsOneFiniteNumber)
{
    struct Case {
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {"-0", true, 0},
        {"1e5", true, 1e5},
        {"2.5E-3", true, 2.5e-3},
        {"+.5", true, 0.5},
        {"5.", true, 5},
        {"1E", false, 0},
        {"abc", false, 0},
        {"1 5", false, 0},
        {"1e999", false, 0},
        {"", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"1,5", false, 0},
        {"INF", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        const auto value = NumberTextToFloat(QString::fromUtf8(c.text));
        EXPECT_EQ(value.has_value(), c.valid) << c.text;
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.valid) << c.text;
        if (value && c.valid) {
            EXPECT_EQ(*value, c.value) << c.text;
        }
    }
}

// FormatGeneralFloat rounds to the given number of significant digits, drops trailing zeros and
// the sign of -0. It switches to E notation with no plus sign when the exponent reaches the
// precision or falls below -4. So 1e15 at 15 digits gives "1E15" while 0.0001 stays plain. At 2
// digits, 99.6 rounds to 100, which needs three digits and so becomes "1E2". 0.1 + 0.2 prints
// "0.3" because 15 digits hide the binary error.
TEST(NumberText, GeneralFormWithGivenDigits)
{
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {5, 15, "5"},
        {2.06, 15, "2.06"},
        {-0.0, 15, "0"},
        {1.0 / 3, 15, "0.333333333333333"},
        {2.0 / 3, 15, "0.666666666666667"},
        {0.1 + 0.2, 15, "0.3"},
        {1e15, 15, "1E15"},
        {999999999999999.0, 15, "999999999999999"},
        {0.0001, 15, "0.0001"},
        {0.00001, 15, "1E-5"},
        {1.5e-7, 15, "1.5E-7"},
        {-2.5e20, 15, "-2.5E20"},
        {123456, 2, "1.2E5"},
        {2.5, 2, "2.5"},
        {99, 2, "99"},
        {99.6, 2, "1E2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneralFloat(c.value, c.precision), QString::fromLatin1(c.text)) << c.text;
}

// In a pattern, "," turns on grouping with spaces, "0" forces a digit and "#" makes it optional,
// so "#.##" drops the leading zero. A result that rounds to zero loses its minus. Text after the
// digits is kept, a ";" section does not apply to a positive value, and an empty pattern falls
// back to the general form.
TEST(NumberText, PatternFormatting)
{
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {",0.##", 1234.5, "1 234.5"},
        {",0.##", 0, "0"},
        {",0.##", -1234567.891, "-1 234 567.89"},
        {",0.##", 999.999, "1 000"},
        {",0.##", 1e20, "100 000 000 000 000 000 000"},
        {",0.##", 12, "12"},
        {"0.##", 0.125, "0.13"}, // half away from zero, not to even
        {"0.##", 2.675, "2.68"}, // the value as typed, not its binary neighbour
        {"0.##", -0.125, "-0.13"},
        {"0.##", -0.001, "0"}, // no "-0"
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 0.4, "0"},
        {"0", 1234567, "1234567"},
        {"0.00", 1, "1.00"},
        {"0.###", 1.5, "1.5"},
        {"0.######", 1.2e-7, "0"},
        {"0.######", 5e-7, "0.000001"},
        {"0.######", 0.1234564, "0.123456"},
        {"#,##0.00", 1234, "1 234.00"},
        {"#.##", 0.5, ".5"},
        {"0.## m", 2.5, "2.5 m"},
        {"0.##;(0.##)", 2.5, "2.5"},
        {"", 2.5, "2.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloatPattern(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.text))
            << c.pattern << " " << c.value;
}

// Separators go only into the digits before the point or the exponent, so "1234E5" gives "1
// 234E5". Empty text and a lone minus come back unchanged.
TEST(NumberText, ThousandSeparatorsGoIntoTheIntegerPartOnly)
{
    const TextCase cases[] = {
        {"-1234567.5", "-1 234 567.5"},
        {"123", "123"},
        {"1234", "1 234"},
        {"1234E5", "1 234E5"},
        {"1234.5678", "1 234.5678"},
        {"", ""},
        {"-", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertThousandSeparators(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c;
}

// Only spaces count as blanks, so tabs stay. RepeatChar gives an empty string for a count of zero
// or less. ReplaceAll with an empty search string returns its input unchanged.
TEST(NumberText, BlankAndCharacterRoutines)
{
    EXPECT_EQ(TrimLeadingBlanks("  a b  "), "a b  ");
    EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t"); // blanks only
    EXPECT_EQ(TrimBlanks("    "), "");
    EXPECT_EQ(RepeatChar('x', 3), "xxx");
    EXPECT_EQ(RepeatChar('x', 0), "");
    EXPECT_EQ(RepeatChar('x', -2), "");
    EXPECT_EQ(RemoveChar("1 2 3", ' '), "123");
    EXPECT_EQ(ReplaceAll("a-b-c", "-", "+-"), "a+-b+-c");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}
