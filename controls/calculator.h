#pragma once

#include "controls/calculator_engine.h"
#include "controls/combo_edit.h"
#include "controls/speed_button.h"

#include <QFrame>
#include <vector>

class QLabel;

namespace varnex {

// The two arrangements of the calculator's keys.
enum TCalcPanelLayout {
    cplFull,  // with memory keys, square root, per cent, reciprocal, OK and Cancel
    cplPopup, // the compact one of the calculator edit's popup
};

// A calculator key. Its kind (1..28) decides caption, colour and action:
// 1..10 the digits 0..9, 11 sign change, 12 decimal separator, 13..16 "/", "*",
// "-", "+", 17 square root, 18 per cent, 19 reciprocal, 20 "=", 21 backspace,
// 22 clear, 23..26 memory plus, store, recall, clear, 27 OK, 28 Cancel.
class TCalcButton : public TRxSpeedButton {
    Q_OBJECT
public:
    TCalcButton(int kind, QWidget* parent);
    int Kind() const { return FKind; }
    // kind - 1 for kinds 1..22 (the digit for digit keys), -1 otherwise.
    int Tag() const { return FKind <= 22 ? FKind - 1 : -1; }
    // The key character the button sends to the engine (0 for memory, OK and Cancel).
    QChar KeyChar() const;

    // Caption, caption colour (as the palette's button text) and position of each kind.
    static QString KindCaption(int kind);
    static QColor KindColor(int kind, const QPalette& palette);
    // The rectangle of a kind in a layout; empty when the layout has no such key.
    static QRect KindRect(int kind, TCalcPanelLayout layout);

private:
    int FKind;
};

// A pocket calculator: the engine with a panel of keys. Keys typed on the
// keyboard animate the matching key and go to the engine.
class TCalculatorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCalculatorPanel(TCalcPanelLayout layout, QWidget* parent = nullptr);
    ~TCalculatorPanel() override;

    TCalculatorEngine& Engine() { return FEngine; }
    const TCalculatorEngine& Engine() const { return FEngine; }
    TCalcPanelLayout PanelLayout() const { return FLayout; }
    // One character into the engine (letters in any case).
    void ProcessKey(QChar key) { FEngine.ProcessKey(key); }
    // A typed character: Enter counts as "=", Escape as "C", "," and "." as the
    // decimal separator; a key showing it is pressed visibly and clicked,
    // anything else goes straight to the engine.
    void CalcKeyPress(QChar key);
    // The key of a kind (nullptr when the layout has none).
    TCalcButton* Button(int kind) const;
    const std::vector<TCalcButton*>& Buttons() const { return FButtons; }
    // The label that shows the display text, if any (not owned).
    void SetDisplayLabel(QLabel* label);
    // The memory indicator of the full layout (nullptr in the popup layout).
    QLabel* MemoryLabel() const { return FMemoryLabel; }
    // The display value taken by OK.
    double Result() const { return FResult; }

    std::function<void()> OnOk;
    std::function<void()> OnCancel;
    // The display text changed.
    std::function<void()> OnTextChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HandleKey(QKeyEvent* event);
    void ButtonClicked(TCalcButton* button);
    void TextChanged();
    void UpdateMemoryLabel();

    TCalculatorEngine FEngine;
    TCalcPanelLayout FLayout;
    std::vector<TCalcButton*> FButtons; // children
    QLabel* FMemoryLabel = nullptr;     // child
    QPointer<QLabel> FDisplayLabel;
    double FResult = 0;
};

// The calculator panel of the popup: compact layout, 15 digits, no tab stop.
class TLocCalculator : public TCalculatorPanel {
    Q_OBJECT
public:
    explicit TLocCalculator(QWidget* parent);
};

// The calculator edit's popup: 104 x 127 pixels holding a TLocCalculator.
// A result ("=", "%", Enter) closes it accepting.
class TPopupCalculator : public TPopupWindow {
    Q_OBJECT
public:
    explicit TPopupCalculator(TCustomComboEdit* owner);

    TLocCalculator* Calculator() const { return FCalculator; }
    // The display value as number text ("0" and a beep in the error state).
    QString PopupValue() const;
    // Starts from a value: empty shows 0, a number text shows the number.
    void SetPopupValue(const QString& value);
    QString GetPopupText() const override;

    // The display text changed (a result or a typed key).
    std::function<void()> OnPopupChange;

private:
    TLocCalculator* FCalculator; // child
};

// Glyph of a full-layout key, drawn on magenta (its transparent colour):
// 0 Cancel, 1 OK, 2 sign change, 3 multiply, 4 minus, 5 plus.
QImage CalculatorGlyph(int cell);

} // namespace varnex
