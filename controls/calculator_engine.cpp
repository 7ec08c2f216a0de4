/*
 * Runs the pocket calculator's logic on one text and a few numbers. ProcessKey normalises each
 * character and either edits FText directly (digits, separator, backspace), replaces it with a
 * computed value through SetDisplayValue, or hands operators to ApplyOperator. ApplyOperator
 * evaluates the pending operator against the stored operand only when a number has been typed
 * since the last operator, then records the new operator. SetText is the single place FText
 * changes and fires OnTextChange only on a real change. Non-finite or undefined results all go
 * through Error.
 */
#include "controls/calculator_engine.h"

#include "controls/number_text.h"
#include "platform/user_feedback.h"

#include <cmath>

namespace varnex {

TCalculatorEngine::TCalculatorEngine() : FText(QStringLiteral("0")) {}

double TCalculatorEngine::DisplayValue() const
{
    if (FStatus == csError)
        return 0;
    // Unparseable text reads as 0.
    return NumberTextToFloat(TrimBlanks(FText)).value_or(0.0);
}

void TCalculatorEngine::SetText(const QString& text)
{
    if (text == FText)
        return;
    FText = text;
    if (OnTextChange)
        OnTextChange();
}

void TCalculatorEngine::SetDisplayValue(double value)
{
    // Overflow such as 1e308 * 10 ends here as the error state.
    if (!std::isfinite(value)) {
        Error();
        return;
    }
    const QString text = FormatGeneralFloat(value, FPrecision);
    // An unchanged text fires neither OnTextChange nor OnDisplayChange.
    if (text == FText)
        return;
    SetText(text);
    if (OnDisplayChange)
        OnDisplayChange();
}

void TCalculatorEngine::BeepIfAllowed() const
{
    if (FBeepOnError)
        TUserFeedback::Beep();
}

void TCalculatorEngine::Error()
{
    // The status is set first so OnTextChange handlers already see csError.
    FStatus = csError;
    SetText(QStringLiteral("Error"));
    BeepIfAllowed();
    if (OnError)
        OnError();
}

void TCalculatorEngine::Clear()
{
    FStatus = csFirst;
    SetDisplayValue(0);
    FOperator = QLatin1Char('=');
}

void TCalculatorEngine::Start()
{
    // After a result or operator, the first digit resets the text to "0" so it replaces the old
    // value; in csValid digits append.
    if (FStatus == csFirst) {
        FStatus = csValid;
        SetText(QStringLiteral("0"));
    }
}

void TCalculatorEngine::ApplyOperator(QChar key)
{
    // Two operators in a row only replace the pending one, because the first has already set
    // csFirst.
    if (FStatus == csValid) {
        FStatus = csFirst;
        double r = DisplayValue();
        if (key == QLatin1Char('%')) {
            // With + or -, per cent takes a share of the operand: 200 + 10 % gives r = 20 and the
            // result 220. With * or /, 50 * 10 % uses r = 0.1 and gives 5.
            if (FOperator == QLatin1Char('+') || FOperator == QLatin1Char('-'))
                r = FOperand * r / 100;
            else if (FOperator == QLatin1Char('*') || FOperator == QLatin1Char('/'))
                r = r / 100;
        }
        double result = r;
        bool computed = true;
        switch (FOperator.unicode()) {
        case '+': result = FOperand + r; break;
        case '-': result = FOperand - r; break;
        case '*': result = FOperand * r; break;
        case '/':
            if (r == 0) {
                Error();
                // Returns before the operator and operand are updated.
                return;
            }
            result = FOperand / r;
            break;
        default: computed = false; break;
        }
        if (computed) {
            SetDisplayValue(result);
            if (FStatus == csError)
                return; // overflow
        }
    }
    // Enter is stored as "="; a trace of 2 + 3 =: "+" records operand 2, "3" is typed, and "="
    // computes 5 and stores it as the operand.
    FOperator = key == KeyEnter ? QChar(QLatin1Char('=')) : key;
    FOperand = DisplayValue();
    if ((key == QLatin1Char('=') || key == QLatin1Char('%') || key == KeyEnter) && OnResult)
        OnResult();
}

void TCalculatorEngine::ProcessKey(QChar key)
{
    key = key.toUpper();
    if (key == KeyEscape)
        key = QLatin1Char('C');
    // In the error state every key but "C" (or Escape) is swallowed, before OnCalcKey sees it.
    if (FStatus == csError && key != QLatin1Char('C'))
        return;
    if (OnCalcKey)
        OnCalcKey(key);
    const QChar separator = NumberFormat().DecimalSeparator;
    if (key == QLatin1Char('.') || key == QLatin1Char(','))
        key = separator;

    if (key == separator) {
        Start();
        if (!FText.contains(separator) && !FText.contains(QLatin1Char('E')))
            SetText(FText + separator);
    } else if (key.isDigit() && key.unicode() < 128) {
        Start();
        // A lone "0" is replaced, so 0 then 5 gives "5".
        QString text = FText == QLatin1String("0") ? QString() : FText;
        // The limit counts characters, including the separator, plus one for a minus sign: with
        // precision 15, "-" allows 16.
        const int limit = (FPrecision < 2 ? 2 : FPrecision) + (text.contains(QLatin1Char('-')) ? 1 : 0);
        if (!text.contains(QLatin1Char('E')) && text.size() < limit)
            SetText(text + key);
        else
            BeepIfAllowed();
    } else if (key == QLatin1Char('Q') || key == QLatin1Char('R')) {
        // The result is final, so the next digit starts a new number.
        FStatus = csFirst;
        const double value = DisplayValue();
        if (key == QLatin1Char('Q')) {
            if (value < 0)
                Error();
            else
                SetDisplayValue(std::sqrt(value));
        } else {
            if (value == 0)
                Error();
            else
                SetDisplayValue(1 / value);
        }
    } else if (key == QLatin1Char('_')) {
        SetDisplayValue(-DisplayValue());
    } else if (key == QLatin1Char('C')) {
        Clear();
    } else if (key == KeyBackspace) {
        // After a result, backspace first resets the display to "0".
        Start();
        if (FText.size() == 1 || (FText.size() == 2 && FText[0] == QLatin1Char('-'))) {
            SetText(QStringLiteral("0"));
        } else {
            QString text = FText.left(FText.size() - 1);
            // Never leave a dangling exponent mark behind: the text stays a number.
            if (text.endsWith(QLatin1Char('-')) && text.size() > 1)
                text.chop(1);
            // "1.5E-7" loses the 7, then the dangling "-" and "E", leaving "1.5".
            if (text.endsWith(QLatin1Char('E')))
                text.chop(1);
            SetText(text);
        }
    } else if (key == QLatin1Char('+') || key == QLatin1Char('-') || key == QLatin1Char('*') ||
               key == QLatin1Char('/') || key == QLatin1Char('%') || key == QLatin1Char('=') || key == KeyEnter) {
        ApplyOperator(key);
    }
}

void TCalculatorEngine::MemoryPlus()
{
    if (FStatus == csError)
        return;
    // The next digit starts a new number after the memory changes.
    FStatus = csFirst;
    FMemory += DisplayValue();
    if (OnMemoryChange)
        OnMemoryChange();
}

void TCalculatorEngine::MemoryStore()
{
    if (FStatus == csError)
        return;
    FStatus = csFirst;
    FMemory = DisplayValue();
    if (OnMemoryChange)
        OnMemoryChange();
}

void TCalculatorEngine::MemoryRecall()
{
    if (FStatus == csError)
        return;
    FStatus = csFirst;
    // Start leaves the status csValid, so digits typed after MR append to the recalled value.
    Start();
    SetDisplayValue(FMemory);
}

void TCalculatorEngine::MemoryClear()
{
    // Unlike the other memory keys, this works in the error state too.
    FMemory = 0;
    if (OnMemoryChange)
        OnMemoryChange();
}

void TCalculatorEngine::PasteText(const QString& text)
{
    if (FStatus == csError)
        return;
    const QString trimmed = text.trimmed();
    const auto value = trimmed.isEmpty() ? std::nullopt : NumberTextToFloat(NormalizeNumberText(trimmed));
    if (!value) {
        Error();
        return;
    }
    // The pasted value is treated as typed: csValid, so the next operator applies to it.
    Start();
    SetDisplayValue(*value);
}

} // namespace varnex
