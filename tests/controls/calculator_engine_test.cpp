/*
 * Feeds keys to the calculator engine one at a time and checks the text it shows, its state, the
 * beeps it gives, its events, its memory and paste. Most key sequences sit in the keyCases table,
 * and one value-parameterised test runs each of them with a BeepCounter. The other tests set
 * options or handlers on a fresh engine before feeding keys. Every test builds its own engine, so
 * no state carries from one to the next.
 */
#include "controls/calculator_engine.h"

#include "platform/user_feedback.h"

#include <gtest/gtest.h>

using namespace varnex;

namespace {

// Counts beeps for the life of the object.
struct BeepCounter {
    BeepCounter()
    {
        // The handler captures this, so the counter sees only the beeps given while it lives. The
        // destructor installs an empty handler so that later tests never call into a destroyed
        // counter.
        TUserFeedback::SetBeepHandler([this] { ++Count; });
    }
    ~BeepCounter() { TUserFeedback::SetBeepHandler({}); }
    int Count = 0;
};

// Keys as a string: "\r" Enter, "\x1b" Escape, "\b" backspace.
void Feed(TCalculatorEngine& engine, const QString& keys)
{
    // Feeds the characters in order, one ProcessKey call each, so each key acts on the state the
    // keys before it left.
    for (QChar key : keys)
        engine.ProcessKey(key);
}

struct KeyCase {
    const char* name;
    QString keys;
    const char* display;
    TCalcState status;
    // Counts the beeps over the whole sequence, including those from keys before a clear.
    int beeps;
};

// Lets gtest show a case by its name in failure messages.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class CalculatorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CalculatorKeys, ShowExactResult)
{
    const KeyCase& c = GetParam();
    BeepCounter beeps;
    TCalculatorEngine engine;
    Feed(engine, c.keys);
    EXPECT_EQ(engine.DisplayText(), QString::fromLatin1(c.display)) << c.keys.toStdString();
    EXPECT_EQ(engine.Status(), c.status);
    EXPECT_EQ(beeps.Count, c.beeps);
}

// Percent works on the pending operation: 2+3% is 2 plus 3% of 2, which is 2.06, and 50/10% is
// 50/0.10, which is 500. Operators chain left to right, so 2+3*4 is (2+3)*4 = 20, and a second
// operator replaces the first, so 6*-2 is 6-2. Results keep 15 significant digits:
// 99999999*99999999 = 9999999800000001 has 16 and shows as 9.9999998E15. Typing stops at 15
// characters, counting the separator but not the minus, with one beep per refused key.
const KeyCase keyCases[] = {
    {"Sum", "2+3=", "5", csFirst, 0},
    {"PerCentOfSum", "2+3%", "2.06", csFirst, 0},
    {"PerCentOfProduct", "50*10%", "5", csFirst, 0},
    {"PerCentOfDifference", "200-10%", "180", csFirst, 0},
    {"PerCentOfQuotient", "50/10%", "500", csFirst, 0},
    {"PerCentAlone", "5%", "5", csFirst, 0},
    {"Difference", "5-8=", "-3", csFirst, 0},
    {"Quotient", "10/4=", "2.5", csFirst, 0},
    {"ChainLeftToRight", "2+3*4=", "20", csFirst, 0},
    {"ChainMixed", "2+3-1=", "4", csFirst, 0},
    {"EnterIsEquals", "2+3\r", "5", csFirst, 0},
    {"DecimalSum", "0.1+0.2=", "0.3", csFirst, 0},
    {"CommaIsTheSeparator", "1,5+1=", "2.5", csFirst, 0},
    {"OneThird", "1/3=", "0.333333333333333", csFirst, 0},
    {"TwoThirds", "2/3=", "0.666666666666667", csFirst, 0},
    {"SmallResultInExponentForm", "1/3000000=", "3.33333333333333E-7", csFirst, 0},
    {"SixteenDigitResult", "99999999*99999999=", "9.9999998E15", csFirst, 0},
    {"Million", "1000000*1000000=", "1000000000000", csFirst, 0},
    {"LeadingZeros", "007", "7", csValid, 0},
    {"LeadingSeparator", ".5", "0.5", csValid, 0},
    {"SecondSeparatorIgnored", "1.5.2", "1.52", csValid, 0},
    {"OperatorTwiceTakesTheLast", "6*-2=", "4", csFirst, 0},
    {"EqualsWithoutSecondNumber", "2+=", "2", csFirst, 0},
    {"SquareRoot", "16Q", "4", csFirst, 0},
    {"SquareRootLowerCase", "2q", "1.4142135623731", csFirst, 0},
    {"SquareRootOfNegative", "4_Q", "Error", csError, 1},
    {"Reciprocal", "4R", "0.25", csFirst, 0},
    {"ReciprocalOfZero", "0R", "Error", csError, 1},
    {"SignChange", "5_", "-5", csValid, 0},
    {"SignChangeTwice", "5__", "5", csValid, 0},
    {"DivisionByZero", "1/0=", "Error", csError, 1},
    {"ErrorIgnoresDigitsAndOperators", "1/0=5+3=", "Error", csError, 1},
    {"ClearLeavesError", "1/0=C", "0", csFirst, 1},
    {"EscapeClearsTheErrorAsC", "1/0=\x1b", "0", csFirst, 1},
    {"ClearLowerCaseThenNumber", "1/0=c7", "7", csValid, 1},
    {"ClearThenNewSum", "9+9C1+1=", "2", csFirst, 0},
    {"Backspace", "123\b", "12", csValid, 0},
    {"BackspaceLastDigit", "7\b", "0", csValid, 0},
    {"BackspaceMinusDigit", "5_\b", "0", csValid, 0},
    {"BackspaceAfterResultStartsNew", "2+3=\b", "0", csValid, 0},
    {"FifteenDigitsFit", "123456789012345", "123456789012345", csValid, 0},
    {"SixteenthDigitRefused", "1234567890123456", "123456789012345", csValid, 1},
    {"MinusSignDoesNotCount", "12_3456789012345", "-123456789012345", csValid, 0},
    {"SeparatorCounts", "1.234567890123456", "1.2345678901234", csValid, 2},
    {"Overflow", QString("999999999999999*").repeated(21) + "=", "Error", csError, 1},
    {"OverflowThenClear", QString("999999999999999*").repeated(21) + "C2+2=", "4", csFirst, 1},
};

// Each case is named by its name field, and gtest needs these names to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CalculatorKeys, ::testing::ValuesIn(keyCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(CalculatorEngine, BeepOnErrorOffIsSilent)
{
    BeepCounter beeps;
    TCalculatorEngine engine;
    engine.SetBeepOnError(false);
    // The refused sixteenth digit and the division by zero stay silent with beeping off, though
    // the display still turns to Error.
    Feed(engine, "1234567890123456");
    Feed(engine, "/0=");
    EXPECT_EQ(engine.DisplayText(), "Error");
    EXPECT_EQ(beeps.Count, 0);
}

TEST(CalculatorEngine, PrecisionLimitsTypingAndResults)
{
    TCalculatorEngine engine;
    // A precision of 1 reads back as 2. A precision of 4 caps typing at 4 digits and rounds 2/3 to
    // 0.6667.
    engine.SetPrecision(1);
    EXPECT_EQ(engine.Precision(), 2);
    engine.SetPrecision(4);
    Feed(engine, "123456");
    EXPECT_EQ(engine.DisplayText(), "1234");
    Feed(engine, "C2/3=");
    EXPECT_EQ(engine.DisplayText(), "0.6667");
}

TEST(CalculatorEngine, ClearKeepsOperandAndResetsOperator)
{
    TCalculatorEngine engine;
    Feed(engine, "2+3=");
    EXPECT_EQ(engine.Operand(), 5);
    // C zeroes the shown value and sets the pending operator to '=', but the operand left by the
    // last result stays 5.
    Feed(engine, "C");
    EXPECT_EQ(engine.Operand(), 5);
    EXPECT_EQ(engine.PendingOperator(), QChar('='));
    EXPECT_EQ(engine.DisplayValue(), 0);
}

TEST(CalculatorEngine, EventsFireOnResultsAndChangesOnly)
{
    TCalculatorEngine engine;
    int results = 0, displayChanges = 0, textChanges = 0, errors = 0;
    engine.OnResult = [&] { ++results; };
    engine.OnDisplayChange = [&] { ++displayChanges; };
    engine.OnTextChange = [&] { ++textChanges; };
    engine.OnError = [&] { ++errors; };
    engine.SetBeepOnError(false);

    Feed(engine, "2+3");
    EXPECT_EQ(results, 0);
    EXPECT_EQ(displayChanges, 0); // typed digits are not shown numbers
    EXPECT_EQ(textChanges, 3);    // "2", then "0" and "3" for the new number
    Feed(engine, "=");
    EXPECT_EQ(results, 1);
    EXPECT_EQ(displayChanges, 1);
    // Enter repeats the finished sum, and % on a lone 5 gives 5. So two more results fire, but the
    // shown value never changes.
    Feed(engine, "\r%");
    EXPECT_EQ(results, 3);
    EXPECT_EQ(displayChanges, 1); // nothing new to show
    Feed(engine, "+");
    EXPECT_EQ(results, 3);
    Feed(engine, "1/0=");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(results, 3); // an error is no result
}

TEST(CalculatorEngine, CalcKeyEventMayReplaceTheKey)
{
    TCalculatorEngine engine;
    // The handler receives the key by reference before the engine acts on it, so swapping X for *
    // turns 6x7= into 6*7 = 42.
    engine.OnCalcKey = [](QChar& key) {
        if (key == QChar('X')) // letters come upper-cased
            key = '*';
    };
    Feed(engine, "6x7=");
    EXPECT_EQ(engine.DisplayText(), "42");
}

TEST(CalculatorEngine, MemoryKeys)
{
    TCalculatorEngine engine;
    int memoryChanges = 0;
    engine.OnMemoryChange = [&] { ++memoryChanges; };
    // Memory goes to 5 after MS, to 8 after M+ adds the typed 3, and to 0 after MC. Those three
    // calls are the three change events, and recall raises none.
    Feed(engine, "5");
    engine.MemoryStore();
    EXPECT_EQ(engine.Memory(), 5);
    EXPECT_EQ(engine.Status(), csFirst);
    Feed(engine, "3");
    EXPECT_EQ(engine.DisplayText(), "3"); // a new number after MS
    engine.MemoryPlus();
    EXPECT_EQ(engine.Memory(), 8);
    Feed(engine, "2+");
    engine.MemoryRecall();
    EXPECT_EQ(engine.DisplayText(), "8");
    EXPECT_EQ(engine.Status(), csValid); // the recalled number takes part in the sum
    Feed(engine, "=");
    EXPECT_EQ(engine.DisplayText(), "10");
    engine.MemoryClear();
    EXPECT_EQ(engine.Memory(), 0);
    EXPECT_EQ(memoryChanges, 3);

    // This MS stores the shown 10. Once the engine is in Error, store, add and recall leave both
    // memory and display as they are.
    engine.SetBeepOnError(false);
    engine.MemoryStore();
    Feed(engine, "1/0=");
    engine.MemoryStore();
    engine.MemoryPlus();
    engine.MemoryRecall();
    EXPECT_EQ(engine.Memory(), 10); // nothing changes in the error state
    EXPECT_EQ(engine.DisplayText(), "Error");
}

TEST(CalculatorEngine, PasteTakesNumbersAndRefusesOtherText)
{
    // Spaces inside the number are dropped, and blanks around it and a trailing newline are
    // trimmed. A comma reads as the separator, and an exponent shows with a capital E. Letters,
    // empty text, a value out of range such as 1e999, and a second separator all give Error.
    struct Case {
        const char* clipboard;
        const char* display;
    } cases[] = {
        {"1 234.5", "1234.5"},
        {" 2,5 ", "2.5"},
        {"-7\n", "-7"},
        {"1e300", "1E300"},
        {"abc", "Error"},
        {"", "Error"},
        {"1e999", "Error"},
        {"1.2.3", "Error"},
    };
    BeepCounter beeps;
    for (const auto& c : cases) {
        TCalculatorEngine engine;
        engine.PasteText(QString::fromUtf8(c.clipboard));
        EXPECT_EQ(engine.DisplayText(), QString::fromUtf8(c.display)) << c.clipboard;
    }
    // A pasted number takes part in the pending operation.
    TCalculatorEngine engine;
    Feed(engine, "5+");
    engine.PasteText("2");
    Feed(engine, "=");
    EXPECT_EQ(engine.DisplayText(), "7");
}

TEST(CalculatorEngine, ExponentDisplayStaysANumberUnderBackspace)
{
    TCalculatorEngine engine;
    engine.PasteText("1.5e-7");
    EXPECT_EQ(engine.DisplayText(), "1.5E-7");
    Feed(engine, "9."); // neither digits nor a separator go into an exponent form
    EXPECT_EQ(engine.DisplayText(), "1.5E-7");
    // Backspace on an exponent form removes the whole exponent, leaving the mantissa 1.5 as both
    // text and value.
    Feed(engine, "\b");
    EXPECT_EQ(engine.DisplayText(), "1.5");
    EXPECT_EQ(engine.DisplayValue(), 1.5);
}
