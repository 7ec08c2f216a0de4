#pragma once

#include <QChar>
#include <QString>
#include <functional>

namespace varnex {

// Status of the calculator's display.
enum TCalcState {
    csFirst = 0, // the next digit starts a new number
    csValid = 1, // a number is being typed
    csError = 2, // "Error" shown; only "C" leaves it
};

// The pocket calculator without its buttons: one character at a time goes in,
// the display text comes out. Keys: the digits, the decimal separator ("." and
// "," both), "+", "-", "*", "/", "%", "=", "_" (sign change), "Q" (square
// root), "R" (reciprocal), "C", and the control characters Enter (13), Escape
// (27, as "C") and backspace (8). Letters may come in lower case.
//
// Every result that is not a finite number (a zero divisor, the root of a
// negative value, the reciprocal of 0, an overflow) puts the calculator into
// the error state: the display shows "Error" until "C".
class TCalculatorEngine {
public:
    static constexpr QChar KeyEnter = QChar(13);
    static constexpr QChar KeyEscape = QChar(27);
    static constexpr QChar KeyBackspace = QChar(8);

    TCalculatorEngine();

    void ProcessKey(QChar key);

    const QString& DisplayText() const { return FText; }
    // The display as a number (0 in the error state).
    double DisplayValue() const;
    // Shows a number (a value that is not finite gives the error state).
    void SetDisplayValue(double value);

    TCalcState Status() const { return FStatus; }
    void SetStatus(TCalcState value) { FStatus = value; }
    QChar PendingOperator() const { return FOperator; }
    void SetPendingOperator(QChar value) { FOperator = value; }
    double Operand() const { return FOperand; }
    double Memory() const { return FMemory; }

    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value < 2 ? 2 : value; }
    bool BeepOnError() const { return FBeepOnError; }
    void SetBeepOnError(bool value) { FBeepOnError = value; }

    // "C": status first, display 0, pending operator "="; the operand is kept.
    void Clear();
    // Shows the error state.
    void Error();

    // Memory keys: "MP" adds the display to the memory, "MS" stores it, "MR"
    // starts a number with the memory's value, "MC" clears the memory. The
    // first three do nothing in the error state.
    void MemoryPlus();
    void MemoryStore();
    void MemoryRecall();
    void MemoryClear();

    // Takes a text (from the clipboard) as the number being typed: thousand
    // separators and surrounding blanks are removed; a text that is no number
    // gives the error state.
    void PasteText(const QString& text);

    // May replace a key before the engine handles it.
    std::function<void(QChar& key)> OnCalcKey;
    // After "=", "%" and Enter.
    std::function<void()> OnResult;
    std::function<void()> OnError;
    // The display changed by showing a number.
    std::function<void()> OnDisplayChange;
    // The display text changed in any way.
    std::function<void()> OnTextChange;
    // The memory changed.
    std::function<void()> OnMemoryChange;

private:
    void SetText(const QString& text);
    void Start();
    void BeepIfAllowed() const;
    void ApplyOperator(QChar key);

    QString FText;
    TCalcState FStatus = csFirst;
    QChar FOperator = QLatin1Char('=');
    double FOperand = 0;
    double FMemory = 0;
    int FPrecision = 15;
    bool FBeepOnError = true;
};

} // namespace varnex
