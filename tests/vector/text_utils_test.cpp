/*
 * Tests the text helpers: prefix matching, when a value needs quotes, splitting into fields, hex
 * byte pairs, and float text that keeps a dot as decimal separator. The last test relies on
 * TCommaLocale providing a numeric locale with a decimal comma and skips itself when none is
 * active.
 */
#include "platform/exceptions.h"
#include "vector/text_utils.h"

#include "comma_locale.h"

#include <gtest/gtest.h>

using namespace varnex;

TEST(TextHelpers, StartsWithQuotesAndFields)
{
    EXPECT_TRUE(TextStartsWith("endpoint", "end"));
    EXPECT_TRUE(TextStartsWith("end", "endpoint")); // n is the shorter length
    EXPECT_TRUE(TextStartsWith("", "object"));
    EXPECT_FALSE(TextStartsWith("End", "end"));

    struct Q {
        const char* text;
        bool quote;
    } quotes[] = {{"(a", true}, {"{a", true}, {"a b", true}, {"a\tb", true}, {"it's", true}, {"abc", false},
        {"Кабель", false}, {"a(b", false}, {"", false}};
    for (const auto& q : quotes)
        EXPECT_EQ(ValueNeedsQuotes(QString::fromUtf8(q.text)), q.quote) << q.text;

    // Fields count from 1 and empty ones are kept, so field 3 of a,b,,d is empty and field 4 is d.
    EXPECT_EQ(NthWord("a,b,,d", 1, ','), "a");
    EXPECT_EQ(NthWord("a,b,,d", 3, ','), "");
    EXPECT_EQ(NthWord("a,b,,d", 4, ','), "d");
    EXPECT_EQ(NthWord("a,b,,d", 5, ','), "");
    EXPECT_EQ(NthWord("a,b", 0, ','), "");
}

TEST(TextHelpers, HexPairsRoundTripEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const QString pair = ByteToHexPair(static_cast<uint8_t>(b));
        ASSERT_EQ(pair, QString::asprintf("%02X", b));
        EXPECT_EQ(HexPairToByte(pair[0], pair[1]), b);
    }
    EXPECT_THROW(HexPairToByte('G', '0'), EConvertError);
    // Lower-case digits are refused like non-hex ones.
    EXPECT_THROW(HexPairToByte('0', 'a'), EConvertError);
}

TEST(TextHelpers, InvariantFloatUnderACommaLocale)
{
    test::TCommaLocale locale;
    if (!locale.Active())
        GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(FloatToInvariantText(2.5), "2.5");
    EXPECT_DOUBLE_EQ(InvariantTextToFloat("2.5"), 2.5);
    EXPECT_THROW(InvariantTextToFloat("2,5"), EConvertError);
}
