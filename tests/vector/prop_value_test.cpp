/*
 * Checks the conversions of property values held in a TVariant: whole numbers from text, doubles
 * and currency, the exact error texts for bad or out-of-range input, the unsigned long-word range,
 * and conversions to double, text and Boolean. Each test builds variants directly and compares the
 * converted result, or expects an EConvertError.
 */
#include "platform/exceptions.h"
#include "vector/prop_value.h"

#include <gtest/gtest.h>

using namespace varnex;

// Doubles and currency round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Currency is
// scaled by 10000, so Currency(25000) is 2.5 and gives 2. Blanks around the text and a leading
// sign are accepted, and the empty variant gives 0.
TEST(PropValue, IntegerConversions)
{
    struct Case {
        TVariant value;
        int32_t expected;
    } cases[] = {
        {TVariant("12"), 12},
        {TVariant(" -7 "), -7},
        {TVariant("+5"), 5},
        {TVariant("-2147483648"), INT32_MIN},
        {TVariant(2.5), 2}, // half to even
        {TVariant(3.5), 4},
        {TVariant(-2.5), -2},
        {TVariant::Currency(25000), 2},
        {TVariant::Currency(35000), 4},
        {TVariant::LongWord(7), 7},
        {TVariant(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarAsInteger(c.value), c.expected) << VarToStr(c.value).toStdString();
}

TEST(PropValue, IntegerConversionErrorsNameTheText)
{
    struct Case {
        TVariant value;
        const char* message;
    } cases[] = {
        {TVariant("abc"), "'abc' is not a valid integer value"},
        {TVariant("1.5"), "'1.5' is not a valid integer value"},
        // A whole number past either end is named as such, even past 64 bits.
        {TVariant("2147483648"), "'2147483648' is too large for this property: at most 2147483647"},
        {TVariant("99999999999999999999"), "'99999999999999999999' is too large for this property: at most 2147483647"},
        {TVariant(" -2147483649"), "' -2147483649' is too small for this property: at least -2147483648"},
        {TVariant("-99999999999999999999"),
            "'-99999999999999999999' is too small for this property: at least -2147483648"},
        {TVariant("99999999999999999999x"), "'99999999999999999999x' is not a valid integer value"},
        {TVariant(""), "'' is not a valid integer value"},
        {TVariant(3e9), "Could not convert variant of type (Double) into type (Integer)"},
        {TVariant(QStringList{"a"}), "Could not convert variant of type (Array String) into type (Int64)"},
    };
    // A conversion that does not throw is reported as a failure. Any exception other than
    // EConvertError escapes the loop and fails the whole test.
    for (const auto& c : cases) {
        try {
            VarAsInteger(c.value);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// Negative input is taken as its signed 32-bit bit pattern, so -1 gives 4294967295. Text past
// 4294967295 and an Int64 below the signed 32-bit range both throw.
TEST(PropValue, LongWordTakesTheWholeUnsignedRange)
{
    EXPECT_EQ(VarAsLongWord(TVariant("4294967295")), 4294967295u);
    EXPECT_EQ(VarAsLongWord(TVariant("2147483648")), 2147483648u);
    EXPECT_EQ(VarAsLongWord(TVariant::LongWord(4294967295u)), 4294967295u);
    EXPECT_EQ(VarAsLongWord(TVariant("-1")), 4294967295u); // a signed bit pattern
    EXPECT_EQ(VarAsLongWord(TVariant(-1)), 4294967295u);
    EXPECT_THROW(VarAsLongWord(TVariant("4294967296")), EConvertError);
    EXPECT_THROW(VarAsLongWord(TVariant::Int64(-3000000000LL)), EConvertError);
}

// Text is parsed with a decimal point only, so "2,5" throws. Currency(12345) converts to 1.2345.
TEST(PropValue, FloatAndTextConversions)
{
    EXPECT_EQ(VarAsDouble(TVariant("2.5")), 2.5);
    EXPECT_EQ(VarAsDouble(TVariant(" 1E-7 ")), 1e-7);
    EXPECT_EQ(VarAsDouble(TVariant::Currency(12345)), 1.2345);
    EXPECT_EQ(VarAsDouble(TVariant(3)), 3.0);
    EXPECT_THROW(VarAsDouble(TVariant("2,5")), EConvertError);

    EXPECT_EQ(VarToStr(TVariant(2.5)), "2.5");
    EXPECT_EQ(VarToStr(TVariant(-7)), "-7");
    EXPECT_EQ(VarToStr(TVariant::LongWord(4294967295u)), "4294967295");
    EXPECT_EQ(VarToStr(TVariant(true)), "True");
    // The empty and the Null variant both give the empty text, while a byte array throws.
    EXPECT_EQ(VarToStr(TVariant()), "");
    EXPECT_EQ(VarToStr(TVariant::Null()), "");
    EXPECT_THROW(VarToStr(TVariant(QByteArray("x"))), EConvertError);

    // Boolean parsing takes "true", "0" and nonzero numbers, but throws on any other word.
    EXPECT_TRUE(VarAsBoolean(TVariant("true")));
    EXPECT_FALSE(VarAsBoolean(TVariant("0")));
    EXPECT_TRUE(VarAsBoolean(TVariant(5)));
    EXPECT_THROW(VarAsBoolean(TVariant("maybe")), EConvertError);
}
